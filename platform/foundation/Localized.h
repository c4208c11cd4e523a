// String tables: resources/strings/<table>.strings, looked up with the English text as key.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kit {

using StringTable = std::map<std::string, std::string, std::less<>>;

// The text for key in table; the key itself when the table or the entry is missing.
// Each table is read once, on first use, and kept.
std::string localized(std::string_view table, std::string_view key);

// Reads the text of a table: one entry a line, "key" = "value"; with the escapes
// \" \\ \n \t \r, and /* */ and // comments. A damaged line is logged (with source
// and line number) and skipped.
StringTable parseStringTable(std::string_view text, std::string_view source = "strings");

// Reads a table file; an empty table when the file cannot be read.
StringTable loadStringTable(const std::string& path);

}  // namespace kit
