// Files placed on the page: pictures, the program's graphics-list files, rich text, and
// PostScript files that carry the program's graphics in a block.
#include "canvas/GraphicView.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/Image.h"
#include "model/CanvasServices.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/BitmapImageRep.h"
#include "paths/VXGraphic.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <algorithm>
#include <cctype>
#include <filesystem>

namespace pellum {

// Turns files into graphics for the page, choosing the reader by extension, and places them there,
// with a data link if one is wanted. loadFileExtensionDoLinkAt drives the work: with a link
// manager it goes through linkedGraphicForFile, which asks the user how the link is to look, and
// otherwise through graphicForFile, which picks the reader. The graphic and its link are made
// first, then the graphic is placed, and the link is registered last. A failed step gives a null
// graphic or false, with the reason in the error string when the caller passed one.
const std::vector<std::string>& GraphicView::imageFileTypes() {
    static const std::vector<std::string> types = [] {
        // Our own readers first, then whatever else Qt reads.
        std::vector<std::string> t{"tiff", "tif", "jpg", "jpeg", "gif", "eps", "epsi", "ps"};
        // What Qt reads depends on the plugins present at run time, so the list can differ between
        // machines. Names already listed, such as jpg, are not added twice.
        for (const QByteArray& f : QImageReader::supportedImageFormats()) {
            std::string name = f.toStdString();
            if (std::find(t.begin(), t.end(), name) == t.end()) t.push_back(name);
        }
        return t;
    }();
    return types;
}

// Asks the MIME database rather than the extension. inherits also accepts types derived from
// text/plain, so a C source file counts as plain text.
bool GraphicView::isPlainTextFile(const std::string& path) {
    return QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).inherits("text/plain");
}

