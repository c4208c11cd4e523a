// MLine: the effect line between two opposite corners of its bounds. It carries copies,
// shadow, neon strokes and arrow heads, never caches, and turns rotation and scale into
// new end points. The base of the effect curve and of the straight line.
#pragma once

#include "paths/MetaGraphic.h"

namespace pellum {

class MLine : public MetaGraphic {
    KIT_CLASS(MLine)
public:
    MLine();
    static void initialize();
    MLine* init() override;
    const kit::Class& plainGraphic() const override;
    InspectorPane* defaultInspector() const override;
    InspectorPane* firstInspector() const override;
    float naturalAspectRatio() const override { return 0; }
    bool scaleWhenCornerMoved() const override { return false; }

    int startCorner() const { return startCorner_; }
    void setStartCorner(int knob) { startCorner_ = knob; }
    bool isDownhill() const { return gFlags_ & GFlags::downhill; }
    void setDownhill(bool flag) { setBit(gFlags_, GFlags::downhill, flag); }
    // The line runs from the lower-left to the upper-right corner as drawn.
    bool strokeFromOrigin() const;

    // ---- Drawing ------------------------------------------------------------------------
    using MetaGraphic::draw;
    bool draw() override;
    bool drawsOnAnyThread() const override { return true; }  // draws straight, no own image
    void doTransforms(float n = 0) override;
    void inverseTransforms(float n = 0) override;
    virtual float arrowAngle(int knob) const;
    virtual void setUpForLocked();
    virtual void setUpForResize();
    virtual void drawLine();
    virtual void drawArrow();
    void drawPathAndFill() override;
    void drawPathAndStroke() override;
    void drawPath() override;
    void drawHandles() override;

    // ---- Geometry -----------------------------------------------------------------------
    std::uint32_t cornerMask() const override;
    void moveBy(const kit::Point* delta) override;
    bool isValid() override;
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    int reallyMoveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    void constrainCornerToAspectRatio(int code, float ratio) override;
    bool hit(kit::Point p) const override;
    int checkIfKnobHit(kit::Point p) const override;
    bool createIn(const kit::Event& event, GraphicCanvas* view) override;
    void resizeByIn(const kit::Event& event, int code, GraphicCanvas* view) override;

    // ---- Effects and transforms ------------------------------------------------------------
    // The copy offset is kept negated: deltaX answers the value as the panes show it.
    float deltaX() const override { return -deltaX_; }
    float* deltaXPtr();
    kit::Point* deltaXAndY() const;
    void changeDeltaX(const float* v) override;
    void changeDeltaXandY(const kit::Point* v) override;
    void updateRects() override { getReadyToDisplay(); }
    void getReadyToDisplay() override;
    void getCenter(kit::Point* p) const override;
    void setXscaleYScale(float sx, float sy);
    void getCopyRect() override;
    kit::Rect extendedBounds() const override;
    void recalcOuterBounds() override {}
    void changeXShearAndY(const kit::Point* v) override { (void)v; }
    void changeXShear(const float* v) override { (void)v; }
    void changeYShear(const float* v) override { (void)v; }
    void changeUseSkew(bool flag) override { (void)flag; }
    bool useSkew() const override { return false; }
    void setRotation(float degrees) override;
    void changeXscaleAndYscale(float sx, float sy) override;
    void changeXscale(const float* p) override;
    void changeYscale(const float* p) override;
    void scaleBy(const float* factor) override;
    // A line always has its outline.
    void changeUseOutline(bool flag) override;

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

protected:
    // The two ends (first from the left of the diagonal in use) and which is the start.
    void endPoints(kit::Point* p0, kit::Point* p1, bool* startIsFirst) const;
    // Marks the cache after a copy offset changed.
    void copyOffsetChanged();
    // A head at (x, y) in the line's own coordinates when the zoom shows the line long enough.
    void headAt(float x, float y, float angle) const;
    bool longEnoughForHeads() const;
    // Strokes the line in canvas coordinates for the drag or the locked look.
    virtual void drawReduced();

    int startCorner_ = KnobLowerLeft;
};

}  // namespace pellum
