// Class lookup by name, path building, streams on descriptors and byte-string helpers.
//
// Inputs that may be absent are const char* (null allowed); answers that may be absent
// are std::optional. Character classes are those of the C library in the "C" locale.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
class Class;
}

namespace pellum {

// The class named name + suffix (suffix may be null); null when there is none.
kit::Class* getClass(const char* name, const char* suffix);
int classHandler();

// Cuts s at the last occurrence of c and answers the part after it; nothing when c
// does not occur (s is then unchanged).
std::optional<std::string> parsename(std::string& s, char c);
// folder + "/" + name into buffer; answers buffer.
std::string& makepath(std::string& buffer, std::string_view folder, std::string_view name);
// name when it begins with "/", else folder + "/" + name; answers buffer.
std::string& CreateFullPath(std::string& buffer, std::string_view folder, std::string_view name);

// Opens the file for reading with a stream over its descriptor. The stream has a
// descriptor of its own (a duplicate), so CloseStream closes each exactly once.
bool OpenInStream(const std::string& path, std::FILE** stream, int* fd);
// Opens the file for writing (created 0644, or truncated) likewise.
bool OpenOutStream(const std::string& path, std::FILE** stream, int* fd);
// Closes the stream, then the descriptor; either may be absent (null, -1).
void CloseStream(std::FILE* stream, int fd);

// Case-insensitive: 0 when both are null, -1 when only a is, 1 when only b is; else
// lower(b[i]) - lower(a[i]) at the first difference, so positive when a sorts first.
// Callers rely on this sign, the opposite of strcmp's.
int monocaseStrComp(const char* a, const char* b);
// 0 when both are null, 1 when only a is, -1 when only b is; else strcmp. Note the null
// cases run opposite to monocaseStrComp's; callers rely on both.
int strComp(const char* a, const char* b);
int strnComp(const char* a, const char* b, std::size_t n);
// Copies src into dest, or makes dest empty when src is null; answers dest.
std::string& strCopy(std::string& dest, const char* src);
// Copies at most n characters of src into dest and answers dest; null (dest untouched)
// when src is null.
std::string* strnCopy(std::string& dest, const char* src, std::size_t n);
std::size_t strLen(const char* s);

// Punctuation, the underscore excepted.
bool QMIsPunct(int c);
std::string& stripPunctuation(std::string& dest, std::string_view src);
std::string& makeLowerCaseAndStripPunctuation(std::string& dest, std::string_view src);
// The run of non-punctuation after leading punctuation; nothing for null, an empty
// string, punctuation only, or when the run is the whole string.
std::optional<std::string> prefix(const char* s);
// Odometer step: letters a-z and A-Z wrap to a or A, other characters step to the next
// digit and wrap to 0; *carry (when given) is 1 on a wrap, else 0.
char incrementChar(char c, int* carry);

// Nothing for null or empty; the inside of a string of two or more characters that
// begins and ends with a double quote; else a copy.
std::optional<std::string> copyQuotedStringBuffer(const char* s);
std::string copyQuotedString(std::string_view s);
std::optional<std::string> copyStringBuffer(const char* s);
// First letter of each word upper case, the others lower; words are separated by white
// space and punctuation other than the apostrophe. Answers s.
std::string& makeInitialCaps(std::string& s);
// From the first letter or digit up to the next punctuation (or the end); "" when
// there is no letter or digit.
std::string firstWord(std::string_view s);

}  // namespace pellum
