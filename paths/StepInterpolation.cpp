// Step interpolation functions and the colour and float array fillers.
#include "paths/StepInterpolation.h"

#include <cmath>
#include <cstdio>

namespace pellum {

// Maps a step position t from 0 to 1 onto a curve and uses it to fill arrays running from a start
// to an end value. The public fillers choose the curve by method code and pass it to the
// WithFunction fillers, which write both ends directly and blend the entries between them. Method
// 1 fills the first half with the sine curve and then mirrors it. Codes without a curve return
// false before anything is written.
float linearInterp(const float* t) { return *t; }

// A quarter of a sine wave: t = 0.5 gives about 0.707, and the curve flattens towards 1, so the
// mirrored ramp turns smoothly in the middle.
float sinInterp(const float* t) { return static_cast<float>(std::sin(static_cast<double>(*t) * M_PI / 2.0)); }

// Starts slowly and ends fast: 0 and 1 map to themselves and 0.5 gives about 0.24.
float expInterp(const float* t) { return (std::pow(10.0f, *t) - 1.0f) / 9.0f; }

// The inverse of expInterp, fast at first: 0.5 gives about 0.74.
float logInterp(const float* t) { return std::log10(9.0f * *t + 1.0f); }

bool isCMYK(const kit::Color* color) {
    // Every colour converts; only a colour already in device CMYK equals its conversion.
    return color && color->space() == kit::Color::Space::DeviceCMYK;
}

kit::Ref<kit::Color> TBCMYKColor(const kit::Color* color) {
    if (!color) {
        std::fputs("Couldn't convert color to CMYK, returning a BLACK\n", stderr);
        return kit::Color::colorWithDeviceCMYK(0, 0, 0, 1, 1);
    }
    if (isCMYK(color))
        return kit::Color::colorWithDeviceCMYK(color->component(0), color->component(1), color->component(2),
                                               color->component(3), color->alpha());
    float r, g, b, a;
    color->getRGB(&r, &g, &b, &a);
    // Black is what the strongest channel lacks, and the other inks are scaled to the rest. RGB
    // 0.8, 0.4, 0.2 gives k = 0.2, c = 0, m = 0.5, y = 0.75. For pure black d is 0, and the inks
    // stay 0 instead of dividing by it.
    float k = 1 - std::max({r, g, b});
    float d = 1 - k;
    float c = d > 0 ? (1 - r - k) / d : 0;
    float m = d > 0 ? (1 - g - k) / d : 0;
    float y = d > 0 ? (1 - b - k) / d : 0;
    return kit::Color::colorWithDeviceCMYK(c, m, y, k, a);
}

void fillFloatArrayWithFunction(InterpFunction f, float* array, int n, float start, float end) {
    if (!array || n < 1) return;
    array[0] = start;
    // Written after the start, so a single entry holds the end value. The loop then runs only for
    // n of 3 or more, which keeps n - 1 from being zero.
    array[n - 1] = end;
    for (int i = 1; i < n - 1; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n - 1);
        array[i] = f(&t) * (end - start) + start;
    }
}

void fillColorArrayWithFunction(InterpFunction f, kit::Ref<kit::Color>* array, int n, const kit::Color* start,
                                const kit::Color* end) {
    if (!array || n < 1 || !start || !end) return;
    // One CMYK end is enough to blend the whole ramp in CMYK, with the other end converted first.
    const bool cmyk = isCMYK(start) || isCMYK(end);
    if (!cmyk) {
        array[0] = const_cast<kit::Color*>(start);
        array[n - 1] = const_cast<kit::Color*>(end);
        float s[4], e[4];
        start->getRGB(&s[0], &s[1], &s[2], &s[3]);
        end->getRGB(&e[0], &e[1], &e[2], &e[3]);
        for (int i = 1; i < n - 1; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n - 1);
            float v = f(&t);
            float c[4];
            for (int k = 0; k < 4; ++k) c[k] = v * (e[k] - s[k]) + s[k];
            array[i] = kit::Color::colorWithCalibratedRGB(c[0], c[1], c[2], c[3]);
        }
        return;
    }
    kit::Ref<kit::Color> s = isCMYK(start) ? kit::Ref<kit::Color>(const_cast<kit::Color*>(start)) : TBCMYKColor(start);
    kit::Ref<kit::Color> e = isCMYK(end) ? kit::Ref<kit::Color>(const_cast<kit::Color*>(end)) : TBCMYKColor(end);
    array[0] = s;
    array[n - 1] = e;
    for (int i = 1; i < n - 1; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n - 1);
        float v = f(&t);
        float c[5];
        for (int k = 0; k < 4; ++k) c[k] = v * (e->component(k) - s->component(k)) + s->component(k);
        c[4] = v * (e->alpha() - s->alpha()) + s->alpha();
        array[i] = kit::Color::colorWithDeviceCMYK(c[0], c[1], c[2], c[3], c[4]);
    }
}

namespace {

// Gives null for method 1 as well; both callers handle that code before they ask.
InterpFunction functionFor(int method) {
    switch (method) {
    case 0:
    case 7: return linearInterp;
    case 2: return expInterp;
    case 3: return logInterp;
    default: return nullptr;
    }
}

// Entries h .. n-1 mirror the first half: the end value once in the middle for odd n,
// twice for even n.
template <class T>
void mirror(T* array, int n, int h) {
    // For n = 5, h is 3 and entries 3 and 4 copy 1 and 0; for n = 4, h is 2 and entries 2 and 3
    // copy 1 and 0.
    int src = (n % 2) ? h - 2 : h - 1;
    for (int i = h; i < n; ++i, --src) array[i] = array[src < 0 ? 0 : src];
}

}  // namespace

bool fillColorsArray(kit::Ref<kit::Color>* array, int n, const kit::Color* start, const kit::Color* end,
                     int method) {
    if (!array || n < 1 || !start || !end) return false;
    if (method == 1) {
        int h = (n + 1) / 2;
        fillColorArrayWithFunction(sinInterp, array, h, start, end);
        mirror(array, n, h);
        return true;
    }
    InterpFunction f = functionFor(method);
    if (!f) return false;
    fillColorArrayWithFunction(f, array, n, start, end);
    return true;
}

bool fillFloatArray(float* array, int n, float start, float end, int method) {
    if (!array || n < 1) return false;
    if (method == 1) {
        // Rounded up so that an odd count has its middle entry in the filled half: 5 entries from
        // 0 to 10 become 0, 7.07, 10, 7.07, 0.
        int h = (n + 1) / 2;
        fillFloatArrayWithFunction(sinInterp, array, h, start, end);
        mirror(array, n, h);
        return true;
    }
    InterpFunction f = functionFor(method);
    if (!f) return false;
    fillFloatArrayWithFunction(f, array, n, start, end);
    return true;
}

}  // namespace pellum
