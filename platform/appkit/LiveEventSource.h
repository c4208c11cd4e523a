// The event source of a window on screen: the window's widget hands it the Qt events it
// translated; a wait runs a nested Qt event loop until an event of the mask arrives or
// the timeout passes. Periodic events come from a Qt timer.
#pragma once

#include <memory>

#include "platform/appkit/EventSource.h"

class QEventLoop;
class QTimer;

namespace kit {

class Window;

class LiveEventSource : public EventSource {
public:
    explicit LiveEventSource(Window* window = nullptr);
    ~LiveEventSource() override;

    std::optional<Event> nextEvent(EventMask mask, double timeout = Forever, bool dequeue = true) override;

    void startPeriodicEvents(double delay, double period) override;
    void stopPeriodicEvents() override;
    bool periodicEventsRunning() const override;
    double now() const override;

    // Takes a translated event: counts its clicks and queues it; a wait for its kind ends.
    void receive(Event event);
    // Whether a nextEvent call is waiting for events.
    bool isWaiting() const { return waiting_ > 0; }
    // Waits in progress in every live source.
    static int waitsInProgress();
    // Ends the waits in progress: they answer what the queue holds, or nothing.
    void interrupt();
    // The oldest queued event, removed; nothing when the queue is empty.
    std::optional<Event> takeFirst();

private:
    void firePeriodic();

    Window* window_;
    int waiting_ = 0;
    EventMask waitMask_ = 0;
    QEventLoop* loop_ = nullptr;
    bool interrupted_ = false;
    std::unique_ptr<QTimer> timer_;
    double period_ = 0.1;
};

}  // namespace kit
