/*
 * Helpers for paths, file streams and byte strings, most of them independent of one another.
 * Functions that take a destination string overwrite it and answer it, so calls can be chained.
 * The two open functions share one routine that gives the stream and the caller separate
 * descriptors, which CloseStream later releases together. Characters pass through unsigned char
 * before the C classification calls, which are undefined for negative values other than EOF.
 */
#include "model/PathStringUtilities.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "platform/foundation/Object.h"

namespace pellum {

namespace {

int lower(unsigned char c) { return std::tolower(c); }
bool isPunct(unsigned char c) { return std::ispunct(c) != 0; }

// A stream over a duplicate of fd; on failure fd is closed and false answered.
bool openStream(int fd, const char* mode, std::FILE** stream, int* fdOut) {
    if (fd < 0) return false;
    // The duplicate lets fclose and close each release their own descriptor. Both still share one
    // file offset, so reading through the stream moves the position seen through fd.
    // F_DUPFD_CLOEXEC sets close-on-exec in the same step, as a plain dup would drop it.
    int dupFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::FILE* f = dupFd >= 0 ? ::fdopen(dupFd, mode) : nullptr;
    if (!f) {
        if (dupFd >= 0) ::close(dupFd);
        ::close(fd);
        return false;
    }
    // A caller may pass null for the half it does not want, and that half is closed here instead
    // of leaking. On failure neither output is written.
    if (stream)
        *stream = f;
    else
        std::fclose(f);
    if (fdOut)
        *fdOut = fd;
    else
        ::close(fd);
    return true;
}

}  // namespace

kit::Class* getClass(const char* name, const char* suffix) {
    if (!name) return nullptr;
    std::string full(name);
    if (suffix) full += suffix;
    return kit::Class::named(full);
}

int classHandler() { return -1; }

std::optional<std::string> parsename(std::string& s, char c) {
    // With '/', "a/b/c" leaves "a/b" in s and answers "c". "a/" answers an empty string, which
    // differs from the nothing given when c is absent.
    size_t at = s.rfind(c);
    if (at == std::string::npos) return std::nullopt;
    std::string rest = s.substr(at + 1);
    s.resize(at);
    return rest;
}

std::string& makepath(std::string& buffer, std::string_view folder, std::string_view name) {
    // name must not view into buffer, because this assignment overwrites it before name is read.
    // The slash is added unconditionally: "/a/" and "b" give "/a//b", and an empty folder gives
    // "/b".
    buffer.assign(folder);
    buffer += '/';
    buffer += name;
    return buffer;
}

std::string& CreateFullPath(std::string& buffer, std::string_view folder, std::string_view name) {
    if (!name.empty() && name.front() == '/') {
        buffer.assign(name);
        return buffer;
    }
    return makepath(buffer, folder, name);
}

bool OpenInStream(const std::string& path, std::FILE** stream, int* fd) {
    return openStream(::open(path.c_str(), O_RDONLY | O_CLOEXEC), "r", stream, fd);
}

bool OpenOutStream(const std::string& path, std::FILE** stream, int* fd) {
    // O_TRUNC empties an existing file at once, even if making the stream fails afterwards. The
    // process umask can narrow 0644.
    return openStream(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), "w",
                      stream, fd);
}

void CloseStream(std::FILE* stream, int fd) {
    // fclose also writes out buffered output, so data written through the stream may reach the
    // file only here.
    if (stream) std::fclose(stream);
    if (fd >= 0) ::close(fd);
}

