// MPoly: a path stored as a list of points relative to an origin, one path operator per
// point. It owns the point storage, the box of the points, the selected point, point hits
// and point edits, rotation, scaling and flipping of the points, the point-drag loop and
// the effect drawing of any path; the subclasses give the path and its creation.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "paths/MetaGraphic.h"

namespace kit {
class View;
class Window;
}  // namespace kit

namespace pellum {

class MPoly : public MetaGraphic {
    KIT_CLASS(MPoly)
public:
    // Path operators.
    enum : std::uint8_t { OpMoveto = 1, OpLineto = 3, OpCurveto = 5 };
    // Points added at a time while a path grows.
    static constexpr int kChunk = 64;

    MPoly();
    static void initialize();

    // ---- Storage and point lists ------------------------------------------------------------
    virtual int floatsPerSegment() const { return 2; }
    // Grows both arrays to hold length + 64 points; the new operators are lines.
    virtual void allocateChunk();
    // Makes sure that point index i (and its operator) can be written.
    void ensurePoint(int i);
    // The operator of a point added by growing.
    virtual std::uint8_t newPointOp() const { return OpLineto; }
    MPoly* setLengthPointsOpsAndFree(int length, const float* points, const std::uint8_t* ops, bool freeOld);
    MPoly* setLengthPointsOps(int length, const float* points, const std::uint8_t* ops) {
        return setLengthPointsOpsAndFree(length, points, ops, true);
    }
    void copyLengthPointsOps(int& length, std::vector<float>& points, std::vector<std::uint8_t>& ops) const override;
    void setLengthPointsOps(int length, const std::vector<float>& points, const std::vector<std::uint8_t>& ops) override;
    virtual void reversePointsOps(std::vector<float>& points, std::vector<std::uint8_t>& ops) const;
    void reversePath() override;
    const float* points() const { return points_.data(); }
    const std::uint8_t* userPathOps() const { return ops_.data(); }
    int length() const { return length_; }
    virtual int numPoints() const { return length_ + 1; }
    // The allocated room, in points.
    int capacity() const;
    void getTranslation(kit::Point* p) const { if (p) *p = translate2_; }
    void setTranslation(kit::Point p) { translate2_ = p; }
    kit::Point translation() const { return translate2_; }
    virtual int cornerForPoint(int code) const { return (code - 1) / 2; }
    // The point code of point i, and the value index of its (anchor) x.
    virtual int codeOfPoint(int i) const { return 2 * i + 1; }
    virtual int valueIndexOfPoint(int i) const { return 2 * i; }
    const float* bbox() const { return bbox_; }
    int activePoint() const { return activePoint_; }
    void setActivePoint(int code) { activePoint_ = code; }

    // ---- Point editing -----------------------------------------------------------------------
    void getHotPointAndIndex(kit::Point& point, int& index) const override;
    void getHotPointOfIndex(kit::Point& point, int index) const override;
    void movePointIndex(kit::Point point, int index) override;
    virtual bool isFirstPoint(int code) const { return code == 1; }
    virtual bool isLastPoint(int code) const { return code == 2 * length_ + 1; }
    bool canDeletePoint() const override { return length_ >= 2 && activePoint_ != 0; }
    bool canBeSplit() const override;
    // Two new paths, up to and from the active point, added to the list; answers YES.
    bool splitIntoList(std::vector<kit::Ref<Graphic>>& list) const;
    virtual void afterSetLengthG1G2Length1(MPoly* g1, MPoly* g2, int length1) const {
        (void)g1; (void)g2; (void)length1;
    }
    bool bigEnough() const;

