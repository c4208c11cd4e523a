// An event source that replays a list of events on a clock of its own: each event comes
// at its time stamp, periodic events come at their times between them, and a wait that
// nothing ends in time answers nothing after advancing the clock by the timeout.
#pragma once

#include <vector>

#include "platform/appkit/EventSource.h"

namespace kit {

class ScriptedEventSource : public EventSource {
public:
    ScriptedEventSource() = default;
    explicit ScriptedEventSource(const std::vector<Event>& script);

    // Adds an event behind the others (time stamps in order), counting its clicks.
    void append(Event event);
    void append(const std::vector<Event>& events);

    std::optional<Event> nextEvent(EventMask mask, double timeout = Forever, bool dequeue = true) override;

    void startPeriodicEvents(double delay, double period) override;
    void stopPeriodicEvents() override;
    bool periodicEventsRunning() const override { return periodic_; }

    double now() const override { return now_; }
    void setNow(double t) { now_ = t; }
    // Window given to the periodic events.
    void setWindow(Window* w) { window_ = w; }

private:
    double now_ = 0;
    bool periodic_ = false;
    double nextFire_ = 0, period_ = 0.1;
    Window* window_ = nullptr;
};

}  // namespace kit
