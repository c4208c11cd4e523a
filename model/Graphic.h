// Graphic: the base of every object that lies on a page. It holds the frame, rotation,
// scale, line width, the two colours, three flag words, the layer, the identifier and the
// attached records, and answers the whole graphic protocol with neutral values where a
// feature belongs to a subclass, so callers never test a graphic's class first.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/AnimationRecord.h"
#include "model/DrawStatus.h"
#include "model/HTMLRecord.h"
#include "platform/appkit/Event.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace pellum {

// The largest coordinate or size a document keeps: moves and sizes stop at it, and a
// reader brings a stored value a little past it back to it.
constexpr float kLargestExtent = 1.0e7f;
// The widest line or outline a graphic takes.
constexpr float kLargestLineWidth = 10000;

class GraphicCanvas;
class InspectorPane;
class LinkManager;
class DataLink;
class DataLinkSelection;
class DocumentServices;

// Bits of the first flag word.
struct GFlags {
    static constexpr std::uint32_t selected = 1u << 0;
    static constexpr std::uint32_t active = 1u << 1;
    static constexpr std::uint32_t eofill = 1u << 2;
    static constexpr std::uint32_t isFramed = 1u << 3;
    static constexpr std::uint32_t downhill = 1u << 4;
    static constexpr std::uint32_t initialized = 1u << 5;
    static constexpr std::uint32_t linewidthSet = 1u << 6;
    static constexpr std::uint32_t graySet = 1u << 7;
    static constexpr int linejoinShift = 8;   // two bits
    static constexpr int linecapShift = 10;   // two bits
    static constexpr std::uint32_t fill = 1u << 12;
    static constexpr std::uint32_t locked = 1u << 13;
    static constexpr int arrowShift = 14;     // two bits
    static constexpr std::uint32_t twoBits = 3u;
};

// Bits of the second flag word.
struct G2Flags {
    static constexpr std::uint32_t rotationSet = 1u << 0;
    static constexpr std::uint32_t borderGraySet = 1u << 1;
    static constexpr std::uint32_t colorSet = 1u << 2;
    static constexpr std::uint32_t borderColorSet = 1u << 3;
    static constexpr std::uint32_t xscaleSet = 1u << 4;
    static constexpr std::uint32_t yscaleSet = 1u << 5;
    static constexpr std::uint32_t closepath = 1u << 6;
    static constexpr std::uint32_t hasMiter = 1u << 7;
    static constexpr std::uint32_t hasFlat = 1u << 8;
    static constexpr std::uint32_t flipV = 1u << 9;
    static constexpr std::uint32_t flipH = 1u << 10;
    static constexpr std::uint32_t hidden = 1u << 11;
    static constexpr std::uint32_t layerNotZero = 1u << 12;
    static constexpr std::uint32_t drawMode = 1u << 13;
    static constexpr std::uint32_t cantMove = 1u << 14;
    static constexpr std::uint32_t lockDrawsMinimum = 1u << 15;
};

// Bits of the third flag word.
struct G3Flags {
    static constexpr int screenShift = 0;     // five bits
    static constexpr int transferShift = 5;   // five bits
    static constexpr std::uint32_t fiveBits = 31u;
    static constexpr std::uint32_t isSavingTiff = 1u << 10;
};

// Knob codes of a graphic's handles.
enum KnobCode : int {
    KnobNone = -1,
    KnobInside = 0,
    KnobLowerLeft = 16,
    KnobLeftMiddle = 1,
    KnobUpperLeft = 3,
    KnobTopMiddle = 7,
    KnobUpperRight = 15,
    KnobRightMiddle = 13,
    KnobLowerRight = 12,
    KnobBottomMiddle = 4,
    KnobCreate = 32,
};

class Graphic : public kit::Object, public kit::Coding {
    KIT_CLASS(Graphic)
public:
    // A fresh object with every field zero, as the archive reader starts from; new
    // graphics are then given their settings by init().
    Graphic();
    ~Graphic() override;
    // Initialises a new graphic from the user's defaults and the current layer.
    virtual Graphic* init();
    // A new, initialised graphic of the class.
    template <class T = Graphic>
    static kit::Ref<T> newGraphic() {
        kit::Ref<T> g = kit::make<T>();
        g->init();
        return g;
    }

    // ---- Class-wide state ---------------------------------------------------------------
    // Runs once before the first use of the class (the constructor makes sure of it).
    static void initialize();
    static void setKnobWidth(int n);
    static void setKnobSize(kit::Size size);
    static float knobWidth();
    static void setHandleColor(const kit::Color* color);
    static kit::Color* handleColor();
    static void getScreenDepth();
    static int screenDepth();
    static bool canDoAntialias();
    static bool canDoEPSAntialias();
    // The plain class that a tool makes when Command is held.
    virtual const kit::Class& plainGraphic() const;
    virtual bool isEditable() const { return false; }
    static int currentGraphicIdentifier();
    static int nextCurrentGraphicIdentifier();
    static void updateCurrentGraphicIdentifier(int n);

