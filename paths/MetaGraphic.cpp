// MetaGraphic: fields, defaults, setters and the table of the cache marks they set.
#include "paths/MetaGraphic.h"

#include <array>

#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "model/InspectorServices.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

// Keeps the effect settings of a graphic and decides, for each change, whether its offscreen image
// must be resized, redrawn or left alone. A setter stores its value first and then calls markFor,
// which looks up the setter's row in kMarks and tests the row's rule against the fields as they
// now stand. The counts of copies, fill steps, neon strokes and rose copies multiply each other's
// drawing work, so their setters pass through boundedCount, which weighs a new count against the
// other three and the length of the path. New graphics get their values in init, from constants,
// user defaults and the inspector, in that order.
KIT_DEFINE_ARCHIVABLE_CLASS(MetaGraphic, Graphic, 420)

namespace {

using M = CacheMark;
using R = MarkRule;

// Which mark each setter touches: "Set" turns the mark on, every other rule makes the
// mark take the rule's condition (so a false condition clears a pending mark).
const std::vector<MarkEntry> kMarks = {
    {Setter::changeFlat, "changeFlat", M::Resize, R::Set},
    {Setter::setRotation, "setRotation", M::Resize, R::Set},
    {Setter::changeRotation, "changeRotation", M::Resize, R::Set},
    {Setter::changeXscale, "changeXscale", M::Resize, R::Set},
    {Setter::changeYscale, "changeYscale", M::Resize, R::Set},
    {Setter::changeUseOutline, "changeUseOutline", M::Resize, R::Set},
    {Setter::changeUseFill, "changeUseFill", M::Resize, R::Set},
    {Setter::changeUseMultiple, "changeUseMultiple", M::Resize, R::Set},
    {Setter::changeUseSkew, "changeUseSkew", M::Resize, R::Set},
    {Setter::changeUseShadow, "changeUseShadow", M::Resize, R::Set},
    {Setter::scaleBy, "scaleBy", M::Resize, R::Set},
    {Setter::changeMiterLimit, "changeMiterLimit", M::Redraw, R::Set},
    {Setter::changeUseLittle, "changeUseLittle", M::Redraw, R::Set},
    {Setter::changeClipWithLines, "changeClipWithLines", M::Redraw, R::Set},
    {Setter::changeUseBgColor, "changeUseBgColor", M::Redraw, R::Set},
    {Setter::changeUsePattern, "changeUsePattern", M::Redraw, R::Set},
    {Setter::setLineJoin, "setLineJoin", M::Redraw, R::Set},
    {Setter::setLineCap, "setLineCap", M::Redraw, R::Set},
    {Setter::setDash, "setDash", M::Redraw, R::Set},
    {Setter::setFill, "setFill", M::Redraw, R::Set},
    {Setter::flipH, "flipH", M::Redraw, R::Set},
    {Setter::flipV, "flipV", M::Redraw, R::Set},
    {Setter::changeOverSample, "changeOverSample", M::Both, R::Set},
    {Setter::changeNumber, "changeNumber", M::Resize, R::UseMultiple},
    {Setter::changeDeltaX, "changeDeltaX", M::Resize, R::UseMultiple},
    {Setter::changeDeltaY, "changeDeltaY", M::Resize, R::UseMultiple},
    {Setter::changeDeltaXandY, "changeDeltaXandY", M::Resize, R::UseMultiple},
    {Setter::changeMultipleReduction, "changeMultipleReduction", M::Resize, R::UseMultiple},
    {Setter::changeMultipleStartColor, "changeMultipleStartColor", M::Redraw, R::UseMultiple},
    {Setter::changeMultipleEndColor, "changeMultipleEndColor", M::Redraw, R::UseMultiple},
    {Setter::changeMultipleStepMethod, "changeMultipleStepMethod", M::Redraw, R::UseMultiple},
    {Setter::changeOutWidth, "changeOutWidth", M::Resize, R::UseOutline},
    {Setter::changeUseNeon, "changeUseNeon", M::Resize, R::UseOutline},
    {Setter::changeOutEndWidth, "changeOutEndWidth", M::Resize, R::UseOutlineAndNeon},
    {Setter::changeOutlineNeonNumber, "changeOutlineNeonNumber", M::Resize, R::UseOutlineAndNeon},
    {Setter::changeOutColor, "changeOutColor", M::Redraw, R::UseOutline},
    {Setter::changeFillIfNeeded, "changeFillIfNeeded", M::Redraw, R::UseOutline},
    {Setter::changeOutEndColor, "changeOutEndColor", M::Redraw, R::UseOutlineAndNeon},
    {Setter::changeOutlineNeonStepMethod, "changeOutlineNeonStepMethod", M::Redraw, R::UseOutlineAndNeon},
    {Setter::changeOutStepMethod, "changeOutStepMethod", M::Redraw, R::UseOutlineAndNeon},
    {Setter::changeFillMethod, "changeFillMethod", M::Redraw, R::UseFill},
    {Setter::changeFillDirection, "changeFillDirection", M::Redraw, R::UseFill},
    {Setter::changeNumFillSteps, "changeNumFillSteps", M::Redraw, R::UseFill},
    {Setter::changeFillLineWidth, "changeFillLineWidth", M::Redraw, R::UseFill},
    {Setter::changeFillStartColor, "changeFillStartColor", M::Redraw, R::UseFill},
    {Setter::changeFillEndColor, "changeFillEndColor", M::Redraw, R::UseFill},
    {Setter::changeFillUnderLineColor, "changeFillUnderLineColor", M::Redraw, R::UseFill},
    {Setter::changeFillOffset, "changeFillOffset", M::Redraw, R::UseFill},
    {Setter::changeFillTopCopy, "changeFillTopCopy", M::Redraw, R::UseFillAndMultiple},
    {Setter::changeOutlineTopCopy, "changeOutlineTopCopy", M::Redraw, R::UseOutlineAndMultiple},
    {Setter::changeFillUnderLines, "changeFillUnderLines", M::Redraw, R::UseFillAndClipWithLines},
    {Setter::changeXShear, "changeXShear", M::Resize, R::UseSkew},
    {Setter::changeYShear, "changeYShear", M::Resize, R::UseSkew},
    {Setter::changeXShearAndY, "changeXShearAndY", M::Resize, R::UseSkew},
    {Setter::changeShadX, "changeShadX", M::Resize, R::UseShadow},
    {Setter::changeShadY, "changeShadY", M::Resize, R::UseShadow},
    {Setter::changeShadXandY, "changeShadXandY", M::Resize, R::UseShadow},
    {Setter::changeShadOff, "changeShadOff", M::Resize, R::UseShadow},
    {Setter::changeUseShadowOffset, "changeUseShadowOffset", M::Resize, R::UseShadow},
    {Setter::changeShadowTopCopy, "changeShadowTopCopy", M::Resize, R::UseShadow},
    {Setter::changeShadColor, "changeShadColor", M::Redraw, R::UseShadow},
    {Setter::changeRoseStepMethod, "changeRoseStepMethod", M::Redraw, R::RoseEffect},
    {Setter::changeNumberRoseCopies, "changeNumberRoseCopies", M::Redraw, R::RoseEffect},
    {Setter::changeRoseAngle, "changeRoseAngle", M::Redraw, R::RoseEffect},
    {Setter::changeRoseStartColor, "changeRoseStartColor", M::Redraw, R::RoseEffect},
    {Setter::changeRoseEndColor, "changeRoseEndColor", M::Redraw, R::RoseEffect},
    {Setter::changeRadius, "changeRadius", M::Resize, R::RadialEffect},
    {Setter::changeUseDefaultRadius, "changeUseDefaultRadius", M::Resize, R::RadialEffect},
    {Setter::changeAutoCenter, "changeAutoCenter", M::Resize, R::RadialEffect},
    {Setter::changeTextColor, "changeTextColor", M::Redraw, R::TextEffects},
    {Setter::changeBgColor, "changeBgColor", M::Redraw, R::TextEffects},
    {Setter::changeColor, "changeColor", M::Redraw, R::FillOff},
    {Setter::changeClosePath, "changeClosePath", M::Resize, R::PathOrCurve},
    {Setter::changeFontNameInNote, "changeFontNameInNote", M::None, R::Never},
    {Setter::setVxFlags, "setVxFlags", M::None, R::Never},
    {Setter::setVx2Flags, "setVx2Flags", M::None, R::Never},
};

// The class is looked up by name at run time, so a name with no registered class simply answers
// false. The object itself must not be null.
bool isKindOfNamed(const kit::Object* o, const char* name) {
    const kit::Class* c = kit::Class::named(name);
    return c && o->isKindOfClass(*c);
}

}  // namespace

