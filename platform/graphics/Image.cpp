/*
 * Turns picture data into representations and draws the first of them, directly or through a
 * bitmap that is cached until the size or the representations change. Loading picks a reader by
 * looking at the data, and addRepresentation then stores the result and drops the cached bitmap.
 * Compositing, dissolving, locking focus and getBitmap start from rendering(), which draws through
 * renderRepresentation and so through the overridable drawRepresentationInRect, with the delegate
 * as fallback. A context that writes PostScript bypasses the bitmap and gets the representation
 * itself. renderingScale_ belongs to the cached bitmap and has to be read after rendering() has
 * run.
 */
#include "platform/graphics/Image.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/EPSImageRep.h"
#include "platform/graphics/PainterContext.h"

namespace kit {

// Registered as "KitImage": archives name the image graphic of a page "Image".
::kit::Class& Image::classObject() {
    static ::kit::Class c("KitImage", &Object::classObject(), 1, &::kit::detail::makeInstance<Image>, true);
    return c;
}
::kit::Class* Image::isa() const { return &Image::classObject(); }
namespace {
// Calling classObject during static initialisation constructs the class object even if no other
// code has used Image yet.
[[maybe_unused]] const bool registeredKitImage = (static_cast<void>(Image::classObject()), true);
}

// Unlocking puts the earlier context back before focus_ is destroyed, so the current context is
// not left pointing into a dead image. unlockFocus clears focus_, which ends the loop.
Image::~Image() {
    while (focus_) unlockFocus();
}

std::vector<Ref<ImageRep>> Image::imageRepsWithData(const Bytes& data, std::string* error) {
    Ref<ImageRep> rep;
    if (EPSImageRep::looksLikePostScript(data))
        rep = EPSImageRep::imageRepWithData(data, error);
    else
        rep = BitmapImageRep::imageRepWithData(data, error);
    // A failed read gives an empty vector rather than one holding null, because the initialisers
    // test only empty().
    if (!rep) return {};
    return {rep};
}

std::vector<Ref<ImageRep>> Image::imageRepsWithContentsOfFile(const std::string& path, std::string* error) {
    std::optional<Bytes> data = readImageFile(path, error);
    if (!data) return {};
    return imageRepsWithData(*data, error);
}

// Representations are appended, so an image that already has some goes on drawing its earlier
// first one. On failure the image is left as it was.
bool Image::initWithContentsOfFile(const std::string& path, std::string* error) {
    std::vector<Ref<ImageRep>> reps = imageRepsWithContentsOfFile(path, error);
    if (reps.empty()) return false;
    addRepresentations(reps);
    return true;
}

bool Image::initWithData(const Bytes& data, std::string* error) {
    std::vector<Ref<ImageRep>> reps = imageRepsWithData(data, error);
    if (reps.empty()) return false;
    addRepresentations(reps);
    return true;
}

namespace {

// The link button: a small framed arrow pointing up and right, drawn by us.
Ref<Image> makeLinkButton(bool highlighted) {
    QImage img(18, 14, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(highlighted ? QColor(90, 90, 90) : QColor(235, 235, 235));
        // The half-unit inset centres the one-unit pen on pixel centres: the frame runs from 0.5
        // to 17.5, so its stroke covers 0 to 18 exactly, the full width.
        p.drawRoundedRect(QRectF(0.5, 0.5, 17, 13), 3, 3);
        QColor ink = highlighted ? Qt::white : QColor(30, 30, 30);
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(5, 10), QPointF(12, 4));
        QPainterPath head;
        head.moveTo(13.5, 3);
        head.lineTo(8.5, 3.5);
        head.lineTo(13, 8);
        head.closeSubpath();
        p.setBrush(ink);
        p.drawPath(head);
    }
    Ref<Image> image = make<Image>(Size{18, 14});
    // The inner block has ended the painter by now; the image must not be moved while a painter is
    // still active on it.
    image->addRepresentation(make<BitmapImageRep>(make<Bitmap>(std::move(img))));
    return image;
}

}  // namespace

// The map owns the pictures, so the returned pointer stays valid without the caller holding a
// reference. Each known name is drawn once, on first request; unknown names are not stored.
Image* Image::imageNamed(std::string_view name) {
    static std::map<std::string, Ref<Image>, std::less<>> named;
    if (auto it = named.find(name); it != named.end()) return it->second.get();
    Ref<Image> image;
    if (name == "NSLinkButton") image = makeLinkButton(false);
    else if (name == "NSHighlightedLinkButton") image = makeLinkButton(true);
    if (!image) return nullptr;
    return (named[std::string(name)] = image).get();
}

