/*
 * Makes, converts, compares and archives colours held as a space, four component slots and an
 * alpha. The public factories apply the process-wide ignore-alpha flag and then go through one
 * private maker that clamps the values. The named colours, copies and colours decoded from the
 * older record call that maker directly, so the flag does not touch them. Reading the current
 * archive form fills the fields itself and refuses out-of-range values instead of clamping them.
 */
#include "platform/graphics/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kit {

KIT_DEFINE_ARCHIVABLE_CLASS(Color, Object, 1)

namespace {

// Consulted only while a colour is being made; changing it leaves existing colours as they are.
bool ignoringAlpha = false;

float unit(float v) {
    // Negated because a NaN fails every comparison: a plain v < 0 would let it through.
    if (!(v >= 0)) return 0;  // NaN too
    return v > 1 ? 1 : v;
}

// False for NaN as well, so the archive readers refuse it.
bool inUnitRange(float v) { return v >= 0 && v <= 1; }

}  // namespace

Color::Color() = default;

Ref<Color> Color::made(Space space, float c0, float c1, float c2, float c3, float a) {
    Ref<Color> c = make<Color>();
    c->space_ = space;
    c->c_[0] = unit(c0);
    c->c_[1] = unit(c1);
    c->c_[2] = unit(c2);
    c->c_[3] = unit(c3);
    c->alpha_ = unit(a);
    return c;
}

Ref<Color> Color::colorWithCalibratedRGB(float r, float g, float b, float a) {
    return made(Space::CalibratedRGB, r, g, b, 0, ignoringAlpha ? 1 : a);
}

Ref<Color> Color::colorWithCalibratedWhite(float w, float a) {
    return made(Space::CalibratedWhite, w, 0, 0, 0, ignoringAlpha ? 1 : a);
}

Ref<Color> Color::colorWithDeviceCMYK(float c, float m, float y, float k, float a) {
    return made(Space::DeviceCMYK, c, m, y, k, ignoringAlpha ? 1 : a);
}

// Named colours are shared: colours are immutable.
const Ref<Color>& Color::black() { static Ref<Color> c = made(Space::CalibratedWhite, 0, 0, 0, 0, 1); return c; }
const Ref<Color>& Color::white() { static Ref<Color> c = made(Space::CalibratedWhite, 1, 0, 0, 0, 1); return c; }
const Ref<Color>& Color::lightGray() { static Ref<Color> c = made(Space::CalibratedWhite, 2.0f / 3, 0, 0, 0, 1); return c; }
const Ref<Color>& Color::gray() { static Ref<Color> c = made(Space::CalibratedWhite, 0.5f, 0, 0, 0, 1); return c; }
const Ref<Color>& Color::darkGray() { static Ref<Color> c = made(Space::CalibratedWhite, 1.0f / 3, 0, 0, 0, 1); return c; }
const Ref<Color>& Color::blue() { static Ref<Color> c = made(Space::CalibratedRGB, 0, 0, 1, 0, 1); return c; }
const Ref<Color>& Color::red() { static Ref<Color> c = made(Space::CalibratedRGB, 1, 0, 0, 0, 1); return c; }
const Ref<Color>& Color::yellow() { static Ref<Color> c = made(Space::CalibratedRGB, 1, 1, 0, 0, 1); return c; }
// Transparent white-0 (black with alpha 0), whatever setIgnoresAlpha says.
const Ref<Color>& Color::clear() { static Ref<Color> c = made(Space::CalibratedWhite, 0, 0, 0, 0, 0); return c; }

void Color::setIgnoresAlpha(bool flag) { ignoringAlpha = flag; }
bool Color::ignoresAlpha() { return ignoringAlpha; }

int Color::componentCount() const {
    switch (space_) {
    case Space::CalibratedRGB: return 3;
    case Space::CalibratedWhite: return 1;
    case Space::DeviceCMYK: return 4;
    }
    return 1;
}

// Any of the pointers may be null. For CMYK, black is added to each ink and the sum capped at 1:
// (0.2, 0.5, 0, 0.6) gives red 1 - 0.8 = 0.2, green 1 - 1 = 0 and blue 1 - 0.6 = 0.4.
void Color::getRGB(float* r, float* g, float* b, float* a) const {
    float rr = 0, gg = 0, bb = 0;
    switch (space_) {
    case Space::CalibratedRGB:
        rr = c_[0], gg = c_[1], bb = c_[2];
        break;
    case Space::CalibratedWhite:
        rr = gg = bb = c_[0];
        break;
    case Space::DeviceCMYK:  // as PostScript's setcmykcolor converts
        rr = 1 - std::min(1.0f, c_[0] + c_[3]);
        gg = 1 - std::min(1.0f, c_[1] + c_[3]);
        bb = 1 - std::min(1.0f, c_[2] + c_[3]);
        break;
    }
    if (r) *r = rr;
    if (g) *g = gg;
    if (b) *b = bb;
    if (a) *a = alpha_;
}

