/*
 * Hands out named zones and keeps one process-wide list of zones waiting for reuse, which recycle
 * fills and takeFreeZone drains without a lock.
 */
#include "platform/foundation/Zone.h"

#include <vector>

namespace kit {

KIT_DEFINE_CLASS(Zone, Object, 0)

namespace {
std::vector<Ref<Zone>>& freeList() {
    static std::vector<Ref<Zone>> list;
    return list;
}
}  // namespace

Ref<Zone> Zone::create(std::string name) { return make<Zone>(std::move(name)); }

Zone* Zone::defaultZone() {
    static Ref<Zone> zone = create("default");
    return zone.get();
}

std::size_t Zone::recycle(Ref<Zone> zone) {
    auto& list = freeList();
    // The default zone stays off the list because defaultZone goes on handing it out; null is
    // ignored too.
    if (zone && zone.get() != defaultZone()) {
        // A zone already listed is not added again, or two takers would share it.
        for (const auto& z : list)
            if (z == zone) return list.size();
        list.push_back(std::move(zone));
    }
    return list.size();
}

Ref<Zone> Zone::takeFreeZone() {
    auto& list = freeList();
    if (list.empty()) return nullptr;
    Ref<Zone> zone = std::move(list.back());
    list.pop_back();
    return zone;
}

std::size_t Zone::freeZoneCount() { return freeList().size(); }

}  // namespace kit
