#include "platform/graphics/PainterContext.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPathStroker>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/graphics/CoverageCache.h"

namespace kit {

KIT_DEFINE_CLASS(PainterContext, PSContext, 0)

namespace {
inline QTransform toQ(const Matrix& m) { return QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty); }

// Draws the glyphs at their positions in the raw font's pixels, mapped to the device, then
// drops the run's share of the lists so that they are reused in place next time.
void drawGlyphs(QPainter* painter, QGlyphRun& run, const QRawFont& raw, const QList<quint32>& glyphs,
                const QList<QPointF>& positions, const QPen& pen, const Matrix& pixToDev) {
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter->setTransform(toQ(pixToDev));
    painter->setPen(pen);
    painter->drawGlyphRun(QPointF(0, 0), run);
    painter->setTransform(QTransform());
    run.setGlyphIndexes(QList<quint32>());
    run.setPositions(QList<QPointF>());
}

}  // namespace

PainterContext::PainterContext() { init(); }

PainterContext::PainterContext(QImage* image, double scale, bool drawsToScreen, double zoom)
    : toScreen_(drawsToScreen) {
    if (image && !image->isNull()) {
        ownPainter_ = std::make_unique<QPainter>(image);
        painter_ = ownPainter_.get();
        default_ = Matrix(scale, 0, 0, -scale, 0, image->height());
    }
    init();
    if (zoom != 1 && std::isfinite(zoom) && zoom > 0) gs_.ctm = Matrix::scaling(zoom, zoom).then(default_);
}

PainterContext::PainterContext(QPainter* painter, const Matrix& defaultMatrix, bool drawsToScreen)
    : painter_(painter), default_(defaultMatrix), toScreen_(drawsToScreen) {
    init();
}

PainterContext::~PainterContext() { end(); }

void PainterContext::init() {
    findTarget();
    stack_.reserve(16);
    gs_.ctm = default_;
    gs_.path.reserve(64);
    // Fonts are immutable: every context starts with the same one.
    static const Ref<Font> helvetica = Font::fontWithName("Helvetica", 12);
    useFont(helvetica);
    if (painter_) {
        // Printers and PDF files get text as text, which their readers can search.
        const QPaintEngine* engine = painter_->paintEngine();
        keepsText_ = (engine && engine->type() == QPaintEngine::Pdf) ||
                     (painter_->device() && painter_->device()->devType() == QInternal::Printer);
        painter_->setRenderHint(QPainter::Antialiasing, antialias_);
        painter_->setRenderHint(QPainter::TextAntialiasing, antialias_);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, antialias_);
        // Pictures go into a PDF as they are: without the hint it keeps them as JPEG.
        if (keepsText_) painter_->setRenderHint(QPainter::LosslessImageRendering, true);
    }
}

void PainterContext::useFont(const Ref<Font>& font) {
    if (font.get() == gs_.font) return;  // held since it was set
    if (font && heldFonts_.insert(font.get()).second) fonts_.push_back(font);
    gs_.font = font.get();
}

void PainterContext::end() {
    if (trail_) {
        trail_->resize(trailAt_);
        trail_ = nullptr;
    }
    if (!painter_) return;
    while (depth_ > 0) grestore();
    if (gs_.painterSaved) painter_->restore();
    gs_.painterSaved = false;
    if (ownPainter_) {
        ownPainter_->end();
        ownPainter_.reset();
    }
    painter_ = nullptr;
    target_ = nullptr;
}

void PainterContext::setDeviceClip(const Rect& r) {
    hasDeviceClip_ = true;
    deviceClip_ = QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
    boxByDeviceClip();
    if (painter_) {
        ensurePainterSaved();
        painter_->setClipRect(deviceClip_, Qt::IntersectClip);
    }
}

void PainterContext::setAntialiasing(bool on) {
    settleClips();
    antialias_ = on;
    if (painter_) {
        painter_->setRenderHint(QPainter::Antialiasing, on);
        painter_->setRenderHint(QPainter::TextAntialiasing, on);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, on);
    }
}

// Graphics state ------------------------------------------------------------------------------

void PainterContext::gsave() {
    // Saved states keep their storage from one use to the next.
    if (depth_ == stack_.size()) stack_.emplace_back();
    stack_[depth_++] = gs_;
    gs_.painterSaved = false;
}

void PainterContext::grestore() {
    if (depth_ == 0) return;
    if (gs_.painterSaved && painter_) painter_->restore();
    // The saved state comes back; the slot keeps this one's storage for the next save.
    gs_.swap(stack_[--depth_]);
}

// Field by field: a swap through moves would empty and fill each path and list three times.
void PainterContext::GState::swap(GState& o) noexcept {
    using std::swap;
    swap(ctm, o.ctm);
    path.swap(o.path);
    swap(color, o.color);
    swap(pattern, o.pattern);
    swap(lineWidth, o.lineWidth);
    swap(cap, o.cap);
    swap(join, o.join);
    swap(miter, o.miter);
    swap(flat, o.flat);
    swap(dash, o.dash);
    swap(dashPhase, o.dashPhase);
    swap(font, o.font);
    swap(nullDevice, o.nullDevice);
    swap(painterSaved, o.painterSaved);
    swap(clipBox, o.clipBox);
    swap(clipMask, o.clipMask);
    swap(clipSolid, o.clipSolid);
    swap(clipKnown, o.clipKnown);
    swap(pendingClips, o.pendingClips);
    swap(coverageClips, o.coverageClips);
}

void PainterContext::grestoreall() {
    while (depth_ > 0) grestore();
}

void PainterContext::ensurePainterSaved() {
    if (!gs_.painterSaved && painter_) {
        painter_->save();
        gs_.painterSaved = true;
    }
}

void PainterContext::concat(const Matrix& m) { gs_.ctm = gs_.ctm.concat(m); }

void PainterContext::translate(float x, float y) {
    Matrix& c = gs_.ctm;
    c.tx += c.a * x + c.c * y;
    c.ty += c.b * x + c.d * y;
}

void PainterContext::scale(float sx, float sy) {
    Matrix& c = gs_.ctm;
    c.a *= sx;
    c.b *= sx;
    c.c *= sy;
    c.d *= sy;
}

void PainterContext::setmatrix(const Matrix& m) { gs_.ctm = m; }

// Paths -------------------------------------------------------------------------------------------

inline QPointF PainterContext::dev(float x, float y) const {
    const Matrix& c = gs_.ctm;
    return QPointF(c.a * x + c.c * y + c.tx, c.b * x + c.d * y + c.ty);
}

void PainterContext::newpath() { gs_.path.clear(); }

void PainterContext::moveto(float x, float y) { gs_.path.moveTo(dev(x, y)); }

QPointF PainterContext::devDelta(float dx, float dy) const {
    const Matrix& c = gs_.ctm;
    return gs_.path.current() + QPointF(c.a * dx + c.c * dy, c.b * dx + c.d * dy);
}

void PainterContext::rmoveto(float dx, float dy) {
    if (gs_.path.hasPoint()) gs_.path.moveTo(devDelta(dx, dy));
}

void PainterContext::lineto(float x, float y) { gs_.path.lineTo(dev(x, y)); }

void PainterContext::rlineto(float dx, float dy) {
    if (gs_.path.hasPoint()) gs_.path.lineTo(devDelta(dx, dy));
}

void PainterContext::curveto(float x1, float y1, float x2, float y2, float x3, float y3) {
    gs_.path.curveTo(dev(x1, y1), dev(x2, y2), dev(x3, y3));
}