    // ---- State and lifecycle ------------------------------------------------------------
    // Gives a new graphic its line and fill colours from the defaults.
    virtual void getBasicColors();
    // A complete, independent copy through the archive.
    virtual kit::Ref<Graphic> deepCopy() const;
    kit::Ref<Graphic> deepCopyFromZone(void* zone) const { (void)zone; return deepCopy(); }
    kit::Ref<Graphic> copy() const { return deepCopy(); }
    virtual void disposeOfPointers() {}
    std::uint32_t gFlags() const { return gFlags_; }
    std::uint32_t g2Flags() const { return g2Flags_; }
    std::uint32_t g3Flags() const { return g3Flags_; }
    void setGFlags(std::uint32_t w) { gFlags_ = w; }
    void setG2Flags(std::uint32_t w) { g2Flags_ = w; }
    void setG3Flags(std::uint32_t w) { g3Flags_ = w; }
    virtual void takeEffectsFrom(const Graphic* other);
    virtual void becomeLike(const Graphic* other);
    virtual void select() { gFlags_ |= GFlags::selected; }
    virtual void deselect() { gFlags_ &= ~GFlags::selected; }
    bool isSelected() const { return gFlags_ & GFlags::selected; }
    void activate() { gFlags_ |= GFlags::active; }
    void deactivate() { gFlags_ &= ~GFlags::active; }
    bool isActive() const { return gFlags_ & GFlags::active; }
    virtual void lockGraphic();
    virtual void unlockGraphic() { gFlags_ &= ~GFlags::locked; }
    void setLocked(bool flag) { flag ? lockGraphic() : unlockGraphic(); }
    bool isLocked() const { return gFlags_ & GFlags::locked; }
    virtual void setVisible(bool flag);
    bool isVisible() const { return !(g2Flags_ & G2Flags::hidden); }
    int layerNumber() const { return layerNumber_; }
    virtual void setLayerNumber(int n);
    bool canMove() const { return !(g2Flags_ & G2Flags::cantMove); }
    void setCanMove(bool flag) { setBit(g2Flags_, G2Flags::cantMove, !flag); }
    bool drawMode() const { return g2Flags_ & G2Flags::drawMode; }
    void setDrawMode(bool flag) { setBit(g2Flags_, G2Flags::drawMode, flag); }
    Graphic* group() const { return group_; }
    virtual void setGroup(Graphic* group) { group_ = group; }
    virtual void setGraphicView(GraphicCanvas* view) { (void)view; }
    virtual void update() {}

    // ---- Geometry and transforms --------------------------------------------------------
    // The frame; groups and turned images answer their outer bounds.
    virtual const kit::Rect& bounds() const { return bounds_; }
    const kit::Rect& outerBounds() const { return outerBounds_; }
    kit::Point origin() const { return bounds_.origin; }
    kit::Size size() const { return bounds_.size; }
    virtual void setBounds(const kit::Rect& r);
    virtual void recalcOuterBounds();
    virtual kit::Rect extendedBounds() const;
    // The box an EPS or TIFF of the graphic takes: the extended bounds when asked for or
    // when the graphic is turned (its plain bounds would cut its ink), else the plain ones.
    virtual kit::Rect outputBounds(bool extended) const { return extended || rotated() ? extendedBounds() : bounds(); }
    virtual void getCenter(kit::Point* p) const;
    virtual kit::Point convertPointFromView(kit::Point p) const;
    void getRotRect(kit::Rect* r) const;
    void getSkewedRectOfIntoSkewXSkewY(const kit::Rect& r, kit::Rect* out, float skx, float sky) const;
    virtual float rotateOffsetX() const { return 0; }
    virtual float rotateOffsetY() const { return 0; }
    // Leaves the point unchanged after visiting the enclosing groups.
    virtual void getGroupTranslation(kit::Point* p) const;

    virtual void moveBy(const kit::Point* delta);
    // The area that moves and sizes keep within the largest extent.
    virtual kit::Rect extentRect() const;
    // Checks a stored coordinate, size or width: a finite value past the largest extent
    // by no more than moves could once take it is brought back to the extent and noted
    // on the coder; a value not finite or further out fails the read.
    static void readWithinExtent(kit::Unarchiver& coder, float* v, const char* what);
    // The rectangle spanning the corners of the rectangles, empty ones included.
    static kit::Rect spanOf(std::initializer_list<kit::Rect> rects);
    // The part of a move by d that keeps the extent rectangle within the largest extent
    // (a graphic already past it may still move back).
    kit::Point deltaWithinExtent(kit::Point d) const;
    // The size, from the present origin, that stays within the largest extent, and no
    // more than a quarter of it across.
    kit::Size sizeWithinExtent(kit::Size s) const;
    virtual void moveTo(kit::Point p);
    // While one exists, moves are not rounded (undo puts graphics back exactly).
    static inline int exactMoves_ = 0;
    struct ExactMoves {
        ExactMoves() { ++exactMoves_; }
        ~ExactMoves() { --exactMoves_; }
        ExactMoves(const ExactMoves&) = delete;
        ExactMoves& operator=(const ExactMoves&) = delete;
    };
    void changeOrigin(kit::Point p) { moveTo(p); }
    void moveUpperLeftTo(const kit::Point* p);
    void centerAt(kit::Point p);
    void moveByIfCan(const kit::Point* delta);
    Graphic* moveLeftEdgeTo(const float* v);
    Graphic* moveRightEdgeTo(const float* v);
    Graphic* moveTopEdgeTo(const float* v);
    Graphic* moveBottomEdgeTo(const float* v);
    Graphic* moveHorizontalCenterTo(const float* v);
    Graphic* moveVerticalCenterTo(const float* v);
    void setXTo(float value) { moveTo({value, bounds_.origin.y}); }
    void setUpperYTo(float value) { moveTo({bounds_.origin.x, value - bounds_.size.height}); }
    bool moveIntoBounds(const kit::Rect& r);

