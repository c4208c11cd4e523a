// StartEditingGraphicsChange: the start of an in-place text edit. Undo takes the text
// back from the field editor; redo opens the editor again.
#pragma once

#include "canvas/changes/Change.h"
#include "canvas/changes/GraphicsChange.h"
#include "model/Graphic.h"

#include <optional>
#include <string>

namespace pellum {

class StartEditingGraphicsChange : public Change {
    KIT_CLASS(StartEditingGraphicsChange)
public:
    StartEditingGraphicsChange() = default;
    StartEditingGraphicsChange(Graphic* graphic, short type);

    Graphic* graphic() const { return graphic_.get(); }
    std::string changeName() const override { return operationTitle("Begin Editing"); }
    void undoChange() override;
    void redoChange() override;
    // Whether the graphic's text, font and box are still as they were when the edit began.
    bool editChangedNothing() const;

private:
    kit::Ref<Graphic> graphic_;
    short typeOfGraphic_ = 0;
    std::optional<std::string> startState_;
    // Longer text may cut the effect counts; they come back with the text.
    EffectCountsRecord startCounts_;
};

}  // namespace pellum