const std::vector<MarkEntry>& MetaGraphic::marksTable() {
    static const bool ordered = [] {
        for (std::size_t i = 0; i < kMarks.size(); ++i)
            if (static_cast<std::size_t>(kMarks[i].setter) != i) return false;
        return kMarks.size() == static_cast<std::size_t>(Setter::count);
    }();
    (void)ordered;
    return kMarks;
}

// Searches the rows one by one and compares the whole name, case included. An unknown name gives
// null; a found row belongs to the constant table and stays valid while the program runs.
const MarkEntry* MetaGraphic::markEntry(std::string_view setterName) {
    for (const MarkEntry& e : kMarks)
        if (e.name == setterName) return &e;
    return nullptr;
}

// Reads the fields as they are at the moment of the call, which is why the setters store before
// they mark. The combined rules need both switches: with outline on and neon off, UseOutline holds
// but UseOutlineAndNeon does not.
bool MetaGraphic::ruleHolds(MarkRule rule) const {
    switch (rule) {
    case R::Set: return true;
    case R::UseMultiple: return useMultiple();
    case R::UseOutline: return useOutline();
    case R::UseOutlineAndNeon: return useOutline() && useNeon();
    case R::UseFill: return useFill();
    case R::UseFillAndMultiple: return useFill() && useMultiple();
    case R::UseOutlineAndMultiple: return useOutline() && useMultiple();
    case R::UseFillAndClipWithLines: return useFill() && clipWithLines();
    case R::UseSkew: return useSkew();
    case R::UseShadow: return useShadow();
    case R::RoseEffect: return effect_ == 1;
    case R::RadialEffect: return isRadialEffect();
    case R::TextEffects: return isTextEffectsGraphic();
    case R::FillOff: return !useFill();
    case R::PathOrCurve: return isPathOrCurve();
    case R::Never: return false;
    }
    return false;
}

