// The drawing context of one destination: PostScript operators, the procedure set as
// virtual members built from them, and the current context that drawing code uses.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Matrix.h"

namespace kit {

class Color;

// One element of the current path as pathforall answers it, in user space.
using PathElement = OutlineElement;

// Spot functions of the halftone screens the library can set.
enum class ScreenSpot : int {
    Default, Dots, Circles, SmallCircles, HorizontalLines, Diamonds, Crosshatch, Hearts
};
// Transfer functions of the library.
enum class Transfer : int { Identity, Invert, Random, Sine, Cosine, Exp, FourColor, Table };

// Variables of pathtext that live in pathtextdict from one call to the next.
struct PathTextState {
    std::string str;        // the string being set
    size_t index = 0;       // next character to set (byte offset)
    float offset = 0;       // where the first character starts
    float walked = 0;       // distance walked so far
    float setDist = 0;      // distance at which the next character is set
    float halfWidth = 0;    // half width from getNextWidth
    float overshoot = 0;
    Point cur, start;       // current point and subpath start (user space)
    Point setPos;           // setting position (device space)
    float angle = 0;        // angle of the segment, degrees
    bool done = false;
};

// One cell of a tiling pattern: paint() draws the tile, whose box runs from (0, 0) to box,
// into the current context; cells repeat every step.
struct PatternCell {
    Size box;
    Size step;
    int tilingType = 1;
    std::function<void()> paint;
};

// A stepped fill of a rectangle: count figures, each in its own colour, painted in turn
// inside the current clip (user space, the current matrix).
struct StepFill {
    Rect rect;
    int direction = 3;  // 0 bands from the top down, 1 bands left to right, 2 a quarter fan, 3 ovals
    int count = 0;
    const Ref<Color>* colors = nullptr;  // count of them, the first painted first
    Point offset;                        // centre of the ovals, in fractions of the rectangle
    bool lines = false;                  // the figures drawn as lines lineWidth wide
    float lineWidth = 0;
    const Color* underColor = nullptr;   // with lines, painted over the rectangle first (none: null)
};

class PSContext : public Object {
    KIT_CLASS(PSContext)
public:
    PSContext();
    ~PSContext() override;

    // The current context of the calling thread; null when none is set.
    static PSContext* current();
    static void setCurrent(PSContext* ctx);

    // Whether this context draws to the screen (a window or its backing image).
    virtual bool isDrawingToScreen() const { return false; }
    // Whether it writes PostScript text (print, EPS).
    virtual bool isWritingPostScript() const { return false; }

    // Graphics state ---------------------------------------------------------------
    virtual void gsave() = 0;
    virtual void grestore() = 0;
    virtual void grestoreall();
    virtual void initgraphics();

    // Coordinate system ---------------------------------------------------------------
    virtual void concat(const Matrix& m) = 0;
    virtual void translate(float x, float y);
    virtual void scale(float sx, float sy);
    virtual void rotate(float degrees);
    virtual Matrix currentmatrix() const = 0;
    virtual void setmatrix(const Matrix& m) = 0;
    // The destination's default matrix (user space of a fresh context to device space).
    virtual Matrix defaultmatrix() const = 0;
    virtual void initmatrix();