    virtual void sizeTo(kit::Size s);
    void sizeToSize(const kit::Size* s) { if (s) sizeToWithinExtent(*s); }
    // Sizes to s, or to the nearest size on the way there that keeps the whole extent (a
    // turned graphic's, a path's) within the largest extent.
    void sizeToWithinExtent(kit::Size s);
    // Whether the graphic, laid out as a drawing would leave it, lies within the reach of
    // the largest extent.
    bool inReach();
    // What sizing changes, as a pair that goes back and forth between two states.
    virtual kit::Size sizingState() const { return bounds_.size; }
    virtual void setSizingState(kit::Size s) { sizeTo(s); }
    // All that sizing may change, to put back exactly: sizing back to an old size need not
    // give the old place (a scaled graphic grows about its centre and rounds its bounds).
    struct SizingSnapshot {
        kit::Rect bounds, outerBounds, drawRect;
        float xscale = 1, yscale = 1;
    };
    virtual SizingSnapshot sizingSnapshot() const { return {bounds_, outerBounds_, {}, xscale_, yscale_}; }
    virtual void restoreSizing(const SizingSnapshot& s);
    void changeSizeBy(const kit::Point* delta);
    void setWidthTo(float value);
    void setHeightTo(float value);
    void scaleTo(const float* factor);
    virtual void scaleBy(const float* factor);
    void sizeToNaturalAspectRatio();
    void sizeToGrid(const GraphicCanvas* view);
    void alignToGrid(const GraphicCanvas* view);
    // Adjusts width or height to the ratio, moving the edges of the knob.
    virtual void constrainCornerToAspectRatio(int code, float ratio);
    virtual float naturalAspectRatio() const { return 0; }

    virtual float rotation() const { return rotation_; }
    float* rotationPtr() { return &rotation_; }
    virtual void setRotation(float degrees);
    void setRotationWithPtr(const float* p) { if (p) setRotation(*p); }
    virtual void changeRotation(const float* p) { if (p) rotateWithinExtent(*p); }
    // Turns to degrees unless the turned graphic (its path, its effects) would reach past
    // the largest extent; answers whether it turned.
    bool rotateWithinExtent(float degrees);
    float xscale() const { return xscale_; }
    float yscale() const { return yscale_; }
    float* xscalePtr() { return &xscale_; }
    float* yscalePtr() { return &yscale_; }
    virtual void changeXscale(const float* p);
    virtual void changeYscale(const float* p);
    void setXscaleYScale(float x, float y) { xscale_ = x; yscale_ = y; }
    virtual void changeXscaleAndYscale(float x, float y);
    void changeXscaleAndYscalePtr(const kit::Point* pair);
    // A pair shared by all graphics, valid until the next call.
    kit::Point* xscaleAndYscale() const;
    virtual void revertToDefaultMatrix();
    virtual void flipH();
    virtual void flipV();
    bool hFlip() const { return g2Flags_ & G2Flags::flipH; }
    bool vFlip() const { return g2Flags_ & G2Flags::flipV; }
    void getXScaleYScaleRotationHFlipVFlip(float* sx, float* sy, float* rot, int* h, int* v) const;
    void setXScaleYScaleRotationHFlipVFlip(float sx, float sy, float rot, int h, int v);
    virtual void doTransforms(float ignored = 0);
    virtual void inverseTransforms(float ignored = 0);

    // Class-wide transformation functions, in place on x, y pairs. A null centre
    // pointer takes that coordinate from the middle of the points' bounding box.
    static void transformPoints(float* pts, int n, float sx, float sy, float rotation, float tx, float ty,
                                float skx = 0, float sky = 1, const float* cx = nullptr,
                                const float* cy = nullptr, bool useSkew = true, bool flipH = false,
                                bool flipV = false);
    static void transformRect(kit::Rect* r, float sx, float sy, float rotation, float tx, float ty, float skx,
                              float sky, const float* cx = nullptr, const float* cy = nullptr,
                              bool useSkew = true, bool flipH = false, bool flipV = false);
    // The [a b c d tx ty] of the same mapping; a null centre pointer counts as 0.
    static void getConcatMatrix(float m[6], float sx, float sy, float rotation, float tx, float ty, float skx,
                                float sky, const float* cx = nullptr, const float* cy = nullptr,
                                bool useSkew = true, bool flipH = false, bool flipV = false);
    // Undoes transformPoints when given the reciprocal scales, the negated rotation and
    // translation and the reciprocal vertical skew (the same horizontal skew, centre
    // and mirroring).
    static void invTransformPoints(float* pts, int n, float sx, float sy, float rotation, float tx, float ty,
                                   float skx = 0, float sky = 1, const float* cx = nullptr,
                                   const float* cy = nullptr, bool useSkew = true, bool flipH = false,
                                   bool flipV = false);

    // ---- Selection knobs and hit testing ------------------------------------------------
    virtual std::uint32_t cornerMask() const { return 0xFFFFFFFFu; }
    virtual int knobHit(kit::Point p) const;
    virtual int checkIfKnobHit(kit::Point p) const;
    // The offered knob whose square on the frame's corners and edge middles holds p;
    // KnobNone when none does.
    static int knobOnFrame(const kit::Rect& r, kit::Point p, std::uint32_t mask);
    virtual bool hit(kit::Point p) const;
    virtual bool isOpaque() const { return isFilled(); }
    virtual void drawHandles();
    void drawNormalHandles();
    void drawOuterHandles();
    void drawRotationalRect(const kit::Rect& r);
    static void drawXAt(float x, float y);
    bool nearEdge(kit::Point p) const;
    static bool withinTolPoints(float tol, const kit::Point* p, float x, float y);
    static bool withinTolLine(float tol, float a, float b);

