/*
 * Keeps objects under string keys in a sorted map and archives them as a count followed by key and
 * object pairs. Insertions, those made while unarchiving included, go through setObjectForKey,
 * which turns a null object into a removal. The map therefore holds no null values, and isEqual
 * relies on that when it calls through them.
 */
#include "platform/foundation/Dictionary.h"

namespace kit {

KIT_DEFINE_ARCHIVABLE_CLASS(Dictionary, Object, 0)

Object* Dictionary::objectForKey(std::string_view key) const {
    // The map's transparent std::less<> compares a string_view directly, so no temporary string is
    // built.
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second.get();
}

void Dictionary::setObjectForKey(Ref<Object> o, std::string_view key) {
    if (!o) return removeObjectForKey(key);
    auto it = map_.find(key);
    if (it != map_.end()) it->second = std::move(o);
    else map_.emplace(std::string(key), std::move(o));
}

void Dictionary::removeObjectForKey(std::string_view key) {
    auto it = map_.find(key);
    if (it != map_.end()) map_.erase(it);
}

std::vector<std::string> Dictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(map_.size());
    for (const auto& [k, v] : map_) keys.push_back(k);
    return keys;
}

bool Dictionary::isEqual(const Object* other) const {
    if (other == this) return true;
    const Dictionary* o = cast<Dictionary>(const_cast<Object*>(other));
    if (!o || o->map_.size() != map_.size()) return false;
    // Both maps are sorted by the same rule and of equal size, so one walk in step compares them
    // and one end test is enough.
    for (auto a = map_.begin(), b = o->map_.begin(); a != map_.end(); ++a, ++b) {
        if (a->first != b->first) return false;
        if (a->second.get() != b->second.get() && !a->second->isEqual(b->second.get())) return false;
    }
    return true;
}

// The count, then each key with its object.
void Dictionary::encodeWithCoder(Archiver& coder) const {
    coder.encode("i", static_cast<int>(map_.size()));
    for (const auto& [k, v] : map_) coder.encode("*@", k, v);
}

void Dictionary::initWithCoder(Unarchiver& coder) {
    int n = 0;
    coder.decode("i", &n);
    if (n < 0) coder.fail("dictionary of negative count");
    coder.checkCount(static_cast<std::size_t>(n), 4);
    map_.clear();
    for (int i = 0; i < n; ++i) {
        std::string key;
        Ref<Object> value;
        coder.decode("*@", &key, &value);
        // A null value leaves its key out and a repeated key keeps the last value, so fewer than n
        // entries can result.
        setObjectForKey(std::move(value), key);
    }
}

}  // namespace kit
