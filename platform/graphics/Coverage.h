// Smooth-edged fills and strokes turned into 8-bit coverage masks over device pixels by our
// own scan converter, and masks painted into an image in a colour. The painter context
// draws solid fills and strokes into images with these.
#pragma once

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/DevicePath.h"
#include "platform/graphics/Matrix.h"

namespace kit {

// A row of a packed mask: where its values other than 0 begin and end (mask columns), and
// where its values begin in the mask's storage. A row of several runs (kRuns set in at)
// holds there a 16-bit count of runs, their (from, to) columns, then their values.
struct CoverageRow {
    std::uint16_t from = 0, to = 0;
    std::uint32_t at = 0;
    static constexpr std::uint32_t kRuns = 1u << 31;
};

// Coverage of device pixels: 255 is fully covered. Pixel (i, j) is the square [i, i+1] x
// [j, j+1] of device space.
struct CoverageMask {
    int x = 0, y = 0;  // device pixel of the first value
    int width = 0, height = 0;
    // Packed masks (see packCoverage) hold these, in the storage made with the mask, and
    // not alpha and spans: a copy is good only while the mask it was copied from lives.
    const CoverageRow* rows = nullptr;  // height of them
    const std::uint8_t* values = nullptr;
    std::size_t packedBytes = 0;
    std::vector<std::uint8_t> alpha;  // width x height, rows top down
    // When given (masks narrower than 65536): for each row, where its values other than
    // 0 begin and end; blending passes over the rest.
    std::vector<std::uint16_t> spans;

    bool empty() const { return width <= 0 || height <= 0; }
    bool packed() const { return rows != nullptr; }
    bool hasSpans() const { return packed() || spans.size() == std::size_t(height) * 2; }
    // Where row j's values other than 0 begin and end (mask columns; an empty row is
    // (width, width) or a span with from at or past to). Only for masks with spans.
    int spanFrom(int j) const { return packed() ? rows[j].from : spans[std::size_t(j) * 2]; }
    int spanTo(int j) const { return packed() ? rows[j].to : spans[std::size_t(j) * 2 + 1]; }
    std::size_t bytes() const {
        return packed() ? packedBytes : alpha.size() + spans.size() * sizeof(std::uint16_t);
    }
    QRect rect() const { return QRect(x, y, width, height); }
    // Row j's values over columns i to i + n (within the mask) into out, zeros included.
    void copyRow(int j, int i, int n, std::uint8_t* out) const;
};

// The mask packed for keeping in one block of storage: of each row only its span, cut into
// runs where long runs of 0 lie within it, so that a kept mask holds (and a redraw reads)
// only what it covers. Blends the same pixels as the mask. Nothing when the mask has no
// spans or is already packed.
std::shared_ptr<const CoverageMask> packCoverage(const CoverageMask& mask);

// How a path is stroked, in the user space of the stroke's matrix (PostScript codes: cap 0
// butt, 1 round, 2 square; join 0 miter, 1 round, 2 bevel). Dashed strokes are not drawn here.
struct StrokeStyle {
    double width = 1;
    int cap = 0;
    int join = 0;
    double miterLimit = 10;
};

// The pixels two rectangles share, as QRect's & answers them, without a call for each.
inline QRect meetRect(const QRect& a, const QRect& b) {
    const int x0 = std::max(a.x(), b.x()), x1 = std::min(a.x() + a.width(), b.x() + b.width());
    const int y0 = std::max(a.y(), b.y()), y1 = std::min(a.y() + a.height(), b.y() + b.height());
    if (x1 <= x0 || y1 <= y0) return QRect();
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Masks never hold more pixels than this.
constexpr long kMaxCoveragePixels = 1L << 24;

// The coverage of the device-space path filled by the nonzero (or even-odd) rule, within
// limit (device pixels): the mask is the path's pixel bounds cut to limit, nothing past it.
// smooth NO gives only whole pixels (a pixel is covered when its centre is inside). Answers
// NO, leaving out empty, when the path cannot be drawn here (a point not finite, a mask
// larger than kMaxCoveragePixels): the caller draws it another way. When packed is given,
// the mask may be packed as it is made (the same as packCoverage of it) into *packed, out
// then left empty; otherwise *packed is null and out holds the mask.
bool fillCoverage(const DevicePath& path, bool evenOdd, const QRect& limit, CoverageMask* out,
                  bool smooth = true, std::shared_ptr<const CoverageMask>* packed = nullptr);

// The coverage of the device-space path stroked. toDevice maps the user space the style is
// measured in to device space (the path itself is already in device space): under a
// rotation and one scale the stroke is built in device space, under any other matrix in
// user space and mapped. A stroke thinner than one device pixel is drawn one pixel wide.
// Same limits, answer and packing as fillCoverage.
bool strokeCoverage(const DevicePath& path, const StrokeStyle& style, const Matrix& toDevice,
                    const QRect& limit, CoverageMask* out, bool smooth = true,
                    std::shared_ptr<const CoverageMask>* packed = nullptr);

// Whether the processor runs AVX2: rows may then be blended eight pixels at a time.
bool hasAvx2();

// Paints the premultiplied colour over the image (32-bit premultiplied or RGB32) through
// the mask moved by (dx, dy) pixels, only inside clip (image pixels) and, when clipMask is
// given, scaled by its coverage (the clip mask is not moved).
void blendCoverage(QImage& image, const CoverageMask& mask, int dx, int dy, QRgb premultipliedColor,
                   const QRect& clip, const CoverageMask* clipMask = nullptr);

// Premultiplied pixels painted over a row of premultiplied pixels, each scaled by its
// coverage (all full when cover is null).
void blendRow(std::uint32_t* dst, const std::uint32_t* src, const std::uint8_t* cover, int count);

}  // namespace kit
