// The drawing operator wraps: each sends one short program, its arguments filled in, to the
// current context (nothing happens when no context is current). The result-returning wraps
// answer through return values, computed from the current font's file on every backend.
#pragma once

#include <string_view>
#include <vector>

#include "platform/graphics/PSContext.h"

namespace kit {

// Coordinate system and shapes.
void PSflipv(float h);
void PSfliph(float w);
// Every argument of the ovals and rectangles is a plain float, so a swapped pair still compiles.
// Framed, Filled and path forms start at x, the forms with a g put it first, and the r forms put
// angle directly before x, giving g, angle, x, y, w, h when both are present.
void PSFramedOval(float x, float y, float w, float h);
void PSFilledOval(float x, float y, float w, float h);
void PSOval2(float g, float x, float y, float w, float h);
void PSNewFramedOval(float x, float y, float w, float h, float sx, float sy);
void PSovalpath(float x, float y, float w, float h);
void PSrFramedOval(float angle, float x, float y, float w, float h);
void PSrFilledOval(float angle, float x, float y, float w, float h);
void PSrOval(float g, float angle, float x, float y, float w, float h);
void PSFramedRectangle(float x, float y, float w, float h);
void PSFilledRectangle(float x, float y, float w, float h);
void PSRectangle2(float g, float x, float y, float w, float h);
void PSrectpath(float x, float y, float w, float h);
void PSrFramedRectangle(float angle, float x, float y, float w, float h);
void PSrFilledRectangle(float angle, float x, float y, float w, float h);
void PSrRectangle(float g, float angle, float x, float y, float w, float h);
// The round boxes insert r just before x in the same scheme. PSRoundBox and PSrFramedRoundBox both
// take six floats, so calling one for the other compiles and hands an angle over as g.
void PSFramedRoundBox(float r, float x, float y, float w, float h);
void PSFilledRoundBox(float r, float x, float y, float w, float h);
void PSRoundBox(float g, float r, float x, float y, float w, float h);
void PSrFramedRoundBox(float angle, float r, float x, float y, float w, float h);
void PSrFilledRoundBox(float angle, float r, float x, float y, float w, float h);
void PSrRoundBox(float g, float angle, float r, float x, float y, float w, float h);
// With no x or y in these three calls, any placement has to come from the context's state, such as
// its current transform.
void PSNewFramedRoundBox(float r, float W, float H);
void PSNewFilledRoundBox(float r, float W, float H);
void PSNewRoundBoxPath(float r, float W, float H);

// Graphics state, lines and paths.
void PSSetNewParameters(int cap, int join, float width, float flat, float miter);
// The second pair is declared as an offset, where TBmovelinestroke declares an end point: (10, 10)
// to (50, 10) is 10, 10, 40, 0 here and 10, 10, 50, 10 there.
void PSLine(float x, float y, float dx, float dy);
void PSCurve(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
void PSCurvePath(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
void PSArrow(float x, float y, float angle);
void TBmoveto(float x, float y);
void TBlineto(float x, float y);
void TBcurveto(float x1, float y1, float x2, float y2, float x3, float y3);
void TBscale(float sx, float sy);
void TBtranslate(float x, float y);
void TBrotate(float angle);
void TBsetlinewidth(float width);
void TBstroke();
void TBfill();
void TBnewpath();
void TBclosepath();
void TBsavenewmove(float x, float y);
void TBnewmoverotate(float x, float y, float angle);
void TBnewmove(float x, float y);
void TBsavenew();
void TBmovelinestroke(float x0, float y0, float x1, float y1);
void TBmoveline(float x0, float y0, float x1, float y1);
void PSshear2(float a, float b);
void PSinvertshear2(float a, float b);

// Text, patterns and halftones.
void PSpathtext(std::string_view str, float offset);
void PSshear(float a, float b);
void PSoutermoveto(float halfWidth, float radius, float angle);
void PSinnermoveto(float halfWidth, float radius, float angle);
void PSoutercomeback(float radius, float angle);
void PSinnercomeback(float radius, float angle);

// Tags of the glyph outline stream.
enum : int {
    // Tags share one float stream with the coordinates and are told apart by value alone, so
    // coordinates must stay clear of these numbers. Each tag is a whole number that float holds
    // exactly, which keeps an equality test valid after readInt; a new tag needs the same
    // property.
    kOutlineCurveTo = -5000,
    kOutlineLineTo = -6000,
    kOutlineMoveTo = -7000,
    kOutlineClosePath = -8000,
    kOutlineNumPaths = -9000,
};

// The glyph outline stream as an operand stack: values are pushed in path order and read
// from the top, as the interpreter's integer and real fetches would.
class OutlineStream {
public:
    // Writing and reading happen at the same end, so values come back reversed. After push(10),
    // push(20), push(kOutlineLineTo), the reads give -6000, 20, 10.
    void push(float v) { values_.push_back(v); }
    // Distinguishes a finished stream from a stored 0, which the read calls return alike.
    bool empty() const { return values_.empty(); }
    size_t size() const { return values_.size(); }
    // Pops the top value (0 when the stream is exhausted).
    int readInt();
    // Nothing in the stream records a value's type, so the caller picks this or readInt by what it
    // expects on top. The read pops, so a wrong choice can't be retried.
    float readFloat();
    // Bottom to top.
    const std::vector<float>& values() const { return values_; }

private:
    // The back of the vector is the top of the stack.
    std::vector<float> values_;
};
// Outline of the string in the current font at its size, relative to the string's origin.
OutlineStream PSGenerateBezPathInfoAboutString(std::string_view str);

void PSSetPattern(const std::string& name);
void PSbboxrect(float llx, float lly, float urx, float ury, float w, float h);
void TBsethalftonephase(int x, int y);

// Previews of inspector panes and rulers.
void PScenterCircle(float x, float y, float r, float g);
// In these previews g follows the geometry instead of leading it, and comes before width where
// there is one.
void PScenterRect(float x, float y, float hw, float hh, float g);
void PSarrow(float x, float y, float len, float g, float width);
void PScross(float x, float y, float s, float g, float width);
// Has the same signature as PSskewbox, so the compiler won't catch a mix-up. The fourth argument
// must be passed even though it is declared as ignored, or s lands in its place.
void PSskewbox2(float dx, float dy, float hw, float ignored, float s);
void PSsun(float x, float y, float g);
void PStick(float x0, float y0, float x1, float y1);

// Library wraps.
void PSRoundBoxPath(float r, float x, float y, float w, float h);
void PSStartDrawingCustom(const std::string& name, float w, float h, float tx, float ty, float sx, float sy);
void PSStartCopyingCustom(const std::string& name, float w, float h, float tx1, float ty1, float tx2,
                          float ty2, float sx, float sy);
void PSEndCustom(const std::string& name);

// The order is top, right, bottom, left, unlike the llx, lly, urx, ury of PSbboxrect. A box from
// (1, 2) to (8, 9) is {9, 8, 2, 1} here.
struct CharBBox {
    float top = 0, right = 0, bottom = 0, left = 0;
};
CharBBox PSgetCharBBox(std::string_view str);
CharBBox PSGetCharBoundingBox(std::string_view str);

struct MaxPtsAndPathCount {
    int maxPts = 0;
    int pathCount = 0;
};
// The counts belong to the font that is current during the call, so select the font first and ask
// again after changing it.
MaxPtsAndPathCount PSGetMaxPtsAndPathCountForString(std::string_view str);

void PSSetScreenViewInit();
void PSSetTransferViewInit();
void PSdither(float sg, float eg, float incr, float x, float y, float wid, float hgt);
void PSditherV(float sg, float eg, float incr, float x, float y, float wid, float hgt);
void PSvditherStandAlone(float sg, float eg, float incr, float x, float y, float wid, float hgt);
void PShditherStandAlone(float sg, float eg, float incr, float x, float y, float wid, float hgt);
// Screens and transfer functions are part of the PostScript graphics state: one stays in force for
// later drawing until it is replaced or an enclosing PSgrestore brings back the former one.
void PSsetdefaultscreen(float frequency, float angle);
void PSsetscreendots(float frequency, float angle);
void PSsetscreencircles(float frequency, float angle);
void PSsetscreensmallcircles(float frequency, float angle);
void PSsetscreenhorzlines(float frequency, float angle);
void PSsetscreendiamonds(float frequency, float angle);
void PSsetscreencrosshatch(float frequency, float angle);
void PSsetscreenhearts(float frequency, float angle);
void PSdefaulttransfer();
void PSinverttransfer();
void PSrandomtransfer();
void PSsinetransfer();
void PScosinetransfer();
void PSexptransfer();
void PSfourcolor();
// The pointer carries no length, so n must not exceed the number of floats behind values.
void PSmysettransfer(const float* values, int n);
void PSsetupnorot(float x, float y, float sx, float sy);
void PSrestoresetupnorot(float x, float y, float sx, float sy);
void PSsetup(float x, float y, float sx, float sy, float angle);
void PScenteredsetup(float cx, float cy, float x, float y, float sx, float sy, float angle);
void PSshowRadialText(float halfWidth, float radius, float angle, std::string_view str);
void PSslidercircle(float size, float g);
void PSupperLine(float r, float g);
void PSlowerLine(float r, float g);
void PSinbetween(float r1, float r2);
void PSplainArrow(float angle, float x0, float y0, float x1, float y1, float x2, float y2);
void PSgraph(int points, float radius);
void PSskewbox(float dx, float dy, float w, float ignored, float s);
void spirodef(float angle, float incr, float start, float limit);
void PSrotateImage(float angle, float x, float y);
// Window-server operations: nothing on a painter; guarded in PostScript output.
void copyIconPicture(int window, float x, float y, float w, float h);
void PSgsavebegin(float x, float y, float mx, float my);
void PSgsavefill(float x, float y);
void set_pressure_rect(float x, float y, float w, float h, bool coalesce, bool pressure, int number);
void PSConditionalTurnAntiAliasOn();
void PSConditionalTurnAntiAliasOff();
void PSTurnAntiAliasOn();
void PSTurnAntiAliasOff();

// Single operators on the current context.
void PSgsave();
// Brings back the transform, clip, colour, font and path saved by the matching PSgsave. Saves and
// restores must balance, or one block's changes leak into later drawing.
void PSgrestore();
void PSnewpath();
void PSmoveto(float x, float y);
// Relative operators need a current point, which PSnewpath removes. After PSmoveto(10, 10),
// PSrlineto(5, 0) ends at (15, 10).
void PSrmoveto(float dx, float dy);
void PSlineto(float x, float y);
void PSrlineto(float dx, float dy);
void PScurveto(float x1, float y1, float x2, float y2, float x3, float y3);
void PSrcurveto(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3);
void PSarc(float x, float y, float r, float ang1, float ang2);
// Runs clockwise where PSarc runs counterclockwise: from 0 to 90 degrees, PSarc draws a quarter
// circle and this draws the other three quarters.
void PSarcn(float x, float y, float r, float ang1, float ang2);
void PSclosepath();
// Painting consumes the path. To fill and then stroke one shape, put the fill between PSgsave and
// PSgrestore.
void PSfill();
void PSeofill();
void PSstroke();
// Clipping only narrows the region, so widening it again takes a PSgrestore. The path survives,
// and without a PSnewpath the next shape is added to it.
void PSclip();
void PSeoclip();
void PSrectfill(float x, float y, float w, float h);
void PSrectstroke(float x, float y, float w, float h);
void PSrectclip(float x, float y, float w, float h);
void PSsetgray(float g);
void PSsetrgbcolor(float r, float g, float b);
void PSsetcmykcolor(float c, float m, float y, float k);
void PSsetalpha(float a);
void PSsetlinewidth(float w);
void PSsetlinecap(int cap);
void PSsetlinejoin(int join);
void PSsetmiterlimit(float limit);
void PSsetflat(float flatness);
// Lengths alternate between dash and gap, and a count of 0 gives a solid line.
void PSsetdash(const float* pattern, int count, float phase);
void PStranslate(float x, float y);
// The latest transform applies to points first, so order matters: PStranslate(100, 0) then
// PSscale(2, 2) puts x = 10 at 120, while the reverse order puts it at 220.
void PSscale(float sx, float sy);
void PSrotate(float angle);
void PSconcat(const Matrix& m);
void PSinitmatrix();
void PSselectfont(std::string_view name, float size);
// Starts at the current point and moves it past the text, so consecutive calls continue on one
// line.
void PSshow(std::string_view str);
void PScharpath(std::string_view str, bool strokePath);
void PSflattenpath();
// Check the result before using x and y, since an empty path has no current point.
bool PScurrentpoint(float* x, float* y);

// Grey (5/6) lines every `spacing` points over (0, 0, width, height), vertical then
// horizontal, each stroked at the current line width.
void DrawGrid(float width, float height, float spacing);

}  // namespace kit
