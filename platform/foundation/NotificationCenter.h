// Notifications by name and object, delivered synchronously to their observers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"

namespace kit {

class Notification {
public:
    Notification(std::string name, Object* object, Ref<Object> userInfo)
        : name_(std::move(name)), object_(object), userInfo_(std::move(userInfo)) {}

    const std::string& name() const { return name_; }
    // The poster's object; not owned.
    Object* object() const { return object_; }
    const Ref<Object>& userInfo() const { return userInfo_; }

private:
    std::string name_;
    Object* object_;
    Ref<Object> userInfo_;
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // Calls back for notifications of that name (empty: any name) from that object
    // (null: any object). The observer is only the handle to remove the entry with.
    void addObserver(const void* observer, Callback callback, std::string_view name = {},
                     const Object* object = nullptr);
    // Removes every entry of the observer; or those that match name and object
    // (empty name or null object: any).
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, std::string_view name, const Object* object);

    // Delivers to the observers registered at the moment of posting, in the order they
    // were added; an entry removed during delivery is not called afterwards.
    void postNotification(const Notification& notification);
    void postNotificationName(std::string_view name, Object* object = nullptr,
                              Ref<Object> userInfo = nullptr);

    std::size_t observerCount() const;

private:
    struct Entry;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace kit
