// Rulers drawn in a window: tick places and lengths per unit and zoom, numbers beside the
// numbered ticks, flipped vertical rulers, and position marks that leave no trace.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "canvas/RulerView.h"
#include "platform/appkit/Window.h"

namespace pellum {
namespace {

struct RulerPicture {
    kit::Ref<kit::Window> window;
    kit::Ref<RulerView> ruler;
    RulerPicture(kit::Size size, float zoom, int units, bool flipped = false) {
        window = kit::make<kit::Window>(kit::Rect(0, 0, size.width, size.height));
        ruler = kit::make<RulerView>(kit::Rect(0, 0, size.width, size.height), zoom, units);
        ruler->setFlipped(flipped);
        window->setContentView(ruler.get());
        ruler->display();
    }
    QImage image() const { return window->backingImage().copy(); }
    // Backing pixels are y down.
    bool dark(const QImage& im, int x, int yUp) const {
        QRgb p = im.pixel(x, im.height() - 1 - yUp);
        return qGray(p) < 60;
    }
};

// Length of the black run in the column, down from the tick's top (y up).
int runDown(const RulerPicture& r, const QImage& im, int x, int top) {
    int n = 0;
    while (top - n >= 0 && r.dark(im, x, top - n)) ++n;
    return n;
}

struct UnitCase {
    int units;
    float spacing;  // points between ticks at zoom 1
    std::vector<int> lengths;
};

const UnitCase unitCases[] = {
    {0, 9, {12, 3, 6, 3, 9, 3, 6, 3}},
    {1, 72.0f / 25.4f, {12, 3, 3, 3, 3, 9, 3, 3, 3, 3}},
    {2, 4, {12, 3, 3, 9, 3, 3}},
    {3, 5, {12, 3, 6, 3, 6, 3, 6, 3, 6, 3}},
    {7, 9, {12, 3, 6, 3, 9, 3, 6, 3}},  // any other code reads as inches
};

TEST(RulerView, HorizontalTicksStandAtTheirUnitsSpacingWithTheirLengths) {
    for (const UnitCase& c : unitCases)
        for (float zoom : {1.0f, 2.0f}) {
            SCOPED_TRACE(testing::Message() << "units " << c.units << " zoom " << zoom);
            RulerPicture r({400, 19}, zoom, c.units);
            QImage im = r.image();
            const float step = c.spacing * zoom;
            for (int i = 0; 19 + i * step < 398; ++i) {
                const int x = int(std::floor(19 + i * step));
                // Ticks hang from y = 17 through the black line at 16.
                const int len = c.lengths[std::size_t(i) % c.lengths.size()];
                // Beside a number its ink may join the tick's.
                const float numbered = 19 + float(i - i % int(c.lengths.size())) * step;
                if (i % int(c.lengths.size()) != 0 && x - numbered <= 16) EXPECT_GE(runDown(r, im, x, 15), len - 3) << "tick " << i;
                else EXPECT_NEAR(runDown(r, im, x, 15), len - 2, 1) << "tick " << i;
            }
            // Half-way between two ticks nothing hangs from the top.
            EXPECT_EQ(runDown(r, im, int(std::floor(19 + step * 0.5f)), 15), 0);
        }
}

TEST(RulerView, NumberedTicksCarryTheirNumberToTheRight) {
    // Points: numbered every 24 points; the label ink sits right of the tick, low in the strip.
    RulerPicture r({200, 19}, 1.0f, 2);
    QImage im = r.image();
    auto inkIn = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 2; y < 8; ++y) n += r.dark(im, x, y);
        return n;
    };
    for (int k = 0; k < 6; ++k) EXPECT_GT(inkIn(19 + 24 * k + 3, 19 + 24 * k + 9), 0) << "step " << k;
    // No label between numbered ticks.
    EXPECT_EQ(inkIn(19 + 24 + 12, 19 + 24 + 20), 0);
}

TEST(RulerView, AFlippedVerticalRulerCountsFromItsTop) {
    for (bool flipped : {false, true}) {
        RulerPicture r({19, 300}, 1.0f, 0, flipped);
        QImage im = r.image();
        // The inch ticks (12 long, from x = 2) at 0, 72, 144 from the zero end.
        for (int k = 1; k < 4; ++k) {
            const int y = flipped ? 300 - 72 * k : 72 * k;
            const int row = std::clamp(y, 0, 299);
            int run = 0;
            for (int x = 2; x < 19 && r.dark(im, x, row); ++x) ++run;
            int runAbove = 0;
            for (int x = 2; row - 1 >= 0 && x < 19 && r.dark(im, x, row - 1); ++x) ++runAbove;
            EXPECT_GE(std::max(run, runAbove), 12) << (flipped ? "flipped " : "") << "inch " << k;
        }
        // The label of inch 1 sits above its tick, or 10 points below it when flipped.
        auto ink = [&](int y0, int y1) {
            int n = 0;
            for (int y = std::max(0, y0); y < std::min(300, y1); ++y)
                for (int x = 9; x < 17; ++x) n += r.dark(im, x, y);
            return n;
        };
        const int tick = flipped ? 300 - 72 : 72;
        if (flipped) {
            EXPECT_GT(ink(tick - 10, tick - 2), 0);
            EXPECT_EQ(ink(tick + 2, tick + 10), 0);
        } else {
            EXPECT_GT(ink(tick + 2, tick + 10), 0);
            EXPECT_EQ(ink(tick - 10, tick - 2), 0);
        }
    }
}

TEST(RulerView, PositionMarksToggleInPlaceAndLeaveNoTrace) {
    for (bool horizontal : {true, false}) {
        RulerPicture r(horizontal ? kit::Size{300, 19} : kit::Size{19, 300}, 2.0f, 1);
        const QImage clean = r.image();
        r.ruler->showPositionHigh(10, 40);
        const QImage marked = r.image();
        EXPECT_NE(marked, clean);
        r.ruler->showPositionHigh(-5, 70);  // the old marks go as the new ones come
        r.ruler->showPositionHigh(33, 33);
        r.ruler->hidePosition();
        EXPECT_EQ(r.image(), clean) << (horizontal ? "horizontal" : "vertical");
        // A second hide draws nothing.
        r.ruler->hidePosition();
        EXPECT_EQ(r.image(), clean);
        EXPECT_FALSE(r.ruler->positionShown());
    }
}

TEST(RulerView, ARedrawForgetsTheMarksItPaintedOver) {
    RulerPicture r({300, 19}, 1.0f, 0);
    const QImage clean = r.image();
    r.ruler->showPositionHigh(10, 40);
    r.ruler->display();  // the fill erases the marks
    r.ruler->hidePosition();
    EXPECT_EQ(r.image(), clean);
}

TEST(RulerView, SynchToZoomScalesTheLengthAlongItsAxis) {
    auto v = kit::make<RulerView>(kit::Rect(0, 0, 19, 300), 1.0f, 0);
    v->synchToZoom(2.0f);
    EXPECT_EQ(v->frame().size.height, 600);
    EXPECT_EQ(v->frame().size.width, 19);
    auto h = kit::make<RulerView>(kit::Rect(0, 0, 319, 19), 1.0f, 0);
    h->synchToZoom(0.5f);
    EXPECT_EQ(h->frame().size.width, 19 + 150);  // the lead-in keeps its length
    EXPECT_EQ(h->frame().size.height, 19);
}

}  // namespace
}  // namespace pellum
