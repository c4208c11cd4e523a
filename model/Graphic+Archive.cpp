// Graphic: the archive head that every graphic starts with, and its readers for every
// stored version.
#include <cmath>

#include "model/BitSwap.h"
#include "model/Graphic.h"
#include "platform/foundation/String.h"

namespace pellum {

namespace {

// Stands for a width that is not stored: encodeWithCoder() leaves out a width equal to it and
// initWithCoder() puts it back, so another value here would change the lines of graphics already
// archived.
constexpr float kUnsetLineWidth = 0.15f;
// Stored values further out than this are damage, not the end of a long run of moves.
constexpr float kMendableExtent = 10 * kLargestExtent;

// Null counts as black, so a missing colour is left out of the archive and comes back as black.
bool isBlack(const kit::Color* c) { return !c || c->isEqual(kit::Color::black().get()); }

}  // namespace

// Checks a value that is already decoded, in three bands. Within kLargestExtent it stays; up to
// ten times that it is cut to the limit, with its sign kept and a note made; beyond that, or when
// not finite, it is refused. A value of -3 times the extent becomes -kLargestExtent.
void Graphic::readWithinExtent(kit::Unarchiver& coder, float* v, const char* what) {
    if (!std::isfinite(*v) || std::fabs(*v) > kMendableExtent)
        coder.fail(std::string(what) + " out of range (" + std::to_string(*v) + ")");
    if (std::fabs(*v) > kLargestExtent) {
        const float was = *v;
        *v = std::copysign(kLargestExtent, was);
        coder.noteMended(std::string(what) + " of " + std::to_string(was) + " brought back to " + std::to_string(*v));
    }
}

// Writes each flag as a value of its own, so the bits of gFlags_ can change places without
// affecting archives. The order and the type string must match readGraphicFlags() exactly.
void Graphic::writeGraphicFlags(kit::Archiver& coder) const {
    auto bit = [](std::uint32_t w, std::uint32_t b) -> unsigned char { return (w & b) ? 1 : 0; };
    unsigned linejoin = unsigned(lineJoin()), linecap = unsigned(lineCap()), arrow = unsigned(lineArrow());
    coder.encode("CCCCCCCCIICCI", bit(gFlags_, GFlags::selected), bit(gFlags_, GFlags::active),
                 bit(gFlags_, GFlags::eofill), bit(gFlags_, GFlags::isFramed), bit(gFlags_, GFlags::downhill),
                 bit(gFlags_, GFlags::initialized), bit(gFlags_, GFlags::linewidthSet),
                 bit(gFlags_, GFlags::graySet), linejoin, linecap, bit(gFlags_, GFlags::fill),
                 bit(gFlags_, GFlags::locked), arrow);
    unsigned char b[16];
    // Unlike the named flags above, these go by position: bit 3 lands in b[3], so moving a G2Flags
    // bit changes the meaning of existing archives. Bits from 16 up are not written.
    for (int i = 0; i < 16; ++i) b[i] = bit(g2Flags_, 1u << i);
    coder.encode("[16C]", b);
}

void Graphic::readGraphicFlags(kit::Unarchiver& coder) {
    unsigned char selected, active, eofill, framed, downhill, initialized, widthSet, graySet, fill, locked;
    unsigned linejoin, linecap, arrow;
    coder.decode("CCCCCCCCIICCI", &selected, &active, &eofill, &framed, &downhill, &initialized, &widthSet,
                 &graySet, &linejoin, &linecap, &fill, &locked, &arrow);
    // Built up from zero and assigned at the end, so a bit not named here ends up clear. Only the
    // lowest bit of a byte counts: 1 and 3 set the flag, 2 does not.
    std::uint32_t g = 0;
    auto put = [&g](unsigned char v, std::uint32_t b) {
        if (v & 1) g |= b;
    };
    put(selected, GFlags::selected);
    put(active, GFlags::active);
    put(eofill, GFlags::eofill);
    put(framed, GFlags::isFramed);
    put(downhill, GFlags::downhill);
    put(initialized, GFlags::initialized);
    put(widthSet, GFlags::linewidthSet);
    put(graySet, GFlags::graySet);
    setField(g, GFlags::linejoinShift, GFlags::twoBits, linejoin);
    setField(g, GFlags::linecapShift, GFlags::twoBits, linecap);
    put(fill, GFlags::fill);
    put(locked, GFlags::locked);
    setField(g, GFlags::arrowShift, GFlags::twoBits, arrow);
    gFlags_ = g;

    unsigned char b[16];
    coder.decode("[16C]", &b);
    std::uint32_t g2 = 0;
    for (int i = 0; i < 16; ++i)
        if (b[i] & 1) g2 |= 1u << i;
    g2Flags_ = g2;
}

void Graphic::encodeWithCoder(kit::Archiver& coder) const {
    // The flags that announce optional values are recomputed and stay set in the graphic.
    auto* self = const_cast<Graphic*>(this);
    setBit(self->gFlags_, GFlags::linewidthSet, linewidth_ != kUnsetLineWidth);
    setBit(self->g2Flags_, G2Flags::xscaleSet, xscale_ != 1);
    setBit(self->g2Flags_, G2Flags::yscaleSet, yscale_ != 1);
    setBit(self->g2Flags_, G2Flags::rotationSet, rotation_ != 0);
    setBit(self->g2Flags_, G2Flags::borderColorSet, !isBlack(borderColor_.get()));
    setBit(self->g2Flags_, G2Flags::colorSet, !isBlack(color_.get()));

    coder.encode("i", identifier_);
    coder.encode("ffff", bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height);
    // The flags go ahead of the optional values, since the reader learns from them which values
    // follow. With a rotation of 30, layerNotZero clear and the rest at their defaults, a single
    // float follows. layerNotZero is not recomputed above, so it must already agree with
    // layerNumber_.
    writeGraphicFlags(coder);
    if (gFlags_ & GFlags::linewidthSet) coder.encode("f", linewidth_);
    if (g2Flags_ & G2Flags::rotationSet) coder.encode("f", rotation_);
    if (g2Flags_ & G2Flags::colorSet) coder.encodeObject(color_);
    if (g2Flags_ & G2Flags::borderColorSet) coder.encodeObject(borderColor_);
    if (g2Flags_ & G2Flags::xscaleSet) coder.encode("f", xscale_);
    if (g2Flags_ & G2Flags::yscaleSet) coder.encode("f", yscale_);
    if (g2Flags_ & G2Flags::layerNotZero) coder.encode("i", layerNumber_);
    // From here on values are written even when null, so they need no flag; the reader goes by the
    // class version instead.
    coder.encode("@", htmlRecord_);
    kit::Ref<kit::String> note = note_ ? kit::String::stringWithString(*note_) : nullptr;
    coder.encode("@", note);
    coder.encode("@@", animationRecord_, graphicDict_);
}

// Each version's path must consume exactly the values that version wrote, in the same order, or
// every later read, including those of subclasses, is out of step.
void Graphic::initWithCoder(kit::Unarchiver& coder) {
    const int v = coder.versionForClassName("Graphic");

    if (v < 4) identifier_ = nextCurrentGraphicIdentifier();
    else coder.decode("i", &identifier_);

    if (v < 2) {
        short flags = 0;
        coder.decode("ffffs", &bounds_.origin.x, &bounds_.origin.y, &bounds_.size.width, &bounds_.size.height,
                     &flags);
        // The unsigned cast keeps a short with its top bit set from spreading ones into higher
        // bits: -32768 becomes 0x8000, not 0xFFFF8000.
        gFlags_ = static_cast<std::uint16_t>(flags);
        linewidth_ = kUnsetLineWidth;
        if (gFlags_ & GFlags::linewidthSet) coder.decode("f", &linewidth_);
        // Stays 0 without graySet, which makes both colours black.
        float gray = 0;
        if (gFlags_ & GFlags::graySet) coder.decode("f", &gray);
        color_ = kit::Color::colorWithCalibratedWhite(gray, 1);
        borderColor_ = kit::Color::colorWithCalibratedWhite(gray, 1);
        xscale_ = yscale_ = 1;
    } else {
        if (v < 300) {
            short f1 = 0, f2 = 0;
            coder.decode("ffffss", &bounds_.origin.x, &bounds_.origin.y, &bounds_.size.width,
                         &bounds_.size.height, &f1, &f2);
            gFlags_ = TBSwapShortBitFields(static_cast<std::uint16_t>(f1));
            g2Flags_ = TBSwapShortBitFields(static_cast<std::uint16_t>(f2));
        } else {
            coder.decode("ffff", &bounds_.origin.x, &bounds_.origin.y, &bounds_.size.width, &bounds_.size.height);
            readGraphicFlags(coder);
        }
        linewidth_ = kUnsetLineWidth;
        if (gFlags_ & GFlags::linewidthSet) coder.decode("f", &linewidth_);
        if (g2Flags_ & G2Flags::rotationSet) coder.decode("f", &rotation_);
        auto readColor = [&coder, v]() -> kit::Ref<kit::Color> {
            if (v < 400) return kit::decodeNXColor(coder);
            kit::Ref<kit::Color> c = coder.decodeObjectOfClass<kit::Color>();
            return c ? c : kit::Color::black()->copy();
        };
        color_ = (g2Flags_ & G2Flags::colorSet) ? readColor() : kit::Color::black()->copy();
        borderColor_ = (g2Flags_ & G2Flags::borderColorSet) ? readColor() : kit::Color::black()->copy();
        xscale_ = 1;
        yscale_ = 1;
        if (g2Flags_ & G2Flags::xscaleSet) coder.decode("f", &xscale_);
        if (g2Flags_ & G2Flags::yscaleSet) coder.decode("f", &yscale_);
        if (g2Flags_ & G2Flags::layerNotZero) coder.decode("i", &layerNumber_);
    }
    // The bounds take in the line and the effects around what lies within the extent, so
    // any finite bounds stand as stored; a line width no graphic could have is refused.
    for (float f : {bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height})
        if (!std::isfinite(f)) coder.fail("a graphic's bounds are not finite (" + std::to_string(f) + ")");
    if (!std::isfinite(linewidth_) || std::fabs(linewidth_) > kMendableExtent)
        coder.fail("a line width out of range (" + std::to_string(linewidth_) + ")");

    // Version 315 is read as holding this record, versions 316 to 400 as lacking it.
    if (v == 315 || v > 400) {
        kit::Ref<HTMLRecord> record;
        coder.decode("@", &record);
        htmlRecord_ = record;
    }
    if (v > 419) {
        kit::Ref<kit::String> note;
        coder.decode("@", &note);
        setNote(note ? std::optional<std::string>(note->string()) : std::nullopt);
    }
    if (v > 420) {
        kit::Ref<AnimationRecord> animation;
        kit::Ref<kit::Dictionary> dict;
        coder.decode("@@", &animation, &dict);
        animationRecord_ = animation;
        // An empty dictionary is dropped, so a graphicDict_ set here has entries.
        graphicDict_ = dict && dict->count() ? dict : nullptr;
    }
    // Comes last, so that the outer bounds are worked out from the values just read.
    recalcOuterBounds();
}

// Writes the length, then that many characters without the closing zero: "abc" gives 3 and an
// array of type "[3c]". Null and the empty string both give a lone 0, which readUserDataPtr()
// turns into nullopt.
void Graphic::writeUserDataPtr(kit::Archiver& coder, const char* s) {
    int n = s ? static_cast<int>(std::strlen(s)) : 0;
    coder.encode("i", n);
    if (n) coder.encode("[" + std::to_string(n) + "c]", s);
}

std::optional<std::string> Graphic::readUserDataPtr(kit::Unarchiver& coder) {
    int n = 0;
    coder.decode("i", &n);
    if (n == 0) return std::nullopt;
    // Tested before the casts below, where -1 would turn into the largest size_t.
    if (n < 0) coder.fail("a negative length of user data (" + std::to_string(n) + ")");
    // The stored count must fit in what is left before anything is allocated.
    coder.checkCount(static_cast<std::size_t>(n), 1);
    // Given its full size first, because decode writes the n characters straight into it.
    std::string buf(static_cast<std::size_t>(n), '\0');
    coder.decode("[" + std::to_string(n) + "c]", buf.data());
    return buf;
}

}  // namespace pellum
