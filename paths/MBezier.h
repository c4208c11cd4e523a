// MBezier: an editable curve. Every point is an anchor with an in-handle and an
// out-handle (six floats: in x, y, anchor x, y, out x, y) and every segment is a cubic
// curve. Drawn point by point with its tool, edited anchor by anchor and handle by
// handle, made from other shapes, and fitted to free-hand lines.
#pragma once

#include <vector>

#include "paths/MPoly.h"

namespace pellum {

class MPolyLine;
class PointVector;

class MBezier : public MPoly {
    KIT_CLASS(MBezier)
public:
    MBezier();
    static void initialize();
    const kit::Class& plainGraphic() const override;
    // Handles that reach past the curve add nothing to the output box.
    kit::Rect outputBounds(bool extended) const override;
    std::string title() const override;

    // ---- Storage ---------------------------------------------------------------------------
    int floatsPerSegment() const override { return 6; }
    int numPoints() const override { return 3 * (length_ + 1); }
    int cornerForPoint(int code) const override { return (code - 2) / 6; }
    int codeOfPoint(int i) const override { return 6 * i + 2; }
    int valueIndexOfPoint(int i) const override { return 6 * i + 2; }
    // length + 1 points, the operators curves, the first a move.
    void allocateFresh();
    std::uint8_t newPointOp() const override { return OpCurveto; }
    void reversePointsOps(std::vector<float>& points, std::vector<std::uint8_t>& ops) const override;
    void updateBboxOfThree(int code);
    int whichPortion() const { return whichPortion_; }
    void setWhichPortion(int w) { whichPortion_ = w; }

    // ---- End points --------------------------------------------------------------------------
    kit::Point firstPoint() const;
    kit::Point lastPoint() const;
    void setFirstPoint(kit::Point p);
    void setLastPoint(kit::Point p);
    kit::Rect getEndPointsRect() const;
    bool isFirstPoint(int code) const override { return code == 2; }
    bool isLastPoint(int code) const override { return code == 6 * length_ + 2; }

    // ---- Undo accessors ------------------------------------------------------------------------
    void getHotPointAndIndex(kit::Point& point, int& index) const override;
    void getHotPointOfIndex(kit::Point& point, int index) const override;
    void movePointIndex(kit::Point point, int index) override;
    void getHotPointsAndIndex(kit::Rect& handles, int& index) const override;
    void getHotPointsOfIndex(kit::Rect& handles, int index) const override;
    void movePointsIndex(const kit::Rect& handles, int index) override;
    bool handleMoved() const override { return whichPortion_ != 0; }

    // ---- Commands ---------------------------------------------------------------------------------
    void collapse() override;
    void loosen() override;
    void tighten() override;
    void addPoint() override;
    void deletePoint() override;

    // ---- Drawing and handles -------------------------------------------------------------------------
    void drawPath() override;
    void drawArrow() override;
    virtual float arrowAngle(int end) const;
    void drawFirstPoint() const;
    void drawHandles() override;
    void drawHandleZoom(int index, float zoom) const;
    static void drawCreationHandle(kit::Point p);
    void connectHandles(int code) const;

    // ---- Hits and drags ----------------------------------------------------------------------------
    int checkIfKnobHit(kit::Point p) const override;
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    void adjustPartnerOf(int code);
    void addPointToRectAtCorner(kit::Point p, kit::Rect* r, int code) const override;
    void doWhatYouNeedToInResize(int code) override;
    bool draw() override;

    // ---- Conversion and fitting ------------------------------------------------------------------------
    // The path of a rectangle, circle, rounded box or polyline; null for anything else.
    static kit::Ref<MBezier> initFromGraphic(const Graphic* g);
    static float cutOffAngle() { return 0.13962634f; }
    static std::vector<kit::Ref<PointVector>> buildReducedPointsList(const MPoly& polyline);
    static void reduceList(std::vector<kit::Ref<PointVector>>& list);
    // Removes at most one sample; true when nothing was removed.
    static bool minimizePoints(std::vector<kit::Ref<PointVector>>& list);
    // Fills the receiver with the fit of the polyline's points; null (the receiver
    // unchanged) when fewer than two points remain.
    MBezier* interpolateBezierFrom(const MPoly& polyline);

    // ---- Creation -------------------------------------------------------------------------------------
    bool createIn(const kit::Event& event, GraphicCanvas* view) override;
    // The mixed path's tool: corners by a click, curves by a drag of more than 4 units.
    virtual bool mixedCreation() const { return false; }
    void setAllThree(int point, kit::Point p);
    // The out-handle of the point at p, its in-handle mirrored about the anchor.
    void setFirstFromSecond(int point, kit::Point p);
    virtual void adjustFirstPointsHandles(int code) { (void)code; }

    void becomeLike(const Graphic* other) override;
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

protected:
    // The operators of the segments: 1 for point 0, 5 for the others.
    void curveOps();
    // Whether the point's handles take part in the commands (every point here).
    virtual bool isCurvePoint(int i) const { (void)i; return true; }
    // The handle commands on one point or on all.
    void forPoints(void (*f)(float* p), bool curvesOnly);
    // The knobs, with the handle marks of the active point when it has handles.
    void drawBezierHandles(float half);

    mutable int whichPortion_ = 0;
};

// The control points of the segment from p1 to p2 of a Catmull-Rom spline through
// p0..p3.
void ToBezier(float p0x, float p0y, float p1x, float p1y, float p2x, float p2y, float p3x, float p3y, float* c1x,
              float* c1y, float* c2x, float* c2y);
// Whether the step from -> to runs against the recorded directions.
bool vectorChanged(bool xIncreasing, bool yIncreasing, kit::Point from, kit::Point to);

}  // namespace pellum
