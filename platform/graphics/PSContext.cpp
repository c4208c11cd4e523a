/*
 * Builds the compound drawing operators from the primitives a concrete context supplies, so a
 * rectangle, arc, arrow or rounded box ends in virtual moveto, lineto, curveto, fill and stroke
 * calls. A path is held in device space once built, so many procedures move the matrix, add
 * points, then move it back or deliberately leave it moved for the next step. Painting that must
 * keep the path or matrix is bracketed by gsave and grestore. Text along a path replays the
 * flattened path through small procedures that share pathtext_. Pattern tiles are painted later,
 * into whichever context is current on the thread at that moment.
 */
#include "platform/graphics/PSContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/graphics/Color.h"

namespace kit {

KIT_DEFINE_ABSTRACT_CLASS(PSContext, Object, 0)

namespace {
// Each drawing thread has its own. The library is loaded with the program, so the
// variable is reached directly rather than through a look-up on every use.
#if defined(__GNUC__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local PSContext* gCurrent = nullptr;

// Length in bytes of the UTF-8 sequence starting at s[i].
size_t utf8Length(std::string_view s, size_t i) {
    unsigned char ch = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 110 two bytes, 1110 three, 11110 four. A
    // stray continuation byte counts as one.
    size_t n = ch < 0x80 ? 1 : (ch >> 5) == 6 ? 2 : (ch >> 4) == 14 ? 3 : (ch >> 3) == 30 ? 4 : 1;
    // Counting stops at the end of the string or at the first byte that is no continuation, so E2
    // 82 41 gives 2, not 3. The result is at least 1, which keeps callers that add it to an index
    // moving forward.
    size_t k = 1;
    while (k < n && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) ++k;
    return k;
}
}  // namespace

// The half width is set here and not in pathtext, so the last value computed for one string
// carries over to the next.
PSContext::PSContext() { pathtext_.halfWidth = kInitialHalfWidth; }

// Only the destroying thread's pointer is cleared, as the variable is thread-local; a context must
// not be current on another thread when it is destroyed.
PSContext::~PSContext() {
    if (gCurrent == this) gCurrent = nullptr;
}

PSContext* PSContext::current() { return gCurrent; }
void PSContext::setCurrent(PSContext* ctx) { gCurrent = ctx; }

PSContext& currentContext() {
    if (!gCurrent) {
        std::fprintf(stderr, "Drawing without a current context\n");
        std::abort();
    }
    return *gCurrent;
}

// Graphics state -----------------------------------------------------------------------

void PSContext::grestoreall() {}

// The matrix comes first, so that the line width and the rest are set with the default matrix in
// force. The null dash pattern of no entries means a solid line.
void PSContext::initgraphics() {
    initmatrix();
    newpath();
    initclip();
    setgray(0);
    setalpha(1);
    setlinewidth(1);
    setlinecap(0);
    setlinejoin(0);
    setmiterlimit(10);
    setflat(1);
    setdash(nullptr, 0, 0);
}

void PSContext::translate(float x, float y) { concat(Matrix::translation(x, y)); }
void PSContext::scale(float sx, float sy) { concat(Matrix::scaling(sx, sy)); }
void PSContext::rotate(float degrees) { concat(Matrix::rotation(degrees)); }
void PSContext::initmatrix() { setmatrix(defaultmatrix()); }

// Paths ---------------------------------------------------------------------------------

void PSContext::rmoveto(float dx, float dy) {
    float x, y;
    if (currentpoint(&x, &y)) moveto(x + dx, y + dy);
}

void PSContext::rlineto(float dx, float dy) {
    float x, y;
    if (currentpoint(&x, &y)) lineto(x + dx, y + dy);
}

void PSContext::rcurveto(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3) {
    float x, y;
    // All three offsets count from the starting point, not from one another. Without a current
    // point nothing is appended.
    if (currentpoint(&x, &y)) curveto(x + dx1, y + dy1, x + dx2, y + dy2, x + dx3, y + dy3);
}

void PSContext::linesTo(const float* xy, int count, int stride) {
    for (int k = 0; k < count; ++k, xy += stride) lineto(xy[0], xy[1]);
}

void PSContext::curvesTo(const float* xy, int count, const std::uint8_t* ops, std::uint8_t curveOp) {
    // A straight segment also takes six floats, its controls being skipped, so the pointer moves
    // by the same amount either way.
    for (int k = 0; k < count; ++k, xy += 6) {
        if (ops && ops[k] != curveOp) lineto(xy[4], xy[5]);
        else curveto(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5]);
    }
}

