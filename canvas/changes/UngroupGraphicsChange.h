// UngroupGraphicsChange: the record of dissolving the selected groups. For every group it
// keeps the group's index, the members the group held and the graphics the ungroup put
// on the page in its place. Undo gives each group back the very members it held, so it
// is drawn where it was; redo puts the same released graphics back on the page.
#pragma once

#include <vector>

#include "canvas/changes/Change.h"
#include "canvas/GraphicView.h"

namespace pellum {

class ChangeDetail;

class UngroupGraphicsChange : public Change {
    KIT_CLASS(UngroupGraphicsChange)
public:
    UngroupGraphicsChange() = default;
    explicit UngroupGraphicsChange(GraphicView* view) : graphicView_(view) {}
    ~UngroupGraphicsChange() override;
    GraphicView* editedView() const override { return graphicView_; }
    std::string changeName() const override;
    void saveBeforeChange() override;
    void undoChange() override;
    void redoChange() override;

    // Dissolves the group standing at the index of the view's list: its members take its
    // place. Answers the graphics put on the page. A recorded group keeps its members and
    // the page gets copies of them, so undo can give the group back what it held.
    GraphicList ungroupAt(std::size_t index);
    const GraphicList& groups() const { return groups_; }

private:
    void finish(const kit::Rect& box);

    GraphicView* graphicView_ = nullptr;
    std::vector<kit::Ref<ChangeDetail>> changeDetails_;
    GraphicList groups_;
    std::vector<GraphicList> members_;
    std::vector<GraphicList> released_;
    // Whether each released graphic was cached on the page, for redo to give it back.
    std::vector<std::vector<bool>> releasedCacheable_;
};

}  // namespace pellum
