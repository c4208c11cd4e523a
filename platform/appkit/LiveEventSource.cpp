/*
 * Queues a window's events and lets callers wait for one of a given kind. receive adds to the
 * queue and quits the waiting loop when the kind fits; nextEvent looks in the queue first and
 * otherwise runs Qt's event loop until a match, the deadline or an interrupt. Waits can nest, so
 * each one saves the mask and loop of the wait around it and puts them back.
 */
#include "platform/appkit/LiveEventSource.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace kit {

namespace {
int allWaits = 0;
}

int LiveEventSource::waitsInProgress() { return allWaits; }

LiveEventSource::LiveEventSource(Window* window) : window_(window) {}

LiveEventSource::~LiveEventSource() { interrupt(); }

double LiveEventSource::now() const { return eventClock(); }

void LiveEventSource::receive(Event e) {
    countClicks(e);
    if (e.isMouseEvent()) lastLocation_ = e.location;
    // Tested before the move below, which leaves e unfit for use.
    bool wakes = e.matches(waitMask_);
    queue_.push_back(std::move(e));
    if (wakes && loop_) loop_->quit();
}

void LiveEventSource::interrupt() {
    if (waiting_ > 0) interrupted_ = true;
    if (loop_) loop_->quit();
}

std::optional<Event> LiveEventSource::takeFirst() {
    if (queue_.empty()) return std::nullopt;
    Event e = queue_.front();
    queue_.pop_front();
    return e;
}

std::optional<Event> LiveEventSource::nextEvent(EventMask mask, double timeout, bool dequeue) {
    int index = findInQueue(mask);
    if (index >= 0 || !QCoreApplication::instance()) return takeFromQueue(index, dequeue);

    // Wait: events that arrive are queued (not sent) until this call returns.
    const EventMask oldMask = waitMask_;
    QEventLoop* const oldLoop = loop_;
    ++waiting_;
    ++allWaits;
    waitMask_ = mask;
    // A zero or negative timeout polls: one run through the pending Qt events, then a last look in
    // the queue.
    if (!(timeout > 0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        // exec can return without a match, for instance when a nested poll with another mask quits
        // this loop, so the queue is searched again after each return.
        QEventLoop loop;
        loop_ = &loop;
        bool timedOut = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        // Rounded up, so that 0.0004 s waits 1 ms and not 0; an infinite timeout starts no timer.
        if (!std::isinf(timeout)) deadline.start(int(std::ceil(timeout * 1000)));
        while ((index = findInQueue(mask)) < 0 && !timedOut && !interrupted_) loop.exec();
    }
    index = findInQueue(mask);
    --waiting_;
    --allWaits;
    waitMask_ = oldMask;
    loop_ = oldLoop;
    // Kept until the outermost wait returns, so a nested wait does not use up the interrupt.
    if (waiting_ == 0) interrupted_ = false;
    return takeFromQueue(index, dequeue);
}

void LiveEventSource::startPeriodicEvents(double delay, double period) {
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { firePeriodic(); });
    }
    period_ = period > 0 ? period : 0.1;
    timer_->setSingleShot(false);
    // The first interval is the delay, and firePeriodic then switches to the period: 0.5 and 0.1
    // give a first tick after 500 ms and later ones 100 ms apart.
    timer_->start(int(std::lround(std::max(0.0, delay) * 1000)));
}

void LiveEventSource::firePeriodic() {
    // After the delay, the period.
    int ms = int(std::lround(period_ * 1000));
    if (timer_->interval() != ms) timer_->setInterval(ms);
    if (findInQueue(PeriodicMask) >= 0) return;  // one waits already
    receive(Event::otherEvent(EventType::Periodic, lastLocation_, 0, now(), window_));
}

void LiveEventSource::stopPeriodicEvents() {
    if (timer_) timer_->stop();
    discardEvents(PeriodicMask);
}

bool LiveEventSource::periodicEventsRunning() const { return timer_ && timer_->isActive(); }

}  // namespace kit
