// AddressGraphic: a text graphic for a block of address lines. It starts as a box of a
// fixed width, keeps a paragraph alignment of its own for the field editor, and is not
// rich text.
#pragma once

#include "model/TextGraphic.h"

namespace pellum {

class AddressGraphic : public TextGraphic {
    KIT_CLASS(AddressGraphic)
public:
    Graphic* init() override;
    bool createIn(const kit::Event& event, GraphicCanvas* view) override;
    TextGraphic* initializeFieldEditor(kit::TextView* fe) override;
    bool isRichText() const override { return false; }
    // The module's own text view, its alignment first set to the block's.
    kit::TextView* drawText() const;
    int textAlignment() const override { return align_; }
    void setTextAlignment(int alignment) override { align_ = alignment; }
    using TextGraphic::setTextAlignment;
    float interHeight() const override { return interHeight_; }
    float* interHeightPtr() const override { return const_cast<float*>(&interHeight_); }
    void setInterHeight(const float* v) override { if (v) interHeight_ = *v; }
    void changeInterHeight(const float* v) override { if (v) interHeight_ = *v; }

    // The block built from a string.
    AddressGraphic* newTextInFontXYWHInterHeightAlign(const std::string& text, GraphicCanvas* view, const kit::Font* font,
                                                     float x, float y, float w, float h, float interHeight, int align);
    AddressGraphic* newTextInFontXYWHInterHeight(const std::string& text, GraphicCanvas* view, const kit::Font* font,
                                                float x, float y, float w, float h, float interHeight) {
        return newTextInFontXYWHInterHeightAlign(text, view, font, x, y, w, h, interHeight, 0);
    }

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    float interHeight_ = 0;
    int align_ = 0;
};

}  // namespace pellum