    // Path construction (the path is held in device space as it is built) --------------
    virtual void newpath() = 0;
    virtual void moveto(float x, float y) = 0;
    virtual void rmoveto(float dx, float dy);
    virtual void lineto(float x, float y) = 0;
    virtual void rlineto(float dx, float dy);
    virtual void curveto(float x1, float y1, float x2, float y2, float x3, float y3) = 0;
    virtual void rcurveto(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3);
    // A run of segments in one call, as the linetos or curvetos it stands for. linesTo: to
    // count points stride floats apart. curvesTo: count segments six floats apart, each a
    // curveto by its two controls to its end, or a lineto to its end (the last two floats)
    // where ops[k] is not curveOp (no ops: all curves).
    virtual void linesTo(const float* xy, int count, int stride = 2);
    virtual void curvesTo(const float* xy, int count, const std::uint8_t* ops = nullptr, std::uint8_t curveOp = 0);
    virtual void arc(float x, float y, float r, float ang1, float ang2);
    // The end angle of an arc as drawn: within one turn of a1, on the side the arc turns.
    static double arcEnd(double a1, double a2, bool clockwise);
    // Passes of a loop from `from` to `to` by `step`, bounded by kMaxLoopCount.
    static long loopCount(double from, double to, double step);
    static constexpr long kMaxLoopCount = 10000;
    virtual void arcn(float x, float y, float r, float ang1, float ang2);
    virtual void closepath() = 0;
    // The current point in user space; false when there is none.
    virtual bool currentpoint(float* x, float* y) const = 0;
    virtual void flattenpath() = 0;
    // The current path in user space, in path order (pathforall).
    virtual std::vector<PathElement> pathforall() const = 0;
    // Bounding box of the current path in user space; false when there is no path.
    virtual bool pathbbox(float* llx, float* lly, float* urx, float* ury) const;
    // Appends elements given in user space.
    void appendPath(const std::vector<PathElement>& elements);

    // Painting -----------------------------------------------------------------------------
    virtual void fill() = 0;
    virtual void eofill() = 0;
    virtual void stroke() = 0;
    virtual void clip() = 0;
    virtual void eoclip() = 0;
    virtual void initclip() = 0;
    virtual void rectfill(float x, float y, float w, float h);
    virtual void rectstroke(float x, float y, float w, float h);
    virtual void rectclip(float x, float y, float w, float h);
    virtual void erasepage() {}

    // Colour and line state --------------------------------------------------------------
    virtual void setgray(float g) = 0;
    virtual void setrgbcolor(float r, float g, float b) = 0;
    virtual void setcmykcolor(float c, float m, float y, float k);
    virtual void setalpha(float a) = 0;
    virtual float currentalpha() const = 0;
    // RGB and alpha of the colour.
    void setColor(const Color* color);
    virtual void setlinewidth(float w) = 0;   // 0 is the thinnest line the device draws
    // The width a context strokes with: not a number strokes the thinnest line, and
    // none is wider than a page could ever be.
    static float boundedLineWidth(float w) { return std::isnan(w) ? 0 : std::clamp(w, -1.0e7f, 1.0e7f); }
    virtual float currentlinewidth() const = 0;
    virtual void setlinecap(int cap) = 0;     // 0 butt, 1 round, 2 projecting square
    virtual void setlinejoin(int join) = 0;   // 0 miter, 1 round, 2 bevel
    virtual void setmiterlimit(float limit) = 0;
    virtual void setflat(float flatness) = 0;
    virtual void setdash(const float* pattern, int count, float phase) = 0;
    void setdash(const std::vector<float>& pattern, float phase) {
        setdash(pattern.data(), int(pattern.size()), phase);
    }

    // Fonts and text ----------------------------------------------------------------------------
    virtual void selectfont(std::string_view name, float size);
    // selectfont with the font's name and size, the font made already.
    virtual void selectfont(const Ref<Font>& font);
    virtual void setfont(const Ref<Font>& font) = 0;
    virtual Ref<Font> currentfont() const = 0;
    // Replaces the current font by itself transformed with m.
    virtual void makefont(const Matrix& m);
    // Shows the text at the current point and advances it.
    virtual void show(std::string_view utf8) = 0;
    // show, the text laid out beforehand in the current font.
    virtual void showShaped(std::string_view utf8, const ShapedText& shaped) {
        (void)shaped;
        show(utf8);
    }
    // Texts in the current font each shown at its point (moveto, then show), in turn.
    struct PlacedText {
        float x, y;
        std::string_view utf8;
        const ShapedText* shaped;
    };
    virtual void showPlaced(const PlacedText* texts, std::size_t count);
    // Advance of the text in the current font, in user space.
    virtual Point stringwidth(std::string_view utf8) const;
    // Appends the outline of the text at the current point; strokePath is PostScript's
    // charpath operand (the outline is the same either way here).
    virtual void charpath(std::string_view utf8, bool strokePath);

