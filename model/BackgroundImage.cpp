/*
 * Fades a page's picture onto the page colour and paints the result. Two results are cached:
 * dissolvedImage_ for the screen and PostScript, at the picture's current size, and deviceSheet_
 * for a device that reports its own render scale. Changes of strength, zoom or print mode go
 * through getNewDissolveImage, which drops both caches before building the first again; draw makes
 * the second when it needs it. The canvas in gView_ supplies the page colour and the zoom, so it
 * has to be set before a rebuild that depends on them.
 */
#include "model/BackgroundImage.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/EPSImageRep.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(BackgroundImage, Image, 420)

Graphic* BackgroundImage::init() {
    Image::init();
    dissolve_ = TBGetDefaultFloatValue("TIFFLockedPercent");
    isTiled_ = true;
    return this;
}

void BackgroundImage::setUp() {
    Image::setUp();
    gFlags_ |= GFlags::locked;
    deselect();
}

// The canvas is stored directly, without the zoom scaling of setGraphicView. The origin is rounded
// down to whole units: a picture 201 wide on a page 612 wide lands at 205, not 205.5. Without a
// canvas the picture is not moved.
bool BackgroundImage::initFromFileIn(const std::string& path, GraphicCanvas* canvas, std::string* error) {
    if (!initWithFile(path, error)) return false;
    gView_ = canvas;
    setUp();
    if (canvas) {
        const kit::Rect page = canvas->bounds();
        moveTo({std::floor((page.size.width - bounds_.size.width) / 2),
                std::floor((page.size.height - bounds_.size.height) / 2)});
    }
    return true;
}

// Takes the picture to be at its size for zoom 1 and scales it to the canvas's zoom. gView_ is set
// first because the scaling rebuilds the dissolved copy, which reads the page colour from it.
void BackgroundImage::setGraphicView(GraphicCanvas* canvas) {
    const float z = canvas ? canvas->zoom() : 1;
    gView_ = canvas;
    if (z != 1) {
        const float one = 1;
        zoomGraphicToFrom(&z, &one);
    }
}

// Offers the undissolved picture as a substitute, but null when that very picture is the one that
// failed, so it never stands in for itself.
kit::Image* BackgroundImage::imageDidNotDrawInRect(kit::Image* picture, const kit::Rect& r) {
    (void)r;
    return picture == image_.get() ? nullptr : image_.get();
}

void BackgroundImage::setDissolve(float f) {
    if (f == dissolve_) return;
    dissolve_ = f;
    getNewDissolveImage();
}

void BackgroundImage::getNewDissolveImage() { getNewDissolveImage(gView_ ? gView_->bgColor() : nullptr); }

// Both caches are cleared before the early returns, so a missing picture or a failed lockFocus
// leaves no stale copy behind, and draw tries again next time. The count in builds_ includes such
// failed attempts.
void BackgroundImage::getNewDissolveImage(const kit::Color* color) {
    ++builds_;
    dissolvedImage_ = nullptr;
    deviceSheet_ = nullptr;
    if (!image_) return;
    const kit::Size size = image_->size();
    kit::Ref<RotImage> copy = kit::make<RotImage>(size);
    if (color) prepareCacheAlpha(copy.get(), true);
    if (!copy->lockFocus()) return;
    kit::PSContext& ctx = kit::currentContext();
    if (color) {
        // The colour has to be down before the picture, since the dissolve blends over what is
        // already there.
        ctx.setColor(color);
        ctx.rectfill(0, 0, size.width, size.height);
    }
    image_->dissolveToPoint({0, 0}, dissolve_);
    copy->unlockFocus();
    dissolvedImage_ = copy;
    getAlphalessRepOnly();
}

// Leaves the copy with a single bitmap representation. The bitmap is taken before the old
// representations are removed, and when there is none they stay as they are.
void BackgroundImage::getAlphalessRepOnly() {
    if (!dissolvedImage_) return;
    kit::Ref<kit::Bitmap> bitmap = dissolvedImage_->getBitmap(!inPrint_);
    if (!bitmap) return;
    dissolvedImage_->removeRepresentations();
    dissolvedImage_->addRepresentation(kit::make<kit::BitmapImageRep>(bitmap));
}

void BackgroundImage::getPrintMap() {
    // Set before the rebuild, because getAlphalessRepOnly reads it when it asks for the bitmap.
    inPrint_ = true;
    getNewDissolveImage();
}

void BackgroundImage::releasePrintMap() {
    inPrint_ = false;
    getNewDissolveImage();
}

kit::EPSImageRep* BackgroundImage::epsRep() const {
    if (!image_) return nullptr;
    kit::EPSImageRep* found = nullptr;
    for (const kit::Ref<kit::ImageRep>& rep : image_->representations())
        if (auto* eps = kit::cast<kit::EPSImageRep>(rep)) found = eps;
    return found;
}

