// Where a window's events come from. Tracking loops ask for the next event of some kinds
// (window->nextEvent); the live source waits in a nested Qt event loop, the scripted one
// replays a list. Events of other kinds stay queued, in order.
#pragma once

#include <deque>
#include <limits>
#include <optional>

#include "platform/appkit/Event.h"

namespace kit {

class EventSource {
public:
    static constexpr double Forever = std::numeric_limits<double>::infinity();

    EventSource() = default;
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;
    virtual ~EventSource() = default;

    // The first queued event of the mask, waiting at most timeout seconds for one (0: do
    // not wait, Forever: until one comes). Nothing when none came in time. With dequeue
    // NO the event stays in the queue.
    virtual std::optional<Event> nextEvent(EventMask mask, double timeout = Forever, bool dequeue = true) = 0;

    // Puts an event back, in front of the queue or behind it; its click count is kept.
    virtual void postEvent(const Event& event, bool atStart);

    // Periodic events, the first after delay seconds, then every period seconds; at most
    // one is waiting in the queue at a time.
    virtual void startPeriodicEvents(double delay, double period) = 0;
    virtual void stopPeriodicEvents() = 0;
    virtual bool periodicEventsRunning() const = 0;

    // The time stamp of the source's clock now.
    virtual double now() const = 0;

    // Counts clicks of a new mouse event: a press within the double-click time and
    // distance of the last press of the same button counts one more; releases and drags
    // take the count of their press. A count already set is kept.
    void countClicks(Event& event);

    // Double-click limits (seconds, points); from the platform's style hints by default.
    void setDoubleClickLimits(double interval, double distance);
    double doubleClickInterval() const;
    double doubleClickDistance() const;

    const std::deque<Event>& queue() const { return queue_; }
    void discardEvents(EventMask mask);

protected:
    // Index of the first queued event of the mask; -1 when none.
    int findInQueue(EventMask mask) const;
    std::optional<Event> takeFromQueue(int index, bool dequeue);

    std::deque<Event> queue_;
    Point lastLocation_;

private:
    EventType lastDownType_ = EventType::Null;
    double lastDownTime_ = -1e9;
    Point lastDownLocation_;
    int clickCount_ = 0;
    double interval_ = -1, distance_ = -1;
};

}  // namespace kit