int monocaseStrComp(const char* a, const char* b) {
    if (!a && !b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    while (*p && *q && lower(*p) == lower(*q)) {
        ++p;
        ++q;
    }
    // "Ab" against "ac" stops at b and c and gives 'c' - 'b' = 1. A shorter string stops at its
    // terminator: "ab" against "abc" gives 'c' - 0 = 99, again positive for the one that sorts
    // first.
    return lower(*q) - lower(*p);
}

int strComp(const char* a, const char* b) {
    if (!a && !b) return 0;
    if (!a) return 1;
    if (!b) return -1;
    return std::strcmp(a, b);
}

int strnComp(const char* a, const char* b, std::size_t n) {
    // Null is settled before n is looked at, so null and non-null differ even when n is 0.
    if (!a && !b) return 0;
    if (!a) return 1;
    if (!b) return -1;
    return std::strncmp(a, b, n);
}

std::string& strCopy(std::string& dest, const char* src) {
    if (src)
        dest.assign(src);
    else
        dest.clear();
    return dest;
}

std::string* strnCopy(std::string& dest, const char* src, std::size_t n) {
    if (!src) return nullptr;
    // strnlen looks at no more than n bytes, so src needs no terminator within them.
    dest.assign(src, ::strnlen(src, n));
    return &dest;
}

std::size_t strLen(const char* s) { return s ? std::strlen(s) : 0; }

bool QMIsPunct(int c) {
    if (c == '_') return false;
    return isPunct(static_cast<unsigned char>(c));
}

std::string& stripPunctuation(std::string& dest, std::string_view src) {
    // Clearing comes first, so src must not view dest.
    dest.clear();
    for (char c : src)
        if (!QMIsPunct(static_cast<unsigned char>(c))) dest += c;
    return dest;
}

std::string& makeLowerCaseAndStripPunctuation(std::string& dest, std::string_view src) {
    dest.clear();
    for (char c : src) {
        auto u = static_cast<unsigned char>(c);
        // The underscore survives: "Foo-Bar_2" becomes "foobar_2".
        if (!QMIsPunct(u)) dest += char(lower(u));
    }
    return dest;
}

std::optional<std::string> prefix(const char* s) {
    if (!s || !*s) return std::nullopt;
    std::string_view text(s);
    size_t start = 0;
    while (start < text.size() && QMIsPunct(static_cast<unsigned char>(text[start]))) ++start;
    size_t end = start;
    while (end < text.size() && !QMIsPunct(static_cast<unsigned char>(text[end]))) ++end;
    size_t run = end - start;
    // "-abc-def" gives "abc" and ".abc" gives "abc", but plain "abc" gives nothing, as no
    // punctuation bounds it.
    if (run == 0 || run == text.size()) return std::nullopt;
    return std::string(text.substr(start, run));
}

char incrementChar(char c, int* carry) {
    auto u = static_cast<unsigned char>(c);
    int wrapped = 0;
    unsigned char next;
    if (std::isalpha(u)) {
        if (u == 'z') {
            next = 'a';
            wrapped = 1;
        } else if (u == 'Z') {
            next = 'A';
            wrapped = 1;
        } else {
            next = static_cast<unsigned char>(u + 1);
        }
    } else {
        int n = u + 1;
        // The bound keeps 256, reached from byte 255, away from isdigit, which accepts only
        // unsigned char values and EOF. '8' becomes '9' without a carry; '9' steps to ':', which
        // is no digit, so it becomes '0' with a carry.
        if (n <= 255 && std::isdigit(n)) {
            next = static_cast<unsigned char>(n);
        } else {
            next = '0';
            wrapped = 1;
        }
    }
    if (carry) *carry = wrapped;
    return static_cast<char>(next);
}

std::optional<std::string> copyQuotedStringBuffer(const char* s) {
    // An empty input gives nothing, whereas a pair of quotes with nothing between them gives an
    // empty string.
    if (!s || !*s) return std::nullopt;
    return copyQuotedString(s);
}

std::string copyQuotedString(std::string_view s) {
    // The size test keeps a lone quote from matching as both ends. Inner quotes and backslashes
    // are left as they are.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return std::string(s.substr(1, s.size() - 2));
    return std::string(s);
}

std::optional<std::string> copyStringBuffer(const char* s) {
    if (!s) return std::nullopt;
    return std::string(s);
}

std::string& makeInitialCaps(std::string& s) {
    bool wordStart = true;
    for (char& c : s) {
        auto u = static_cast<unsigned char>(c);
        // This uses isPunct rather than QMIsPunct, so the underscore separates words: "foo_bar"
        // becomes "Foo_Bar", while "DON'T" becomes "Don't". A digit uses up the word start, so
        // "3D" becomes "3d".
        if (std::isspace(u) || (isPunct(u) && u != '\'')) {
            wordStart = true;
        } else if (wordStart) {
            c = char(std::toupper(u));
            wordStart = false;
        } else {
            c = char(lower(u));
        }
    }
    return s;
}

std::string firstWord(std::string_view s) {
    size_t start = 0;
    while (start < s.size() && !std::isalnum(static_cast<unsigned char>(s[start]))) ++start;
    if (start == s.size()) return "";
    size_t end = start;
    while (end < s.size() && !isPunct(static_cast<unsigned char>(s[end]))) ++end;
    // White space does not end the run: "  Big red, one" gives "Big red".
    return std::string(s.substr(start, end - start));
}

}  // namespace pellum