void MetaGraphic::markFor(Setter s) {
    // The setter's number is used directly as the row index, so the table must keep exactly the
    // order of the Setter enum. A row inserted in only one of the two would make each later setter
    // apply its neighbour's rule.
    const MarkEntry& e = kMarks[static_cast<std::size_t>(s)];
    if (e.mark == M::None) return;
    const bool on = ruleHolds(e.rule);
    // A Set row can only raise marks, so a mark left by an earlier setter survives it. Only the
    // marks the row names are touched; Both raises the two together.
    if (e.rule == R::Set) {
        if (e.mark == M::Resize || e.mark == M::Both) setMustResizeCache(true);
        if (e.mark == M::Redraw || e.mark == M::Both) setMustRedrawCache(true);
        return;
    }
    // Here the mark is assigned, not raised. For example, after changeXscale has raised the resize
    // mark, changeDeltaX with useMultiple off assigns false to that same mark, while with
    // useMultiple on it stays raised.
    if (e.mark == M::Resize || e.mark == M::Both) setMustResizeCache(on);
    if (e.mark == M::Redraw || e.mark == M::Both) setMustRedrawCache(on);
}

bool MetaGraphic::isTextEffectsGraphic() const { return isKindOfNamed(this, "VXGraphic"); }

// Either class will do, subclasses included. The answer decides whether changeClosePath asks for a
// resize.
bool MetaGraphic::isPathOrCurve() const { return isKindOfNamed(this, "MPoly") || isKindOfNamed(this, "MCurve"); }

// ---- Lifecycle -----------------------------------------------------------------------------

void MetaGraphic::initialize() { classObject().setVersion(420); }

// Sets only the class version; the fields keep the initial values of their declarations, such as
// zero copies, until init or the archive reader fills them.
MetaGraphic::MetaGraphic() { initialize(); }

MetaGraphic::~MetaGraphic() = default;

// The order matters: the defaults come first so that the inspector's current values can replace
// them, and the outline switch is settled last because either of those may have changed it. The
// returned pointer is the receiver itself.
MetaGraphic* MetaGraphic::init() {
    Graphic::init();
    getDefaultValues();
    InspectorServices* inspector = AppServices::shared().inspector();
    // The inspector service is optional. Without one the graphic simply keeps the values from
    // getDefaultValues.
    if (inspector) {
        inspector->setCurrVXG(this);
        inspector->loadValuesIntoVXG(this);
    }
    // A graphic with special effects starts with neither outline nor frame, while a plain one
    // starts outlined. The base version of noSpecialEffects answers true, so the outline is on
    // unless a subclass overrides it.
    if (!noSpecialEffects()) {
        setVxBit(VXFlags::useOutline, false);
        setFramed(false);
    } else {
        setVxBit(VXFlags::useOutline, true);
    }
    // Filling in the starting values may have raised marks through the setters. Both are dropped
    // here, so a new graphic starts with no pending resize or redraw.
    setMustRedrawCache(false);
    setMustResizeCache(false);
    if (inspector) inspector->setInspectorsOf(this);
    return this;
}

// Zero, a negative zoom and NaN all fail the comparison and give 1, so callers can rely on a
// positive number.
float MetaGraphic::currentZoom() {
    float z = AppServices::shared().zoom();
    return z > 0 ? z : 1.0f;
}

// Writes the fields directly instead of going through the setters, so nothing here marks the cache
// or is checked against the work bounds. The starting counts lie far inside them: 4 copies x 40
// fill steps x 4 neon strokes is 640 units, or 3200 with the 5 rose copies of the rose effect.
void MetaGraphic::getDefaultValues() {
    cache_ = nullptr;
    flat_ = 1;
    miterLimit_ = 10;
    xscale_ = yscale_ = 1;
    numCopies_ = 4;
    deltaX_ = 1;
    deltaY_ = -1;
    outlineNeonNumber_ = 4;
    numFillSteps_ = 40;
    fillMethod_ = 2;
    fillDirection_ = 3;
    fillLineWidth_ = 0.15f;
    fillOffset_ = {0.42f, 0.62f};
    setVxBit(VXFlags::fillTopCopy, true);
    setVxBit(VXFlags::outlineTopCopy, true);
    // Caching is turned off either by the user's default or because the zoom has already reached
    // the FastZoomAbove value. The zoom is read once here, so a later zoom change does not alter
    // this bit by itself.
    setVx2Bit(VX2Flags::dontCache, TBGetDefaultBoolValue("Dont_Cache_Graphics") ||
                                       currentZoom() >= TBGetDefaultFloatValue("FastZoomAbove"));
    outWidth_ = TBGetDefaultFloatValue("LineWidth");
    linewidth_ = outWidth_;
    outEndWidth_ = 4;
    xShear_ = 0;
    yShear_ = 1;
    shadX_ = 1;
    shadY_ = 1;
    numRoseCopies_ = 5;
    roseAngle_ = 360;
    radius_ = 100;
    getMetaColors();
}

// Each field receives a copy of its own, so two fields that start from the same default can later
// be changed separately.
void MetaGraphic::getMetaColors() {
    auto fromDefault = [](const char* key) { return TBGetDefaultColorValue(key)->copy(); };
    textColor_ = kit::Color::black()->copy();
    bgColor_ = kit::Color::white()->copy();
    outColor_ = fromDefault("InitialOutlineColor");
    outEndColor_ = fromDefault("InitialNeonColor");
    fillStartColor_ = fromDefault("InitialFillStartColor");
    fillEndColor_ = fromDefault("InitialFillEndColor");
    fillUnderLineColor_ = kit::Color::white()->copy();
    multipleStartColor_ = fromDefault("InitialMultipleStartColor");
    // The rose colours have no default keys of their own; they start from the same two keys as the
    // colours of the multiple copies.
    roseStartColor_ = fromDefault("InitialMultipleStartColor");
    multipleEndColor_ = fromDefault("InitialMultipleEndColor");
    roseEndColor_ = fromDefault("InitialMultipleEndColor");
    shadColor_ = fromDefault("InitialShadowColor");
}