void PainterContext::rcurveto(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3) {
    if (gs_.path.hasPoint()) gs_.path.curveTo(devDelta(dx1, dy1), devDelta(dx2, dy2), devDelta(dx3, dy3));
}

void PainterContext::linesTo(const float* xy, int count, int stride) { gs_.path.linesTo(gs_.ctm, xy, count, stride); }

void PainterContext::curvesTo(const float* xy, int count, const std::uint8_t* ops, std::uint8_t curveOp) {
    gs_.path.curvesTo(gs_.ctm, xy, count, ops, curveOp);
}

void PainterContext::closepath() { gs_.path.closePath(); }

bool PainterContext::currentpoint(float* x, float* y) const {
    if (!gs_.path.hasPoint()) return false;
    Matrix inv = gs_.ctm.inverted();
    double ux, uy;
    inv.transform(gs_.path.current().x(), gs_.path.current().y(), &ux, &uy);
    *x = float(ux);
    *y = float(uy);
    return true;
}

void PainterContext::flattenpath() { gs_.path.flatten(gs_.flat); }

std::vector<PathElement> PainterContext::pathforall() const { return gs_.path.inUserSpace(gs_.ctm); }

void PainterContext::buildPath(QPainterPath& out, Qt::FillRule rule) const {
    out.clear();
    out.setFillRule(rule);
    appendPath(gs_.path, out);
}

void PainterContext::appendPath(const DevicePath& path, QPainterPath& out) {
    for (const DevicePath::Elem& e : path.elements()) {
        switch (e.op) {
        case PathElement::MoveTo: out.moveTo(e.p[0]); break;
        case PathElement::LineTo: out.lineTo(e.p[0]); break;
        case PathElement::CurveTo: out.cubicTo(e.p[0], e.p[1], e.p[2]); break;
        case PathElement::ClosePath: out.closeSubpath(); break;
        }
    }
}

// Painting --------------------------------------------------------------------------------------------

QBrush PainterContext::currentBrush() const {
    if (gs_.pattern && gs_.pattern->tile && !gs_.pattern->tile->isNull()) {
        const Pattern& p = *gs_.pattern;
        QBrush b(p.tile->image());
        const QImage& im = p.tile->image();
        // Tile pixels onto the step rectangle, top row at the top, in the matrix of definition.
        QTransform t = QTransform(p.step.width / im.width(), 0, 0, -p.step.height / im.height(), 0, p.step.height) *
                       toQ(p.ctm);
        b.setTransform(t);
        return b;
    }
    return QBrush(gs_.color);
}

void PainterContext::paintPath(Qt::FillRule rule) {
    if (canPaint() && !gs_.path.empty() && !paintByCoverage(rule == Qt::OddEvenFill)) {
        flushClips();
        buildPath(scratch_, rule);
        painter_->setTransform(QTransform());
        painter_->fillPath(scratch_, currentBrush());
    }
    newpath();
}

void PainterContext::fill() { paintPath(Qt::WindingFill); }
void PainterContext::eofill() { paintPath(Qt::OddEvenFill); }

const QPen& PainterContext::glyphPen() {
    if (gs_.pattern && gs_.pattern->tile && !gs_.pattern->tile->isNull()) {
        glyphPen_ = QPen(currentBrush(), 0);
        glyphPenMade_ = false;
    } else if (!glyphPenMade_ || gs_.color != glyphPenColor_) {
        glyphPen_ = QPen(QBrush(gs_.color), 0);
        glyphPenColor_ = gs_.color;
        glyphPenMade_ = true;
    }
    return glyphPen_;
}

