/*
 * Checks the rectangle object and the free functions that build and extend plain rectangles. The
 * object is made directly and also by class name, and must hold the same values either way. The
 * functions are run over tables of corner points and regions, including empty rectangles, negative
 * coordinates and null pointers.
 */
#include <gtest/gtest.h>

#include "model/RectFunctions.h"
#include "model/TBRect.h"

using namespace pellum;

namespace {

TEST(TBRect, CarriesOneRectangle) {
    kit::Ref<TBRect> r = TBRect::rect({1, 2, 3, 4});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->retainCount(), 1);
    EXPECT_EQ(r->rect(), kit::Rect(1, 2, 3, 4));
    EXPECT_EQ(r->className(), "TBRect");
    EXPECT_EQ(kit::Class::named("TBRect"), &TBRect::classObject());

    kit::Ref<kit::Object> made = kit::Class::named("TBRect")->create();
    auto* fresh = kit::cast<TBRect>(made);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->rect(), kit::Rect());
    // initRect() returns the object it was called on, and it can be used on one that already
    // exists.
    EXPECT_EQ(fresh->initRect({-5, 6, 0, 2.5f}), fresh);
    EXPECT_EQ(fresh->rect(), kit::Rect(-5, 6, 0, 2.5f));
}

TEST(RectFunctions, RegionFromCorners) {
    struct {
        kit::Point a, b;
        kit::Rect r;
    } cases[] = {
        {{5, 8}, {2, 10}, {2, 8, 3, 2}},
        {{2, 10}, {5, 8}, {2, 8, 3, 2}},
        {{3, 3}, {3, 3}, {3, 3, 0, 0}},
        {{-1, -2}, {1.5f, -4}, {-1, -4, 2.5f, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(regionFromCorners(c.a, c.b), c.r);
        // Filled with nines so that a field the function fails to write shows up.
        kit::Rect filled{9, 9, 9, 9};
        getRectFromBBox(&filled, c.a.x, c.a.y, c.b.x, c.b.y);
        EXPECT_EQ(filled, c.r);
    }
    getRectFromBBox(nullptr, 0, 0, 1, 1);  // ignored
}

// The region stretches just far enough to take in the point. Adding (-3, 10) to x 1 to 3 and y 1
// to 3 gives x -3 to 3 and y 1 to 10, so 6 by 9.
TEST(RectFunctions, AddPointToRegionGrowsOnly) {
    struct {
        kit::Point p;
        kit::Rect before, after;
    } cases[] = {
        {{0, 0}, {1, 1, 2, 2}, {0, 0, 3, 3}},
        {{4, 2}, {1, 1, 2, 2}, {1, 1, 3, 2}},
        {{2, 2}, {1, 1, 2, 2}, {1, 1, 2, 2}},
        {{3, 3}, {1, 1, 2, 2}, {1, 1, 2, 2}},  // on the far corner
        {{-3, 10}, {1, 1, 2, 2}, {-3, 1, 6, 9}},
        {{5, 5}, {5, 5, 0, 0}, {5, 5, 0, 0}},
    };
    for (const auto& c : cases) {
        kit::Rect r = c.before;
        kit::Point p = c.p;
        addPointToRegion(&p, &r);
        EXPECT_EQ(r, c.after) << p.x << "," << p.y;
    }
    kit::Rect r{1, 1, 1, 1};
    kit::Point p{0, 0};
    // With either pointer null nothing is changed.
    addPointToRegion(nullptr, &r);
    addPointToRegion(&p, nullptr);
    EXPECT_EQ(r, kit::Rect(1, 1, 1, 1));
}

}  // namespace