namespace {
// Appends an arc of at most 90 degrees as one cubic curve.
void arcSegment(PSContext& ctx, double cx, double cy, double r, double a0, double a1) {
    // Puts the control points on the end tangents, k radii from the ends; for 90 degrees k is
    // about 0.5523. A negative sweep makes k negative, so the same formula serves clockwise arcs.
    // The current point must already be at angle a0.
    double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4.0);
    double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    ctx.curveto(float(cx + r * (c0 - k * s0)), float(cy + r * (s0 + k * c0)),
                float(cx + r * (c1 + k * s1)), float(cy + r * (s1 - k * c1)),
                float(cx + r * c1), float(cy + r * s1));
}

// Joins the arc to an existing path with a line to its first point, or starts a path there, then
// splits the sweep into equal pieces of at most 90 degrees. An empty sweep or zero radius leaves
// just that first point.
void appendArc(PSContext& ctx, float x, float y, float r, double a1, double a2, bool clockwise) {
    if (!std::isfinite(a1) || !std::isfinite(a2)) return;
    const double rad = M_PI / 180.0;
    double sx = x + r * std::cos(a1 * rad), sy = y + r * std::sin(a1 * rad);
    float cx, cy;
    if (ctx.currentpoint(&cx, &cy))
        ctx.lineto(float(sx), float(sy));
    else
        ctx.moveto(float(sx), float(sy));
    a2 = PSContext::arcEnd(a1, a2, clockwise);
    double sweep = a2 - a1;
    if (sweep == 0 || r == 0) return;
    // A sweep of 100 degrees gives two pieces of 50, a full turn four of 90. The small subtraction
    // keeps a rounding error just above a multiple of 90 from adding a piece; for a tiny sweep it
    // can give 0, hence the minimum of 1 below.
    int n = int(std::ceil(std::fabs(sweep) / 90.0 - 1e-9));
    if (n < 1) n = 1;
    double step = sweep / n;
    for (int i = 0; i < n; ++i) {
        double b0 = (a1 + i * step) * rad, b1 = (a1 + (i + 1) * step) * rad;
        // The last piece ends at a2 itself, so rounding in the steps does not shift the end point.
        if (i == n - 1) b1 = a2 * rad;
        arcSegment(ctx, x, y, r, b0, b1);
    }
}
}  // namespace

// Counter-clockwise from 350 to 10, the remainder -340 becomes 20 and the result is 370. Clockwise
// from 0 to 90, 90 becomes -270.
double PSContext::arcEnd(double a1, double a2, bool clockwise) {
    // Whole turns come off in one step: adding 360 to a large angle would not change it.
    double sweep = std::fmod(a2 - a1, 360.0);
    if (!clockwise && sweep < 0) sweep += 360;
    if (clockwise && sweep > 0) sweep -= 360;
    // Angles that differ by whole turns draw one full circle: 0 to 720 ends at 360. Equal angles
    // draw nothing.
    if (sweep == 0 && a2 != a1) sweep = clockwise ? -360 : 360;
    return a1 + sweep;
}

void PSContext::arc(float x, float y, float r, float ang1, float ang2) {
    appendArc(*this, x, y, r, ang1, ang2, false);
}

void PSContext::arcn(float x, float y, float r, float ang1, float ang2) {
    appendArc(*this, x, y, r, ang1, ang2, true);
}