QPen PainterContext::currentPen(double deviceScale) const {
    QPen pen(currentBrush(), 0);
    // Qt refuses pens of 32768 device pixels and more; the widest it takes covers as much
    // of any picture it draws into.
    double w = std::min(gs_.lineWidth * deviceScale, 32767.0);
    pen.setWidthF(gs_.lineWidth > 0 && w > 0 ? w : 0);
    pen.setCosmetic(gs_.lineWidth <= 0);
    pen.setCapStyle(gs_.cap == 1 ? Qt::RoundCap : gs_.cap == 2 ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(gs_.join == 1 ? Qt::RoundJoin : gs_.join == 2 ? Qt::BevelJoin : Qt::SvgMiterJoin);
    pen.setMiterLimit(gs_.miter);
    if (!gs_.dash.empty()) {
        // Qt measures dashes in pen widths.
        double unit = gs_.lineWidth > 0 ? gs_.lineWidth : 1.0 / std::max(deviceScale, 1e-9);
        QList<qreal> pat;
        pat.reserve(qsizetype(gs_.dash.size()) * 2);
        for (qreal d : gs_.dash) pat.push_back(std::max(d / unit, 1e-3));
        if (pat.size() % 2) pat.append(pat);
        pen.setDashPattern(pat);
        pen.setDashOffset(gs_.dashPhase / unit);
    }
    return pen;
}

void PainterContext::stroke() {
    if (sharedMasksOnly_) {
        if (canPaint() && !gs_.path.empty() && gs_.dash.empty()) paintByCoverage(2);
        newpath();
        return;
    }
    if (canPaint() && !gs_.path.empty() && !(gs_.dash.empty() && paintByCoverage(2))) {
        flushClips();
        double s = 1;
        const Matrix& m = gs_.ctm;
        // Lines thinner than a device pixel are drawn a pixel wide in their colour, as the
        // interpreter draws them (the painter would lighten them instead).
        if (gs_.lineWidth * m.widestScale() < 1) {
            buildPath(scratch_, Qt::WindingFill);
            painter_->setTransform(QTransform());
            QPen pen = currentPen(1);
            pen.setWidth(0);
            pen.setCosmetic(true);
            painter_->strokePath(scratch_, pen);
        } else if (gs_.ctm.isSimilarity(&s)) {
            buildPath(scratch_, Qt::WindingFill);
            painter_->setTransform(QTransform());
            painter_->strokePath(scratch_, currentPen(s));
        } else if (gs_.ctm.isInvertible()) {
            // The pen is in user space: stroke the user-space path under the matrix.
            Matrix inv = gs_.ctm.inverted();
            scratch_.clear();
            auto u = [&](const QPointF& p) {
                double x, y;
                inv.transform(p.x(), p.y(), &x, &y);
                return QPointF(x, y);
            };
            for (const DevicePath::Elem& e : gs_.path.elements()) {
                switch (e.op) {
                case PathElement::MoveTo: scratch_.moveTo(u(e.p[0])); break;
                case PathElement::LineTo: scratch_.lineTo(u(e.p[0])); break;
                case PathElement::CurveTo: scratch_.cubicTo(u(e.p[0]), u(e.p[1]), u(e.p[2])); break;
                case PathElement::ClosePath: scratch_.closeSubpath(); break;
                }
            }
            // The outline of the stroke is made in user space and filled on the device, by
            // the rule fills follow.
            QPen pen = currentPen(1);
            QPainterPathStroker stroker(pen);
            QPainterPath outline = toQ(gs_.ctm).map(stroker.createStroke(scratch_));
            outline.setFillRule(Qt::WindingFill);
            painter_->setTransform(QTransform());
            painter_->fillPath(outline, pen.brush());
        }
    }
    newpath();
}

namespace {
bool wholePixelRect(const DevicePath& path, QRect* out);
}  // namespace

void PainterContext::clipPath(Qt::FillRule rule) {
    if (!painter_) return;
    // Coverage drawing clips by itself: the painter takes the clip when it next paints.
    gs_.pendingClips.push_back({gs_.path, rule});
    // Its coverage is made when something draws by coverage through it: texts and the
    // painter's own drawing never need it.
    QRect r;
    if (!target_ || !gs_.clipKnown) flushClips();
    else if (gs_.coverageClips.empty() && wholePixelRect(gs_.path, &r)) gs_.clipBox &= r;
    else gs_.coverageClips.push_back({gs_.path, rule});
}

void PainterContext::settleClips() {
    if (gs_.coverageClips.empty()) return;
    DevicePath keep = std::move(gs_.path);
    for (PendingClip& c : gs_.coverageClips) {
        gs_.path = std::move(c.path);
        clipByCoverage(c.rule == Qt::OddEvenFill);
    }
    gs_.coverageClips.clear();
    gs_.path = std::move(keep);
    if (!gs_.clipKnown) flushClips();
}

void PainterContext::flushClips() {
    if (!painter_ || gs_.pendingClips.empty()) return;
    for (const PendingClip& c : gs_.pendingClips) applyClip(c.path, c.rule);
    gs_.pendingClips.clear();
}

void PainterContext::applyClip(const DevicePath& path, Qt::FillRule rule) {
    ensurePainterSaved();
    painter_->setTransform(QTransform());
    // A rectangle on whole pixels stays a rectangle for the painter: it paints through it
    // at full speed, not through a clip of spans.
    if (QRect r; wholePixelRect(path, &r)) {
        painter_->setClipRect(r, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        return;
    }
    scratch_.clear();
    scratch_.setFillRule(rule);
    appendPath(path, scratch_);
    if (painter_->hasClipping())
        painter_->setClipPath(scratch_, Qt::IntersectClip);
    else
        painter_->setClipPath(scratch_, Qt::ReplaceClip);
}

// clip keeps the current path, as in PostScript.
void PainterContext::clip() { clipPath(Qt::WindingFill); }
void PainterContext::eoclip() { clipPath(Qt::OddEvenFill); }

void PainterContext::initclip() {
    if (!painter_) return;
    gs_.pendingClips.clear();
    gs_.coverageClips.clear();
    ensurePainterSaved();
    painter_->setTransform(QTransform());
    if (hasDeviceClip_)
        painter_->setClipRect(deviceClip_, Qt::ReplaceClip);
    else
        painter_->setClipping(false);
    gs_.clipBox = GState().clipBox;
    gs_.clipMask = nullptr;
    gs_.clipSolid = QRect();
    gs_.clipKnown = true;
    if (hasDeviceClip_) boxByDeviceClip();
}

// Coverage drawing follows a device clip on whole pixels; any other is left to the painter.
void PainterContext::boxByDeviceClip() {
    const QRect whole = deviceClip_.toAlignedRect();
    if (QRectF(whole) == deviceClip_) gs_.clipBox &= whole;
    else gs_.clipKnown = false;
}

void PainterContext::rectfill(float x, float y, float w, float h) {
    if (sharedMasksOnly_ || !canPaint()) return;
    settleClips();
    const Matrix& c = gs_.ctm;
    if (gs_.clipMask && drawsByCoverage()) {
        // Under a clip path: by coverage, the path left as it was.
        DevicePath keep = std::move(gs_.path);
        gs_.path = DevicePath();
        acsRect(w, h, x, y);
        paintPath(Qt::WindingFill);
        gs_.path = std::move(keep);
        return;
    }
    flushClips();
    painter_->setTransform(QTransform());
    if (c.b == 0 && c.c == 0 && !gs_.pattern) {
        QPointF p0 = dev(x, y), p1 = dev(x + w, y + h);
        painter_->fillRect(QRectF(p0, p1).normalized(), gs_.color);
        return;
    }
    QPolygonF poly;
    poly << dev(x, y) << dev(x, y + h) << dev(x + w, y + h) << dev(x + w, y);
    scratch_.clear();
    scratch_.setFillRule(Qt::WindingFill);
    scratch_.addPolygon(poly);
    scratch_.closeSubpath();
    painter_->fillPath(scratch_, currentBrush());
}

void PainterContext::rectstroke(float x, float y, float w, float h) {
    // The path is not touched: stroke a rectangle of its own.
    DevicePath keep = std::move(gs_.path);
    gs_.path = DevicePath();
    acsRect(w, h, x, y);
    stroke();
    gs_.path = std::move(keep);
}

void PainterContext::rectclip(float x, float y, float w, float h) {
    newpath();
    acsRect(w, h, x, y);
    clip();
    newpath();
}

void PainterContext::erasepage() {
    if (!canPaint()) return;
    painter_->save();
    painter_->setTransform(QTransform());
    painter_->setClipping(false);
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painter_->fillRect(QRect(0, 0, painter_->device()->width(), painter_->device()->height()), Qt::white);
    painter_->restore();
}

// Colour and lines -----------------------------------------------------------------------------------

void PainterContext::setgray(float g) {
    g = std::clamp(g, 0.f, 1.f);
    float a = float(gs_.color.alphaF());
    gs_.color.setRgbF(g, g, g, a);
    gs_.pattern = nullptr;
}

void PainterContext::setrgbcolor(float r, float g, float b) {
    float a = float(gs_.color.alphaF());
    gs_.color.setRgbF(std::clamp(r, 0.f, 1.f), std::clamp(g, 0.f, 1.f), std::clamp(b, 0.f, 1.f), a);
    gs_.pattern = nullptr;
}

void PainterContext::setalpha(float a) { gs_.color.setAlphaF(std::clamp(a, 0.f, 1.f)); }

void PainterContext::setdash(const float* pattern, int count, float phase) {
    gs_.dash.clear();
    bool allZero = true;
    for (int i = 0; pattern && i < count; ++i) {
        float d = std::max(pattern[i], 0.f);
        gs_.dash.push_back(d);
        if (d > 0) allZero = false;
    }
    if (allZero) gs_.dash.clear();
    gs_.dashPhase = phase;
}

// Text ---------------------------------------------------------------------------------------------------

void PainterContext::show(std::string_view utf8) {
    if (sharedMasksOnly_ || !gs_.font || !gs_.path.hasPoint() || utf8.empty()) return;
    // Text drawn again in the same font keeps its layout.
    if (gs_.font != layoutFont_.get() || utf8 != layoutText_) {
        gs_.font->layout(utf8, glyphScratch_, emScratch_, &layoutAdvance_);
        layoutFont_ = gs_.font;
        layoutText_.assign(utf8);
    }
    showGlyphs(utf8, glyphScratch_, emScratch_, layoutAdvance_);
}

void PainterContext::showShaped(std::string_view utf8, const ShapedText& shaped) {
    if (sharedMasksOnly_ || !gs_.font || !gs_.path.hasPoint() || utf8.empty()) return;
    showGlyphs(utf8, shaped.glyphs, shaped.emX, shaped.emAdvance);
}

void PainterContext::showGlyphs(std::string_view utf8, const std::vector<unsigned>& glyphs,
                                const std::vector<float>& emX, float emAdvance) {
    const Font& font = *gs_.font;
    Matrix inv = gs_.ctm.inverted();
    double ux, uy;
    inv.transform(gs_.path.current().x(), gs_.path.current().y(), &ux, &uy);
    if (canPaint() && !glyphs.empty()) {
        flushClips();
        // Glyph space (em, y up) to device.
        Matrix emToDev = font.matrix().then(Matrix::translation(ux, uy)).then(gs_.ctm);
        double px = std::sqrt(std::fabs(emToDev.determinant()));
        if (!antialias_ && !keepsText_) {
            // Aliased output fills the outlines themselves, as a printer does.
            scratch_.clear();
            scratch_.setFillRule(Qt::WindingFill);
            for (size_t i = 0; i < glyphs.size(); ++i) {
                QTransform t = QTransform::fromTranslate(emX[i], 0) * toQ(emToDev);
                scratch_.addPath(t.map(font.glyphPath(glyphs[i])));
            }
            painter_->setTransform(QTransform());
            painter_->fillPath(scratch_, currentBrush());
        } else if (px > 0.01) {
            double size = std::clamp(std::round(px), 1.0, 4096.0);
            QRawFont raw;
            glyphIndexes_.clear();
            if (keepsText_) {
                // The database's face, its glyphs found by character, one for each of ours.
                raw = font.embeddableRawFontAtPixelSize(size);
                glyphIndexes_ = raw.glyphIndexesForString(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
                if (std::size_t(glyphIndexes_.size()) != glyphs.size() || glyphIndexes_.contains(0u)) {
                    glyphIndexes_.clear();
                    raw = QRawFont();
                }
            }
            if (!raw.isValid()) {
                // Runs turned alike share a raw font, whose engine keeps their glyph images.
                int turn = 0;
                if (emToDev.b != 0 || emToDev.c != 0) {
                    const double a = std::atan2(emToDev.b, emToDev.a) / (2 * M_PI) + 0.5;
                    turn = 1 + int(a * (Font::kTurnSlots - 1)) % (Font::kTurnSlots - 1);
                }
                raw = font.rawFontAtPixelSize(size, turn);
            }
            if (raw.isValid()) {
                // Raw-font pixels (y down) to em units (y up), then on to the device.
                Matrix pixToDev = Matrix(1 / size, 0, 0, -1 / size, 0, 0).then(emToDev);
                glyphPositions_.clear();
                const bool own = glyphIndexes_.isEmpty();
                // Glyphs of another face than the raw font's are filled as outlines.
                scratch_.clear();
                scratch_.setFillRule(Qt::WindingFill);
                for (size_t i = 0; i < glyphs.size(); ++i) {
                    if (Font::isFallbackGlyph(glyphs[i])) {
                        QTransform t = QTransform::fromTranslate(emX[i], 0) * toQ(emToDev);
                        scratch_.addPath(t.map(font.glyphPath(glyphs[i])));
                        continue;
                    }
                    if (own) glyphIndexes_.push_back(glyphs[i]);
                    glyphPositions_.push_back(QPointF(emX[i] * size, 0));
                }
                if (!scratch_.isEmpty()) {
                    painter_->setTransform(QTransform());
                    painter_->fillPath(scratch_, currentBrush());
                }
                drawGlyphs(painter_, glyphRun_, raw, glyphIndexes_, glyphPositions_, glyphPen(), pixToDev);
            }
        }
    }
    Point adv = font.matrix().transformDelta({emAdvance, 0});
    moveto(float(ux + adv.x), float(uy + adv.y));
}

void PainterContext::showPlaced(const PlacedText* texts, std::size_t count) {
    if (sharedMasksOnly_) return;
    // Printers, aliased output and glyphs of other faces take the texts one by one.
    bool oneRun = count > 1 && canPaint() && antialias_ && !keepsText_ && gs_.font;
    for (std::size_t i = 0; oneRun && i < count; ++i) {
        if (!texts[i].shaped || texts[i].utf8.empty()) oneRun = false;
        else
            for (unsigned g : texts[i].shaped->glyphs)
                if (Font::isFallbackGlyph(g)) oneRun = false;
    }
    if (!oneRun) return PSContext::showPlaced(texts, count);
    const Font& font = *gs_.font;
    // Each text's origin in user space, found as show finds it; the path ends as after the
    // shows one by one.
    placedOrigins_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        moveto(texts[i].x, texts[i].y);
        double ux, uy;
        gs_.ctm.inverted().transform(gs_.path.current().x(), gs_.path.current().y(), &ux, &uy);
        placedOrigins_.push_back(Matrix::translation(ux, uy));
        Point adv = font.matrix().transformDelta({texts[i].shaped->emAdvance, 0});
        moveto(float(ux + adv.x), float(uy + adv.y));
    }
    const Matrix emToDev = font.matrix().then(placedOrigins_[0]).then(gs_.ctm);
    const double px = std::sqrt(std::fabs(emToDev.determinant()));
    if (px <= 0.01) return;
    const double size = std::clamp(std::round(px), 1.0, 4096.0);
    QRawFont raw = font.rawFontAtPixelSize(size);
    if (!raw.isValid()) return;
    flushClips();
    // Raw-font pixels of the first text (y down) to the device; the others are placed in them.
    const Matrix pixToEm = Matrix(1 / size, 0, 0, -1 / size, 0, 0).then(font.matrix());
    const Matrix emToPix = pixToEm.inverted();
    const Matrix pixToDev = pixToEm.then(placedOrigins_[0]).then(gs_.ctm);
    glyphIndexes_.clear();
    glyphPositions_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const ShapedText& t = *texts[i].shaped;
        const double dx = placedOrigins_[i].tx - placedOrigins_[0].tx, dy = placedOrigins_[i].ty - placedOrigins_[0].ty;
        const double offX = emToPix.a * dx + emToPix.c * dy, offY = emToPix.b * dx + emToPix.d * dy;
        for (std::size_t k = 0; k < t.glyphs.size(); ++k) {
            glyphIndexes_.push_back(t.glyphs[k]);
            glyphPositions_.push_back(QPointF(t.emX[k] * size + offX, offY));
        }
    }
    if (glyphIndexes_.isEmpty()) return;
    drawGlyphs(painter_, glyphRun_, raw, glyphIndexes_, glyphPositions_, glyphPen(), pixToDev);
}

// Images -------------------------------------------------------------------------------------------------

void PainterContext::drawImage(const Bitmap& bitmap, const Rect& dst) {
    if (sharedMasksOnly_ || !canPaint() || bitmap.isNull() || dst.size.width == 0 || dst.size.height == 0) return;
    flushClips();
    const QImage& im = bitmap.image();
    QTransform t = QTransform(dst.size.width / im.width(), 0, 0, -dst.size.height / im.height(), dst.origin.x,
                              dst.origin.y + dst.size.height) *
                   toQ(gs_.ctm);
    painter_->setTransform(t);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    double o = painter_->opacity();
    painter_->setOpacity(gs_.color.alphaF());
    painter_->drawImage(QPointF(0, 0), im);
    painter_->setOpacity(o);
    painter_->setTransform(QTransform());
}

void PainterContext::composite(const Bitmap& bitmap, Point at) {
    if (sharedMasksOnly_ || !canPaint() || bitmap.isNull()) return;
    // In one piece, blended here where it can be: the painter hands the rows of a large
    // blend to threads of its own, and the band that asked waits for them.
    composite(bitmap, at, {{0, 0, bitmap.pixelsWide(), bitmap.pixelsHigh()}}, 0, 0);
}

void PainterContext::compositeScaled(const Bitmap& bitmap, Point at, double pixelSize) {
    if (!(pixelSize > 0) || std::abs(pixelSize - 1) < 1e-6) return composite(bitmap, at);
    if (sharedMasksOnly_ || !canPaint() || bitmap.isNull()) return;
    flushClips();
    QPointF p = dev(at.x, at.y);
    painter_->setTransform(QTransform());
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const bool smooth = painter_->testRenderHint(QPainter::SmoothPixmapTransform);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double w = bitmap.pixelsWide() * pixelSize, h = bitmap.pixelsHigh() * pixelSize;
    painter_->drawImage(QRectF(p.x(), p.y() - h, w, h), bitmap.image());
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

namespace {

// Each byte of x times a / 255, rounded as the painter's source-over rounds it.
inline std::uint32_t painterByteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

#if defined(__SSE2__)
// Four premultiplied pixels over four, as the painter composites them.
inline __m128i over4AsPainter(__m128i src, __m128i dst) {
    const __m128i rb = _mm_set1_epi32(0x00ff00ff), full = _mm_set1_epi16(255), half = _mm_set1_epi16(0x80);
    __m128i ia = _mm_srli_epi32(src, 24);
    ia = _mm_sub_epi16(full, _mm_or_si128(ia, _mm_slli_epi32(ia, 16)));
    __m128i lo = _mm_mullo_epi16(_mm_and_si128(dst, rb), ia);
    __m128i hi = _mm_mullo_epi16(_mm_srli_epi16(dst, 8), ia);
    lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), half), 8);
    hi = _mm_andnot_si128(rb, _mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), half));
    return _mm_add_epi8(_mm_or_si128(lo, hi), src);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define KIT_OVER_AVX2 1
