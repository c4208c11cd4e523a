// Input events as tracking loops read them: mouse, keys, modifier flags and the timer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Geometry.h"

namespace kit {

class Window;

// Event types; each type's mask bit is 1 << type.
enum class EventType : int {
    Null = 0,
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    MouseEntered = 8,
    MouseExited = 9,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    KitDefined = 13,
    SystemDefined = 14,
    AppDefined = 15,
    Periodic = 16,
    ScrollWheel = 22,
};

using EventMask = std::uint32_t;

constexpr EventMask eventMaskFor(EventType t) { return EventMask(1) << int(t); }

constexpr EventMask LeftMouseDownMask = eventMaskFor(EventType::LeftMouseDown);
constexpr EventMask LeftMouseUpMask = eventMaskFor(EventType::LeftMouseUp);
constexpr EventMask RightMouseDownMask = eventMaskFor(EventType::RightMouseDown);
constexpr EventMask RightMouseUpMask = eventMaskFor(EventType::RightMouseUp);
constexpr EventMask MouseMovedMask = eventMaskFor(EventType::MouseMoved);
constexpr EventMask LeftMouseDraggedMask = eventMaskFor(EventType::LeftMouseDragged);
constexpr EventMask RightMouseDraggedMask = eventMaskFor(EventType::RightMouseDragged);
constexpr EventMask KeyDownMask = eventMaskFor(EventType::KeyDown);
constexpr EventMask KeyUpMask = eventMaskFor(EventType::KeyUp);
constexpr EventMask FlagsChangedMask = eventMaskFor(EventType::FlagsChanged);
constexpr EventMask KitDefinedMask = eventMaskFor(EventType::KitDefined);
constexpr EventMask SystemDefinedMask = eventMaskFor(EventType::SystemDefined);
constexpr EventMask AppDefinedMask = eventMaskFor(EventType::AppDefined);
constexpr EventMask PeriodicMask = eventMaskFor(EventType::Periodic);
constexpr EventMask ScrollWheelMask = eventMaskFor(EventType::ScrollWheel);
constexpr EventMask AnyEventMask = 0xffffffffu;
// Left mouse-up and mouse-dragged (0x44): what a tracking loop reads.
constexpr EventMask TrackingMask = LeftMouseUpMask | LeftMouseDraggedMask;

// Modifier flags. On a PC keyboard Command is Ctrl, Alternate is Alt and Control is the
// Super (Meta) key.
constexpr std::uint32_t ShiftKeyMask = 1u << 17;
constexpr std::uint32_t ControlKeyMask = 1u << 18;
constexpr std::uint32_t AlternateKeyMask = 1u << 19;
constexpr std::uint32_t CommandKeyMask = 1u << 20;

struct Event {
    EventType type = EventType::Null;
    Point location;            // window coordinates in points, y up
    std::uint32_t modifierFlags = 0;
    double timestamp = 0;      // seconds
    Window* window = nullptr;  // not owned
    int clickCount = 0;        // 0: not yet counted
    std::string characters;    // UTF-8 text of a key event
    int keyCode = 0;
    float deltaX = 0, deltaY = 0;  // a scroll wheel's turn, points (up and left positive)
    bool isRepeat = false;
    short subtype = 0;
    long data1 = 0, data2 = 0;

    EventMask mask() const { return eventMaskFor(type); }
    bool matches(EventMask m) const { return (m & mask()) != 0; }
    bool isMouseDown() const { return type == EventType::LeftMouseDown || type == EventType::RightMouseDown; }
    bool isMouseEvent() const { return int(type) >= 1 && int(type) <= 9; }
    bool isKeyEvent() const { return type == EventType::KeyDown || type == EventType::KeyUp; }
    bool shift() const { return modifierFlags & ShiftKeyMask; }
    bool control() const { return modifierFlags & ControlKeyMask; }
    bool alternate() const { return modifierFlags & AlternateKeyMask; }
    bool command() const { return modifierFlags & CommandKeyMask; }

    // A mouse event.
    static Event mouse(EventType type, Point location, double timestamp = 0, std::uint32_t flags = 0,
                       Window* window = nullptr, int clickCount = 0);
    // A key event.
    static Event key(EventType type, std::string characters, int keyCode = 0, double timestamp = 0,
                     std::uint32_t flags = 0, Window* window = nullptr);
    // A periodic, kit-, system- or application-defined event.
    static Event otherEvent(EventType type, Point location, std::uint32_t flags, double timestamp,
                            Window* window, short subtype = 0, long data1 = 0, long data2 = 0);
};

// Seconds on the monotonic clock since the first call: the time stamp of live events.
double eventClock();

// Modifier flags from Qt's keyboard modifiers (an int of Qt::KeyboardModifiers).
std::uint32_t modifierFlagsFromQt(int qtModifiers);
// Qt's keyboard modifiers of modifier flags.
int modifierFlagsToQt(std::uint32_t flags);

}  // namespace kit
