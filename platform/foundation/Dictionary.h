// An archivable, mutable dictionary from string keys to objects, kept in key order.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Archiver.h"

namespace kit {

class Dictionary : public Object, public Coding {
    KIT_CLASS(Dictionary)
public:
    Dictionary() = default;
    static Ref<Dictionary> dictionary() { return make<Dictionary>(); }

    std::size_t count() const { return map_.size(); }
    // nil when the key is absent.
    Object* objectForKey(std::string_view key) const;
    // A nil object removes the key.
    void setObjectForKey(Ref<Object> o, std::string_view key);
    void removeObjectForKey(std::string_view key);
    void removeAllObjects() { map_.clear(); }
    std::vector<std::string> allKeys() const;  // sorted
    auto begin() const { return map_.begin(); }
    auto end() const { return map_.end(); }

    // Equal when of the same keys with equal objects.
    bool isEqual(const Object* other) const override;

    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

private:
    std::map<std::string, Ref<Object>, std::less<>> map_;
};

}  // namespace kit