// Eight pixels at a time, with the arithmetic of over4AsPainter in each lane: the same
// pixels. Answers how many it drew (a multiple of eight).
[[gnu::target("avx2")]] int overAsPainterAvx2(std::uint32_t* d, const std::uint32_t* s, int n) {
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u)), rb = _mm256_set1_epi32(0x00ff00ff);
    const __m256i full = _mm256_set1_epi16(255), half = _mm256_set1_epi16(0x80);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_testz_si256(src, alpha)) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(src, alpha), alpha)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), src);
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i ia = _mm256_srli_epi32(src, 24);
        ia = _mm256_sub_epi16(full, _mm256_or_si256(ia, _mm256_slli_epi32(ia, 16)));
        __m256i lo = _mm256_mullo_epi16(_mm256_and_si256(dst, rb), ia);
        __m256i hi = _mm256_mullo_epi16(_mm256_srli_epi16(dst, 8), ia);
        lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), half), 8);
        hi = _mm256_andnot_si256(rb, _mm256_add_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), half));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_add_epi8(_mm256_or_si256(lo, hi), src));
    }
    return i;
}

#endif

// Premultiplied pixels over a row, to the pixel as the painter composites them.
void overAsPainter(std::uint32_t* d, const std::uint32_t* s, int n) {
    int i = 0;
#if defined(KIT_OVER_AVX2)
    if (n >= 8 && hasAvx2()) i = overAsPainterAvx2(d, s, n);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(int(0xff000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i a = _mm_and_si128(src, alpha);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xffff) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), src);
            continue;
        }
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), over4AsPainter(src, dst));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t c = s[i], a = c >> 24;
        if (a == 255) {
            d[i] = c;
        } else if (a) {
            // Bytewise, as the painter adds: no carry from one channel into the next.
            const std::uint32_t m = painterByteMul(d[i], 255 - a);
            d[i] = (((m & 0x00ff00ffu) + (c & 0x00ff00ffu)) & 0x00ff00ffu) |
                   (((m & 0xff00ff00u) + (c & 0xff00ff00u)) & 0xff00ff00u);
        }
    }
}

