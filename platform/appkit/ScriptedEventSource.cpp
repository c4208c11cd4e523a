/*
 * Answers waits from a queue of stamped events and moves its clock instead of sleeping. nextEvent
 * picks the first queued match within the deadline, then lets a periodic event that is due earlier
 * go ahead of it.
 */
#include "platform/appkit/ScriptedEventSource.h"

#include <algorithm>
#include <cmath>

namespace kit {

ScriptedEventSource::ScriptedEventSource(const std::vector<Event>& script) { append(script); }

void ScriptedEventSource::append(Event e) {
    countClicks(e);
    queue_.push_back(std::move(e));
}

void ScriptedEventSource::append(const std::vector<Event>& events) {
    for (const Event& e : events) append(e);
}

std::optional<Event> ScriptedEventSource::nextEvent(EventMask mask, double timeout, bool dequeue) {
    const double deadline = std::isinf(timeout) ? timeout : now_ + std::max(0.0, timeout);
    int index = -1;
    for (size_t i = 0; i < queue_.size(); ++i) {
        if (queue_[i].matches(mask) && queue_[i].timestamp <= deadline) {
            index = int(i);
            break;
        }
    }
    // A script that has run dry ends an endless wait: nothing more will come.
    if (index < 0 && std::isinf(deadline)) return std::nullopt;
    // When the wait would end: the event's time, or now if that has passed, else the deadline. At
    // time 0, with a key stamped 1.0 and a periodic event due at 0.5, the periodic one is answered
    // first.
    const double due = index >= 0 ? std::max(now_, queue_[size_t(index)].timestamp) : deadline;
    if (periodic_ && (mask & PeriodicMask) && nextFire_ <= due) {
        const double at = std::max(nextFire_, now_);
        if (dequeue) {
            now_ = at;
            // Counted from this event, so periods the clock jumped over are dropped, not caught
            // up.
            nextFire_ = at + period_;
        }
        return Event::otherEvent(EventType::Periodic, lastLocation_, 0, at, window_);
    }
    if (index < 0) {
        if (!std::isinf(deadline)) now_ = deadline;
        return std::nullopt;
    }
    if (dequeue) now_ = due;
    return takeFromQueue(index, dequeue);
}

void ScriptedEventSource::startPeriodicEvents(double delay, double period) {
    periodic_ = true;
    nextFire_ = now_ + std::max(0.0, delay);
    period_ = period > 0 ? period : 0.1;
}

void ScriptedEventSource::stopPeriodicEvents() { periodic_ = false; }

}  // namespace kit