// Control points count as well as end points, so the box of a curve may be larger than the curve
// itself. With no points the outputs are set to 0 and the result is false.
bool PSContext::pathbbox(float* llx, float* lly, float* urx, float* ury) const {
    std::vector<PathElement> els = pathforall();
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const PathElement& e : els) {
        int n = e.op == PathElement::CurveTo ? 3 : e.op == PathElement::ClosePath ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            Point p = e.pts[i];
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            } else {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        }
    }
    *llx = x0;
    *lly = y0;
    *urx = x1;
    *ury = y1;
    return any;
}

void PSContext::appendPath(const std::vector<PathElement>& elements) {
    for (const PathElement& e : elements) {
        switch (e.op) {
        case PathElement::MoveTo: moveto(e.pts[0].x, e.pts[0].y); break;
        case PathElement::LineTo: lineto(e.pts[0].x, e.pts[0].y); break;
        case PathElement::CurveTo:
            curveto(e.pts[0].x, e.pts[0].y, e.pts[1].x, e.pts[1].y, e.pts[2].x, e.pts[2].y);
            break;
        case PathElement::ClosePath: closepath(); break;
        }
    }
}

// Painting --------------------------------------------------------------------------------

namespace {
// The rectangle painted as a path of its own, leaving the current path alone.
void paintRect(PSContext& ctx, float x, float y, float w, float h, void (PSContext::*paint)()) {
    // fill and stroke consume the path, so the caller's path is saved here and comes back with
    // grestore. The member pointer names a virtual function, so a subclass's own fill or stroke
    // runs.
    ctx.gsave();
    ctx.newpath();
    ctx.acsRect(w, h, x, y);
    (ctx.*paint)();
    ctx.grestore();
}
}  // namespace

void PSContext::rectfill(float x, float y, float w, float h) { paintRect(*this, x, y, w, h, &PSContext::fill); }
void PSContext::rectstroke(float x, float y, float w, float h) { paintRect(*this, x, y, w, h, &PSContext::stroke); }

void PSContext::rectclip(float x, float y, float w, float h) {
    // Unlike rectfill, this loses the caller's path: it is cleared so that only the rectangle
    // clips, and cleared again because clip leaves the rectangle in place.
    newpath();
    acsRect(w, h, x, y);
    clip();
    newpath();
}

void PSContext::setcmykcolor(float c, float m, float y, float k) {
    // Black is added to each ink and the sum capped at 1, so c 0.6 with k 0.5 gives red 0 rather
    // than a negative value.
    setrgbcolor(1 - std::min(1.f, c + k), 1 - std::min(1.f, m + k), 1 - std::min(1.f, y + k));
}

void PSContext::setColor(const Color* color) {
    if (!color) return;
    float r, g, b, a = 1;
    color->getRGB(&r, &g, &b, &a);
    if (r == g && g == b)
        setgray(r);
    else
        setrgbcolor(r, g, b);
    setalpha(a);
}

// Patterns -------------------------------------------------------------------------------

void PSContext::definePattern(const std::string& name, const Ref<Bitmap>& tile, Size step) {
    // A missing or null tile leaves an earlier pattern of that name as it was.
    if (!tile || tile->isNull()) return;
    PatternCell cell;
    cell.box = step;
    cell.step = step;
    // The closure holds its own Ref to the tile, since painting may happen after this call
    // returns. It looks up the current context only then, so the one that paints the cell must
    // have made itself current.
    cell.paint = [tile, step] { currentContext().drawImage(*tile, Rect(0, 0, step.width, step.height)); };
    definePattern(name, cell);
}

// Fonts ----------------------------------------------------------------------------------

void PSContext::selectfont(std::string_view name, float size) { setfont(Font::fontWithName(name, size)); }

void PSContext::selectfont(const Ref<Font>& font) {
    if (font) selectfont(font->name(), font->pointSize());
}