// Overwrites the colours of each effect that is switched off, even where a colour is already
// present, and leaves those of active effects alone. It therefore has to run after the flags and
// effect_ have their final values. The neon end colour follows the outline switch, not the neon
// switch.
void MetaGraphic::getDefaultColors() {
    if (!useOutline()) {
        outColor_ = kit::Color::black()->copy();
        outEndColor_ = kit::Color::white()->copy();
    }
    if (!useFill()) {
        fillStartColor_ = kit::Color::black()->copy();
        fillEndColor_ = kit::Color::white()->copy();
        fillUnderLineColor_ = kit::Color::white()->copy();
    }
    if (!useMultiple()) {
        multipleStartColor_ = kit::Color::black()->copy();
        multipleEndColor_ = kit::Color::lightGray()->copy();
    }
    if (!useShadow()) shadColor_ = kit::Color::lightGray()->copy();
    if (effect_ != 1) {
        roseStartColor_ = kit::Color::black()->copy();
        roseEndColor_ = kit::Color::lightGray()->copy();
    }
    // Colours a damaged archive left out are never missing while drawing.
    for (kit::Ref<kit::Color>* c : {&textColor_, &bgColor_})
        if (!*c) *c = kit::Color::black()->copy();
}

// Falls back to the base class's choice when no class named Rectangle is registered.
const kit::Class& MetaGraphic::plainGraphic() const {
    if (const kit::Class* c = kit::Class::named("Rectangle")) return *c;
    return Graphic::plainGraphic();
}

void MetaGraphic::resetDefaultsAndDisplay(bool flag) {
    (void)flag;
    // The values are reset before the display is prepared, so that niceDisplay works from the new
    // ones. In this class resetDefaults does nothing; subclasses supply the work.
    resetDefaults();
    niceDisplay();
}

std::string MetaGraphic::title() const { return Graphic::title(); }

// ---- Shared point buffers ------------------------------------------------------------------

namespace {
// One static point serves all three pair getters below, for every graphic. A result holds only
// until the next call to any of them, so copy it if it is needed longer.
kit::Point& sharedPair() {
    static kit::Point p;
    return p;
}
}  // namespace

// The pointer leads to the shared buffer, not to the fields, so writing through it does not change
// the graphic. With the starting values it reads (1, -1); a following call to xAndYShadPtr returns
// the same address, and both pointers then read (1, 1).
kit::Point* MetaGraphic::deltaXAndY() const {
    sharedPair() = {deltaX_, deltaY_};
    return &sharedPair();
}

kit::Point* MetaGraphic::xAndYShearPtr() const {
    sharedPair() = {xShear_, yShear_};
    return &sharedPair();
}

kit::Point* MetaGraphic::xAndYShadPtr() const {
    sharedPair() = {shadX_, shadY_};
    return &sharedPair();
}

// ---- Setters -----------------------------------------------------------------------------------

bool MetaGraphic::storeColor(kit::Ref<kit::Color>& field, const kit::Color* c) {
    // The colour setters mark the cache only when this answers true, so passing no colour leaves
    // the field and any pending marks as they were.
    if (!c) return false;
    // The field gets its own copy, so the caller may go on changing its colour without altering
    // the graphic unmarked.
    field = c->copy();
    return true;
}

void MetaGraphic::changeFlat(const float* v) {
    // In the setters that take a pointer, null generally means no change: they return before
    // storing or marking. scaleBy is the exception, since it marks in any case.
    if (!v) return;
    flat_ = *v;
    markFor(Setter::changeFlat);
}

void MetaGraphic::setRotation(float degrees) {
    Graphic::setRotation(degrees);
    markFor(Setter::setRotation);
}

void MetaGraphic::changeXscale(const float* p) {
    // Tested before the base call, so that a null pointer neither reaches Graphic nor raises the
    // resize mark.
    if (!p) return;
    Graphic::changeXscale(p);
    markFor(Setter::changeXscale);
}

void MetaGraphic::changeYscale(const float* p) {
    if (!p) return;
    Graphic::changeYscale(p);
    markFor(Setter::changeYscale);
}

// Turning the outline off asks for a new image size just as turning it on does, since the row's
// rule is Set. The same goes for the fill, multiple, skew and shadow switches below.
void MetaGraphic::changeUseOutline(bool flag) {
    setVxBit(VXFlags::useOutline, flag);
    markFor(Setter::changeUseOutline);
}

void MetaGraphic::changeUseFill(bool flag) {
    setVxBit(VXFlags::useFill, flag);
    markFor(Setter::changeUseFill);
}

void MetaGraphic::changeUseMultiple(bool flag) {
    setVxBit(VXFlags::useMultiple, flag);
    markFor(Setter::changeUseMultiple);
}

void MetaGraphic::changeUseSkew(bool flag) {
    setVxBit(VXFlags::useSkew, flag);
    markFor(Setter::changeUseSkew);
}

void MetaGraphic::changeUseShadow(bool flag) {
    setVxBit(VXFlags::useShadow, flag);
    markFor(Setter::changeUseShadow);
}

void MetaGraphic::scaleBy(const float* factor) {
    // The factor multiplies the present scale, so 1.5 scaled by 2 becomes 3. Zero is ignored
    // because no later factor could bring the scale back from it; a negative factor is accepted
    // and flips the sign of both scales.
    if (factor && *factor != 0) {
        xscale_ *= *factor;
        yscale_ *= *factor;
    }
    markFor(Setter::scaleBy);
}

void MetaGraphic::changeMiterLimit(const float* v) {
    if (!v) return;
    miterLimit_ = *v;
    markFor(Setter::changeMiterLimit);
}

