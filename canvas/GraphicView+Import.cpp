// Files placed on the page: pictures, the program's graphics-list files, rich text, and
// PostScript files that carry the program's graphics in a block.
#include "canvas/GraphicView.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/Image.h"
#include "model/TextGraphic.h"
#include "paths/VXGraphic.h"

#include <QImageReader>
#include <algorithm>
#include <filesystem>

namespace pellum {

const std::vector<std::string>& GraphicView::imageFileTypes() {
    static const std::vector<std::string> types = [] {
        // Our own readers first, then whatever else Qt reads.
        std::vector<std::string> t{"tiff", "tif", "jpg", "jpeg", "gif", "eps", "epsi", "ps"};
        for (const QByteArray& f : QImageReader::supportedImageFormats()) {
            std::string name = f.toStdString();
            if (std::find(t.begin(), t.end(), name) == t.end()) t.push_back(name);
        }
        return t;
    }();
    return types;
}

bool GraphicView::isImageFile(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    const auto& types = imageFileTypes();
    return std::find(types.begin(), types.end(), ext) != types.end();
}

kit::Ref<Graphic> GraphicView::graphicForImageFileIsLink(const std::string& path, bool isLink, std::string* error) {
    (void)isLink;  // a link shows the same picture
    kit::Ref<Image> image = kit::make<Image>();
    if (!image->initWithFile(path, error)) return nullptr;
    return image;
}

kit::Ref<Graphic> GraphicViewTamberDesign::graphicForImageFileIsLink(const std::string& path, bool isLink,
                                                                     std::string* error) {
    std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".ps" || ext == ".eps")
        if (kit::Ref<Graphic> g = graphicForEmbeddedFile(path)) return g;
    return GraphicView::graphicForImageFileIsLink(path, isLink, error);
}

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
        if (!text->initWithContentsOfFileIn(path, this)) {
            if (error) *error = "the file cannot be read";
            return nullptr;
        }
        return text;
    }
    if (std::find(imageFileTypes().begin(), imageFileTypes().end(), extension) != imageFileTypes().end()) {
        kit::Ref<Graphic> g = graphicForImageFileIsLink(path, isLink, error);
        if (g && zoom_ != 1 && dynamic_cast<Image*>(g.get())) {
            const float one = 1;
            g->zoomGraphicToFrom(&zoom_, &one);
        }
        return g;
    }
    if (error) *error = "Pellum does not import files of this kind";
    return nullptr;
}

kit::Ref<Graphic> GraphicView::graphicForVellixImageFileAt(const std::string& path, kit::Point p, std::string* error) {
    return VXGraphic::newVXGfromVXImageFileAt(path, p, error);
}

bool GraphicView::loadFileExtensionDoLinkAt(const std::string& path, const std::string& extension, bool doLink,
                                            kit::Point p, std::string* error) {
    std::string why;
    kit::Ref<Graphic> g = graphicForFile(path, extension, doLink, &why);
    if (!g) {
        if (error) *error = why.empty() ? "the file cannot be read" : why;
        return false;
    }
    if (!placeGraphicAt(g.get(), p)) {
        if (error) *error = "it was not placed";
        return false;
    }
    return true;
}

}  // namespace pellum
