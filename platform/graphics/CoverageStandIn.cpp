// Temporary: coverage masks drawn by QPainter, until the scan converter lands.
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

#include "platform/graphics/Coverage.h"

namespace kit {

namespace {
QPainterPath toPath(const DevicePath& p, Qt::FillRule rule) {
    QPainterPath out;
    out.setFillRule(rule);
    for (const DevicePath::Elem& e : p.elements()) {
        switch (e.op) {
        case OutlineElement::MoveTo: out.moveTo(e.p[0]); break;
        case OutlineElement::LineTo: out.lineTo(e.p[0]); break;
        case OutlineElement::CurveTo: out.cubicTo(e.p[0], e.p[1], e.p[2]); break;
        // Qt puts the current point at the origin after closeSubpath; DevicePath adds a MoveTo
        // before a segment that follows a close, so no line starts from there.
        case OutlineElement::ClosePath: out.closeSubpath(); break;
        }
    }
    return out;
}

bool render(const QPainterPath& path, const QRect& limit, CoverageMask* out, bool smooth) {
    *out = CoverageMask();
    // A curve stays within the hull of its controls, so this box holds the shape; the extra pixel
    // leaves room for soft edges.
    const QRectF b = path.controlPointRect().adjusted(-1, -1, 1, 1);
    if (!std::isfinite(b.left()) || !std::isfinite(b.right()) || !std::isfinite(b.top()) || !std::isfinite(b.bottom()))
        return false;
    const QRect r = b.toAlignedRect() & limit;
    // Nothing inside the limit is a success with an empty mask; false means a box that is not
    // finite or a mask over the pixel cap.
    if (r.isEmpty()) return true;
    if (long(r.width()) * long(r.height()) > kMaxCoveragePixels) return false;
    QImage im(r.size(), QImage::Format_Alpha8);
    im.fill(0);
    {
        QPainter p(&im);
        p.setRenderHint(QPainter::Antialiasing, smooth);
        p.translate(-r.x(), -r.y());
        p.fillPath(path, Qt::black);
    }
    out->x = r.x();
    out->y = r.y();
    out->width = r.width();
    out->height = r.height();
    out->alpha.resize(std::size_t(r.width()) * std::size_t(r.height()));
    // Image rows are padded to four bytes and mask rows are packed: a width of 5 takes 8 bytes
    // there and 5 here.
    for (int y = 0; y < r.height(); ++y)
        std::copy_n(im.constScanLine(y), r.width(), out->alpha.data() + std::size_t(y) * std::size_t(r.width()));
    return true;
}
}  // namespace

bool fillCoverage(const DevicePath& path, bool evenOdd, const QRect& limit, CoverageMask* out, bool smooth) {
    return render(toPath(path, evenOdd ? Qt::OddEvenFill : Qt::WindingFill), limit, out, smooth);
}

bool strokeCoverage(const DevicePath& path, const StrokeStyle& style, const Matrix& m, const QRect& limit,
                    CoverageMask* out, bool smooth) {
    if (!m.isInvertible()) return false;
    const QTransform q(m.a, m.b, m.c, m.d, m.tx, m.ty);
    QPainterPath user = q.inverted().map(toPath(path, Qt::WindingFill));
    QPen pen(Qt::black, style.width);
    pen.setCapStyle(style.cap == 1 ? Qt::RoundCap : style.cap == 2 ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(style.join == 1 ? Qt::RoundJoin : style.join == 2 ? Qt::BevelJoin : Qt::SvgMiterJoin);
    pen.setMiterLimit(style.miterLimit);
    QPainterPathStroker s(pen);
    QPainterPath outline = q.map(s.createStroke(user));
    outline.setFillRule(Qt::WindingFill);
    return render(outline, limit, out, smooth);
}

void blendCoverage(QImage& image, const CoverageMask& mask, int dx, int dy, QRgb c, const QRect& clip,
                   const CoverageMask* clipMask) {
    QRect r = QRect(mask.x + dx, mask.y + dy, mask.width, mask.height) & clip & image.rect();
    if (clipMask) r &= clipMask->rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* px = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Offset so that m[x] takes the image's own x: at x = mask.x + dx it reads the first byte
        // of the mask's row.
        const std::uint8_t* m = mask.alpha.data() + std::size_t(y - dy - mask.y) * std::size_t(mask.width) - mask.x - dx;
        const std::uint8_t* k =
            clipMask ? clipMask->alpha.data() + std::size_t(y - clipMask->y) * std::size_t(clipMask->width) - clipMask->x
                     : nullptr;
        for (int x = r.left(); x <= r.right(); ++x) {
            unsigned a = m[x];
            if (k) a = (a * k[x] + 127) / 255;
            if (!a) continue;
            // Full coverage becomes 256, so the shift by 8 returns the colour unchanged; 127 stays
            // 127 and 128 becomes 129.
            const unsigned s = a + (a >> 7);  // 0..256
            const unsigned ca = (qAlpha(c) * s) >> 8, ia = 255 - ca;
            auto ch = [&](int shift) {
                // Source over destination, both with premultiplied channels. Opaque black at
                // coverage 128 gives s = 129, ca = 128 and ia = 127, so a white channel of 255
                // falls to 127.
                unsigned sc = ((c >> shift) & 0xff) * s >> 8, dc = (px[x] >> shift) & 0xff;
                return std::min(255u, sc + (dc * ia + 127) / 255);
            };
            px[x] = (ch(24) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
        }
    }
}

}  // namespace kit