void MetaGraphic::changeUseLittle(bool flag) {
    setVx2Bit(VX2Flags::useLittle, flag);
    markFor(Setter::changeUseLittle);
}

void MetaGraphic::changeClipWithLines(bool flag) {
    setVx2Bit(VX2Flags::clipWithLines, flag);
    markFor(Setter::changeClipWithLines);
}

void MetaGraphic::changeUseBgColor(bool flag) {
    setVx2Bit(VX2Flags::useBgColor, flag);
    markFor(Setter::changeUseBgColor);
}

void MetaGraphic::changeUsePattern(bool flag) {
    setVx2Bit(VX2Flags::usePattern, flag);
    markFor(Setter::changeUsePattern);
}

void MetaGraphic::setLineJoin(int n) {
    Graphic::setLineJoin(n);
    markFor(Setter::setLineJoin);
}

void MetaGraphic::setLineCap(int n) {
    Graphic::setLineCap(n);
    markFor(Setter::setLineCap);
}

void MetaGraphic::setDash(int d) {
    // The dash index has only three bits in the flag word. Without the clamp a value such as 9
    // would spill into the neighbouring usePattern bit.
    d = std::clamp(d, 0, 7);
    // The old index is cleared before the new one is put in. Otherwise 5 written over 2 would
    // leave 7, as their bits would merge.
    vx2Flags_ = (vx2Flags_ & ~(VX2Flags::dashMask << VX2Flags::dashShift)) |
                (std::uint32_t(d) << VX2Flags::dashShift);
    markFor(Setter::setDash);
}

// Takes 1 for the even-odd fill, 2 for the ordinary fill and 0 for none. The two fill bits are
// kept exclusive by clearing one whenever the other is set. Any other number changes nothing but
// still marks the image for redrawing.
void MetaGraphic::setFill(int n) {
    switch (n) {
    case 1:
        gFlags_ = (gFlags_ | GFlags::eofill) & ~GFlags::fill;
        setVxBit(VXFlags::fillIfNeeded, true);
        break;
    case 2:
        gFlags_ = (gFlags_ | GFlags::fill) & ~GFlags::eofill;
        setVxBit(VXFlags::fillIfNeeded, true);
        break;
    case 0:
        gFlags_ &= ~(GFlags::eofill | GFlags::fill);
        // This bit must go too, because fill() answers 2 when it alone is set.
        setVxBit(VXFlags::fillIfNeeded, false);
        break;
    default: break;
    }
    markFor(Setter::setFill);
}

int MetaGraphic::fill() const {
    // Even-odd is tested first because setFill(1) also sets fillIfNeeded, which the next line
    // would report as 2.
    if (gFlags_ & GFlags::eofill) return 1;
    if ((gFlags_ & GFlags::fill) || fillIfNeeded()) return 2;
    return 0;
}

void MetaGraphic::flipH() {
    // The bit is toggled, so a second flip restores the first state.
    g2Flags_ ^= G2Flags::flipH;
    markFor(Setter::flipH);
}

void MetaGraphic::flipV() {
    g2Flags_ ^= G2Flags::flipV;
    markFor(Setter::flipV);
}

void MetaGraphic::changeOverSample(bool flag) {
    Graphic::changeOverSample(flag);
    markFor(Setter::changeOverSample);
}

namespace {
// Gives the magnitude of a count, with zero taken as one: -5 gives 5 and 0 gives 1. It widens to
// 64 bits before negating, since the smallest int has no positive counterpart in 32 bits.
std::int64_t atLeastOne(int n) { return std::max<std::int64_t>(1, n < 0 ? -std::int64_t(n) : std::int64_t(n)); }

// The count itself when the work and the drawing cost stay within their bounds with the
// other counts and the path's elements; else the largest count that does (at least 1).
int boundedCount(int n, int other1, int other2, int other3, std::int64_t elements) {
    const std::int64_t others = atLeastOne(other1) * atLeastOne(other2) * atLeastOne(other3);
    // The smallest of three limits wins: the cap on a single count, the work left by the other
    // counts, and the drawing cost left once the path is included. With others at 16 and 10
    // elements these are 100000, 62500 and 37500, so 37500 is the most allowed. When the other
    // counts already use up a bound the division gives 0, and the outer max raises it to 1.
    const std::int64_t most = std::max<std::int64_t>(
        1, std::min({std::int64_t(MetaGraphic::kMaxEffectCount), MetaGraphic::kMaxEffectWork / others,
                     MetaGraphic::kMaxDrawingCost / (others * std::max<std::int64_t>(1, elements))}));
    // A count within the limit comes back exactly as given, zero and negative values included;
    // only its magnitude is compared.
    if (atLeastOne(n) <= most) return n;
    // The sign is kept when a count is cut, so -50000 against a limit of 37500 becomes -37500.
    return n < 0 ? int(-most) : int(most);
}
}  // namespace

// Multiplies magnitudes, so a count of zero does not make the whole product vanish.
std::int64_t MetaGraphic::effectWork(int copies, int fillSteps, int neonStrokes, int roseCopies) {
    return atLeastOne(copies) * atLeastOne(fillSteps) * atLeastOne(neonStrokes) * atLeastOne(roseCopies);
}

// The cost bound is six times the work bound, so for paths of up to six elements the work bound is
// the one that limits the counts. Longer paths are held by the cost.
std::int64_t MetaGraphic::drawingCost(std::int64_t work, std::int64_t pathElements) {
    return std::max<std::int64_t>(1, work) * std::max<std::int64_t>(1, pathElements);
}

