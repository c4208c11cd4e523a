// An archivable, mutable array of objects (nil elements are kept as they are).
#pragma once

#include <vector>

#include "platform/foundation/Archiver.h"

namespace kit {

class List;

class Array : public Object, public Coding {
    KIT_CLASS(Array)
public:
    Array() = default;
    explicit Array(std::vector<Ref<Object>> items) : items_(std::move(items)) {}
    static Ref<Array> array() { return make<Array>(); }
    // A new array of the list's elements; nil for a nil list.
    static Ref<Array> arrayWithList(const List* list);

    // Takes the elements of an older list, in order, in place of its own.
    void initFromList(const List& list);

    std::size_t count() const { return items_.size(); }
    // The element at i; nil when i is out of range.
    Object* objectAt(std::size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }
    Object* lastObject() const { return items_.empty() ? nullptr : items_.back().get(); }
    const std::vector<Ref<Object>>& objects() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    void addObject(Ref<Object> o) { items_.push_back(std::move(o)); }
    // Out-of-range indexes are ignored.
    void insertObjectAt(Ref<Object> o, std::size_t i);
    void removeObjectAt(std::size_t i);
    void replaceObjectAtWith(std::size_t i, Ref<Object> o);
    void removeObjectIdenticalTo(const Object* o);
    void removeAllObjects() { items_.clear(); }
    // The first index holding this very object; -1 when absent.
    long indexOfObjectIdenticalTo(const Object* o) const;

    // Equal when of the same count with equal elements in order.
    bool isEqual(const Object* other) const override;

    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

private:
    std::vector<Ref<Object>> items_;
};

}  // namespace kit
