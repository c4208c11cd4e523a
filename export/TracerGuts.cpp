/*
 * Scans the pixels row by row and walks each contour clockwise from its first unvisited edge
 * pixel. Pixels turns the samples into one comparable number per pixel, the trace method picks the
 * next neighbour and watches the direction, and Trace turns a finished stretch into owner calls.
 * The visit counts are shared by the whole scan: they keep a walked contour from starting again
 * and bound every walk. The description is checked first, because the pixel reader tests no
 * pointers or row sizes.
 */
#include "export/TracerGuts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pellum {

KIT_DEFINE_CLASS(TracerGuts, kit::Object, 0)

TraceSamples TraceSamples::of(const QImage& image, QImage* keep) {
    // The result points into the caller's image or into *keep, so whichever was used must stay
    // alive and unchanged while it is read.
    const QImage* img = &image;
    auto convert = [&](QImage::Format f) {
        *keep = image.convertToFormat(f);
        img = keep;
    };
    switch (image.format()) {
    case QImage::Format_Mono:
        // One-bit rows can stay in place only when 0 is black and 1 is white, because gray() takes
        // the bit itself as brightness.
        if (image.colorCount() != 2 || image.color(0) != qRgb(0, 0, 0) || image.color(1) != qRgb(255, 255, 255))
            convert(QImage::Format_Grayscale8);
        break;
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // These pixels are 32-bit words, so their bytes lie as blue, green, red, alpha only on a
        // little-endian machine.
        if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) convert(QImage::Format_RGBA8888);
        break;
    default:
        if (image.isGrayscale() && !image.hasAlphaChannel())
            convert(QImage::Format_Grayscale8);
        else
            convert(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        break;
    }
    TraceSamples s;
    s.width = img->width();
    s.height = img->height();
    s.bytesPerRow = int(img->bytesPerLine());
    s.planes[0] = img->constBits();
    switch (img->format()) {
    case QImage::Format_Mono: s.bitsPerSample = 1; s.samplesPerPixel = 1; break;
    case QImage::Format_Grayscale8: s.samplesPerPixel = 1; break;
    case QImage::Format_Grayscale16: s.bitsPerSample = 16; s.samplesPerPixel = 1; break;
    case QImage::Format_RGB888: s.samplesPerPixel = 3; break;
    case QImage::Format_RGBA8888:
    // The fourth byte of RGBX is filler; marking it as alpha keeps it out of the luminance.
    case QImage::Format_RGBX8888: s.samplesPerPixel = 4; s.hasAlpha = true; break;
    default:  // 32-bit rows: blue, green, red, alpha bytes
        s.samplesPerPixel = 4;
        s.hasAlpha = true;
        s.reversed = true;
        break;
    }
    return s;
}

bool TraceSamples::isValid() const {
    const int bps = bitsPerSample;
    if (width <= 0 || height <= 0 || samplesPerPixel < 1 || samplesPerPixel > 5) return false;
    if (bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 16) return false;
    // A pixel must fit the 64-bit value it is packed into: four 16-bit samples fill it, five would
    // need 80 bits.
    if (bps * samplesPerPixel > 64) return false;
    // Compared in bits and in 64-bit arithmetic, so a wide row cannot overflow. Ten one-bit pixels
    // need two bytes a row; one byte fails.
    const long long rowBits = (long long)width * bps * (planar ? 1 : samplesPerPixel);
    if (bytesPerRow <= 0 || (long long)bytesPerRow * 8 < rowBits) return false;
    for (int k = 0; k < (planar ? samplesPerPixel : 1); ++k)
        if (!planes[k]) return false;
    return true;
}

TracerGuts* TracerGuts::instance() {
    static kit::Ref<TracerGuts> tracer = kit::make<TracerGuts>();
    return tracer.get();
}

