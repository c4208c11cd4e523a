// ViewStateChange: one setting of a page, saved before and after an edit. Undo and redo
// give the page the saved setting with recording off; each kind reads and sets its own.
#pragma once

#include "canvas/changes/GridChange.h"

namespace pellum {

template <class Value>
class ViewStateChange : public Change {
public:
    ViewStateChange() = default;
    explicit ViewStateChange(GraphicView* view) : graphicView_(view) {}
    GraphicView* editedView() const override { return graphicView_; }
    void saveBeforeChange() override { oldValue_ = viewValue(); }
    void saveAfterChange() override { newValue_ = viewValue(); }
    void undoChange() override { restore(oldValue_); Change::undoChange(); }
    void redoChange() override { restore(newValue_); Change::redoChange(); }

protected:
    virtual Value viewValue() const = 0;
    virtual void setViewValue(const Value& value) = 0;

    GraphicView* graphicView_ = nullptr;
    Value oldValue_{};
    Value newValue_{};

private:
    void restore(const Value& value) {
        RecordingOff off(this);
        setViewValue(value);
    }
};

}  // namespace pellum