void Image::addRepresentation(Ref<ImageRep> rep) {
    if (!rep) return;
    // Has to come before rep is moved away. The natural size is taken only while neither side is
    // set: the link button, made with 18 x 14, keeps that size.
    if (size_.width <= 0 && size_.height <= 0) size_ = rep->size();
    reps_.push_back(std::move(rep));
    recache();
}

void Image::addRepresentations(const std::vector<Ref<ImageRep>>& reps) {
    for (const Ref<ImageRep>& r : reps) addRepresentation(r);
}

void Image::setSize(Size s) {
    // Returning early for an unchanged size keeps the rendering, including whatever was drawn on
    // it under lockFocus.
    if (s.width == size_.width && s.height == size_.height) return;
    size_ = s;
    recache();
}

bool Image::isValid() const {
    return !reps_.empty() && size_.width > 0 && size_.height > 0;
}

bool Image::drawRepresentationInRect(ImageRep* rep, const Rect& r) {
    if (!rep) return false;
    return rep->drawInRect(r);
}

// The substitute is drawn with its representation's own drawInRect, so its delegate is not asked
// in turn and two images cannot send each other round in a loop. A null rep also reaches the
// delegate. error_ keeps the first failure even when the substitute draws.
bool Image::renderRepresentation(ImageRep* rep, const Rect& r) {
    if (drawRepresentationInRect(rep, r)) return true;
    if (rep && !rep->lastError().empty()) error_ = rep->lastError();
    if (delegate_) {
        if (Image* other = delegate_->imageDidNotDrawInRect(this, r); other && other != this && other->bestRepresentation())
            return other->bestRepresentation()->drawInRect(r);
    }
    return false;
}

Bitmap* Image::rendering() {
    if (rendering_) return rendering_.get();
    // The small allowance absorbs float noise before rounding up: 100.00005 gives 100 pixels,
    // while 99.5 still gives 100.
    double w = std::ceil(size_.width - 1e-4), h = std::ceil(size_.height - 1e-4);
    // Written as negated comparisons so that NaN is refused too.
    if (!(w >= 1) || !(h >= 1) || !std::isfinite(w * h)) {
        error_ = "the picture has an impossible size";
        return nullptr;
    }
    // Past the limit: the finest scale within it, composited scaled up.
    double scale = 1;
    // Capped before the cast, because converting a double beyond the range of the integer type is
    // undefined.
    if (!isAcceptableImageSize(std::uint64_t(std::min(w, 1e12)), std::uint64_t(std::min(h, 1e12)))) {
        // The factor 0.999 leaves room for rounding up afterwards. For 40000 x 1000 the side limit
        // decides: 32768 / 40000 = 0.8192, times 0.999 is about 0.8184, which gives 32736 x 819
        // pixels.
        scale = std::min({std::sqrt(double(kMaxImagePixels) / (w * h)), kMaxImageSide / w, kMaxImageSide / h}) * 0.999;
        w = std::ceil(size_.width * scale - 1e-4);
        h = std::ceil(size_.height * scale - 1e-4);
        // Needed again for very thin pictures: 1000000000 x 1 scales to a height that rounds to 0.
        if (!(w >= 1) || !(h >= 1) || !isAcceptableImageSize(std::uint64_t(w), std::uint64_t(h))) {
            error_ = "the picture has an impossible size";
            return nullptr;
        }
    }
    Ref<Bitmap> bitmap = make<Bitmap>(int(w), int(h), true);
    if (ImageRep* rep = bestRepresentation()) {
        PainterContext ctx(&bitmap->image(), 1.0, false);
        // Representations draw into the current context, so the bitmap's context has to be current
        // while they do.
        ScopedContext scoped(&ctx);
        ctx.gsave();
        if (scale != 1) ctx.scale(float(scale), float(scale));
        // The rectangle is the bitmap's extent in user units, not size_, so a width of 99.5 is
        // stretched over all 100 pixels and leaves no partly covered edge.
        bool ok = renderRepresentation(rep, Rect(0, 0, float(w / scale), float(h / scale)));
        ctx.grestore();
        ctx.end();
        // Nothing is cached after a failure, so the next call tries again. An image without
        // representations does not come here and gets a blank bitmap.
        if (!ok) return nullptr;
    }
    rendering_ = bitmap;
    renderingScale_ = scale;
    return rendering_.get();
}

