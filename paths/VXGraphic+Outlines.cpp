// VXGraphic: the text turned into paths, read from the glyph outline stream of each
// character and placed where the front copy's glyphs are drawn.
#include <QImage>
#include <cstdio>

#include "model/CanvasServices.h"
#include "paths/MPolyBez.h"
#include "paths/VXGraphic.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

namespace {

// Ops are kept one per anchor. An anchor owns six floats in pts: incoming handle x and y, the
// anchor's own x and y, then outgoing handle x and y.
enum : std::uint8_t { OpMove = 1, OpLine = 3, OpCurve = 5 };

float over(float a, float b) { return b != 0 ? a / b : 0; }

}  // namespace

// A point is offset in text space, scaled, rotated, centred in the bounds, flipped and last moved
// to the bounds' origin; another order would take the outlines off the drawn glyphs.
kit::Matrix VXGraphic::textToPage() const {
    float xw, yh, above, below, yOff;
    getXYAboveBelowYOff(&xw, &yh, &above, &below, &yOff);
    const int n = useMultiple() ? std::max(numCopies_, 1) : 1;
    const float c = float(n - 1) / 2;
    // The offsets are divided by the scale because the scaling step multiplies them again: a
    // deltaX_ of 10 at xscale_ 2 is 5 here and 10 after scaling. Three copies give c = 1, which
    // shifts the start back by one whole offset.
    const float dx = useMultiple() ? over(deltaX_, xscale_) : 0, dy = useMultiple() ? over(deltaY_, yscale_) : 0;
    const float w = bounds_.size.width, h = bounds_.size.height;
    // The steps of doTransforms and of the straight layout, the last applied first.
    kit::Matrix m = kit::Matrix::translation(-c * dx - xw / 2, -c * dy + yOff);
    if (useShadow()) m = m.then(kit::Matrix::translation(translate_.x, translate_.y));
    m = m.then(kit::Matrix::scaling(xscale_, yscale_));
    if (rotation_ != 0) m = m.then(kit::Matrix::rotation(rotation_));
    m = m.then(kit::Matrix::translation(w / 2, h / 2));
    // y becomes h - y, so with h = 30 a point at 10 lands at 20. The mirroring works within 0 to h
    // and must come before the bounds' origin is added.
    if (vFlip()) m = m.then(kit::Matrix::scaling(1, -1)).then(kit::Matrix::translation(0, h));
    if (hFlip()) m = m.then(kit::Matrix::scaling(-1, 1)).then(kit::Matrix::translation(w, 0));
    return m.then(kit::Matrix::translation(bounds_.origin.x, bounds_.origin.y));
}

