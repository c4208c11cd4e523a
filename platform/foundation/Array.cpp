/*
 * Keeps an ordered, mutable sequence of object references, where nil elements hold a position like
 * others. Searches and removals by object compare pointers, while isEqual compares contents.
 * Archiving writes a count and then the elements, and reading must follow that same order.
 */
#include "platform/foundation/Array.h"

#include <algorithm>

#include "platform/foundation/List.h"

namespace kit {

KIT_DEFINE_ARCHIVABLE_CLASS(Array, Object, 0)

Ref<Array> Array::arrayWithList(const List* list) {
    if (!list) return nullptr;
    Ref<Array> a = make<Array>();
    a->initFromList(*list);
    return a;
}

void Array::initFromList(const List& list) { items_ = list.objects(); }

void Array::insertObjectAt(Ref<Object> o, std::size_t i) {
    // An index equal to the count is accepted and appends: with 3 elements, 3 adds at the end and
    // 4 does nothing.
    if (i <= items_.size()) items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(o));
}

void Array::removeObjectAt(std::size_t i) {
    if (i < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

void Array::replaceObjectAtWith(std::size_t i, Ref<Object> o) {
    if (i < items_.size()) items_[i] = std::move(o);
}

void Array::removeObjectIdenticalTo(const Object* o) {
    // Removes every occurrence, keeping the others in order; a null argument removes the nil
    // elements.
    items_.erase(std::remove_if(items_.begin(), items_.end(), [o](const Ref<Object>& e) { return e.get() == o; }),
                 items_.end());
}

long Array::indexOfObjectIdenticalTo(const Object* o) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == o) return static_cast<long>(i);
    return -1;
}

bool Array::isEqual(const Object* other) const {
    if (other == this) return true;
    const Array* o = cast<Array>(const_cast<Object*>(other));
    if (!o || o->items_.size() != items_.size()) return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Object* a = items_[i].get();
        const Object* b = o->items_[i].get();
        // Also matches two nils, so below this a single nil means unequal.
        if (a == b) continue;
        if (!a || !b || !a->isEqual(b)) return false;
    }
    return true;
}

// The count, then each element.
void Array::encodeWithCoder(Archiver& coder) const {
    coder.encode("i", static_cast<int>(items_.size()));
    for (const auto& o : items_) coder.encodeObject(o);
}

void Array::initWithCoder(Unarchiver& coder) {
    int n = 0;
    coder.decode("i", &n);
    // Must precede the cast to size_t, which would turn -1 into a huge count.
    if (n < 0) coder.fail("array of negative count");
    // Bounds the reserve below by the data left: a count of 1000 needs at least 3000 bytes.
    coder.checkCount(static_cast<std::size_t>(n), 3);
    items_.clear();
    items_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) items_.push_back(coder.decodeObject());
}

}  // namespace kit
