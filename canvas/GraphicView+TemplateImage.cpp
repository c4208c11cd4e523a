// The page's background picture: loading, finding a moved file, removing, hiding and
// showing. Changes record no undo; they mark the document edited.
#include <cstdio>

#include "canvas/GraphicView.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/BackgroundImage.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

// Keeps the background picture in templateImage_, its path in templateImagePath_, and the flags
// that tell whether there is one and whether it shows. A first load changes these only once a
// picture has been read, so a failure leaves the old one standing. Reloading a known path instead
// asks the user for another file when it fails, and drops the picture if none is given. Files
// ending in .pellumImage are rendered to a bitmap first; others are read directly.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string filled(const char* key, const std::string& path) {
    // The localized text serves as the format, so a translation has to keep its single %s. Longer
    // results are cut to 4095 bytes.
    char text[4096];
    std::snprintf(text, sizeof text, kit::localized("tamberLib", key).c_str(), path.c_str());
    return text;
}

// The open panel for background pictures; the chosen file or "".
std::string chooseBackgroundFile() {
    kit::Ref<kit::OpenPanel> panel = kit::OpenPanel::openPanel();
    panel->setTitle(kit::localized("tamberLib", "Open Background Image"));
    panel->setAllowedFileTypes({"tiff", "tif", "jpg", "jpeg", "gif", "png", "bmp", "eps", "epsi", "ps", "pellumImage"});
    if (panel->runModal() != kit::AlertDefaultReturn) return {};
    return panel->filename();
}

}  // namespace

// Returns null when the file gives no graphic, the drawing is empty or the bitmap is refused;
// initTemplateFromFile then tries the same path as an ordinary picture.
kit::Ref<Graphic> GraphicView::imageFromPellumFile(const std::string& path) {
    kit::Ref<Graphic> g = graphicFromFile(path);
    if (!g) return nullptr;
    QImage picture;
    cacheListIntoWithTransparentBackground({g}, picture, false);
    if (picture.isNull()) return nullptr;
    // Divides the pixel size by the zoom and rounds up: at zoom 2, 301 pixels become ceil(150.5) =
    // 151.
    if (zoom_ != 1) picture = picture.scaled(int(std::ceil(picture.width() / zoom_)), int(std::ceil(picture.height() / zoom_)));
    kit::Ref<kit::Image> rendered = kit::make<kit::Image>();
    rendered->addRepresentation(kit::make<kit::BitmapImageRep>(kit::make<kit::Bitmap>(std::move(picture))));
    kit::Ref<BackgroundImage> image = kit::make<BackgroundImage>();
    image->init();
    if (!image->doInitFromImage(rendered.get())) return nullptr;
    image->setUp();
    image->setGraphicView(this);
    return image;
}

bool GraphicView::initTemplateFromFile(const std::string& path) {
    kit::Ref<Graphic> made;
    // A rendered own picture follows the zoom already (setGraphicView).
    if (endsWith(path, ".pellumImage")) made = imageFromPellumFile(path);
    const bool zoomed = bool(made);
    std::string why;
    if (!made) {
        kit::Ref<BackgroundImage> image = kit::make<BackgroundImage>();
        image->init();
        if (image->initFromFileIn(path, this, &why)) made = image;
    }
    if (!made) {
        // The previous picture and path stay as they were.
        kit::runAlert(kit::localized("tamberLib", "Background Image"),
                      filled("Could not load background image file '%s'.", path) + (why.empty() ? "" : " (" + why + ")"),
                      kit::localized("tamberLib", "OK"));
        return false;
    }
    templateImage_ = made;
    templateImagePath_ = path;
    hasImage_ = imageVisible_ = true;
    // Only a picture read by initFromFileIn is taken from scale 1 to the current zoom here; a
    // rendered one would be scaled twice.
    if (zoom_ != 1 && !zoomed) {
        const float one = 1;
        made->zoomGraphicToFrom(&zoom_, &one);
    }
    cache(bounds());
    flushWindow();
    dirty();
    return true;
}

void GraphicView::loadTemplateImage(kit::Object* sender) {
    (void)sender;
    const std::string path = chooseBackgroundFile();
    if (path.empty()) return;
    initTemplateFromFile(path);
    updateInspector();
}

bool GraphicView::reinitTemplateFromFile(const std::string& path) {
    kit::Ref<BackgroundImage> image = kit::make<BackgroundImage>();
    image->init();
    if (image->initFromFileIn(path, this)) {
        templateImage_ = image;
        templateImagePath_ = path;
        // imageVisible_ is left alone, unlike in a first load, so a hidden picture stays hidden.
        hasImage_ = true;
        if (zoom_ != 1) {
            const float one = 1;
            image->zoomGraphicToFrom(&zoom_, &one);
        }
        return true;
    }
    const int answer = kit::runAlert(kit::localized("tamberLib", "Background Image"),
                                     filled("Could not find background image file '%s'. Do you wish to find it?.", path),
                                     kit::localized("tamberLib", "Find..."), kit::localized("tamberLib", "Cancel"));
    // findTemplate calls back into this method with the chosen file, so the question comes again
    // until a file loads or the user cancels, which unlinks the picture.
    if (answer != kit::AlertDefaultReturn || !findTemplate(path)) unlinkTemplate();
    return true;
}

bool GraphicView::findTemplate(const std::string& path) {
    (void)path;
    const std::string chosen = chooseBackgroundFile();
    if (chosen.empty()) return false;
    templateImagePath_ = chosen;
    reinitTemplateFromFile(chosen);
    return true;
}

// Marks the document edited but does not redraw; removeTemplateImage adds the redraw and the
// inspector update.
void GraphicView::unlinkTemplate() {
    hasImage_ = imageVisible_ = false;
    templateImagePath_.clear();
    templateImage_ = nullptr;
    dirty();
}

void GraphicView::removeTemplateImage(kit::Object* sender) {
    (void)sender;
    unlinkTemplate();
    cache(bounds());
    flushWindow();
    updateInspector();
}

// Only the flag flips: picture and path stay, so showing it again needs no file.
void GraphicView::hideShowBgImage(kit::Object* sender) {
    (void)sender;
    imageVisible_ = !imageVisible_;
    cache(bounds());
    flushWindow();
    dirty();
}

// Null when there is no picture or it is of another class.
DissolveAttributes* GraphicViewTamberDesign::backgroundImage() const {
    return dynamic_cast<BackgroundImage*>(templateImage_.get());
}

}  // namespace pellum
