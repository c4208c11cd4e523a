// MetaGraphic: the effect-capable graphic. It keeps the base shape in drawRect and its
// size on the page in the scale, holds every effect setting (stepped copies, step and
// pattern fills, outline with neon strokes, shadow, skew, rose and circle settings) and
// draws them through an offscreen image made at the current zoom. Subclasses supply the
// path of their shape: drawPath, drawPathAndStroke and drawPathAndFill.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Graphic.h"
#include "platform/graphics/Bitmap.h"

namespace kit {
class PSContext;
}

namespace pellum {

class PatternItem;

// vxFlags: the effect switches.
struct VXFlags {
    static constexpr std::uint32_t fontNameInNote = 1u << 0;
    static constexpr std::uint32_t useOutline = 1u << 1;
    static constexpr std::uint32_t useFill = 1u << 2;
    static constexpr std::uint32_t useMultiple = 1u << 3;
    static constexpr std::uint32_t useSkew = 1u << 4;
    static constexpr std::uint32_t useShadow = 1u << 5;
    static constexpr std::uint32_t useShadowOffset = 1u << 6;
    static constexpr std::uint32_t shadowTopCopy = 1u << 7;
    static constexpr std::uint32_t useKern = 1u << 8;
    static constexpr std::uint32_t useNeon = 1u << 9;
    static constexpr std::uint32_t fillIfNeeded = 1u << 10;
    static constexpr std::uint32_t outlineTopCopy = 1u << 11;
    static constexpr std::uint32_t fillTopCopy = 1u << 12;
    static constexpr std::uint32_t readAnotherStruct = 1u << 13;
    static constexpr std::uint32_t useDefaultRadius = 1u << 14;
    static constexpr std::uint32_t autoCenter = 1u << 15;
};

// vx2Flags: cache and fill switches.
struct VX2Flags {
    static constexpr std::uint32_t clipWithLines = 1u << 0;
    static constexpr std::uint32_t fillUnderLines = 1u << 1;
    static constexpr std::uint32_t mustResizeCache = 1u << 2;
    static constexpr std::uint32_t mustRedrawCache = 1u << 3;
    static constexpr std::uint32_t useLittle = 1u << 4;
    static constexpr std::uint32_t wasResized = 1u << 5;
    static constexpr std::uint32_t useBgColor = 1u << 6;
    static constexpr std::uint32_t radiusIsRelative = 1u << 7;
    static constexpr std::uint32_t dontCache = 1u << 8;
    static constexpr int dashShift = 9;  // three bits
    static constexpr std::uint32_t dashMask = 7u;
    static constexpr std::uint32_t usePattern = 1u << 12;
    static constexpr std::uint32_t creating = 1u << 13;
};

// Which cache mark a setter touches, and on what condition.
enum class CacheMark : int { None, Resize, Redraw, Both };
enum class MarkRule : int {
    Set,                      // the mark is turned on
    UseMultiple,              // the mark takes the condition (cleared when false)
    UseOutline,
    UseOutlineAndNeon,
    UseFill,
    UseFillAndMultiple,
    UseOutlineAndMultiple,
    UseFillAndClipWithLines,
    UseSkew,
    UseShadow,
    RoseEffect,
    RadialEffect,
    TextEffects,
    FillOff,
    PathOrCurve,
    Never,
};

// The setters that mark the cache, in the order of the marks table.
enum class Setter : int {
    changeFlat, setRotation, changeRotation, changeXscale, changeYscale, changeUseOutline, changeUseFill,
    changeUseMultiple, changeUseSkew, changeUseShadow, scaleBy,
    changeMiterLimit, changeUseLittle, changeClipWithLines, changeUseBgColor, changeUsePattern, setLineJoin,
    setLineCap, setDash, setFill, flipH, flipV,
    changeOverSample,
    changeNumber, changeDeltaX, changeDeltaY, changeDeltaXandY, changeMultipleReduction,
    changeMultipleStartColor, changeMultipleEndColor, changeMultipleStepMethod,
    changeOutWidth, changeUseNeon,
    changeOutEndWidth, changeOutlineNeonNumber,
    changeOutColor, changeFillIfNeeded,
    changeOutEndColor, changeOutlineNeonStepMethod, changeOutStepMethod,
    changeFillMethod, changeFillDirection, changeNumFillSteps, changeFillLineWidth, changeFillStartColor,
    changeFillEndColor, changeFillUnderLineColor, changeFillOffset,
    changeFillTopCopy, changeOutlineTopCopy, changeFillUnderLines,
    changeXShear, changeYShear, changeXShearAndY,
    changeShadX, changeShadY, changeShadXandY, changeShadOff, changeUseShadowOffset, changeShadowTopCopy,
    changeShadColor,
    changeRoseStepMethod, changeNumberRoseCopies, changeRoseAngle, changeRoseStartColor, changeRoseEndColor,
    changeRadius, changeUseDefaultRadius, changeAutoCenter,
    changeTextColor, changeBgColor,
    changeColor,
    changeClosePath,
    changeFontNameInNote, setVxFlags, setVx2Flags,
    count
};

struct MarkEntry {
    Setter setter;
    std::string_view name;
    CacheMark mark;
    MarkRule rule;
};

class MetaGraphic : public Graphic {
    KIT_CLASS(MetaGraphic)
public:
    MetaGraphic();
    ~MetaGraphic() override;

