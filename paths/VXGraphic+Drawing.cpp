// VXGraphic: the transforms, the kerned show and outline primitives, and emitPS, which draws
// the text with its copies, shadow, fills, outline or neon strokes, background box, rose
// and circle layouts.
#include <array>
#include <cmath>

#include "model/DefaultsAccess.h"
#include "model/DrawStatus.h"
#include "paths/StepInterpolation.h"
#include "paths/VXGraphic.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

namespace {

// Draws a text graphic through the current PostScript context. emitPS gathers the colours and
// widths of every step in a CopyPaint, applies the transforms so that the origin lies at the
// centre of the box, and then lays the text out as a line, a rose or characters on a circle. Each
// layout hands paintCopy its own callbacks for showing, outlining and step filling, and paintCopy
// decides which of them a copy needs. Copies are painted from the last index down to 0, with the
// origin moved after each, so copy 0 ends up in front.
constexpr float kDeg = 57.29578f;

// A zero scale gives a zero offset instead of a division by zero.
float over(float a, float b) { return b != 0 ? a / b : 0; }

void setColor(kit::PSContext* ctx, const kit::Color* c) { ctx->setColor(c ? c : kit::Color::black().get()); }

// Starts from n empty references, so an entry the filler leaves unwritten stays null and setColor
// paints it black. A negative count gives an empty array.
void fillColors(std::vector<kit::Ref<kit::Color>>& a, int n, const kit::Color* s, const kit::Color* e, int method) {
    a.assign(std::size_t(std::max(n, 0)), nullptr);
    MetaGraphic::fillStepColors(a.data(), n, s, e, method);
}

}  // namespace

// The paint values that emitPS works out once for all the copies. C holds one text colour per
// copy, F the fill steps, NC and NW the colour and width of each of the k outline strokes, and RC
// one colour per rose copy. F and RC stay empty when there is no fill or no rose.
struct VXGraphic::CopyPaint {
    int n = 1;  // copies
    int k = 1;  // outline strokes
    bool protect = false;
    std::vector<kit::Ref<kit::Color>> C, F, NC, RC;
    std::vector<float> NW;
};

// ---- Transforms ------------------------------------------------------------------------------------

void VXGraphic::doTransforms(float n) {
    (void)n;
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    const float w = bounds_.size.width, h = bounds_.size.height;
    // Uncached or off-screen drawing moves to the box's place on the page; cached drawing on
    // screen keeps the box's corner as its origin.
    if (dontCache() || !ctx->isDrawingToScreen()) ctx->translate(bounds_.origin.x, bounds_.origin.y);
    if (hFlip()) kit::PSfliph(w);
    if (vFlip()) kit::PSflipv(h);
    // From here the origin is the centre of the box, so the rotation, scale and shear that follow
    // turn about the middle. The half-width offsets in drawPath and emitPS count on it.
    ctx->translate(w / 2, h / 2);
    if (rotation_ != 0) ctx->rotate(rotation_);
    if (xscale_ != 1 || yscale_ != 1) ctx->scale(xscale_, yscale_);
    if (useSkew()) kit::PSshear(xShear_, yShear_);
    if (useShadow() && effect_ == 0) ctx->translate(translate_.x, translate_.y);
}

void VXGraphic::inverseTransforms(float n) {
    (void)n;
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    const float w = bounds_.size.width, h = bounds_.size.height;
    if (useShadow() && effect_ == 0) ctx->translate(-translate_.x, -translate_.y);
    // A scale of zero has no reciprocal, so this step is passed over.
    if ((xscale_ != 1 || yscale_ != 1) && xscale_ != 0 && yscale_ != 0) ctx->scale(1 / xscale_, 1 / yscale_);
    if (rotation_ != 0) ctx->rotate(-rotation_);
    ctx->translate(-w / 2, -h / 2);
    if (vFlip()) kit::PSflipv(h);
    if (hFlip()) kit::PSfliph(w);
    if (dontCache()) ctx->translate(-bounds_.origin.x, -bounds_.origin.y);
}

// ---- Primitives -------------------------------------------------------------------------------------

