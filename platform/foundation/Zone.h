// Memory zones: named handles that documents and panels own and hand back for reuse.
// Allocation itself stays on the ordinary heap.
#pragma once

#include <cstddef>
#include <string>

#include "platform/foundation/Object.h"

namespace kit {

class Zone : public Object {
    KIT_CLASS(Zone)
public:
    explicit Zone(std::string name = {}) : name_(std::move(name)) {}

    // A new zone; not taken from the free list.
    static Ref<Zone> create(std::string name = {});
    // The zone of objects made without one.
    static Zone* defaultZone();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // The free list, last in first out: recycle puts a zone on it and answers how many
    // it then holds; takeFreeZone removes and answers the most recently recycled one,
    // null when the list is empty.
    static std::size_t recycle(Ref<Zone> zone);
    static Ref<Zone> takeFreeZone();
    static std::size_t freeZoneCount();

private:
    std::string name_;
};

}  // namespace kit