    static void initialize();
    // The marks table, one row per setter in Setter order.
    static const std::vector<MarkEntry>& marksTable();
    static const MarkEntry* markEntry(std::string_view setterName);

    // ---- Lifecycle ----------------------------------------------------------------------
    MetaGraphic* init() override;
    virtual void getDefaultValues();
    virtual void getMetaColors();
    // Colours of effects that are off, after an archive was read.
    virtual void getDefaultColors();
    virtual bool noSpecialEffects() const { return true; }
    const kit::Class& plainGraphic() const override;
    virtual void resetDefaults() {}
    void resetDefaultsAndDisplay(bool flag);
    void resetDefaults(bool flag) { resetDefaultsAndDisplay(flag); }
    virtual void finalInit() {}
    // Is the receiver a text-effects graphic, a point-list path or an effect curve.
    bool isTextEffectsGraphic() const;
    bool isPathOrCurve() const;

    // ---- Whole flag words ---------------------------------------------------------------
    std::uint32_t vxFlags() const { return vxFlags_; }
    std::uint32_t vx2Flags() const { return vx2Flags_; }
    void setVxFlags(std::uint32_t w) { vxFlags_ = w & 0xFFFFu; }
    void setVx2Flags(std::uint32_t w) { vx2Flags_ = w & 0xFFFFu; }