namespace {
// The text at the current point: each sequence after a relative move of its kerning value,
// or the whole text at once without kerning.
template <class Op>
void kerned(VXGraphic& g, const std::vector<float>* kern, std::string& cbuf, Op op) {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || g.string().empty()) return;
    if (!g.useKern() || !kern) {
        op(ctx, g.string());
        return;
    }
    for (const VXGraphic::Sequence& s : g.sequences()) {
        cbuf = s.utf8;
        // Showing a sequence or taking its outline advances the current point by its width, so the
        // kerning moves add up along the line.
        ctx->rmoveto(g.kernForWhere(s.start), 0);
        op(ctx, s.utf8);
    }
}
}  // namespace

void VXGraphic::kernShow() {
    kerned(*this, kernArray(), cbuf_, [](kit::PSContext* ctx, const std::string& t) { ctx->show(t); });
}

void VXGraphic::kernCharpathAndFill(bool flag) {
    // Appends the glyph outlines to the current path and paints nothing; the caller strokes or
    // fills. The flag goes to charpath, where true asks for outlines fit for filling or clipping
    // and false for outlines to be stroked.
    kerned(*this, kernArray(), cbuf_, [flag](kit::PSContext* ctx, const std::string& t) { ctx->charpath(t, flag); });
}

void VXGraphic::drawPath() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || !font_) return;
    float xw, yh, above, below, yOff;
    getXYAboveBelowYOff(&xw, &yh, &above, &below, &yOff);
    // Begins half the text width left of the origin, so the caller needs the origin at the centre
    // of the text.
    ctx->moveto(-xw / 2, yOff);
    ctx->setfont(font_);
    kernCharpathAndFill(false);
}

void VXGraphic::drawPathAndStroke() {
    drawPath();
    if (kit::PSContext* ctx = kit::PSContext::current()) ctx->stroke();
}

void VXGraphic::drawPathAndFill() {
    drawPath();
    if (kit::PSContext* ctx = kit::PSContext::current()) ctx->fill();
}

// ---- One copy ---------------------------------------------------------------------------------------

void VXGraphic::paintCopy(const CopyPaint& p, int i, const kit::Color* plainColor, const std::function<void()>& show,
                          const std::function<void(bool)>& path, const std::function<void()>& fillRect) {
    // Fills come first and outline strokes after them, so the strokes lie over the edges of the
    // fill. Index i counts from the front: copy 0 is the one that the top-copy options single out.
    kit::PSContext* ctx = kit::PSContext::current();
    if (!useOutline() && !useFill()) {
        setColor(ctx, plainColor);
        show();
        return;
    }
    bool filled = false;
    if (useFill() && (i == 0 || !fillTopCopy())) {
        if (!usePattern()) {
            if (!p.F.empty()) fillRect();
        } else {
            ctx->gsave();
            if (overSample()) setAntiAliasOff();
            setPatternNamed(patternName());
            if (overSample()) setAntiAliasOn();
            ctx->newpath();
            path(true);
            ctx->fill();
            ctx->grestore();
        }
        // Set even when there were no step colours, so a copy with a fill is not shown again as
        // plain text below.
        filled = true;
    }
    // The plain fill goes to a single copy: the rearmost with neon, which is painted first,
    // otherwise the front one. emitPS gives that same index the text colour when it sets up the
    // copies.
    if (fillIfNeeded() && !useFill() && i == (useNeon() ? p.n - 1 : 0)) {
        setColor(ctx, plainColor);
        ctx->newpath();
        path(true);
        ctx->fill();
    }
    if (useOutline() && (!outlineTopCopy() || i == 0)) {
        // Runs downwards so that stroke 0 lands on top: with widths 1, 3 and 5, the 5 goes down
        // first and the narrower ones leave its rim showing.
        for (int j = p.k - 1; j >= 0; --j) {
            // In protected mode the first stroke painted keeps its antialiasing and the later ones
            // are drawn without it. It is switched back on after the loop.
            if (p.protect && p.k > 1 && j == p.k - 2) setAntiAliasOff();
            ctx->setlinewidth(p.NW[std::size_t(j)]);
            setColor(ctx, p.NC[std::size_t(j)].get());
            ctx->newpath();
            path(false);
            ctx->stroke();
        }
        if (p.protect && p.k > 1) setAntiAliasOn();
    } else if (!filled) {
        // Reached by copies behind a fill or outline that is limited to the top copy; without this
        // they would not appear.
        setColor(ctx, plainColor);
        show();
    }
}