// Answers false only for a frame under one unit in either direction or without a drawing context.
// A picture that cannot be rendered still counts as drawn.
bool BackgroundImage::draw() {
    if (bounds_.size.width < 1 || bounds_.size.height < 1) return false;
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return false;
    // At full strength there is nothing to fade, so EPS can go into PostScript output as it is,
    // without passing through a bitmap.
    if (dissolve_ == 1 && ctx->isWritingPostScript() && TBGetDefaultBoolValue("PrintBackground")) {
        if (kit::EPSImageRep* eps = epsRep()) {
            eps->drawInRect(bounds_);
            return true;
        }
    }
    if (const float deviceScale = deviceRenderScale(*ctx, AppServices::shared().zoom())) {
        // A printer or PDF page: the picture dissolved onto the page colour at the device's
        // resolution.
        if (deviceSheet_ && deviceSheetScale_ == deviceScale) {
            // The sheet stays valid while the device scale is the same; a change of strength, zoom
            // or print mode has already cleared it.
            ctx->compositeScaled(*deviceSheet_, bounds_.origin, deviceSheetPixel_);
            return true;
        }
        double pixelSize = 1;
        kit::Ref<kit::Bitmap> picture = renderingForDevice(deviceScale, &pixelSize);
        if (!picture) return true;
        QImage sheet(picture->image().size(), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(inPrint_ ? Qt::white : Qt::transparent);
        if (const kit::Color* color = gView_ ? gView_->bgColor() : nullptr) {
            kit::PainterContext fill(&sheet, 1.0, false);
            fill.setColor(color);
            fill.rectfill(0, 0, float(sheet.width()), float(sheet.height()));
            // Qt allows one active painter on an image at a time, so the fill ends before the
            // picture's painter starts.
            fill.end();
        }
        QPainter painter(&sheet);
        // setDissolve stores its value unchecked, so the strength is held to 0 to 1 here.
        painter.setOpacity(std::clamp(dissolve_, 0.0f, 1.0f));
        painter.drawImage(0, 0, picture->image());
        // Painting has to end before the image is moved into the bitmap.
        painter.end();
        deviceSheet_ = kit::make<kit::Bitmap>(std::move(sheet));
        deviceSheetScale_ = deviceScale;
        deviceSheetPixel_ = pixelSize;
        ctx->compositeScaled(*deviceSheet_, bounds_.origin, pixelSize);
        return true;
    }
    if (!dissolvedImage_) getNewDissolveImage();
    if (!dissolvedImage_) return true;
    if (ctx->isWritingPostScript()) {
        // At the page's size whatever the zoom of the screen copy.
        dissolvedImage_->drawInRect(bounds_);
    } else {
        // The copy already has the zoomed size, so only its origin is needed.
        dissolvedImage_->compositeToPoint(bounds_.origin);
    }
    return true;
}

void BackgroundImage::zoomGraphicToFrom(const float* newZoom, const float* oldZoom) {
    if (!newZoom || !oldZoom || *oldZoom == 0 || !image_) return;
    const kit::Size s = image_->size();
    image_->setSize({s.width * *newZoom / *oldZoom, s.height * *newZoom / *oldZoom});
    if (image_->isValid()) image_->rendering();
    getNewDissolveImage();
}

// Brings a zoomed picture back to its original size for the build and scales it up again
// afterwards. With an original width of 200 and a present width of 400 the ratio is 2, so it goes
// to 200 and then back to 400.
kit::Ref<RotImage> BackgroundImage::dissolvedImage(const kit::Color* color) {
    const float w = image_ ? image_->size().width : 0;
    const bool scaled = image_ && w != originalSize_.width && originalSize_.width != 0;
    const float ratio = scaled ? w / originalSize_.width : 1, one = 1;
    if (scaled) zoomGraphicToFrom(&one, &ratio);
    getNewDissolveImage(color);
    kit::Ref<RotImage> answer = dissolvedImage_;
    // The copy handed out may have another colour or size than the page needs. Clearing the field
    // makes draw build its own when the zoom step below does not.
    dissolvedImage_ = nullptr;
    if (scaled) zoomGraphicToFrom(&ratio, &one);
    return answer;
}

void BackgroundImage::encodeWithCoder(kit::Archiver& coder) const {
    // The inherited part comes first and then strength and tiling, the order in which
    // initWithCoder reads them.
    Image::encodeWithCoder(coder);
    coder.encode("fc", dissolve_, isTiled_);
}

void BackgroundImage::initWithCoder(kit::Unarchiver& coder) {
    Image::initWithCoder(coder);
    coder.decode("fc", &dissolve_, &isTiled_);
}

}  // namespace pellum
