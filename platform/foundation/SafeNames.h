// Checks for names and PostScript text that come from outside (documents, pattern
// files, the pasteboard) before they become file names, PostScript names or part of
// a PostScript job.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// A name that may be one file name in a folder: not empty, no "/", no "..", no NUL or
// other control character, not starting with a dot, at most 200 bytes.
bool isSafeFileName(std::string_view name);

// A name that may follow "/" in PostScript: 1 to 127 printable ASCII characters,
// none of them a delimiter ( ) < > [ ] { } / % or white space.
bool isPostScriptName(std::string_view name);

// Whether the text is a sequence of well-formed PostScript tokens whose procedures,
// arrays, dictionaries and strings all close inside it, and which names no operator
// that reaches files, devices or the job server. NO with the reason when it is not.
bool isSafePostScript(std::string_view text, std::string* why = nullptr);

}  // namespace kit
