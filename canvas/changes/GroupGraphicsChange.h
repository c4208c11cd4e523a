// GroupGraphicsChange: the record of edits that make one graphic of several: a group, a
// box group, a mask group, text bound to a path (which keeps its members where they
// stand), and two paths joined into one. One detail per graphic that went in keeps its
// index in the graphics list; undo puts the graphics back at their indexes in page order.
//
// A group holds its members relative to its origin. The record keeps every member's
// origin on the page and in the group, so undo and redo put the members exactly where
// they were, at every zoom.
#pragma once

#include <vector>

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class GroupGraphicsChange : public GraphicsChange {
    KIT_CLASS(GroupGraphicsChange)
public:
    GroupGraphicsChange() = default;
    explicit GroupGraphicsChange(GraphicView* view) : GraphicsChange(view) {}
    ~GroupGraphicsChange() override;
    std::string changeName() const override { return operationTitle("Group"); }
    const kit::Class* changeDetailClass() const override;
    void saveBeforeChange() override;
    void undoDetails() override;
    void redoDetails() override;
    // The graphic that the edit made.
    virtual void noteGroup(Graphic* group);
    Graphic* group() const { return group_.get(); }

protected:
    // Whether the members move into the group's coordinates.
    virtual bool shiftsMembers() const { return true; }

    kit::Ref<Graphic> group_;
    std::vector<kit::Point> pageOrigins_;
    std::vector<kit::Point> groupOrigins_;
    // Whether each member kept a cache of its own on the page and in the group: a graphic
    // may be made not to cache (at a high zoom, or by the defaults), and that is saved.
    std::vector<bool> pageCacheable_;
    std::vector<bool> groupCacheable_;
    kit::Point groupOrigin_;
    // A group lets go of its members when the record is dropped while undone.
    bool releasesMembers_ = true;
    // The edit stands undone: the group is off the page and its members on it.
    bool undone_ = false;
};

class BoxGroupGraphicsChange : public GroupGraphicsChange {
    KIT_CLASS(BoxGroupGraphicsChange)
public:
    using GroupGraphicsChange::GroupGraphicsChange;
    std::string changeName() const override { return operationTitle("Box Group"); }
};

class ClipGroupGraphicsChange : public GroupGraphicsChange {
    KIT_CLASS(ClipGroupGraphicsChange)
public:
    using GroupGraphicsChange::GroupGraphicsChange;
    std::string changeName() const override { return operationTitle("Mask Group"); }
};

class BindTextChange : public GroupGraphicsChange {
    KIT_CLASS(BindTextChange)
public:
    using GroupGraphicsChange::GroupGraphicsChange;
    std::string changeName() const override { return operationTitle("Bind Text"); }

protected:
    bool shiftsMembers() const override { return false; }
};

class ManyToOneChange : public GroupGraphicsChange {
    KIT_CLASS(ManyToOneChange)
public:
    using GroupGraphicsChange::GroupGraphicsChange;
    void noteGraphic(Graphic* graphic) {
        group_ = graphic;
        releasesMembers_ = false;
    }
    Graphic* graphic() const { return group_.get(); }
    void undoDetails() override;
    void redoDetails() override;
};

class JoinPathsChange : public ManyToOneChange {
    KIT_CLASS(JoinPathsChange)
public:
    using ManyToOneChange::ManyToOneChange;
    std::string changeName() const override { return operationTitle("Join Paths"); }
};

}  // namespace pellum
