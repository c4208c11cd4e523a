// BackgroundImage: the picture behind a page, faded onto the page colour (its dissolve
// strength), locked and never selected. It keeps a dissolved copy at the picture's size.
#pragma once

#include "model/BackgroundImageAttributes.h"
#include "model/Image.h"
#include "platform/graphics/EPSImageRep.h"

namespace pellum {

class BackgroundImage : public Image, public DissolveAttributes {
    KIT_CLASS(BackgroundImage)
public:
    Graphic* init() override;
    void setUp() override;
    // The picture of the file centred on the canvas's page; false (with *error) when the
    // file is not a picture that can be used.
    bool initFromFileIn(const std::string& path, GraphicCanvas* canvas, std::string* error = nullptr);
    void setGraphicView(GraphicCanvas* canvas) override;
    GraphicCanvas* graphicView() const { return gView_; }
    kit::Image* imageDidNotDrawInRect(kit::Image* picture, const kit::Rect& r) override;

    float dissolve() const override { return dissolve_; }
    void setDissolve(float f) override;
    bool isTiled() const { return isTiled_; }
    void setIsTiled(bool flag) { isTiled_ = flag; }
    // Rebuilds the dissolved copy onto the colour (none: no fill).
    void getNewDissolveImage(const kit::Color* color);
    void getNewDissolveImage();
    void getAlphalessRepOnly();
    void getPrintMap();
    void releasePrintMap();
    kit::EPSImageRep* epsRep() const;
    RotImage* dissolvedImageField() const { return dissolvedImage_.get(); }
    // How often the dissolved copy was made (for tests of needless rebuilding).
    int dissolveBuilds() const { return builds_; }
    // Whether the printing rendering is in use.
    bool inPrint() const { return inPrint_; }

    bool draw() override;
    // The picture's size follows the zoom only through zoomGraphicToFrom.
    void updateSize() override {}
    void zoomGraphicToFrom(const float* newZoom, const float* oldZoom) override;
    // A dissolved copy at the natural size, for the web export; the caller owns it.
    kit::Ref<RotImage> dissolvedImage(const kit::Color* color = nullptr);

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    kit::Ref<RotImage> dissolvedImage_;
    float dissolve_ = 1;
    bool isTiled_ = true;
    bool inPrint_ = false;
    GraphicCanvas* gView_ = nullptr;
    int builds_ = 0;
    // The dissolved picture made for a printer's resolution, kept for the tiles of one job.
    kit::Ref<kit::Bitmap> deviceSheet_;
    float deviceSheetScale_ = 0;
    double deviceSheetPixel_ = 1;
};

}  // namespace pellum