    // ---- Flag getters ---------------------------------------------------------------------
    bool fontNameInNote() const override { return vxFlags_ & VXFlags::fontNameInNote; }
    bool useOutline() const override { return vxFlags_ & VXFlags::useOutline; }
    bool useFill() const override { return vxFlags_ & VXFlags::useFill; }
    bool useMultiple() const override { return vxFlags_ & VXFlags::useMultiple; }
    bool useSkew() const override { return vxFlags_ & VXFlags::useSkew; }
    bool useShadow() const override { return vxFlags_ & VXFlags::useShadow; }
    bool useShadowOffset() const override { return vxFlags_ & VXFlags::useShadowOffset; }
    bool shadowTopCopy() const override { return vxFlags_ & VXFlags::shadowTopCopy; }
    bool useKern() const override { return vxFlags_ & VXFlags::useKern; }
    bool useNeon() const override { return vxFlags_ & VXFlags::useNeon; }
    bool fillIfNeeded() const override { return vxFlags_ & VXFlags::fillIfNeeded; }
    bool outlineTopCopy() const override { return vxFlags_ & VXFlags::outlineTopCopy; }
    bool fillTopCopy() const override { return vxFlags_ & VXFlags::fillTopCopy; }
    bool readAnotherStruct() const { return vxFlags_ & VXFlags::readAnotherStruct; }
    bool useDefaultRadius() const override { return vxFlags_ & VXFlags::useDefaultRadius; }
    bool autoCenter() const override { return vxFlags_ & VXFlags::autoCenter; }
    bool clipWithLines() const override { return vx2Flags_ & VX2Flags::clipWithLines; }
    bool fillUnderLines() const override { return vx2Flags_ & VX2Flags::fillUnderLines; }
    bool mustResizeCache() const { return vx2Flags_ & VX2Flags::mustResizeCache; }
    bool mustRedrawCache() const { return vx2Flags_ & VX2Flags::mustRedrawCache; }
    bool useLittle() const override { return vx2Flags_ & VX2Flags::useLittle; }
    bool wasResized() const { return vx2Flags_ & VX2Flags::wasResized; }
    bool useBgColor() const override { return vx2Flags_ & VX2Flags::useBgColor; }
    bool radiusIsRelative() const override { return vx2Flags_ & VX2Flags::radiusIsRelative; }
    bool dontCache() const { return vx2Flags_ & VX2Flags::dontCache; }
    int dash() const override { return int((vx2Flags_ >> VX2Flags::dashShift) & VX2Flags::dashMask); }
    bool usePattern() const override { return vx2Flags_ & VX2Flags::usePattern; }
    bool creating() const { return vx2Flags_ & VX2Flags::creating; }
    void setMustResizeCache(bool flag) { setBit(vx2Flags_, VX2Flags::mustResizeCache, flag); }
    void setMustRedrawCache(bool flag) { setBit(vx2Flags_, VX2Flags::mustRedrawCache, flag); }

    // ---- Field getters ----------------------------------------------------------------------
    const kit::Rect& drawRect() const { return drawRect_; }
    void setDrawRect(const kit::Rect& r) { drawRect_ = r; }
    int effect() const override { return effect_; }
    void setEffect(int e) override { effect_ = e; }
    bool isRadialEffect() const { return effect_ >= 2 && effect_ <= 4; }
    float miterLimit() const override { return miterLimit_; }
    float flat() const override { return flat_; }
    float* flatPtr() { return &flat_; }
    float* miterLimitPtr() { return &miterLimit_; }
    kit::Ref<kit::Color> textColor() const override { return textColor_; }
    kit::Color* bgColor() const override { return bgColor_.get(); }
    int number() const override { return numCopies_; }
    int multipleStepMethod() const override { return multipleStepMethod_; }
    float deltaX() const override { return deltaX_; }
    float deltaY() const override { return deltaY_; }
    float* deltaXPtr() { return &deltaX_; }
    float* deltaYPtr() { return &deltaY_; }
    kit::Point* deltaXAndY() const;
    float multipleReduction() const override { return multipleReduction_; }
    float* multipleReductionPtr() { return &multipleReduction_; }
    kit::Ref<kit::Color> multipleStartColor() const override { return multipleStartColor_; }
    kit::Ref<kit::Color> multipleEndColor() const override { return multipleEndColor_; }
    int outStepMethod() const override { return outStepMethod_; }
    int outlineNeonNumber() const override { return outlineNeonNumber_; }
    int outlineNeonStepMethod() const override { return outlineNeonStepMethod_; }
    float outWidth() const override { return outWidth_; }
    float* outWidthPtr() override { return &outWidth_; }
    float outEndWidth() const override { return outEndWidth_; }
    float* outEndWidthPtr() { return &outEndWidth_; }
    kit::Ref<kit::Color> outColor() const override { return outColor_; }
    kit::Ref<kit::Color> outEndColor() const override { return outEndColor_; }
    kit::Color* borderColor() const override { return outColor_.get(); }
    float linewidth() const { return outWidth_; }
    int fillMethod() const override { return fillMethod_; }
    int fillDirection() const override { return fillDirection_; }
    int numFillSteps() const override { return numFillSteps_; }
    kit::Point* fillOffset() const override { return const_cast<kit::Point*>(&fillOffset_); }
    float fillLineWidth() const override { return fillLineWidth_; }
    float* fillLineWidthPtr() { return &fillLineWidth_; }
    kit::Ref<kit::Color> fillStartColor() const override { return fillStartColor_; }
    kit::Ref<kit::Color> fillEndColor() const override { return fillEndColor_; }
    kit::Ref<kit::Color> fillUnderLineColor() const override { return fillUnderLineColor_; }
    float xShear() const override { return xShear_; }
    float yShear() const override { return yShear_; }
    float* xShearPtr() { return &xShear_; }
    float* yShearPtr() { return &yShear_; }
    kit::Point* xAndYShearPtr() const;
    kit::Ref<kit::Color> shadColor() const override { return shadColor_; }
    float shadOff() const override { return shadOff_; }
    float* shadOffPtr() { return &shadOff_; }
    float shadX() const override { return shadX_; }
    float shadY() const override { return shadY_; }
    float* shadXPtr() { return &shadX_; }
    float* shadYPtr() { return &shadY_; }
    kit::Point* xAndYShadPtr() const;
    int numberRoseCopies() const override { return numRoseCopies_; }
    int roseStepMethod() const override { return roseStepMethod_; }
    float roseAngle() const override { return roseAngle_; }
    float* roseAnglePtr() { return &roseAngle_; }
    kit::Ref<kit::Color> roseStartColor() const override { return roseStartColor_; }
    kit::Ref<kit::Color> roseEndColor() const override { return roseEndColor_; }
    float radius() const override { return radius_; }
    float* radiusPtr() const override { return const_cast<float*>(&radius_); }
    kit::Point translatePoint() const { return translate_; }
    void setTranslatePoint(kit::Point p) { translate_ = p; }
    const kit::Rect& copyRect() const { return copyRect_; }
    const kit::Rect& oldRect() const { return oldRect_; }
    const kit::Bitmap* cache() const { return cache_.get(); }
    // The offscreen image's pixels; what is kept of it, cache(), is cut to its paint.
    kit::Size cacheSide() const { return cacheSide_; }
    // How often the offscreen image was painted (made or redrawn); for tests and figures.
    int cacheRenderCount() const { return cacheRenderCount_; }

