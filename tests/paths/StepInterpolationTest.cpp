// The interpolation functions and the colour and float array fillers.
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "paths/StepInterpolation.h"

using namespace pellum;

namespace {

// The interpolation functions take their argument by pointer, so this wrapper lets the tests pass
// plain numbers; the pointer is to its own copy of t.
float f(InterpFunction fn, float t) { return fn(&t); }

// The value the filler must put at i of n for a monotonic method.
float expected(int method, int i, int n, float s, float e) {
    // The end is tested before the start, so for n of 1, where index 0 is also the last, the end
    // value is expected. This order also keeps the division by n - 1 below from dividing by zero.
    if (i == n - 1) return e;
    if (i == 0) return s;
    float t = float(i) / float(n - 1);
    // Both curves are scaled to run from 0 to 1: (10 - 1) / 9 is 1, and log10(9 + 1) is 1. Other
    // methods are taken as linear here, so the mirrored method 1 must not be passed in.
    float v = method == 2 ? (std::pow(10.0f, t) - 1) / 9 : method == 3 ? std::log10(9 * t + 1) : t;
    return v * (e - s) + s;
}

}  // namespace

TEST(StepInterpolation, FunctionsMatchTheirFormulas) {
    EXPECT_FLOAT_EQ(f(linearInterp, 0.3f), 0.3f);
    // Half way is sin 45 degrees, a quarter turn being the whole range.
    EXPECT_NEAR(f(sinInterp, 0.5f), 0.70710678f, 1e-6);
    // (10^0.5 - 1) / 9 = 2.1623 / 9 = 0.2403, and on the next line log10(9 * 0.5 + 1) = log10(5.5)
    // = 0.7404.
    EXPECT_NEAR(f(expInterp, 0.5f), 0.2403f, 1e-4);
    EXPECT_NEAR(f(logInterp, 0.5f), 0.7404f, 1e-4);
    for (InterpFunction fn : {linearInterp, sinInterp, expInterp, logInterp}) {
        EXPECT_NEAR(f(fn, 0), 0, 1e-6);
        EXPECT_NEAR(f(fn, 1), 1, 1e-6);
    }
}

TEST(StepInterpolation, FloatArraysOverStepCountsAndMethods) {
    // Method 1 is missing because it does not run from start to end; method 7 must give the linear
    // values, so it is compared as 0.
    for (int method : {0, 2, 3, 7}) {
        for (int n : {1, 2, 3, 5, 10, 40}) {
            // -99 lies outside the range 2 to 10, so an element left unwritten fails the
            // comparison.
            std::vector<float> a(n, -99);
            ASSERT_TRUE(fillFloatArray(a.data(), n, 2, 10, method));
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(a[i], expected(method == 7 ? 0 : method, i, n, 2, 10), 1e-5)
                    << "method " << method << " n " << n << " i " << i;
        }
    }
}

TEST(StepInterpolation, MirroredSineStandsTheEndInTheMiddle) {
    struct Case {
        int n;
        std::vector<float> want;
    };
    // With 5 elements the sine climbs through 0, 45 and 90 degrees and comes back down. An even
    // count has two middle elements, and both hold the end value.
    const float s45 = 0.70710678f;
    const std::vector<Case> cases = {
        {1, {1}}, {2, {1, 1}}, {3, {0, 1, 0}}, {4, {0, 1, 1, 0}}, {5, {0, s45, 1, s45, 0}},
        {6, {0, s45, 1, 1, s45, 0}},
    };
    for (const Case& c : cases) {
        std::vector<float> a(c.n, -99);
        ASSERT_TRUE(fillFloatArray(a.data(), c.n, 0, 1, 1));
        for (int i = 0; i < c.n; ++i) EXPECT_NEAR(a[i], c.want[i], 1e-5) << "n " << c.n << " i " << i;
    }
}

