// ChangeDetail: the undo record of one graphic inside a GraphicsChange. For a group it
// may hold one nested detail per member.
#pragma once

#include <vector>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"

namespace pellum {

class Graphic;
class GraphicsChange;

class ChangeDetail : public kit::Object {
    KIT_CLASS(ChangeDetail)
public:
    ChangeDetail();
    ~ChangeDetail() override;

    // Keeps the graphic and the change; builds nested details for a group.
    virtual void initGraphicChange(Graphic* graphic, GraphicsChange* change);
    Graphic* graphic() const { return graphic_.get(); }
    GraphicsChange* change() const { return change_; }
    virtual bool useNestedDetails() const { return true; }
    bool changeExpected() const { return changeExpected_; }
    const std::vector<kit::Ref<ChangeDetail>>& detailsDetails() const { return detailsDetails_; }

    virtual void recordDetail();
    virtual void undoDetail();
    virtual void redoDetail();
    virtual void recordIt() {}
    virtual void undoIt() {}
    virtual void redoIt() {}
    virtual bool personalChangeExpected() const { return true; }

    // Puts the graphic's origin exactly at the point (a move, corrected when the
    // graphic's pixel rounding would land elsewhere).
    static void restoreOrigin(Graphic* graphic, kit::Point origin);
    // Gives the graphic exactly the rectangle: size, then origin.
    static void restoreBounds(Graphic* graphic, const kit::Rect& bounds);

protected:
    kit::Ref<Graphic> graphic_;
    GraphicsChange* change_ = nullptr;
    std::vector<kit::Ref<ChangeDetail>> detailsDetails_;
    bool hasNestedDetails_ = false;
    bool changeExpected_ = false;
};

}  // namespace pellum
