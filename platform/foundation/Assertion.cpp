/*
 * Logs the text of a failed check through Qt, then throws it.
 */
#include "platform/foundation/Assertion.h"

#include <QtGlobal>

namespace kit {

void assertion(bool condition, std::string_view text) {
    if (condition) return;
    std::string message(text);
    qWarning("%s", message.c_str());
    throw AssertionFailure(message);
}

}  // namespace kit