namespace {

// Steps to the eight neighbours, clockwise from the upper left with y growing downwards: 1 is up,
// 3 right, 5 down, 7 left. The turning arithmetic of the walk depends on this order.
constexpr int kDX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kDY[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

// Pixel values packed from the samples, read straight from the rows.
class Pixels {
public:
    // Keeps a reference to the description, which must outlive it. max_ is both the mask for
    // narrow samples and the divisor of gray().
    explicit Pixels(const TraceSamples& s)
        : s_(s), W_(s.width), H_(s.height), bps_(s.bitsPerSample), spp_(s.samplesPerPixel),
          max_(bps_ == 16 ? 65535u : (1u << bps_) - 1) {}

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < W_ && y < H_; }
    std::uint64_t value(int x, int y) const {
        // 8-bit samples 1, 2, 3 give 0x010203. Alpha is packed too, so pixels that differ only in
        // alpha belong to different areas.
        std::uint64_t v = 0;
        for (int k = 0; k < spp_; ++k) v = (v << bps_) | sample(x, y, k);
        return v;
    }
    // Whether the position holds the value; a position outside never does.
    bool holds(int x, int y, std::uint64_t v) const { return inside(x, y) && value(x, y) == v; }
    // The gray of a pixel from 0 to 1: the first sample, or the luminance of colour.
    float gray(int x, int y) const {
        const int colour = spp_ - (s_.hasAlpha ? 1 : 0);
        if (colour >= 3) {
            const double r = sample(x, y, s_.reversed ? 2 : 0), g = sample(x, y, 1), b = sample(x, y, s_.reversed ? 0 : 2);
            return float((0.299 * r + 0.587 * g + 0.114 * b) / max_);
        }
        return float(double(sample(x, y, 0)) / max_);
    }

private:
    std::uint32_t sample(int x, int y, int k) const {
        const std::uint8_t* row;
        long index;
        if (s_.planar) {
            row = s_.planes[k] + long(y) * s_.bytesPerRow;
            index = x;
        } else {
            row = s_.planes[0] + long(y) * s_.bytesPerRow;
            index = long(x) * spp_ + k;
        }
        switch (bps_) {
        case 8: return row[index];
        case 16: {
            std::uint16_t v;
            std::memcpy(&v, row + 2 * index, 2);
            return v;
        }
        default: {
            // With two bits a sample, index 5 begins at bit 10, which is byte 1, two bits in; a
            // shift of 4 brings it to the lowest bits.
            const long bit = index * bps_;
            const int shift = 8 - bps_ - int(bit % 8);
            return (row[bit / 8] >> shift) & max_;
        }
        }
    }

    const TraceSamples& s_;
    int W_, H_, bps_, spp_;
    std::uint32_t max_;
};

// Folded direction of d from the piece start: between 0 and pi/2, signs ignored.
inline double foldedAngle(double dx, double dy) {
    const double len = std::hypot(dx, dy);
    // Clamped so that rounding cannot hand acos a ratio above 1. Directions (3,3) and (-3,3) both
    // give pi/4.
    return len > 0 ? std::acos(std::min(1.0, std::fabs(dx) / len)) : 0.0;
}

struct Trace {
    const Pixels& px;
    TracerOwner& owner;
    float curveMargin;
    int H;
    double lastArm = 0;  // b0, kept across pieces and contours
    // The pixels accepted since the piece's start, its end included.
    std::vector<int> xs, ys;

    void line(int x, int y) { owner.lineTo(float(x), float(H - y)); }