    // Images --------------------------------------------------------------------------------
    // Draws the bitmap into the user-space rectangle, source-over.
    virtual void drawImage(const Bitmap& bitmap, const Rect& dst) = 0;
    // Composites the bitmap source-over, one bitmap pixel per device pixel, its lower-left
    // corner at the user-space point.
    virtual void composite(const Bitmap& bitmap, Point at) = 0;
    // The same, each bitmap pixel covering pixelSize device pixels (a rendering made for a
    // finer or coarser device than one pixel per unit).
    virtual void compositeScaled(const Bitmap& bitmap, Point at, double pixelSize) {
        (void)pixelSize;
        composite(bitmap, at);
    }
    // The same, of a bitmap whose paint lies within the given parts (pixel rectangles, y
    // down, in order from the top: no part begins or ends above the one before), its
    // lower-left corner right and up of the point by that many device pixels.
    virtual void composite(const Bitmap& bitmap, Point at, const std::vector<Bitmap::Part>& parts, int right, int up) {
        (void)parts;
        const Point d = currentmatrix().inverted().transformDelta({float(right), float(up)});
        composite(bitmap, {at.x + d.x, at.y + d.y});
    }

    // Paints the steps inside the current clip, whose last part is the current path;
    // stepByStep paints them one by one, as every context but a screen's does. Colour and
    // line width are left as stepByStep leaves them.
    virtual void fillSteps(const StepFill& fill, const std::function<void()>& stepByStep) {
        (void)fill;
        stepByStep();
    }

    // Patterns and halftones ----------------------------------------------------------------
    // Defines a tiling pattern under the name: its dictionary is made here, once, in the
    // matrix now in force, so later scaling leaves its tiles as they are. A name defined
    // again replaces the old pattern (states that hold it keep it until they are left).
    virtual void definePattern(const std::string& name, const PatternCell& cell) = 0;
    // A pattern whose tile is an image covering (0, 0, step).
    void definePattern(const std::string& name, const Ref<Bitmap>& tile, Size step);
    virtual bool hasPattern(const std::string& name) const = 0;
    // Makes the named pattern the current colour; an unknown name changes nothing.
    virtual void setpattern(const std::string& name) = 0;
    virtual void sethalftonephase(int x, int y) { (void)x; (void)y; }
    virtual void setscreen(float frequency, float angle, ScreenSpot spot) {
        (void)frequency; (void)angle; (void)spot;
    }
    virtual void settransfer(Transfer t, const float* values = nullptr, int n = 0) {
        (void)t; (void)values; (void)n;
    }
    // Anti-aliasing of the output: written by the PostScript writer (where the interpreter
    // knows the operator), without effect on a painter.
    virtual void setantialias(bool on) { (void)on; }

    // Virtual memory and devices -------------------------------------------------------------
    // save / restore under a name (the PostScript writer defines the name).
    virtual void vmsave(const std::string& name) = 0;
    virtual void vmrestore(const std::string& name) = 0;
    // Everything drawn afterwards (until the matching grestore) goes nowhere.
    virtual void nulldevice() = 0;
    // Defines showpage as an empty procedure (embedded pictures).
    virtual void disableShowpage() {}
    virtual void clearOperandStack() {}

    // The procedure set ----------------------------------------------------------------------
    // Sends the procedure set into the context; native contexts have nothing to send.
    virtual void PSInit() {}