    // ---- Setters (each marks the cache as the marks table says) -------------------------
    void changeFlat(const float* v) override;
    void setRotation(float degrees) override;
    void changeXscale(const float* p) override;
    void changeYscale(const float* p) override;
    void changeUseOutline(bool flag) override;
    void changeUseFill(bool flag) override;
    void changeUseMultiple(bool flag) override;
    void changeUseSkew(bool flag) override;
    void changeUseShadow(bool flag) override;
    void scaleBy(const float* factor) override;
    void changeMiterLimit(const float* v) override;
    void changeUseLittle(bool flag) override;
    void changeClipWithLines(bool flag) override;
    void changeUseBgColor(bool flag) override;
    void changeUsePattern(bool flag) override;
    void setLineJoin(int n) override;
    void setLineCap(int n) override;
    void setDash(int d) override;
    void setFill(int n) override;
    int fill() const override;
    void flipH() override;
    void flipV() override;
    void changeOverSample(bool flag) override;
    // Copies x fill steps x neon strokes (x rose copies in the rose effect; each at least 1)
    // is the drawing work of one graphic; reading refuses more and the count setters keep
    // within it.
    static constexpr std::int64_t kMaxEffectWork = 1000000;
    // Each count on its own: more comes from damaged data, not from a user.
    static constexpr int kMaxEffectCount = 100000;
    static std::int64_t effectWork(int copies, int fillSteps, int neonStrokes, int roseCopies = 1);
    // Each unit of that work draws the whole path: the work times the path's elements is
    // the drawing cost of one graphic. The count setters keep within it, and reading cuts
    // the counts of a graphic past it back (saying so) rather than refusing it.
    // A rectangle or an oval at the whole effect work.
    static constexpr std::int64_t kMaxDrawingCost = 6000000;
    static std::int64_t drawingCost(std::int64_t work, std::int64_t pathElements);
    // The elements of the path drawPath makes, at least one.
    std::int64_t pathElementCount() const;
    std::int64_t drawingCost() const;
    // Cuts the largest counts back until the drawing cost is within its bound; answers
    // whether anything changed.
    bool boundDrawingCost();
    // After an edit that may make the path longer: the counts cut back as part of that edit.
    void keepDrawingCost();
    // The four counts as stored: what an edit that makes the path longer may cut back, so
    // that its undo record can give them back.
    struct EffectCounts {
        int copies = 0, fillSteps = 0, neonStrokes = 0, roseCopies = 0;
        bool operator==(const EffectCounts&) const = default;
    };
    EffectCounts effectCounts() const { return {numCopies_, numFillSteps_, outlineNeonNumber_, numRoseCopies_}; }
    // Counts an earlier state had with its own path, put back as they were.
    void restoreEffectCounts(const EffectCounts& c);
    // The rose copies the drawing repeats: those of the rose effect, else one.
    int drawnRoseCopies() const { return effect_ == 1 ? numRoseCopies_ : 1; }
    // After the effect changes: the rose copies cut back to what the bounds allow.
    void boundDrawnRoseCopies();
    void changeNumber(int n) override;
    void changeDeltaX(const float* v) override;
    void changeDeltaY(const float* v) override;
    void changeDeltaXandY(const kit::Point* v) override;
    void changeMultipleReduction(const float* v) override;
    void changeMultipleStartColor(const kit::Color* c) override;
    void changeMultipleEndColor(const kit::Color* c) override;
    void changeMultipleStepMethod(int m) override;
    void changeOutWidth(const float* w) override;
    void setLineWidth(const float* w) override { changeOutWidth(w); }
    void changeUseNeon(bool flag) override;
    void changeOutEndWidth(const float* w) override;
    void changeOutlineNeonNumber(int n) override;
    void changeOutColor(const kit::Color* c) override;
    void changeBorderColor(const kit::Color* c) override { changeOutColor(c); }
    void changeFillIfNeeded(bool flag) override;
    void changeOutEndColor(const kit::Color* c) override;
    void changeOutlineNeonStepMethod(int m) override;
    void changeOutStepMethod(int m) override;
    void changeFillMethod(int m) override;
    void changeFillDirection(int d) override;
    void changeNumFillSteps(int n) override;
    void changeFillLineWidth(const float* w) override;
    void changeFillStartColor(const kit::Color* c) override;
    void changeFillEndColor(const kit::Color* c) override;
    void changeFillUnderLineColor(const kit::Color* c) override;
    void changeFillOffset(const kit::Point* p) override;
    void changeFillTopCopy(bool flag) override;
    void changeOutlineTopCopy(bool flag) override;
    void changeFillUnderLines(bool flag) override;
    void changeXShear(const float* v) override;
    void changeYShear(const float* v) override;
    void changeXShearAndY(const kit::Point* v) override;
    void changeShadX(const float* v) override;
    void changeShadY(const float* v) override;
    void changeShadXandY(const kit::Point* v) override;
    void changeShadOff(const float* v) override;
    void changeUseShadowOffset(bool flag) override;
    void changeShadowTopCopy(bool flag) override;
    void changeShadColor(const kit::Color* c) override;
    void changeRoseStepMethod(int m) override;
    void changeNumberRoseCopies(int n) override;
    void changeRoseAngle(const float* v) override;
    void changeRoseStartColor(const kit::Color* c) override;
    void changeRoseEndColor(const kit::Color* c) override;
    void changeRadius(const float* v) override;
    void setRadius(const float* v) override { changeRadius(v); }
    void changeUseDefaultRadius(bool flag) override;
    void changeAutoCenter(bool flag) override;
    void setTextColor(const kit::Color* c) override;
    void changeBgColor(const kit::Color* c) override;
    void changeColor(const kit::Color* c) override;
    void changeClosePath(bool flag) override;
    void changeFontNameInNote(bool flag) override;
    void revertToDefaultMatrix() override;

