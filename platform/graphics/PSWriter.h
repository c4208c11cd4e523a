// A drawing context that writes PostScript text (print jobs, EPS, the prolog). Procedure
// calls are written by name once the procedure set has been written (PSInit), single
// operators by their one-letter abbreviations where the set defines them. Strings are
// escaped, names checked and comments kept on their line, so no document text can add
// PostScript of its own. The writer keeps a shadow of the graphics state (matrix, path,
// current point, font), so currentpoint and the path readback answer as on screen.
#pragma once

#include <vector>
#include <string>
#include <string_view>

#include "platform/graphics/DevicePath.h"
#include "platform/graphics/PSContext.h"

namespace kit {

class PSWriter : public PSContext {
    KIT_CLASS(PSWriter)
public:
    PSWriter();
    ~PSWriter() override;

    // The PostScript written so far.
    const std::string& text() const { return out_; }
    std::string takeText();

    // The procedure set as PostScript text (resources/procset.ps); empty when missing.
    static const std::string& procedureSet();
    // What PSInit writes after it: the text fonts' encoding and the procedure that
    // re-encodes a font with it.
    static const std::string& encodingProlog();
    // True when a name may be written as a PostScript name.
    static bool isValidName(std::string_view name);
    // True when every character of the text has a byte in the text fonts' encoding
    // (control characters count as encodable).
    static bool isEncodable(std::string_view utf8);
    // The text as a PostScript string literal, parentheses included.
    static std::string escapeString(std::string_view bytes);

    // "% text" on a line of its own; line ends and other controls become spaces.
    void comment(std::string_view text);
    // "%%key: value" (or "%%key" when value is empty); key must be a plain word.
    void dscComment(std::string_view key, std::string_view value = {});
    // Program-built PostScript written as it stands. Never pass document text here.
    void writeTrustedCode(std::string_view code);
    // Embeds an EPS picture: its box (llx, lly, width, height) mapped onto dst, inside
    // save/restore, with showpage disabled and the stacks it leaves cleaned up.
    void embedEPS(std::string_view ps, const Rect& box, const Rect& dst);

    bool isWritingPostScript() const override { return true; }
    bool procedureSetWritten() const { return procsetWritten_; }

    void gsave() override;
    void grestore() override;
    void grestoreall() override;
    void initgraphics() override;
    void concat(const Matrix& m) override;
    void translate(float x, float y) override;
    void scale(float sx, float sy) override;
    void rotate(float degrees) override;
    Matrix currentmatrix() const override { return gs_.ctm; }
    void setmatrix(const Matrix& m) override;
    Matrix defaultmatrix() const override { return Matrix(); }
    void initmatrix() override;

    void newpath() override;
    void moveto(float x, float y) override;
    void rmoveto(float dx, float dy) override;
    void lineto(float x, float y) override;
    void rlineto(float dx, float dy) override;
    void curveto(float x1, float y1, float x2, float y2, float x3, float y3) override;
    void rcurveto(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3) override;
    void arc(float x, float y, float r, float ang1, float ang2) override;
    void arcn(float x, float y, float r, float ang1, float ang2) override;
    void closepath() override;
    bool currentpoint(float* x, float* y) const override;
    void flattenpath() override;
    std::vector<PathElement> pathforall() const override;

    void fill() override;
    void eofill() override;
    void stroke() override;
    void clip() override;
    void eoclip() override;
    void initclip() override;
    void rectfill(float x, float y, float w, float h) override;
    void rectstroke(float x, float y, float w, float h) override;
    void rectclip(float x, float y, float w, float h) override;
    void erasepage() override;

    void setgray(float g) override;
    void setrgbcolor(float r, float g, float b) override;
    void setcmykcolor(float c, float m, float y, float k) override;
    void setalpha(float a) override;
    float currentalpha() const override { return gs_.alpha; }
    void setlinewidth(float w) override;
    float currentlinewidth() const override { return gs_.lineWidth; }
    void setlinecap(int cap) override;
    void setlinejoin(int join) override;
    void setmiterlimit(float limit) override;
    void setflat(float flatness) override;
    void setdash(const float* pattern, int count, float phase) override;

    using PSContext::selectfont;
    void selectfont(std::string_view name, float size) override;
    void setfont(const Ref<Font>& font) override;
    Ref<Font> currentfont() const override { return gs_.font; }
    void makefont(const Matrix& m) override;
    void show(std::string_view utf8) override;
    void charpath(std::string_view utf8, bool strokePath) override;

    void drawImage(const Bitmap& bitmap, const Rect& dst) override;
    void composite(const Bitmap& bitmap, Point at) override;

    using PSContext::definePattern;
    void definePattern(const std::string& name, const PatternCell& cell) override;
    bool hasPattern(const std::string& name) const override;
    void setpattern(const std::string& name) override;
    // The PostScript name a pattern is defined under.
    static std::string patternKey(std::string_view name);
    void sethalftonephase(int x, int y) override;
    void setscreen(float frequency, float angle, ScreenSpot spot) override;
    void settransfer(Transfer t, const float* values, int n) override;
    void setantialias(bool on) override;

