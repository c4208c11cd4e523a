// VellixGraphic: a text-effects graphic of the older product inside old documents and
// graphics lists. It only lives between reading and display: the canvas replaces it at once
// by the VXGraphic its text-art record makes.
#pragma once

#include <string>

#include "model/PSGraphic.h"

namespace pellum {

class VellixGraphic : public PSGraphic {
    KIT_CLASS(VellixGraphic)
public:
    const kit::Bytes& vxdata() const { return vxdata_; }
    float originalWidth() const { return originalwidth_; }
    float originalHeight() const { return originalheight_; }
    void setRecord(kit::Bytes record, float width, float height) {
        vxdata_ = std::move(record);
        originalwidth_ = width;
        originalheight_ = height;
    }
    // The text-effects graphic of the record with this graphic's bounds, locked when this
    // was, deselected unless this was selected; null without a record, kit::ArchiveError
    // for a damaged one.
    kit::Ref<Graphic> replaceWithImage() override;
    void initWithCoder(kit::Unarchiver& coder) override;
    // The same layout, so that copies keep the record.
    void encodeWithCoder(kit::Archiver& coder) const override;

private:
    kit::Bytes vxdata_;
    float originalheight_ = 0;
    float originalwidth_ = 0;
};

}  // namespace pellum
