// An archivable block of bytes.
#pragma once

#include "platform/foundation/Archiver.h"

namespace kit {

// Owns a block of bytes by value and hands it out by const reference, so the contents change
// through initWithCoder or assignment. Equality compares bytes, and an empty block is valid.
class Data : public Object, public Coding {
    KIT_CLASS(Data)
public:
    Data() = default;
    explicit Data(Bytes bytes) : bytes_(std::move(bytes)) {}
    static Ref<Data> dataWithBytes(const void* bytes, std::size_t length);

    const Bytes& bytes() const { return bytes_; }
    std::size_t length() const { return bytes_.size(); }

    bool isEqual(const Object* other) const override;

    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

private:
    Bytes bytes_;
};

}  // namespace kit
