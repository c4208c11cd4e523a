/*
 * Builds input events by value, supplies a clock for their time stamps and translates keyboard
 * modifiers between Qt's bits and our own. Each factory starts from a default Event and sets the
 * fields of its kind, so the others keep their defaults.
 */
#include "platform/appkit/Event.h"

#include <QElapsedTimer>
#include <QtCore/qnamespace.h>
#include <utility>

namespace kit {

Event Event::mouse(EventType type, Point location, double timestamp, std::uint32_t flags, Window* window,
                   int clickCount) {
    Event e;
    e.type = type;
    e.location = location;
    e.timestamp = timestamp;
    e.modifierFlags = flags;
    e.window = window;
    e.clickCount = clickCount;
    return e;
}

Event Event::key(EventType type, std::string characters, int keyCode, double timestamp, std::uint32_t flags,
                 Window* window) {
    Event e;
    e.type = type;
    e.characters = std::move(characters);
    e.keyCode = keyCode;
    e.timestamp = timestamp;
    e.modifierFlags = flags;
    e.window = window;
    return e;
}

Event Event::otherEvent(EventType type, Point location, std::uint32_t flags, double timestamp, Window* window,
                        short subtype, long data1, long data2) {
    Event e;
    e.type = type;
    e.location = location;
    e.modifierFlags = flags;
    e.timestamp = timestamp;
    e.window = window;
    e.subtype = subtype;
    e.data1 = data1;
    e.data2 = data2;
    return e;
}

double eventClock() {
    // Started once, by the first call, so all later times count from the same zero and can be
    // subtracted from each other.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(clock.nsecsElapsed()) / 1e9;
}

// Tests bit by bit because the two layouts differ; other Qt bits are dropped. Ctrl with Shift
// gives CommandKeyMask | ShiftKeyMask, 0x120000.
std::uint32_t modifierFlagsFromQt(int m) {
    std::uint32_t f = 0;
    if (m & Qt::ShiftModifier) f |= ShiftKeyMask;
    if (m & Qt::ControlModifier) f |= CommandKeyMask;
    if (m & Qt::AltModifier) f |= AlternateKeyMask;
    if (m & Qt::MetaModifier) f |= ControlKeyMask;
    return f;
}

// Must mirror modifierFlagsFromQt: Command goes back to Qt's Control and Control to Meta, or a
// round trip would swap the two keys.
int modifierFlagsToQt(std::uint32_t f) {
    int m = 0;
    if (f & ShiftKeyMask) m |= Qt::ShiftModifier;
    if (f & CommandKeyMask) m |= Qt::ControlModifier;
    if (f & AlternateKeyMask) m |= Qt::AltModifier;
    if (f & ControlKeyMask) m |= Qt::MetaModifier;
    return m;
}

}  // namespace kit