namespace {

std::string lowerCase(std::string s) {
    // The cast matters: where char is signed, a byte above 127 is negative, and std::tolower is
    // undefined for such a value.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Extensions are compared without case: PHOTO.JPG is a JPEG.
bool GraphicView::isImageFileType(const std::string& extension) {
    const auto& types = imageFileTypes();
    // The list holds extensions without the dot, so jpg is found and .jpg is not.
    return std::find(types.begin(), types.end(), lowerCase(extension)) != types.end();
}

bool GraphicView::isImageFile(const std::string& path) {
    // extension() keeps the dot: photo.JPG gives .JPG, which is cut to JPG before the list is
    // asked. A name without an extension gives an empty string and is looked up as that.
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    return isImageFileType(ext);
}

// The plain way to read a picture; the GraphicViewTamberDesign version falls back to it when a
// PostScript file carries no graphics of the program.
kit::Ref<Graphic> GraphicView::graphicForImageFileIsLink(const std::string& path, bool isLink, std::string* error) {
    (void)isLink;  // a link shows the same picture
    kit::Ref<Image> image = kit::make<Image>();
    if (!image->initWithFile(path, error)) return nullptr;
    return image;
}

kit::Ref<Graphic> GraphicViewTamberDesign::graphicForImageFileIsLink(const std::string& path, bool isLink,
                                                                     std::string* error) {
    // Here the dot stays on, so the comparisons below are with .ps and .eps.
    const std::string ext = lowerCase(std::filesystem::path(path).extension().string());
    // The embedded graphics are tried first, because they come in as graphics of the program and
    // not as one picture. A null result is no failure: the file is then read as an ordinary
    // picture, and an error text can come from that reading alone.
    if (ext == ".ps" || ext == ".eps")
        if (kit::Ref<Graphic> g = graphicForEmbeddedFile(path)) return g;
    return GraphicView::graphicForImageFileIsLink(path, isLink, error);
}

// The first branch that fits the extension decides. pellumImage, VXimage and rtf must match letter
// for letter, while picture extensions are compared without case. An extension that fits no branch
// gives null and a reason.
kit::Ref<Graphic> GraphicView::graphicForFile(const std::string& path, const std::string& extension, bool isLink,
                                              std::string* error) {
    if (extension == "pellumImage") {
        kit::Ref<Graphic> g = graphicFromFile(path);
        if (!g && error) *error = "it holds no graphics that can be read";
        return g;
    }
    if (extension == "VXimage") return graphicForVellixImageFileAt(path, {0, 0}, error);
    if (extension == "rtf") {
        kit::Ref<TextGraphic> text = kit::make<TextGraphic>();
        // The reader always gets a string of its own to write to, so the caller may pass a null
        // error, and an empty reason is replaced by a general one.
        std::string why;
        if (!text->initWithContentsOfFileIn(path, this, &why)) {
            if (error) *error = why.empty() ? "the file cannot be read" : why;
            return nullptr;
        }
        return text;
    }
    if (isImageFileType(extension)) {
        kit::Ref<Graphic> g = graphicForImageFileIsLink(path, isLink, error);
        // A picture is read at scale 1 and has to be brought to the page's present zoom. The cast
        // leaves out whatever else the call may return, such as graphics taken from a PostScript
        // block.
        if (g && zoom_ != 1 && dynamic_cast<Image*>(g.get())) {
            const float one = 1;
            g->zoomGraphicToFrom(&zoom_, &one);
        }
        return g;
    }
    if (error) *error = "Pellum does not import files of this kind";
    return nullptr;
}

namespace {

// The file's icon as the desktop shows it.
kit::Ref<kit::Image> fileIcon(const std::string& path) {
    QIcon icon = QFileIconProvider().icon(QFileInfo(QString::fromStdString(path)));
    // 48 by 48 is a request: the pixmap may come back in another size, so the image below takes
    // its size from the picture itself.
    QImage picture = icon.pixmap(48, 48).toImage();
    // An icon without a picture gives null, which linkedGraphicForFile reports as a file that has
    // no icon.
    if (picture.isNull()) return nullptr;
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    kit::Ref<kit::Image> image = kit::make<kit::Image>(kit::Size{float(picture.width()), float(picture.height())});
    image->addRepresentation(kit::make<kit::BitmapImageRep>(kit::make<kit::Bitmap>(picture)));
    return image;
}

// Nothing stands for an alert that ended without one of its buttons; linkedGraphicForFile turns it
// into the reason "cancelled".
enum class LinkShows { Contents, Icon, Button, Nothing };

// How a linked file is to appear; files the program cannot read show as an icon or button.
LinkShows askHowLinkShows(bool readable) {
    if (readable) {
        int answer = kit::runAlert("",
                                   kit::localized("Pellum", "Do you want the contents of this file to appear in Pellum, or would "
                                                            "you like to create only a link to this data, in which case, do you "
                                                            "want the link to appear as a Link Button or as the icon of the file?"),
                                   kit::localized("Pellum", "File Contents"), kit::localized("Pellum", "File Icon"),
                                   kit::localized("Pellum", "Link Button"));
        if (answer == kit::AlertDefaultReturn) return LinkShows::Contents;
        if (answer == kit::AlertAlternateReturn) return LinkShows::Icon;
        if (answer == kit::AlertOtherReturn) return LinkShows::Button;
        return LinkShows::Nothing;
    }
    // The return codes mean something else in this alert: the default button is the icon here, but
    // the file's contents in the one above.
    int answer = kit::runAlert("",
                               kit::localized("Pellum", "Do you want the link to this file to appear as a Link Button or as "
                                                        "the icon of the file?"),
                               kit::localized("Pellum", "File Icon"), kit::localized("Pellum", "Link Button"));
    if (answer == kit::AlertDefaultReturn) return LinkShows::Icon;
    if (answer == kit::AlertAlternateReturn) return LinkShows::Button;
    return LinkShows::Nothing;
}

}  // namespace

// Makes the graphic in the look the user chose. It does not touch the link, which
// loadFileExtensionDoLinkAt makes and attaches afterwards.
kit::Ref<Graphic> GraphicView::linkedGraphicForFile(const std::string& path, const std::string& extension,
                                                    std::string* error) {
    // known separates files with a reader of their own from plain text. Either kind lets the alert
    // offer the contents.
    const bool known = extension == "pellumImage" || extension == "rtf" || isImageFileType(extension);
    kit::Ref<Graphic> g;
    switch (askHowLinkShows(known || isPlainTextFile(path))) {
        case LinkShows::Contents:
            if (extension == "pellumImage") {
                // The file's picture, read again from the file while linked.
                kit::Ref<Image> image = kit::make<Image>();
                if (image->initWithFile(path, error)) g = image;
            } else if (known) {
                g = graphicForFile(path, extension, true, error);
            } else {
                // Contents is offered for known or plain text files alone, so a file that is not
                // known must be plain text here.
                auto t = kit::make<TextGraphic>();
                if (t->initWithContentsOfFileIn(path, this, error)) g = t;
            }
            break;
        case LinkShows::Icon: {
            kit::Ref<Image> image = kit::make<Image>();
            kit::Ref<kit::Image> icon = fileIcon(path);
            if (icon && image->initFromIcon(icon.get())) g = image;
            else if (error) *error = "the file has no icon";
            break;
        }
        case LinkShows::Button: {
            kit::Ref<Image> image = kit::make<Image>();
            if (image->initWithLinkButton()) g = image;
            else if (error) *error = "the link button cannot be drawn";
            break;
        }
        case LinkShows::Nothing:
            if (error) *error = "cancelled";
            break;
    }
    // Other pictures read for their contents were already scaled by graphicForFile; scaling them
    // again would apply the zoom twice, so a zoom of 2 would enlarge them four times. A
    // pellumImage file is read without graphicForFile and gets its scaling here.
    if (g && zoom_ != 1 && dynamic_cast<Image*>(g.get()) && extension == "pellumImage") {
        const float one = 1;
        g->zoomGraphicToFrom(&zoom_, &one);
    }
    return g;
}

kit::Ref<Graphic> GraphicView::graphicForVellixImageFileAt(const std::string& path, kit::Point p, std::string* error) {
    return VXGraphic::newVXGfromVXImageFileAt(path, p, error);
}

// False means that nothing was placed. True can still come with an error text: the graphic is then
// on the page, but its link was refused.
bool GraphicView::loadFileExtensionDoLinkAt(const std::string& path, const std::string& extension, bool doLink,
                                            kit::Point p, std::string* error) {
    // Without a link manager there are no links: the file is copied in.
    LinkManager* manager = doLink ? linkManager() : nullptr;
    std::string why;
    kit::Ref<Graphic> g = manager ? linkedGraphicForFile(path, extension, &why) : graphicForFile(path, extension, false, &why);
    if (!g) {
        if (error) *error = why.empty() ? "the file cannot be read" : why;
        return false;
    }
    // The link is made before the graphic is placed, so a failure here leaves the page as it was.
    kit::Ref<DataLink> link = manager ? manager->linkToFile(path) : nullptr;
    if (manager && !link) {
        if (error) *error = "no link to the file can be made";
        return false;
    }
    if (!placeGraphicAt(g.get(), p)) {
        if (error) *error = "it was not placed";
        return false;
    }
    // Registering waits until the graphic is placed, because placing gives it a new identifier and
    // the link has to be filed under the selection that names it.
    if (link) {
        g->setLink(link.get());
        if (!manager->addLinkAt(link.get(), *g->selection())) {
            // The graphic stays, as a copy of the file.
            g->setLink(nullptr);
            if (error) *error = "the link was refused; the file was copied";
        }
    }
    return true;
}

}  // namespace pellum
