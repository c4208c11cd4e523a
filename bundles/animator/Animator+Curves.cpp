// Animator: per-frame values from a start, an end, an easing curve and a loop switch.
#include <algorithm>
#include <cmath>

#include "bundles/animator/Animator.h"

namespace pellum {

namespace {

using Curve = double (*)(double);

// All four curves run from 0 at 0 to 1 at 1, so the end values are met whichever is chosen;
// halfway they give 0.5, about 0.71, 0.24 and 0.74.
double linearInterp(double t) { return t; }
double sinInterp(double t) { return std::sin(t * M_PI / 2); }
double expInterp(double t) { return (std::pow(10.0, t) - 1) / 9; }
double logInterp(double t) { return std::log10(9 * t + 1); }

Curve curveFor(int method) {
    switch (method) {
    case 1: return sinInterp;
    case 2: return expInterp;
    case 3: return logInterp;
    default: return linearInterp;
    }
}

// n values from start to end (absolute) or the n steps between them (relative).
void fillFloatArrayWithFunct(Curve f, float* a, int n, float start, float end, bool relative) {
    const double d = double(end) - double(start);
    if (relative) {
        // Each step takes the curve's rise over its own nth, so the steps add up to d: linear from
        // 0 to 100 with n = 4 gives 25 four times.
        for (int i = 0; i < n; ++i) a[i] = float((f(double(i + 1) / n) - f(double(i) / n)) * d);
        return;
    }
    // One value leaves no interval to divide by n - 1, so it takes the end value.
    if (n == 1) {
        a[0] = end;
        return;
    }
    a[0] = start;
    a[n - 1] = end;
    for (int i = 1; i < n - 1; ++i) a[i] = float(start + f(double(i) / (n - 1)) * d);
}

// Elements k to m-1 taken backwards from the filled ones: an odd target shows the turning
// value once, an even one twice; relative steps run back negated.
void mirror(float* a, int k, int m, bool relative) {
    // With k = 3, m = 5 reads back from element 1 and gives 0 1 2 1 0; m = 6 reads from element 2
    // and gives 0 1 2 2 1 0.
    int from = (m % 2) ? k - 2 : k - 1;
    for (int i = k; i < m; ++i, --from) {
        const float v = from >= 0 ? a[from] : a[0];
        a[i] = relative ? -v : v;
    }
}

}  // namespace

void Animator::fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(float* array, int num, float start, float end,
                                                                     int method, bool loop, bool relative) {
    if (!array) return;
    // A record of no frames still plays one.
    if (num < 1) num = 1;
    const Curve f = curveFor(method);
    const int h = (num + 1) / 2;
    if (method != 1) {
        if (!loop) {
            fillFloatArrayWithFunct(f, array, num, start, end, relative);
        } else {
            // The first half, rounded up, is filled and then run backwards: 5 frames fill 3 and
            // mirror 2.
            fillFloatArrayWithFunct(f, array, h, start, end, relative);
            mirror(array, h, num, relative);
        }
        return;
    }
    // The sine goes out and back even without the loop switch; with it, it does so twice.
    if (!loop) {
        fillFloatArrayWithFunct(f, array, h, start, end, relative);
        mirror(array, h, num, relative);
        return;
    }
    // A quarter, rounded up, is mirrored to a half and that to the whole: 8 frames fill 2 and give
    // start, end, end, start, then the same again.
    const int q = (num + 3) / 4;
    fillFloatArrayWithFunct(f, array, q, start, end, relative);
    mirror(array, q, h, relative);
    mirror(array, h, num, relative);
}

void Animator::fillArrays() {
    // Unless the play uses the animator's own settings, each record copy fills arrays of its own.
    if (noneWereSelected_ != 0) {
        for (auto it = playRecords_.rbegin(); it != playRecords_.rend(); ++it)
            if (*it) (*it)->fillArrays(*this);
        return;
    }
    const int n = std::clamp(numFrames_, 1, AnimationRecord::kMaxFrames);
    const std::size_t size = std::size_t(n) + 1;
    if (useScale_) {
        scaleXs_.assign(size, 0.0f);
        scaleYs_.assign(size, 0.0f);
        fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(scaleXs_.data(), n, sxStart_, sxEnd_, scaleInterp_,
                                                              loopScale_, false);
        fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(scaleYs_.data(), n, syStart_, syEnd_, scaleInterp_,
                                                              loopYScale_, false);
    }
    if (useTrans_) {
        transXs_.assign(size, 0.0f);
        transYs_.assign(size, 0.0f);
        // Moves are filled as steps, since applyFrame adds them to the position; scale and
        // rotation are filled as full values.
        fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(transXs_.data(), n, txStart_, txEnd_, transInterp_,
                                                              loopTrans_, true);
        fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(transYs_.data(), n, tyStart_, tyEnd_, transInterp_,
                                                              loopYTrans_, true);
    }
    if (useRot_) {
        float s = rotStart_, e = rotEnd_;
        // Clockwise runs downwards: 0 to 90 becomes 360 to 90. The other way runs upwards, so 90
        // to 90 becomes 90 to 450, a full turn.
        if (clockWise_ && s < e) s += 360;
        else if (!clockWise_ && !(s < e)) e += 360;
        rotations_.assign(size, 0.0f);
        fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(rotations_.data(), n, s, e, rotInterp_, loopRot_, false);
    }
}

void Animator::freeArrays() {
    for (auto& r : playRecords_)
        if (r) r->freeArrays();
    scaleXs_.clear();
    scaleYs_.clear();
    transXs_.clear();
    transYs_.clear();
    rotations_.clear();
}

}  // namespace pellum
