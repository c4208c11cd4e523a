// Traces arbitrary pictures. The first byte chooses the road: even, the rest is decoded as
// a picture file (TIFF, JPEG, GIF, PNG...); odd, the next bytes describe raw samples (bits
// a sample, samples a pixel, planar, width) and the rest are the rows. Every trace runs
// under a budget of reported points; every point must be a real number on the picture.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "export/TracerGuts.h"
#include "platform/graphics/BitmapImageRep.h"

namespace {

struct Budget : pellum::TracerOwner {
    float W, H;
    long points = 0;
    static constexpr long kLimit = 200000;
    void check(float x, float y) {
        if (!std::isfinite(x) || !std::isfinite(y)) __builtin_trap();
        ++points;
    }
    void moveTo(float x, float y) override {
        check(x, y);
        if (x < 0 || y < 0 || x > W || y > H) __builtin_trap();
    }
    void lineTo(float x, float y) override { check(x, y); }
    void curveTo(float a, float b, float c, float d, float e, float f) override {
        check(a, b);
        check(c, d);
        check(e, f);
    }
    void stroke() override {}
    void closePathAndStroke() override {}
    void closePathAndStrokeWithGrayAndFillWithGray(float s, float f) override {
        if (!(s >= 0 && s <= 1 && f >= 0 && f <= 1)) __builtin_trap();
    }
    bool percentageDone(float) override { return points < kLimit; }
};

void trace(const pellum::TraceSamples& s, float curveMargin) {
    Budget owner;
    owner.W = float(s.width);
    owner.H = float(s.height);
    pellum::TracerGuts::instance()->traceImageRepMarginCurveMarginFillItForOwner(s, 0.26f, curveMargin, true, owner);
}

}  // namespace

void fuzz::setUp() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    if ((data[0] & 1) == 0) {
        kit::Bytes bytes(data + 1, data + size);
        std::string error;
        kit::Ref<kit::BitmapImageRep> rep = kit::BitmapImageRep::imageRepWithData(bytes, &error);
        if (!rep || !rep->bitmap() || std::uint64_t(rep->pixelsWide()) * std::uint64_t(rep->pixelsHigh()) > 256 * 256)
            return 0;
        QImage keep;
        trace(pellum::TraceSamples::of(rep->bitmap()->image(), &keep), float(data[0] >> 5));
        return 0;
    }
    if (size < 5) return 0;
    static const int depths[] = {1, 2, 4, 8, 16};
    pellum::TraceSamples s;
    s.bitsPerSample = depths[(data[1] & 7) % 5];
    s.samplesPerPixel = 1 + (data[1] >> 3) % 5;
    s.planar = (data[1] & 0x80) != 0;
    s.hasAlpha = (data[2] & 1) != 0;
    s.reversed = (data[2] & 2) != 0;
    s.width = 1 + data[3] % 64;
    const int perRow = s.planar ? 1 : s.samplesPerPixel;
    s.bytesPerRow = (s.width * perRow * s.bitsPerSample + 7) / 8 + (data[4] & 3);
    const std::size_t rest = size - 5;
    const int planes = s.planar ? s.samplesPerPixel : 1;
    s.height = int(rest / (std::size_t(s.bytesPerRow) * planes));
    if (s.height < 1) return 0;
    s.height = std::min(s.height, 64);
    for (int k = 0; k < planes; ++k) s.planes[k] = data + 5 + std::size_t(k) * s.bytesPerRow * s.height;
    if (s.samplesPerPixel * s.bitsPerSample > 64) return 0;
    trace(s, float(data[2] >> 4));
    return 0;
}
