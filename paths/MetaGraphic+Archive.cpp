// MetaGraphic: the effect block of the archive, written after the Graphic head, one
// group per effect that is on, and read back for every stored version.
#include <cmath>
#include <string>

#include "model/BitSwap.h"
#include "paths/MetaGraphic.h"

namespace pellum {

namespace {

// Stores and restores the effect settings that follow the Graphic part of an archive. writeinfo
// puts down the flags and effect_, then the common values, then one group for each effect in use;
// readinfo takes them back in the same order, choosing groups by the flags it has just read. The
// groups carry no tag or length here, so a change to one side's order, type string or condition
// shifts everything after it. Versions select older flag layouts, colour forms and sign
// conventions. Counts and sizes are checked while reading, and finishDecoding cuts back settings
// that would cost too much to draw.
constexpr int kMaxCount = MetaGraphic::kMaxEffectCount;

}  // namespace

// Tries the graphic's own class, then Graphic, and takes the current layout, 420, when the stream
// names neither.
int MetaGraphic::versionForStream(const kit::Unarchiver& coder) const {
    int v = coder.versionForClassName(className());
    if (v < 0) v = coder.versionForClassName("Graphic");
    if (v < 0) v = 420;
    return v;
}

kit::Ref<kit::Color> MetaGraphic::readColor(kit::Unarchiver& coder, int v) {
    kit::Ref<kit::Color> c = v < 400 ? kit::decodeNXColor(coder) : coder.decodeObjectOfClass<kit::Color>();
    // A missing colour becomes a separate black copy, so the members filled from here are not
    // null.
    return c ? c : kit::Color::black()->copy();
}

void MetaGraphic::encodeWithCoder(kit::Archiver& coder) const {
    auto* self = const_cast<MetaGraphic*>(this);
    // The two flags say whether writeCrucial stores the miter limit and the flatness, and
    // readCrucial tests them before either is read. They must therefore be set before the Graphic
    // part is written. The defaults, 10 and 1, are not stored.
    setBit(self->g2Flags_, G2Flags::hasMiter, miterLimit_ != 10);
    setBit(self->g2Flags_, G2Flags::hasFlat, flat_ != 1);
    Graphic::encodeWithCoder(coder);
    writeinfo(coder);
}

void MetaGraphic::initWithCoder(kit::Unarchiver& coder) {
    const int v = coder.versionForClassName("MetaGraphic");
    Graphic::initWithCoder(coder);
    readinfo(coder);
    setMustResizeCache(true);
    getDefaultColors();
    // Archives in this version range have the two fill colours the other way round for direction
    // 0. The test uses the version stored for MetaGraphic itself, not the one versionForStream
    // finds.
    if (v >= 301 && v <= 400 && useFill() && fillDirection_ == 0) std::swap(fillStartColor_, fillEndColor_);
    // The stored bounds stand as they were read; only copyRect follows from the settings.
    getCopyRect();
}

void MetaGraphic::finishDecoding(kit::Unarchiver& coder) {
    Graphic::finishDecoding(coder);
    mendDrawingCost(coder);
}

void MetaGraphic::mendDrawingCost(kit::Unarchiver& coder) {
    // The cost before the cut is kept for the message; the counts reported with it are those left
    // after boundDrawingCost.
    const std::int64_t was = drawingCost();
    if (was <= kMaxDrawingCost) return;
    boundDrawingCost();
    // Computed again, because the copy rectangle follows from the settings that were just reduced.
    getCopyRect();
    coder.noteMended("effects drawing " + std::to_string(was) + " path elements cut back to " +
                     std::to_string(numCopies_) + " copies, " + std::to_string(numFillSteps_) + " fill steps, " +
                     std::to_string(outlineNeonNumber_) + " neon strokes and " + std::to_string(drawnRoseCopies()) +
                     " rose copies (at most " + std::to_string(kMaxDrawingCost) + ")");
}

// ---- Writing -----------------------------------------------------------------------------------

void MetaGraphic::writeMevxFlags(kit::Archiver& coder) const {
    unsigned char b[16];
    // Each flag takes a whole byte, with bit i in b[i]: a value of 5 sets b[0] and b[2].
    for (int i = 0; i < 16; ++i) b[i] = (vxFlags_ >> i) & 1u;
    coder.encode("CCCCCCCCCCCCCCCC", b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11],
                 b[12], b[13], b[14], b[15]);
    unsigned char c[8];
    for (int i = 0; i < 8; ++i) c[i] = (vx2Flags_ >> i) & 1u;
    // Whether the cache must be made anew or drawn again belongs to this session: a graphic
    // read has no cache yet.
    c[2] = 0;
    c[3] = 0;
    unsigned char dc = dontCache() ? 1 : 0, up = usePattern() ? 1 : 0, cr = creating() ? 1 : 0;
    unsigned d = unsigned(dash());
    coder.encode("CCCCCCCCCICC", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], dc, d, up, cr);
    coder.encode("i", effect_);
}