std::int64_t MetaGraphic::pathElementCount() const {
    // Only subclasses have a path.
    if (isa() == &MetaGraphic::classObject()) return 1;
    // The path made where nothing is painted.
    kit::PainterContext nowhere(nullptr, kit::Matrix(), true);
    // drawPath emits into the current context, so the temporary one must be current before the
    // path is started.
    kit::ScopedContext focus(&nowhere);
    nowhere.newpath();
    // drawPath is not const, hence the cast. A subclass's version must leave the graphic as it is,
    // because this count is also taken by const queries and on each change of a count.
    const_cast<MetaGraphic*>(this)->drawPath();
    // An empty path counts as one element, so that it can be used as a factor and a divisor.
    return std::max<std::int64_t>(1, std::int64_t(nowhere.pathforall().size()));
}

std::int64_t MetaGraphic::drawingCost() const {
    // The rose count goes in through drawnRoseCopies, so outside the rose effect it adds nothing
    // to the cost however large the stored number is.
    return drawingCost(effectWork(numCopies_, numFillSteps_, outlineNeonNumber_, drawnRoseCopies()),
                       pathElementCount());
}

bool MetaGraphic::boundDrawingCost() {
    // Counted once before the loop, since building the path again for each pass would be wasted
    // work.
    const std::int64_t elements = pathElementCount();
    int* counts[4] = {&numCopies_, &numFillSteps_, &outlineNeonNumber_, &numRoseCopies_};
    // Outside the rose effect the rose count is left out and is neither measured nor cut.
    const int used = effect_ == 1 ? 4 : 3;
    bool changed = false;
    // The largest count first: each pass leaves one at most what the others allow.
    for (int pass = 0; pass < used; ++pass) {
        // Both bounds must hold before the loop may stop early; a graphic already within them
        // leaves on the first pass unchanged.
        if (effectWork(numCopies_, numFillSteps_, outlineNeonNumber_, drawnRoseCopies()) <= kMaxEffectWork &&
            drawingCost(effectWork(numCopies_, numFillSteps_, outlineNeonNumber_, drawnRoseCopies()), elements) <=
                kMaxDrawingCost)
            break;
        // Picks the count with the largest magnitude, the earlier one on a tie. Take 1000 copies,
        // 500 fill steps, 4 neon strokes and a path of 5 elements: the work is 2000000, so the
        // copies are cut to 1000000 / (500 x 4) = 500, and the next pass finds the work exactly at
        // its bound.
        int k = 0;
        for (int i = 1; i < used; ++i)
            if (atLeastOne(*counts[i]) > atLeastOne(*counts[k])) k = i;
        // Collects the counts that were not chosen. Without the rose effect only two remain, and
        // the third place is filled with 1 so that it does not affect the product.
        int o[3], m = 0;
        for (int i = 0; i < used; ++i)
            if (i != k) o[m++] = *counts[i];
        while (m < 3) o[m++] = 1;
        const int was = *counts[k];
        *counts[k] = boundedCount(was, o[0], o[1], o[2], elements);
        changed = changed || *counts[k] != was;
    }
    // The mark is raised directly because the table rows of the counts depend on the effect
    // switches and could clear it instead.
    if (changed) setMustRedrawCache(true);
    return changed;
}

void MetaGraphic::keepDrawingCost() {
    // getCopyRect is called only when a count was really cut; otherwise the edit that called this
    // keeps its rectangles as they are.
    if (boundDrawingCost()) getCopyRect();
}

// Puts the counts back without bounding them, as they were valid with the path they were saved
// with. The count setters would not do here: each would cut its value against the other counts
// still in place. Equal counts return early and cause no redraw.
void MetaGraphic::restoreEffectCounts(const EffectCounts& c) {
    if (c == effectCounts()) return;
    numCopies_ = c.copies;
    numFillSteps_ = c.fillSteps;
    outlineNeonNumber_ = c.neonStrokes;
    numRoseCopies_ = c.roseCopies;
    setMustRedrawCache(true);
    getCopyRect();
}

void MetaGraphic::changeNumber(int n) {
    // The bound applies whether or not multiple copies are switched on, so switching them on later
    // needs no new check. With 40 fill steps, 4 neon strokes and a path of 5 elements, the others
    // come to 160 and a request for 10000 copies is stored as 6250.
    numCopies_ = boundedCount(n, numFillSteps_, outlineNeonNumber_, drawnRoseCopies(), pathElementCount());
    markFor(Setter::changeNumber);
}

void MetaGraphic::changeDeltaX(const float* v) {
    if (!v) return;
    deltaX_ = *v;
    markFor(Setter::changeDeltaX);
}

void MetaGraphic::changeDeltaY(const float* v) {
    if (!v) return;
    deltaY_ = *v;
    markFor(Setter::changeDeltaY);
}

void MetaGraphic::changeDeltaXandY(const kit::Point* v) {
    if (!v) return;
    deltaX_ = v->x;
    deltaY_ = v->y;
    // Both coordinates are stored before the single mark, so the pair counts as one change.
    markFor(Setter::changeDeltaXandY);
}

void MetaGraphic::changeMultipleReduction(const float* v) {
    if (!v) return;
    multipleReduction_ = *v;
    markFor(Setter::changeMultipleReduction);
}

void MetaGraphic::changeMultipleStartColor(const kit::Color* c) {
    if (storeColor(multipleStartColor_, c)) markFor(Setter::changeMultipleStartColor);
}

