// ViewNameChange: the page title of a page before and after an edit.
#pragma once

#include <optional>
#include <string>

#include "canvas/Change.h"
#include "canvas/GraphicView.h"

namespace pellum {

// Keeps an undoable page title edit as two optional strings, where nullopt means the page had no
// title. The view is not owned and must outlive the change; a default-constructed object has none,
// so it cannot save, undo or redo.
class ViewNameChange : public Change {
    KIT_CLASS(ViewNameChange)
public:
    ViewNameChange() = default;
    explicit ViewNameChange(GraphicView* view) : graphicView_(view) {}
    GraphicView* editedView() const override { return graphicView_; }
    std::string changeName() const override { return operationTitle("Page Name"); }
    void saveBeforeChange() override;
    void saveAfterChange() override;
    void undoChange() override;
    void redoChange() override;

private:
    GraphicView* graphicView_ = nullptr;
    std::optional<std::string> oldTitle_{};
    std::optional<std::string> newTitle_{};
};

}  // namespace pellum
