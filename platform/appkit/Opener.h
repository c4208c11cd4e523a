// The one opener of every address or file that a document names. Web and mail addresses,
// existing regular files and Pellum documents open at once; anything else (programs,
// desktop launchers, other schemes) only after the user confirms. Always xdg-open with an
// argument vector and a time limit.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kit {

enum class OpenTarget : int {
    WebOrMail,   // http, https, mailto
    File,        // an existing regular file that is not a program or a launcher
    Document,    // a Pellum document (file or folder ending in ".pellum")
    NeedsConfirmation,
    Missing,     // a path that names nothing
};

OpenTarget classifyOpenTarget(const std::string& target);

// Opens the target; false with *error set when it was refused, cancelled or failed.
bool openAddressOrFile(const std::string& target, std::string* error = nullptr);

// Runs the opener's argument vector in place of xdg-open (tests); an empty hook runs it
// again. The hook answers whether the program succeeded.
using OpenerHook = std::function<bool(const std::vector<std::string>& arguments)>;
void setOpenerHook(OpenerHook hook);

}  // namespace kit