    // ---- Patterns -----------------------------------------------------------------------
    std::string patternName() const override;
    const std::optional<std::string>& heldPatternName() const { return patternName_; }
    void setPatternNameAndFreeAndAdjust(const std::optional<std::string>& name, bool freeOld, bool adjust);
    void setPatternName(const std::string& name) override { setPatternNameAndFreeAndAdjust(name, true, true); }
    void setPatternNameOnly(const std::string& name) override { setPatternNameAndFreeAndAdjust(name, true, false); }
    void clearPatternName(bool adjust) { setPatternNameAndFreeAndAdjust(std::nullopt, true, adjust); }
    bool acceptPatternAtPoint(const std::string& name, kit::Point p) override;
    bool acceptPatternAtPoint(PatternItem* pattern, kit::Point p);
    Graphic* patternAcceptorAt(kit::Point p) override { return hit(p) ? this : nullptr; }
    void patternWillBeRemoved(const std::string& name) override;
    void setPatternNamedAndFill(const std::string& name, bool fill);
    void setPatternNamed(const std::string& name);

    // ---- Drawing pipeline -----------------------------------------------------------------
    bool draw(const kit::Rect& r) override;
    void setGraphicsState() override;
    void setDashPattern();
    bool draw() override;
    virtual void emitPS();
    void doTransforms(float n = 0) override;
    void inverseTransforms(float n = 0) override;
    virtual void doHandleTransforms();
    virtual void doInvHandleTransforms() {}
    virtual void prepAndDrawShadow(int copies, float dx, float dy);
    virtual void drawShadow();
    virtual void drawResizing();
    virtual float drawResizingLineWidth() const;
    kit::Rect extendedBounds() const override;
    virtual void getCopyRect();
    void getTransformedRectAroundPoint(kit::Rect* r, const float* cx, const float* cy) const;
    void getReadyToDisplay() override;
    virtual void updateRects() { getReadyToDisplay(); }
    virtual void display() { getReadyToDisplay(); }
    virtual void niceDisplay() { getReadyToDisplay(); }
    void getCenter(kit::Point* p) const override;
    virtual kit::Rect getFillRect() const;
    void getShadowRectForAngleCapHeightYoffset(kit::Rect* r, float a, float b, float angle, float c1,
                                               float c2) const;
    void drawPath() override;
    void drawPathAndStroke() override;
    virtual void drawPathAndFill();
    void clipAndFillRectWith(const kit::Rect& r, const kit::Ref<kit::Color>* colors);
    // n colours from s to e by the step method (none: black; a code without interpolation:
    // linear), as fillColorsArray makes them; kept for the requests this thread made last.
    static void fillStepColors(kit::Ref<kit::Color>* a, int n, const kit::Color* s, const kit::Color* e, int method);
    void drawHandles() override;
    virtual void drawAbnormalHandles();
    void recalcOuterBounds() override;

