// GridChange: the grid settings of a page (spacing, colour, shown, snapping). The grid
// setters make it; consecutive grid edits leave one entry.
#pragma once

#include "canvas/changes/Change.h"
#include "canvas/GraphicView.h"

namespace pellum {

class GridChange : public Change {
    KIT_CLASS(GridChange)
public:
    GridChange() = default;
    explicit GridChange(GraphicView* view) : graphicView_(view) {}
    GraphicView* editedView() const override { return graphicView_; }
    std::string changeName() const override { return operationTitle("Grid Change"); }
    void saveBeforeChange() override;
    void undoChange() override;
    void redoChange() override;
    bool subsumeChange(Change* change) override;

private:
    void apply(float spacing, const kit::Color* color, bool visible, bool enabled);

    GraphicView* graphicView_ = nullptr;
    float oldSpacing_ = 0;
    kit::Ref<kit::Color> oldGray_;
    bool oldVisible_ = false;
    bool oldEnabled_ = false;
    float newSpacing_ = 0;
    kit::Ref<kit::Color> newGray_;
    bool newVisible_ = false;
    bool newEnabled_ = false;
};

// Switches recording off in the manager for its scope.
class RecordingOff {
public:
    explicit RecordingOff(Change* change);
    ~RecordingOff();
    RecordingOff(const RecordingOff&) = delete;
    RecordingOff& operator=(const RecordingOff&) = delete;

private:
    ChangeManager* manager_;
};

}  // namespace pellum