void PSContext::showPlaced(const PlacedText* texts, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        moveto(texts[i].x, texts[i].y);
        if (texts[i].shaped) showShaped(texts[i].utf8, *texts[i].shaped);
        else show(texts[i].utf8);
    }
}

void PSContext::makefont(const Matrix& m) {
    Ref<Font> f = currentfont();
    // The transformation applies to the font now current, so repeated calls accumulate.
    if (f) setfont(f->transformed(m));
}

Point PSContext::stringwidth(std::string_view utf8) const {
    Ref<Font> f = currentfont();
    return f ? f->advance(utf8) : Point{};
}

void PSContext::charpath(std::string_view utf8, bool) {
    Ref<Font> f = currentfont();
    float x, y;
    if (!f || !currentpoint(&x, &y)) return;
    std::vector<OutlineElement> els;
    f->outline(utf8, els);
    // The outline is made around the origin; shifting it by the current point puts it where show
    // would place the text.
    for (OutlineElement& e : els)
        for (Point& p : e.pts) {
            p.x += x;
            p.y += y;
        }
    appendPath(els);
    Point adv = f->advance(utf8);
    // Ends at the text's advance rather than at the last outline point, so a following show or
    // charpath continues the line.
    moveto(x + adv.x, y + adv.y);
}

// The procedure set ------------------------------------------------------------------------

void PSContext::strokeInDefaultMatrix() {
    // The path is already in device space, so changing the matrix affects only the pen: the line
    // keeps an even width even when an oval was built under an uneven scale.
    setmatrix(defaultmatrix());
    stroke();
}

void PSContext::acsRect(float w, float h, float x, float y) {
    moveto(x, y);
    lineto(x, y + h);
    lineto(x + w, y + h);
    lineto(x + w, y);
    closepath();
}

// Draws a circle of diameter 1 under a matrix scaled to w by h. The matrix stays moved and scaled,
// so callers must undo it or bracket the call.
void PSContext::appendOvalPath(float w, float h, float x, float y) {
    translate(x, y);
    scale(w, h);
    newpath();
    arc(0.5f, 0.5f, 0.5f, 0, 360);
}

void PSContext::oval(float w, float h, float x, float y) { appendOvalPath(w, h, x, y); }

void PSContext::ovalPath(float w, float h, float x, float y) {
    oval(w, h, x, y);
    closepath();
    // Undoes the oval's matrix changes in reverse order; the finished path is unaffected. w and h
    // must not be 0.
    scale(1 / w, 1 / h);
    translate(-x, -y);
}

void PSContext::ff02(float g, float w, float h, float x, float y) {
    oval(w, h, x, y);
    // The saved state keeps the path for the stroke, as eofill would consume it. Afterwards the
    // gray g and the default matrix stay in force.
    gsave();
    eofill();
    grestore();
    setgray(g);
    strokeInDefaultMatrix();
}

void PSContext::ffr2(float g, float x, float y, float w, float h) {
    rectfill(x, y, w, h);
    setgray(g);
    rectstroke(x, y, w, h);
}

void PSContext::line(float dx, float dy, float x, float y) {
    // There is no newpath here, so a path already begun is stroked along with the line.
    moveto(x, y);
    rlineto(dx, dy);
    stroke();
}

void PSContext::SU(int join, int cap, float width, float flat, float miter) {
    setmiterlimit(miter);
    setflat(flat);
    setlinewidth(width);
    setlinecap(cap);
    setlinejoin(join);
    // The caller owes a matching grestore, which returns to the settings just made, not to those
    // before the call.
    gsave();
}

// The tip is placed before the matrix turns, so it stays at (x, y) while the offsets follow the
// angle. Measured from the tip, the other corners are (-10, 3), (-7, 0) and (-10, -3), which
// notches the back. The head is stroked with mitred joins, then filled, and the last rotate undoes
// the first.
void PSContext::arrow(float angle, float x, float y) {
    newpath();
    moveto(x, y);
    rotate(angle);
    rlineto(-10, 3);
    rlineto(3, -3);
    rlineto(-3, -3);
    closepath();
    gsave();
    setlinejoin(0);
    stroke();
    grestore();
    fill();
    rotate(-angle);
}