    // ---- Cache --------------------------------------------------------------------------------
    void freeCache() override;
    // Renders the offscreen image now when a screen draw would make it (so that later
    // draws only composite it); answers YES.
    bool readyOwnCache();
    void readyOnBandThread() override { readyOwnCache(); }
    // Whether a screen draw now only composites the offscreen image: it is made, current
    // and of the size the zoom asks.
    bool ownCacheIsReady() const;
    // The offscreen image's pixels at the zoom; 0 x 0 when it would be too large to make.
    kit::Size cacheSizeAt(float zoom) const;
    // On screen, composites the offscreen image when it is current, as draw would; answers
    // whether it did.
    bool compositeReadyCache(kit::PSContext* ctx);
    // Paints the offscreen image anew at the zoom, of that many pixels.
    void renderOwnCache(float zoom, kit::Size side);
    // Composites the offscreen image in its place.
    void compositeCache(kit::PSContext* ctx);
    // Asks for the memory compositing the offscreen image reads first, at once rather than
    // one pointer after another.
    void prefetchCache() const;
    void freeCaches() { freeCache(); }
    void setCacheable(bool flag) override;
    bool isCacheable() const override { return !dontCache(); }
    bool useCacheWithDepth(int depth) const override { (void)depth; return true; }
    void disposeOfPointers() override;

