#include "platform/appkit/Beep.h"

#include <QApplication>

namespace kit {

void beep() {
    if (QApplication::instance()) QApplication::beep();
}

}  // namespace kit
