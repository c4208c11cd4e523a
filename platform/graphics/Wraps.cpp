/*
 * Offers plain functions that draw shapes, text and grids or change the graphics state on whatever
 * PSContext::current() returns at the time of the call. The drawing functions fetch that context
 * through CTX and do nothing when there is none. The context is also the state they share: many
 * leave a changed matrix, gray or path, or an open gsave, for the calls that follow, so the begin
 * and end functions must be paired in order and given the same numbers. The functions that measure
 * or export outlines work from the current font instead and return values, falling back on a
 * default font, so they give a result without a context too.
 */
#include "platform/graphics/Wraps.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/DevicePath.h"

namespace kit {

// Declares ctx and leaves the function if there is no context; the use supplies the final
// semicolon. As it is a declaration followed by a bare return, it fits only in the body of a void
// function, ahead of the first use of ctx. PScurrentpoint returns a value and so makes the same
// test by hand.
#define CTX                                   \
    PSContext* ctx = PSContext::current();    \
    if (!ctx) return

namespace {
// Multiplying by this turns degrees into radians; dividing radians by it, as PSarrow does, turns
// them into degrees.
constexpr double kDeg = M_PI / 180.0;
}

// Coordinate system and shapes -----------------------------------------------------------

void PSflipv(float h) { CTX; ctx->flipV(h); }
void PSfliph(float w) { CTX; ctx->flipH(w); }

void PSFramedOval(float x, float y, float w, float h) {
    CTX;
    // The context's oval methods take the size before the position, the reverse of these
    // functions. The arguments are all floats, so a mix-up would compile without a word.
    ctx->oval(w, h, x, y);
    ctx->strokeInDefaultMatrix();
}

void PSFilledOval(float x, float y, float w, float h) {
    CTX;
    ctx->oval(w, h, x, y);
    ctx->f();
}

void PSOval2(float g, float x, float y, float w, float h) { CTX; ctx->ff02(g, w, h, x, y); }

void PSNewFramedOval(float x, float y, float w, float h, float sx, float sy) {
    CTX;
    ctx->oval(w, h, x, y);
    // Applied only once the oval has been given to the context, so x, y, w and h are taken in the
    // coordinates the caller had. Nothing here puts the state back afterwards.
    ctx->S(sx, sy);
    ctx->s();
}

void PSovalpath(float x, float y, float w, float h) { CTX; ctx->ovalPath(w, h, x, y); }
void PSrFramedOval(float a, float x, float y, float w, float h) { CTX; ctx->rovalstroke(a, x, y, w, h); }
void PSrFilledOval(float a, float x, float y, float w, float h) { CTX; ctx->rovalfill(a, x, y, w, h); }
void PSrOval(float g, float a, float x, float y, float w, float h) { CTX; ctx->rofs(g, a, x, y, w, h); }
void PSFramedRectangle(float x, float y, float w, float h) { CTX; ctx->rectstroke(x, y, w, h); }
void PSFilledRectangle(float x, float y, float w, float h) { CTX; ctx->rectfill(x, y, w, h); }
void PSRectangle2(float g, float x, float y, float w, float h) { CTX; ctx->ffr2(g, x, y, w, h); }
// acsRect wants the size first, unlike rectstroke and rectfill above, which take the position
// first.
void PSrectpath(float x, float y, float w, float h) { CTX; ctx->acsRect(w, h, x, y); }
void PSrFramedRectangle(float a, float x, float y, float w, float h) { CTX; ctx->rbox(a, x, y, w, h); }
void PSrFilledRectangle(float a, float x, float y, float w, float h) { CTX; ctx->rboxfilled(a, x, y, w, h); }
void PSrRectangle(float g, float a, float x, float y, float w, float h) { CTX; ctx->rffb(g, a, x, y, w, h); }
// The radius comes first in the round box functions and last in the methods they call.
void PSFramedRoundBox(float r, float x, float y, float w, float h) { CTX; ctx->frrb(x, y, w, h, r); }
void PSFilledRoundBox(float r, float x, float y, float w, float h) { CTX; ctx->firb(x, y, w, h, r); }
void PSRoundBox(float g, float r, float x, float y, float w, float h) { CTX; ctx->ffrb(g, x, y, w, h, r); }

void PSrFramedRoundBox(float a, float r, float x, float y, float w, float h) {
    CTX;
    // T gets the middle of the box and the box is then given from minus half its size, so that the
    // angle applies about the middle and not about a corner. With x 10 and w 40, T gets 30 and the
    // box starts at -20. There is no gsave here: the caller has to save the state if it wants it
    // back.
    ctx->T(x + w / 2, y + h / 2);
    ctx->R(a);
    ctx->frrb(-w / 2, -h / 2, w, h, r);
}

void PSrFilledRoundBox(float a, float r, float x, float y, float w, float h) {
    CTX;
    ctx->T(x + w / 2, y + h / 2);
    ctx->R(a);
    ctx->firb(-w / 2, -h / 2, w, h, r);
}

void PSrRoundBox(float g, float a, float r, float x, float y, float w, float h) {
    CTX;
    ctx->T(x + w / 2, y + h / 2);
    ctx->R(a);
    ctx->ffrb(g, -w / 2, -h / 2, w, h, r);
}

void PSNewFramedRoundBox(float r, float W, float H) { CTX; ctx->strokedRoundBox(W, H, r); }
void PSNewFilledRoundBox(float r, float W, float H) { CTX; ctx->filledRoundBox(W, H, r); }
void PSNewRoundBoxPath(float r, float W, float H) { CTX; ctx->roundBoxPath(W, H, r); }

// Graphics state, lines and paths ------------------------------------------------------------

void PSSetNewParameters(int cap, int join, float width, float flat, float miter) {
    CTX;
    // SU takes the join before the cap, while this function takes the cap first. Both are ints, so
    // the compiler would not notice them swapped.
    ctx->SU(join, cap, width, flat, miter);
}

// The pair dx, dy goes ahead of the starting point in the call to line.
void PSLine(float x, float y, float dx, float dy) { CTX; ctx->line(dx, dy, x, y); }

void PSCurve(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
    CTX;
    ctx->m(x0, y0);
    ctx->c(x1, y1, x2, y2, x3, y3);
    ctx->s();
}

// Makes the same calls as PSCurve but for the closing s, so the curve stays in the path for the
// caller to go on with.
void PSCurvePath(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
    CTX;
    ctx->m(x0, y0);
    ctx->c(x1, y1, x2, y2, x3, y3);
}

void PSArrow(float x, float y, float angle) { CTX; ctx->arrow(angle, x, y); }
void TBmoveto(float x, float y) { CTX; ctx->m(x, y); }
void TBlineto(float x, float y) { CTX; ctx->l(x, y); }
void TBcurveto(float x1, float y1, float x2, float y2, float x3, float y3) { CTX; ctx->c(x1, y1, x2, y2, x3, y3); }
void TBscale(float sx, float sy) { CTX; ctx->S(sx, sy); }
void TBtranslate(float x, float y) { CTX; ctx->T(x, y); }
void TBrotate(float angle) { CTX; ctx->R(angle); }
void TBsetlinewidth(float width) { CTX; ctx->L(width); }
void TBstroke() { CTX; ctx->s(); }
void TBfill() { CTX; ctx->f(); }
void TBnewpath() { CTX; ctx->N(); }
void TBclosepath() { CTX; ctx->C(); }

// Leaves the gsave open: the caller owes a grestore. N comes after gsave, so that the path the
// caller had is in the saved state and comes back with it.
void TBsavenewmove(float x, float y) {
    CTX;
    ctx->gsave();
    ctx->N();
    ctx->m(x, y);
}

// The point is handed over before the angle, so x and y are taken in the coordinates in force at
// the call.
void TBnewmoverotate(float x, float y, float angle) {
    CTX;
    ctx->N();
    ctx->m(x, y);
    ctx->R(angle);
}

void TBnewmove(float x, float y) {
    CTX;
    ctx->N();
    ctx->m(x, y);
}

void TBsavenew() {
    CTX;
    ctx->gsave();
    ctx->N();
}

void TBmovelinestroke(float x0, float y0, float x1, float y1) {
    CTX;
    ctx->m(x0, y0);
    ctx->l(x1, y1);
    ctx->s();
}

void TBmoveline(float x0, float y0, float x1, float y1) {
    CTX;
    ctx->m(x0, y0);
    ctx->l(x1, y1);
}

// In PostScript's matrix order this maps (x, y) to (x + a*y, b*y): with a 0.5 and b 1, (0, 10)
// goes to (5, 10).
void PSshear2(float a, float b) { CTX; ctx->concat(Matrix(1, 0, a, b, 0, 0)); }

// Takes back a PSshear2 made with the same a and b, up to rounding. The determinant of the matrix
// is b, so b of 0 is the singular case, in which nothing is concatenated.
void PSinvertshear2(float a, float b) {
    CTX;
    Matrix m(1, 0, a, b, 0, 0);
    // A singular shear has no inverse; leave the transformation as it is.
    if (m.isInvertible()) ctx->concat(m.inverted());
}

// Text, patterns and halftones --------------------------------------------------------------

void PSpathtext(std::string_view str, float offset) { CTX; ctx->pathtext(str, offset); }
// Uses the same matrix as PSshear2 but hands it to makefont, so it is the font that is slanted and
// not the coordinate system.
void PSshear(float a, float b) { CTX; ctx->makefont(Matrix(1, 0, a, b, 0, 0)); }

// PSoutercomeback makes the first three calls again in reverse order with each number negated, so
// it must be given the same radius and angle. No gsave is involved; a caller that skips the
// comeback keeps the changes. Starting at -halfWidth centres a text that is twice halfWidth long.
void PSoutermoveto(float halfWidth, float radius, float angle) {
    CTX;
    ctx->R(-angle);
    ctx->T(radius, 0);
    ctx->R(90);
    ctx->m(-halfWidth, 0);
}

// Differs from PSoutermoveto in the sign of the quarter turn, which makes text face the other way
// round the circle. It is paired with PSinnercomeback, not with PSoutercomeback.
void PSinnermoveto(float halfWidth, float radius, float angle) {
    CTX;
    ctx->R(-angle);
    ctx->T(radius, 0);
    ctx->R(-90);
    ctx->m(-halfWidth, 0);
}

void PSoutercomeback(float radius, float angle) {
    CTX;
    ctx->R(-90);
    ctx->T(-radius, 0);
    ctx->R(angle);
}

void PSinnercomeback(float radius, float angle) {
    CTX;
    ctx->R(90);
    ctx->T(-radius, 0);
    ctx->R(angle);
}

// The stream holds counts and codes as floats. Rounding to the nearest integer keeps a value such
// as 2.9999 at 3, where a plain cast would give 2.
int OutlineStream::readInt() { return int(std::lround(readFloat())); }

// Takes values from the end, so they come out last in, first out, like operands off a PostScript
// stack. An empty stream gives 0, which a caller cannot tell from a stored 0; it has to go by the
// counts in the stream.
float OutlineStream::readFloat() {
    if (values_.empty()) return 0;
    float v = values_.back();
    values_.pop_back();
    return v;
}

namespace {
// Steps in both when there is no context and when the context has no font yet, so callers can use
// the result without a test of their own for either case.
Ref<Font> currentFontOrDefault() {
    PSContext* ctx = PSContext::current();
    Ref<Font> f = ctx ? ctx->currentfont() : nullptr;
    return f ? f : Font::fontWithName("Helvetica", 12);
}

// Flattened outline points (curves sampled) of the string in the current font.
bool outlineBBox(std::string_view str, float* llx, float* lly, float* urx, float* ury) {
    std::vector<OutlineElement> els;
    currentFontOrDefault()->outline(str, els);
    bool any = false;
    Point last{};
    auto add = [&](Point p) {
        // The first point sets all four edges. Starting from zeros instead would pull the origin
        // into the box: points from x 5 to x 9 would give 0 to 9. With no points at all the
        // outputs are left untouched and the result is false.
        if (!any) {
            *llx = *urx = p.x;
            *lly = *ury = p.y;
            any = true;
        } else {
            *llx = std::min(*llx, p.x);
            *lly = std::min(*lly, p.y);
            *urx = std::max(*urx, p.x);
            *ury = std::max(*ury, p.y);
        }
    };
    for (const OutlineElement& e : els) {
        if (e.op == OutlineElement::MoveTo || e.op == OutlineElement::LineTo) {
            add(e.pts[0]);
            // Kept because a CurveTo holds only its two control points and its end; it starts
            // where the element before it ended.
            last = e.pts[0];
        } else if (e.op == OutlineElement::CurveTo) {
            auto q = [](Point p) { return QPointF(p.x, p.y); };
            // The control points themselves are not added, since they can lie well outside the
            // curve. From (0, 0) by way of (0, 4) and (4, 4) to (4, 0) the curve rises only to y
            // 3, and a box around the control points would reach 4.
            flattenCurve(q(last), q(e.pts[0]), q(e.pts[1]), q(e.pts[2]), 0.05,
                         [&](QPointF p) { add({float(p.x()), float(p.y())}); });
            last = e.pts[2];
        }
    }
    return any;
}

CharBBox charBBox(std::string_view str) {
    float llx = 0, lly = 0, urx = 0, ury = 0;
    // A string without outlines, such as a space, gets the box spanned by the origin and its
    // advance. An advance of (3.3, 0) gives x from 0 to 3.3 with no height; min and max keep the
    // edges in order when the advance is negative.
    if (!outlineBBox(str, &llx, &lly, &urx, &ury)) {
        Point adv = currentFontOrDefault()->advance(str);
        llx = std::min(0.f, adv.x);
        urx = std::max(0.f, adv.x);
        lly = std::min(0.f, adv.y);
        ury = std::max(0.f, adv.y);
    }
    // Filled by position, top and right edges first, the reverse of the order outlineBBox takes
    // them in. It has to match the order in which CharBBox takes its values.
    return {ury, urx, lly, llx};
}
}  // namespace

// Writes each element as its operands followed by its code, so that a reader popping from the end
// meets the code first and then knows how many operands to take. The string is therefore read back
// to front, y before x.
OutlineStream PSGenerateBezPathInfoAboutString(std::string_view str) {
    OutlineStream out;
    Ref<Font> font = currentFontOrDefault();
    std::vector<OutlineElement> els;
    font->outline(str, els);
    int count = 0, pathcount = 0;
    for (const OutlineElement& e : els) {
        switch (e.op) {
        case OutlineElement::MoveTo:
            out.push(e.pts[0].x), out.push(e.pts[0].y), out.push(kOutlineMoveTo), ++count;
            break;
        case OutlineElement::LineTo:
            out.push(e.pts[0].x), out.push(e.pts[0].y), out.push(kOutlineLineTo), ++count;
            break;
        case OutlineElement::CurveTo:
            for (int i = 0; i < 3; ++i) out.push(e.pts[i].x), out.push(e.pts[i].y);
            // A curve adds one to the count although it brings three points.
            out.push(kOutlineCurveTo), ++count;
            break;
        case OutlineElement::ClosePath:
            // The count covers the elements since the previous close, without the close itself: a
            // move, two lines and a close push 3. It is reset here so that the next subpath starts
            // from 0.
            out.push(float(count)), out.push(kOutlineClosePath);
            count = 0;
            ++pathcount;
            break;
        }
    }
    // The advance follows the outlines as a last move, to where the next string would start. It is
    // not included in a count. The number of closed paths goes on top of it, so a reader gets that
    // total before any element.
    Point adv = font->advance(str);
    out.push(adv.x), out.push(adv.y), out.push(kOutlineMoveTo);
    out.push(float(pathcount)), out.push(kOutlineNumPaths);
    return out;
}

void PSSetPattern(const std::string& name) { CTX; ctx->setpattern(name); }

void PSbboxrect(float llx, float lly, float urx, float ury, float w, float h) {
    CTX;
    ctx->setgray(0);
    ctx->L(0);
    ctx->N();
    // The pairs span the whole width at lly and ury and the whole height at llx and urx, so the
    // lines run on past the corners of the box. One s at the end serves all four.
    ctx->m(0, lly), ctx->l(w, lly);
    ctx->m(0, ury), ctx->l(w, ury);
    ctx->m(llx, 0), ctx->l(llx, h);
    ctx->m(urx, 0), ctx->l(urx, h);
    ctx->s();
}

void TBsethalftonephase(int x, int y) { CTX; ctx->sethalftonephase(x, y); }

// Previews of inspector panes and rulers ------------------------------------------------------

void PScenterCircle(float x, float y, float r, float g) {
    CTX;
    // Set without a gsave, so the gray stays in force for the caller, unlike in PSarrow and
    // PScross.
    ctx->setgray(g);
    ctx->N();
    ctx->arc(x, y, r, 0, 360);
    ctx->s();
}

void PScenterRect(float x, float y, float hw, float hh, float g) {
    CTX;
    ctx->setgray(g);
    ctx->N();
    // hw and hh are half sizes: x 50 with hw 10 gives a rectangle from 40 to 60.
    ctx->rectstroke(x - hw, y - hh, 2 * hw, 2 * hh);
}

void PSarrow(float x, float y, float len, float g, float width) {
    CTX;
    // A zero vector has no direction for the head to point in. Returning before the gsave keeps
    // saves and restores balanced.
    if (x == 0 && y == 0) return;
    ctx->gsave();
    ctx->setgray(g);
    ctx->L(width);
    ctx->N();
    ctx->m(0, 0);
    ctx->l(x, y);
    ctx->s();
    ctx->T(x, y);
    // atan2 gives radians and R is given degrees: x 3 and y 3 give 0.785, which becomes 45.
    ctx->R(float(std::atan2(y, x) / kDeg));
    ctx->m(0, 0);
    // The two back corners lie len away from the point, 30 degrees to either side of straight
    // back. For len 10 they are (-8.66, 5) and (-8.66, -5).
    ctx->l(float(len * std::cos(150 * kDeg)), float(len * std::sin(150 * kDeg)));
    ctx->l(float(len * std::cos(210 * kDeg)), float(len * std::sin(210 * kDeg)));
    ctx->C();
    ctx->f();
    ctx->grestore();
}

void PScross(float x, float y, float s, float g, float width) {
    CTX;
    ctx->gsave();
    ctx->setgray(g);
    ctx->L(width);
    ctx->N();
    ctx->m(0, 0);
    ctx->l(x, y);
    ctx->s();
    ctx->m(x - s, y), ctx->l(x + s, y);
    ctx->m(x, y - s), ctx->l(x, y + s);
    ctx->s();
    ctx->grestore();
}

// The box is symmetric about the origin, with its height coming from dy alone. For dx 5, dy 20 and
// hw 30 the corners are (-25, 20), (35, 20), (25, -20) and (-35, -20). The filled square of side
// 2s sits on the middle of the edge at dy.
void PSskewbox2(float dx, float dy, float hw, float, float s) {
    CTX;
    ctx->N();
    ctx->m(dx - hw, dy);
    ctx->l(dx + hw, dy);
    ctx->l(-dx + hw, -dy);
    ctx->l(-dx - hw, -dy);
    ctx->C();
    ctx->s();
    ctx->rectfill(dx - s, dy - s, 2 * s, 2 * s);
}

void PSsun(float x, float y, float g) {
    CTX;
    ctx->gsave();
    ctx->setgray(g);
    // Relative to the width the caller had set, which the grestore brings back.
    ctx->L(ctx->currentlinewidth() * 3.5f);
    ctx->N();
    ctx->arc(x, y, 1.75f, 0, 360);
    ctx->s();
    // Eight rays 45 degrees apart, each from 8 to 12 units off the centre: for i 2 the ray runs
    // from y + 8 to y + 12 straight above it. They are collected first and share the one s after
    // the loop.
    for (int i = 0; i < 8; ++i) {
        double a = i * 45 * kDeg;
        float cs = float(std::cos(a)), sn = float(std::sin(a));
        ctx->m(x + 8 * cs, y + 8 * sn);
        ctx->l(x + 12 * cs, y + 12 * sn);
    }
    ctx->s();
    ctx->grestore();
}

void PStick(float x0, float y0, float x1, float y1) {
    CTX;
    ctx->m(x0, y0);
    ctx->l(x1, y1);
    ctx->s();
}

// Library wraps -----------------------------------------------------------------------------

void PSRoundBoxPath(float r, float x, float y, float w, float h) { CTX; ctx->rbp(x, y, w, h, r); }

// Opens a section that PSEndCustom closes under the same name. The rectangle is filled before S
// and T are called, so w and h are measured in the coordinates of the caller. Alpha is 0 for that
// one fill only and is back at 1 when the caller draws.
void PSStartDrawingCustom(const std::string& name, float w, float h, float tx, float ty, float sx, float sy) {
    CTX;
    ctx->vmsave(name);
    ctx->disableShowpage();
    ctx->setgray(1);
    ctx->setalpha(0);
    ctx->rectfill(0, 0, w, h);
    ctx->setalpha(1);
    ctx->S(sx, sy);
    ctx->T(tx, ty);
}

// Like PSStartDrawingCustom this must be closed by PSEndCustom with the same name, but it leaves
// the area as it is and takes one offset before S and another after it.
void PSStartCopyingCustom(const std::string& name, float, float, float tx1, float ty1, float tx2, float ty2,
                          float sx, float sy) {
    CTX;
    ctx->vmsave(name);
    ctx->disableShowpage();
    ctx->T(tx1, ty1);
    ctx->S(sx, sy);
    ctx->T(tx2, ty2);
}

void PSEndCustom(const std::string& name) {
    CTX;
    // Comes before vmrestore because PostScript refuses a restore while the operand stack still
    // holds composite objects made since the save.
    ctx->clearOperandStack();
    ctx->vmrestore(name);
}

CharBBox PSgetCharBBox(std::string_view str) { return charBBox(str); }
CharBBox PSGetCharBoundingBox(std::string_view str) { return charBBox(str); }

// Finds the largest element count among the closed subpaths, counted as in
// PSGenerateBezPathInfoAboutString: a curve is one and the close is left out. Elements after the
// last ClosePath enter neither field.
MaxPtsAndPathCount PSGetMaxPtsAndPathCountForString(std::string_view str) {
    std::vector<OutlineElement> els;
    currentFontOrDefault()->outline(str, els);
    MaxPtsAndPathCount r;
    int count = 0;
    for (const OutlineElement& e : els) {
        if (e.op == OutlineElement::ClosePath) {
            r.maxPts = std::max(r.maxPts, count);
            ++r.pathCount;
            count = 0;
        } else {
            ++count;
        }
    }
    return r;
}

void PSSetScreenViewInit() { CTX; ctx->defineDitherProcedure("ditherV"); }
void PSSetTransferViewInit() { CTX; ctx->defineDitherProcedure("dither"); }
void PSdither(float sg, float eg, float incr, float x, float y, float wid, float hgt) {
    CTX;
    ctx->ditherV(sg, eg, incr, x, y, wid, hgt);
}
void PSditherV(float sg, float eg, float incr, float x, float y, float wid, float hgt) {
    CTX;
    ctx->dither(sg, eg, incr, x, y, wid, hgt);
}
void PSvditherStandAlone(float sg, float eg, float incr, float x, float y, float wid, float hgt) {
    CTX;
    // The qualified name bypasses virtual dispatch: the version in PSContext runs even where the
    // context's own class overrides ditherV.
    ctx->PSContext::ditherV(sg, eg, incr, x, y, wid, hgt);
}
void PShditherStandAlone(float sg, float eg, float incr, float x, float y, float wid, float hgt) {
    CTX;
    ctx->hdither(sg, eg, incr, x, y, wid, hgt);
}

void PSsetdefaultscreen(float f, float a) { CTX; ctx->setscreen(f, a, ScreenSpot::Default); }
void PSsetscreendots(float f, float a) { CTX; ctx->setscreen(f, a, ScreenSpot::Dots); }
void PSsetscreencircles(float f, float a) { CTX; ctx->setscreen(f, a, ScreenSpot::Circles); }
void PSsetscreensmallcircles(float f, float a) { CTX; ctx->setscreen(f, a, ScreenSpot::SmallCircles); }
void PSsetscreenhorzlines(float f, float a) { CTX; ctx->setscreen(f, a, ScreenSpot::HorizontalLines); }
void PSsetscreendiamonds(float f, float a) { CTX; ctx->setscreen(f, a, ScreenSpot::Diamonds); }
void PSsetscreencrosshatch(float f, float a) { CTX; ctx->setscreen(f, a, ScreenSpot::Crosshatch); }
void PSsetscreenhearts(float f, float a) { CTX; ctx->setscreen(f, a, ScreenSpot::Hearts); }
void PSdefaulttransfer() { CTX; ctx->settransfer(Transfer::Identity); }
void PSinverttransfer() { CTX; ctx->settransfer(Transfer::Invert); }
void PSrandomtransfer() { CTX; ctx->settransfer(Transfer::Random); }
void PSsinetransfer() { CTX; ctx->settransfer(Transfer::Sine); }
void PScosinetransfer() { CTX; ctx->settransfer(Transfer::Cosine); }
void PSexptransfer() { CTX; ctx->settransfer(Transfer::Exp); }
void PSfourcolor() { CTX; ctx->settransfer(Transfer::FourColor); }
void PSmysettransfer(const float* values, int n) {
    CTX;
    // Without a usable table the transfer function in force stays as it was.
    if (!values || n < 1) return;
    ctx->settransfer(Transfer::Table, values, n);
}

void PSsetupnorot(float x, float y, float sx, float sy) {
    CTX;
    ctx->T(x, y);
    ctx->S(sx, sy);
}

// Undoes PSsetupnorot when given the same four numbers, by the opposite steps in the opposite
// order. sx and sy must not be 0, as their reciprocals are taken; 4 becomes 0.25 exactly, while 3
// comes back only to within rounding.
void PSrestoresetupnorot(float x, float y, float sx, float sy) {
    CTX;
    ctx->S(1 / sx, 1 / sy);
    ctx->T(-x, -y);
}

void PSsetup(float x, float y, float sx, float sy, float angle) {
    CTX;
    ctx->T(x, y);
    ctx->S(sx, sy);
    ctx->R(angle);
}

// The last T takes off again the cx, cy that the first one added, with the size and angle applied
// in between. For x 10 and cx 50 the two get 60 and -50.
void PScenteredsetup(float cx, float cy, float x, float y, float sx, float sy, float angle) {
    CTX;
    ctx->T(x + cx, y + cy);
    ctx->S(sx, sy);
    ctx->R(angle);
    ctx->T(-cx, -cy);
}

// Takes the steps of PSoutermoveto, but with the angle's sign unchanged. The gsave and grestore
// around them make a comeback call unnecessary.
void PSshowRadialText(float halfWidth, float radius, float angle, std::string_view str) {
    CTX;
    ctx->gsave();
    ctx->R(angle);
    ctx->T(radius, 0);
    ctx->R(90);
    ctx->m(-halfWidth, 0);
    ctx->show(str);
    ctx->grestore();
}

void PSslidercircle(float size, float g) {
    CTX;
    ctx->gsave();
    ctx->S(size, size);
    ctx->N();
    // 367 goes 7 degrees past a full turn, so the end of the circle overlaps its start and leaves
    // no seam there.
    ctx->arc(0, 0, 0.5f, 0, 367);
    // In PostScript a fill uses up the current path. The inner gsave and grestore bring the circle
    // back for the s below. The fill takes the caller's colour, since g is set only after it.
    ctx->gsave();
    ctx->eofill();
    ctx->grestore();
    ctx->setgray(g);
    ctx->s();
    ctx->grestore();
}

void PSupperLine(float r, float g) {
    CTX;
    ctx->R(-45);
    ctx->L(0);
    ctx->setgray(g);
    ctx->N();
    ctx->arc(0, 0, r, 0, 180);
    ctx->s();
}

void PSlowerLine(float r, float g) {
    CTX;
    ctx->R(-45);
    ctx->L(0);
    ctx->setgray(g);
    ctx->N();
    // arcn runs clockwise, so 0 to 180 passes through the lower half, where the arc in PSupperLine
    // passes through the upper one.
    ctx->arcn(0, 0, r, 0, 180);
    ctx->s();
    ctx->setgray(0.3333f);
    ctx->N();
    // The two dots of radius 1 sit on the ends of the half circle, at r and -r.
    ctx->arc(r, 0, 1, 0, 360);
    ctx->f();
    ctx->arc(-r, 0, 1, 0, 360);
    ctx->f();
}

void PSinbetween(float r1, float r2) {
    CTX;
    ctx->R(-45);
    ctx->setgray(0.333f);
    // Pieces of 4 degrees at r1 and 5 degrees at r2, each reaching across angle 0. The second pair
    // follows R(180), with the longer part of each piece on the other side of 0.
    ctx->N(), ctx->arc(0, 0, r1, -1, 3), ctx->s();
    ctx->N(), ctx->arc(0, 0, r2, -4, 1), ctx->s();
    ctx->R(180);
    ctx->N(), ctx->arc(0, 0, r1, -3, 1), ctx->s();
    ctx->N(), ctx->arc(0, 0, r2, -1, 4), ctx->s();
}

void PSplainArrow(float angle, float x0, float y0, float x1, float y1, float x2, float y2) {
    CTX;
    ctx->plainarrow(angle, x0, y0, x1, y1, x2, y2);
}

void PSgraph(int points, float radius) {
    CTX;
    // Checked before the vector is made, as a negative count would turn into a huge size. The
    // upper limit bounds the work too, since n points give n(n - 1) / 2 lines: 10 for 5 points,
    // about 8.4 million for 4096.
    if (points < 1 || points > 4096) return;
    std::vector<Point> p(points);
    for (int i = 0; i < points; ++i) {
        double a = 2 * M_PI * i / points;
        p[i] = {float(radius * std::cos(a)), float(radius * std::sin(a))};
    }
    ctx->N();
    // Starting j after i takes each pair of points once. A single point gives no line.
    for (int i = 0; i < points; ++i)
        for (int j = i + 1; j < points; ++j) ctx->m(p[i].x, p[i].y), ctx->l(p[j].x, p[j].y);
    ctx->s();
}

// Here the box stands on the origin, with corners (0, 0), (dx, dy), (dx + w, dy) and (w, 0), so
// the filled square marks a corner and not the middle of an edge as in PSskewbox2.
void PSskewbox(float dx, float dy, float w, float, float s) {
    CTX;
    ctx->N();
    ctx->m(0, 0);
    ctx->l(dx, dy);
    ctx->l(dx + w, dy);
    ctx->l(w, 0);
    ctx->C();
    ctx->s();
    ctx->rectfill(dx - s, dy - s, 2 * s, 2 * s);
}

void spirodef(float angle, float incr, float start, float limit) {
    CTX;
    // Counted, not stepped: a step too small to change a large length would never end.
    long n = PSContext::loopCount(start, limit, incr);
    if (n == 0) return;
    ctx->N();
    ctx->m(0, 0);
    for (long i = 0; i < n; ++i) {
        // Worked out from i each time and not added up, so rounding errors do not pile up: start
        // 10 and incr 5 give 25 for i 3.
        float len = float(start + double(i) * incr);
        ctx->rlineto(len, 0);
        float x = 0, y = 0;
        // Asked while the segment is still the current path. The answer goes to T, so that each
        // round begins at (0, 0) again, where the last segment ended.
        ctx->currentpoint(&x, &y);
        ctx->s();
        ctx->T(x, y);
        ctx->m(0, 0);
        ctx->R(angle);
    }
}

void PSrotateImage(float angle, float x, float y) {
    CTX;
    ctx->T(x, y);
    ctx->R(angle);
}

void copyIconPicture(int window, float x, float y, float w, float h) {
    CTX;
    ctx->compositeWindow(window, x, y, w, h);
}

void PSgsavebegin(float x, float y, float mx, float my) {
    CTX;
    ctx->gsave();
    ctx->N();
    ctx->T(x, y);
    ctx->m(mx, my);
}

// Saves the state and starts a path, but does not fill: that and the matching grestore are left to
// the caller.
void PSgsavefill(float x, float y) {
    CTX;
    ctx->gsave();
    ctx->N();
    ctx->m(x, y);
}

void set_pressure_rect(float x, float y, float w, float h, bool coalesce, bool pressure, int number) {
    CTX;
    ctx->settrackingrect(x, y, w, h, coalesce, pressure, number);
}

void PSConditionalTurnAntiAliasOn() { CTX; ctx->setantialias(true); }
void PSConditionalTurnAntiAliasOff() { CTX; ctx->setantialias(false); }
void PSTurnAntiAliasOn() { CTX; ctx->setantialias(true); }
void PSTurnAntiAliasOff() { CTX; ctx->setantialias(false); }

// Single operators ------------------------------------------------------------------------------

void PSgsave() { CTX; ctx->gsave(); }
void PSgrestore() { CTX; ctx->grestore(); }
void PSnewpath() { CTX; ctx->newpath(); }
void PSmoveto(float x, float y) { CTX; ctx->moveto(x, y); }
void PSrmoveto(float dx, float dy) { CTX; ctx->rmoveto(dx, dy); }
void PSlineto(float x, float y) { CTX; ctx->lineto(x, y); }
void PSrlineto(float dx, float dy) { CTX; ctx->rlineto(dx, dy); }
void PScurveto(float x1, float y1, float x2, float y2, float x3, float y3) { CTX; ctx->curveto(x1, y1, x2, y2, x3, y3); }
void PSrcurveto(float a, float b, float c, float d, float e, float f) { CTX; ctx->rcurveto(a, b, c, d, e, f); }
void PSarc(float x, float y, float r, float a1, float a2) { CTX; ctx->arc(x, y, r, a1, a2); }
void PSarcn(float x, float y, float r, float a1, float a2) { CTX; ctx->arcn(x, y, r, a1, a2); }
void PSclosepath() { CTX; ctx->closepath(); }
void PSfill() { CTX; ctx->fill(); }
void PSeofill() { CTX; ctx->eofill(); }
void PSstroke() { CTX; ctx->stroke(); }
void PSclip() { CTX; ctx->clip(); }
void PSeoclip() { CTX; ctx->eoclip(); }
void PSrectfill(float x, float y, float w, float h) { CTX; ctx->rectfill(x, y, w, h); }
void PSrectstroke(float x, float y, float w, float h) { CTX; ctx->rectstroke(x, y, w, h); }
void PSrectclip(float x, float y, float w, float h) { CTX; ctx->rectclip(x, y, w, h); }
void PSsetgray(float g) { CTX; ctx->setgray(g); }
void PSsetrgbcolor(float r, float g, float b) { CTX; ctx->setrgbcolor(r, g, b); }
void PSsetcmykcolor(float c, float m, float y, float k) { CTX; ctx->setcmykcolor(c, m, y, k); }
void PSsetalpha(float a) { CTX; ctx->setalpha(a); }
void PSsetlinewidth(float w) { CTX; ctx->setlinewidth(w); }
void PSsetlinecap(int cap) { CTX; ctx->setlinecap(cap); }
void PSsetlinejoin(int join) { CTX; ctx->setlinejoin(join); }
void PSsetmiterlimit(float limit) { CTX; ctx->setmiterlimit(limit); }
void PSsetflat(float flatness) { CTX; ctx->setflat(flatness); }
void PSsetdash(const float* pattern, int count, float phase) { CTX; ctx->setdash(pattern, count, phase); }
void PStranslate(float x, float y) { CTX; ctx->translate(x, y); }
void PSscale(float sx, float sy) { CTX; ctx->scale(sx, sy); }
void PSrotate(float angle) { CTX; ctx->rotate(angle); }
void PSconcat(const Matrix& m) { CTX; ctx->concat(m); }
void PSinitmatrix() { CTX; ctx->initmatrix(); }
void PSselectfont(std::string_view name, float size) { CTX; ctx->selectfont(name, size); }
void PSshow(std::string_view str) { CTX; ctx->show(str); }
void PScharpath(std::string_view str, bool strokePath) { CTX; ctx->charpath(str, strokePath); }
void PSflattenpath() { CTX; ctx->flattenpath(); }

// Gives false without a context, and x and y then keep what the caller had in them.
bool PScurrentpoint(float* x, float* y) {
    PSContext* ctx = PSContext::current();
    return ctx && ctx->currentpoint(x, y);
}

void DrawGrid(float width, float height, float spacing) {
    CTX;
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values. A spacing of 0 would never let the loops below end.
    if (!(spacing > 0) || !(width > 0) || !(height > 0)) return;
    ctx->setgray(5.0f / 6);
    // The far edge is included when the spacing divides the width: 100 by 25 gives five lines, at
    // 0 to 100, while 100 by 30 stops at 90.
    for (float x = 0; x <= width; x += spacing) {
        ctx->newpath();
        ctx->moveto(x, 0);
        ctx->lineto(x, height);
        ctx->stroke();
    }
    for (float y = 0; y <= height; y += spacing) {
        ctx->newpath();
        ctx->moveto(0, y);
        ctx->lineto(width, y);
        ctx->stroke();
    }
}

}  // namespace kit
