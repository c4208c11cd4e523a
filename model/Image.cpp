#include "model/Image.h"

#include <cmath>
#include <cstdio>

#include "model/AppServices.h"
#include "model/BitSwap.h"
#include "model/CanvasServices.h"
#include "model/DefaultsAccess.h"
#include "model/DrawStatus.h"
#include "model/InspectorServices.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/String.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/EPSImageRep.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

#include <QPainter>

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Image, Graphic, 420)

std::atomic<bool> Image::useOverSample{false};

namespace {

// Thickness of the frame drawn around linked pictures.
constexpr float kLinkFrameThickness = 2;

kit::Matrix matrixOf(const float m[6]) { return kit::Matrix(m[0], m[1], m[2], m[3], m[4], m[5]); }

kit::Ref<kit::Bitmap> fadedCopy(const kit::Bitmap& bitmap, float fraction) {
    QImage faded(bitmap.image().size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(fraction);
    painter.drawImage(0, 0, bitmap.image());
    painter.end();
    return kit::make<kit::Bitmap>(std::move(faded));
}

}  // namespace

float Image::deviceRenderScale(const kit::PSContext& ctx, float zoom) {
    if (ctx.isDrawingToScreen() || ctx.isWritingPostScript()) return 0;
    const kit::Matrix m = ctx.currentmatrix();
    const double s = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    if (!std::isfinite(s) || !(s > 0) || std::abs(s - zoom) <= 1e-3 * std::max(1.0f, zoom)) return 0;
    return float(s);
}

kit::Ref<kit::Bitmap> Image::renderingForDevice(float deviceScale, double* pixelSize) {
    if (!image_ || !(deviceScale > 0)) return nullptr;
    const kit::Rect& r = upright() ? bounds_ : outerBounds_;
    double s = deviceScale;
    // A bitmap gains nothing from more than twice its own pixels.
    if (auto* bitmap = kit::cast<kit::BitmapImageRep>(bestRep());
        bitmap && bounds_.size.width > 0 && bounds_.size.height > 0) {
        const double density = std::max(bitmap->pixelsWide() / double(bounds_.size.width),
                                        bitmap->pixelsHigh() / double(bounds_.size.height));
        s = std::min(s, std::max(1.0, 2 * density));
    }
    const double limit = double(std::min<std::uint64_t>(kit::EPSImageRep::pixelLimit(), kit::kMaxImagePixels));
    double w = std::ceil(r.size.width * s - 1e-3), h = std::ceil(r.size.height * s - 1e-3);
    if (w * h > limit || w > kit::kMaxImageSide || h > kit::kMaxImageSide) {
        double f = std::sqrt(limit / (w * h));
        f = std::min({f, kit::kMaxImageSide / w, kit::kMaxImageSide / h});
        s *= f * 0.999;
        w = std::ceil(r.size.width * s - 1e-3);
        h = std::ceil(r.size.height * s - 1e-3);
    }
    if (!(w >= 1) || !(h >= 1)) return nullptr;
    kit::Ref<kit::Image> copy = image_->copyImage();
    copy->setDelegate(this);
    copy->setSize({float(w), float(h)});
    renderScale_ = float(s);
    kit::Ref<kit::Bitmap> rendering(copy->rendering());
    renderScale_ = 0;
    if (pixelSize) *pixelSize = deviceScale / s;
    return rendering;
}

void prepareCacheAlpha(kit::Image* image, bool alpha) {
    if (!image || AppServices::shared().bitDepth() == 0) return;
    if (!image->lockFocus()) return;
    kit::PSContext& ctx = kit::currentContext();
    ctx.gsave();
    if (alpha) {
        ctx.setgray(1);
        ctx.setalpha(0);
    } else {
        ctx.setgray(1);
    }
    ctx.rectfill(0, 0, 1, 1);
    ctx.grestore();
    image->unlockFocus();
}

// ---- Creation and sources -------------------------------------------------------------------

Graphic* Image::init() {
    Graphic::init();
    originalSize_ = {1, 1};
    bounds_.size = {1, 1};
    return this;
}

Image* Image::initEmpty() {
    init();
    return finishedWithInit();
}

void Image::setUp() {
    originalSize_ = image_->size();
    image_->setScalesWhenResized(true);
    image_->setDataRetained(true);
    image_->setDelegate(this);
    bounds_.size = originalSize_;
    xShear_ = 0;
    yShear_ = 1;
    xscale_ = yscale_ = 1;
    recalcOuterBounds();
}

bool Image::checkImage(kit::Image* picture, std::string* error) {
    kit::PSContext* ctx = kit::PSContext::current();
    if (ctx && ctx->isWritingPostScript()) return true;
    if (!picture || !picture->isValid()) {
        if (error) *error = "the picture is empty";
        return false;
    }
    const bool rendered = picture->rendering() != nullptr;
    if (!rendered && error) *error = picture->lastError().empty() ? "the picture cannot be drawn" : picture->lastError();
    return rendered;
}

bool Image::initWithFile(const std::string& path, std::string* error) {
    init();
    kit::Ref<RotImage> picture = kit::make<RotImage>();
    if (!picture->initWithContentsOfFile(path, error)) return false;
    useOverSample = true;
    if (!checkImage(picture.get(), error)) return false;
    image_ = picture;
    setUp();
    takeFileKindFromPicture();
    finishedWithInit();
    return true;
}

bool Image::initWithData(const kit::Bytes& data, std::string* error) {
    init();
    kit::Ref<RotImage> picture = kit::make<RotImage>();
    if (!picture->initWithData(data, error) || !checkImage(picture.get(), error)) return false;
    image_ = picture;
    setUp();
    takeFileKindFromPicture();
    finishedWithInit();
    return true;
}

bool Image::initWithPasteboardData(const std::string& type, const kit::Bytes& data, std::string* error) {
    init();
    kit::Ref<RotImage> picture = kit::make<RotImage>();
    if (!picture->initWithPasteboardData(type, data, error) || !checkImage(picture.get(), error)) return false;
    image_ = picture;
    setUp();
    takeFileKindFromPicture();
    finishedWithInit();
    return true;
}

bool Image::initWithImage(const kit::Image* picture) {
    init();
    if (!doInitFromImage(picture)) return false;
    takeFileKindFromPicture();
    finishedWithInit();
    return true;
}

bool Image::doInitFromImage(const kit::Image* picture) {
    if (!picture) return false;
    image_ = RotImage::imageWithImage(picture);
    setUp();
    return true;
}

// ---- Replacing the picture -----------------------------------------------------------------------

kit::Rect Image::resetImage(kit::Ref<RotImage> picture) {
    image_ = std::move(picture);
    const kit::Rect e0 = extendedBounds();
    const kit::Size ps = image_->size();
    const float nw = bounds_.size.width / originalSize_.width * ps.width;
    const float nh = bounds_.size.height / originalSize_.height * ps.height;
    const float x = bounds_.origin.x - std::floor((nw - bounds_.size.width) / 2 + 0.5f);
    const float y = bounds_.origin.y - std::floor((nh - bounds_.size.height) / 2 + 0.5f);
    setBounds({x, y, nw, nh});
    const kit::Rect e1 = extendedBounds();
    setUp();
    takeFileKindFromPicture();
    return kit::unionRect(e0, e1);
}

kit::Rect Image::reinitFromFile(const std::string& path, std::string* error) {
    kit::Ref<RotImage> picture = kit::make<RotImage>();
    if (!picture->initWithContentsOfFile(path, error) || !checkImage(picture.get(), error)) return {};
    return resetImage(picture);
}

kit::Rect Image::reinitWithPasteboardData(const std::string& type, const kit::Bytes& data, std::string* error) {
    kit::Ref<RotImage> picture = kit::make<RotImage>();
    if (!picture->initWithPasteboardData(type, data, error) || !checkImage(picture.get(), error)) return {};
    return resetImage(picture);
}

// ---- Description ------------------------------------------------------------------------------------------

namespace {

constexpr const char* kFileKindKey = "ImageFileKind";

// A kind as readers name it: a short word of capitals and digits.
bool isFileKind(const std::string& kind) {
    if (kind.empty() || kind.size() > 8) return false;
    for (char c : kind)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

std::string Image::fileKind() const {
    if (!graphicDict_) return {};
    auto* kind = kit::cast<kit::String>(graphicDict_->objectForKey(kFileKindKey));
    return kind && isFileKind(kind->string()) ? kind->string() : std::string();
}

void Image::takeFileKindFromPicture() {
    auto* bitmap = kit::cast<kit::BitmapImageRep>(bestRep());
    const std::string kind = bitmap ? bitmap->fileKind() : std::string();
    if (isFileKind(kind)) {
        if (!graphicDict_) graphicDict_ = kit::Dictionary::dictionary();
        graphicDict_->setObjectForKey(kit::String::stringWithString(kind), kFileKindKey);
    } else if (graphicDict_) {
        graphicDict_->removeObjectForKey(kFileKindKey);
        if (graphicDict_->count() == 0) graphicDict_ = nullptr;
    }
}

std::string Image::title() const {
    kit::ImageRep* rep = bestRep();
    std::string kind = kit::cast<kit::EPSImageRep>(rep) ? "EPS Image" : kit::cast<kit::BitmapImageRep>(rep) ? "TIFF Image" : "Image";
    if (kit::cast<kit::BitmapImageRep>(rep))
        if (std::string file = fileKind(); !file.empty()) kind = file + " Image";
    std::string t = kit::localized("tamberLib", kind);
    if (link_) return kit::localized("tamberLib", "Linked") + " " + t;
    return t;
}

InspectorPane* Image::firstInspector() const {
    InspectorServices* c = AppServices::shared().inspector();
    if (!c) return nullptr;
    return kit::cast<kit::BitmapImageRep>(bestRep()) ? c->tiffInspector() : c->epsInspector();
}

InspectorPane* Image::defaultInspector() const { return firstInspector(); }

bool Image::isOpaque() const {
    kit::ImageRep* rep = bestRep();
    return rep && rep->isOpaque();
}

float Image::naturalAspectRatio() const {
    return originalSize_.height != 0 ? originalSize_.width / originalSize_.height : 0;
}

kit::Image* Image::imageDidNotDrawInRect(kit::Image* picture, const kit::Rect& r) {
    (void)picture;
    (void)r;
    std::fputs("Bad image: could not draw\n", stderr);
    return nullptr;
}

// ---- Geometry ---------------------------------------------------------------------------------------------------

kit::Rect Image::extendedBounds() const {
    return kit::unionRect(Graphic::extendedBounds(), kit::insetRect(bounds_, -kLinkFrameThickness, -kLinkFrameThickness));
}

void Image::recalcOuterBounds() {
    outerBounds_ = bounds_;
    xscale_ = originalSize_.width != 0 ? bounds_.size.width / originalSize_.width : 1;
    yscale_ = originalSize_.height != 0 ? bounds_.size.height / originalSize_.height : 1;
    if (xscale_ != 0 && yscale_ != 0) {
        const float w = originalSize_.width, h = originalSize_.height;
        outerBounds_ = {bounds_.midX() - w / 2, bounds_.midY() - h / 2, w, h};
        transformRect(&outerBounds_, xscale_, yscale_, rotation_, 0, 0, xShear_, yShear_, nullptr, nullptr, useSkew());
    }
    if (upright()) outerBounds_ = bounds_;
    updateSize();
}

void Image::setRotation(float degrees) {
    if (amLinkButton_ || amIcon()) return;
    rotation_ = degrees;
    setRotationSetFromState();
    freeCache();
    recalcOuterBounds();
}

void Image::revertToDefaultMatrix() {
    setRotation(0);
    g2Flags_ &= ~(G2Flags::flipV | G2Flags::flipH | G2Flags::rotationSet);
    setFlag(IFlags::useSkew, false);
    bounds_.size = originalSize_;
    recalcOuterBounds();
    outerBounds_ = bounds_;
    freeCache();
}

void Image::changeXscale(const float* s) {
    if (s) changeXscaleAndYscale(*s, yscale_);
}

void Image::changeYscale(const float* s) {
    if (s) changeXscaleAndYscale(xscale_, *s);
}

void Image::changeXscaleAndYscale(float sx, float sy) {
    const float nw = sx * originalSize_.width, nh = sy * originalSize_.height;
    bounds_ = {bounds_.midX() - nw / 2, bounds_.midY() - nh / 2, nw, nh};
    xscale_ = sx;
    yscale_ = sy;
    freeCacheAndRecalc();
}

void Image::setXscaleYScale(float sx, float sy) {
    bounds_.size = {sx * originalSize_.width, sy * originalSize_.height};
    xscale_ = sx;
    yscale_ = sy;
    recalcOuterBounds();
}

void Image::changeXShear(const float* v) {
    if (v) xShear_ = *v;
    freeCacheAndRecalc();
}

void Image::changeYShear(const float* v) {
    if (v) yShear_ = *v;
    freeCacheAndRecalc();
}

void Image::changeXShearAndY(const kit::Point* v) {
    if (v) xShear_ = v->x, yShear_ = v->y;
    freeCacheAndRecalc();
}

void Image::changeUseSkew(bool flag) {
    setFlag(IFlags::useSkew, flag);
    setRotationSetFromState();
    freeCacheAndRecalc();
}

std::uint32_t Image::cornerMask() const {
    if (amLinkButton_) return (1u << KnobLowerLeft) | (1u << KnobUpperLeft) | (1u << KnobUpperRight) | (1u << KnobLowerRight);
    return Graphic::cornerMask();
}

kit::Rect Image::skewedRect() const {
    const float w = originalSize_.width, h = originalSize_.height;
    kit::Rect r = {bounds_.midX() - w / 2, bounds_.midY() - h / 2, w, h};
    transformRect(&r, xscale_, yscale_, 0, 0, 0, xShear_, yShear_, nullptr, nullptr, useSkew());
    return r;
}

int Image::knobHit(kit::Point p) const {
    return upright() ? Graphic::checkIfKnobHit(p) : checkIfKnobHit(convertPointFromView(p));
}

int Image::checkIfKnobHit(kit::Point p) const {
    if (upright()) return Graphic::checkIfKnobHit(p);
    // The scaled and skewed frame, grown by half a knob, stands for the extended bounds
    // and the knob frame.
    const kit::Rect r = kit::insetRect(skewedRect(), -KNOB_WIDTH / 2, -KNOB_HEIGHT / 2);
    if (!isActive() || isLocked() || !isVisible()) return KnobNone;
    const bool opaque = isOpaque();
    if (!isSelected()) return kit::mouseInRect(p, r, false) && opaque ? KnobInside : KnobNone;
    if (!kit::mouseInRect(p, r, false)) return KnobNone;
    const int knob = knobOnFrame(r, p, cornerMask());
    if (knob != KnobNone) return knob;
    return kit::mouseInRect(p, bounds_, false) && opaque ? KnobInside : KnobNone;
}

void Image::drawHandles() {
    const float z = AppServices::shared().zoom();
    if (upright()) {
        drawKnobs(bounds_, cornerMask(), z);
        return;
    }
    const kit::Rect r = skewedRect();
    float m[6];
    const float cx = r.size.width / 2, cy = r.size.height / 2;
    getConcatMatrix(m, 1, 1, rotation_, r.origin.x, r.origin.y, 0, 1, &cx, &cy);
    kit::currentContext().concat(matrixOf(m));
    drawKnobs({0, 0, r.size.width, r.size.height}, cornerMask(), z);
}

kit::Point Image::extraPointConvertInResize(kit::Point p) {
    if (!useSkew()) return p;
    const float w = originalSize_.width, h = originalSize_.height;
    kit::Rect r = {bounds_.midX() - w / 2, bounds_.midY() - h / 2, w, h};
    transformRect(&r, 1, 1, 0, 0, 0, xShear_, yShear_, nullptr, nullptr, true);
    transformRect(&r, xscale_, yscale_, 0, 0, 0, 0, 1, nullptr, nullptr, false);
    float pt[2] = {p.x, p.y};
    const float cx = bounds_.midX(), cy = bounds_.midY();
    if (r.size.width != 0 && yShear_ != 0)
        transformPoints(pt, 1, bounds_.size.width / r.size.width, 1 / yShear_, 0, 0, 0, 0, 1, &cx, &cy);
    return {pt[0], pt[1]};
}

// ---- Group hooks ---------------------------------------------------------------------------------------------------

void Image::groupScaled(const kit::Point* factors) {
    if (!factors || xscale_ == 0 || yscale_ == 0) return;
    bounds_.size.width = factors->x / xscale_ * bounds_.size.width;
    bounds_.size.height = factors->y / yscale_ * bounds_.size.height;
    recalcOuterBounds();
}

void Image::groupRotated(float angle) {
    if (!isGrouped()) {
        setFlag(IFlags::isGrouped, true);
        originalRotation_ = rotation_;
    }
    setRotation(angle + originalRotation_);
}

void Image::setIsGrouped(bool flag) { setFlag(IFlags::isGrouped, flag); }

// ---- Drawing and caching ---------------------------------------------------------------------------------------------

void Image::setGraphicsState() {
    outputNote();
    kit::PSgsave();
}

bool Image::draw() {
    if (bounds_.size.width < 1 || bounds_.size.height < 1) return false;
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return false;
    if (DrawStatus == 1) {
        ctx->setColor(kit::Color::darkGray().get());
        ctx->setlinewidth(0);
        if (upright()) {
            ctx->rectstroke(bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height);
        } else if (!isGrouped()) {
            ctx->gsave();
            float m1[6], m2[6];
            const float cx = bounds_.midX(), cy = bounds_.midY();
            getConcatMatrix(m1, xscale_, yscale_, rotation_, 0, 0, xShear_, yShear_, &cx, &cy);
            const float hx = bounds_.size.width / 2, hy = bounds_.size.height / 2;
            getConcatMatrix(m2, 1 / xscale_, 1 / yscale_, 0, bounds_.origin.x, bounds_.origin.y, 0, 1, &hx, &hy);
            ctx->concat(matrixOf(m1));
            ctx->concat(matrixOf(m2));
            ctx->rectstroke(0, 0, bounds_.size.width, bounds_.size.height);
            ctx->grestore();
        }
        return true;
    }
    if (!image_) {
        if (missingSource_) drawPlaceholder();
        return true;
    }
    updateSize();
    kit::Point p = bounds_.origin;
    if (!upright()) {
        p = outerBounds_.origin;
        if (isGrouped()) {
            ctx->translate(outerBounds_.midX(), outerBounds_.midY());
            ctx->rotate(-rotation_);
            ctx->translate(-outerBounds_.midX(), -outerBounds_.midY());
        }
    }
    const bool screen = ctx->isDrawingToScreen();
    const float z = AppServices::shared().zoom();
    const bool minimal = isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum);
    if (const float deviceScale = deviceRenderScale(*ctx, z)) {
        // A printer or PDF page: a rendering made for its resolution.
        double pixelSize = 1;
        if (kit::Ref<kit::Bitmap> bitmap = renderingForDevice(deviceScale, &pixelSize))
            ctx->compositeScaled(minimal ? *fadedCopy(*bitmap, 0.65f) : *bitmap, p, pixelSize);
    } else if (ctx->isWritingPostScript() && z != 1) {
        // Into PostScript the representation itself is drawn, at the picture's size.
        ctx->gsave();
        ctx->translate(p.x, p.y);
        ctx->scale(1 / z, 1 / z);
        image_->compositeToPoint({0, 0});
        ctx->grestore();
    } else if (minimal) {
        image_->dissolveToPoint(p, 0.65f);
    } else {
        image_->compositeToPoint(p);
    }
    if ((iFlags_ & IFlags::dontCache) && screen) image_->recache();
    if (screen && !amLinkButton_ && link_) {
        LinkManager* manager = nullptr;
        if (DocumentServices* doc = AppServices::shared().mainDocument())
            if (GraphicCanvas* v = doc->view()) manager = v->linkManager();
        if (manager && manager->areLinkOutlinesVisible()) {
            const float x = std::floor(bounds_.origin.x), y = std::floor(bounds_.origin.y);
            const float w = std::floor(bounds_.origin.x + bounds_.size.width + 0.99f) - x;
            const float h = std::floor(bounds_.origin.y + bounds_.size.height + 0.99f) - y;
            ctx->gsave();
            ctx->setgray(0.33f);
            ctx->setlinewidth(kLinkFrameThickness / z);
            ctx->rectstroke(x, y, w, h);
            ctx->grestore();
        }
    }
    return true;
}

void Image::doCTM() {
    const float z = renderScale_ > 0 ? renderScale_ : AppServices::shared().zoom();
    useOverSample = overSample();
    // Only PostScript renderings read it; bitmaps render on band threads beside them.
    if (!kit::cast<kit::BitmapImageRep>(bestRep())) kit::EPSImageRep::setAntialias(useOverSample && canDoEPSAntialias());
    kit::PSContext& ctx = kit::currentContext();
    float m[6];
    if (upright()) {
        const float cx = bounds_.size.width / 2 * z, cy = bounds_.size.height / 2 * z;
        getConcatMatrix(m, 1, 1, 0, 0, 0, 0, 1, &cx, &cy, false, hFlip(), vFlip());
        if (!isIdentityMatrix(m)) ctx.concat(matrixOf(m));
        return;
    }
    const float ow = outerBounds_.size.width, oh = outerBounds_.size.height;
    const float cx = ow / 2 * z, cy = oh / 2 * z;
    float m2[6], m3[6];
    getConcatMatrix(m, xscale_, yscale_, rotation_, 0, 0, xShear_, yShear_, &cx, &cy, false);
    getConcatMatrix(m2, 1, 1, 0, 0, 0, xShear_, yShear_, &cx, &cy, useSkew());
    getConcatMatrix(m3, ow != 0 ? originalSize_.width / ow : 1, oh != 0 ? originalSize_.height / oh : 1, 0, 0, 0, 0, 1,
                    &cx, &cy, false, hFlip(), vFlip());
    ctx.concat(matrixOf(m));
    ctx.concat(matrixOf(m2));
    ctx.concat(matrixOf(m3));
}

kit::Size Image::shownSize() const {
    const float z = AppServices::shared().zoom();
    const kit::Rect& r = upright() ? bounds_ : outerBounds_;
    return {std::ceil(z * r.size.width), std::ceil(z * r.size.height)};
}

void Image::updateSize() {
    if (!image_) return;
    const kit::Size target = shownSize();
    if (image_->size().width != target.width || image_->size().height != target.height) image_->setSize(target);
}

// ---- Drawing in bands ----------------------------------------------------------------------------------------------

bool Image::drawsOffMainThread() const {
    // Subclasses draw in their own ways.
    if (isa() != &Image::classObject() || !image_ || link_ || amLinkButton_) return false;
    auto* bitmap = kit::cast<kit::BitmapImageRep>(bestRep());
    if (!bitmap || bitmap->pixelsWide() < 1 || bitmap->pixelsHigh() < 1) return false;
    const kit::Size s = shownSize();
    return s.width >= 1 && s.height >= 1 && s.width <= kit::kMaxImageSide && s.height <= kit::kMaxImageSide;
}

// Pictures that drop their rendering after each draw are drawn by one band at a time:
// the main thread's.
bool Image::drawsOnAnyThread() const {
    if (DrawStatus == 1) return isa() == &Image::classObject();
    if ((iFlags_ & IFlags::dontCache) || !drawsOffMainThread() || !image_->hasRendering()) return false;
    const kit::Size s = shownSize();
    return image_->size().width == s.width && image_->size().height == s.height;
}

bool Image::readiesOnBandThread() const {
    return DrawStatus != 1 && !(iFlags_ & IFlags::dontCache) && drawsOffMainThread() && !drawsOnAnyThread();
}

void Image::readyOnBandThread() {
    updateSize();
    image_->rendering();
}

void Image::resetZoom() {
    if (!image_) return;
    const kit::Rect& r = upright() ? bounds_ : outerBounds_;
    image_->setSize({std::ceil(r.size.width), std::ceil(r.size.height)});
}

void Image::zoomGraphicToFrom(const float* newZoom, const float* oldZoom) {
    if (!newZoom || !oldZoom || *oldZoom == 0) return;
    if (image_) {
        const kit::Rect& r = rotated() ? outerBounds_ : bounds_;
        image_->recache();
        image_->setSize({*newZoom * r.size.width / *oldZoom, *newZoom * r.size.height / *oldZoom});
    }
    if (!(iFlags_ & IFlags::dontCache)) setFlag(IFlags::dontCache, TBGetDefaultFloatValue("FastZoomAbove") < *newZoom);
}

void Image::freeCache() {
    if (image_) image_->recache();
}

Image* Image::freeCacheAndRecalc() {
    recalcOuterBounds();
    freeCache();
    return this;
}

void Image::changeOverSample(bool flag) {
    Graphic::changeOverSample(flag);
    freeCache();
}

void Image::setCacheable(bool flag) { setFlag(IFlags::dontCache, !flag); }

// ---- Export ------------------------------------------------------------------------------------------------------------

// The picture's own data shows it only as it stands: upright, unmirrored, at its size.
bool Image::showsAsItsOwnData() const {
    return image_ && bounds_.size.width == originalSize_.width && bounds_.size.height == originalSize_.height &&
           upright() && !hFlip() && !vFlip();
}

bool Image::canEmitEPS() const {
    if (!showsAsItsOwnData()) return false;
    if (overSample()) return false;
    for (const kit::Ref<kit::ImageRep>& rep : image_->representations())
        if (rep->EPSRepresentation()) return true;
    return false;
}

std::optional<kit::Bytes> Image::dataForEPS() const {
    if (!image_) return std::nullopt;
    const auto& reps = image_->representations();
    for (auto it = reps.rbegin(); it != reps.rend(); ++it)
        if (auto eps = (*it)->EPSRepresentation()) return eps;
    return std::nullopt;
}

bool Image::wantsAlpha() const {
    AppServices& app = AppServices::shared();
    return app.isMakingPicture() ? app.wantsAlpha() : TBGetDefaultBoolValue("TIFFHasAlpha");
}

bool Image::canEmitTIFF() const {
    if (!showsAsItsOwnData()) return false;
    if (AppServices::shared().isMakingPicture()) return false;
    kit::ImageRep* best = bestRep();
    return best && best->hasAlpha() == wantsAlpha();
}

kit::Bytes Image::dataForTIFF() const {
    if (!image_) return {};
    kit::Ref<kit::Bitmap> bitmap;
    if (auto* rep = dynamic_cast<kit::BitmapImageRep*>(bestRep()); rep && rep->bitmap()) bitmap = kit::Ref<kit::Bitmap>(rep->bitmap());
    else bitmap = image_->getBitmap(wantsAlpha());
    if (!bitmap) return {};
    return bitmap->TIFFRepresentationUsingCompressionFactor(TBGetDefaultIntValue("TIFFCompressionMethod"),
                                                           TBGetDefaultFloatValue("TIFFCompressionFactor"));
}

// ---- Copying and archive ------------------------------------------------------------------------------------------------

kit::Ref<Graphic> Image::deepCopy() const {
    kit::Ref<Graphic> g = Graphic::deepCopy();
    auto* copy = kit::cast<Image>(g.get());
    if (!copy) return g;
    if (image_) {
        copy->doInitFromImage(image_.get());
        copy->image_->setDelegate(copy);
    }
    float ys = yShear_, xs = xShear_;
    copy->changeYShear(&ys);
    copy->changeXShear(&xs);
    copy->changeUseSkew(useSkew());
    return g;
}

void Image::encodeWithCoder(kit::Archiver& coder) const {
    auto* self = const_cast<Image*>(this);
    const std::uint32_t savedFlags = gFlags_;
    const bool dontWrite = dontWriteImage();
    if (dontWrite) setField(self->gFlags_, GFlags::linejoinShift, GFlags::twoBits, 3);
    Graphic::encodeWithCoder(coder);
    // Written in the layout of the version recorded for the class (older ones for tests
    // and exchange with older readers).
    const int v = coder.versionToWrite(Image::classObject());
    const bool button = v > 5 && amLinkButton_;
    if (v > 5) coder.encode("c", amLinkButton_);
    if (!button && !dontWrite) {
        coder.encodeObject(image_);
        coder.encodeSize(originalSize_);
    }
    if (v == 2 || v == 3) coder.encode("c", 0);
    if (v >= 4) {
        const bool f[4] = {bool(iFlags_ & IFlags::dontCache), bool(iFlags_ & IFlags::isGrouped), useSkew(), amIcon()};
        if (v < 300) {
            coder.encode("sf", short(TBSwapShortBitFields(iFlags_)), originalRotation_);
        } else {
            coder.encode("CCCC", f[0], f[1], f[2], f[3]);
            coder.encode("f", originalRotation_);
        }
        if (v > 4) coder.encode("ff", xShear_, yShear_);
    }
    if (v > 300) coder.encode("c", mightBeLinked_);
    self->setRotationSetFromState();
    self->gFlags_ = savedFlags;
}

void Image::initWithCoder(kit::Unarchiver& coder) {
    Graphic::initWithCoder(coder);
    const int v = coder.versionForClassName("Image");
    if (v > 5) coder.decode("c", &amLinkButton_);
    // The join marker 3: only the link was stored.
    dontCopyLinkLocally_ = lineJoin() == 3;
    if (dontCopyLinkLocally_) setField(gFlags_, GFlags::linejoinShift, GFlags::twoBits, 0);
    if (!amLinkButton_) {
        if (!dontCopyLinkLocally_) {
            kit::Ref<kit::Image> picture = coder.decodeObjectOfClass<kit::Image>();
            originalSize_ = coder.decodeSize();
            if (!(originalSize_.width > 0) || !(originalSize_.height > 0) || originalSize_.width > 1e6f ||
                originalSize_.height > 1e6f)
                coder.fail("impossible natural size of a picture");
            if (picture) {
                image_ = kit::cast<RotImage>(picture.get()) ? kit::Ref<RotImage>(kit::cast<RotImage>(picture.get()))
                                                            : RotImage::imageWithImage(picture.get());
            }
        }
    } else {
        const kit::Rect kept = bounds_;
        doInitFromImage(kit::Image::imageNamed("NSLinkButton"));
        bounds_ = kept;
    }
    if (v == 2 || v == 3) {
        char ignored = 0;
        coder.decode("c", &ignored);
    }
    if (v < 4) {
        if (image_) image_->setSize(originalSize_);
    } else {
        if (v < 300) {
            short word = 0;
            coder.decode("sf", &word, &originalRotation_);
            iFlags_ = TBSwapShortBitFields(std::uint16_t(word));
        } else {
            bool f[4] = {};
            coder.decode("CCCC", &f[0], &f[1], &f[2], &f[3]);
            iFlags_ = std::uint16_t((f[0] ? IFlags::dontCache : 0) | (f[1] ? IFlags::isGrouped : 0) |
                                    (f[2] ? IFlags::useSkew : 0) | (f[3] ? IFlags::amIcon : 0));
            coder.decode("f", &originalRotation_);
        }
        if (v > 4) coder.decode("ff", &xShear_, &yShear_);
    }
    if (v > 300) coder.decode("c", &mightBeLinked_);
    setRotationSetFromState();
    if (image_) image_->setDelegate(this);
    freeCacheAndRecalc();
}

// ---- What the picture panes show -----------------------------------------------------------

kit::Size Image::imageSize() const { return image_ ? image_->size() : kit::Size(); }

std::optional<std::string> Image::linkSourceFilename() const {
    if (!link_) return std::nullopt;
    std::string source = link_->sourceFilename();
    if (source.empty()) return std::nullopt;
    return source;
}

std::string Image::lastRepresentationClassName() const {
    if (!image_ || image_->representations().empty()) return {};
    return image_->representations().back()->className();
}

std::optional<BitmapDescription> Image::screenBitmap() const {
    auto* rep = dynamic_cast<kit::BitmapImageRep*>(bestRep());
    if (!rep || !rep->bitmap()) return std::nullopt;
    const QImage& picture = rep->bitmap()->image();
    BitmapDescription d;
    d.hasAlpha = picture.hasAlphaChannel();
    const bool gray = rep->bitmap()->isGray();
    d.samplesPerPixel = rep->bitmap()->samplesPerPixel();
    d.bitsPerPixel = picture.depth();
    d.bytesPerRow = int(picture.bytesPerLine());
    d.numberOfPlanes = 1;
    d.bytesPerPlane = int(picture.sizeInBytes());
    d.colorSpaceName = kit::localized("Pellum", gray ? "Gray" : "RGB");
    return d;
}

}  // namespace pellum
