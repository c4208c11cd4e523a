// PSGraphic: the raw PostScript of a graphic from documents of older versions. It lives
// only between reading and display: the canvas replaces it at once by an image graphic
// made from its PostScript; documents never store it.
#pragma once

#include "model/Graphic.h"

namespace pellum {

class PSGraphic : public Graphic {
    KIT_CLASS(PSGraphic)
public:
    const kit::Bytes& newData() const { return newData_; }
    // An image graphic of the same bounds, locked when this was, deselected unless this
    // was selected; null when the PostScript cannot be made into a picture.
    kit::Ref<Graphic> replaceWithImage() override;
    void initWithCoder(kit::Unarchiver& coder) override;
    // The same layout, so that copies (which go through an archive) keep the PostScript.
    void encodeWithCoder(kit::Archiver& coder) const override;
    void setNewData(kit::Bytes data) { newData_ = std::move(data); }
    // Why the last replacement failed.
    const std::string& replacementError() const { return error_; }

private:
    kit::Bytes newData_;
    std::string error_;
};

}  // namespace pellum