    // ---- Point and arc editing (paths and arcs answer these) -----------------------------
    // The active point and its index in the coordinate array; index -1 when there is none.
    virtual void getHotPointAndIndex(kit::Point& /*point*/, int& index) const { index = -1; }
    // The point at a coordinate index; the point is left alone for an index outside the array.
    virtual void getHotPointOfIndex(kit::Point& /*point*/, int /*index*/) const {}
    virtual void movePointIndex(kit::Point /*point*/, int /*index*/) {}
    // True when the last drag moved a curve point's control handle, not the point.
    virtual bool handleMoved() const { return false; }
    // A curve point's two control handles: the one before the point in the origin, the one
    // after it in the size.
    virtual void getHotPointsAndIndex(kit::Rect& /*handles*/, int& index) const { index = -1; }
    virtual void getHotPointsOfIndex(kit::Rect& /*handles*/, int /*index*/) const {}
    virtual void movePointsIndex(const kit::Rect& /*handles*/, int /*index*/) {}
    virtual void getStartAngleEndAngleRadiusRect(float& startAngle, float& endAngle, float& radius,
                                                 kit::Rect& rect) const {
        startAngle = endAngle = radius = 0;
        rect = bounds_;
    }
    virtual void setStartAngleEndAngleRadiusRect(float /*startAngle*/, float /*endAngle*/, float /*radius*/,
                                                 const kit::Rect& /*rect*/) {}
    // Copies of a path's length, coordinates and operation codes (none for other graphics);
    // setting keeps copies of what it is given.
    virtual void copyLengthPointsOps(int& length, std::vector<float>& points, std::vector<std::uint8_t>& ops) const {
        length = 0;
        points.clear();
        ops.clear();
    }
    virtual void setLengthPointsOps(int /*length*/, const std::vector<float>& /*points*/,
                                    const std::vector<std::uint8_t>& /*ops*/) {}
    // Point commands of paths; other graphics ignore them.
    virtual void addPoint() {}
    virtual void deletePoint() {}
    virtual bool canDeletePoint() const { return false; }
    virtual bool canBeSplit() const { return false; }
    virtual void reversePath() {}
    // The graphic the canvas keeps after a creation drag: a free-hand line answers its
    // smoothed curve, every other graphic itself.
    virtual kit::Ref<Graphic> smoothAndReplace() { return kit::Ref<Graphic>(this); }
    // The name of the cursor of the graphic's tool; empty for the canvas's own.
    virtual std::string cursor() const { return {}; }

    // ---- Drawing cycle ------------------------------------------------------------------
    // Draws the graphic when it meets r (an empty r draws it wherever it lies).
    virtual bool draw(const kit::Rect& r);
    virtual void setGraphicsState();
    // The subclass's drawing of its shape; Graphic draws unitDraw in its frame.
    virtual bool draw();
    virtual void unitDraw() {}
    virtual void drawPath();
    virtual void drawPathAndStroke();
    virtual void clipDraw();
    virtual void strokeDraw();
    virtual bool drawLocked();
    Graphic* setLineColor();
    Graphic* setFillColor();
    void setScaleToFitIntoMaintainAspect(kit::Size s, bool keepAspect);
    virtual void setIsSavingTiff(bool flag) { setBit(g3Flags_, G3Flags::isSavingTiff, flag); }
    bool isSavingTiff() const { return g3Flags_ & G3Flags::isSavingTiff; }
    // Draws the minimal form (a resize is tracked, or locked with the minimal setting).
    bool drawsReduced() const;

    virtual void freeCache() {}
    // Called on the main thread before a screen redraw that draws the page in bands on
    // several threads: readies the graphic's own caches and answers whether draw(r) may
    // then run on any thread beside other graphics' draws (it touches nothing shared, no
    // font). Graphics that answer NO are drawn by the main thread.
    virtual bool prepareToDrawOnThreads() { return drawsOnAnyThread(); }
    // Whether draw(r) may run on any thread beside other graphics' draws as the graphic
    // stands, with nothing readied first.
    virtual bool drawsOnAnyThread() const { return false; }
    // Whether the graphic's own caches may be readied on a band thread instead, by
    // readyOnBandThread, once for the redraw by whichever band reaches the graphic first
    // (the other bands wait for it); it then draws on any thread as above.
    virtual bool readiesOnBandThread() const { return false; }
    virtual void readyOnBandThread() {}
    // Asks memory for what drawing the graphic reads first (its colours, its points), so
    // that it is near when the graphic draws a little later. Reads its own fields only;
    // for a graphic that draws on any thread, readied.
    virtual void prefetchForDrawing() const;
    void* freeCache(void* ignored) { (void)ignored; freeCache(); return nullptr; }
    virtual bool isCacheable() const { return true; }
    virtual void setCacheable(bool flag) { (void)flag; }
    virtual void getReadyToDisplay() {}
    virtual void zoomGraphicToFrom(const float* newZoom, const float* oldZoom);

    bool overSample() const { return booleanForKey("AntiAliasKey"); }
    virtual void changeOverSample(bool flag) { setBooleanKeyValue("AntiAliasKey", flag); }
    bool booleanForKey(std::string_view key) const;
    void setBooleanKeyValue(std::string_view key, bool flag);
    kit::Dictionary* graphicDict() const { return graphicDict_.get(); }
    static void setAntiAliasOn() {}
    static void setAntiAliasOff() {}

    // ---- Colour, line and text attributes -------------------------------------------------
    virtual void changeColor(const kit::Color* c);
    void setFillColor(const kit::Color* c) { changeColor(c); }
    void setBackgroundColor(const kit::Color* c) { changeColor(c); }
    virtual void changeBgColor(const kit::Color* c) { changeColor(c); }
    void changeBackgroundColor(const kit::Color* c) { if (c) setBackgroundColor(c); }
    virtual void changeBorderColor(const kit::Color* c);
    kit::Color* color() const { return color_.get(); }
    kit::Color* fillColor() const { return color_.get(); }
    virtual kit::Color* bgColor() const { return color_.get(); }
    kit::Color* backgroundColor() const { return color_.get(); }
    virtual kit::Color* borderColor() const { return borderColor_.get(); }
    kit::Color* lineColor() const { return borderColor_.get(); }
    virtual kit::Ref<kit::Color> textColor() const { return kit::Color::black(); }
    virtual void setTextColor(const kit::Color* c) { (void)c; }
    void changeTextColor(const kit::Color* c) { setTextColor(c); }
    virtual Graphic* setGraphicTextColor(const kit::Color* c) { (void)c; return this; }
    void setGray(float g);
    float gray() const;

