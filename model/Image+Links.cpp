// Linked images: icons, link buttons, clicks that open the source, pictures read from the
// source when only the link was stored, and the search for a lost source.
#include <cmath>
#include <cstdio>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/Image.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"

namespace pellum {

// The icon flag lets handleEventAtInView open the source on a plain double-click; other linked
// images need Control as well.
bool Image::initFromIcon(const kit::Image* icon) {
    if (!initWithImage(icon)) return false;
    setFlag(IFlags::amIcon, true);
    return true;
}

// Fails when the named picture is missing. The flag is set last, and from then on setLink turns
// off updates for the link and a plain click is tracked like a button.
bool Image::initWithLinkButton() {
    kit::Image* button = kit::Image::imageNamed("NSLinkButton");
    if (!button || !initWithImage(button)) return false;
    amLinkButton_ = true;
    return true;
}

// One image serves all link buttons and is resized on each call, so the result keeps its size only
// until the next call. The static reference owns it.
kit::Image* Image::highlightedLinkButtonImage(kit::Size size) {
    static kit::Ref<RotImage> shared;
    if (!shared) shared = RotImage::imageWithImage(kit::Image::imageNamed("NSHighlightedLinkButton"));
    shared->setSize(size);
    return shared.get();
}

// Reads the picture from the source only when the link alone was stored and no picture is held
// yet. The bounds are saved first and put back afterwards, so the picture takes the frame the
// graphic already had. A null link also ends link-only storage.
void Image::setLink(DataLink* l) {
    link_ = kit::Ref<DataLink>(l);
    mightBeLinked_ = true;
    if (amLinkButton_ && l) l->setUpdateMode(DataLink::UpdateNever);
    if (!l) dontCopyLinkLocally_ = false;
    if (!dontCopyLinkLocally_ || image_ || !l) return;
    const kit::Rect kept = bounds_;
    const std::string path = l->sourceFilename();
    std::string error;
    bool read = false;
    if (!path.empty()) {
        kit::Ref<RotImage> picture = kit::make<RotImage>();
        if (picture->initWithContentsOfFile(path, &error) && checkImage(picture.get(), &error)) {
            image_ = picture;
            setUp();
            read = true;
        }
    }
    if (!read) {
        // findLinkedFile sets the new link, which reads the picture.
        if (findLinkedFile(path) && image_) return;
        // Remembers the path, whose last part drawPlaceholder shows in place of the picture.
        missingSource_ = true;
        missingPath_ = path;
        bounds_ = kept;
        recalcOuterBounds();
        return;
    }
    missingSource_ = false;
    missingPath_.clear();
    bounds_ = kept;
    recalcOuterBounds();
    image_->recache();
}

// Returns true only once a new link is in place; cancelling the alert or the panel leaves the old
// link untouched. A chosen file that cannot be read leads back here through setLink, with the
// question asked for that file.
bool Image::findLinkedFile(const std::string& path) {
    std::fprintf(stderr, "Could not locate file %s\n", path.c_str());
    if (path.empty() || !link_) return false;
    char message[2048];
    // A translation must keep exactly one %s. A message too long for the buffer is cut off, not
    // overrun.
    std::snprintf(message, sizeof message, kit::localized("Pellum", "Source Image File %s. Try to find it?").c_str(),
                  path.c_str());
    const int answer = kit::runAlert(kit::localized("Pellum", "Linked Image"), message,
                                     kit::localized("tamberLib", "OK"), kit::localized("tamberLib", "Cancel"));
    if (answer != kit::AlertDefaultReturn) return false;
    kit::Ref<kit::OpenPanel> panel = kit::OpenPanel::openPanel();
    panel->setTitle(kit::localized("Pellum", "Find Image Source"));
    if (panel->runModal() != kit::AlertDefaultReturn || panel->filename().empty()) return false;
    LinkManager* manager = link_->manager();
    if (!manager) return false;
    kit::Ref<DataLink> fresh = manager->linkToFile(panel->filename());
    if (!fresh || !manager->addLinkAt(fresh.get(), *selection()) || !link_) return false;
    // The reference keeps the old link alive while setLink replaces it, so that it can be broken
    // after the new one is set.
    kit::Ref<DataLink> old = link_;
    setLink(fresh.get());
    old->breakLink();
    return true;
}

bool Image::handleEventAtInView(const kit::Event& event, kit::Point p, GraphicCanvas* view) {
    if (!kit::mouseInRect(p, bounds_, false)) return Graphic::handleEventAtInView(event, p, view);
    // A selected button, or a click with a modifier key, is handled as for an ordinary graphic, so
    // the button can still be selected and edited.
    if (amLinkButton_ && !isSelected() && !event.shift() && !event.control() && !event.alternate()) {
        trackLinkButtonAtInView(event, p, view);
        return true;
    }
    if (link_ && event.clickCount >= 2 && (amIcon() || event.control())) {
        kit::View* v = view ? view->canvasView() : nullptr;
        // Takes the mouse-up that ends the double-click out of the queue before the source opens.
        if (kit::Window* w = v ? v->window() : nullptr) w->nextEvent(kit::LeftMouseUpMask, 0.0);
        link_->openSource();
        return true;
    }
    return Graphic::handleEventAtInView(event, p, view);
}

Image* Image::trackLinkButtonAtInView(const kit::Event& event, kit::Point p, GraphicCanvas* view) {
    (void)event;
    (void)p;
    kit::View* v = view ? view->canvasView() : nullptr;
    kit::Window* window = v ? v->window() : nullptr;
    // Holds the normal picture while image_ points to the highlighted one; it must be put back
    // before returning.
    kit::Ref<RotImage> saved = image_;
    kit::Ref<RotImage> hi(static_cast<RotImage*>(highlightedLinkButtonImage(bounds_.size)));
    auto show = [&](const kit::Ref<RotImage>& picture) {
        image_ = picture;
        if (v && v->lockFocus()) {
            draw();
            v->unlockFocus();
        }
        if (window) window->flushWindow();
    };
    show(hi);
    bool up = false;
    // Follows the mouse until the button is released, redrawing only when the pointer crosses the
    // edge. With no window the loop is skipped and the button counts as pressed.
    while (window && !up) {
        std::optional<kit::Event> next = window->nextEvent(kit::LeftMouseDraggedMask | kit::LeftMouseUpMask);
        if (!next) break;
        up = next->type == kit::EventType::LeftMouseUp;
        const kit::Point q = v->convertPointFromView(next->location, nullptr);
        const kit::Ref<RotImage>& wanted = kit::mouseInRect(q, bounds_, false) ? hi : saved;
        if (wanted.get() != image_.get()) show(wanted);
    }
    // The picture last shown tells whether the pointer was inside, so this must be read before the
    // normal one is restored.
    const bool inside = image_.get() == hi.get();
    if (inside && link_) link_->openSource();
    show(saved);
    return this;
}

void Image::drawPlaceholder() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    const kit::Rect r = bounds_;
    ctx->gsave();
    ctx->setgray(0.5f);
    // In PostScript a width of 0 means the thinnest line the device can draw, at any zoom.
    ctx->setlinewidth(0);
    ctx->rectstroke(r.origin.x, r.origin.y, r.size.width, r.size.height);
    ctx->newpath();
    ctx->moveto(r.minX(), r.minY());
    ctx->lineto(r.maxX(), r.maxY());
    ctx->moveto(r.minX(), r.maxY());
    ctx->lineto(r.maxX(), r.minY());
    ctx->stroke();
    // Clips only after the frame and diagonals are stroked, so a long name is cut at the edge but
    // the frame is not; grestore lifts the clip.
    ctx->rectclip(r.origin.x, r.origin.y, r.size.width, r.size.height);
    ctx->setgray(0);
    ctx->selectfont("Helvetica", 10);
    const std::size_t slash = missingPath_.rfind('/');
    const std::string name = slash == std::string::npos ? missingPath_ : missingPath_.substr(slash + 1);
    // Starts the text 3 units in from the left, with its baseline 3 below the middle: for y = 100
    // and height 40 that is 117.
    ctx->moveto(r.origin.x + 3, r.origin.y + r.size.height / 2 - 3);
    ctx->show(name);
    ctx->grestore();
}

}  // namespace pellum
