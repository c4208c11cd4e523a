// Web addresses on pasteboards: a dragged or copied address, its title, and the link
// archive that travels with copied text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/HTMLRecord.h"

namespace kit {
class Pasteboard;
}

namespace pellum {

// The address and its title as browsers drag them (W3URIPboardType, W3URITitlePboardType):
// the address from text/uri-list (a line that is no file) or from a text/plain line with
// a scheme, the title from the second line of text/x-moz-url (UTF-16).
// The archived link records of copied text.
extern const char* const TamberLinkPBoardType;  // application/x-pellum-text-links

struct WebAddress {
    std::string address;
    std::string title;
};

// Longest address and title taken from outside; longer ones are no address.
constexpr std::size_t kMaxAddressLength = 64 * 1024;
constexpr std::size_t kMaxAddressTitleLength = 4 * 1024;

// The address of the data, if it holds one.
std::optional<std::string> addressFromURIList(const std::string& list);
std::optional<std::string> addressFromText(const std::string& text);
// The title line of text/x-moz-url data (UTF-16, little-endian or with a byte-order mark).
std::optional<std::string> titleFromMozURL(const std::vector<unsigned char>& data);
// What a pasteboard offers: an address (none when it holds no address).
std::optional<WebAddress> webAddressFromPasteboard(kit::Pasteboard& pasteboard);
// The types a drop of an address comes as.
const std::vector<std::string>& webAddressTypes();

}  // namespace pellum
