// OneToManyChange: the record of edits that replace one graphic by several (split path,
// outlines of text); detail 0 is the graphic replaced. MakeSplineChange replaces several
// graphics, each by what was made of it, and keeps only the graphics it replaced.
#pragma once

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class OneToManyChange : public GraphicsChange {
    KIT_CLASS(OneToManyChange)
public:
    OneToManyChange() = default;
    explicit OneToManyChange(GraphicView* view) : GraphicsChange(view) {}
    const kit::Class* changeDetailClass() const override;
    void saveBeforeChange() override;
    void undoDetails() override;
    void redoDetails() override;
    // Appends graphics that the edit made.
    void noteComponents(const GraphicList& made);
    const GraphicList& madeGraphics() const { return madeGraphics_; }

protected:
    GraphicList madeGraphics_;
};

class SplitPathChange : public OneToManyChange {
    KIT_CLASS(SplitPathChange)
public:
    using OneToManyChange::OneToManyChange;
    std::string changeName() const override { return operationTitle("Split Path"); }
};

class MakeOutlineChange : public OneToManyChange {
    KIT_CLASS(MakeOutlineChange)
public:
    using OneToManyChange::OneToManyChange;
    std::string changeName() const override { return operationTitle("Make Outlines"); }
};

class MakeSplineChange : public OneToManyChange {
    KIT_CLASS(MakeSplineChange)
public:
    using OneToManyChange::OneToManyChange;
    std::string changeName() const override { return operationTitle("Make Spline"); }
    // The graphics made of one replaced graphic.
    void noteComponentsReplacing(Graphic* replaced, const GraphicList& made);
    // Forgets the graphics that were not replaced; with none left the record is disabled.
    void keepOnlyReplaced();
    void undoDetails() override;
    void redoDetails() override;

private:
    GraphicList replaced_;
};

}  // namespace pellum
