// An archivable, immutable string object (UTF-8 text).
#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/Archiver.h"

namespace kit {

// Wraps one std::string as an object that can be compared, described and archived. The text comes
// from the constructor or is filled in by initWithCoder, and no other member changes it. length()
// counts bytes, not characters.
class String : public Object, public Coding {
    KIT_CLASS(String)
public:
    String() = default;
    explicit String(std::string s) : s_(std::move(s)) {}
    static Ref<String> stringWithString(std::string_view s) { return make<String>(std::string(s)); }

    const std::string& string() const { return s_; }
    std::size_t length() const { return s_.size(); }

    bool isEqual(const Object* other) const override;
    std::string description() const override { return s_; }

    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

private:
    std::string s_;
};

}  // namespace kit
