/*
 * Carries an old graphic's record, unread, between an archive and the VXGraphic built from it.
 * initWithCoder fills the record, encodeWithCoder writes it back in the same layout, and
 * replaceWithImage passes bounds, selection and lock on to the new graphic.
 */
#include "paths/VellixGraphic.h"

#include "paths/VXGraphic.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(VellixGraphic, PSGraphic, 0)

kit::Ref<Graphic> VellixGraphic::replaceWithImage() {
    // No record: nothing to show. A damaged one fails the reading of what holds it, so
    // the opener alerts.
    if (vxdata_.empty()) return nullptr;
    kit::Ref<VXGraphic> g = VXGraphic::newFromVellixGraphic(vxdata_);
    g->setBounds(bounds_);
    if (!isSelected()) g->deselect();
    if (isLocked()) g->lockGraphic();
    return g;
}

void VellixGraphic::encodeWithCoder(kit::Archiver& coder) const {
    PSGraphic::encodeWithCoder(coder);
    // The count goes ahead of the bytes, since the reader sizes the record from it.
    coder.encode("ffi", originalwidth_, originalheight_, int(vxdata_.size()));
    for (std::uint8_t b : vxdata_) coder.encode("c", char(b));
}

void VellixGraphic::initWithCoder(kit::Unarchiver& coder) {
    PSGraphic::initWithCoder(coder);
    int n = 0;
    coder.decode("ffi", &originalwidth_, &originalheight_, &n);
    if (n < 0) coder.fail("VellixGraphic: negative record length");
    // Checked before the count is used to allocate.
    coder.checkCount(std::size_t(n));
    vxdata_.assign(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        char c = 0;
        coder.decode("c", &c);
        vxdata_[std::size_t(i)] = std::uint8_t(c);
    }
}

}  // namespace pellum
