// ViewColorChange: the page colour of a page before and after an edit.
#pragma once

#include <optional>
#include <string>

#include "canvas/Change.h"
#include "canvas/GraphicView.h"

namespace pellum {

// Keeps an undoable page colour edit as two colours, null until the save methods fill them. The
// view is a plain pointer that this object does not keep alive, so it must outlive the change;
// saving, undoing and redoing need it non-null.
class ViewColorChange : public Change {
    KIT_CLASS(ViewColorChange)
public:
    ViewColorChange() = default;
    explicit ViewColorChange(GraphicView* view) : graphicView_(view) {}
    GraphicView* editedView() const override { return graphicView_; }
    std::string changeName() const override { return operationTitle("Page Color"); }
    void saveBeforeChange() override;
    void saveAfterChange() override;
    void undoChange() override;
    void redoChange() override;

private:
    GraphicView* graphicView_ = nullptr;
    kit::Ref<kit::Color> oldGray_{};
    kit::Ref<kit::Color> newGray_{};
};

}  // namespace pellum
