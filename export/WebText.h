// Text written into web pages: attribute and text escaping, and file names in links.
#pragma once

#include <string>
#include <string_view>

namespace pellum {

// The text with "&", "<", ">" and the double quote as entities: safe inside an element
// and inside a double-quoted attribute.
std::string escapeHTML(std::string_view text);
// A relative path or file name as a link target: UTF-8 bytes outside the unreserved set
// and "/" are percent-encoded, then the result is escaped as an attribute.
std::string percentEncodePath(std::string_view path);

}  // namespace pellum
