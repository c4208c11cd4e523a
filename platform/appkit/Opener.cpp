/*
 * Sorts a target by its text and, for absolute paths, by what is on disk, then hands it to
 * xdg-open. openAddressOrFile acts on the class from classifyOpenTarget: a missing target fails, a
 * doubtful one goes through an alert first, and the rest go straight on. A hook kept in a
 * function-local static can replace the launch, but it runs after the same checks and the same
 * alert.
 */
#include "platform/appkit/Opener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "platform/appkit/Alert.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Task.h"

namespace kit {

namespace {

OpenerHook& hook() {
    static OpenerHook h;
    return h;
}

// The prefix must be given in lower case, because only the characters of s are lowered.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A scheme: letters, digits, "+", "-" and "." before a colon, starting with a letter.
bool hasScheme(const std::string& s) {
    std::size_t colon = s.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = s[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace

void setOpenerHook(OpenerHook h) { hook() = std::move(h); }

OpenTarget classifyOpenTarget(const std::string& target) {
    if (startsWithNoCase(target, "http://") || startsWithNoCase(target, "https://") ||
        startsWithNoCase(target, "mailto:"))
        return OpenTarget::WebOrMail;
    if (target.empty() || target[0] != '/') return hasScheme(target) ? OpenTarget::NeedsConfirmation : OpenTarget::Missing;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return OpenTarget::Missing;
    std::string trimmed = target;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    // Comes before the mode tests, since a document that is a folder is not a regular file and
    // would otherwise need confirmation.
    if (endsWith(trimmed, ".pellum") && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) return OpenTarget::Document;
    if (!S_ISREG(st.st_mode)) return OpenTarget::NeedsConfirmation;
    // One execute bit for owner, group or others is enough, even if the current user could not run
    // the file.
    if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) || endsWith(target, ".desktop")) return OpenTarget::NeedsConfirmation;
    return OpenTarget::File;
}

bool openAddressOrFile(const std::string& target, std::string* error) {
    // Answers false so that callers can return it directly; error may be null and is left
    // untouched on success.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    switch (classifyOpenTarget(target)) {
    case OpenTarget::Missing:
        return fail("nothing to open at " + target);
    case OpenTarget::NeedsConfirmation: {
        char message[2048];
        std::snprintf(message, sizeof message, localized("tamberLib", "Open %s? It may run a program.").c_str(),
                      target.c_str());
        // Open is the alternate button, so any other answer counts as a refusal.
        if (runAlert(localized("tamberLib", "Open"), message, localized("tamberLib", "Cancel"),
                     localized("tamberLib", "Open")) != AlertAlternateReturn)
            return fail("not opened: " + target);
        break;
    }
    default:
        break;
    }
    // A target never reaches xdg-open as an option.
    if (target.empty() || target[0] == '-') return fail("not an address or a file: " + target);
    const std::vector<std::string> arguments = {"xdg-open", target};
    if (hook()) return hook()(arguments) || fail("could not open " + target);
    Task task(arguments[0], {arguments[1]});
    if (!task.run(10000)) return fail(task.error().empty() ? "xdg-open did not finish" : task.error());
    if (task.terminationStatus() != 0) return fail("xdg-open could not open " + target);
    return true;
}

}  // namespace kit
