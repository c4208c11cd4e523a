// The same drawings through the painter and through PostScript plus Ghostscript agree.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <string>

#include "platform/appkit/RTFReader.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/TextLayout.h"
#include "../support/DrawingCompare.h"
#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"

using namespace kit;
using namespace pellum::test;

namespace {

// Grey levels smooth edges of the two sides may differ by.
constexpr int kSmoothGreyTolerance = 56;

// Ghostscript smooths zero-width lines to a quarter of a pixel (its oversampled device's
// thinnest line) and samples images without smoothing them: such drawings are compared
// with rough edges only.
constexpr int kRoughOnly = -1;

// A drawing and how far its two renderings may differ. The name goes into the messages and into
// the names of the files written on failure, so it should be unique and fit for a file name.
struct Case {
    const char* name;
    Drawing draw;
    int slack = 1;  // percent of the ink that may lack a match (patterns: tiles resampled when turned)
    // The same with smooth edges (texts: glyphs are smoothed by each side's own rasteriser).
    int smoothSlack = 3;
};

// How each drawing is placed: as it stands, and under the usual transformations.
struct Placement {
    // A change of matrix made just before the drawing, inside the same PSgsave and PSgrestore.
    const char* name;
    std::function<void()> setup;
};

// Built once, on the first call. Scaling and turning are done about (100, 100): the matrix moves
// there, changes, and moves back, so that point stays in place and the drawing stays near the
// middle.
const std::vector<Placement>& placements() {
    static const std::vector<Placement> p = {
        {"plain", [] {}},
        {"translated", [] { PStranslate(12, -9); }},
        {"scaled", [] { PStranslate(100, 100); PSscale(1.3f, 0.75f); PStranslate(-100, -100); }},
        {"rotated", [] { PStranslate(100, 100); PSrotate(17); PStranslate(-100, -100); }},
        {"nested", [] {
             // The inner PSgrestore has to take back the 0.8 scale and nothing else. What remains
             // is a turn by -30 and a scale of 0.9; if the restore did nothing the scale would be
             // 0.72, if it went too far the turn would be lost.
             PSgsave();
             PStranslate(100, 100);
             PSrotate(-30);
             PSgsave();
             PSscale(0.8f, 0.8f);
             PSgrestore();
             PSscale(0.9f, 0.9f);
             PStranslate(-100, -100);
         }},
    };
    return p;
}

// A two-colour tile of 12 points; with a step larger than the tile the cells have gaps.
void defineChecks(const std::string& name, float step) {
    // The square fills 0 to 6 and the disc 6 to 12 each way, so both lie within the box. A step of
    // 12 sets the tiles edge to edge; a step of 16 leaves gaps of 4 points.
    PatternCell cell;
    cell.box = {12, 12};
    cell.step = {step, step};
    // Captures nothing, so it can still be run after defineChecks has returned.
    cell.paint = [] {
        PSsetrgbcolor(0.1f, 0.3f, 0.8f);
        PSrectfill(0, 0, 6, 6);
        PSsetgray(0.3f);
        PSnewpath();
        PSarc(9, 9, 3, 0, 360);
        PSfill();
    };
    // The pattern is defined in the context that is current when the drawing runs. Each drawing
    // therefore defines its own patterns before using them, once for the painter and again for the
    // PostScript.
    currentContext().definePattern(name, cell);
}

// Twelve pixels whose colours shift by two from row to row: red green blue black, then blue black
// gray yellow, then gray yellow red green. No two rows or columns are alike, so a picture that
// comes out flipped or mirrored does not match.
Ref<Bitmap> smallImage() {
    auto b = make<Bitmap>(4, 3, false);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::black, Qt::gray, Qt::yellow};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) b->image().setPixelColor(x, y, colours[(x + 2 * y) % 6]);
    return b;
}

// A text-effects graphic set up by f, drawn as a page draws it.
void drawSuperText(const char* text, int effect, const std::function<void(pellum::VXGraphic&)>& f) {
    // The order counts: f runs after font, text and effect are set, so it can override them, and
    // before the calls that prepare the graphic, so that these see its changes. The local font
    // reference lives until the drawing is done.
    auto g = pellum::Graphic::newGraphic<pellum::VXGraphic>();
    auto font = Font::fontWithName("Times-Bold", 36);
    g->setFont(font.get());
    g->setBounds({40, 90, 0, 0});
    g->setStringValue(text);
    g->setEffect(effect);
    f(*g);
    g->fixUpRects();
    g->getReadyToDisplay();
    g->deselect();
    g->draw(Rect());
}

