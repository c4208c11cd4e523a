// The rounded box: its radius, the corner radius it draws with, pictures and archive.
#include <gtest/gtest.h>

#include "TrackingFakes.h"
#include "model/RoundBox.h"

namespace pellum::testing {
namespace {

kit::Ref<RoundBox> box(kit::Rect r, float radius) {
    auto g = Graphic::newGraphic<RoundBox>();
    g->setBounds(r);
    g->setRadius(&radius);
    float w = 2;
    g->setLineWidth(&w);
    return g;
}

TEST(RoundBoxRadius, NewBoxesHaveHalfAndDrawAtMostHalfTheShorterSide) {
    auto fresh = Graphic::newGraphic<RoundBox>();
    EXPECT_EQ(fresh->radius(), 50);
    struct Case {
        float percent, corner;
    } cases[] = {{50, 20}, {25, 10}, {0, 0}, {100, 20}, {300, 20}};
    for (const Case& c : cases) {
        auto g = box({0, 0, 100, 40}, c.percent);
        EXPECT_EQ(g->radius(), c.percent);  // stored as the user set it
        EXPECT_FLOAT_EQ(g->cornerRadius(), c.corner) << c.percent;
    }
}

TEST(RoundBoxDrawing, Pictures) {
    auto framed = box({6, 12, 52, 40}, 50);
    EXPECT_TRUE(matchesReference(render(*framed).image, "roundbox-framed"));
    // Beyond 100 % the outline is limited to half circles and never crosses itself.
    auto big = box({6, 12, 52, 40}, 250);
    big->setFill(2);
    big->setFramed(false);
    big->changeColor(kit::Color::colorWithCalibratedRGB(0, 0.5f, 0).get());
    Rendering r = render(*big);
    EXPECT_TRUE(matchesReference(r.image, "roundbox-filled-limited"));
    EXPECT_EQ(r.at(7, 13), QColor(Qt::white));
    EXPECT_NE(r.at(32, 32), QColor(Qt::white));
}

TEST(RoundBoxArchive, RoundTripKeepsTheRadius) {
    auto g = box({1, 2, 30, 40}, 137);
    auto back = roundTrip(*g);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->radius(), 137);
    EXPECT_TRUE(back->isEqual(g.get()));
}

}  // namespace
}  // namespace pellum::testing