void MetaGraphic::writeCrucial(kit::Archiver& coder) const {
    coder.encodeRect(drawRect_);
    coder.encodeObject(textColor_);
    coder.encodeObject(bgColor_);
    coder.encode("ffffffffff", xscale_, yscale_, deltaX_, deltaY_, shadX_, shadY_, xShear_, yShear_, translate_.x,
                 translate_.y);
    coder.encode("iiii", numCopies_, outlineNeonNumber_, numFillSteps_, numRoseCopies_);
    // Written only when they differ from the defaults, under the flags encodeWithCoder set.
    if (g2Flags_ & G2Flags::hasFlat) coder.encode("f", flat_);
    if (g2Flags_ & G2Flags::hasMiter) coder.encode("f", miterLimit_);
}

void MetaGraphic::writeOutline(kit::Archiver& coder) const {
    coder.encode("ffii", outWidth_, outEndWidth_, outStepMethod_, outlineNeonStepMethod_);
    coder.encodeObject(outColor_);
    coder.encodeObject(outEndColor_);
}

void MetaGraphic::writeFill(kit::Archiver& coder) const {
    coder.encode("iifff", fillMethod_, fillDirection_, fillLineWidth_, fillOffset_.x, fillOffset_.y);
    coder.encodeObject(fillStartColor_);
    coder.encodeObject(fillEndColor_);
    coder.encodeObject(fillUnderLineColor_);
}

void MetaGraphic::writeMultiple(kit::Archiver& coder) const {
    coder.encode("if", multipleStepMethod_, multipleReduction_);
    coder.encodeObject(multipleStartColor_);
    coder.encodeObject(multipleEndColor_);
}

void MetaGraphic::writeShadow(kit::Archiver& coder) const {
    coder.encode("f", shadOff_);
    coder.encodeObject(shadColor_);
}

void MetaGraphic::writeRadius(kit::Archiver& coder) const { coder.encode("f", radius_); }

void MetaGraphic::writeRose(kit::Archiver& coder) const {
    coder.encode("f", roseAngle_);
    coder.encodeObject(roseStartColor_);
    coder.encodeObject(roseEndColor_);
}

void MetaGraphic::writeinfo(kit::Archiver& coder) const {
    writeMevxFlags(coder);
    writeCrucial(coder);
    if (useOutline()) writeOutline(coder);
    if (useFill()) writeFill(coder);
    if (useMultiple()) writeMultiple(coder);
    if (useShadow()) writeShadow(coder);
    writeSkew(coder);
    // At most one of these is written. effect_ went out with the flags, so the reader can make the
    // same choice.
    if (isRadialEffect()) writeRadius(coder);
    else if (effect_ == 1) writeRose(coder);
    // Three zero bytes hold a fixed place in the layout; readinfo reads past them and ignores
    // their values.
    coder.encode("cc", 0, 0);
    coder.encode("c", 0);
    // The flag promises a name, so one is written even when none is set; an empty one is turned
    // back into no name on reading.
    if (usePattern()) coder.encode("*", patternName_ ? *patternName_ : std::string());
}