void VXGraphic::makeOutlineInView(GraphicCanvas* view) {
    if (!view || string_.empty() || !font_) return;
    // The outline stream is read in the graphic's font.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    kit::PainterContext ctx(&scratch, 1.0, false);
    kit::ScopedContext focus(&ctx);
    ctx.setfont(font_);
    const kit::Matrix page = textToPage();
    // Without skew, 0 and 1 leave a glyph point unchanged. With skx at 0.5, a point with gy = 10
    // moves by 5 in x.
    const float skx = useSkew() ? xShear_ : 0, sky = useSkew() ? yShear_ : 1;
    float x0 = 0, y0 = 0;
    int P = 0;
    for (const Sequence& seq : seqs_) {
        ctx.gsave();
        kit::OutlineStream s = kit::PSGenerateBezPathInfoAboutString(seq.utf8);
        int tag = s.readInt();
        if (tag == kit::kOutlineNumPaths) P = s.readInt();
        else std::printf("Error: NUMPATHS tag expected, found: %d\n", tag);
        float adx = 0, ady = 0;
        tag = s.readInt();
        if (tag == kit::kOutlineMoveTo) {
            // y is read before x, here and below. This first pair is the character's advance, used
            // once its contours are done.
            ady = s.readFloat();
            adx = s.readFloat();
        } else {
            std::printf("Error: MOVETO tag expected, found: %d\n", tag);
        }
        const float k = kernForWhere(seq.start);
        const kit::Point origin = page.transform({x0 + k, y0});
        // A glyph point: skewed about the character's origin, then onto the page, relative
        // to the character's origin there.
        auto place = [&](float gx, float gy, float* out) {
            kit::Point p = page.transform({x0 + k + gx + skx * gy, y0 + sky * gy});
            out[0] = p.x - origin.x;
            out[1] = p.y - origin.y;
        };
        std::vector<kit::Ref<Graphic>> paths;
        for (int sp = 0; sp < P && !s.empty(); ++sp) {
            int m = 0;
            tag = s.readInt();
            if (tag == kit::kOutlineClosePath) m = s.readInt();
            else std::printf("Error: CLOSEPATH tag expected, found: %d\n", tag);
            // The count is checked before it sizes the buffers. An element takes at least three
            // reads (tag, y, x), so with s.size() at 30 a count of 11 passes and 12 is skipped.
            if (m <= 0 || std::size_t(m) * 3 > s.size() + 3) continue;
            std::vector<float> pts(std::size_t(m) * 6, 0.0f);
            std::vector<std::uint8_t> ops(std::size_t(m), OpLine);
            // Elements arrive last to first. A curve's first control point is the outgoing handle
            // of anchor i - 1, so it is stored before that anchor is read; reading the anchor then
            // writes no further than pt[3] and leaves the handle intact.
            for (int i = m - 1; i >= 0; --i) {
                float* pt = &pts[std::size_t(i) * 6];
                float* prevOut = i > 0 ? &pts[std::size_t(i - 1) * 6 + 4] : nullptr;
                tag = s.readInt();
                if (tag == kit::kOutlineCurveTo) {
                    float y3 = s.readFloat(), x3 = s.readFloat(), y2 = s.readFloat(), x2 = s.readFloat();
                    float y1 = s.readFloat(), x1 = s.readFloat();
                    ops[std::size_t(i)] = OpCurve;
                    place(x3, y3, pt + 2);
                    place(x2, y2, pt);
                    if (prevOut) place(x1, y1, prevOut);
                } else if (tag == kit::kOutlineLineTo || tag == kit::kOutlineMoveTo) {
                    float y = s.readFloat(), x = s.readFloat();
                    ops[std::size_t(i)] = tag == kit::kOutlineLineTo ? OpLine : OpMove;
                    place(x, y, pt + 2);
                    if (tag == kit::kOutlineLineTo) {
                        place(x, y, pt);
                        if (prevOut) place(x, y, prevOut);
                    }
                } else {
                    std::printf("Error: MOVETO, LINETO, or CURVETO tag expected, found: %d\n", tag);
                }
            }
            // The open ends: mirrored handles.
            float* last = &pts[std::size_t(m - 1) * 6];
            // The outgoing handle is the incoming one reflected in the anchor: anchor 10 and
            // incoming 7 give 2 * 10 - 7 = 13.
            last[4] = 2 * last[2] - last[0];
            last[5] = 2 * last[3] - last[1];
            float* first = &pts[0];
            first[0] = 2 * first[2] - first[4];
            first[1] = 2 * first[3] - first[5];
            auto path = kit::make<MPolyBez>();
            // m anchors are joined by m - 1 segments, hence the length passed.
            path->initWithPointsOpsLengthOrigin(std::move(pts), std::move(ops), m - 1, origin.x, origin.y);
            paths.push_back(path);
        }
        if (!paths.empty()) view->addOutlinePaths(paths);
        // Kerning joins the advance, so it shifts this character and the later ones. A character
        // without contours still moves the pen.
        x0 += k + adx;
        y0 += ady;
        ctx.grestore();
    }
    ctx.end();
}

}  // namespace pellum