// Asks for the cache lines of n bytes from p.
inline void prefetchBytes(const uchar* p, qsizetype n) {
#if defined(__SSE2__)
    const auto a = reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(63);
    for (std::uintptr_t q = a; q < reinterpret_cast<std::uintptr_t>(p + n); q += 64)
        _mm_prefetch(reinterpret_cast<const char*>(q), _MM_HINT_T0);
#else
    (void)p;
    (void)n;
#endif
}

}  // namespace

void PainterContext::composite(const Bitmap& bitmap, Point at, const std::vector<Bitmap::Part>& parts, int right,
                               int up) {
    if (sharedMasksOnly_ || !canPaint() || bitmap.isNull()) return;
    const QImage& im = bitmap.image();
    const QPointF p = dev(at.x, at.y);
    const double left = std::round(p.x()) + right, top = std::round(p.y()) - up - bitmap.pixelsHigh();
    settleClips();
    // Into an image by a clip of whole pixels: blended here, row by row.
    if (drawsByCoverage() && !gs_.clipMask && im.format() == QImage::Format_ARGB32_Premultiplied &&
        std::fabs(left) < 1e9 && std::fabs(top) < 1e9) {
        const QRect clip = meetRect(gs_.clipBox, target_->rect());
        if (clip.isEmpty()) return;
        const int x0 = int(left), y0 = int(top);
        const int clipTop = clip.top(), clipBottom = clip.bottom() + 1, clipLeft = clip.left(),
                  clipRight = clip.right() + 1;
        uchar* dst = target_->bits();
        const uchar* src = im.constBits();
        const qsizetype dstLine = target_->bytesPerLine(), srcLine = im.bytesPerLine();
        // The parts run down the image: those above the clip are passed over, and the walk
        // ends below it.
        const std::size_t count = parts.size();
        std::size_t k = 0;
        if (count && y0 + parts[0].y + parts[0].h <= clipTop)
            k = std::size_t(std::partition_point(parts.begin(), parts.end(),
                                                 [&](const Bitmap::Part& q) { return y0 + q.y + q.h <= clipTop; }) -
                            parts.begin());
        // The rows of the parts, in turn, each cut to the clip.
        struct Walk {
            std::size_t k;
            int y = 0, end = 0, a = 0, b = 0;
        };
        auto next = [&](Walk& w) {
            if (++w.y < w.end) return true;
            for (; w.k < count; ++w.k) {
                const Bitmap::Part& q = parts[w.k];
                const int qy = y0 + q.y;
                if (qy >= clipBottom) break;
                w.a = std::max(x0 + q.x, clipLeft);
                w.b = std::min(x0 + q.x + q.w, clipRight);
                w.y = std::max(qy, clipTop);
                w.end = std::min(qy + q.h, clipBottom);
                if (w.a < w.b && w.y < w.end) {
                    ++w.k;
                    return true;
                }
            }
            w.k = count;
            return false;
        };
        // The rows lie far apart in memory: those a few rows on are asked for before they
        // are reached.
        constexpr int kAhead = 6;
        Walk row{k}, ahead{k};
        bool more = next(row), asking = more;
        ahead = row;
        auto ask = [&] {
            if (!asking) return;
            prefetchBytes(dst + ahead.y * dstLine + qsizetype(ahead.a) * 4, qsizetype(ahead.b - ahead.a) * 4);
            prefetchBytes(src + (ahead.y - y0) * srcLine + qsizetype(ahead.a - x0) * 4, qsizetype(ahead.b - ahead.a) * 4);
            asking = next(ahead);
        };
        for (int i = 0; i < kAhead; ++i) ask();
        for (; more; more = next(row)) {
            ask();
            overAsPainter(reinterpret_cast<std::uint32_t*>(dst + row.y * dstLine) + row.a,
                          reinterpret_cast<const std::uint32_t*>(src + (row.y - y0) * srcLine) + (row.a - x0),
                          row.b - row.a);
        }
        return;
    }
    flushClips();
    painter_->setTransform(QTransform());
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Pixels with nothing painted leave the image as it was: the bitmap goes in one piece.
    painter_->drawImage(QPointF(left, top), im);
}

// Patterns -------------------------------------------------------------------------------------------------

