/*
 * Archives a list as a count followed by its elements and reads it back in that order.
 */
#include "platform/foundation/List.h"

namespace kit {

KIT_DEFINE_ARCHIVABLE_CLASS(List, Object, 0)

// The count, then each element.
void List::encodeWithCoder(Archiver& coder) const {
    coder.encode("i", static_cast<int>(items_.size()));
    for (const auto& o : items_) coder.encodeObject(o);
}

void List::initWithCoder(Unarchiver& coder) {
    int n = 0;
    coder.decode("i", &n);
    // Tested before the casts below, which would turn -1 into a huge unsigned count.
    if (n < 0) coder.fail("list of negative count");
    coder.checkCount(static_cast<std::size_t>(n), 3);
    // Replaces the earlier elements instead of adding to them.
    items_.clear();
    items_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) items_.push_back(coder.decodeObject());
}

}  // namespace kit