    void vmsave(const std::string& name) override;
    void vmrestore(const std::string& name) override;
    void nulldevice() override;
    void disableShowpage() override;
    void clearOperandStack() override;

    void PSInit() override;

    void acsRect(float w, float h, float x, float y) override;
    void oval(float w, float h, float x, float y) override;
    void ovalPath(float w, float h, float x, float y) override;
    void ff02(float g, float w, float h, float x, float y) override;
    void ffr2(float g, float x, float y, float w, float h) override;
    void line(float dx, float dy, float x, float y) override;
    void SU(int join, int cap, float width, float flat, float miter) override;
    void arrow(float angle, float x, float y) override;
    void plainarrow(float angle, float x0, float y0, float x1, float y1, float x2, float y2) override;
    void frrb(float x, float y, float w, float h, float r) override;
    void firb(float x, float y, float w, float h, float r) override;
    void rbp(float x, float y, float w, float h, float r) override;
    float pieceOfRadius(float a, float len, float r) override;
    void strokedRoundBox(float W, float H, float r) override;
    void filledRoundBox(float W, float H, float r) override;
    void roundBoxPath(float W, float H, float r) override;
    void ffrb(float g, float x, float y, float w, float h, float r) override;
    void rbox(float angle, float x, float y, float w, float h) override;
    void rboxfilled(float angle, float x, float y, float w, float h) override;
    void rffb(float g, float angle, float x, float y, float w, float h) override;
    void roval(float angle, float x, float y, float w, float h) override;
    void rovalstroke(float angle, float x, float y, float w, float h) override;
    void rovalfill(float angle, float x, float y, float w, float h) override;
    void rofs(float g, float angle, float x, float y, float w, float h) override;
    void flipH(float w) override;
    void flipV(float h) override;
    void pathtext(std::string_view utf8, float offset) override;

    void c(float x1, float y1, float x2, float y2, float x3, float y3) override { curveto(x1, y1, x2, y2, x3, y3); }
    void l(float x, float y) override { lineto(x, y); }
    void m(float x, float y) override { moveto(x, y); }
    void s() override { stroke(); }
    void f() override { fill(); }
    void S(float sx, float sy) override { scale(sx, sy); }
    void R(float angle) override { rotate(angle); }
    void T(float x, float y) override { translate(x, y); }
    void L(float w) override { setlinewidth(w); }
    void N() override { newpath(); }
    void C() override { closepath(); }

    void strokeInDefaultMatrix() override;
    void ditherV(float sg, float eg, float incr, float x, float y, float wid, float hgt) override;
    void dither(float sg, float eg, float incr, float x, float y, float wid, float hgt) override;
    void defineDitherProcedure(const char* name) override;
    void compositeWindow(int window, float x, float y, float w, float h) override;
    void settrackingrect(float x, float y, float w, float h, bool coalesce, bool pressure, int number) override;

private:
    struct GState {
        Matrix ctm;
        DevicePath path;  // the shadow of the interpreter's path
        Ref<Font> font;
        bool fontWritten = false;  // the interpreter has the font too
        bool fontEncoded = false;  // it is a re-encoded text font
        float lineWidth = 1;
        float alpha = 1;
    };
    struct VMSave {
        std::string name;
        size_t depth;  // saved states below it
        size_t defs;   // definitions made before it
    };
    // Inside a procedure call the operators only follow the state; nothing is written.
    struct Quiet {
        explicit Quiet(PSWriter* w) : w_(w) { ++w_->quiet_; }
        ~Quiet() { --w_->quiet_; }
        PSWriter* w_;
    };

    bool writing() const { return quiet_ == 0; }
    void num(double v);
    void word(std::string_view w);  // an operator or name, with a separating space
    void nl();
    void op(const char* full, const char* abbrev);
    void call(std::initializer_list<double> args, const char* name);
    void writeString(std::string_view utf8);
    void writeText(std::string_view utf8, const char* showOp, bool fillOutlines);
    void writeGlyphOutline(std::string_view ch, bool fill);
    bool isDefined(const std::string& name) const;
    void define(const std::string& name);
    void writeMatrix(const Matrix& m);
    void writeFontName(std::string_view name);
    void writeImageData(const QImage& rgb);
    void writeMaskedImageData(const QImage& image);
    QPointF dev(float x, float y) const {
        double dx, dy;
        gs_.ctm.transform(x, y, &dx, &dy);
        return {dx, dy};
    }

    std::string out_;
    size_t lineStart_ = 0;
    int quiet_ = 0;
    bool procsetWritten_ = false;
    GState gs_;
    std::vector<GState> stack_;
    std::vector<VMSave> vmSaves_;
    // Names this job has defined so far (fonts, patterns, procedures), in order.
    std::vector<std::string> defs_;
    bool inProcedure_ = false;  // writing a procedure's body: no inline data from the file
};

}  // namespace kit