// The drawings, built once on the first call. Where the last two numbers are left out, 1 and 3
// percent apply. A drawing is run again for each placement, mode and side, so it must set up what
// it needs itself and give the same result each time.
const std::vector<Case>& cases() {
    static const std::vector<Case> c = {
        {"pattern", [] { defineChecks("checks", 12); PSSetPattern("checks"); PSrectfill(30, 30, 140, 140); }, 2, 7},
        {"patternWithGaps", [] { defineChecks("gaps", 16); PSSetPattern("gaps"); PSovalpath(20, 30, 160, 120); PSfill(); }, 2, 7},
        // The tiles stay as defined whatever the matrix is when the pattern is used.
        {"patternThenScale", [] { defineChecks("fixed", 12); PSgsave(); PSscale(3, 3); PSSetPattern("fixed");
                                  // Under the scale of 3 the square covers 30 to 180 each way.
                                  // With tiles fixed at 12 points that is about twelve across;
                                  // tiles that grew with the scale would number only four.
                                  PSrectfill(10, 10, 50, 50); PSgrestore(); }, 2, 7},
        // Patterns named like operators and procedures leave those alone.
        {"patternNamedFill", [] { defineChecks("fill", 12); defineChecks("acsRect", 12); PSSetPattern("fill");
                                  // PSsetgray has to end the pattern here, so the round box is
                                  // plain grey. A pattern that had taken the place of an operator
                                  // or procedure of its name would spoil this box or the fill
                                  // after it.
                                  PSrectfill(20, 110, 160, 60); PSsetgray(0.5f); PSFilledRoundBox(10, 20, 20, 160, 80);
                                  PSnewpath(); PSrectpath(30, 40, 30, 30); PSSetPattern("acsRect"); PSfill(); }, 2, 7},
        {"image", [] { Ref<Bitmap> b = smallImage(); currentContext().drawImage(*b, Rect(30, 40, 140, 105)); }, 1, kRoughOnly},
        {"accentedText", [] { PSselectfont("Times-Roman", 30); PSmoveto(10, 120); PSshow("caf\u00e9 na\u00efve");
                              PSmoveto(10, 70); PSshow("\u00c5ngstr\u00f6m \u00df\u00e7"); }, 1, 8},
        {"punctuatedText", [] { PSselectfont("Helvetica", 26); PSmoveto(10, 120);
                                PSshow("\u201cAh\u201d \u2013 5 \u20ac\u2026"); PSmoveto(10, 70);
                                PSshow("\u2018t\u2019 \u2014 \u2022 \u2122"); }, 1, 8},
        // Characters no encoding holds are drawn as their outlines.
        {"outlinedText", [] { PSselectfont("Helvetica", 30); PSmoveto(10, 100); PSshow("\u03a9\u03bc\u03b3 \u0416 \u0142"); }, 1, 8},
        // Without a current point lineto and show are skipped on both sides.
        {"noCurrentPoint", [] { PSnewpath(); PSlineto(50, 50); PSshow("x"); PSrlineto(5, 5); PScurveto(1, 2, 3, 4, 5, 6);
                                // PSrectfill needs no current point. It gives the case its ink,
                                // without which the check for an empty drawing would fail.
                                PSrectfill(40, 40, 60, 60); }},
        // An end angle far away draws within one turn.
        // A dither far from the origin ends in the interpreter as on screen.
        {"farDither", [] { PSSetScreenViewInit(); PSdither(0, 1, 1, 0, 1e8f, 10, 100); PSsetgray(0); PSrectfill(50, 50, 30, 30); }},
        {"arcFarEnd", [] { PSsetlinewidth(3); PSnewpath(); PSarc(100, 100, 50, 0, -1e30f); PSstroke();
                           PSnewpath(); PSarcn(100, 100, 30, 0, 1e30f); PSstroke(); }},
        {"FramedOval", [] { PSsetlinewidth(3); PSFramedOval(40, 60, 120, 70); }},
        {"FilledOval", [] { PSsetrgbcolor(0.8f, 0.1f, 0.1f); PSFilledOval(40, 60, 120, 70); }},
        {"Oval2", [] { PSsetgray(0.6f); PSsetlinewidth(4); PSOval2(0, 40, 50, 110, 90); }},
        {"NewFramedOval", [] { PSsetlinewidth(2); PSNewFramedOval(40, 60, 120, 70, 0.5f, 2); }},
        {"ovalpath", [] { PSovalpath(30, 30, 100, 60); PSfill(); }},
        {"rFramedOval", [] { PSgsave(); PSsetlinewidth(2); PSrFramedOval(30, 50, 60, 100, 50); PSgrestore(); }},
        {"rFilledOval", [] { PSgsave(); PSrFilledOval(-20, 50, 60, 100, 50); PSgrestore(); }},
        {"rOval", [] { PSgsave(); PSsetgray(0.5f); PSsetlinewidth(3); PSrOval(0, 45, 50, 60, 100, 50); PSgrestore(); }},
        {"FramedRectangle", [] { PSsetlinewidth(5); PSFramedRectangle(30, 40, 130, 90); }},
        {"FilledRectangle", [] { PSsetgray(0.3f); PSFilledRectangle(30, 40, 130, 90); }},
        {"Rectangle2", [] { PSsetgray(0.7f); PSsetlinewidth(4); PSRectangle2(0, 30, 40, 130, 90); }},
        {"rectpath", [] { PSnewpath(); PSrectpath(30, 40, 120, 80); PSeofill(); }},
        {"rFramedRectangle", [] { PSgsave(); PSsetlinewidth(3); PSrFramedRectangle(25, 40, 50, 110, 70); PSgrestore(); }},
        {"rFilledRectangle", [] { PSgsave(); PSrFilledRectangle(-25, 40, 50, 110, 70); PSgrestore(); }},
        {"rRectangle", [] { PSgsave(); PSsetgray(0.6f); PSsetlinewidth(3); PSrRectangle(0, 30, 40, 50, 110, 70); PSgrestore(); }},
        {"FramedRoundBox", [] { PSsetlinewidth(3); PSFramedRoundBox(20, 30, 40, 140, 100); }},
        {"FilledRoundBox", [] { PSFilledRoundBox(25, 30, 40, 140, 100); }},
        {"RoundBox", [] { PSsetgray(0.6f); PSsetlinewidth(4); PSRoundBox(0, 20, 30, 40, 140, 100); }},
        {"rFramedRoundBox", [] { PSgsave(); PSsetlinewidth(2); PSrFramedRoundBox(20, 15, 40, 50, 120, 90); PSgrestore(); }},
        {"rFilledRoundBox", [] { PSgsave(); PSrFilledRoundBox(-20, 15, 40, 50, 120, 90); PSgrestore(); }},
        {"rRoundBox", [] { PSgsave(); PSsetgray(0.5f); PSsetlinewidth(3); PSrRoundBox(0, 10, 20, 40, 50, 120, 90); PSgrestore(); }},
        {"NewFramedRoundBox", [] { PSgsave(); PStranslate(40, 40); PSsetlinewidth(3); PSNewFramedRoundBox(15, 90, 70); PSgrestore(); }},
        {"NewFilledRoundBox", [] { PSgsave(); PStranslate(40, 40); PSNewFilledRoundBox(15, 90, 70); PSgrestore(); }},
        {"NewRoundBoxPath", [] { PSgsave(); PStranslate(40, 40); PSNewRoundBoxPath(20, 80, 60); PSeofill(); PSgrestore(); }},
        {"RoundBoxPath", [] { PSnewpath(); PSRoundBoxPath(15, 30, 40, 140, 110); PSfill(); }},
        {"SetNewParameters", [] { PSSetNewParameters(1, 1, 9, 1, 10); PSLine(40, 40, 120, 100); PSgrestore(); }},
        {"Line", [] { PSsetlinewidth(6); PSsetlinecap(2); PSLine(30, 150, 140, -100); }},
        {"Curve", [] { PSsetlinewidth(4); PSCurve(20, 20, 40, 180, 160, 180, 180, 20); }},
        {"CurvePath", [] { PSCurvePath(20, 20, 40, 180, 160, 180, 180, 20); PSclosepath(); PSfill(); }},
        {"Arrow", [] { PSsetlinewidth(1); PSgsave(); PSscale(3, 3); PSArrow(50, 40, 30); PSgrestore(); }},
        {"TBpath", [] {
             TBnewpath(); TBmoveto(20, 20); TBlineto(100, 180); TBcurveto(120, 100, 150, 60, 180, 30);
             TBclosepath(); TBfill();
             // No PSgsave stands before this line: TBsavenewmove does the saving, and the
             // PSgrestore at the end belongs to it.
             TBsetlinewidth(3); TBsavenewmove(20, 180); TBlineto(180, 180); TBstroke(); PSgrestore();
         }},
        {"TBtransforms", [] {
             // The line runs from -30 to 30 along the axis scaled by 2, so it comes out 120 points
             // long, turned by 30 degrees about (100, 100).
             PSgsave(); TBtranslate(100, 100); TBrotate(30); TBscale(2, 1); TBnewmove(-30, 0); TBlineto(30, 0);
             TBsetlinewidth(4); TBstroke(); PSgrestore();
             PSgsave(); TBnewmoverotate(20, 20, 20); TBlineto(150, 20); TBstroke(); PSgrestore();
             // As with TBsavenewmove above, the PSgrestore here closes the save made by TBsavenew.
             TBsavenew(); TBmovelinestroke(20, 170, 170, 150); TBmoveline(20, 160, 100, 100); TBstroke(); PSgrestore();
         }},
        {"shear2", [] { PSgsave(); PStranslate(40, 40); PSshear2(0.5f, 1); PSrectfill(0, 0, 80, 80); PSinvertshear2(0.5f, 1);
                        // PSinvertshear2 is given the same numbers as PSshear2, so the frame must
                        // stand square again over the slanted fill.
                        PSsetlinewidth(3); PSrectstroke(0, 0, 100, 100); PSgrestore(); }},
        {"flip", [] { PSgsave(); PSfliph(200); PSflipv(200); PSrectfill(20, 20, 60, 30); PSgrestore(); }},
        {"bboxrect", [] { PSbboxrect(40, 50, 150, 160, 200, 200); }, 1, kRoughOnly},
        {"centerCircleRect", [] { PSsetlinewidth(3); PScenterCircle(80, 80, 50, 0); PScenterRect(120, 120, 40, 30, 0.4f); }},
        {"arrowPreview", [] { PSgsave(); PStranslate(100, 100); PSarrow(60, 40, 20, 0, 3); PSgrestore(); }},
        {"cross", [] { PSgsave(); PStranslate(100, 100); PScross(50, -40, 15, 0.2f, 3); PSgrestore(); }},
        {"skewbox2", [] { PSgsave(); PStranslate(100, 100); PSsetlinewidth(2); PSskewbox2(30, 50, 40, 0, 5); PSgrestore(); }},
        {"sun", [] { PSgsave(); PStranslate(100, 100); PSscale(4, 4); PSsetlinewidth(1); PSsun(0, 0, 0); PSgrestore(); }},
        // With round caps a segment of no length paints a dot; a moveto alone, or after the
        // last segment, paints nothing.
        {"strayMoves", [] { PSsetlinewidth(30); PSsetlinecap(1); PSnewpath(); PSmoveto(50, 50); PSstroke();
                            // The spots are kept apart on purpose of the check: the line with its
                            // caps covers x 5 to 135 and y 135 to 165, well clear of (50, 50) and
                            // (160, 60). A dot painted for a stray moveto would stand alone and be
                            // seen.
                            PSnewpath(); PSmoveto(20, 150); PSlineto(120, 150); PSmoveto(160, 60); PSstroke();
                            // This is the one dot expected, 30 points across, from the round cap.
                            PSnewpath(); PSmoveto(150, 110); PSlineto(150, 110); PSstroke(); }},
        {"tick", [] { PSsetlinewidth(4); PStick(30, 30, 170, 120); }},
        {"dither", [] { PSdither(0, 1, 10, 30, 30, 140, 140); }},
        {"ditherDefined", [] { PSSetScreenViewInit(); PSdither(1, 0, 10, 30, 30, 140, 140); }},
        {"hdither", [] { PShditherStandAlone(0, 1, 10, 30, 30, 140, 140); }},
        {"setup", [] { PSgsave(); PSsetup(100, 100, 2, 1, 30); PSrectfill(-20, -20, 40, 40); PSgrestore();
                       PSgsave(); PScenteredsetup(20, 20, 20, 20, 1.5f, 1.5f, 45); PSrectfill(0, 0, 40, 40); PSgrestore();
                       // The second call takes back the first, given the same numbers, so the
                       // square has to land at 150 to 180 as if neither had been made.
                       PSgsave(); PSsetupnorot(30, 150, 2, 2); PSrestoresetupnorot(30, 150, 2, 2); PSrectfill(150, 150, 30, 30); PSgrestore(); }},
        {"slidercircle", [] { PSgsave(); PStranslate(100, 100); PSsetgray(0.7f); PSsetlinewidth(0.05f); PSslidercircle(120, 0); PSgrestore(); }},
        {"upperLowerInbetween", [] { PSgsave(); PStranslate(100, 100); PSupperLine(70, 0); PSgrestore();
                                     PSgsave(); PStranslate(100, 100); PSlowerLine(50, 0); PSgrestore();
                                     PSgsave(); PStranslate(100, 100); PSsetlinewidth(4); PSinbetween(80, 30); PSgrestore(); }, 1, kRoughOnly},
        {"plainArrow", [] { PSsetlinewidth(2); PSplainArrow(30, 60, 60, 80, 20, 60, 0); }},
        {"graph", [] { PSgsave(); PStranslate(100, 100); PSsetlinewidth(1); PSgraph(7, 80); PSgrestore(); }},
        {"skewbox", [] { PSgsave(); PStranslate(40, 40); PSsetlinewidth(2); PSskewbox(40, 90, 80, 0, 6); PSgrestore(); }},
        {"spiro", [] { PSgsave(); PStranslate(100, 100); PSsetlinewidth(1.5f); spirodef(90, 6, 6, 90); PSgrestore(); }},
        {"rotateImage", [] { PSgsave(); PSrotateImage(30, 100, 60); PSrectfill(0, 0, 70, 40); PSgrestore(); }},
        {"gsavebegin", [] { PSgsavebegin(40, 40, 0, 0); PSlineto(120, 0); PSlineto(60, 100); PSfill(); PSgrestore();
                            // PSlineto follows with no PSmoveto, here as in the line before.
                            // PSgsavebegin and PSgsavefill must leave a current point, or the
                            // lines would be skipped as in noCurrentPoint. They also make the save
                            // that each PSgrestore closes.
                            PSgsavefill(150, 150); PSlineto(190, 150); PSlineto(170, 190); PSfill(); PSgrestore(); }},
        {"customDrawing", [] { PSStartDrawingCustom("custom1", 200, 200, 10, 10, 1, 1); PSrectfill(40, 40, 60, 60);
                               // The second square is drawn after PSEndCustom, so it shows whether
                               // the coordinates from before the custom drawing are back.
                               PSEndCustom("custom1"); PSrectfill(120, 120, 40, 40); }},
        {"customCopying", [] { PSStartCopyingCustom("custom2", 0, 0, 100, 100, -50, -50, 2, 2); PSrectfill(40, 40, 20, 20);
                               PSEndCustom("custom2"); }},
        {"windowServerOps", [] { copyIconPicture(3, 0, 0, 10, 10); set_pressure_rect(0, 0, 10, 10, true, true, 1);
                                 PSConditionalTurnAntiAliasOn(); PSTurnAntiAliasOff(); PSsetdefaultscreen(60, 45);
                                 PSsetscreenhearts(60, 45); PSsinetransfer(); PSdefaulttransfer(); TBsethalftonephase(1, 2);
                                 // Gives the case ink of its own, whatever the calls before it do,
                                 // and shows that drawing goes on as usual after them.
                                 PSrectfill(50, 50, 100, 100); }},
        {"dash", [] { float d[] = {12, 6}; PSsetdash(d, 2, 3); PSsetlinewidth(4); PSLine(20, 100, 160, 0);
                      // The offset of 3 used above cuts the first dash from 12 points to 9. A
                      // single number serves for both dash and gap: 5 on, 5 off.
                      float e[] = {5}; PSsetdash(e, 1, 0); PSLine(20, 60, 160, 40); }},
        {"clip", [] { PSgsave(); PSnewpath(); PSarc(100, 100, 60, 0, 360); PSclip(); PSnewpath(); PSrectfill(0, 0, 200, 100);
                      // The bar at 180 to 190 lies outside the circle, which ends at 160. It
                      // appears only if PSgrestore has lifted the clip.
                      PSgrestore(); PSrectfill(0, 180, 200, 10); }},
        {"text", [] { PSselectfont("Helvetica-Bold", 36); PSmoveto(20, 90); PSshow("Pellum"); PSshow("!"); }, 1, 8},
        {"radialText", [] { PSselectfont("Times-Roman", 24); PSgsave(); PStranslate(100, 100);
                            PSshowRadialText(10, 50, 30, "Ab"); PSgrestore(); }, 1, 8},
        {"shearText", [] { PSselectfont("Courier", 40); PSshear(0.4f, 1); PSmoveto(20, 80); PSshow("Slant"); }, 1, 8},
        {"circleText", [] { PSselectfont("Helvetica", 28); PSgsave(); PStranslate(100, 100);
                            PSgsave(); PSoutermoveto(8, 50, 20); PSshow("O"); PSoutercomeback(50, 20); PSgrestore();
                            PSgsave(); PSinnermoveto(8, 50, 120); PSshow("I"); PSinnercomeback(50, 120); PSgrestore();
                            PSgrestore(); }, 1, 8},
        {"charpathOutline", [] { PSselectfont("Times-Bold", 60); PSnewpath(); PSmoveto(20, 80); PScharpath("Ag", false);
                                 PSsetlinewidth(1.5f); PSstroke(); }, 1, 8},
        // On straight segments: a curve's placement depends on how each side flattens it.
        {"pathtextOpen", [] { PSselectfont("Helvetica", 16); PSnewpath(); PSmoveto(20, 40);
                              PSlineto(70, 150); PSlineto(180, 120); PSpathtext("Along the polyline, longer than it", 5); }, 1, 8},
        // Styled text as text graphics draw it: two faces, bold and italic, colours, centred and
        // justified paragraphs, super- and subscript, Greek and Cyrillic.
        {"richText", [] {
             // Laid out once, 180 points wide, and shared by both sides, so line breaks and
             // justification cannot differ between them; only the drawing is compared.
             static const TextLayout layout = TextLayout::layout(RTFReader::read(
                 "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;\\f1 Times;}{\\colortbl;\\red200\\green0\\blue0;}"
                 "\\pard\\qc\\f1\\fs32 Centred {\\b bold} {\\i italic}\\par"
                 "\\pard\\qj\\f0\\fs20 Justified words {\\cf1 in red} wrap onto a second line here x{\\super 2} "
                 "H{\\sub 2}O \\u945?\\u946?\\u947? \\u1078?\\u1080?\\par}"), 180);
             layout.draw(currentContext(), 10, 180);
         }, 1, 8},
        {"pathtextClosed", [] { PSselectfont("Helvetica", 14); PSnewpath(); PSrectpath(40, 40, 120, 120);
                                PSpathtext("A closed square path of text", 0); }, 1, 8},
        // Copies overlap in colours of near greys, whose borders do not count as edges.
        {"superTextCopies", [] { drawSuperText("Copies", 0, [](pellum::VXGraphic& g) {
             // The changers for numbers take an address, hence the local d, which serves for both
             // directions.
             g.changeUseMultiple(true); g.changeNumber(4); float d = 4; g.changeDeltaX(&d); g.changeDeltaY(&d);
             g.changeMultipleStartColor(Color::red().get()); g.changeMultipleEndColor(Color::blue().get()); }); }, 3, 8},
        {"superTextOutline", [] { drawSuperText("Outline", 0, [](pellum::VXGraphic& g) {
             g.changeUseOutline(true); float w = 2; g.changeOutWidth(&w); g.changeOutColor(Color::blue().get());
             g.changeFillIfNeeded(true); }); }, 1, 8},
        {"superTextShadow", [] { drawSuperText("Shade", 0, [](pellum::VXGraphic& g) {
             g.changeUseShadow(true); float x = 0.6f, y = 0.5f; g.changeShadX(&x); g.changeShadY(&y);
             g.changeShadColor(Color::gray().get()); }); }, 1, 8},
        {"superTextAccented", [] { drawSuperText("\xc3\x89t\xc3\xa9 \xc3\xa0", 0, [](pellum::VXGraphic&) {}); }, 1, 8},
        {"superTextRose", [] { drawSuperText("Ro", 1, [](pellum::VXGraphic& g) {
             g.changeNumberRoseCopies(5); float a = 90; g.changeRoseAngle(&a); }); }, 1, 8},
    };
    return c;
}

}  // namespace

