/*
 * Keeps a list of observer entries and calls the matching ones during the post itself, on the
 * poster's stack. Entries are shared between the list and the snapshot of a running delivery.
 * Leaving the list therefore does not reach the snapshot; the removed flag does, and it must be
 * set whenever an entry is dropped.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace kit {

struct NotificationCenter::Entry {
    const void* observer;
    Callback callback;
    std::string name;
    const Object* object;
    bool removed = false;
};

NotificationCenter::NotificationCenter() = default;

NotificationCenter::~NotificationCenter() {
    // If an observer destroys the center during a delivery, the flag stops the remaining calls;
    // the loop there works on its own snapshot.
    for (auto& e : entries_) e->removed = true;
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, Callback callback, std::string_view name,
                                     const Object* object) {
    // Calling an empty std::function would throw at delivery, so such an entry is not stored.
    if (!callback) return;
    entries_.push_back(
        std::make_shared<Entry>(Entry{observer, std::move(callback), std::string(name), object}));
}

void NotificationCenter::removeObserver(const void* observer) {
    removeObserver(observer, {}, nullptr);
}

void NotificationCenter::removeObserver(const void* observer, std::string_view name,
                                        const Object* object) {
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        // An empty name here matches entries of any name, but an entry registered for any name is
        // not matched by a particular one; object works the same way.
        bool match = e->observer == observer && (name.empty() || e->name == name) &&
                     (!object || e->object == object);
        if (match) e->removed = true;
        return match;
    });
}

void NotificationCenter::postNotification(const Notification& n) {
    // A snapshot, so observers may add and remove entries while they are called.
    std::vector<std::shared_ptr<Entry>> targets;
    for (const auto& e : entries_)
        if ((e->name.empty() || e->name == n.name()) && (!e->object || e->object == n.object()))
            targets.push_back(e);
    // The snapshot's shared pointer keeps an entry and its callback alive even when the callback
    // removes itself.
    for (const auto& e : targets)
        if (!e->removed) e->callback(n);
}

void NotificationCenter::postNotificationName(std::string_view name, Object* object,
                                              Ref<Object> userInfo) {
    postNotification(Notification(std::string(name), object, std::move(userInfo)));
}

std::size_t NotificationCenter::observerCount() const { return entries_.size(); }

}  // namespace kit