    // ---- Editing and resizing ----------------------------------------------------------------
    // A graphic without scale, rotation, copies, shadow or skew, whose rectangle changes
    // instead of its scale.
    bool isUnscaled() const;
    virtual bool scaleWhenCornerMoved() const { return true; }
    virtual bool okToNotScale() const { return true; }
    bool isValid() override;
    virtual void setInitialBounds();
    // Creation and resizing with the mouse, through the window's events: the effect loop,
    // or Graphic's where handledByGraphic says so (4 create, 3 resize) or the resize
    // changes the rectangle instead of the scale.
    bool createIn(const kit::Event& event, GraphicCanvas* view) override;
    void resizeByIn(const kit::Event& event, int knob, GraphicCanvas* view) override;
    int moveCornerToConstrain(int knob, kit::Point p, bool constrain) override;
    int reallyMoveCornerToConstrain(int knob, kit::Point p, bool constrain) override;
    static void setDeltasForCornerUsingAndPointConstrain(int knob, float W, float H, kit::Point p, bool constrain);
    virtual void updateScaleAfterResize();
    void afterConstrainInResize() override {}
    void afterResize() override;
    virtual void nonScaledTweak();
    void sizeTo(kit::Size s) override;
    SizingSnapshot sizingSnapshot() const override;
    void restoreSizing(const SizingSnapshot& s) override;
    float naturalAspectRatio() const override { return 1; }
    void moveBy(const kit::Point* delta) override;
    kit::Rect extentRect() const override;
    virtual void unscale(const GraphicCanvas* view);
    float rotateOffsetX() const override { return 0; }
    float rotateOffsetY() const override { return 0; }

    // The state of the drag being tracked (shared by all graphics).
    struct ResizeState {
        float dscaleX = 0, dscaleY = 0, dtransX = 0, dtransY = 0;
        bool dontScaleAtAll = false;
    };
    static ResizeState& resizeState();

    // ---- Hit testing and colour drops -----------------------------------------------------------
    bool hit(kit::Point p) const override;
    bool pointInDrawRect(const kit::Point* p) const;
    kit::Point convertPointFromView(kit::Point p) const override;
    int knobHit(kit::Point p) const override;
    int checkIfKnobHit(kit::Point p) const override;
    void acceptColorAtPoint(const kit::Color* c, kit::Point p) override;
    int whatWillBeColoredAt(kit::Point p) const override;
    bool inShadow(const kit::Point* p) const;
    int quad(const kit::Point* p) const;
    bool nearOffset(const kit::Point* p) const;
    bool fillStart(const kit::Point* p) const;
    bool nearMultiple(const kit::Point* p) const;

    // ---- Effect transfer ------------------------------------------------------------------------
    void takeEffectsFrom(const Graphic* other) override;
    void becomeLike(const Graphic* other) override;
    kit::Ref<Graphic> deepCopy() const override;

    // ---- Inspectors ------------------------------------------------------------------------
    InspectorPane* firstInspector() const override;
    InspectorPane* secondInspector() const override;

    // ---- Archive -----------------------------------------------------------------------------
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;
    // The drawing cost checked once the whole graphic, its path included, is read.
    void finishDecoding(kit::Unarchiver& coder) override;
    // A graphic read past the drawing cost bound has its counts cut back, told to the coder.
    void mendDrawingCost(kit::Unarchiver& coder);
    int versionForStream(const kit::Unarchiver& coder) const;
    void writeinfo(kit::Archiver& coder) const;
    void readinfo(kit::Unarchiver& coder);

    std::string title() const override;

protected:
    // The end of a resize: a scaled resize that changed the size moves the change into
    // the scale and drawRect.
    void absorbResize();
    // The end of a creation drag: an integral frame (unless extra precise), drawRect, and
    // selection when the graphic is valid. Answers isValid.
    bool completeCreation(GraphicCanvas* view);
    // Applies the marks table's row for the setter.
    void markFor(Setter s);
    bool ruleHolds(MarkRule rule) const;
    static kit::Ref<kit::Color> copyOf(const kit::Color* c) { return c ? c->copy() : nullptr; }
    // Replaces a colour field by a copy; false (and nothing changed) for no colour.
    static bool storeColor(kit::Ref<kit::Color>& field, const kit::Color* c);
    void setVxBit(std::uint32_t bit, bool on) { setBit(vxFlags_, bit, on); }
    void setVx2Bit(std::uint32_t bit, bool on) { setBit(vx2Flags_, bit, on); }
    // The zoom drawing uses now.
    static float currentZoom();
    // Whether the drawing goes into the graphic's offscreen cache (relative to the box).
    virtual bool drawsIntoCache() const;
    void drawStroke(float w, const kit::Color* c);