// Both sides with rough edges, then both anti-aliased.
TEST(DrawingCompare, PainterAndGhostscriptAgree) {
    QString failure;
    // Counts the comparisons made, so that the check at the end notices when some were left out.
    int checked = 0;
    // Written to only when a comparison fails; mkpath(".") then creates the directory itself.
    QDir outDir(QString(PELLUM_BINARY_DIR) + "/tests/drawing-compare");
    for (bool smooth : {false, true}) {
        // Smooth edges are sampled differently on each side: their greys may differ more.
        const int greys = smooth ? kSmoothGreyTolerance : kGreyTolerance;
        const char* mode = smooth ? "smooth" : "rough";
        for (const Case& c : cases()) {
            // Must agree with the count of rough-only cases at the end of the test.
            if (smooth && c.smoothSlack == kRoughOnly) continue;
            for (const Placement& p : placements()) {
                // The save around setup and draw keeps the placement, and what the drawing sets,
                // from reaching beyond this run. Setup comes first so that the whole drawing is
                // placed. It captures by reference, which holds because d is used only within this
                // turn of the loop.
                Drawing d = [&] {
                    PSgsave();
                    p.setup();
                    c.draw();
                    PSgrestore();
                };
                // The same d goes to both sides, here straight to the painter and below by way of
                // PostScript text.
                QImage painted = renderPainter(d, smooth);
                QString error;
                std::string ps = postScriptFor(d);
                QImage printed = renderGhostscript(ps, &error, smooth);
                // Done ahead of the assertion, which leaves the test at once: the PostScript that
                // gave no picture is kept to be run by hand.
                if (printed.isNull()) {
                    outDir.mkpath(".");
                    QFile f(outDir.filePath(QString("%1-%2.ps").arg(c.name, p.name)));
                    if (f.open(QIODevice::WriteOnly)) f.write(ps.data(), qint64(ps.size()));
                }
                ASSERT_FALSE(printed.isNull()) << c.name << " / " << p.name << ": " << error.toStdString();
                // The two pictures are matched by position, so differing sizes would make the
                // comparison below meaningless.
                ASSERT_EQ(printed.size(), painted.size());
                Diff diff = smooth ? compareSmooth(painted, printed, greys) : compare(painted, printed, greys);
                ++checked;
                // At most 1% of the ink (plus 20 pixels) may lack a match.
                int allowed = 20 + diff.inked * (smooth ? c.smoothSlack : c.slack) / 100;
                // The percentage is the case's own. For 5000 inked pixels a slack of 1 allows 20 +
                // 50 = 70 and one of 8 allows 20 + 400 = 420. The fixed 20 keeps drawings with
                // little ink from failing over a few edge pixels.
                EXPECT_LE(diff.differing, allowed) << mode << " " << c.name << " / " << p.name << ": "
                                                   << diff.differing << " pixels differ of " << diff.inked << " inked";
                // Two blank pictures would agree perfectly, so a case that draws nothing has to
                // fail here.
                EXPECT_GT(diff.inked, 0) << mode << " " << c.name << " / " << p.name << " drew nothing";
                // About the same ink on both sides: pixel rules differ on thin strokes and curves,
                // a missing, doubled or much wider line does not pass.
                double inkAllowed = 255 * 30 + 0.25 * std::max(diff.inkA, diff.inkB);
                // In units of full pixels, 255 each, the allowance is 30 plus a quarter of the
                // larger side. With 1000 on one side, 1300 on the other passes (300 against 355)
                // and 1400 fails (400 against 380).
                EXPECT_LE(std::fabs(diff.inkA - diff.inkB), inkAllowed)
                    << mode << " " << c.name << " / " << p.name << ": ink " << diff.inkA / 255 << " against "
                    << diff.inkB / 255;
                // Repeats the two conditions expected above. Those do not stop the test, so the
                // pictures of each failing case are saved, and the mode in the name keeps rough
                // and smooth apart.
                if (diff.differing > allowed || std::fabs(diff.inkA - diff.inkB) > inkAllowed) {
                    outDir.mkpath(".");
                    QString base = outDir.filePath(QString("%1-%2-%3").arg(mode, c.name, p.name));
                    painted.save(base + "-painter.png");
                    printed.save(base + "-gs.png");
                }
            }
        }
    }
    const auto roughOnly = std::count_if(cases().begin(), cases().end(), [](const Case& c) { return c.smoothSlack == kRoughOnly; });
    // A case counts once for each mode, a rough-only one just once, times the placements. Ten
    // cases with two of them rough-only, in five placements, would give (20 - 2) * 5 = 90.
    EXPECT_EQ(checked, int((2 * cases().size() - std::size_t(roughOnly)) * placements().size()));
}

