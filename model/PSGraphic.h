// PSGraphic: the raw PostScript of a graphic from documents of older versions. The canvas
// replaces it at once by an image graphic made from its PostScript, with the procedure
// set put before PostScript that needs it. PostScript that makes no picture stays as a
// placeholder: a framed cross on the screen, stored as it was read.
#pragma once

#include <deque>

#include "model/Graphic.h"

namespace pellum {

class PSGraphic : public Graphic {
    KIT_CLASS(PSGraphic)
public:
    const kit::Bytes& newData() const { return newData_; }
    // An image graphic of the same bounds, locked when this was, deselected unless this
    // was selected; this graphic itself, as a placeholder, when the PostScript makes no
    // picture.
    kit::Ref<Graphic> replaceWithImage() override;
    // True once the PostScript made no picture.
    bool isPlaceholder() const { return placeholder_; }
    using Graphic::draw;
    bool draw() override;
    void initWithCoder(kit::Unarchiver& coder) override;
    // The layout it was read in, so that the PostScript is kept by saves and copies.
    void encodeWithCoder(kit::Archiver& coder) const override;
    void setNewData(kit::Bytes data) { newData_ = std::move(data); }
    // Why the last replacement failed.
    const std::string& replacementError() const { return error_; }
    // The PostScript as an EPS with the procedure set before it.
    static kit::Bytes withProcedureSet(const kit::Bytes& data);

private:
    kit::Bytes newData_;
    float stored_[4] = {0, 0, 0, 0};
    std::string error_;
    bool placeholder_ = false;
};

// How many graphics of the list, groups' members included, are PostScript placeholders.
std::size_t countPostScriptPlaceholders(const std::deque<kit::Ref<Graphic>>& list);

}  // namespace pellum