// ---- Reading -----------------------------------------------------------------------------------------

void MetaGraphic::readMevxFlags(kit::Unarchiver& coder) {
    unsigned char b[16];
    coder.decode("CCCCCCCCCCCCCCCC", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8], &b[9], &b[10],
                 &b[11], &b[12], &b[13], &b[14], &b[15]);
    // Only the lowest bit of each byte counts, so a stray value such as 2 reads as off.
    std::uint32_t w = 0;
    for (int i = 0; i < 16; ++i)
        if (b[i] & 1) w |= 1u << i;
    vxFlags_ = w;
    unsigned char c[8], dc, up, cr;
    unsigned d;
    coder.decode("CCCCCCCCCICC", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &dc, &d, &up, &cr);
    std::uint32_t w2 = 0;
    for (int i = 0; i < 8; ++i)
        if (c[i] & 1) w2 |= 1u << i;
    if (dc & 1) w2 |= VX2Flags::dontCache;
    // Masked before the shift, so an oversized dash value cannot spill into neighbouring flags.
    w2 |= (d & VX2Flags::dashMask) << VX2Flags::dashShift;
    if (up & 1) w2 |= VX2Flags::usePattern;
    if (cr & 1) w2 |= VX2Flags::creating;
    vx2Flags_ = w2;
    coder.decode("i", &effect_);
}

void MetaGraphic::readCrucial(kit::Unarchiver& coder, int v) {
    drawRect_ = coder.decodeRect();
    textColor_ = readColor(coder, v);
    bgColor_ = readColor(coder, v);
    coder.decode("ffffffffff", &xscale_, &yscale_, &deltaX_, &deltaY_, &shadX_, &shadY_, &xShear_, &yShear_,
                 &translate_.x, &translate_.y);
    coder.decode("iiii", &numCopies_, &outlineNeonNumber_, &numFillSteps_, &numRoseCopies_);
    if (v == 2 || v == 3) {
        // Versions 2 and 3 get their origin from bounds_, which the Graphic part has already
        // supplied: a width of 40 around a middle of 100 starts at 80.
        drawRect_.origin = {bounds_.midX() - drawRect_.size.width / 2, bounds_.midY() - drawRect_.size.height / 2};
    }
    // Older archives hold the vertical copy offset with the opposite sign.
    if (v < 400) deltaY_ = -deltaY_;
    // An absent value means the default, so flat_ and miterLimit_ are set before their flags are
    // tested.
    flat_ = 1;
    if (g2Flags_ & G2Flags::hasFlat) coder.decode("f", &flat_);
    miterLimit_ = 10;
    if (g2Flags_ & G2Flags::hasMiter) coder.decode("f", &miterLimit_);
    // A stored miter limit of 0 is replaced by the default 10.
    if (miterLimit_ == 0) miterLimit_ = 10;

    // Counts drive loops and allocations, sizes drive the offscreen image: damaged values
    // are refused before anything uses them.
    auto checkCount = [&coder](int n, const char* what) {
        // Negative counts are accepted down to the same magnitude as positive ones.
        if (n < -kMaxCount || n > kMaxCount)
            coder.fail(std::string("an effect count out of range (") + what + " " + std::to_string(n) + ")");
    };
    checkCount(numCopies_, "copies");
    checkCount(outlineNeonNumber_, "neon strokes");
    checkCount(numFillSteps_, "fill steps");
    checkCount(numRoseCopies_, "rose copies");
    // Counts that pass one by one can still multiply into too much work, so their combined effect
    // is limited as well.
    if (effectWork(numCopies_, numFillSteps_, outlineNeonNumber_, drawnRoseCopies()) > kMaxEffectWork)
        coder.fail("effect counts too large together (" + std::to_string(numCopies_) + " copies x " +
                   std::to_string(numFillSteps_) + " fill steps x " + std::to_string(outlineNeonNumber_) +
                   " neon strokes x " + std::to_string(drawnRoseCopies()) + " rose copies, at most " +
                   std::to_string(kMaxEffectWork) + ")");
    for (float* f : {&drawRect_.origin.x, &drawRect_.origin.y, &drawRect_.size.width, &drawRect_.size.height,
                     &xscale_, &yscale_, &deltaX_, &deltaY_, &shadX_, &shadY_, &xShear_, &yShear_, &translate_.x,
                     &translate_.y, &flat_, &miterLimit_})
        readWithinExtent(coder, f, "an effect size");
}