    virtual void acsRect(float w, float h, float x, float y);
    virtual void oval(float w, float h, float x, float y);
    virtual void ovalPath(float w, float h, float x, float y);
    virtual void ff02(float g, float w, float h, float x, float y);
    virtual void ffr2(float g, float x, float y, float w, float h);
    virtual void line(float dx, float dy, float x, float y);
    virtual void SU(int join, int cap, float width, float flat, float miter);
    virtual void arrow(float angle, float x, float y);
    virtual void plainarrow(float angle, float x0, float y0, float x1, float y1, float x2, float y2);
    virtual void frrb(float x, float y, float w, float h, float r);
    virtual void firb(float x, float y, float w, float h, float r);
    virtual void rbp(float x, float y, float w, float h, float r);
    virtual float pieceOfRadius(float a, float len, float r);
    virtual void strokedRoundBox(float W, float H, float r);
    virtual void filledRoundBox(float W, float H, float r);
    virtual void roundBoxPath(float W, float H, float r);
    virtual void ffrb(float g, float x, float y, float w, float h, float r);
    virtual void rbox(float angle, float x, float y, float w, float h);
    virtual void rboxfilled(float angle, float x, float y, float w, float h);
    virtual void rffb(float g, float angle, float x, float y, float w, float h);
    virtual void roval(float angle, float x, float y, float w, float h);
    virtual void rovalstroke(float angle, float x, float y, float w, float h);
    virtual void rovalfill(float angle, float x, float y, float w, float h);
    virtual void rofs(float g, float angle, float x, float y, float w, float h);
    virtual void flipH(float w);
    virtual void flipV(float h);
    virtual void pathtext(std::string_view utf8, float offset);

    // pathtextdict's working procedures.
    virtual void movetoproc(float x, float y);
    virtual void linetoproc(float x, float y);
    virtual void curvetoproc(float x1, float y1, float x2, float y2, float x3, float y3);
    virtual void closepathproc();
    virtual void getNextWidth();
    virtual void setchar();
    PathTextState& pathtextdict() { return pathtext_; }

    // The abbreviations.
    virtual void c(float x1, float y1, float x2, float y2, float x3, float y3) { curveto(x1, y1, x2, y2, x3, y3); }
    virtual void l(float x, float y) { lineto(x, y); }
    virtual void m(float x, float y) { moveto(x, y); }
    virtual void s() { stroke(); }
    virtual void f() { fill(); }
    virtual void S(float sx, float sy) { scale(sx, sy); }
    virtual void R(float angle) { rotate(angle); }
    virtual void T(float x, float y) { translate(x, y); }
    virtual void L(float w) { setlinewidth(w); }
    virtual void N() { newpath(); }
    virtual void C() { closepath(); }

    // Strokes the current path with the default matrix in force (and leaves it in force).
    virtual void strokeInDefaultMatrix();

    // Gray bands from sg to eg: ditherV steps along y, the stand-alone h variant along x.
    virtual void ditherV(float sg, float eg, float incr, float x, float y, float wid, float hgt);
    virtual void dither(float sg, float eg, float incr, float x, float y, float wid, float hgt) {
        ditherV(sg, eg, incr, x, y, wid, hgt);
    }
    void hdither(float sg, float eg, float incr, float x, float y, float wid, float hgt);
    // Defines the dither procedure under its name where procedures are written (ditherV or dither).
    virtual void defineDitherProcedure(const char* name) { (void)name; }

    // Window-server operations: nothing here; the PostScript writer guards them.
    virtual void compositeWindow(int window, float x, float y, float w, float h) {
        (void)window; (void)x; (void)y; (void)w; (void)h;
    }
    virtual void settrackingrect(float x, float y, float w, float h, bool coalesce, bool pressure, int number) {
        (void)x; (void)y; (void)w; (void)h; (void)coalesce; (void)pressure; (void)number;
    }

protected:
    // Rounded box path whose corners are cubic curves bending into the box's corner.
    void roundBoxPathAt(float x, float y, float w, float h, float r);
    void appendOvalPath(float w, float h, float x, float y);

    PathTextState pathtext_;
    // Half width getNextWidth starts from before any value was computed.
    static constexpr float kInitialHalfWidth = 0;
};

// Makes a context current for the lifetime of the object, then puts back the previous one.
class ScopedContext {
public:
    explicit ScopedContext(PSContext* ctx) : prev_(PSContext::current()) { PSContext::setCurrent(ctx); }
    ~ScopedContext() { PSContext::setCurrent(prev_); }
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;

private:
    PSContext* prev_;
};

// The current context; drawing with none current is a fault of the caller.
PSContext& currentContext();

}  // namespace kit