    // A width that is not a number changes nothing; others are held within the widest.
    virtual void setLineWidth(const float* w) {
        if (w && !std::isnan(*w)) linewidth_ = std::clamp(*w, -kLargestLineWidth, kLargestLineWidth);
    }
    float lineWidth() const { return linewidth_; }
    float* lineWidthPtr() { return &linewidth_; }
    virtual void setFill(int n);
    virtual int fill() const;
    bool isFilled() const { return gFlags_ & (GFlags::eofill | GFlags::fill); }
    void setFramed(bool flag) { setBit(gFlags_, GFlags::isFramed, flag); }
    bool isFramed() const { return gFlags_ & GFlags::isFramed; }
    virtual void setLineCap(int n);
    int lineCap() const { return field(gFlags_, GFlags::linecapShift, GFlags::twoBits); }
    virtual void setLineJoin(int n);
    int lineJoin() const { return field(gFlags_, GFlags::linejoinShift, GFlags::twoBits); }
    virtual void setLineArrow(int n);
    int lineArrow() const { return field(gFlags_, GFlags::arrowShift, GFlags::twoBits); }
    virtual bool useOutline() const;
    virtual void changeUseOutline(bool flag) { setFramed(flag); }
    virtual bool useFill() const { return gFlags_ & GFlags::fill; }
    bool usePlainFill() const { return isFilled(); }
    virtual void changeUseFill(bool flag) { setBit(gFlags_, GFlags::fill, flag); }
    bool closePath() const { return g2Flags_ & G2Flags::closepath; }
    virtual void changeClosePath(bool flag) { (void)flag; }
    virtual float flat() const { return 1; }
    virtual void changeFlat(const float* f) { (void)f; }
    virtual float miterLimit() const { return 10; }
    virtual void changeMiterLimit(const float* f) { (void)f; }
    virtual float radius() const { return 25; }
    virtual void setRadius(const float* r) { (void)r; }
    virtual void changeRadius(const float* r) { (void)r; }
    virtual int dash() const { return 0; }
    virtual void setDash(int d) { (void)d; }
    int screen() const { return field(g3Flags_, G3Flags::screenShift, G3Flags::fiveBits); }
    int transfer() const { return field(g3Flags_, G3Flags::transferShift, G3Flags::fiveBits); }

    virtual kit::Ref<kit::Font> font() const;
    virtual float fontSize() const;
    virtual void setFont(const kit::Font* f) { (void)f; }
    // The text's fonts become f, or, with none, are converted by the font manager's change.
    virtual void changeFont(const kit::Font* f) { (void)f; }
    virtual void changeFontSize(const float* s) { (void)s; }
    virtual void getNewFontSize(const float* s) { (void)s; }
    virtual std::string string() const;
    std::string stringValue() const { return string(); }
    virtual void setStringValue(const std::string& s) { (void)s; }
    virtual int textAlignment() const { return 0; }
    virtual void setTextAlignment(int a) { (void)a; }
    virtual bool textBorder() const { return false; }
    virtual void setTextBorder(bool flag) { (void)flag; }
    virtual bool isBackgroundTransparent() const { return false; }
    virtual Graphic* setBackgroundTransparent(bool flag) { (void)flag; return this; }
    virtual int graphicStyle() const { return -1; }
    virtual void setGraphicStyle(int s) { (void)s; }
    virtual int graphicType() const { return -1; }
    virtual void setGraphicType(int t) { (void)t; }

    // ---- Archive ------------------------------------------------------------------------
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;
    void writeGraphicFlags(kit::Archiver& coder) const;
    void readGraphicFlags(kit::Unarchiver& coder);
    static void writeUserDataPtr(kit::Archiver& coder, const char* s);
    // The bytes read, or none when the stored length is 0.
    static std::optional<std::string> readUserDataPtr(kit::Unarchiver& coder);

    // ---- Links, names, records and hooks -------------------------------------------------
    int identifier() const { return identifier_; }
    virtual std::string identifierString() const { return std::to_string(identifier_); }
    virtual void resetIdentifier() { identifier_ = nextCurrentGraphicIdentifier(); }
    virtual Graphic* graphicIdentifiedBy(int n) { return identifier_ == n ? this : nullptr; }
    virtual int graphicCount() const { return 1; }
    virtual DataLink* link() const { return nullptr; }
    virtual void setLink(DataLink* link) { (void)link; }
    virtual bool mightBeLinked() const { return false; }
    kit::Ref<DataLinkSelection> selection() const;
    virtual Graphic* graphicLinkedBy(const DataLink* link);
    virtual void reviveLink(LinkManager* manager);
    virtual void readLinkFromPasteboardUsingManagerUseNewIdentifier(kit::Object* pasteboard, LinkManager* manager,
                                                                    bool useNewIdentifier);
    virtual void wasAddedTo(GraphicCanvas* view);
    virtual void wasRemovedFrom(GraphicCanvas* view);
    virtual void possiblyDrawLink(LinkManager* manager);
    // Offered every mouse-down first (p in the canvas); follows the web link on a
    // Command-click inside the frame. Answers whether the click was used.
    virtual bool handleEventAtInView(const kit::Event& event, kit::Point p, GraphicCanvas* view);
    // A double-click while the graphic is the only one selected; answers whether the
    // graphic took it (the canvas then does nothing else with it).
    virtual bool handleDoubleClick(const kit::Event& event) { (void)event; return false; }
    // A graphic that writes its own web page cell answers its HTML for the export
    // folder (it may copy files below it); the others answer nothing and are drawn.
    virtual std::optional<std::string> htmlCodeInPath(const std::string& exportFolder)
    {
        (void)exportFolder;
        return std::nullopt;
    }

    HTMLRecord* htmlRecord() const { return htmlRecord_.get(); }
    // No graphic answers a link of its own: links live in the web record.
    std::optional<std::string> href() const { return std::nullopt; }
    void setHtmlRecord(const HTMLRecord* record);
    AnimationRecord* animationRecord() const { return animationRecord_.get(); }
    void setAnimationRecord(const AnimationRecord* record);
    const std::optional<std::string>& note() const { return note_; }
    void setNote(const std::optional<std::string>& note);
    void outputNote() const;
    // The comment line that carries a note into PostScript: control characters become
    // blanks so the note stays on its line.
    static std::string noteCommentLine(const std::string& note);