    // The piece from S to L through the collected points.
    void emitPiece(int sx, int sy, int lx, int ly) {
        const double c = std::hypot(double(lx - sx), double(ly - sy));
        // A piece back at its start has no chord to bend from: a line.
        if (xs.empty() || c == 0) return line(lx, ly);
        const double aL = foldedAngle(lx - sx, ly - sy);
        double h = -1;
        int best = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const double dx = xs[i] - sx, dy = ys[i] - sy;
            // The height over the chord is the distance times the sine of the angle between them.
            // From (0,0) to (10,0), a point at (5,2) has distance 5.39 and angle 0.38, so height
            // 2.
            const double hi = std::hypot(dx, dy) * std::sin(std::fabs(foldedAngle(dx, dy) - aL));
            if (hi > h) h = hi, best = int(i);
        }
        if (h <= curveMargin) return line(lx, ly);
        const double q = h / 3;
        // theta stands at right angles to the chord. It is measured with y upwards, hence the
        // minus before each sine below.
        double theta = sx >= lx ? std::asin((ly - sy) / c) + M_PI / 2 : std::asin((sy - ly) / c) + M_PI / 2;
        const double Px = xs[std::size_t(best)], Py = ys[std::size_t(best)];
        const double b0 = lastArm;
        // The two trial points lie opposite each other around P, offset by the previous curve's
        // arm. If the second is nearer to S, theta turns half round, so the order of the pieces
        // influences the result.
        const double u1x = Px + q * std::cos(theta) + b0 * std::cos(theta + M_PI / 2);
        const double u1y = Py - q * std::sin(theta) - b0 * std::sin(theta + M_PI / 2);
        const double u2x = Px + q * std::cos(theta - M_PI) + b0 * std::cos(theta - M_PI / 2);
        const double u2y = Py - q * std::sin(theta - M_PI) - b0 * std::sin(theta - M_PI / 2);
        if (std::hypot(u2x - sx, u2y - sy) < std::hypot(u1x - sx, u1y - sy)) theta -= M_PI;
        // The control points lie q from P along theta and one arm to either side, parallel to the
        // chord. A chord of 16 gives arms of 3.
        const double b = 0.1875 * c;
        lastArm = b;
        const double c1x = Px + q * std::cos(theta) + b * std::cos(theta + M_PI / 2);
        const double c1y = Py - q * std::sin(theta) - b * std::sin(theta + M_PI / 2);
        const double c2x = Px + q * std::cos(theta) + b * std::cos(theta - M_PI / 2);
        const double c2y = Py - q * std::sin(theta) - b * std::sin(theta - M_PI / 2);
        owner.curveTo(float(c1x), float(H - c1y), float(c2x), float(H - c2y), float(lx), float(H - ly));
    }
};

}  // namespace

