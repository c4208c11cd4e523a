#include "model/PSGraphic.h"

#include "model/Image.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(PSGraphic, Graphic, 0)

kit::Ref<Graphic> PSGraphic::replaceWithImage() {
    kit::Ref<Image> image = kit::make<Image>();
    if (!image->initWithData(newData_, &error_)) return nullptr;
    image->setBounds(bounds_);
    if (!isSelected()) image->deselect();
    if (isLocked()) image->lockGraphic();
    return image;
}

void PSGraphic::encodeWithCoder(kit::Archiver& coder) const {
    Graphic::encodeWithCoder(coder);
    coder.encode("ffffi", 0.0f, 0.0f, 0.0f, 0.0f, int(newData_.size()));
    for (std::uint8_t b : newData_) coder.encode("c", char(b));
}

void PSGraphic::initWithCoder(kit::Unarchiver& coder) {
    Graphic::initWithCoder(coder);
    float unused[4];
    int n = 0;
    coder.decode("ffffi", &unused[0], &unused[1], &unused[2], &unused[3], &n);
    if (n < 0) coder.fail("negative PostScript length");
    coder.checkCount(std::size_t(n));
    newData_.clear();
    newData_.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        char c = 0;
        coder.decode("c", &c);
        newData_.push_back(std::uint8_t(c));
    }
}

}  // namespace pellum
