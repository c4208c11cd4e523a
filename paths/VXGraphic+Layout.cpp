// VXGraphic: measuring the text from the font's glyph boxes and advances, the drawing
// rectangle, the extent of every effect (copyRect) and the bounds that follow.
#include <cmath>
#include <cstdio>

#include "paths/VXGraphic.h"

namespace pellum {

namespace {

// Measures the text and works out how much room it takes with its effect, outline, skew, shadow
// and copies. Glyph boxes and advances give the plain size; getEffectedSize turns that into the
// drawing rectangle, and getCopyRect into the full extent in copyRect_. The methods that fix up
// the rectangles then carry that extent into bounds_ and outerBounds_. getDrawRect resizes
// drawRect_ about its present centre, so drawRect_ has to be placed before it is called.
constexpr float kRad = 0.017453292f;

// Direction of (x, y); the vertical directions when x is 0.
float direction(float x, float y) {
    if (x == 0) return y >= 0 ? float(M_PI / 2) : float(-M_PI / 2);
    return std::atan2(y, x);
}

// A zero divisor gives 0, so a zero scale cannot put infinities into the rectangles.
float over(float a, float b) { return b != 0 ? a / b : 0; }

}  // namespace

// Leaves out the graphic's kerning; callers add kernTotal() themselves.
float VXGraphic::widthOf(const std::string& ch) const { return font_ ? font_->advance(ch).x : 0; }

// The value for above is the height of the tallest whole box, not its reach over the baseline. A
// glyph box at y -3 with height 10 gives below 3 and above 10. Neither drops under 0, and both are
// 0 without a font.
void VXGraphic::getLowestTallest(float* below, float* above) const {
    float lo = 0, hi = 0;
    if (!font_) {
        std::fputs("Font is nil in getLowest:tallest:!\n", stderr);
    } else {
        for (auto it = seqs_.rbegin(); it != seqs_.rend(); ++it) {
            kit::Rect r = font_->boundingRectForCharacter(it->utf8);
            hi = std::max(hi, r.size.height);
            lo = std::max(lo, -r.origin.y);
        }
    }
    if (below) *below = lo;
    if (above) *above = hi;
}

// Left is negative when the ink starts before the origin; right is positive when it passes the
// advance. A box from -1 to 8 with an advance of 7 gives -1 and 1. A glyph without ink, such as a
// space, gives 0 for both.
void VXGraphic::getBBoxOffsetsForChar(float* left, float* right, const std::string& ch) const {
    float l = 0, r = 0;
    if (font_) {
        kit::Rect b = font_->boundingRectForCharacter(ch);
        if (b.size.width != 0) {
            l = b.origin.x;
            r = b.origin.x + b.size.width - widthOf(ch);
        }
    }
    if (left) *left = l;
    if (right) *right = r;
}

// Rounds the size up to whole units and finds the baseline shift that centres the text on 0. With
// above 10 and below 3, the height is 13, and 6.5 - 3 rounds down to 3, so yOff is -3.
void VXGraphic::getXYAboveBelowYOff(float* x, float* y, float* above, float* below, float* yOff) const {
    float lo, hi;
    getLowestTallest(&lo, &hi);
    const float xw = std::ceil(widthOf(string_) + kernTotal());
    const float yh = std::ceil(hi + lo);
    if (x) *x = xw;
    if (y) *y = yh;
    if (above) *above = hi;
    if (below) *below = lo;
    if (yOff) *yOff = -std::floor(yh / 2 - lo);
}

float VXGraphic::baseline() const {
    float lo;
    getLowestTallest(&lo, nullptr);
    return lo;
}

namespace {
// Grows the width by the overhang of the first and last glyphs; answers the growth.
float overhang(const VXGraphic& g) {
    if (g.sequences().empty()) return 0;
    float l, r, l2, r2;
    g.getBBoxOffsetsForChar(&l, &r2, g.sequences().front().utf8);
    g.getBBoxOffsetsForChar(&l2, &r, g.sequences().back().utf8);
    // The lesser offset counts twice, leaving room for it at both ends: l -1.5 and r 0.5 give 3.
    if (l < 0 || r < 0) return 2 * std::fabs(std::min(l, r));
    return 0;
}
}  // namespace

// For empty text just the size is written, as zero; capHeight and adjust keep what the caller put
// there, so callers should preset them.
bool VXGraphic::getBasicSizeCapHeightAndAdjust(kit::Size* size, float* capHeight, float* adjust) const {
    if (string_.empty()) {
        if (size) *size = {0, 0};
        return false;
    }
    float lo, hi;
    getLowestTallest(&lo, &hi);
    const float a = overhang(*this);
    if (size) *size = {widthOf(string_) + kernTotal() + a, lo + hi};
    if (capHeight) *capHeight = hi;
    if (adjust) *adjust = a;
    return true;
}

// Size of the drawing before scale, rotation, outline and shadow are counted.
void VXGraphic::getEffectedSize(kit::Size* size) const {
    kit::Size s;
    float cap = 0, adjust = 0;
    getBasicSizeCapHeightAndAdjust(&s, &cap, &adjust);
    const float fs = fontSize();
    switch (effect_) {
    case 1: {
        // The line may point any way from the centre, so the side is twice its diagonal: 30 by 40
        // gives 100.
        float d = 2 * std::sqrt(s.width * s.width + s.height * s.height);
        s = {d, d};
        break;
    }
    case 2: {
        // The default radius makes the circumference equal to the text width, so a width of 62.8
        // gives about 10; cap is added for the letters standing outside.
        float r = (useDefaultRadius() ? s.width / 6.2831855f : radius_) + cap;
        s = {2 * r, 2 * r};
        break;
    }
    case 3:
    case 4: {
        // Half a circle carries the text here, hence the division by pi rather than by two pi.
        float r = (useDefaultRadius() ? s.width / 3.1415927f : radius_) + cap;
        s = {2 * r, fs * 0.1f + r + adjust};
        break;
    }
    default: break;
    }
    if (size) *size = s;
}

void VXGraphic::getDrawRect() {
    kit::Size s;
    getEffectedSize(&s);
    const float cx = drawRect_.midX(), cy = drawRect_.midY();
    drawRect_ = {cx - s.width / 2, cy - s.height / 2, s.width, s.height};
}

// Bounds without a size first take that of the copy rectangle. Then drawRect_ borrows bounds_ for
// its centre, which getDrawRect keeps.
void VXGraphic::getDrawRectFromScratch() {
    if (bounds_.size.width == 0 && bounds_.size.height == 0) {
        getCopyRect();
        bounds_.size = copyRect_.size;
    }
    drawRect_ = bounds_;
    getDrawRect();
}

// A drawRect_ without a size is built from bounds_, whose origin stays. Otherwise drawRect_ leads,
// and bounds_ is centred on it.
void VXGraphic::fixUpRects() {
    if (drawRect_.size.width == 0 && drawRect_.size.height == 0) {
        getDrawRectFromScratch();
    } else {
        getDrawRect();
        getCopyRect();
        bounds_.origin = {drawRect_.midX() - copyRect_.size.width / 2, drawRect_.midY() - copyRect_.size.height / 2};
    }
    bounds_.size = copyRect_.size;
    outerBounds_ = bounds_;
}

// Resizes the graphic about its centre. Going from 101 to 61 wide, the halves are 50 and 30, so
// the origin moves right by 20. Rounding the halves down keeps a whole origin whole unless extra
// precision is on.
void VXGraphic::getReadyToDisplay() {
    const bool precise = extraPrecise();
    auto half = [precise](float v) { return precise ? v / 2 : std::floor(v / 2); };
    const float ow = half(bounds_.size.width), oh = half(bounds_.size.height);
    getDrawRect();
    getCopyRect();
    bounds_.size = copyRect_.size;
    bounds_.origin.x += ow - half(bounds_.size.width);
    bounds_.origin.y += oh - half(bounds_.size.height);
    outerBounds_ = bounds_;
}

// Grows R by how far the skew pushes the parts above and below the baseline. At angle 0 with skx
// 0.5, sky 1, cap 10, desc 3 and scales of 1, e1 is 5 and e2 1.5. The width grows by 8.5 and the
// left edge moves by 2.5, both with the margin of 1 a side.
void VXGraphic::getSkewRectForAngleCapHeightYoffset(kit::Rect* R, float skx, float sky, float angle, float cap,
                                                    float desc) const {
    if (!R) return;
    const float a = angle * kRad;
    const float delta = direction(skx, sky) - a;
    const float k = std::fabs(std::cos(a) * skx) + std::fabs(std::sin(a) * sky);
    const float e1 = k * xscale_ * cap, e2 = k * xscale_ * desc;
    float fc, fd;
    if (sky > 0) {
        // A sky of 1 means unchanged height, which R already holds, so just the excess over 1
        // counts.
        const float m = std::fabs(std::sin(a) * skx) + std::fabs((sky - 1) * std::cos(a));
        fc = m * yscale_ * cap;
        fd = m * yscale_ * desc;
    } else {
        const float m = std::fabs(std::sin(a) * skx) + std::fabs(sky * std::cos(a));
        // Without a positive sky the text hangs the other way up, so the parts above and below the
        // baseline change places.
        fc = m * yscale_ * desc;
        fd = m * yscale_ * cap;
    }
    // The lean decides which part sticks out at the left; the size takes both parts in any case.
    R->origin.x -= (std::cos(delta) < 0 ? e1 : e2) + 1;
    if (sky > 0) R->origin.y -= 1 + (std::sin(delta) < 0 ? fd : fc);
    else R->origin.y -= 1 + (std::sin(delta) > 0 ? fd : fc);
    R->size.width += e1 + e2 + 2;
    R->size.height += fc + fd + 2;
}

// Finds the extent of the text with all its copies and effects. Empty text leaves copyRect_ as it
// was, so callers then go on with the earlier size.
void VXGraphic::getCopyRect() {
    if (string_.empty()) return;
    const bool precise = extraPrecise();
    float below, above;
    getLowestTallest(&below, &above);
    const float fs = fontSize();
    const int n = useMultiple() ? numCopies_ : 1;
    // Divided by the scale because the result is scaled later: a deltaX_ of 10 at xscale_ 2
    // becomes 5 here and 10 again in the end.
    const float dx = useMultiple() ? over(deltaX_, xscale_) : 0;
    const float dy = useMultiple() ? over(deltaY_, yscale_) : 0;
    // 1.
    const float skx = useSkew() ? -xShear_ : 0, sky = useSkew() ? yShear_ : 1;
    float H = below + above;
    const float adjust = overhang(*this);
    float W = widthOf(string_) + kernTotal() + adjust;
    // 2.
    if (useOutline()) {
        // Added on each side: below and above grow by o, and W and H by 2 * o, so H stays equal to
        // below + above.
        const float o = useNeon() ? outEndWidth_ : outWidth_;
        below += o;
        above += o;
        W += 2 * o;
        H += 2 * o;
    }
    const float spanX = std::fabs(dx * float(n - 1)), spanY = std::fabs(dy * float(n - 1));
    // Letters around a circle lean in every direction, so the skew widens all four sides alike.
    // With skx 0.5, sky 1 and above 20, each side gets 10.
    auto circleSkew = [&](kit::Rect& q, bool outside) {
        if (!useSkew()) return;
        float e;
        if (sky > 1) e = std::sqrt(skx * skx + (sky - 1) * (sky - 1)) * above;
        else if (outside) e = sky < 0 ? std::sqrt(skx * skx + sky * sky) * above : std::fabs(skx * above);
        else if (sky < -1) e = std::sqrt(skx * skx + (1 + sky) * (1 + sky)) * above;
        else e = std::fabs(skx * above);
        q = kit::insetRect(q, -e, -e);
    };
    const float rot = rotation_ * kRad;
    const bool turned = std::fabs(rotation_) > 1;
    kit::Rect q;

    if (effect_ == 0) {
        // The box around the turned text: 100 by 20 at 90 degrees becomes 20 by 100. Scale is
        // applied after the turn.
        const float ew = (std::fabs(W * std::cos(rot)) + std::fabs(H * std::sin(rot))) * xscale_;
        const float eh = (std::fabs(W * std::sin(rot)) + std::fabs(H * std::cos(rot))) * yscale_;
        const float vx = dx * xscale_, vy = dy * yscale_;
        const float L = std::sqrt(vx * vx + vy * vy) * float(n - 1);
        const float phi = direction(vx, vy);
        const float sx = L * std::cos(phi + rot), sy = L * std::sin(phi + rot);
        // The last copy lies at (sx, sy), and the origin moves just for negative offsets. With sx
        // -30 the left edge is -31 and the width ew + 32, the margin of 1 a side included.
        q = {std::min(sx, 0.0f) - 1, std::min(sy, 0.0f) - 1, ew + std::fabs(sx) + 2, eh + std::fabs(sy) + 2};
        if (useSkew()) getSkewRectForAngleCapHeightYoffset(&q, skx, sky, rotation_, above, below);
        if (useShadow()) {
            float s = -shadX_, t = shadY_;
            bool flip = false;
            if (useSkew()) {
                float t2;
                float kx = skx;
                if (sky > 1) {
                    // The shadow falls from letters that are already skewed, so what each has over
                    // 1 adds up: t 1.5 and sky 2 give 2.5.
                    t2 = t > 0 ? (t - 1) + sky : 1 - sky + t;
                } else {
                    t2 = sky;
                    if (sky < 0) {
                        kx = -kx;
                        flip = true;
                        t2 = t;
                        if (sky < -1 && t < 0) t2 = (t + 1) + sky;
                    }
                }
                t = t2;
                // Leans to the same side add up, 0.5 and 0.3 to 0.8; opposite ones are not set
                // against each other, which would make the rectangle too small.
                if ((s < 0 && kx < 0) || (s > 0 && kx > 0)) s += kx;
            }
            const float o = useShadowOffset() ? shadOff_ : 0;
            // The offset runs at right angles to the baseline: at rotation 0, ox is about 0 and oy
            // is -o * yscale_.
            const float ox = std::cos(rot - float(M_PI / 2)) * o * xscale_;
            const float oy = std::sin(rot - float(M_PI / 2)) * o * yscale_;
            const float psi = direction(s, t) + (flip ? float(M_PI) : 0) - rot;
            const float k = std::fabs(std::cos(rot) * s) + std::fabs(std::sin(rot) * t);
            const float e1 = k * xscale_ * above, e2 = k * xscale_ * below;
            const float m = t > 0 ? std::fabs(std::sin(rot) * s) + std::fabs((t - 1) * std::cos(rot))
                                  : std::fabs(std::sin(rot) * s) + std::fabs(t * std::cos(rot));
            const float f1 = m * yscale_ * above, f2 = m * yscale_ * below;
            q.origin.x -= std::cos(psi) < 0 ? e1 : e2;
            if (t > 0) q.origin.y -= std::sin(psi) < 0 ? f2 : f1;
            else q.origin.y -= std::sin(psi) > 0 ? f1 : f2;
            if (ox < 0) q.origin.x += ox;
            if (oy < 0) q.origin.y += oy;
            q.size.width += std::fabs(ox) + e1 + e2;
            q.size.height += std::fabs(oy) + f1 + f2;
            // Half of what the shadow added, back in unscaled units, signed against the shadow's
            // side. An added width of 20 at xscale_ 2 with shadX_ 0.5 and no skew gives -5. Turned
            // text gets no shift.
            if (rotation_ == 0) {
                float tx = over((std::fabs(ox) + e1 + e2), xscale_) / 2;
                float ty = over((std::fabs(oy) + f1 + f2), yscale_) / 2;
                if (useSkew()) {
                    tx /= 2;
                    ty /= 2;
                }
                if (shadX_ >= 0) tx = -tx;
                if (!(shadY_ > 0)) ty = -ty;
                translate_ = {tx, ty};
            } else {
                translate_ = {0, 0};
            }
        }
        // The origin is relative to the unplaced text here, while the effects below centre
        // copyRect_ on bounds_.
        copyRect_ = precise ? q : kit::integralRect(q);
        return;
    }

    if (effect_ == 1) {
        // Built without the outline that W has gained, since the outline enters as the margin g
        // below.
        float bw = widthOf(string_) + kernTotal() + adjust;
        q = {0, 0, bw, above};
        if (useSkew()) {
            getSkewedRectOfIntoSkewXSkewY(q, &q, xShear_, yShear_);
            q.origin = {0, 0};
        }
        if (useShadow()) {
            const float o = useShadowOffset() ? shadOff_ : 0;
            kit::Rect sh;
            getSkewedRectOfIntoSkewXSkewY(q, &sh, shadX_, shadY_);
            q = kit::unionRect(q, sh);
            translate_ = {0, 0};
            q.size.width += 2 * std::fabs(o);
            q.size.height += 2 * std::fabs(o);
        }
        float g = 2;
        if (useOutline() && !useNeon()) g = std::ceil(std::max(2.0f, outWidth_));
        else if (useOutline()) g = std::ceil(std::max({2.0f, outWidth_, outEndWidth_}));
        q = kit::insetRect(q, -g, -g);
        if (useMultiple()) {
            const float ex = over(deltaX_, xscale_) * float(numCopies_), ey = over(deltaY_, yscale_) * float(numCopies_);
            if (ex < 0) q.origin.x += ex;
            q.size.width += std::fabs(ex);
            if (ey < 0) q.origin.y += ey;
            q.size.height += std::fabs(ey);
        }
        // The line may point any way from the centre, so its diagonal is the radius and the result
        // a square: 60 by 80 gives 200 a side.
        const float R = std::sqrt(q.size.width * q.size.width + q.size.height * q.size.height);
        q.size = {2 * R, 2 * R};
    } else if (effect_ == 2) {
        float rho = useDefaultRadius() ? W / 6.2831855f : radius_;
        if (useShadow()) {
            // A shadow lengthens the radius, as it can point outward anywhere on the circle; at a
            // shadY_ of 0 or less it adds nothing here.
            if (shadY_ > 1) rho += std::sqrt(shadX_ * shadX_ + (shadY_ - 1) * (shadY_ - 1)) * above;
            else if (shadY_ > 0) rho += std::fabs(shadX_ * above);
            if (useShadowOffset() && shadOff_ > 0) rho += shadOff_;
        }
        const float D = 2 * (rho + above);
        float x = (bounds_.size.width - D) / 2, y = (bounds_.size.height - D) / 2;
        if (dx < 0) x -= spanX;
        if (dy < 0) y -= spanY;
        q = {x - 1, y - 1, spanX + D + 2, spanY + D + 2};
        circleSkew(q, false);
    } else if (effect_ == 3 || effect_ == 4) {
        float rho = useDefaultRadius() ? W / 3.1415927f : radius_;
        if (useShadow()) {
            if (shadY_ > 1) rho += std::sqrt(shadX_ * shadX_ + (shadY_ - 1) * (shadY_ - 1)) * fs;
            else if (shadY_ >= -1) rho += std::fabs(fs * shadX_);
            else if (effect_ == 3) rho += std::sqrt(shadX_ * shadX_ + (1 + shadY_) * (1 + shadY_)) * fs;
            else rho += std::sqrt(shadX_ * shadX_ + shadY_ * shadY_) * fs;
        }
        if (effect_ == 3) {
            if (useShadow() && useShadowOffset() && shadOff_ > 0) rho += shadOff_;
            rho += above;
            float hgt = fs * 0.1f + rho + adjust;
            if (useShadow() && useShadowOffset() && shadOff_ > 0) hgt += std::fabs(shadY_) * 0.05f * fs + shadOff_;
            // A turned half circle also needs the room of its other half; y moves back by half the
            // doubled height below.
            if (turned) hgt *= 2;
            const float w = spanX + 2 * rho, h = spanY + hgt;
            const float x = dx >= 0 ? 0 : -spanX;
            float y = fs * 0.1f + adjust - (dy > 0 ? spanY : h);
            if (turned) y += hgt / 2;
            q = {x - 1, y - 1, w + 2, h + 2};
            circleSkew(q, false);
        } else {
            // Here a negative offset adds to the radius, -4 making it 4 longer, whereas effect 3
            // grows with a positive one.
            if (useShadow() && useShadowOffset() && shadOff_ < 0) rho -= shadOff_;
            const float H2 = rho + H, D = 2 * H2;
            float hgt = fs * 0.1f + H2 + adjust;
            if (turned) hgt *= 2;
            kit::Size e;
            getEffectedSize(&e);
            float x = (e.width - D) / 2, y = (e.height - rho - above) / 2;
            if (dx < 0) x -= spanX;
            if (dy < 0) y -= spanY;
            y -= fs * 0.1f + adjust;
            if (turned) y -= hgt / 2;
            q = {x - 1, y - 1, spanX + D + 2, spanY + hgt + 2};
            circleSkew(q, true);
        }
    } else {
        return;
    }
    // Final step: scale and rotation about the centre, centred on the bounds.
    float cx = q.midX(), cy = q.midY();
    transformRect(&q, xscale_, yscale_, rotation_, 0, 0, 0, 1, &cx, &cy, false, false, false);
    if (!precise) q = kit::integralRect(q);
    // The position comes from bounds_; just the size of q is carried over.
    copyRect_.size = q.size;
    copyRect_.origin = {bounds_.midX() - q.size.width / 2, bounds_.midY() - q.size.height / 2};
    // Centring can bring back halves, so the edges are rounded outward again: 21 wide about 50
    // runs from 39.5 to 60.5 and becomes 39 to 61.
    if (!precise) copyRect_ = kit::integralRect(copyRect_);
}

// Moves the scale into the font size. The greater scale wins unless it is 1, then the lesser: 2
// and 3 turn 12 points into 36, while 1 and 0.5 turn them into 6. Uneven scales lose their
// proportion.
void VXGraphic::unscale(const GraphicCanvas* view) {
    (void)view;
    if (xscale_ == 1 && yscale_ == 1) return;
    float s = std::max(xscale_, yscale_);
    if (s == 1) s = std::min(xscale_, yscale_);
    xscale_ = yscale_ = 1;
    float size = fontSize() * s;
    getNewFontSize(&size);
    getReadyToDisplay();
    setMustResizeCache(true);
}

}  // namespace pellum