void MetaGraphic::readOutline(kit::Unarchiver& coder, int v) {
    coder.decode("ffii", &outWidth_, &outEndWidth_, &outStepMethod_, &outlineNeonStepMethod_);
    outColor_ = readColor(coder, v);
    outEndColor_ = readColor(coder, v);
    for (float* f : {&outWidth_, &outEndWidth_}) readWithinExtent(coder, f, "an outline width");
}

void MetaGraphic::readFill(kit::Unarchiver& coder, int v) {
    coder.decode("iifff", &fillMethod_, &fillDirection_, &fillLineWidth_, &fillOffset_.x, &fillOffset_.y);
    fillStartColor_ = readColor(coder, v);
    fillEndColor_ = readColor(coder, v);
    fillUnderLineColor_ = readColor(coder, v);
    for (float* f : {&fillLineWidth_, &fillOffset_.x, &fillOffset_.y}) readWithinExtent(coder, f, "a fill value");
}

void MetaGraphic::readMultiple(kit::Unarchiver& coder, int v) {
    coder.decode("if", &multipleStepMethod_, &multipleReduction_);
    multipleStartColor_ = readColor(coder, v);
    multipleEndColor_ = readColor(coder, v);
}

void MetaGraphic::readShadow(kit::Unarchiver& coder, int v) {
    coder.decode("f", &shadOff_);
    shadColor_ = readColor(coder, v);
    readWithinExtent(coder, &shadOff_, "a shadow offset");
}

void MetaGraphic::readRadius(kit::Unarchiver& coder) { coder.decode("f", &radius_); }

void MetaGraphic::readRose(kit::Unarchiver& coder, int v) {
    coder.decode("f", &roseAngle_);
    roseStartColor_ = readColor(coder, v);
    roseEndColor_ = readColor(coder, v);
}

void MetaGraphic::readinfo(kit::Unarchiver& coder) {
    const int v = versionForStream(coder);
    if (v < 300) {
        short f1 = 0, f2 = 0;
        // Before version 300 the flags were two packed 16-bit fields, with effect_ in the same
        // record. The casts to unsigned keep a set top bit from spreading when the value is
        // widened.
        coder.decode("ssi", &f1, &f2, &effect_);
        vxFlags_ = TBSwapShortBitFields(static_cast<std::uint16_t>(f1));
        vx2Flags_ = TBSwapShortBitFields(static_cast<std::uint16_t>(f2));
    } else {
        readMevxFlags(coder);
    }
    // From here on the conditions depend on the flags and effect_ read above, so neither step can
    // move.
    readCrucial(coder, v);
    if (useOutline()) readOutline(coder, v);
    if (useFill()) readFill(coder, v);
    if (useMultiple()) readMultiple(coder, v);
    if (useShadow()) readShadow(coder, v);
    readSkew(coder);
    if (isRadialEffect()) readRadius(coder);
    else if (effect_ == 1) readRose(coder, v);
    signed char a = 0, b = 0, c = 0;
    coder.decode("cc", &a, &b);
    coder.decode("c", &c);
    if (usePattern()) {
        std::string name;
        coder.decode("*", &name);
        setPatternNameAndFreeAndAdjust(name.empty() ? std::nullopt : std::optional<std::string>(name), true, false);
    }
}

}  // namespace pellum
