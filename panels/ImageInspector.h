// ImageInspector and its two panes, "EPSImage" ("Image Inspector") for pictures of any
// kind and "TIFFImage" ("TIFF Image Inspector") for bitmaps: read-only displays of the
// picture's size, the graphic's scale, a linked picture's file and the bitmap's layout.
#pragma once

#include "panels/InspectorGV.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QBoxLayout;

namespace pellum {

// Declared only, since this header uses it by reference alone.
struct BitmapDescription;

// Base of the two panes. It has no makeLayout of its own, so a subclass must call addImageFields
// in its own before the shared fields exist.
class ImageInspector : public InspectorGV {
    KIT_CLASS(ImageInspector)
public:
    bool canInspect(Graphic* graphic) override;
    void takeValuesFromVXG(Graphic* graphic) override;

    QWidget* linkForm() const { return linkForm_; }
    QLineEdit* linkField() const { return linkField_; }
    // Index 0 is X and 1 is Y, in percent; i is not checked.
    QLineEdit* scaleField(int i) const { return scale_[i]; }
    // Index 0 is the width, 1 the height.
    QLineEdit* widthHeightField(int i) const { return widthHeight_[i]; }

protected:
    // The shared fields, then the pane's own.
    void addImageFields(QWidget* view, QBoxLayout* column);

    // Null until addImageFields has run; from then on the Qt parent widgets own this and the other
    // shared fields.
    QWidget* linkForm_ = nullptr;
    QLineEdit* linkField_ = nullptr;
    QLineEdit* scale_[2] = {nullptr, nullptr};
    QLineEdit* widthHeight_[2] = {nullptr, nullptr};
};

class EPSImageInspector : public ImageInspector {
    KIT_CLASS(EPSImageInspector)
public:
    std::string inspectorName() const override { return "Image Inspector"; }
    // Adds the overSample state and the representation's class name to what the base shows.
    void takeValuesFromVXG(Graphic* graphic) override;
    QLineEdit* descriptionField() const { return descriptionField_; }
    QCheckBox* overSampleSwitch() const { return overSampleSwitch_; }

protected:
    QWidget* makeLayout() override;

private:
    QLineEdit* descriptionField_ = nullptr;
    QCheckBox* overSampleSwitch_ = nullptr;
};

class TIFFImageInspector : public ImageInspector {
    KIT_CLASS(TIFFImageInspector)
public:
    std::string inspectorName() const override { return "TIFF Image Inspector"; }
    // Without a screen bitmap only the shared fields are refreshed.
    void takeValuesFromVXG(Graphic* graphic) override;
    void setColorSpaceFrom(const std::string& name);
    void setCompressionFrom(const BitmapDescription& bitmap);
    static std::string localizedNameForTIFFCompressionType(int code);

    QCheckBox* hasAlphaSwitch() const { return hasAlphaSwitch_; }
    // 0 holds bits per pixel, 1 bytes per row.
    QLineEdit* bppBprField(int i) const { return bppBpr_[i]; }
    // 0 holds the planes, 1 the bytes per plane, 2 the samples per pixel.
    QLineEdit* npBppSppField(int i) const { return npBppSpp_[i]; }
    QLabel* colorSpacePop() const { return colorSpacePop_; }
    QLabel* compressionPop() const { return compressionPop_; }

protected:
    QWidget* makeLayout() override;

private:
    QLineEdit* bppBpr_[2] = {nullptr, nullptr};
    QLabel* colorSpacePop_ = nullptr;
    QLabel* compressionPop_ = nullptr;
    QCheckBox* hasAlphaSwitch_ = nullptr;
    QLineEdit* npBppSpp_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace pellum
