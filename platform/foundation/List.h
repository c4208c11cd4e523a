// The older list class: read from old archives (Array::initFromList converts it).
#pragma once

#include <vector>

#include "platform/foundation/Archiver.h"

namespace kit {

// An ordered, archivable list that shares ownership of its elements through Ref.
class List : public Object, public Coding {
    KIT_CLASS(List)
public:
    List() = default;

    std::size_t count() const { return items_.size(); }
    // An index at or past the end gives null, and so does a null element; compare with count() to
    // tell the two apart.
    Object* objectAt(std::size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }
    void addObject(Ref<Object> o) { items_.push_back(std::move(o)); }
    const std::vector<Ref<Object>>& objects() const { return items_; }

    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

private:
    std::vector<Ref<Object>> items_;
};

}  // namespace kit
