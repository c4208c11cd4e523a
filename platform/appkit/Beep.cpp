/*
 * Counts each beep, and sounds it only when a Qt application exists.
 */
#include "platform/appkit/Beep.h"

#include <atomic>

#include <QApplication>

namespace kit {

namespace {
std::atomic<int> beeps{0};
}

void beep() {
    ++beeps;
    if (QApplication::instance()) QApplication::beep();
}

int beepCount() { return beeps; }

}  // namespace kit
