// Stars: side and connection counts, vertices, the three figures, creation and resizing
// by scripted drags, archives and drawing.
#include <gtest/gtest.h>

#include <functional>

#include "../model/TrackingFakes.h"
#include "../support/DrawingCompare.h"
#include "EffectTestSupport.h"
#include "model/DefaultsAccess.h"
#include "panels/ToolBar.h"
#include "paths/Star.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PSWriter.h"

namespace pellum {
namespace {

using pellum::testing::TrackingCanvas;
using kit::EventType;

// Two ways to get a star are used below: star() sets one up directly, while the creation and
// resize tests queue a drag on the canvas and then hand the press to createIn or resizeByIn.
class StarTest : public test::EffectTest {
protected:
    TrackingCanvas canvas;
    // The press is passed straight to the tracking method and never queued; only the events after
    // it come from the canvas's script.
    static kit::Event down(float x, float y, std::uint32_t flags = 0) {
        return pellum::testing::mouse(EventType::LeftMouseDown, x, y, 0, flags);
    }
    // Call this before createIn or resizeByIn, which take their events from the script while they
    // run.
    void drag(const std::vector<kit::Point>& points, std::uint32_t flags = 0) { canvas.scriptDrag(points, flags); }
    // The order of the setters matters. setNumberSides chooses a connection of its own, so k has
    // to follow it, and connecting to vertex 0 turns the perimeter on, so the outside flag comes
    // after k. The vertices are laid out last, relative to the translation at the box's origin.
    static kit::Ref<Star> star(int n, int k, bool outside = false, kit::Rect box = {40, 40, 120, 120}) {
        auto s = Graphic::newGraphic<Star>();
        s->setNumberSides(n);
        s->connectToVertex(k);
        s->setConnectOutside(outside);
        s->setBounds(box);
        s->setTranslation(box.origin);
        s->insertPoints();
        s->updateRects();
        return s;
    }
};

// Moves and lines of the figure, read from its PostScript.
struct Strokes {
    int moves = 0, lines = 0;
};
// Counts the operators by searching the text, so a relative move or line would count too. The
// inner block gives up the writer as current context before its text is taken.
Strokes strokesOf(Star& s) {
    kit::PSWriter w;
    {
        kit::ScopedContext scope(&w);
        s.drawPath();
    }
    const std::string text = w.takeText();
    Strokes out;
    for (std::size_t at = text.find("moveto"); at != std::string::npos; at = text.find("moveto", at + 1)) ++out.moves;
    for (std::size_t at = text.find("lineto"); at != std::string::npos; at = text.find("lineto", at + 1)) ++out.lines;
    return out;
}

TEST_F(StarTest, ANewStarTakesItsDefaults) {
    auto s = Graphic::newGraphic<Star>();
    EXPECT_EQ(s->numberSides(), 8);
    EXPECT_EQ(s->nextVertexConnected(), 3);
    EXPECT_EQ(s->numPaths(), 1);
    EXPECT_FALSE(s->connectOutside());
    EXPECT_EQ(s->lineJoin(), 1);
    EXPECT_EQ(s->lineCap(), 1);
    EXPECT_EQ(s->title(), "Star");
    // Side counts choose the connection; counts outside the figure are brought within it.
    struct Case {
        int sides, n, k;
    };
    // In the cases from 5 to 15 the connection is (n - 1) / 2 rounded down: 12 gives 5 and 14
    // gives 6. Counts of 1 and -4 are raised to 3 sides with connection 0, unlike
    // setNumberSides(2) in the next test, which ends at connection 1.
    const Case cases[] = {{5, 5, 2}, {9, 9, 4}, {12, 12, 5}, {14, 14, 6}, {15, 15, 7}, {1, 3, 0}, {-4, 3, 0}};
    for (const Case& c : cases) {
        // The default has to be written before the star is made, because a new star takes its side
        // count from it.
        TBWriteDefaultIntValue("GeoSides", c.sides);
        auto t = Graphic::newGraphic<Star>();
        EXPECT_EQ(t->numberSides(), c.n) << c.sides;
        EXPECT_EQ(t->nextVertexConnected(), c.k) << c.sides;
    }
    // Keeps the last case's -4 from reaching stars made later; the resize test counts on a new
    // star having 8 sides.
    TBWriteDefaultIntValue("GeoSides", 0);
}

TEST_F(StarTest, CountsAndPaths) {
    struct Case {
        int n, k, paths;
    };
    // The number of paths is the greatest common divisor of n and k: 15 and 6 give 3. Connection 0
    // has no inner path and counts 0.
    const Case cases[] = {{6, 2, 2}, {9, 3, 3}, {15, 6, 3}, {8, 3, 1}, {8, 0, 0}, {12, 1, 1}};
    for (const Case& c : cases) EXPECT_EQ(star(c.n, c.k)->numPaths(), c.paths) << c.n << "/" << c.k;

    // A connection of 5 on 7 sides is kept although it is above the default 3; setting the side
    // count again, even to the same 7, puts the default back.
    auto s = star(7, 0);
    s->connectToVertex(5);
    EXPECT_EQ(s->nextVertexConnected(), 5);
    s->setNumberSides(7);
    EXPECT_EQ(s->nextVertexConnected(), 3);
    s->setNumberSides(2);
    EXPECT_EQ(s->numberSides(), 3);
    EXPECT_EQ(s->nextVertexConnected(), 1);
    // A connection past the last vertex falls back to the one the side count allows.
    s->setNumberSides(8);
    s->connectToVertex(20);
    EXPECT_EQ(s->nextVertexConnected(), 3);
    s->connectToVertex(-1);
    EXPECT_EQ(s->nextVertexConnected(), 3);

    auto p = star(5, 2);
    p->setConnectOutside(false);
    p->connectToVertex(2);
    EXPECT_FALSE(p->connectOutside());
    // Connection 0 leaves no inner lines, so the perimeter comes on by itself even though it was
    // just switched off.
    p->connectToVertex(0);
    EXPECT_TRUE(p->connectOutside());
}

TEST_F(StarTest, FiguresDrawTheirSegments) {
    struct Case {
        int n, k;
        bool outside;
        int moves, lines;
    };
    // Connection 1 stands for all diagonals, each with its own move: 12 * 9 / 2 = 54, and the
    // perimeter adds one move and 12 lines. Other connections draw one move per path and n lines
    // in all, as the side back to the start is a line too; 8/3 with the perimeter gives 8 + 8 =
    // 16.
    const Case cases[] = {
        {12, 1, false, 54, 54},  // every diagonal
        {12, 1, true, 55, 66},   // and the perimeter
        {3, 1, false, 1, 3},     // a triangle, whatever the perimeter says
        {6, 2, false, 2, 6},     // two triangles
        {15, 6, false, 3, 15},   // three paths of five steps
        {8, 3, true, 2, 16},     // one path and the perimeter
        {5, 0, true, 1, 5},      // the polygon
    };
    for (const Case& c : cases) {
        auto s = star(c.n, c.k, c.outside);
        const Strokes st = strokesOf(*s);
        EXPECT_EQ(st.moves, c.moves) << c.n << "/" << c.k << " " << c.outside;
        EXPECT_EQ(st.lines, c.lines) << c.n << "/" << c.k << " " << c.outside;
    }
}

TEST_F(StarTest, VerticesGoCounterclockwiseFromTheTop) {
    auto s = star(4, 0, false, {0, 0, 100, 100});
    // The circle has its centre at (50, 50) and radius 50 with y upwards, so each step of 90
    // degrees from the top goes first to the left.
    const kit::Point expected[] = {{50, 100}, {0, 50}, {50, 0}, {100, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s->vertex(i).x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(s->vertex(i).y, expected[i].y, 1e-3) << i;
    }
    // The flag is toggled directly, so the points are laid out again before the vertices are read;
    // y then becomes 100 - y.
    s->setG2Flags(s->g2Flags() ^ G2Flags::flipV);
    ASSERT_TRUE(s->vFlip());
    s->insertPoints();
    EXPECT_NEAR(s->vertex(0).y, 0, 1e-3);
    EXPECT_GT(s->vertex(2).y, 99);
}

// Created from its tool: square unless Alternate is held; too small is refused.
TEST_F(StarTest, CreationFromTheTool) {
    const kit::Class* cls = ToolBar::classForImageName("Star");
    ASSERT_EQ(cls, &Star::classObject());
    for (bool alternate : {false, true}) {
        kit::Ref<Star> s(kit::cast<Star>(cls->create()));
        s->init();
        const std::uint32_t flags = alternate ? kit::AlternateKeyMask : 0;
        // With the press at (50, 50) the drag ends at (70, 110), a box of 20 by 60. Alternate is
        // set on the press and on the drag alike.
        drag({{60, 90}, {70, 110}}, flags);
        ASSERT_TRUE(s->createIn(down(50, 50, flags), &canvas)) << alternate;
        EXPECT_TRUE(s->isSelected());
        EXPECT_TRUE(s->gFlags() & GFlags::initialized);
        const kit::Rect d = s->drawRect();
        // The vertex circle takes the box's height: the free box of 20 x 60, or the square
        // of the shorter side.
        EXPECT_NEAR(d.size.height, alternate ? 60 : 20, 1) << alternate;
        // The vertices lie in the box that was dragged.
        for (int i = 0; i < s->numberSides(); ++i) {
            const kit::Point v{s->vertex(i).x + s->translation().x, s->vertex(i).y + s->translation().y};
            // The box starts at 50 on both axes and ends at 110 in height; the limits allow 1.5
            // units beyond it.
            EXPECT_GE(v.x, 48.5f);
            EXPECT_GE(v.y, 48.5f);
            EXPECT_LE(v.y, 111.5f);
        }
    }
    auto tiny = Graphic::newGraphic<Star>();
    // One unit each way is too small a box, so createIn returns false and leaves the star
    // unselected.
    drag({{51, 51}});
    EXPECT_FALSE(tiny->createIn(down(50, 50), &canvas));
    EXPECT_FALSE(tiny->isSelected());
}

// A resize scales the figure it had: the vertices stretch, the connections stay.
TEST_F(StarTest, ResizeScalesTheVertices) {
    auto s = Graphic::newGraphic<Star>();
    drag({{100, 100}});
    ASSERT_TRUE(s->createIn(down(50, 50), &canvas));
    const kit::Rect before = s->drawRect();
    const kit::Rect b = s->bounds();
    // The bounds are read after creation so that the press lands on the upper right corner.
    // Alternate frees the proportions: the width grows by about 50 from about 50, a scale near 2,
    // while the height stays.
    drag({{b.maxX() + 50, b.maxY()}}, kit::AlternateKeyMask);
    s->resizeByIn(down(b.maxX(), b.maxY(), kit::AlternateKeyMask), KnobUpperRight, &canvas);
    EXPECT_GT(s->drawRect().size.width, before.size.width + 30);
    EXPECT_NEAR(s->drawRect().size.height, before.size.height, 1);
    EXPECT_GT(s->xscale(), 1.5f);
    EXPECT_EQ(s->numberSides(), 8);
    EXPECT_EQ(s->nextVertexConnected(), 3);
}

TEST_F(StarTest, ArchiveRoundTripAndBadCounts) {
    auto s = star(9, 4, true);
    kit::Bytes bytes = kit::Archiver::archivedDataWithRootObject(s.get());
    kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(bytes);
    auto* back = kit::cast<Star>(o.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->numberSides(), 9);
    EXPECT_EQ(back->nextVertexConnected(), 4);
    EXPECT_EQ(back->numPaths(), 1);
    EXPECT_TRUE(back->connectOutside());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(back->vertex(i), s->vertex(i));
    EXPECT_EQ(back->bounds(), s->bounds());
    // A stored connection outside the figure is brought within it.
    struct RawStar : Star {
        void setRawConnection(int k) { writeK = k; }
        void encodeWithCoder(kit::Archiver& coder) const override {
            MPolyLine::encodeWithCoder(coder);
            coder.encode("ci", std::int8_t(0), writeK);
        }
        int writeK = 0;
    };
    auto raw = kit::make<RawStar>();
    raw->init();
    // The star has the default 8 sides, so 40 is past the last vertex and comes back as 3.
    raw->setRawConnection(40);
    o = kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(raw.get()));
    ASSERT_NE(kit::cast<Star>(o.get()), nullptr);
    EXPECT_EQ(kit::cast<Star>(o.get())->nextVertexConnected(), 3);
    // Every ninth length from empty up to just short of the whole is tried; a cut archive must
    // throw and not yield a partly read star.
    for (std::size_t n = 0; n < bytes.size(); n += 9) {
        kit::Bytes cut(bytes.begin(), bytes.begin() + long(n));
        EXPECT_ANY_THROW(kit::Unarchiver::unarchiveObjectWithData(cut)) << n;
    }
}

TEST_F(StarTest, PainterAndGhostscriptAgree) {
    struct Case {
        const char* name;
        int n, k;
        bool outside;
    };
    // One case for each figure: perimeter alone, all diagonals with the perimeter, and a single
    // path through all 8 vertices, since 3 and 8 share no divisor.
    const Case cases[] = {{"polygon", 6, 0, true}, {"all diagonals", 7, 1, true}, {"star polygon", 8, 3, false}};
    for (const Case& c : cases) {
        auto s = star(c.n, c.k, c.outside, {30, 30, 140, 140});
        const float w = 2;
        s->changeOutWidth(&w);
        // The rectangles are brought up to date after the width changes, before the star is drawn
        // for comparison.
        s->updateRects();
        test::expectDrawnAlike(*s, c.name, 100);
    }
}

TEST_F(StarTest, ToolPictureAndPane) {
    ASSERT_NE(Star::image(), nullptr);
    EXPECT_GT(Star::image()->size().width, 0);
    // No star pane exists yet: the class asks once and keeps the answer.
    EXPECT_EQ(Star::inspector(), nullptr);
    EXPECT_EQ(Graphic::newGraphic<Star>()->firstInspector(), nullptr);
}

}  // namespace
}  // namespace pellum