    // Archive stages.
    void writeMevxFlags(kit::Archiver& coder) const;
    void readMevxFlags(kit::Unarchiver& coder);
    void writeCrucial(kit::Archiver& coder) const;
    void readCrucial(kit::Unarchiver& coder, int v);
    void writeOutline(kit::Archiver& coder) const;
    void readOutline(kit::Unarchiver& coder, int v);
    void writeFill(kit::Archiver& coder) const;
    void readFill(kit::Unarchiver& coder, int v);
    void writeMultiple(kit::Archiver& coder) const;
    void readMultiple(kit::Unarchiver& coder, int v);
    void writeShadow(kit::Archiver& coder) const;
    void readShadow(kit::Unarchiver& coder, int v);
    void writeRadius(kit::Archiver& coder) const;
    void readRadius(kit::Unarchiver& coder);
    void writeRose(kit::Archiver& coder) const;
    void readRose(kit::Unarchiver& coder, int v);
    void writeSkew(kit::Archiver& coder) const { (void)coder; }
    void readSkew(kit::Unarchiver& coder) { (void)coder; }
    kit::Ref<kit::Color> readColor(kit::Unarchiver& coder, int v);

    kit::Rect drawRect_;
    int effect_ = 0;
    float miterLimit_ = 10;
    float flat_ = 1;
    kit::Ref<kit::Color> textColor_;
    kit::Ref<kit::Color> bgColor_;
    int numCopies_ = 0;
    int multipleStepMethod_ = 0;
    float deltaX_ = 0, deltaY_ = 0;
    float multipleReduction_ = 0;
    kit::Ref<kit::Color> multipleEndColor_, multipleStartColor_;
    int outStepMethod_ = 0;
    int outlineNeonNumber_ = 0;
    int outlineNeonStepMethod_ = 0;
    float outWidth_ = 0;
    float outEndWidth_ = 0;
    kit::Ref<kit::Color> outColor_, outEndColor_;
    int fillMethod_ = 0;
    int fillDirection_ = 0;
    int numFillSteps_ = 0;
    kit::Point fillOffset_;
    float fillLineWidth_ = 0;
    kit::Ref<kit::Color> fillStartColor_, fillEndColor_, fillUnderLineColor_;
    float xShear_ = 0, yShear_ = 1;
    kit::Ref<kit::Color> shadColor_;
    float shadOff_ = 0;
    float shadX_ = 1, shadY_ = 1;
    int numRoseCopies_ = 0;
    int roseStepMethod_ = 0;
    float roseAngle_ = 0;
    kit::Ref<kit::Color> roseStartColor_, roseEndColor_;
    float radius_ = 0;
    std::optional<std::string> patternName_;
    std::uint32_t vxFlags_ = 0;
    std::uint32_t vx2Flags_ = 0;
    kit::Point translate_;
    kit::Rect copyRect_;
    kit::Rect oldRect_;
    kit::Ref<kit::Bitmap> cache_;
    // The painted pixels of the offscreen image, cut to the box of them: its painted parts,
    // composited alone, and where the box lies in the image (from its left, above its foot).
    std::vector<kit::Bitmap::Part> cacheParts_;
    int cacheLeft_ = 0, cacheUp_ = 0;
    // Where the kept image's data and first painted row lie, asked for ahead of compositing.
    const void* cacheData_ = nullptr;
    const void* cacheFirstRow_ = nullptr;
    kit::Size cacheSide_;  // the offscreen image's pixels
    int cacheRenderCount_ = 0;
};

}  // namespace pellum