void PainterContext::definePattern(const std::string& name, const PatternCell& cell) {
    Size step = cell.step;
    const Size box = cell.box;
    if (!(step.width > 0) || !(step.height > 0) || !std::isfinite(step.width) || !std::isfinite(step.height) ||
        !cell.paint)
        return;
    // The cell is drawn once, now, at the resolution of the matrix in force along each axis.
    const Matrix& m = gs_.ctm;
    const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    if (!(sx > 0) || !(sy > 0)) return;
    auto side = [](double pixels) { return pixels >= 1 ? int(std::lround(std::min(pixels, double(kMaxPatternTile)))) : 1; };
    const int w = side(step.width * sx), h = side(step.height * sy);
    // Upright cells that fill their step repeat every whole pixel, as the interpreter
    // places them; others keep their exact step.
    if (m.b == 0 && m.c == 0 && box == step && step.width * sx <= kMaxPatternTile &&
        step.height * sy <= kMaxPatternTile)
        step = Size{float(w / sx), float(h / sy)};
    auto tile = make<Bitmap>(w, h, true);
    tile->image().fill(Qt::transparent);
    {
        QPainter p(&tile->image());
        PainterContext sub(&p, Matrix(w / step.width, 0, 0, -h / step.height, 0, h), toScreen_);
        sub.setAntialiasing(antialias_);
        ScopedContext focus(&sub);
        // Tiles larger than the step reach into this cell from the cells below and left.
        auto reach = [](float b, float st) { return int(std::clamp(std::ceil(double(b) / st) - 1, 0.0, 3.0)); };
        const int nx = box.width > step.width ? reach(box.width, step.width) : 0;
        const int ny = box.height > step.height ? reach(box.height, step.height) : 0;
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= ny; ++j) {
                sub.gsave();
                sub.translate(-i * step.width, -j * step.height);
                sub.rectclip(0, 0, box.width, box.height);
                cell.paint();
                sub.grestoreall();
            }
        sub.end();
    }
    auto pat = std::make_shared<Pattern>();
    pat->tile = tile;
    pat->step = step;
    pat->ctm = gs_.ctm;
    patterns_[name] = std::move(pat);
}

void PainterContext::setpattern(const std::string& name) {
    auto it = patterns_.find(name);
    // An unknown pattern leaves the colour as it is.
    if (it != patterns_.end()) gs_.pattern = it->second;
}

// Virtual memory and devices ---------------------------------------------------------------------------

void PainterContext::vmsave(const std::string& name) {
    vmSaves_[name] = depth_;
    gsave();
}

void PainterContext::vmrestore(const std::string& name) {
    auto it = vmSaves_.find(name);
    if (it == vmSaves_.end()) return;
    size_t depth = it->second;
    vmSaves_.erase(it);
    while (depth_ > depth) grestore();
}

void PainterContext::nulldevice() {
    gs_.nullDevice = true;
    gs_.ctm = Matrix();
}

// Coverage drawing ----------------------------------------------------------------------------------

namespace {
constexpr long kCachedPixels = 1L << 20;     // larger masks are made for the clip only, and not kept
constexpr double kKeyUnit = 1024;            // key coordinates: 1/1024 device pixel
constexpr double kKeyReach = 1 << 20;        // farthest key coordinate from the origin pixel
constexpr int kKeptSegments = 8;             // simpler shapes are kept from a later redraw only,
constexpr double kKeptWidth = 1.5;           // unless stroked wider than this (device pixels)

std::int32_t floatBits(double v) {
    float f = float(v);
    std::int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

// A coordinate in key units, rounded half away from zero (within reach: no overflow),
// without a branch on the sign.
inline std::int32_t keyCoordinate(double v) {
    const double u = v * kKeyUnit;
    return std::int32_t(u + std::copysign(0.5, u));
}

int pointsOf(PathElement::Op op) { return op == PathElement::CurveTo ? 3 : op == PathElement::ClosePath ? 0 : 1; }

// An upright rectangle on whole device pixels, as rectclip makes them.
bool wholePixelRect(const DevicePath& path, QRect* out) {
    const auto& e = path.elements();
    std::size_t n = e.size();
    if (n && e[n - 1].op == PathElement::ClosePath) --n;
    if (n != 4 && n != 5) return false;
    if (e[0].op != PathElement::MoveTo) return false;
    for (std::size_t i = 1; i < n; ++i)
        if (e[i].op != PathElement::LineTo) return false;
    if (n == 5 && e[4].p[0] != e[0].p[0]) return false;
    double xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = e[std::size_t(i)].p[0].x();
        ys[i] = e[std::size_t(i)].p[0].y();
        if (std::fabs(xs[i] - std::round(xs[i])) > 1e-3 || std::fabs(ys[i] - std::round(ys[i])) > 1e-3) return false;
        if (std::fabs(xs[i]) > 1e9 || std::fabs(ys[i]) > 1e9) return false;
    }
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const bool sameX = std::round(xs[i]) == std::round(xs[j]), sameY = std::round(ys[i]) == std::round(ys[j]);
        if (sameX == sameY) return false;
    }
    const int x0 = int(std::round(*std::min_element(xs, xs + 4))), x1 = int(std::round(*std::max_element(xs, xs + 4)));
    const int y0 = int(std::round(*std::min_element(ys, ys + 4))), y1 = int(std::round(*std::max_element(ys, ys + 4)));
    *out = QRect(x0, y0, x1 - x0, y1 - y0);
    return true;
}
}  // namespace

void PainterContext::findTarget() {
    target_ = nullptr;
    if (!painter_ || !painter_->isActive()) return;
    QPaintDevice* d = painter_->device();
    if (!d || d->devType() != QInternal::Image) return;
    auto* im = static_cast<QImage*>(d);
    if (im->devicePixelRatio() != 1) return;
    if (im->format() != QImage::Format_ARGB32_Premultiplied && im->format() != QImage::Format_RGB32) return;
    target_ = im;
    // A clip the painter came with is not known here: such a context draws as before.
    if (painter_->hasClipping()) gs_.clipKnown = false;
}

bool PainterContext::drawsByCoverage() const {
    return target_ && canPaint() && gs_.clipKnown && !gs_.pattern &&
           painter_->compositionMode() == QPainter::CompositionMode_SourceOver && painter_->opacity() == 1;
}

