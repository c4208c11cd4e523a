// Builds a path from arbitrary bytes (moves, lines, curves and closes at any coordinates,
// a stroke style, a matrix and a limit) and makes its fill and stroke masks, then blends
// them into a small image: masks stay within their limits and the image's pixels.
#include <QImage>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/graphics/Coverage.h"

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool more() const { return p_ < end_; }
    std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    // Small values mostly, any double now and then.
    double number() {
        const std::uint8_t kind = byte();
        if (kind < 200) return (double(kind) - 60) + byte() / 256.0;
        double d = 0;
        if (end_ - p_ >= 8) {
            std::memcpy(&d, p_, 8);
            p_ += 8;
        }
        return d;
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    kit::StrokeStyle style;
    style.width = in.number() / 8;
    style.cap = in.byte() % 3;
    style.join = in.byte() % 3;
    style.miterLimit = in.number();
    kit::Matrix m;
    if (in.byte() & 1) m = kit::Matrix(in.number() / 16, in.number() / 16, in.number() / 16, in.number() / 16,
                                       in.number(), in.number());
    const QRect limit(int(in.byte()) - 128, int(in.byte()) - 128, in.byte(), in.byte());
    const bool evenOdd = in.byte() & 1, smooth = in.byte() & 1;
    kit::DevicePath path;
    for (int i = 0; i < 400 && in.more(); ++i) {
        switch (in.byte() % 4) {
        case 0: path.moveTo({in.number(), in.number()}); break;
        case 1: path.lineTo({in.number(), in.number()}); break;
        case 2: path.curveTo({in.number(), in.number()}, {in.number(), in.number()}, {in.number(), in.number()}); break;
        default: path.closePath(); break;
        }
    }
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    kit::CoverageMask fill, stroke;
    auto check = [&](bool ok, const kit::CoverageMask& mask) {
        if (!ok || mask.empty()) return;
        if (!limit.contains(mask.rect()) || mask.alpha.size() != std::size_t(mask.width) * std::size_t(mask.height))
            std::abort();
        kit::blendCoverage(image, mask, -limit.x(), -limit.y(), 0x80402010u, image.rect(), &fill);
    };
    const bool filled = kit::fillCoverage(path, evenOdd, limit, &fill, smooth);
    check(filled, fill);
    check(kit::strokeCoverage(path, style, m, limit, &stroke, smooth), stroke);
    return 0;
}
