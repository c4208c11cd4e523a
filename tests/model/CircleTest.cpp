// The plain oval: drawing (picture tests) and its hit test, centre lines included.
#include <gtest/gtest.h>

#include "TrackingFakes.h"
#include "model/Circle.h"

namespace pellum::testing {
namespace {

kit::Ref<Circle> oval(kit::Rect r, int fill, bool framed) { return styledShape<Circle>(r, fill, framed); }

TEST(CircleDrawing, FlagsChooseOutlineFillOrBoth) {
    struct Case {
        const char* name;
        int fill;
        bool framed;
        float rotation;
    } cases[] = {
        {"circle-framed", 0, true, 0},
        {"circle-filled-framed", 2, true, 0},
        {"circle-rotated", 2, false, 45},
    };
    for (const Case& c : cases) {
        auto g = oval({8, 16, 48, 32}, c.fill, c.framed);
        if (c.rotation != 0) g->setRotation(c.rotation);
        EXPECT_TRUE(matchesReference(render(*g).image, c.name));
    }
    // A filled and framed red oval is stroked in the gray level of red.
    Rendering both = render(*oval({8, 16, 48, 32}, 2, true));
    const QColor edge = both.at(8, 32);
    EXPECT_EQ(edge.red(), edge.green());
    EXPECT_NEAR(edge.red(), 77, 3);
}

TEST(CircleHit, InsideTheOvalCentreLinesIncluded) {
    auto g = oval({0, 0, 40, 20}, 2, false);
    struct Case {
        kit::Point p;
        bool hit;
    } cases[] = {
        {{20, 10}, true},   // the centre
        {{5, 10}, true},    // on the horizontal centre line
        {{20, 18}, true},   // on the vertical centre line
        {{21, 11}, true},
        {{1, 1}, false},    // a corner of the bounds, outside the oval
        {{39, 19}, false},
        {{45, 10}, false},  // outside the bounds
    };
    for (const Case& c : cases) EXPECT_EQ(g->hit(c.p), c.hit) << c.p.x << "," << c.p.y;
    // Turned, the same points of the unturned bounds still hit.
    g->setRotation(30);
    EXPECT_TRUE(g->hit({20, 10}));
    EXPECT_TRUE(g->hit({5, 10}));
    // Locked, hidden or inactive ovals are not hit.
    g->lockGraphic();
    EXPECT_FALSE(g->hit({20, 10}));
}

TEST(CircleArchive, RoundTrip) {
    auto g = oval({3, 4, 50, 20}, 1, false);
    auto back = roundTrip(*g);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(g.get()));
}

}  // namespace
}  // namespace pellum::testing