void MetaGraphic::changeMultipleEndColor(const kit::Color* c) {
    if (storeColor(multipleEndColor_, c)) markFor(Setter::changeMultipleEndColor);
}

void MetaGraphic::changeMultipleStepMethod(int m) {
    multipleStepMethod_ = m;
    markFor(Setter::changeMultipleStepMethod);
}

void MetaGraphic::changeOutWidth(const float* w) {
    // NaN has to be refused here because std::clamp would let it through: all its comparisons are
    // false. Infinite widths are clamped to the largest line width, and negative ones keep their
    // sign.
    if (!w || std::isnan(*w)) return;
    outWidth_ = std::clamp(*w, -kLargestLineWidth, kLargestLineWidth);
    markFor(Setter::changeOutWidth);
}

void MetaGraphic::changeUseNeon(bool flag) {
    setVxBit(VXFlags::useNeon, flag);
    // The mark follows the outline switch: neon strokes are part of the outline, so with it off
    // this asks for no resize.
    markFor(Setter::changeUseNeon);
}

void MetaGraphic::changeOutEndWidth(const float* w) {
    if (!w || std::isnan(*w)) return;
    outEndWidth_ = std::clamp(*w, -kLargestLineWidth, kLargestLineWidth);
    markFor(Setter::changeOutEndWidth);
}

void MetaGraphic::changeOutlineNeonNumber(int n) {
    // The new number is weighed against the other three counts as stored, so the order in which
    // several counts are raised decides which of them is cut.
    outlineNeonNumber_ = boundedCount(n, numCopies_, numFillSteps_, drawnRoseCopies(), pathElementCount());
    markFor(Setter::changeOutlineNeonNumber);
}

void MetaGraphic::changeOutColor(const kit::Color* c) {
    if (storeColor(outColor_, c)) markFor(Setter::changeOutColor);
}

void MetaGraphic::changeFillIfNeeded(bool flag) {
    // Besides the outline, this bit affects fill(): turning it on for a graphic with neither fill
    // bit set makes fill() answer 2.
    setVxBit(VXFlags::fillIfNeeded, flag);
    markFor(Setter::changeFillIfNeeded);
}

void MetaGraphic::changeOutEndColor(const kit::Color* c) {
    if (storeColor(outEndColor_, c)) markFor(Setter::changeOutEndColor);
}

void MetaGraphic::changeOutlineNeonStepMethod(int m) {
    outlineNeonStepMethod_ = m;
    markFor(Setter::changeOutlineNeonStepMethod);
}

void MetaGraphic::changeOutStepMethod(int m) {
    outStepMethod_ = m;
    markFor(Setter::changeOutStepMethod);
}

void MetaGraphic::changeFillMethod(int m) {
    fillMethod_ = m;
    markFor(Setter::changeFillMethod);
}

void MetaGraphic::changeFillDirection(int d) {
    fillDirection_ = d;
    markFor(Setter::changeFillDirection);
}

void MetaGraphic::changeNumFillSteps(int n) {
    numFillSteps_ = boundedCount(n, numCopies_, outlineNeonNumber_, drawnRoseCopies(), pathElementCount());
    markFor(Setter::changeNumFillSteps);
}

void MetaGraphic::changeFillLineWidth(const float* w) {
    if (!w) return;
    fillLineWidth_ = *w;
    markFor(Setter::changeFillLineWidth);
}

void MetaGraphic::changeFillStartColor(const kit::Color* c) {
    if (storeColor(fillStartColor_, c)) markFor(Setter::changeFillStartColor);
}

void MetaGraphic::changeFillEndColor(const kit::Color* c) {
    if (storeColor(fillEndColor_, c)) markFor(Setter::changeFillEndColor);
}

void MetaGraphic::changeFillUnderLineColor(const kit::Color* c) {
    if (storeColor(fillUnderLineColor_, c)) markFor(Setter::changeFillUnderLineColor);
}

void MetaGraphic::changeFillOffset(const kit::Point* p) {
    if (!p) return;
    fillOffset_ = *p;
    markFor(Setter::changeFillOffset);
}

void MetaGraphic::changeFillTopCopy(bool flag) {
    setVxBit(VXFlags::fillTopCopy, flag);
    markFor(Setter::changeFillTopCopy);
}

void MetaGraphic::changeOutlineTopCopy(bool flag) {
    setVxBit(VXFlags::outlineTopCopy, flag);
    markFor(Setter::changeOutlineTopCopy);
}

void MetaGraphic::changeFillUnderLines(bool flag) {
    setVx2Bit(VX2Flags::fillUnderLines, flag);
    // The redraw is asked for only when both the fill and clipWithLines are on; the flag is stored
    // either way and is there when they are turned on.
    markFor(Setter::changeFillUnderLines);
}

void MetaGraphic::changeXShear(const float* v) {
    if (!v) return;
    xShear_ = *v;
    markFor(Setter::changeXShear);
}

void MetaGraphic::changeYShear(const float* v) {
    if (!v) return;
    yShear_ = *v;
    markFor(Setter::changeYShear);
}

void MetaGraphic::changeXShearAndY(const kit::Point* v) {
    if (!v) return;
    xShear_ = v->x;
    yShear_ = v->y;
    markFor(Setter::changeXShearAndY);
}

void MetaGraphic::changeShadX(const float* v) {
    if (!v) return;
    shadX_ = *v;
    markFor(Setter::changeShadX);
}

void MetaGraphic::changeShadY(const float* v) {
    if (!v) return;
    shadY_ = *v;
    markFor(Setter::changeShadY);
}