bool VXGraphic::prepareToDrawOnThreads() {
    // Drawn from its text (the reduced forms too), it lays glyphs out: the main thread's.
    if (dontCache() || DrawStatus == 1 || (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum))) return false;
    // Readies the cache on the calling thread first, so the answer tells whether there is an image
    // that other threads can draw from.
    readyOwnCache();
    return ownCacheIsReady();
}

// Shares the exclusions of prepareToDrawOnThreads and adds patterns, but answers true while the
// image still has to be made.
bool VXGraphic::readiesOnBandThread() const {
    // A current image needs no readying: the bands only composite it.
    return !dontCache() && !usePattern() && DrawStatus != 1 && !(isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum)) &&
           !ownCacheIsReady();
}

// ---- emitPS ------------------------------------------------------------------------------------------

void VXGraphic::emitPS() {
    kit::PSContext* ctx = kit::PSContext::current();
    // Leaves before seqs_.front() and seqs_.back() are used further down, which need at least one
    // sequence.
    if (!ctx || string_.empty() || !font_) return;
    CopyPaint p;
    // 1.
    const float so = useShadowOffset() ? shadOff_ : 0;
    p.protect = overSample() && TBGetDefaultBoolValue("ProtectedAntialias");
    // 2. Copies.
    float dx = 0, dy = 0;
    if (useMultiple()) {
        p.n = numCopies_;
        if (p.n < 1) return;
        // The scale set in doTransforms will multiply these offsets, so it is divided out here: a
        // delta of 10 at scale 2 becomes 5 and is drawn as 10 again.
        dx = over(deltaX_, xscale_);
        dy = over(deltaY_, yscale_);
        fillColors(p.C, p.n, multipleStartColor_.get(), multipleEndColor_.get(), multipleStepMethod_);
        if (useOutline() && fillIfNeeded() && !useFill() && !outlineTopCopy())
            p.C[std::size_t(useNeon() ? p.n - 1 : 0)] = textColor_;
    } else {
        p.C = {textColor_};
    }
    // Half the number of gaps between copies, used to centre the group. With 3 copies c is 1, so
    // they lie at +dx, 0 and -dx.
    const float c = float(p.n - 1) / 2;
    // 3.
    if (useFill()) fillColors(p.F, numFillSteps_, fillStartColor_.get(), fillEndColor_.get(), fillMethod_);
    // 4.
    if (!useNeon()) {
        p.NC = {outColor_};
        p.NW = {outWidth_};
    } else {
        // A negative count becomes 0, which leaves the stroke arrays empty and the stroke loop in
        // paintCopy without a pass.
        p.k = std::max(outlineNeonNumber_, 0);
        fillColors(p.NC, p.k, outColor_.get(), outEndColor_.get(), outlineNeonStepMethod_);
        p.NW.assign(std::size_t(p.k), 0);
        if (p.k > 0) fillFloatArray(p.NW.data(), p.k, outWidth_, outEndWidth_, 0);
    }
    // 5. A rose with fewer than one copy draws nothing.
    if (effect_ == 1) {
        // Returns before the graphics state is saved, so there is nothing to restore.
        if (numRoseCopies_ < 1) return;
        fillColors(p.RC, numRoseCopies_, roseStartColor_.get(), roseEndColor_.get(), roseStepMethod_);
    }
    // 6.
    float xw, yh, above, below, yOff;
    getXYAboveBelowYOff(&xw, &yh, &above, &below, &yOff);
    float lf = 0, rl = 0, unused;
    // lf and rl are the blank margins before the first and after the last character; the circle
    // layouts take them off the text length.
    getBBoxOffsetsForChar(&lf, &unused, seqs_.front().utf8);
    getBBoxOffsetsForChar(&unused, &rl, seqs_.back().utf8);
    // Each character's width, asked of the font once for all the copies.
    std::vector<float> widths(seqs_.size());
    for (std::size_t s = 0; s < seqs_.size(); ++s) widths[s] = widthOf(seqs_[s].utf8);
    // 7.
    ctx->gsave();
    ctx->setfont(font_);
    doTransforms();
    // 8.
    if (useBgColor()) {
        const float bw = drawRect_.size.width + 4, bh = drawRect_.size.height + 4;
        setColor(ctx, bgColor_.get());
        ctx->rectfill(-bw / 2, -bh / 2, bw, bh + 2.5f);
    }
    // The shadow belongs to one copy. The origin is at the rearmost copy when beginShadow runs, so
    // 0 leaves it there and n - 1 moves it to the front one.
    const int u = shadowTopCopy() ? p.n - 1 : 0;
    auto beginShadow = [&] {
        // This saved state stays open on return; whoever calls beginShadow has to restore it after
        // drawing.
        ctx->gsave();
        ctx->translate(-float(u) * dx, -float(u) * dy);
        setColor(ctx, shadColor_.get());
        kit::PSshear(shadX_, shadY_);
    };
    // Whole-text show and outline from the origin; the per-character step fill.
    auto showText = [&] {
        ctx->moveto(0, 0);
        kernShow();
    };
    auto textPath = [&](bool flag) {
        ctx->moveto(0, 0);
        kernCharpathAndFill(flag);
    };
    auto stepFillText = [&] {
        float x = kernForWhere(0);
        for (std::size_t s = 0; s < seqs_.size(); ++s) {
            const Sequence& q = seqs_[s];
            const float cw = widths[s];
            float l, r;
            getBBoxOffsetsForChar(&l, &r, q.utf8);
            ctx->gsave();
            ctx->newpath();
            // Follows the same pen positions as kerned: kerning, then the character, then its
            // width plus the next kerning. Each character has its own saved state, because a clip
            // can only shrink and would otherwise cut off the next one.
            ctx->moveto(x, 0);
            ctx->charpath(q.utf8, true);
            clipAndFillRectWith({x + l, -below - 1, cw - l - r, yh + 2}, p.F.data());
            ctx->grestore();
            x += cw + kernForWhere(q.start + q.length);
        }
    };

    if (effect_ == 0) {
        ctx->translate(c * dx - xw / 2, c * dy + yOff);
        if (useShadow()) {
            beginShadow();
            if (useOutline()) {
                ctx->setlinewidth(useNeon() ? outEndWidth_ : outWidth_);
                ctx->newpath();
                ctx->moveto(0, -so);
                kernCharpathAndFill(false);
                ctx->stroke();
            }
            // Text that is outlined without any fill casts an outline shadow; in the other cases
            // the solid text is shown as well.
            if (!(useOutline() && !useFill() && !fillIfNeeded())) {
                ctx->moveto(0, -so);
                kernShow();
            }
            ctx->grestore();
        }
        for (int i = p.n - 1; i >= 0; --i) {
            ctx->newpath();
            ctx->moveto(0, 0);
            paintCopy(p, i, p.C[std::size_t(i)].get(), showText, textPath, stepFillText);
            ctx->translate(-dx, -dy);
        }
    } else if (effect_ == 1) {
        const int R = numRoseCopies_;
        int m = R - 1;
        // An open fan divides the angle by the gaps: 4 copies over 90 degrees stand 30 apart. A
        // full turn divides by the copies, as the last would otherwise cover the first, and so
        // does a fan of more than 4 copies over 180 degrees. A single copy must take this branch
        // too, or m would be 0.
        if (roseAngle_ == 360 || roseAngle_ == -360 || R == 1 || (std::fabs(roseAngle_) > 180 && R > 4)) m = R;
        const float alpha = roseAngle_ / float(m);
        ctx->translate(c * dx, c * dy);
        if (useShadow()) {
            beginShadow();
            ctx->rotate(-alpha * float(R));
            for (int j = 0; j < R; ++j) {
                ctx->rotate(alpha);
                ctx->moveto(0, -so);
                kernShow();
            }
            ctx->grestore();
        }
        for (int i = p.n - 1; i >= 0; --i) {
            ctx->gsave();
            ctx->newpath();
            // Turns back by all the steps, and each pass turns forward before it draws. With 4
            // copies 30 degrees apart they stand at -90, -60, -30 and 0, so rose copy 0 is upright
            // and painted last.
            ctx->rotate(-alpha * float(R));
            for (int j = R - 1; j >= 0; --j) {
                ctx->moveto(0, 0);
                ctx->rotate(alpha);
                const kit::Color* rc = p.RC[std::size_t(j)].get();
                // The plain fill takes the rose colour, and so does the front copy's plain text.
                const kit::Color* plain = (i == 0 || (fillIfNeeded() && !useFill())) ? rc : p.C[std::size_t(i)].get();
                paintCopy(p, i, plain, showText, textPath, stepFillText);
            }
            ctx->grestore();
            ctx->translate(-dx, -dy);
        }
    } else if (isRadialEffect()) {
        const float arc = xw - lf - rl;
        const float pi = float(M_PI);
        float rho = radius_;
        // The default radius makes the text fill the whole circle for effect 2 and half of it for
        // the others: a length of 314 gives about 50 or 100.
        if (useDefaultRadius()) rho = effect_ == 2 ? arc / (2 * pi) : arc / pi;
        if (rho <= 0) {
            // The state was already saved above, so this early exit has to restore it.
            ctx->grestore();
            return;
        }
        const float kern0 = kernForWhere(0);
        float s0;
        if (effect_ == 2) {
            // Centred text starts after half of the unused arc, which puts its middle at 270
            // degrees: text covering half the circle runs from 180 to 360.
            s0 = (autoCenter() && !useDefaultRadius()) ? ((2 * pi * rho - arc) / 2 / rho + pi / 2) * kDeg
                                                       : (pi + kern0 / rho) * kDeg;
        } else if (effect_ == 3) {
            s0 = autoCenter() ? ((pi * rho - arc) / 2 / rho + pi) * kDeg : (pi + kern0 / rho) * kDeg;
        } else {
            // Runs clockwise, so the unused arc is subtracted: text covering a quarter of the
            // circle goes from 135 down to 45 degrees, with its middle at 90.
            s0 = (autoCenter() && !useDefaultRadius()) ? (pi - (pi * rho - arc) / 2 / rho) * kDeg
                                                       : (pi - kern0 / rho) * kDeg;
        }
        if (effect_ == 2) ctx->translate(c * dx, c * dy);
        else if (effect_ == 3) ctx->translate(c * dx, c * dy - (rho + above) / 2);
        else ctx->translate(c * dx, c * dy + (rho + above) / 2);
        const bool outside = effect_ == 4;
        // Each character in its own saved state at its place on the circle.
        auto eachChar = [&](float radius, const std::function<void(const Sequence&, float h)>& draw) {
            float theta = s0;
            for (std::size_t s = 0; s < seqs_.size(); ++s) {
                const Sequence& q = seqs_[s];
                cbuf_ = q.utf8;
                // Converts half the width into an angle, because a character is placed by its
                // middle: width 10 on radius 50 gives 5.73 degrees. This is why the draw callbacks
                // start at -h.
                const float cw = widths[s], h = cw / 2, a = h * kDeg / radius;
                const float tc = outside ? theta - a : theta + a;
                ctx->gsave();
                ctx->newpath();
                if (outside) kit::PSoutermoveto(h, radius + above, tc);
                else kit::PSinnermoveto(h, radius, tc);
                draw(q, h);
                ctx->grestore();
                // Advances by the full width plus the kerning before the next character, so theta
                // stays at the leading edge while tc marks the middle.
                const float step = (cw + kernForWhere(q.start + q.length)) / radius * kDeg;
                theta += outside ? -step : step;
            }
        };
        if (useShadow()) {
            beginShadow();
            // The shadow offset shortens the radius, moving the characters towards the centre
            // instead of straight down.
            eachChar(rho - so, [&](const Sequence& q, float h) {
                ctx->moveto(-h, 0);
                ctx->show(q.utf8);
            });
            ctx->grestore();
        }
        for (int i = p.n - 1; i >= 0; --i) {
            eachChar(rho, [&](const Sequence& q, float h) {
                auto show = [&] {
                    ctx->moveto(-h, 0);
                    ctx->show(q.utf8);
                };
                auto path = [&](bool flag) {
                    ctx->moveto(-h, 0);
                    ctx->charpath(q.utf8, flag);
                };
                auto fillRect = [&] {
                    float l, r;
                    getBBoxOffsetsForChar(&l, &r, q.utf8);
                    ctx->gsave();
                    ctx->newpath();
                    path(true);
                    clipAndFillRectWith({-h + l, -below, 2 * h + outWidth_ - l - r + 2, yh}, p.F.data());
                    ctx->grestore();
                };
                paintCopy(p, i, p.C[std::size_t(i)].get(), show, path, fillRect);
            });
            // Runs after each character's state has been restored, so the whole circle shifts in a
            // straight line for the next copy.
            ctx->translate(-dx, -dy);
        }
    }
    // 9.
    ctx->grestore();
}

}  // namespace pellum
