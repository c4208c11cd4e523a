// Arc: a circular arc about the centre of its bounds from a start to an end angle,
// counterclockwise or clockwise, open or closed into a pie wedge, with arrow heads and
// every effect. Made in two stages (centre, radius and start; then the sweep) and edited
// by its centre and end knobs.
#pragma once

#include "paths/MetaGraphic.h"

namespace kit {
class Window;
}

namespace pellum {

class ZoomAccessory;

class Arc : public MetaGraphic {
    KIT_CLASS(Arc)
public:
    Arc();
    static void initialize();
    std::string title() const override;
    InspectorPane* defaultInspector() const override;
    InspectorPane* firstInspector() const override { return defaultInspector(); }
    void takeEffectsFrom(const Graphic* other) override;
    void setRotation(float degrees) override { (void)degrees; }

    // ---- Angles, radius and direction ---------------------------------------------------
    float startAngle() const { return startAngle_; }
    float endAngle() const { return endAngle_; }
    float* startAnglePtr() { return &startAngle_; }
    float* endAnglePtr() { return &endAngle_; }
    void setStartAngle(float a);
    void setEndAngle(float a);
    void changeStartAngle(const float* a) { if (a) setStartAngle(*a); }
    void changeEndAngle(const float* a) { if (a) setEndAngle(*a); }
    bool isArcn() const { return isArcn_; }
    void setIsArcn(bool flag);
    void setRadius(const float* r) override;
    void changeRadius(const float* r) override;
    void updateRadiusCenter(float r, float cx, float cy);
    void getStartAngleEndAngleRadiusRect(float& start, float& end, float& r, kit::Rect& rect) const override;
    void setStartAngleEndAngleRadiusRect(float start, float end, float r, const kit::Rect& rect) override;
    void revertToDefaultMatrix() override;
    void changeClosePath(bool flag) override;
    void setLineArrow(int n) override;
    void unscale(const GraphicCanvas* view);

    static float getAngleForDeltaXDeltaY(float dx, float dy);
    kit::Point pointForAngle(float a, float cx, float cy, bool up) const;
    void getStartPointEndPoint(kit::Point* s, kit::Point* e, float cx, float cy, bool up) const;
    float xForAngle(float a) const;
    float yForAngle(float a) const;

    // ---- Quadrants, hits and extent ------------------------------------------------------
    int quadForAngle(float a) const;
    void getQuads(bool q[4]) const;
    bool quadPointInRect(int n, kit::Point p) const;
    bool arcHit(kit::Point p) const;
    bool hit(kit::Point p) const override;
    kit::Rect extendedBounds() const override;
    bool isValid() override;

    // ---- Tracking -----------------------------------------------------------------------------
    bool createIn(const kit::Event& event, GraphicCanvas* view) override;
    int checkIfKnobHit(kit::Point p) const override;
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    void constrainCornerToAspectRatio(int code, float ratio) override { (void)code; (void)ratio; }
    void afterResize() override {}

    // Shows v and s ("%+3.0f %@"), or s alone for v = -10000, in the zoom accessory;
    // nothing without one.
    void talkToZoomerValueString(ZoomAccessory* zoomer, float v, const std::string& s) const;
    // The zoom accessory of the window's document; null when there is none.
    static ZoomAccessory* zoomerOf(kit::Window* window);
    // The main window's.
    static ZoomAccessory* mainZoomer();

    // ---- Drawing ------------------------------------------------------------------------------
    using MetaGraphic::draw;
    bool draw() override;
    bool drawsOnAnyThread() const override { return true; }  // draws straight, no own image
    void getReadyToDisplay() override { getCopyRect(); }
    void recalcOuterBounds() override { outerBounds_ = bounds_; }
    void drawResizing() override { drawWhileCreating(); }
    void drawWhileCreating();
    void drawCenter(float x, float y) const;
    void drawAbnormalHandles() override;
    void drawLine();
    void drawArrow();
    void drawPathAndFill() override;
    void drawPathAndStroke() override;
    void drawPath() override { drawLine(); }
    // Arcs draw straight onto the page, never through the cache.
    bool drawsIntoCache() const override { return false; }

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    kit::Rect quadRect(int n) const;
    // r taken out to hold the mitred join at the centre of a closed arc.
    kit::Rect centerMiter(kit::Rect r) const;
    // The angle from c to p, snapped to 15 degrees when asked.
    static float angleFromTo(kit::Point c, kit::Point p, bool snap);

    float startAngle_ = 0, endAngle_ = 0;
    bool isArcn_ = false;
};

}  // namespace pellum