bool TracerGuts::traceImageRepMarginCurveMarginFillItForOwner(const TraceSamples& bitmap, float margin,
                                                               float curveMargin, bool fillIt, TracerOwner& owner) {
    owner.percentageDone(0);
    if (!bitmap.isValid()) return false;
    const Pixels px(bitmap);
    const int W = bitmap.width, H = bitmap.height;
    std::vector<std::uint8_t> visits(std::size_t(W) * H, 0);
    auto visit = [&](int x, int y) -> std::uint8_t& { return visits[std::size_t(y) * W + x]; };
    Trace t{px, owner, curveMargin, H, 0, {}, {}};
    t.xs.reserve(std::size_t(W) + H + 2);
    t.ys.reserve(std::size_t(W) + H + 2);
    // The upper left pixel sets the background; no contour starts on a pixel of its value anywhere
    // in the picture.
    const std::uint64_t background = px.value(0, 0);
    const double total = double(W) * H;

    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint64_t v = px.value(x, y);
            if (v == background || visit(x, y) != 0) continue;
            const bool up = px.holds(x, y - 1, v), down = px.holds(x, y + 1, v);
            // A start needs the area on exactly one side vertically, which admits its top edge and
            // the pixels over a hole. In a one-pixel-high row it needs both side neighbours, so of
            // three pixels the middle one starts. A lone pixel never does.
            if (!(up != down || (!up && !down && px.holds(x - 1, y, v) && px.holds(x + 1, y, v)))) continue;

            // Asked before moveTo, so a stop leaves no path open.
            if (!owner.percentageDone(float((double(y) * W + x) / total))) return false;
            owner.moveTo(float(x), float(H - y));
            ++visit(x, y);
            int sx = x, sy = y, lx = x, ly = y, cx = x, cy = y;
            double mean = 0;
            t.xs.clear();
            t.ys.clear();
            // The search begins on a side where the area ends, and later tests win: at the upper
            // left corner of a rectangle dir becomes 7, and turning clockwise finds the right
            // neighbour.
            int dir = 0;
            if (!px.holds(x, y - 1, v)) dir = 1;
            if (!px.holds(x + 1, y, v)) dir = 3;
            if (!px.holds(x, y + 1, v)) dir = 5;
            if (!px.holds(x - 1, y, v)) dir = 7;

            for (;;) {
                // The next boundary pixel clockwise from the search direction: one of
                // value v beside which, and beside the current pixel, lies another value.
                int taken = -1;
                for (int k = 0; k < 8 && taken < 0; ++k) {
                    const int d = (dir + k) % 8;
                    const int nx = cx + kDX[d], ny = cy + kDY[d];
                    if (!px.holds(nx, ny, v)) continue;
                    // The window holds the pixels touching both ends of the step: four beside a
                    // straight step, two beside a diagonal one. Without this test the walk could
                    // cut through the interior.
                    for (int qy = std::max(cy, ny) - 1; qy <= std::min(cy, ny) + 1 && taken < 0; ++qy)
                        for (int qx = std::max(cx, nx) - 1; qx <= std::min(cx, nx) + 1; ++qx) {
                            if ((qx == cx && qy == cy) || (qx == nx && qy == ny)) continue;
                            if (!px.holds(qx, qy, v)) {
                                taken = d;
                                break;
                            }
                        }
                }
                if (taken < 0) break;
                cx += kDX[taken];
                cy += kDY[taken];
                // Turns back two places so that the next search starts on the outer side: after 3
                // at 1, after 1 at 7.
                dir = taken - 2 < 0 ? taken + 6 : taken - 2;

                if (cx != sx || cy != sy) {
                    const double a = foldedAngle(cx - sx, cy - sy);
                    // The newest direction weighs half. Zero also stands for no mean yet, so the
                    // next direction then replaces it.
                    mean = mean > 0 ? (mean + a) / 2 : a;
                    // The tolerance shrinks with distance: a margin of 1 allows 0.5 radians at 2
                    // pixels, 0.1 at 10.
                    const double tolerance = margin / std::hypot(double(cx - sx), double(cy - sy));
                    if (std::fabs(mean - a) > tolerance) {
                        // The piece ends at the last accepted pixel, which becomes the new start.
                        // The current pixel is collected below as the new piece's first point.
                        t.emitPiece(sx, sy, lx, ly);
                        mean = 0;
                        t.xs.clear();
                        t.ys.clear();
                        sx = lx;
                        sy = ly;
                    }
                }
                // Two passes are allowed because a part one pixel wide is walked out and back.
                // Each step raises a count, so this limit also makes the walk end.
                if (visit(cx, cy) >= 2) break;
                lx = cx;
                ly = cy;
                ++visit(cx, cy);
                t.xs.push_back(cx);
                t.ys.push_back(cy);
                if (cx == x && cy == y) break;
            }

            // No piece is reported for the last stretch of a closed contour; the close call brings
            // the path back to its start.
            if (cx == x && cy == y) {
                if (fillIt) {
                    // The area below the start pixel is the one inside; at the bottom edge
                    // the start pixel's own gray stands for it.
                    const float fillGray = px.inside(x, y + 1) ? px.gray(x, y + 1) : px.gray(x, y);
                    owner.closePathAndStrokeWithGrayAndFillWithGray(px.gray(x, y), fillGray);
                } else {
                    owner.closePathAndStroke();
                }
            } else {
                owner.stroke();
            }
        }
    owner.percentageDone(1);
    return true;
}

}  // namespace pellum
