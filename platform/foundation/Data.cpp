/*
 * Copies raw memory into a byte block, compares blocks by content and archives them as one byte
 * field.
 */
#include "platform/foundation/Data.h"

namespace kit {

KIT_DEFINE_ARCHIVABLE_CLASS(Data, Object, 0)

Ref<Data> Data::dataWithBytes(const void* bytes, std::size_t length) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    // With length 0 the pointer is not used, so it may be null.
    return make<Data>(length ? Bytes(b, b + length) : Bytes());
}

bool Data::isEqual(const Object* other) const {
    const Data* o = cast<Data>(const_cast<Object*>(other));
    return o && o->bytes_ == bytes_;
}

void Data::encodeWithCoder(Archiver& coder) const { coder.encodeBytes(bytes_); }

void Data::initWithCoder(Unarchiver& coder) { bytes_ = coder.decodeBytes(); }

}  // namespace kit