TEST(StepInterpolation, OtherMethodsAndCountsBelowOneWriteNothing) {
    for (int method : {4, 5, 6, 8, -1}) {
        float a[3] = {-1, -1, -1};
        EXPECT_FALSE(fillFloatArray(a, 3, 0, 1, method));
        EXPECT_EQ(a[0], -1);
        EXPECT_EQ(a[2], -1);
    }
    // A count of 0 or less would write before or after the array: nothing is written.
    float guard[3] = {-1, -1, -1};
    // Passing the middle element gives the call a real neighbour to damage: with a count of 0, an
    // end value written at n - 1 would land in guard[0].
    EXPECT_FALSE(fillFloatArray(guard + 1, 0, 0, 1, 0));
    EXPECT_FALSE(fillFloatArray(guard + 1, -3, 0, 1, 1));
    EXPECT_EQ(guard[0], -1);
    EXPECT_EQ(guard[1], -1);
    kit::Ref<kit::Color> colors[3];
    EXPECT_FALSE(fillColorsArray(colors + 1, 0, kit::Color::black().get(), kit::Color::white().get(), 0));
    EXPECT_FALSE(colors[0]);
    EXPECT_FALSE(colors[1]);
}

TEST(StepInterpolation, ColorArraysInterpolateRGBComponents) {
    // Green is equal at both ends and must stay at 0.5, while red rises and blue and alpha fall,
    // so swapped components would show.
    auto start = kit::Color::colorWithCalibratedRGB(0, 0.5f, 1, 1);
    auto end = kit::Color::colorWithCalibratedRGB(1, 0.5f, 0, 0.5f);
    for (int method : {0, 2, 3}) {
        const int n = 5;
        std::vector<kit::Ref<kit::Color>> a(n);
        ASSERT_TRUE(fillColorsArray(a.data(), n, start.get(), end.get(), method));
        // The pointers are compared: the ends are the very objects passed in, not equal copies.
        EXPECT_EQ(a[0].get(), start.get());
        EXPECT_EQ(a[n - 1].get(), end.get());
        for (int i = 1; i < n - 1; ++i) {
            float r, g, b, al;
            a[i]->getRGB(&r, &g, &b, &al);
            EXPECT_NEAR(r, expected(method, i, n, 0, 1), 1e-5);
            EXPECT_NEAR(g, 0.5f, 1e-5);
            EXPECT_NEAR(b, expected(method, i, n, 1, 0), 1e-5);
            EXPECT_NEAR(al, expected(method, i, n, 1, 0.5f), 1e-5);
        }
    }
    std::vector<kit::Ref<kit::Color>> m(3);
    ASSERT_TRUE(fillColorsArray(m.data(), 3, start.get(), end.get(), 1));
    EXPECT_EQ(m[0].get(), start.get());
    EXPECT_EQ(m[1].get(), end.get());
    EXPECT_EQ(m[2].get(), start.get());
}

TEST(StepInterpolation, OneCMYKEndMakesTheWholeArrayCMYK) {
    auto rgb = kit::Color::colorWithCalibratedRGB(1, 0, 0, 1);
    auto cmyk = kit::Color::colorWithDeviceCMYK(0, 0, 1, 0, 1);
    EXPECT_FALSE(isCMYK(rgb.get()));
    EXPECT_TRUE(isCMYK(cmyk.get()));
    std::vector<kit::Ref<kit::Color>> a(3);
    ASSERT_TRUE(fillColorsArray(a.data(), 3, rgb.get(), cmyk.get(), 0));
    for (auto& c : a) EXPECT_EQ(c->space(), kit::Color::Space::DeviceCMYK);
    // Red is magenta and yellow in full.
    EXPECT_NEAR(a[0]->component(0), 0, 1e-6);
    EXPECT_NEAR(a[0]->component(1), 1, 1e-6);
    EXPECT_NEAR(a[0]->component(2), 1, 1e-6);
    EXPECT_NEAR(a[0]->component(3), 0, 1e-6);
    // The CMYK end needs no conversion and is kept as the same object, while the RGB start is
    // replaced by a converted colour.
    EXPECT_EQ(a[2].get(), cmyk.get());
    // Magenta goes from 1 to 0 and is 0.5 half way; yellow is 1 at both ends and stays there.
    EXPECT_NEAR(a[1]->component(1), 0.5f, 1e-6);
    EXPECT_NEAR(a[1]->component(2), 1, 1e-6);
}