    // ---- Geometry ----------------------------------------------------------------------------
    virtual void getDrawRect();
    void updateBbox(int index);
    void updateRects() override;
    void updateAllRects();
    void getReadyToDisplay() override { updateRects(); }
    void updateDirty(kit::Rect* r) const;
    kit::Rect getFillRect() const override { return drawRect_; }
    void getCenter(kit::Point* p) const override;
    void setBounds(const kit::Rect& r) override;
    void moveBy(const kit::Point* delta) override;
    // The drawing rectangle is in the points' own frame: only the bounds count.
    kit::Rect extentRect() const override { return spanOf({bounds_, outerBounds_}); }
    kit::Point convertPointFromView(kit::Point p) const override;
    kit::Point convertPointToView(kit::Point p) const { return {p.x + translate2_.x, p.y + translate2_.y}; }
    float naturalAspectRatio() const override;
    void setRotation(float degrees) override;
    void changeXscaleAndYscale(float sx, float sy) override;
    void changeXscale(const float* p) override;
    void changeYscale(const float* p) override;
    void scaleBy(const float* factor) override;
    MPoly* unscale();
    void flipH() override;
    void flipV() override;
    void doTransforms(float t = 0) override;
    void inverseTransforms(float t = 0) override;
    void sizeTo(kit::Size s) override;
    kit::Size sizingState() const override { return {xscale_, yscale_}; }
    void setSizingState(kit::Size s) override { changeXscaleAndYscale(s.width, s.height); }

    // ---- Effect settings --------------------------------------------------------------------
    void changeDeltaY(const float* v) override;
    void changeDeltaXandY(const kit::Point* v) override;
    void changeShadX(const float* v) override;
    void changeShadXandY(const kit::Point* v) override;
    float shadX() const override { return -shadX_; }
    float* shadXPtr();
    kit::Point* xAndYShadPtr() const;
    void changeXShear(const float* v) override { (void)v; }
    void changeYShear(const float* v) override { (void)v; }
    void changeXShearAndY(const kit::Point* v) override { (void)v; }
    void changeUseSkew(bool flag) override { (void)flag; }
    bool useSkew() const override { return false; }
    void getDefaultValues() override;

    // ---- Hits and knobs ----------------------------------------------------------------------
    bool hit(kit::Point p) const override;
    int knobHit(kit::Point p) const override;
    int checkIfKnobHit(kit::Point p) const override;
    void drawSegKnobFilledWH(int index, float w, float h) const;
    void drawSegKnobWH(int index, float w, float h) const;
    void drawBoxedSegKnobZoom(int index, float zoom) const;
    void deselect() override;
    // The centre mark and a knob at every point, in path coordinates; the active point
    // boxed, after activeMarks has drawn what else it shows (in black).
    void drawPointKnobs(float half, const std::function<void(int)>& activeMarks);

    // ---- Tracking ------------------------------------------------------------------------------
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    virtual void addPointToRectAtCorner(kit::Point p, kit::Rect* r, int code) const;
    virtual void doWhatYouNeedToInResize(int code) { (void)code; }
    void resizeByIn(const kit::Event& event, int code, GraphicCanvas* view) override;
    virtual void drawWhileCreating(GraphicCanvas* view);
    bool isValid() override;

    // ---- Drawing ---------------------------------------------------------------------------------
    bool draw(const kit::Rect& r) override;
    void prefetchForDrawing() const override;
    bool draw() override;
    bool drawsOnAnyThread() const override { return true; }  // draws straight, no own image
    void emitPS() override;
    void getCopyRect() override;
    kit::Rect extendedBounds() const override;
    void drawPath() override;
    virtual void drawArrow();
    void drawPathAndStroke() override;
    void drawPathAndFill() override;
    void freeCache() override {}
    void drawShadow() override;

    // ---- Inspectors, copies, archive ---------------------------------------------------------
    InspectorPane* defaultInspector() const override;
    InspectorPane* firstInspector() const override;
    void initWithCoder(kit::Unarchiver& coder) override;
    std::string title() const override;

protected:
    // One event of a path tool's creation loop.
    struct CreationEvent {
        enum Kind { End, Down, DoubleClick, Drag, Up, Other } kind = End;
        kit::Point p;  // in the canvas, not snapped
    };
    // Reads the next event of a creation loop: a key-down ends it; a kit- or
    // system-defined event, or a press in another window or off the page, ends it and is
    // put back at the front of the queue.
    static CreationEvent nextCreationEvent(kit::Window* window, GraphicCanvas* view, kit::EventMask mask);
    // Around a creation loop: the end arrow held back, mouse moves accepted, focus on the
    // canvas; all restored at the end.
    class CreationScope {
    public:
        CreationScope(MPoly* path, GraphicCanvas* view);
        ~CreationScope();
        CreationScope(const CreationScope&) = delete;
        CreationScope& operator=(const CreationScope&) = delete;
        kit::Window* window() const { return window_; }

