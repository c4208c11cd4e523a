// Links in edited text: the functions the text views of web documents use to turn a
// dropped address or file into a link on the selection, and the field editor's copy and
// paste of links. A link is the attribute "TBTextLink" (its string form) over underlined
// characters; the text graphic also needs a web record to keep its link list.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Array.h"

namespace kit {
class Pasteboard;
class TextDropHandler;
class TextView;
}

namespace pellum {

class HTMLRecord;

extern const char* const kTextLinkAttribute;  // "TBTextLink"

namespace textlinks {

// Scrolls the selection into view (the text's own view shows it).
void jumpToSelection(kit::TextView* view);
// The selection becomes the find panel's find string; an empty selection beeps.
void doFindSelection(kit::TextView* view);
// A new empty web record given to the text's graphic; null when the delegate is none.
HTMLRecord* getHTMLRecord(kit::TextView* view);
// The link string for the selection; the selection is underlined when it is not yet a
// link. Nothing for an empty selection.
std::optional<std::string> textLinkRecordForHREF(kit::TextView* view, const std::string& href, bool linksToDoc,
                                                 int page, const std::optional<std::string>& sourceAnchor,
                                                 const std::optional<std::string>& destAnchor);
// A link on the selection; on a caret the title (else the address) is inserted first and
// followed by a plain blank.
bool urlFromURI(kit::TextView* view, const std::string& uri, const std::optional<std::string>& title, bool linksToDoc,
                int page, const std::optional<std::string>& sourceAnchor, const std::optional<std::string>& destAnchor);
// The file's path relative to the export folder as a link on the selection.
bool urlFromFile(kit::TextView* view, const std::string& path);

// The drops on text views: addresses link the selection (or a new text on a caret),
// files link the selection with their path, colours colour it. Registered at start-up.
kit::TextDropHandler* dropHandler();

}  // namespace textlinks
}  // namespace pellum