std::shared_ptr<const CoverageMask> PainterContext::coverage(int kind, int* dx, int* dy) const {
    const auto& el = gs_.path.elements();
    if (el.empty()) return nullptr;
    const QPointF first = el[0].p[0];
    if (!std::isfinite(first.x()) || !std::isfinite(first.y()) || std::fabs(first.x()) > 1e9 ||
        std::fabs(first.y()) > 1e9)
        return nullptr;
    // No pixels to draw.
    auto nothing = [dx, dy] {
        static const CoverageMask none;
        *dx = *dy = 0;
        return std::shared_ptr<const CoverageMask>(std::shared_ptr<void>(), &none);
    };
    StrokeStyle style;
    double pad = 2;
    bool wide = false;
    if (kind == 2) {
        style.width = gs_.lineWidth;
        style.cap = gs_.cap;
        style.join = gs_.join;
        style.miterLimit = gs_.miter;
        const double half = std::max(gs_.lineWidth * gs_.ctm.widestScale(), 1.0) / 2;
        wide = 2 * half > kKeptWidth;
        pad += half * (gs_.join == 0 ? std::max<double>(gs_.miter, 1.5) : 1.5);
    }
    // A shape wholly outside what the clip lets through (the band's rows, when drawn in
    // bands) draws nothing: it is neither keyed nor made.
    const DevicePath::Extent& extent = gs_.path.extent();
    const double lx = extent.lx, ly = extent.ly, hx = extent.hx, hy = extent.hy;
    const bool far = extent.far;
    {
        const QRect seen = meetRect(gs_.clipBox, target_->rect());
        if (!far && pad < 1e9 &&
            (seen.isEmpty() || hx + pad < seen.left() || lx - pad > seen.right() + 1 || hy + pad < seen.top() ||
             ly - pad > seen.bottom() + 1)) {
            return nothing();
        }
    }
    const double ox = std::floor(first.x()), oy = std::floor(first.y());

    // The key: what is drawn and how, the points from the origin pixel.
    CoverageCache::Key& key = key_;
    key.words.resize(8 + el.size() + 2 * gs_.path.pointCount());
    std::int32_t* words = key.words.data();
    std::size_t n = 0;
    words[n++] = kind | (antialias_ ? 16 : 0);
    if (kind == 2) {
        for (double v : {double(style.width), style.miterLimit, gs_.ctm.a, gs_.ctm.b, gs_.ctm.c, gs_.ctm.d})
            words[n++] = floatBits(v);
        words[n++] = style.cap | style.join << 4;
    }
    bool keep = true;
    int segments = 0;
    // Every point within reach when the extent is (subtraction keeps the order of the
    // points): their words made with no test each, x and y at once. Otherwise, and without
    // SSE2, the loop after tests each point.
    std::size_t keyed = 0;  // elements whose words are made
#if defined(__SSE2__)
    if (!far && std::fabs(lx - ox) < kKeyReach && std::fabs(hx - ox) < kKeyReach && std::fabs(ly - oy) < kKeyReach &&
        std::fabs(hy - oy) < kKeyReach) {
        const __m128d origin = _mm_set_pd(oy, ox), unit = _mm_set1_pd(kKeyUnit);
        const __m128d sign = _mm_set1_pd(-0.0), half = _mm_set1_pd(0.5);
        for (const DevicePath::Elem& e : el) {
            words[n++] = int(e.op);
            segments += e.op == PathElement::LineTo || e.op == PathElement::CurveTo;
            for (int i = 0, points = pointsOf(e.op); i < points; ++i) {
                // As keyCoordinate, in both lanes.
                const __m128d u = _mm_mul_pd(_mm_sub_pd(_mm_set_pd(e.p[i].y(), e.p[i].x()), origin), unit);
                const __m128i w = _mm_cvttpd_epi32(_mm_add_pd(u, _mm_or_pd(_mm_and_pd(u, sign), half)));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(words + n), w);
                n += 2;
            }
        }
        keyed = el.size();
    }
#endif
    for (std::size_t k = keyed; k < el.size(); ++k) {
        const DevicePath::Elem& e = el[k];
        words[n++] = int(e.op);
        segments += e.op == PathElement::LineTo || e.op == PathElement::CurveTo;
        for (int i = 0, points = pointsOf(e.op); i < points; ++i) {
            const double rx = e.p[i].x() - ox, ry = e.p[i].y() - oy;
            if (!(std::fabs(rx) < kKeyReach) || !(std::fabs(ry) < kKeyReach)) {
                keep = false;
                if (!std::isfinite(rx) || !std::isfinite(ry)) return nullptr;
                continue;
            }
            words[n++] = keyCoordinate(rx);
            words[n++] = keyCoordinate(ry);
        }
    }
    key.words.resize(n);
    // The bounds from the origin pixel (the origin within them), wanted only when every
    // point is within the key's reach.
    const double x0 = std::min(lx - ox, 0.0), y0 = std::min(ly - oy, 0.0), x1 = std::max(hx - ox, 0.0),
                 y1 = std::max(hy - oy, 0.0);
    // A pen wider than the key's reach makes a box no mask is kept for.
    keep = keep && pad < kKeyReach;
    const bool exact = keep;
    const QRect box = !keep ? QRect()
                            : QRect(int(std::floor(x0 - pad)), int(std::floor(y0 - pad)),
                                    int(std::ceil(x1 - x0 + 2 * pad)) + 1, int(std::ceil(y1 - y0 + 2 * pad)) + 1);
    const long area = long(box.width()) * long(box.height());
    // Short thin shapes cost little to make again: kept from their use in a later redraw
    // only, so that a first redraw packs none of them, however often it draws them.
    const bool slight = segments < kKeptSegments && !wide;
    keep = keep && segments > 0 && area <= kCachedPixels;

    // A shape within the key's reach is drawn, kept or not, from its key's own numbers,
    // measured from its origin pixel: every shape of one key draws the same mask, wherever
    // a band's rows cut it.
    auto make = [&](CoverageMask* mask, const QRect& limit, std::shared_ptr<const CoverageMask>* packed = nullptr) {
        const DevicePath* path = &gs_.path;
        Matrix m = gs_.ctm;
        if (exact) {
            keyPath_.clear();
            keyPath_.reserve(el.size());
            const std::int32_t* w = key.words.data() + (kind == 2 ? 8 : 1);
            auto point = [&w]() {
                const QPointF p(w[0] / kKeyUnit, w[1] / kKeyUnit);
                w += 2;
                return p;
            };
            for (std::size_t i = 0; i < el.size(); ++i) {
                switch (PathElement::Op(*w++)) {
                case PathElement::MoveTo: keyPath_.moveTo(point()); break;
                case PathElement::LineTo: keyPath_.lineTo(point()); break;
                case PathElement::CurveTo: {
                    const QPointF p1 = point(), p2 = point();
                    keyPath_.curveTo(p1, p2, point());
                    break;
                }
                case PathElement::ClosePath: keyPath_.closePath(); break;
                }
            }
            path = &keyPath_;
            m = Matrix(double(float(m.a)), double(float(m.b)), double(float(m.c)), double(float(m.d)), 0, 0);
            style.width = double(float(style.width));
            style.miterLimit = double(float(style.miterLimit));
        }
        return kind == 2 ? strokeCoverage(*path, style, m, limit, mask, antialias_, packed)
                         : fillCoverage(*path, kind == 1, limit, mask, antialias_, packed);
    };
    // Made in the context's own mask, whose storage serves again (unless it grew large),
    // and good until the next shape.
    auto makeOwn = [&](const QRect& limit, std::shared_ptr<const CoverageMask>* packed = nullptr) {
        if (ownMask_.alpha.capacity() > std::size_t(kCachedPixels)) ownMask_ = CoverageMask();
        return make(&ownMask_, limit, packed);
    };
    auto own = [this] { return std::shared_ptr<const CoverageMask>(std::shared_ptr<void>(), &ownMask_); };
    // A mask let go as soon as it is drawn: only what the clip lets through.
    auto makeHere = [&]() -> std::shared_ptr<const CoverageMask> {
        *dx = exact ? int(ox) : 0;
        *dy = exact ? int(oy) : 0;
        return makeOwn(meetRect(gs_.clipBox, target_->rect()).translated(-*dx, -*dy)) ? own() : nullptr;
    };
    // Made only to be shared: what only this band draws is left to the band.
    if (!keep) return sharedMasksOnly_ ? nothing() : makeHere();
    key.seal();
    *dx = int(ox);
    *dy = int(oy);
    CoverageCache& cache = CoverageCache::shared();
    // A shape other bands draw too is made once, whole, by the first band to reach it;
    // a band reaching it while it is being made makes it whole again, not kept.
    const bool crosses = reachesOtherBands(box.translated(int(ox), int(oy)));
    const bool shared = !slight && crosses;
    if (sharedMasksOnly_ && !shared) return nothing();
    bool claimed = false;
    CoverageCache::Trace* trace = nullptr;
    if (trail_) {
        if (trailAt_ + 1 < trail_->size()) CoverageCache::askAhead((*trail_)[trailAt_ + 1]);
        if (trailAt_ == trail_->size()) trail_->emplace_back();
        trace = &(*trail_)[trailAt_++];
        *trace = {};
    }
    // Found: good while the caller's reading lives.
    if (const CoverageMask* found = shared ? cache.findOrClaim(key, &claimed, trace) : cache.findHeld(key, trace))
        return std::shared_ptr<const CoverageMask>(std::shared_ptr<void>(), found);
    if (sharedMasksOnly_ && !claimed) return nothing();
    if (claimed && claimNote_ && !notedClaim_) {
        unsigned char none = 0;
        notedClaim_ = claimNote_->compare_exchange_strong(none, 1, std::memory_order_acq_rel);
    }
    struct Claim {
        CoverageCache& cache;
        const CoverageCache::Key& key;
        bool held;
        ~Claim() {
            if (held) cache.letGo(key);
        }
    } claim{cache, key, claimed};
    // Being made by another band, or drawn once so far (a short thin shape: in no earlier
    // redraw, or kept by another band): not kept. It is made whole all the same: cut to a
    // band's rows or by the clip, its edges would round otherwise, and the same shape found
    // kept elsewhere draws whole.
    if (slight ? !cache.askedInEarlierRedraw(key) : shared ? !claimed : !cache.askedBefore(key))
        return makeOwn(box) ? own() : nullptr;
    // Packed as it is made, or made in the context's own mask and then packed.
    std::shared_ptr<const CoverageMask> mask;
    if (!makeOwn(box, &mask)) return nullptr;
    if (!mask) mask = packCoverage(ownMask_);
    if (!mask) return own();
    cache.put(key, mask);
    claim.held = false;
    return mask;
}

