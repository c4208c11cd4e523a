// Selecting text from the keyboard (Shift with the arrows, Home and End) and by double click.
#include <gtest/gtest.h>

#include <Qt>
#include <vector>

#include "platform/appkit/Event.h"
#include "platform/appkit/TextView.h"

using namespace kit;

namespace {

// Sends key and mouse events straight to a TextView, with no window, and compares the selected
// range afterwards. A range is a location and a length, so the tests see which characters are
// selected but not which end moves.
Event keyDown(int key, bool shift) {
    return Event::key(EventType::KeyDown, "", key, 0, shift ? ShiftKeyMask : 0, nullptr);
}

}  // namespace

// The end where the selection began stays fixed while the other moves, even across it. From a
// caret at 5, two lefts give {3, 2}; three rights then move the free end from 3 to 6, giving {5,
// 1}.
TEST(TextSelection, ShiftWithTheArrowsMovesOneEndAndKeepsTheOther) {
    struct Case {
        const char* name;
        TextRange start;
        std::vector<int> keys;  // all with Shift
        TextRange end;
    } cases[] = {
        {"left twice from a caret", {5, 0}, {Qt::Key_Left, Qt::Key_Left}, {3, 2}},
        {"left, then back past the start", {5, 0}, {Qt::Key_Left, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, {5, 1}},
        {"to the end", {0, 0}, {Qt::Key_End}, {0, 11}},
        {"to the start", {11, 0}, {Qt::Key_Home}, {0, 11}},
        {"not past either end", {10, 0}, {Qt::Key_Right, Qt::Key_Right}, {10, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new view for each case, so no fixed end is carried over from the case before.
        Ref<TextView> v = make<TextView>(Rect(0, 0, 300, 50));
        v->editable = v->selectable = true;
        v->setString("Hello world");
        v->setSelectedRange(k.start);
        for (int key : k.keys) v->keyDown(keyDown(key, true));
        EXPECT_EQ(v->selectedRange().location, k.end.location);
        EXPECT_EQ(v->selectedRange().length, k.end.length);
        EXPECT_EQ(v->string(), "Hello world");
    }
    // Without Shift an arrow leaves a caret.
    Ref<TextView> v = make<TextView>(Rect(0, 0, 300, 50));
    v->editable = true;
    v->setString("Hello world");
    v->setSelectedRange({3, 2});
    // The two selected characters collapse to a caret; which side it lands on is left open here.
    v->keyDown(keyDown(Qt::Key_Right, false));
    EXPECT_EQ(v->selectedRange().length, 0u);
}

TEST(TextSelection, ADoubleClickSelectsTheWord) {
    Ref<TextView> v = make<TextView>(Rect(0, 0, 300, 50));
    v->editable = v->selectable = true;
    v->setString("Hello world");
    // The point is near the right edge of the view, and the last word is expected: "world", 5
    // characters from 6.
    Event click = Event::mouse(EventType::LeftMouseDown, {290, 45}, 0, 0, nullptr, 2);
    v->mouseDown(click);
    EXPECT_EQ(v->selectedRange().location, 6u);
    EXPECT_EQ(v->selectedRange().length, 5u);
}
