// The extent a device path keeps as it is built: always the box of the points it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/DevicePath.h"

using kit::DevicePath;

namespace {

// The extent and point count as a pass over the elements finds them.
struct Counted {
    // Holds nothing of use while points is 0: countAgain seeds it from the first point it meets.
    DevicePath::Extent extent;
    size_t points = 0;
};

// Reads only the elements, not the extent the path keeps, so the two can be held against each
// other.
Counted countAgain(const DevicePath& path) {
    Counted c;
    for (const DevicePath::Elem& e : path.elements()) {
        const int n = e.op == kit::OutlineElement::CurveTo ? 3 : e.op == kit::OutlineElement::ClosePath ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const double x = e.p[i].x(), y = e.p[i].y();
            if (c.points++ == 0) c.extent = {x, y, x, y, false};
            // Written as a negated "less than" so that NaN counts as far too: fabs(NaN) < 1e9 is
            // false. Exactly 1e9 is far as well.
            c.extent.far |= !(std::fabs(x) < 1e9) || !(std::fabs(y) < 1e9);
            // The argument order matters: with NaN second, std::min and std::max return the first,
            // so the box stays as it was. Swapped, NaN would get into it.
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
             // Controls count as points held: the box is -3, -20 to 40, 60, with three of its
             // sides set by controls.
             p.moveTo({5, 5});
             p.lineTo({-3, 8});
             p.curveTo({40, -20}, {2, 60}, {7, 7});
         }},
        // A moveto after a moveto replaces it: the first point is no longer in the path.
        {"first moveto replaced",
         [](DevicePath& p) {
             // The box has to come out as 10, 10 to 20, 12; a leftover of this point would show as
             // hx 1000 and ly -1000.
             p.moveTo({1000, -1000});
             p.moveTo({10, 10});
             p.lineTo({20, 12});
         }},
        {"moveto replaced after a subpath",
         [](DevicePath& p) {
             // Dropping (-500, 900) must bring back the box of the first subpath, not an empty
             // one: 0, 0 to 4, 4.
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
             // The controls reach x = 100 but the curve only x = 75, so a box kept from before the
             // flattening can be too wide for the points held after it.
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
             // Expected are far set and the box 0, 0 to 2e9, 3: the NaN leaves hx alone, while the
             // y beside it still counts.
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
        // Without points there is no box to compare.
        if (!want.points) continue;
        const DevicePath::Extent& got = path.extent();
        // Compared exactly, with no tolerance: the box takes its sides from the points as they
        // are, without arithmetic.
        EXPECT_EQ(got.lx, want.extent.lx);
        EXPECT_EQ(got.ly, want.extent.ly);
        EXPECT_EQ(got.hx, want.extent.hx);
        EXPECT_EQ(got.hy, want.extent.hy);
        EXPECT_EQ(got.far, want.extent.far);
    }
}

// Runs of segments build, bit for bit, what a lineTo or curveTo each builds of the points
// taken to the device one by one.
TEST(DevicePath, RunsBuildWhatSingleSegmentsBuild) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Six different coefficients, none of them zero, so a swapped or dropped one changes the
    // result.
    const kit::Matrix sheared(1.7, 0.3, -0.45, -2.1, 13.25, 801.5);
    // Sets the bits to be matched: x term, plus y term, plus offset. A run that groups the sum
    // otherwise may round differently in the last bit.
    auto dev = [](const kit::Matrix& m, const float* p) {
        const float x = p[0], y = p[1];
        return QPointF(m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
    };
    constexpr std::uint8_t curve = 5;
    // Six floats a segment: two controls, then the end.
    const std::vector<float> six = {1.5f, 2,  -3, 4.25f, 5,  6,   7,   -8,  9.125f, 10, 11,  12,
                                    13,   14, 15, 16,    17, 18.5f, 1e10f, 3, -4,   5,  6.5f, -7};
    const std::vector<float> two = {0.5f, 1, 2, -3, 1e10f, 4, 5.75f, 6, -7, 8};
    struct Case {
        std::string name;
        std::function<void(DevicePath&)> start;
        kit::Matrix m;
        bool lines;  // linesTo, else curvesTo
        int count, stride;
        // If not empty, needs an entry for each of the count segments, since the loop below reads
        // ops[k].
        std::vector<std::uint8_t> ops;  // curvesTo: none, all curves
    };
    auto from = [](QPointF p) { return [p](DevicePath& d) { d.moveTo(p); }; };
    const Case cases[] = {
        {"lines", from({3, 4}), sheared, true, 5, 2, {}},
        {"lines six floats apart", from({3, 4}), sheared, true, 4, 6, {}},
        {"curves", from({-2, 9}), sheared, false, 4, 6, {}},
        {"curves and lines", from({0, 0}), sheared, false, 4, 6, {curve, 3, 3, curve}},
        {"lines ending a run of segments", from({0, 0}), {}, false, 3, 6, {curve, curve, 3}},
        // After a close the run starts again at the subpath's start.
        {"after a close",
         [](DevicePath& d) {
             d.moveTo({1, 2});
             d.lineTo({9, 2});
             d.closePath();
         },
         sheared, false, 2, 6, {3, curve}},
        {"after a point no number", from({nan, 1}), sheared, true, 3, 2, {}},
        {"no current point", [](DevicePath&) {}, sheared, false, 2, 6, {}},
        {"nothing to add", from({5, 5}), sheared, true, 0, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePath one, run;
        c.start(one);
        c.start(run);
        const float* xy = c.lines ? two.data() : six.data();
        const std::uint8_t* ops = c.ops.empty() ? nullptr : c.ops.data();
        for (int k = 0; k < c.count; ++k) {
            const float* s = xy + k * (c.lines ? c.stride : 6);
            // A line within six-float segments takes only the end, at s + 4, and passes over the
            // controls: segment 1 of "curves and lines" goes to (11, 12).
            if (c.lines) one.lineTo(dev(c.m, s));
            else if (ops && ops[k] != curve) one.lineTo(dev(c.m, s + 4));
            else one.curveTo(dev(c.m, s), dev(c.m, s + 2), dev(c.m, s + 4));
        }
        if (c.lines) run.linesTo(c.m, xy, c.count, c.stride);
        else run.curvesTo(c.m, xy, c.count, ops, curve);

        // Stops here on a mismatch, as the loop below indexes both lists by the size of one.
        ASSERT_EQ(run.elements().size(), one.elements().size());
        for (size_t i = 0; i < one.elements().size(); ++i) {
            EXPECT_EQ(run.elements()[i].op, one.elements()[i].op) << i;
            // Bytes are compared because NaN is unequal to itself and 0 equals -0. The whole array
            // counts, so slots an element does not use have to match too.
            EXPECT_EQ(std::memcmp(run.elements()[i].p, one.elements()[i].p, sizeof one.elements()[i].p), 0) << i;
        }
        EXPECT_EQ(run.hasPoint(), one.hasPoint());
        const QPointF atRun = run.current(), atOne = one.current();
        EXPECT_EQ(std::memcmp(&atRun, &atOne, sizeof(QPointF)), 0);
        EXPECT_EQ(run.pointCount(), one.pointCount());
        if (one.empty()) continue;
        const DevicePath::Extent a = run.extent(), b = one.extent();
        // Relies on the four doubles of the box lying one after another from lx on.
        EXPECT_EQ(std::memcmp(&a.lx, &b.lx, 4 * sizeof(double)), 0);
        EXPECT_EQ(a.far, b.far);
        // And what follows the run continues from its end.
        one.lineTo({100, 100});
        run.lineTo({100, 100});
        EXPECT_EQ(run.elements().size(), one.elements().size());
    }
}

}  // namespace