    virtual std::string title() const;
    static std::string reduceStringToLength(const std::string& s, std::size_t n);
    static std::string cleanedUpTitle(const std::string& s);
    static std::string formattedTitle(const std::string& s);
    std::string graphicName() const;
    std::string formattedGraphicName() const;
    std::string graphicNameForDocPage(const DocumentServices* doc, int page) const;

    virtual InspectorPane* defaultInspector() const;
    virtual InspectorPane* firstInspector() const;
    virtual InspectorPane* secondInspector() const;
    void setLastFirstInspector(InspectorPane* pane);
    void setLastSecondInspector(InspectorPane* pane);

    virtual bool editIn(GraphicCanvas* view) { (void)view; return false; }
    virtual bool canBeEditedBy(const kit::Class* tool) const { (void)tool; return false; }
    virtual bool hasText() const { return false; }
    virtual kit::Ref<Graphic> replaceWithImage() { return kit::Ref<Graphic>(this); }
    virtual bool canEmitEPS() const { return false; }
    virtual bool canEmitTIFF() const { return false; }
    // Told the window depth that caches are made for; answers whether the graphic takes it.
    virtual bool useCacheWithDepth(int depth) const { (void)depth; return false; }
    virtual bool handledByGraphic(int code) const { (void)code; return false; }
    virtual bool handledByMetaGraphic(int code) const { (void)code; return false; }
    virtual void graphicWillMove() {}
    virtual void graphicDidMove() {}
    virtual bool canBeGrouped() const { return true; }
    virtual void readInByView(GraphicCanvas* view) { (void)view; }
    virtual void groupScaled(const kit::Point* factors) { (void)factors; }
    virtual void groupRotated(float angle) { (void)angle; }
    virtual void groupWillRotate(float angle) { (void)angle; }
    virtual std::vector<kit::Ref<Graphic>> subGraphics() const { return {}; }
    // Path commands; paths answer them, every other graphic refuses.
    virtual bool splitIntoList(std::vector<kit::Ref<Graphic>>& list) { (void)list; return false; }
    virtual bool canClipGroup() const { return false; }
    // Puts the outlines of the text's characters on the page, selected.
    virtual void makeOutlineInView(GraphicCanvas* view) { (void)view; }
    // The rectangle of a path's end points; the bounds for other graphics.
    virtual kit::Rect getEndPointsRect() const { return bounds_; }
    virtual void tighten() {}
    virtual void loosen() {}
    virtual void collapse() {}
    virtual kit::Object* fieldRep() const { return nullptr; }
    virtual bool userClearedGraphic() const { return false; }
    virtual void setUndoQueryType(kit::Object* undo, bool query, int type) { (void)undo; (void)query; (void)type; }

    // Pattern drops.
    virtual bool usePattern() const { return false; }
    virtual std::string patternName() const { return "Default_Pattern"; }
    virtual bool acceptPatternAtPoint(const std::string& name, kit::Point p) { (void)name; (void)p; return false; }
    virtual Graphic* patternAcceptorAt(kit::Point p) { (void)p; return nullptr; }
    virtual void changeUsePattern(bool flag) { (void)flag; }
    virtual void setPatternName(const std::string& name) { (void)name; }
    virtual void setPatternNameOnly(const std::string& name) { (void)name; }
    virtual void patternWillBeRemoved(const std::string& name) { (void)name; }

    // Colour drops: 3 the outline, 4 the fill.
    virtual Graphic* colorAcceptorAt(kit::Point p) { return hit(p) ? this : nullptr; }
    virtual int whatWillBeColoredAt(kit::Point p) const { return nearEdge(p) ? 3 : 4; }
    virtual void acceptColorAtPoint(const kit::Color* c, kit::Point p);

    // Effect settings; a plain graphic answers fixed values and ignores the setters.
    virtual bool useMultiple() const { return false; }
    virtual int number() const { return 1; }
    virtual float deltaX() const { return 2; }
    virtual float deltaY() const { return -2; }
    virtual kit::Ref<kit::Color> multipleStartColor() const { return kit::Color::black(); }
    virtual kit::Ref<kit::Color> multipleEndColor() const { return kit::Color::lightGray(); }
    virtual int multipleStepMethod() const { return 0; }
    virtual float multipleReduction() const { return 100; }
    virtual void changeUseMultiple(bool flag) { (void)flag; }
    virtual void changeNumber(int n) { (void)n; }
    virtual void changeDeltaX(const float* v) { (void)v; }
    virtual void changeDeltaY(const float* v) { (void)v; }
    virtual void changeDeltaXandY(const kit::Point* v) { (void)v; }
    virtual void changeMultipleStartColor(const kit::Color* c) { (void)c; }
    virtual void changeMultipleEndColor(const kit::Color* c) { (void)c; }
    virtual void changeMultipleStepMethod(int m) { (void)m; }
    virtual void changeMultipleReduction(const float* v) { (void)v; }

    virtual float outWidth() const { return linewidth_; }
    virtual float* outWidthPtr() { return &linewidth_; }
    virtual float outEndWidth() const { return 5; }
    virtual kit::Ref<kit::Color> outColor() const { return borderColor_; }
    virtual kit::Ref<kit::Color> outEndColor() const { return borderColor_; }
    virtual int outStepMethod() const { return 0; }
    virtual bool useNeon() const { return false; }
    virtual int outlineNeonStepMethod() const { return 0; }
    virtual int outlineNeonNumber() const { return 4; }
    virtual bool outlineTopCopy() const { return true; }
    virtual void changeOutWidth(const float* w) { setLineWidth(w); }
    virtual void changeOutColor(const kit::Color* c) { changeBorderColor(c); }
    virtual void changeOutEndWidth(const float* w) { (void)w; }
    virtual void changeOutEndColor(const kit::Color* c) { (void)c; }
    virtual void changeOutStepMethod(int m) { (void)m; }
    virtual void changeUseNeon(bool flag) { (void)flag; }
    virtual void changeOutlineNeonStepMethod(int m) { (void)m; }
    virtual void changeOutlineNeonNumber(int n) { (void)n; }
    virtual void changeOutlineTopCopy(bool flag) { (void)flag; }