// The tip is at (x0, y0), with the other points in axes turned by the angle; the barb (x1, y1) is
// mirrored to (x1, -y1). The outer gsave returns matrix and path to the caller unchanged.
void PSContext::plainarrow(float angle, float x0, float y0, float x1, float y1, float x2, float y2) {
    gsave();
    newpath();
    translate(x0, y0);
    moveto(0, 0);
    rotate(angle);
    lineto(x1, y1);
    lineto(x2, y2);
    lineto(x1, -y1);
    closepath();
    gsave();
    setlinejoin(0);
    stroke();
    grestore();
    fill();
    grestore();
}

void PSContext::roundBoxPathAt(float x, float y, float w, float h, float r) {
    // Lengths of the straight sides: a box of 100 by 60 with r 10 has 80 and 40. r must be at most
    // half the shorter side, or these turn negative and the sides run backwards.
    float iv = h - 2 * r, ih = w - 2 * r;
    moveto(x + r, y);
    // Both controls sit on the box's corner, which pulls the curve further into it than a quarter
    // circle would go.
    curveto(x, y, x, y, x, y + r);
    rlineto(0, iv);
    curveto(x, y + h, x, y + h, x + r, y + h);
    rlineto(ih, 0);
    curveto(x + w, y + h, x + w, y + h, x + w, y + h - r);
    rlineto(0, -iv);
    curveto(x + w, y, x + w, y, x + w - r, y);
    closepath();
}

void PSContext::frrb(float x, float y, float w, float h, float r) {
    // The half-unit shift stays in the path after the matrix is moved back. firb shifts its path
    // alike, so fill and outline coincide in ffrb.
    translate(0.5f, 0.5f);
    roundBoxPathAt(x, y, w, h, r);
    translate(-0.5f, -0.5f);
    stroke();
}

void PSContext::firb(float x, float y, float w, float h, float r) {
    translate(0.5f, 0.5f);
    roundBoxPathAt(x, y, w, h, r);
    translate(-0.5f, -0.5f);
    fill();
}

void PSContext::rbp(float x, float y, float w, float h, float r) { roundBoxPathAt(x, y, w, h, r); }

// Adds one side and its corner, then turns the axes a quarter clockwise, so the next call again
// draws along its own y axis.
float PSContext::pieceOfRadius(float a, float len, float r) {
    rlineto(0, len);
    rcurveto(0, r, 0, r, r, r);
    rotate(-90);
    return a;
}

// H and W are the straight sides without the corners: W 80, H 40 and r 10 make a box of 100 by 60.
// Four quarter turns bring the matrix back to where it began.
void PSContext::roundBoxPath(float W, float H, float r) {
    moveto(0, r);
    pieceOfRadius(0, H, r);
    pieceOfRadius(0, W, r);
    pieceOfRadius(0, H, r);
    pieceOfRadius(0, W, r);
    closepath();
}

void PSContext::strokedRoundBox(float W, float H, float r) {
    roundBoxPath(W, H, r);
    stroke();
}

void PSContext::filledRoundBox(float W, float H, float r) {
    roundBoxPath(W, H, r);
    fill();
}

void PSContext::ffrb(float g, float x, float y, float w, float h, float r) {
    firb(x, y, w, h, r);
    setgray(g);
    frrb(x, y, w, h, r);
}

void PSContext::rbox(float angle, float x, float y, float w, float h) {
    // The origin moves to the rectangle's centre so that it turns about its middle. The matrix is
    // left moved and turned.
    translate(x + w / 2, y + h / 2);
    rotate(angle);
    rectstroke(-w / 2, -h / 2, w, h);
}

