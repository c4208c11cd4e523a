// RotImage: the picture that image graphics and background images hold. It scales its
// representations to its size, lets its owner set the transformation in which each is
// rendered (rotation, skew and mirroring reach the rendering that way), and reads the
// program's own graphics by having the canvas class turn them into PostScript first.
#pragma once

#include <optional>

#include "platform/graphics/Image.h"

namespace pellum {

class RotImage : public kit::Image {
    KIT_CLASS(RotImage)
public:
    RotImage();
    explicit RotImage(kit::Size size);
    // A picture holding the representations of the given one.
    static kit::Ref<RotImage> imageWithImage(const kit::Image* picture);

    // "pellumImage" files go through the canvas class's PostScript conversion; other files
    // through the platform's readers.
    bool initWithContentsOfFile(const std::string& path, std::string* error) override;
    // Pasteboard data of the given type: graphics-list data through the canvas class's
    // PostScript conversion, anything else as picture data.
    bool initWithPasteboardData(const std::string& type, const kit::Bytes& data, std::string* error);

    bool drawRepresentationInRect(kit::ImageRep* rep, const kit::Rect& r) override;
    kit::Ref<kit::Image> copyImage() const override;

private:
    // Adds the EPS representation of the PostScript, when there is some.
    bool addPostScript(const std::optional<kit::Bytes>& ps, std::string* error);
};

}  // namespace pellum