bool PainterContext::reachesOtherBands(const QRect& shape) const {
    if (pageTop_ == pageBottom_) return false;
    const QRect seen = meetRect(gs_.clipBox, target_->rect());
    const QRect page(gs_.clipBox.left(), pageTop_, gs_.clipBox.width(), pageBottom_ - pageTop_);
    const QRect wanted = meetRect(shape, page);
    return !wanted.isEmpty() && (wanted.top() < seen.top() || wanted.bottom() > seen.bottom());
}

bool PainterContext::paintByCoverage(int kind) {
    settleClips();
    if (!drawsByCoverage()) return sharedMasksOnly_;
    int dx = 0, dy = 0;
    CoverageCache::Reading reading;
    std::shared_ptr<const CoverageMask> mask = coverage(kind, &dx, &dy);
    if (sharedMasksOnly_) return true;
    if (!mask) return false;
    if (!mask->empty()) {
        const QRect clip = meetRect(gs_.clipBox, target_->rect());
        const CoverageMask* clipMask = gs_.clipMask.get();
        if (clipMask && !gs_.clipSolid.isEmpty() &&
            gs_.clipSolid.contains(meetRect(QRect(mask->x + dx, mask->y + dy, mask->width, mask->height), clip)))
            clipMask = nullptr;
        blendCoverage(*target_, *mask, dx, dy, qPremultiply(gs_.color.rgba()), clip, clipMask);
    }
    return true;
}

namespace {

// The largest band of rows about the mask's middle row that covers wholly the columns the
// middle row covers wholly in one run; nothing when that row covers none wholly.
QRect solidPart(const CoverageMask& m) {
    if (m.empty() || m.alpha.size() < std::size_t(m.width) * std::size_t(m.height)) return QRect();
    const auto row = [&m](int j) { return m.alpha.data() + std::size_t(j) * std::size_t(m.width); };
    const int mid = m.height / 2;
    const std::uint8_t* r = row(mid);
    int a = 0;
    while (a < m.width && r[a] != 255) ++a;
    int b = a;
    while (b < m.width && r[b] == 255) ++b;
    if (a == b) return QRect();
    const auto whole = [&](int j) {
        const std::uint8_t* p = row(j);
        return std::all_of(p + a, p + b, [](std::uint8_t v) { return v == 255; });
    };
    int top = mid, bottom = mid;
    while (top > 0 && whole(top - 1)) --top;
    while (bottom + 1 < m.height && whole(bottom + 1)) ++bottom;
    return QRect(m.x + a, m.y + top, b - a, bottom - top + 1);
}

}  // namespace

void PainterContext::clipByCoverage(bool evenOdd) {
    if (!target_ || !gs_.clipKnown) return;
    QRect r;
    if (wholePixelRect(gs_.path, &r)) {
        gs_.clipBox &= r;
        return;
    }
    int dx = 0, dy = 0;
    CoverageCache::Reading reading;
    std::shared_ptr<const CoverageMask> m = gs_.path.empty() ? nullptr : coverage(evenOdd, &dx, &dy);
    if (!m) {
        gs_.clipKnown = false;
        return;
    }
    if (sharedMasksOnly_) {
        // Only what the clip lets through is culled by; its coverage is never read.
        if (!m->empty()) gs_.clipBox &= QRect(m->x + dx, m->y + dy, m->width, m->height);
        return;
    }
    const CoverageMask* old = gs_.clipMask.get();
    QRect box = QRect(m->x + dx, m->y + dy, m->width, m->height) & gs_.clipBox;
    if (old) box &= old->rect();
    auto out = std::make_shared<CoverageMask>();
    if (!box.isEmpty()) {
        const int w = box.width();
        out->x = box.x();
        out->y = box.y();
        out->width = w;
        out->height = box.height();
        out->alpha.resize(std::size_t(w) * std::size_t(box.height()));
        // Where each row's values other than 0 lie: within the path's own span and the old
        // clip's; the rest of the row stays 0.
        const bool spans = w < 65536, pathSpans = m->hasSpans(), oldSpans = old && old->hasSpans();
        if (spans) out->spans.resize(std::size_t(box.height()) * 2);
        const int i = box.x() - dx - m->x;
        const int oi = old ? box.x() - old->x : 0;
        for (int y = 0; y < box.height(); ++y) {
            const int j = box.y() + y - dy - m->y;
            const int oj = old ? box.y() + y - old->y : 0;
            int from = 0, to = w;
            if (pathSpans) {
                from = std::max(m->spanFrom(j) - i, 0);
                to = std::min(m->spanTo(j) - i, w);
            }
            if (oldSpans) {
                from = std::max(from, old->spanFrom(oj) - oi);
                to = std::min(to, old->spanTo(oj) - oi);
            }
            if (from >= to) from = to = w;
            if (spans) {
                out->spans[std::size_t(y) * 2] = std::uint16_t(from);
                out->spans[std::size_t(y) * 2 + 1] = std::uint16_t(to);
            }
            if (from == to) continue;
            std::uint8_t* dst = out->alpha.data() + std::size_t(y) * std::size_t(w);
            m->copyRow(j, i + from, to - from, dst + from);
            if (!old) continue;
            const std::uint8_t* k = old->alpha.data() + std::size_t(oj) * std::size_t(old->width) + std::size_t(oi);
            for (int x = from; x < to; ++x) dst[x] = std::uint8_t((unsigned(dst[x]) * k[x] + 127) / 255);
        }
    }
    gs_.clipBox = box;
    // A first clip (the band's area) is mostly whole pixels: the rows and columns where it
    // covers all, found from its middle row out.
    gs_.clipSolid = old ? QRect() : solidPart(*out);
    gs_.clipMask = std::move(out);
}

}  // namespace kit
