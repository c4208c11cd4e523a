/*
 * Holds the queue handling and click counting that concrete event sources share. An event is read
 * in two steps, findInQueue for an index and takeFromQueue for the event, so the queue must not
 * change between them. Click counting remembers the last press from call to call, so it needs
 * mouse events in the order they happened.
 */
#include "platform/appkit/EventSource.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <cmath>

namespace kit {

void EventSource::postEvent(const Event& event, bool atStart) {
    if (atStart)
        queue_.push_front(event);
    else
        queue_.push_back(event);
}

void EventSource::setDoubleClickLimits(double interval, double distance) {
    interval_ = interval;
    distance_ = distance;
}

// A limit that was set wins, zero included; a negative one, as at the start, asks Qt, whose
// milliseconds become seconds. Without a QGuiApplication a fixed value is used.
double EventSource::doubleClickInterval() const {
    if (interval_ >= 0) return interval_;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return app->styleHints()->mouseDoubleClickInterval() / 1000.0;
    return 0.4;
}

double EventSource::doubleClickDistance() const {
    if (distance_ >= 0) return distance_;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return app->styleHints()->mouseDoubleClickDistance();
    return 5;
}

void EventSource::countClicks(Event& e) {
    if (e.isMouseDown()) {
        if (e.clickCount <= 0) {
            double dx = e.location.x - lastDownLocation_.x, dy = e.location.y - lastDownLocation_.y;
            // With limits of 0.4 s and 5 points, left presses at 1.0 s and 1.3 s, 3 points apart,
            // count 1 and 2. A time stamp earlier than the last press starts again at 1.
            bool again = e.type == lastDownType_ && e.timestamp - lastDownTime_ <= doubleClickInterval() &&
                         e.timestamp >= lastDownTime_ && std::hypot(dx, dy) <= doubleClickDistance();
            e.clickCount = again ? clickCount_ + 1 : 1;
        }
        // Remembered for a preset count too, so the next press and the releases go on from it.
        clickCount_ = e.clickCount;
        lastDownType_ = e.type;
        lastDownTime_ = e.timestamp;
        lastDownLocation_ = e.location;
    } else if (e.clickCount <= 0 && (e.type == EventType::LeftMouseUp || e.type == EventType::RightMouseUp ||
                                     e.type == EventType::LeftMouseDragged ||
                                     e.type == EventType::RightMouseDragged)) {
        e.clickCount = clickCount_;
    }
}

void EventSource::discardEvents(EventMask mask) {
    std::erase_if(queue_, [mask](const Event& e) { return e.matches(mask); });
}

int EventSource::findInQueue(EventMask mask) const {
    for (size_t i = 0; i < queue_.size(); ++i)
        if (queue_[i].matches(mask)) return int(i);
    return -1;
}

std::optional<Event> EventSource::takeFromQueue(int index, bool dequeue) {
    if (index < 0 || size_t(index) >= queue_.size()) return std::nullopt;
    Event e = queue_[size_t(index)];
    if (dequeue) queue_.erase(queue_.begin() + index);
    // Noted even when the event stays in the queue.
    if (e.isMouseEvent()) lastLocation_ = e.location;
    return e;
}

}  // namespace kit
