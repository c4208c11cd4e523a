// The drawing cycle of Graphic: skipping, state balance, knobs on screen only, the note.
#include <gtest/gtest.h>

#include <QImage>
#include <sstream>

#include "GraphicFakes.h"
#include "platform/graphics/PSWriter.h"

namespace pellum::testing {
namespace {

constexpr int kPage = 100;

// The picture starts white, so green and red pixels can only come from drawing. Page row 0 is
// image row 99, which is why at() turns y round.
struct Picture {
    QImage image{kPage, kPage, QImage::Format_ARGB32};
    Picture() { image.fill(Qt::white); }
    // Page coordinates, origin lower left.
    QColor at(int x, int y) const { return image.pixelColor(x, kPage - 1 - y); }
    int count(QRgb rgb) const {
        int n = 0;
        // The mask drops the alpha byte, so only red, green and blue are compared.
        for (int y = 0; y < kPage; ++y)
            for (int x = 0; x < kPage; ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
        return n;
    }
};

class GraphicDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // Knob width and handle colour belong to the class and outlive a test, so they are set
        // each time. The pixel positions below hold for a width of 7, and the colour checks look
        // for this red.
        Graphic::setKnobWidth(7);
        Graphic::setHandleColor(kit::Color::red().get());
    }
    // A new graphic is already selected and active, so its handles show without a further call.
    // Green keeps the body apart from the red handles.
    kit::Ref<SquareGraphic> square(kit::Rect r) {
        auto g = Graphic::newGraphic<SquareGraphic>();
        g->setBounds(r);
        g->setFill(2);
        g->changeColor(kit::Color::colorWithCalibratedRGB(0, 1, 0).get());
        return g;
    }
};

TEST_F(GraphicDrawing, SelectedGraphicShowsHandlesOnScreenAndBalancesState) {
    for (bool screen : {true, false}) {
        Picture pic;
        CountingContext ctx(&pic.image, 1.0, screen);
        // Without smoothing, pixels carry the exact colours that the comparisons need.
        ctx.setAntialiasing(false);
        kit::ScopedContext current(&ctx);
        auto g = square({30, 30, 40, 40});
        // An empty rectangle means no restriction, so the graphic is drawn whatever its position.
        EXPECT_TRUE(g->draw(kit::Rect()));
        // Painting has to end before the image is read. The counters are plain members and stay
        // readable.
        ctx.end();
        EXPECT_EQ(g->drawn, 1);
        EXPECT_EQ(ctx.saves, ctx.restores) << screen;
        EXPECT_EQ(ctx.depth, 0) << screen;
        EXPECT_EQ(pic.at(50, 50), QColor(0, 255, 0)) << screen;
        // The lower-left knob frames (27, 27) to (34, 34), outside the square.
        EXPECT_EQ(pic.at(27, 30) == QColor(255, 0, 0), screen) << screen;
        // Off screen not one red pixel may appear anywhere, not just at the corner tested above.
        EXPECT_EQ(pic.count(qRgb(255, 0, 0)) > 0, screen) << screen;
    }
}

TEST_F(GraphicDrawing, RotatedGraphicDrawsKnobsInsideItsTransformation) {
    Picture pic;
    CountingContext ctx(&pic.image, 1.0, true);
    ctx.setAntialiasing(false);
    kit::ScopedContext current(&ctx);
    auto g = Graphic::newGraphic<TurnedGraphic>();
    // The corner (30, 40) lies at (-20, -10) from the centre (50, 50); a quarter turn makes that
    // (10, -20), hence (60, 30). The turned knob spans x 56 to 63 and y 27 to 34, so (63, 30) is
    // on its right side.
    g->setBounds({30, 40, 40, 20});
    g->setRotation(90);
    EXPECT_TRUE(g->draw(kit::Rect()));
    ctx.end();
    // TurnedGraphic::draw() leaves its rotation in force, so the caller has to bracket it and the
    // knobs in one save and restore.
    EXPECT_EQ(ctx.saves, ctx.restores);
    EXPECT_EQ(ctx.depth, 0);
    // Turned a quarter about (50, 50): the knob of the unrotated lower-left corner sits
    // at (60, 30) on the page.
    EXPECT_EQ(pic.at(63, 30), QColor(255, 0, 0));
    // Here the knob's corner would be if the handles were drawn after the rotation had been
    // undone.
    EXPECT_NE(pic.at(27, 37), QColor(255, 0, 0));
}

TEST_F(GraphicDrawing, SkipsInactiveHiddenAndOutsideGraphics) {
    Picture pic;
    CountingContext ctx(&pic.image, 1.0, true);
    kit::ScopedContext current(&ctx);
    // State 1 deactivates and 2 hides. The area of the third row ends at (30, 30), where the
    // square begins, yet must draw, since the lower-left knob reaches out to (27, 27).
    const struct { int state; kit::Rect r; bool drawn; } cases[] = {
        {0, {}, true}, {0, {0, 0, 10, 10}, false}, {0, {25, 25, 5, 5}, true}, {1, {}, false}, {2, {}, false},
    };
    for (const auto& c : cases) {
        auto g = square({30, 30, 40, 40});
        if (c.state == 1) g->deactivate();
        if (c.state == 2) g->setVisible(false);
        EXPECT_EQ(g->draw(c.r), c.drawn);
        EXPECT_EQ(g->drawn, c.drawn ? 1 : 0);
    }
    ctx.end();
    // Skipped graphics count here too: returning early must not leave a saved state behind.
    EXPECT_EQ(ctx.saves, ctx.restores);
}

TEST_F(GraphicDrawing, NoteStaysOnItsCommentLine) {
    kit::PSWriter writer;
    kit::ScopedContext current(&writer);
    auto g = square({30, 30, 40, 40});
    // Both kinds of line break stand before PostScript operators, which would be executed if they
    // began a line of their own.
    g->setNote("Title\nshowpage\r%!PS erasepage");
    EXPECT_TRUE(g->draw(kit::Rect()));
    std::istringstream lines(writer.text());
    std::string line;
    int noteLines = 0;
    while (std::getline(lines, line)) {
        if (line.find("showpage") != std::string::npos || line.find("erasepage") != std::string::npos) {
            // rfind from position 0 asks whether the line starts with the comment mark.
            EXPECT_EQ(line.rfind("%% ", 0), 0u) << line;
            ++noteLines;
        }
    }
    // Exactly one line shows both that the note was written and that its breaks no longer split
    // it.
    EXPECT_EQ(noteLines, 1);
    EXPECT_EQ(Graphic::noteCommentLine("a\tb"), "\n%% a b\n");
}

TEST_F(GraphicDrawing, NoteIsNotWrittenToTheScreen) {
    // Same writer, but it claims to be a screen, so the missing note can only be due to that
    // answer.
    class Screen : public kit::PSWriter {
    public:
        bool isDrawingToScreen() const override { return true; }
    } writer;
    kit::ScopedContext current(&writer);
    auto g = square({30, 30, 40, 40});
    g->setNote("Banner");
    g->draw(kit::Rect());
    EXPECT_EQ(writer.text().find("Banner"), std::string::npos);
}

TEST_F(GraphicDrawing, CachingStopsAboveTheFastZoom) {
    class Cacheable : public Graphic {
    public:
        bool cacheable = true;
        int freed = 0;
        void freeCache() override { ++freed; }
        bool isCacheable() const override { return cacheable; }
        void setCacheable(bool flag) override { cacheable = flag; }
    };
    ScopedDefaults d{{"FastZoomAbove", 6.0}};
    // The limit itself still counts as fast: 6 keeps caching and 8 turns it off. The old cache is
    // freed once in both cases, because its contents belong to the former zoom.
    for (float zoom : {6.0f, 8.0f}) {
        Cacheable g;
        float old = 1;
        g.zoomGraphicToFrom(&zoom, &old);
        EXPECT_EQ(g.freed, 1);
        EXPECT_EQ(g.cacheable, zoom <= 6) << zoom;
    }
}

}  // namespace
}  // namespace pellum::testing
