// Alert panels: a title, a message and up to three buttons; answers the button pressed.
#pragma once

#include <functional>
#include <string>

namespace kit {

enum AlertReturn : int {
    AlertDefaultReturn = 1,
    AlertAlternateReturn = 0,
    AlertOtherReturn = -1,
    AlertErrorReturn = -2,
};

struct AlertRequest {
    std::string title, message, defaultButton, alternateButton, otherButton;
};

// Runs a modal alert. An empty default button reads "OK"; empty alternate and other
// buttons are left out.
int runAlert(const std::string& title, const std::string& message, const std::string& defaultButton = {},
             const std::string& alternateButton = {}, const std::string& otherButton = {});

// What Escape or the title bar's close answers: the button titled Cancel, the only
// button, or AlertErrorReturn when the alert offers no way out (no choice is made).
int alertEscapeAnswer(const AlertRequest& request);

// Answers alerts without showing them (tests): the hook sees each request and answers
// the button. An empty hook shows them again.
using AlertHook = std::function<int(const AlertRequest&)>;
void setAlertHook(AlertHook hook);

}  // namespace kit