void PSContext::rboxfilled(float angle, float x, float y, float w, float h) {
    translate(x + w / 2, y + h / 2);
    rotate(angle);
    rectfill(-w / 2, -h / 2, w, h);
}

void PSContext::rffb(float g, float angle, float x, float y, float w, float h) {
    // Without this bracket the outline would be moved and turned a second time. The matrix change
    // made by the outline remains for the caller.
    gsave();
    rboxfilled(angle, x, y, w, h);
    grestore();
    setgray(g);
    rbox(angle, x, y, w, h);
}

void PSContext::roval(float angle, float x, float y, float w, float h) {
    translate(x + w / 2, y + h / 2);
    rotate(angle);
    // Left open on purpose: the callers paint and then call grestore, which drops the oval's scale
    // but keeps the move and turn made before it.
    gsave();
    oval(w, h, -w / 2, -h / 2);
}

void PSContext::rovalstroke(float angle, float x, float y, float w, float h) {
    roval(angle, x, y, w, h);
    strokeInDefaultMatrix();
    grestore();
}

void PSContext::rovalfill(float angle, float x, float y, float w, float h) {
    roval(angle, x, y, w, h);
    fill();
    grestore();
}

void PSContext::rofs(float g, float angle, float x, float y, float w, float h) {
    // rovalfill closes only the gsave inside roval, so this outer one is needed to undo its
    // translate and rotate before the outline repeats them.
    gsave();
    rovalfill(angle, x, y, w, h);
    grestore();
    setgray(g);
    rovalstroke(angle, x, y, w, h);
}

void PSContext::flipH(float w) {
    // Maps x to w - x, so a drawing from 0 to w stays in place mirrored; a second call undoes the
    // first.
    translate(w, 0);
    scale(-1, 1);
}

void PSContext::flipV(float h) {
    translate(0, h);
    scale(1, -1);
}

namespace {

// Gray bands from sg to eg over a length, one band a step; band(p) fills the band at p.
template <class Band>
void ditherBands(PSContext& ctx, float sg, float eg, float incr, float start, float length, Band band) {
    // Written as negated comparisons so that an increment that is not a number is rejected too.
    if (!(incr > 0) || !(length != 0) || !std::isfinite(length) || !std::isfinite(start)) return;
    // The gray change for one band: from 0 to 1 over length 10 with increment 1 it is 0.1. It is
    // added before painting, so the first band is 0.1, and the clamp holds the band at 10 to 1.
    float delta = (eg - sg) / length * incr;
    float g = sg;
    ctx.setgray(g);
    // Counted, not stepped: a step too small to change a large start would never end.
    long n = PSContext::loopCount(start, double(start) + length, incr);
    for (long i = 0; i < n; ++i) {
        g = std::clamp(g + delta, 0.f, 1.f);
        ctx.setgray(g);
        band(float(start + double(i) * incr));
    }
}

}  // namespace

// Both ends count, as in PostScript's for: 0 to 10 by 3 gives 4 passes, at 0, 3, 6 and 9. The
// bound is applied before the conversion, since a huge quotient would not fit a long.
long PSContext::loopCount(double from, double to, double step) {
    if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to) || to < from) return 0;
    double n = std::floor((to - from) / step) + 1;
    return n > kMaxLoopCount ? kMaxLoopCount : long(n);
}

void PSContext::ditherV(float sg, float eg, float incr, float x, float y, float wid, float hgt) {
    ditherBands(*this, sg, eg, incr, y, hgt, [&](float yy) { rectfill(x, yy, wid, incr); });
}

void PSContext::hdither(float sg, float eg, float incr, float x, float y, float wid, float hgt) {
    ditherBands(*this, sg, eg, incr, x, wid, [&](float xx) { rectfill(xx, y, incr, hgt); });
}

// Text along a path ---------------------------------------------------------------------------