void MetaGraphic::changeShadXandY(const kit::Point* v) {
    if (!v) return;
    shadX_ = v->x;
    shadY_ = v->y;
    markFor(Setter::changeShadXandY);
}

void MetaGraphic::changeShadOff(const float* v) {
    if (!v) return;
    shadOff_ = *v;
    markFor(Setter::changeShadOff);
}

void MetaGraphic::changeUseShadowOffset(bool flag) {
    setVxBit(VXFlags::useShadowOffset, flag);
    markFor(Setter::changeUseShadowOffset);
}

void MetaGraphic::changeShadowTopCopy(bool flag) {
    setVxBit(VXFlags::shadowTopCopy, flag);
    markFor(Setter::changeShadowTopCopy);
}

void MetaGraphic::changeShadColor(const kit::Color* c) {
    // Alone among the shadow setters this asks for a redraw and not a resize, as a colour does not
    // change the area the shadow covers.
    if (storeColor(shadColor_, c)) markFor(Setter::changeShadColor);
}

void MetaGraphic::changeRoseStepMethod(int m) {
    roseStepMethod_ = m;
    markFor(Setter::changeRoseStepMethod);
}

// Once effect_ becomes 1 a rose count that did not matter before multiplies the work, so this has
// to be called after the effect is set. It only cuts the count and leaves the cache marks to the
// caller.
void MetaGraphic::boundDrawnRoseCopies() {
    if (effect_ == 1)
        numRoseCopies_ =
            boundedCount(numRoseCopies_, numCopies_, numFillSteps_, outlineNeonNumber_, pathElementCount());
}

void MetaGraphic::changeNumberRoseCopies(int n) {
    // Bounded even outside the rose effect, though the count is not drawn there. The other counts
    // may grow afterwards without regard to it, which is why boundDrawnRoseCopies checks again.
    numRoseCopies_ = boundedCount(n, numCopies_, numFillSteps_, outlineNeonNumber_, pathElementCount());
    markFor(Setter::changeNumberRoseCopies);
}

void MetaGraphic::changeRoseAngle(const float* v) {
    if (!v) return;
    roseAngle_ = *v;
    markFor(Setter::changeRoseAngle);
}

void MetaGraphic::changeRoseStartColor(const kit::Color* c) {
    if (storeColor(roseStartColor_, c)) markFor(Setter::changeRoseStartColor);
}

void MetaGraphic::changeRoseEndColor(const kit::Color* c) {
    if (storeColor(roseEndColor_, c)) markFor(Setter::changeRoseEndColor);
}

void MetaGraphic::changeRadius(const float* v) {
    if (!v) return;
    radius_ = *v;
    // Takes effect on the mark only for effects 2 to 4, which are the ones isRadialEffect accepts.
    markFor(Setter::changeRadius);
}

void MetaGraphic::changeUseDefaultRadius(bool flag) {
    setVxBit(VXFlags::useDefaultRadius, flag);
    markFor(Setter::changeUseDefaultRadius);
}

void MetaGraphic::changeAutoCenter(bool flag) {
    setVxBit(VXFlags::autoCenter, flag);
    markFor(Setter::changeAutoCenter);
}

void MetaGraphic::setTextColor(const kit::Color* c) {
    // Uses the table row named changeTextColor; there is no row under this method's own name. The
    // redraw is asked for only in text-effects graphics.
    if (storeColor(textColor_, c)) markFor(Setter::changeTextColor);
}

void MetaGraphic::changeBgColor(const kit::Color* c) {
    if (storeColor(bgColor_, c)) markFor(Setter::changeBgColor);
}

void MetaGraphic::changeColor(const kit::Color* c) {
    if (!c) return;
    Graphic::changeColor(c);
    // The base colour calls for a redraw only while the fill effect is off; with it on, the rule
    // is false and the redraw mark is cleared.
    markFor(Setter::changeColor);
}

void MetaGraphic::changeClosePath(bool flag) {
    setBit(g2Flags_, G2Flags::closepath, flag);
    markFor(Setter::changeClosePath);
}

// Needs no markFor call, since the table gives this setter no mark.
void MetaGraphic::changeFontNameInNote(bool flag) { setVxBit(VXFlags::fontNameInNote, flag); }

void MetaGraphic::revertToDefaultMatrix() {
    // Compared before the base call, because afterwards the old scale and rotation may be gone.
    // The result is assigned to the mark, so a graphic with scale 1 and no rotation ends with no
    // resize pending.
    const bool changed = xscale_ != 1 || yscale_ != 1 || rotation_ != 0;
    Graphic::revertToDefaultMatrix();
    setMustResizeCache(changed);
}

// ---- Inspectors -----------------------------------------------------------------------------

InspectorPane* MetaGraphic::firstInspector() const {
    // The remembered pane is used only if there is one and the user default allows it. Otherwise
    // the inspector service chooses, and without that service the answer is null.
    if (lastFirstInspector_ && TBGetDefaultBoolValue("RemembersLastLoadedInspector")) return lastFirstInspector_;
    InspectorServices* inspector = AppServices::shared().inspector();
    return inspector ? inspector->findFirstAppropriateInspectorFor(const_cast<MetaGraphic*>(this)) : nullptr;
}

InspectorPane* MetaGraphic::secondInspector() const {
    // Unlike the first inspector, a remembered second one is returned without asking the user
    // default.
    if (lastSecondInspector_) return lastSecondInspector_;
    InspectorServices* inspector = AppServices::shared().inspector();
    return inspector ? inspector->findSecondAppropriateInspectorFor(const_cast<MetaGraphic*>(this)) : nullptr;
}

}  // namespace pellum