// The largest RGB component, so a pure red is as bright as white; alpha plays no part.
float Color::brightness() const {
    float r, g, b;
    getRGB(&r, &g, &b);
    return std::max({r, g, b});
}

Ref<Color> Color::colorWithAlpha(float a) const {
    return made(space_, c_[0], c_[1], c_[2], c_[3], ignoringAlpha ? 1 : a);
}

// Passes alpha_ on without asking ignoringAlpha, otherwise the copy of a translucent colour could
// come out opaque and unequal.
Ref<Color> Color::copy() const { return made(space_, c_[0], c_[1], c_[2], c_[3], alpha_); }

bool Color::isEqual(const Object* other) const {
    if (other == this) return true;
    return equals(cast<Color>(const_cast<Object*>(other)));
}

// Exact comparison within one space: calibrated white 0 and RGB (0, 0, 0) draw alike but are not
// equal. A null colour equals nothing.
bool Color::equals(const Color* o) const {
    if (o == this) return true;
    if (!o || o->space_ != space_ || o->alpha_ != alpha_) return false;
    for (int i = 0; i < componentCount(); ++i)
        if (o->c_[i] != c_[i]) return false;
    return true;
}

std::string Color::description() const {
    // Indexed by the value of Space, so the order must follow the enum.
    static const char* names[] = {"CalibratedRGB", "CalibratedWhite", "DeviceCMYK"};
    std::string s = "<Color ";
    s += names[static_cast<int>(space_)];
    char buf[32];
    for (int i = 0; i < componentCount(); ++i) {
        std::snprintf(buf, sizeof buf, " %g", c_[i]);
        s += buf;
    }
    std::snprintf(buf, sizeof buf, " alpha %g>", alpha_);
    return s + buf;
}

// Space, the four component slots, alpha.
void Color::encodeWithCoder(Archiver& coder) const {
    // The format must stay in step with the one initWithCoder decodes.
    coder.encode("i[4f]f", static_cast<int>(space_), c_, alpha_);
}

void Color::initWithCoder(Unarchiver& coder) {
    int space = 0;
    float c[4] = {0, 0, 0, 0};
    float a = 1;
    coder.decode("i[4f]f", &space, &c, &a);
    if (space < 0 || space > 2) coder.fail("colour of unknown space " + std::to_string(space));
    // Set before the loop, since componentCount() there depends on it.
    space_ = static_cast<Space>(space);
    for (int i = 0; i < 4; ++i) {
        if (i >= componentCount()) c[i] = 0;  // slots the space does not use carry nothing
        else if (!inUnitRange(c[i])) coder.fail("colour component out of range");
    }
    if (!inUnitRange(a)) coder.fail("colour alpha out of range");
    std::copy(std::begin(c), std::end(c), c_);
    alpha_ = a;
}

// The older record: red, green, blue, alpha. A grey comes back as calibrated white.
void encodeNXColor(Archiver& coder, const Color* color) {
    // A null colour is written as these defaults, opaque black.
    float r = 0, g = 0, b = 0, a = 1;
    if (color) color->getRGB(&r, &g, &b, &a);
    coder.encode("ffff", r, g, b, a);
}

// The record holds no space, so it is chosen from the values: (0.5, 0.5, 0.5, 0.3) becomes white
// 0.5 with alpha 0.3, and a colour written from CMYK comes back as RGB or white.
Ref<Color> decodeNXColor(Unarchiver& coder) {
    float v[4];
    coder.decode("ffff", &v[0], &v[1], &v[2], &v[3]);
    for (float x : v)
        if (!inUnitRange(x)) coder.fail("old colour record with a component out of range");
    // Read colours keep their alpha: reading loses nothing.
    if (v[0] == v[1] && v[1] == v[2]) return Color::made(Color::Space::CalibratedWhite, v[0], 0, 0, 0, v[3]);
    return Color::made(Color::Space::CalibratedRGB, v[0], v[1], v[2], 0, v[3]);
}

}  // namespace kit