    virtual int fillMethod() const { return 0; }
    virtual int fillDirection() const { return 0; }
    virtual int numFillSteps() const { return 1; }
    virtual float fillLineWidth() const { return 0.2f; }
    virtual kit::Ref<kit::Color> fillStartColor() const { return color_; }
    virtual kit::Ref<kit::Color> fillEndColor() const { return kit::Color::white(); }
    virtual kit::Ref<kit::Color> fillUnderLineColor() const { return kit::Color::white(); }
    virtual kit::Point* fillOffset() const;
    virtual bool fillTopCopy() const { return true; }
    virtual bool fillIfNeeded() const { return false; }
    virtual bool fillUnderLines() const { return false; }
    virtual bool clipWithLines() const { return false; }
    virtual bool useBgColor() const { return false; }
    virtual void changeFillStartColor(const kit::Color* c) { changeColor(c); }
    virtual void changeFillMethod(int m) { (void)m; }
    virtual void changeFillDirection(int d) { (void)d; }
    virtual void changeNumFillSteps(int n) { (void)n; }
    virtual void changeFillLineWidth(const float* w) { (void)w; }
    virtual void changeFillEndColor(const kit::Color* c) { (void)c; }
    virtual void changeFillUnderLineColor(const kit::Color* c) { (void)c; }
    virtual void changeFillOffset(const kit::Point* p) { (void)p; }
    virtual void changeFillTopCopy(bool flag) { (void)flag; }
    virtual void changeFillIfNeeded(bool flag) { (void)flag; }
    virtual void changeFillUnderLines(bool flag) { (void)flag; }
    virtual void changeClipWithLines(bool flag) { (void)flag; }
    virtual void changeUseBgColor(bool flag) { (void)flag; }

    virtual bool useSkew() const { return false; }
    virtual float xShear() const { return 0; }
    virtual float yShear() const { return 1; }
    virtual void changeUseSkew(bool flag) { (void)flag; }
    virtual void changeXShear(const float* v) { (void)v; }
    virtual void changeYShear(const float* v) { (void)v; }
    virtual void changeXShearAndY(const kit::Point* v) { (void)v; }

    virtual bool useShadow() const { return false; }
    virtual bool useShadowOffset() const { return false; }
    virtual bool shadowTopCopy() const { return false; }
    virtual float shadX() const { return 0; }
    virtual float shadY() const { return 1; }
    virtual float shadOff() const { return 0; }
    virtual kit::Ref<kit::Color> shadColor() const { return kit::Color::lightGray(); }
    virtual void changeUseShadow(bool flag) { (void)flag; }
    virtual void changeUseShadowOffset(bool flag) { (void)flag; }
    virtual void changeShadowTopCopy(bool flag) { (void)flag; }
    virtual void changeShadX(const float* v) { (void)v; }
    virtual void changeShadY(const float* v) { (void)v; }
    virtual void changeShadXandY(const kit::Point* v) { (void)v; }
    virtual void changeShadOff(const float* v) { (void)v; }
    virtual void changeShadColor(const kit::Color* c) { (void)c; }

    virtual int roseStepMethod() const { return 0; }
    virtual int numberRoseCopies() const { return 5; }
    virtual float roseAngle() const { return 360; }
    virtual kit::Ref<kit::Color> roseStartColor() const { return kit::Color::black(); }
    virtual kit::Ref<kit::Color> roseEndColor() const { return kit::Color::lightGray(); }
    virtual void changeRoseStepMethod(int m) { (void)m; }
    virtual void changeNumberRoseCopies(int n) { (void)n; }
    virtual void changeRoseAngle(const float* v) { (void)v; }
    virtual void changeRoseStartColor(const kit::Color* c) { (void)c; }
    virtual void changeRoseEndColor(const kit::Color* c) { (void)c; }

    virtual bool radiusIsRelative() const { return false; }
    virtual float radiusToRelative() const { return 0; }
    virtual float* radiusPtr() const;
    virtual float* relativeRadiusPtr() const;
    virtual bool useDefaultRadius() const { return true; }
    virtual bool autoCenter() const { return true; }
    virtual void changeRelativeRadius(const float* v) { (void)v; }
    virtual void changeRadiusIsRelative(bool flag) { (void)flag; }
    virtual void changeUseDefaultRadius(bool flag) { (void)flag; }
    virtual void changeAutoCenter(bool flag) { (void)flag; }

    virtual int effect() const { return 0; }
    virtual void setEffect(int e) { (void)e; }
    virtual bool useKern() const { return false; }
    virtual float kernForWhere(int where) const { (void)where; return 0; }
    virtual bool fontNameInNote() const { return false; }
    virtual bool useLittle() const { return false; }
    virtual void changeUseKern(bool flag) { (void)flag; }
    virtual void changeFontNameInNote(bool flag) { (void)flag; }
    virtual void changeUseLittle(bool flag) { (void)flag; }

    virtual float interHeight() const { return 0; }
    virtual float* interHeightPtr() const;
    virtual void setInterHeight(const float* v) { (void)v; }
    virtual void changeInterHeight(const float* v) { (void)v; }