    private:
        MPoly* path_;
        kit::View* view_;
        kit::Window* window_;
        int arrow_;
    };
    // The start of a creation loop: no rotation, thin line, unit scales, initialised, and
    // a path of one point at start (canvas), which becomes the origin.
    void beginCreation(kit::Point start);
    // The location of an event of the canvas's window in the canvas.
    static kit::Point canvasPoint(GraphicCanvas* view, kit::Point windowPoint);
    // Reads events until the mouse goes up (the end of a double click).
    static void waitForMouseUp(kit::Window* window);
    // What a creation loop reads besides the ending events.
    static constexpr kit::EventMask kCreationMask =
        kit::LeftMouseDownMask | kit::LeftMouseUpMask | kit::LeftMouseDraggedMask | kit::AppDefinedMask;
    // The end of a creation loop: a refused path repaints the area of its origin and drops
    // its arrays; a kept one keeps length + 1 points, selected.
    bool finishCreation(GraphicCanvas* view);
    // The creation loop's feedback: the area redrawn, the path so far in black.
    void showCreation(GraphicCanvas* view, kit::Rect* dirty, kit::Point mouse);
    // Puts on the screen at once what the creation loop drew in r (canvas coordinates).
    static void flushCreationArea(GraphicCanvas* view, const kit::Rect& r);

    float* pt(int valueIndex) { return points_.data() + valueIndex; }
    const float* pt(int valueIndex) const { return points_.data() + valueIndex; }
    // The number of floats stored for the points 0..length.
    std::size_t storedFloats() const { return std::size_t(length_ + 1) * std::size_t(floatsPerSegment()); }
    // Every stored pair: transformed in place by the point transform about a centre.
    void transformAllPairs(float sx, float sy, float rotation, float cx, float cy);
    // Drops the arrays (a refused creation).
    void freeArrays();
    // Trims the arrays to length + 1 points.
    void shrinkArrays();
    // Reads the stored count and coordinates of a point archive (the "iffffff" head and
    // the floats that follow), checked against the data before anything is allocated.
    void readPointArchive(kit::Unarchiver& coder, const char* className);
    void writePointArchive(kit::Archiver& coder) const;
    // Points of a version 2 or 3 stream of the class are rescaled by the stored scales.
    void rescaleOldPoints(kit::Unarchiver& coder, const char* className);
    // Where the points of one path go: the screen's context, asked for once a path, or
    // PostScript.
    class PathOut {
    public:
        PathOut();
        void moveto(float x, float y) const;
        void lineto(float x, float y) const;
        void curveto(float x1, float y1, float x2, float y2, float x3, float y3) const;
        // Runs of segments as PSContext::linesTo and curvesTo take them: on the screen in
        // one call, into PostScript a lineto or curveto each.
        void linesTo(const float* xy, int count, int stride) const;
        void curvesTo(const float* xy, int count, const std::uint8_t* ops, std::uint8_t curveOp) const;
        void closepath() const;

    private:
        kit::PSContext* screen_;  // or none: into PostScript
    };
    // The move of the current path point, line or curve, on the screen or into PostScript.
    static void pathMoveto(float x, float y);
    static void pathLineto(float x, float y);
    static void pathCurveto(float x1, float y1, float x2, float y2, float x3, float y3);
    static void pathClosepath();
    // The arrow heads that the arrow setting names, at a and b, turned by the angles.
    void drawArrowsAt(kit::Point start, float startAngle, kit::Point end, float endAngle) const;
    // 90 - atan2(a.x - b.x, a.y - b.y) in degrees: the way from b to a.
    static float angleFrom(const float* a, const float* b);

    kit::Point translate2_;
    std::vector<float> points_;
    std::vector<std::uint8_t> ops_;
    int length_ = 0;
    float bbox_[4] = {0, 0, 0, 0};
    mutable int activePoint_ = 0;
    // True while the point-drag loop runs, on this window.
    bool dragging_ = false;
    kit::Window* trackingWindow_ = nullptr;
    // The event the point-drag loop handles now; null outside the loop.
    const kit::Event* currentTrackingEvent() const;
};

}  // namespace pellum
