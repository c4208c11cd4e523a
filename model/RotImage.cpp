/*
 * Loads pictures by two routes: ordinary data goes to the base image class, while the program's
 * own graphics are first converted to PostScript by the canvas services and added as an EPS
 * representation. At drawing time the delegate may set a transformation before a representation is
 * rendered.
 */
#include "model/RotImage.h"

#include "model/CanvasServices.h"
#include "platform/graphics/EPSImageRep.h"
#include "platform/graphics/PSContext.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(RotImage, kit::Image, 1)

RotImage::RotImage() {
    setScalesWhenResized(true);
    setDataRetained(true);
}

RotImage::RotImage(kit::Size size) : kit::Image(size) {
    setScalesWhenResized(true);
    setDataRetained(true);
}

kit::Ref<RotImage> RotImage::imageWithImage(const kit::Image* picture) {
    kit::Ref<RotImage> image = kit::make<RotImage>();
    if (picture) {
        image->addRepresentations(picture->representations());
        // The size is set explicitly after the representations are added, so the copy takes the
        // source's size rather than one of theirs.
        image->setSize(picture->size());
    }
    return image;
}

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test comes first, since the subtraction would wrap around for a string shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool RotImage::addPostScript(const std::optional<kit::Bytes>& ps, std::string* error) {
    // No PostScript means the conversion failed or had nothing to give; error keeps whatever the
    // conversion wrote.
    if (!ps) return false;
    kit::Ref<kit::EPSImageRep> rep = kit::EPSImageRep::imageRepWithData(*ps, error);
    if (!rep) return false;
    addRepresentation(rep);
    return true;
}

bool RotImage::initWithContentsOfFile(const std::string& path, std::string* error) {
    // The match is case-sensitive and looks at the name alone, not the contents.
    if (!endsWith(path, ".pellumImage")) return kit::Image::initWithContentsOfFile(path, error);
    return addPostScript(CanvasServices::shared().postScriptForImageFile(path, error), error);
}

bool RotImage::initWithPasteboardData(const std::string& type, const kit::Bytes& data, std::string* error) {
    if (type != CanvasServices::shared().VellixPBType()) return initWithData(data, error);
    return addPostScript(CanvasServices::shared().postScriptForGraphicsListData(data, error), error);
}

bool RotImage::drawRepresentationInRect(kit::ImageRep* rep, const kit::Rect& r) {
    if (!rep || rep->isCachedRep()) return false;
    // A rendering starts transparent; the owner's transformation comes next.
    if (delegate()) delegate()->doCTM();
    return rep->drawInRect(r);
}

kit::Ref<kit::Image> RotImage::copyImage() const {
    // Making a RotImage keeps this class's drawing and loading in the copy, which a plain base
    // image would lose.
    kit::Ref<RotImage> copy = kit::make<RotImage>();
    copyInto(*copy);
    return copy;
}

}  // namespace pellum
