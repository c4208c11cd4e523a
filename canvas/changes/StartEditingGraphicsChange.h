// StartEditingGraphicsChange: the start of an in-place text edit. Undo takes the text
// back from the field editor; redo opens the editor again.
#pragma once

#include "canvas/changes/Change.h"
#include "model/Graphic.h"

namespace pellum {

class StartEditingGraphicsChange : public Change {
    KIT_CLASS(StartEditingGraphicsChange)
public:
    StartEditingGraphicsChange() = default;
    StartEditingGraphicsChange(Graphic* graphic, short type) : graphic_(graphic), typeOfGraphic_(type) {}

    Graphic* graphic() const { return graphic_.get(); }
    std::string changeName() const override { return operationTitle("Begin Editing"); }
    void undoChange() override;
    void redoChange() override;

private:
    kit::Ref<Graphic> graphic_;
    short typeOfGraphic_ = 0;
};

}  // namespace pellum