bool Image::lockFocus() {
    if (!rendering_ && !rendering()) {
        // Reached when rendering() gave nothing, for instance because the representation failed to
        // draw. A blank bitmap is made at scale 1 only, so sizes past the limit are refused here.
        const double w = std::ceil(size_.width - 1e-4), h = std::ceil(size_.height - 1e-4);
        if (!(w >= 1) || !(h >= 1) || !isAcceptableImageSize(std::uint64_t(w), std::uint64_t(h))) return false;
        rendering_ = make<Bitmap>(int(w), int(h), true);
        renderingScale_ = 1;
    }
    // Has to precede the saving of the current context below; otherwise this image's own old
    // context would be saved and later restored after its destruction.
    if (focus_) unlockFocus();
    focus_ = std::make_unique<PainterContext>(&rendering_->image(), renderingScale_, false);
    previousContexts_.push_back(PSContext::current());
    PSContext::setCurrent(focus_.get());
    return true;
}

void Image::unlockFocus() {
    if (!focus_) return;
    focus_->end();
    // The saved context becomes current before focus_ is released. Calls without a matching
    // lockFocus return above and change nothing.
    PSContext::setCurrent(previousContexts_.empty() ? nullptr : previousContexts_.back());
    if (!previousContexts_.empty()) previousContexts_.pop_back();
    focus_.reset();
}

void Image::compositeToPoint(Point p, CompositeOperation op) {
    (void)op;
    PSContext& ctx = currentContext();
    if (ctx.isWritingPostScript()) {
        ctx.gsave();
        // Moves the origin to p, so the representation can be drawn at (0, 0) and is not reduced
        // to pixels.
        ctx.translate(p.x, p.y);
        renderRepresentation(bestRepresentation(), Rect(0, 0, size_.width, size_.height));
        ctx.grestore();
        return;
    }
    // rendering() runs first and sets the scale used here. A bitmap made at 0.5 pixels per unit is
    // enlarged by 2.
    if (Bitmap* bitmap = rendering()) ctx.compositeScaled(*bitmap, p, 1 / renderingScale_);
}

void Image::dissolveToPoint(Point p, float fraction) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    PSContext& ctx = currentContext();
    if (ctx.isWritingPostScript()) {
        // In PostScript output the picture is drawn in full; fraction has no effect there.
        compositeToPoint(p);
        return;
    }
    Bitmap* bitmap = rendering();
    if (!bitmap) return;
    QImage faded(bitmap->image().size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    {
        // Painting on a transparent copy scales colour and alpha together and leaves the cached
        // rendering unchanged: at 0.25 an opaque pixel keeps about a quarter of its alpha.
        QPainter painter(&faded);
        painter.setOpacity(fraction);
        painter.drawImage(0, 0, bitmap->image());
    }
    ctx.compositeScaled(Bitmap(std::move(faded)), p, 1 / renderingScale_);
}

bool Image::drawInRect(const Rect& r) { return renderRepresentation(bestRepresentation(), r); }

Ref<Bitmap> Image::getBitmap(bool alpha) {
    Bitmap* bitmap = rendering();
    if (!bitmap) return nullptr;
    if (alpha) return make<Bitmap>(bitmap->image().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // This format has no alpha, so transparent parts need a background; they come out white.
    QImage flat(bitmap->image().size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, bitmap->image());
    painter.end();
    return make<Bitmap>(std::move(flat));
}

// Representations are shared by reference, so changing one shows in both images. The target's own
// rendering is not touched; copyImage passes a new image, which has none.
void Image::copyInto(Image& other) const {
    other.reps_ = reps_;
    other.size_ = size_;
    other.scales_ = scales_;
    other.retained_ = retained_;
}

Ref<Image> Image::copyImage() const {
    // Makes a plain Image, so a subclass that wants its own class back overrides this and calls
    // copyInto on its own object.
    Ref<Image> copy = make<Image>();
    copyInto(*copy);
    return copy;
}

// Size, flags, count and then the representations: initWithCoder reads them in this same order, so
// the two must change together.
void Image::encodeWithCoder(Archiver& coder) const {
    coder.encodeSize(size_);
    coder.encode("cci", scales_, retained_, int(reps_.size()));
    for (const Ref<ImageRep>& rep : reps_) coder.encodeObject(rep);
}

void Image::initWithCoder(Unarchiver& coder) {
    size_ = coder.decodeSize();
    // The negated tests also catch NaN, which would pass a plain check for values below zero.
    if (!(size_.width >= 0) || !(size_.height >= 0) || size_.width > kMaxImageSide || size_.height > kMaxImageSide)
        coder.fail("impossible picture size in archive");
    int n = 0;
    coder.decode("cci", &scales_, &retained_, &n);
    if (n < 0) coder.fail("negative representation count");
    coder.checkCount(std::size_t(n));
    reps_.clear();
    for (int i = 0; i < n; ++i) {
        Ref<ImageRep> rep = coder.decodeObjectOfClass<ImageRep>();
        // Null objects are dropped, so fewer than n representations may remain.
        if (rep) reps_.push_back(rep);
    }
}

}  // namespace kit