    // Equal fields (frame, scales, width, colours, flags, layer, identifier, records).
    bool isEqual(const kit::Object* other) const override;
    std::string description() const override;

protected:
    // Fields that the subclasses and the archive work on.
    kit::Rect bounds_;
    kit::Rect outerBounds_;
    float rotation_ = 0;
    float xscale_ = 1;
    float yscale_ = 1;
    float linewidth_ = 0;
    kit::Ref<kit::Color> color_;
    kit::Ref<kit::Color> borderColor_;
    std::uint32_t gFlags_ = 0;
    std::uint32_t g2Flags_ = 0;
    std::uint32_t g3Flags_ = 0;
    int layerNumber_ = 0;
    int identifier_ = 0;
    kit::Ref<HTMLRecord> htmlRecord_;
    std::optional<std::string> note_;
    kit::Ref<AnimationRecord> animationRecord_;
    kit::Ref<kit::Dictionary> graphicDict_;
    InspectorPane* lastFirstInspector_ = nullptr;
    InspectorPane* lastSecondInspector_ = nullptr;
    Graphic* group_ = nullptr;

    bool rotated() const { return g2Flags_ & G2Flags::rotationSet; }
    // The rectangle made positive, at least 1 x 1, grown by the knobs, the line width and
    // the arrows, rounded outwards.
    kit::Rect extendedRectOf(kit::Rect r) const;
    static void setBit(std::uint32_t& word, std::uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }
    static int field(std::uint32_t word, int shift, std::uint32_t mask) { return int((word >> shift) & mask); }
    static void setField(std::uint32_t& word, int shift, std::uint32_t mask, std::uint32_t v) {
        word = (word & ~(mask << shift)) | ((v & mask) << shift);
    }
    // Whole-point placement unless "Extra_Precise" is on.
    static bool extraPrecise();

    // Tracking
public:
    // Makes the geometry under the mouse-down and tracks the drag; answers whether the new
    // graphic is big enough to keep (the canvas discards it otherwise).
    virtual bool createIn(const kit::Event& event, GraphicCanvas* view);
    // The modal loop of a knob drag until the mouse is released (code 32: creation).
    virtual void resizeByIn(const kit::Event& event, int code, GraphicCanvas* view);
    // Moves the knob to the point (page coordinates); answers the knob now dragged.
    virtual int moveCornerToConstrain(int code, kit::Point p, bool constrain);
    // The move in the unrotated frame; answers the knob now dragged.
    virtual int reallyMoveCornerToConstrain(int code, kit::Point p, bool constrain);
    // Whether the aspect ratio is kept without Alternate held.
    virtual bool constrainByDefault() const { return false; }
    virtual kit::Point extraPointConvertInResize(kit::Point p) { return p; }
    virtual void afterConstrainInResize() {}
    virtual void afterResize() {}
    virtual bool isValid();
    virtual void rotateIn(const kit::Event& event, GraphicCanvas* view) { (void)event; (void)view; }
    // Shows the point's markers in the rulers.
    void showRulerPointIn(kit::Point p, GraphicCanvas* view) const;

protected:
    // The drag of a knob until the mouse goes up, shared by the tracking loops: each new
    // snapped point moves the corner (constrained to the ratio when keepRatio), repaints
    // the previous area and draws the graphic reduced; the graphic is selected at the end.
    // e holds the extended bounds before the drag and the last ones after it. Answers the
    // knob dragged last.
    int trackKnobDrag(const kit::Event& event, int code, bool constrain, bool keepRatio, float ratio,
                      GraphicCanvas* view, kit::Rect& e);
};

// Frames the offered knobs of a rectangle, then the centre mark.
void drawKnobs(const kit::Rect& r, std::uint32_t mask, float zoom);
void drawRotKnobs(const kit::Rect& r, std::uint32_t mask, float xscale, float yscale, float zoom);
// The six values are exactly 1 0 0 1 0 0.
bool isIdentityMatrix(const float* m);

// ---- Getter/setter pairs by name -------------------------------------------------------
// Undo records and graphicsPerformWithAndDraw name an attribute by its getter and setter;
// each pair is a pair of member functions with the value type of its type code.
enum class AccessorType : int {
    Int = 1, Float = 2, Bool = 3, Color = 4, FlipColor = 5, Size = 6, Point = 7, Rect = 8,
    CString = 9, Id = 10, String = 11,
};

struct IntAccessor { int (Graphic::*get)() const; void (Graphic::*set)(int); };
struct FloatAccessor { float (Graphic::*get)() const; void (Graphic::*set)(const float*); };
struct BoolAccessor { bool (Graphic::*get)() const; void (Graphic::*set)(bool); };
struct ColorAccessor { kit::Color* (Graphic::*get)() const; void (Graphic::*set)(const kit::Color*); };
struct RefColorAccessor { kit::Ref<kit::Color> (Graphic::*get)() const; void (Graphic::*set)(const kit::Color*); };
struct PointAccessor { kit::Point (Graphic::*get)() const; void (Graphic::*set)(const kit::Point*); };
struct SizeAccessor { kit::Size (Graphic::*get)() const; void (Graphic::*set)(const kit::Size*); };
struct FontAccessor { kit::Ref<kit::Font> (Graphic::*get)() const; void (Graphic::*set)(const kit::Font*); };

using AccessorPair = std::variant<IntAccessor, FloatAccessor, BoolAccessor, ColorAccessor, RefColorAccessor,
                                  PointAccessor, SizeAccessor, FontAccessor>;

struct GraphicAccessor {
    std::string_view getter;
    std::string_view setter;
    AccessorType type;
    AccessorPair pair;
};

// The pair whose getter (or setter) has this name; null when there is none.
const GraphicAccessor* accessorForGetter(std::string_view getter);
const GraphicAccessor* accessorForSetter(std::string_view setter);
// Adds a pair of a subclass (its member functions converted to Graphic's); the name
// table is process-wide.
void registerGraphicAccessor(const GraphicAccessor& accessor);

}  // namespace pellum
