// The plain rectangle: drawing by its flags (picture tests), rotation, too-small frames
// and its archive.
#include <gtest/gtest.h>

#include "TrackingFakes.h"
#include "model/Rectangle.h"

namespace pellum::testing {
namespace {

kit::Ref<Rectangle> shape(kit::Rect r, int fill, bool framed) { return styledShape<Rectangle>(r, fill, framed); }

TEST(RectangleDrawing, FlagsChooseOutlineFillOrBoth) {
    struct Case {
        const char* name;
        int fill;
        bool framed;
        float rotation;
    } cases[] = {
        {"rectangle-framed", 0, true, 0},
        {"rectangle-filled", 2, false, 0},
        {"rectangle-filled-framed", 2, true, 0},
        {"rectangle-rotated", 2, true, 30},
    };
    for (const Case& c : cases) {
        auto g = shape({12, 16, 40, 30}, c.fill, c.framed);
        if (c.rotation != 0) g->setRotation(c.rotation);
        Rendering r = render(*g);
        EXPECT_TRUE(matchesReference(r.image, c.name));
    }
    // Filled and framed: the outline is the gray level of the red line colour, not red.
    Rendering both = render(*shape({12, 16, 40, 30}, 2, true));
    const QColor edge = both.at(12, 30);
    EXPECT_EQ(edge.red(), edge.green());
    EXPECT_NEAR(edge.red(), 77, 3);
    EXPECT_EQ(both.at(32, 31), QColor(0, 0, 255));
}

TEST(RectangleDrawing, ShapesBelowOnePointDrawNothing) {
    auto g = shape({10, 10, 0.5f, 30}, 2, false);
    EXPECT_FALSE(g->draw());
    Rendering r = render(*g);
    EXPECT_EQ(r.at(10, 20), QColor(Qt::white));
}

TEST(RectangleArchive, RoundTripKeepsTheShape) {
    auto g = shape({1, 2, 30, 40}, 1, true);
    g->setRotation(15);
    auto back = roundTrip(*g);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(g.get()));
    EXPECT_EQ(back->naturalAspectRatio(), 1);
}

}  // namespace
}  // namespace pellum::testing
