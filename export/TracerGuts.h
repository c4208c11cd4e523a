// TracerGuts: turns a bitmap into outline paths. It follows the boundary of every area of
// equal pixel value (all of a pixel's samples packed into one value), cuts each boundary
// into pieces whose direction stays within a tolerance and reports each piece to an owner
// as a line or, when it bulges far enough from its chord, as one cubic curve. Coordinates
// are pixels with the origin at the lower left.
#pragma once

#include <QImage>
#include <cstdint>

#include "platform/foundation/Object.h"

namespace pellum {

// The samples of a bitmap, read where they lie: 1 to 16 bits a sample (narrower samples
// fill each byte from its most significant bits; 16-bit samples in the machine's order),
// meshed or one plane per sample.
struct TraceSamples {
    int width = 0, height = 0;
    int bitsPerSample = 8;
    int samplesPerPixel = 1;
    bool planar = false;
    int bytesPerRow = 0;
    const std::uint8_t* planes[5] = {};
    bool hasAlpha = false;   // the last sample is alpha
    bool reversed = false;   // colour samples in blue, green, red order
    // The samples of a picture in memory; the picture must outlive the description. A
    // format that cannot be read in place is converted into *keep first.
    static TraceSamples of(const QImage& image, QImage* keep);
    bool isValid() const;
};

// What a trace reports to.
class TracerOwner {
public:
    virtual ~TracerOwner() = default;
    virtual void moveTo(float x, float y) = 0;
    virtual void lineTo(float x, float y) = 0;
    virtual void curveTo(float x1, float y1, float x2, float y2, float x3, float y3) = 0;
    virtual void stroke() = 0;
    virtual void closePathAndStroke() = 0;
    virtual void closePathAndStrokeWithGrayAndFillWithGray(float strokeGray, float fillGray) = 0;
    // Progress from 0 to 1; NO asks the trace to stop.
    virtual bool percentageDone(float fraction) = 0;
};

class TracerGuts : public kit::Object {
    KIT_CLASS(TracerGuts)
public:
    static TracerGuts* instance();

    // Traces the bitmap: YES when it was scanned whole, NO when the owner asked to stop
    // (or the description is unusable). The margin is an angle budget in radians times
    // pixels; the curve margin a height in pixels.
    bool traceImageRepMarginCurveMarginFillItForOwner(const TraceSamples& bitmap, float margin, float curveMargin,
                                                      bool fillIt, TracerOwner& owner);
};

}  // namespace pellum