// Accented and punctuated text goes out in the re-encoded fonts and reads back as the
// same characters.
TEST(DrawingCompare, TextOutsideASCIIReadsBack) {
    // Mixes accented letters, curly quotes, a dash and the euro sign, which lie outside ASCII,
    // with plain letters between them.
    const std::string text = "caf\u00e9 \u201cna\u00efve\u201d \u2013 5 \u20ac \u00c5ngstr\u00f6m";
    QString error;
    // The txtwrite device puts out characters instead of pixels. This finds what the picture
    // comparison cannot: a glyph that looks right but stands for another character.
    QByteArray read = runGhostscript(postScriptFor([&] {
                                         PSselectfont("Times-Roman", 14);
                                         PSmoveto(10, 100);
                                         PSshow(text);
                                     }),
                                     {"-sDEVICE=txtwrite"}, "page.txt", &error);
    ASSERT_FALSE(read.isEmpty()) << error.toStdString();
    // Looks for the text within the output, not for equality, so that spaces or line ends the
    // device adds around it do not matter.
    EXPECT_NE(read.toStdString().find(text), std::string::npos) << read.toStdString();
}

// A picture with clear parts goes out masked: what lies under it shows there, as on the
// screen, and its opaque parts keep their colour.
TEST(DrawingCompare, ClearPartsOfAPictureShowWhatIsUnder) {
    // The format needs an alpha channel. A new QImage is not initialised, so it is filled with
    // clear pixels before the left half is painted.
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // qRgb sets full alpha, so columns 0 to 9 become opaque red and 10 to 19 stay clear.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
    const Bitmap bitmap(picture);
    const Drawing d = [&] {
        // The blue ground has to be laid first, as it is what should show through the clear half.
        PSsetrgbcolor(0, 0, 1);
        PSrectfill(0, 0, 200, 200);
        // Each picture pixel becomes 6 by 6 points, so red covers x 40 to 100 and the clear half
        // 100 to 160.
        currentContext().drawImage(bitmap, Rect(40, 40, 120, 60));
    };
    QString error;
    const QImage printed = renderGhostscript(postScriptFor(d), &error);
    ASSERT_FALSE(printed.isNull()) << error.toStdString();
    const QImage painted = renderPainter(d);
    // Both sides are held to the fixed colours, not just to each other: two renderings that lost
    // the mask alike would still fail.
    for (const QImage* img : {&printed, &painted}) {
        // Both samples lie 30 points from the seam at x = 100, far from edges where colours could
        // mix, so the colours can be compared exactly.
        EXPECT_EQ(QColor(img->pixel(70, 130)), QColor(Qt::red));
        EXPECT_EQ(QColor(img->pixel(130, 130)), QColor(Qt::blue));
    }
}
