// Mail through the desktop's mail program.
#include <cctype>
#include <cstdio>

#include "app/AppTamberDesign.h"
#include "app/DocumentVellix.h"
#include "app/Suggestion.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/Localized.h"

namespace pellum {

// Needs exactly one "@" with text on both sides: "a@b" passes, while "a@" fails because nothing
// follows the sign. A leading "-" is refused since a program could take the argument for an
// option. The local part may hold only letters, digits and the listed signs, which leave out "%",
// "&" and "?".
bool AppTamberDesign::isPlainAddress(const std::string& a) {
    if (a.empty() || a.size() > 254 || a[0] == '-' || a[0] == '.') return false;
    const std::size_t at = a.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= a.size() || a.find('@', at + 1) != std::string::npos)
        return false;
    static const std::string localExtra = ".!#$'*+/=^_`{|}~-";
    for (std::size_t i = 0; i < at; ++i) {
        // std::isalnum is undefined for negative values, which a plain char can hold for bytes
        // above 127.
        unsigned char c = static_cast<unsigned char>(a[i]);
        if (!std::isalnum(c) && localExtra.find(char(c)) == std::string::npos) return false;
    }
    for (std::size_t i = at + 1; i < a.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(a[i]);
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
    }
    return a[at + 1] != '.' && a[at + 1] != '-';
}

bool AppTamberDesign::sendMailToSubjectBody(const std::string& recipient, const std::string& subject,
                                            const std::string& body) {
    std::string why;
    bool sent = false;
    if (isPlainAddress(recipient)) {
        // Each value one argument: the program never sees a shell.
        sent = DocumentVellix::runMailProgram({"--subject", subject, "--body", body, recipient}, &why);
    } else {
        why = "not a plain address";
    }
    if (sent) return true;
    std::string format = kit::localized("tamberLib", "Could not mail '%s' to '%s'.");
    std::string message;
    const std::string* values[] = {&subject, &recipient};
    int next = 0;
    // Fills the first two "%s" marks by hand, subject first and then recipient, so a translation
    // must keep that order. Inserted text is not scanned again: a subject containing "%s" appears
    // as typed. A third mark would stay in the message as plain text.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "%s") == 0 && next < 2) {
            message += *values[next++];
            ++i;
        } else {
            message += format[i];
        }
    }
    std::fprintf(stderr, "Pellum: mail to %s: %s\n", recipient.c_str(), why.c_str());
    kit::runAlert(kit::localized("tamberLib", "E-Mail"), message, kit::localized("tamberLib", "OK"));
    return false;
}

void AppTamberDesign::bugReport(kit::Object* sender) { Suggestion::new_()->orderFront(sender); }

}  // namespace pellum
