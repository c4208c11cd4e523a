// The extent a device path keeps as it is built: always the box of the points it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "platform/graphics/DevicePath.h"

using kit::DevicePath;

namespace {

// The extent and point count as a pass over the elements finds them.
struct Counted {
    DevicePath::Extent extent;
    size_t points = 0;
};

Counted countAgain(const DevicePath& path) {
    Counted c;
    for (const DevicePath::Elem& e : path.elements()) {
        const int n = e.op == kit::OutlineElement::CurveTo ? 3 : e.op == kit::OutlineElement::ClosePath ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const double x = e.p[i].x(), y = e.p[i].y();
            if (c.points++ == 0) c.extent = {x, y, x, y, false};
            c.extent.far |= !(std::fabs(x) < 1e9) || !(std::fabs(y) < 1e9);
            c.extent.lx = std::min(c.extent.lx, x);
            c.extent.hx = std::max(c.extent.hx, x);
            c.extent.ly = std::min(c.extent.ly, y);
            c.extent.hy = std::max(c.extent.hy, y);
        }
    }
    return c;
}

TEST(DevicePath, ExtentIsTheBoxOfThePointsHeld) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string name;
        std::function<void(DevicePath&)> build;
    };
    const Case cases[] = {
        {"lines and a curve",
         [](DevicePath& p) {
             p.moveTo({5, 5});
             p.lineTo({-3, 8});
             p.curveTo({40, -20}, {2, 60}, {7, 7});
         }},
        // A moveto after a moveto replaces it: the first point is no longer in the path.
        {"first moveto replaced",
         [](DevicePath& p) {
             p.moveTo({1000, -1000});
             p.moveTo({10, 10});
             p.lineTo({20, 12});
         }},
        {"moveto replaced after a subpath",
         [](DevicePath& p) {
             p.moveTo({0, 0});
             p.lineTo({4, 4});
             p.moveTo({-500, 900});
             p.moveTo({2, 1});
             p.lineTo({3, 3});
         }},
        // A line after a close starts again at the subpath's start.
        {"line after a close",
         [](DevicePath& p) {
             p.moveTo({1, 2});
             p.lineTo({9, 2});
             p.closePath();
             p.lineTo({1, -6});
         }},
        {"flattened",
         [](DevicePath& p) {
             p.moveTo({0, 0});
             p.curveTo({100, 0}, {100, 100}, {0, 100});
             p.flatten(0.5);
             p.lineTo({-1, 50});
         }},
        {"cleared and built again",
         [](DevicePath& p) {
             p.moveTo({-300, -300});
             p.lineTo({300, 300});
             p.clear();
             p.moveTo({4, 5});
             p.lineTo({6, 7});
         }},
        {"a point far out and one no number",
         [nan](DevicePath& p) {
             p.moveTo({0, 0});
             p.lineTo({2e9, 1});
             p.lineTo({nan, 3});
         }},
        {"lines with no current point", [](DevicePath& p) { p.lineTo({8, 8}); }},
        // A path moved from starts again empty.
        {"built again after a move",
         [](DevicePath& p) {
             p.moveTo({-700, -700});
             p.lineTo({700, 700});
             DevicePath taken = std::move(p);
             EXPECT_EQ(taken.pointCount(), 2u);
             p.lineTo({1, 1});
             p.moveTo({3, 4});
             p.lineTo({5, 6});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePath path;
        c.build(path);
        const Counted want = countAgain(path);
        EXPECT_EQ(path.pointCount(), want.points);
        if (!want.points) continue;
        const DevicePath::Extent& got = path.extent();
        EXPECT_EQ(got.lx, want.extent.lx);
        EXPECT_EQ(got.ly, want.extent.ly);
        EXPECT_EQ(got.hx, want.extent.hx);
        EXPECT_EQ(got.hy, want.extent.hy);
        EXPECT_EQ(got.far, want.extent.far);
    }
}

}  // namespace