void PSContext::pathtext(std::string_view utf8, float offset) {
    PathTextState& st = pathtext_;
    st.str.assign(utf8);
    st.index = 0;
    st.offset = offset;
    st.walked = 0;
    st.setDist = offset;
    st.overshoot = 0;
    st.done = false;
    // Flattening replaces the path, so it is done on a saved state.
    gsave();
    flattenpath();
    std::vector<PathElement> els = pathforall();
    for (const PathElement& e : els) {
        switch (e.op) {
        case PathElement::MoveTo: movetoproc(e.pts[0].x, e.pts[0].y); break;
        case PathElement::LineTo: linetoproc(e.pts[0].x, e.pts[0].y); break;
        case PathElement::CurveTo:
            curvetoproc(e.pts[0].x, e.pts[0].y, e.pts[1].x, e.pts[1].y, e.pts[2].x, e.pts[2].y);
            break;
        case PathElement::ClosePath: closepathproc(); break;
        }
    }
    grestore();
    newpath();
}

void PSContext::movetoproc(float x, float y) {
    PathTextState& st = pathtext_;
    st.cur = st.start = {x, y};
    st.overshoot = 0;
    // Kept in device space, so it stays valid while setchar moves and turns the matrix. walked is
    // not reset, so distances run on across subpaths.
    st.setPos = currentmatrix().transform(st.cur);
}

void PSContext::linetoproc(float x, float y) {
    PathTextState& st = pathtext_;
    float dx = x - st.cur.x, dy = y - st.cur.y;
    float dist = std::sqrt(dx * dx + dy * dy);
    // A segment of no length has no direction, and the divisions below would fail.
    if (dist == 0) return;
    Matrix ctm = currentmatrix();
    st.angle = float(std::atan2(dy, dx) * 180.0 / M_PI);
    st.setPos = ctm.transform({st.cur.x + st.overshoot * dx / dist, st.cur.y + st.overshoot * dy / dist});
    st.walked += dist;
    // Sets characters while setDist plus halfWidth lies within the distance walked. With offset 0,
    // widths of 10 and a segment of 24, characters go at 0 and 10; the next needs 25, so overshoot
    // becomes 20 - 24 = -4 and it starts 4 units before the corner, measured along the next
    // segment.
    for (;;) {
        getNextWidth();
        if (st.setDist + st.halfWidth <= st.walked) {
            if (st.index >= st.str.size()) break;
            setchar();
        } else {
            st.overshoot = st.setDist - st.walked;
            break;
        }
    }
    st.cur = {x, y};
}

// pathtext flattens the path first, so curves are not expected here.
void PSContext::curvetoproc(float, float, float, float, float, float) { std::printf("Error\n"); }

void PSContext::closepathproc() {
    Point s = pathtext_.start;
    linetoproc(s.x, s.y);
    movetoproc(s.x, s.y);
}

void PSContext::getNextWidth() {
    PathTextState& st = pathtext_;
    if (st.index >= st.str.size()) return;
    size_t next = st.index + utf8Length(st.str, st.index);
    if (next >= st.str.size()) return;
    std::string_view ch(st.str.data() + next, utf8Length(st.str, next));
    st.halfWidth = stringwidth(ch).x / 2;
}

void PSContext::setchar() {
    PathTextState& st = pathtext_;
    size_t n = utf8Length(st.str, st.index);
    std::string ch = st.str.substr(st.index, n);
    st.index += n;
    float w = stringwidth(ch).x;
    gsave();
    Matrix ctm = currentmatrix();
    // The matrix may differ from the one setPos was taken with, so the point is brought back
    // through the inverse of the present one.
    Point p = ctm.inverted().transform(st.setPos);
    translate(p.x, p.y);
    rotate(st.angle);
    newpath();
    moveto(0, 0);
    show(ch);
    float cx, cy;
    // Must be read before grestore, which discards the turned matrix and the point that show
    // advanced to; the next character on this segment starts there.
    if (currentpoint(&cx, &cy)) st.setPos = currentmatrix().transform({cx, cy});
    grestore();
    st.setDist += w;
}

}  // namespace kit
