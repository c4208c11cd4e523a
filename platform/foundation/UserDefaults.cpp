/*
 * Keeps two maps of typed values, registered ones in memory and the user's own ones backed by a
 * text file, and looks keys up in the user's map first. The constructor loads the file through
 * parse; each change to the user's map goes through synchronize, which serializes the whole map
 * and replaces the file. A file that cannot be parsed is moved aside, and one that can be neither
 * read nor moved sets unreadable_, which blocks all later writes. Typed reads convert from
 * whatever type is stored, while the file parser accepts only exact text.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/FileAccess.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace kit {

namespace {

constexpr std::string_view kFileName = "Defaults";
// parse compares the first line with this exactly, so changing it makes existing files count as
// damaged and get moved aside.
constexpr std::string_view kHeader = "PellumDefaults 1";

void logLine(const std::string& path, const std::string& what) {
    std::fprintf(stderr, "Pellum: defaults file %s: %s\n", path.c_str(), what.c_str());
}

std::string homeFolder() {
    // An empty HOME counts as unset, and the password database is asked next.
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// ---- conversions of text ----

std::string_view trimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    return s.substr(i);
}

// The number at the start of the text ("6." is 6, "1.0abc" is 1); 0 when there is none.
double leadingDouble(std::string_view s) {
    s = trimLeft(s);
    // from_chars does not accept a leading plus sign, so it is dropped first.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves v alone here; the sign decides which end.
        return (!s.empty() && s[0] == '-') ? -std::numeric_limits<double>::infinity()
                                           : std::numeric_limits<double>::infinity();
    }
    return r.ec == std::errc() ? v : 0;
}

// Converting a double outside the integer range is undefined behaviour, so large values are caught
// before the cast. The bound 9.2e18 lies a little below 2^63 (about 9.223e18), and values from
// there up become the maximum. NaN, the one value unequal to itself, gives 0. The cast drops the
// fraction, so -2.7 gives -2.
std::int64_t clampToInt(double d) {
    if (d != d) return 0;
    if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

// Reads the digits at the start and ignores the rest: "12abc" gives 12, "1.9" gives 1 and "abc"
// gives 0. A number too large for 64 bits becomes the largest or smallest value, by its sign.
std::int64_t leadingInteger(std::string_view s) {
    s = trimLeft(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return (!s.empty() && s[0] == '-') ? std::numeric_limits<std::int64_t>::min()
                                           : std::numeric_limits<std::int64_t>::max();
    return r.ec == std::errc() ? v : 0;
}

// Folds only the ASCII letters, so the result does not depend on the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string doubleText(double d) {
    char buf[64];
    // This form of to_chars writes the shortest text that reads back as the same double, so 0.1 is
    // stored as "0.1". It adds no terminating NUL, hence the length taken from r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// ---- the file format: a header line, then one "key TAB type TAB value..." line a value ----

void appendEscaped(std::string& out, std::string_view s) {
    // Tabs separate fields and newlines end lines, so neither may appear raw inside a key or
    // string. The backslash is escaped as well, so that unescape can tell a real tab from a
    // backslash followed by "t".
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

// Never returns, which is why the parser can go on after a failed check without a return. load
// catches the exception and sets the file aside.
[[noreturn]] void damaged(std::size_t line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// Reverses appendEscaped and accepts only the four escapes it writes.
std::string unescape(std::string_view s, std::size_t line) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Steps onto the character after the backslash; the check keeps the switch from reading
        // past the end of the field.
        if (++i == s.size()) damaged(line, "escape at the end of a field");
        switch (s[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                damaged(line, std::string("unknown escape \\") + s[i]);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// ---- the database ----

UserDefaults& UserDefaults::standardUserDefaults() {
    // The folder is worked out once, at the first call; later changes to the environment do not
    // move it.
    static UserDefaults defaults(defaultFolder());
    return defaults;
}

std::string UserDefaults::defaultFolder() {
    const char* x = std::getenv("XDG_CONFIG_HOME");
    std::string base = (x && x[0] == '/') ? std::string(x) : homeFolder() + "/.config";
    return base + "/Pellum";
}

// Problems with the file's content or with reading it are logged by load rather than thrown, so
// the object is still usable with an empty user map.
UserDefaults::UserDefaults(std::string folder) : folder_(std::move(folder)) { load(); }

std::string UserDefaults::path() const { return folder_ + "/" + std::string(kFileName); }

void UserDefaults::registerDefaults(const Table& table) {
    for (const auto& [key, value] : table) registered_.insert_or_assign(key, value);
}

// The pointer leads into the map itself. It stays valid while the key is there, but setting the
// key again changes the value under it, and removing the key makes it dangle.
const UserDefaults::Value* UserDefaults::objectForKey(std::string_view key) const {
    if (auto it = user_.find(key); it != user_.end()) return &it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return &it->second;
    return nullptr;
}

const UserDefaults::Value* UserDefaults::persistentObjectForKey(std::string_view key) const {
    auto it = user_.find(key);
    return it == user_.end() ? nullptr : &it->second;
}

// Data and string arrays have no text form and read as empty. Booleans give "YES" or "NO", which
// boolForKey can read back.
std::string UserDefaults::stringForKey(std::string_view key) const {
    const Value* v = objectForKey(key);
    if (!v) return {};
    if (auto s = std::get_if<std::string>(v)) return *s;
    if (auto i = std::get_if<std::int64_t>(v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(v)) return doubleText(*d);
    if (auto b = std::get_if<bool>(v)) return *b ? "YES" : "NO";
    return {};
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    const Value* v = objectForKey(key);
    if (!v) return 0;
    if (auto s = std::get_if<std::string>(v)) return leadingInteger(*s);
    if (auto i = std::get_if<std::int64_t>(v)) return *i;
    // A stored float is cut toward zero and clamped, as integerForKey must give some integer for
    // every double.
    if (auto d = std::get_if<double>(v)) return clampToInt(*d);
    if (auto b = std::get_if<bool>(v)) return *b ? 1 : 0;
    return 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
    const Value* v = objectForKey(key);
    if (!v) return 0;
    if (auto s = std::get_if<std::string>(v)) return leadingDouble(*s);
    if (auto i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
    if (auto d = std::get_if<double>(v)) return *d;
    if (auto b = std::get_if<bool>(v)) return *b ? 1 : 0;
    return 0;
}

bool UserDefaults::boolForKey(std::string_view key) const {
    const Value* v = objectForKey(key);
    if (!v) return false;
    if (auto s = std::get_if<std::string>(v)) {
        std::string_view t = trimLeft(*s);
        // Only leading white space is skipped and the whole rest must match, so "yes " with a
        // trailing space falls through to the number test and reads as false, as does "true".
        if (equalsIgnoringCase(t, "yes")) return true;
        if (equalsIgnoringCase(t, "no")) return false;
        // Only the integer part counts for text: the string "0.5" reads as false, while a stored
        // double 0.5 reads as true.
        return leadingInteger(t) != 0;
    }
    if (auto i = std::get_if<std::int64_t>(v)) return *i != 0;
    if (auto d = std::get_if<double>(v)) return *d != 0;
    if (auto b = std::get_if<bool>(v)) return *b;
    return false;
}

UserDefaults::Bytes UserDefaults::dataForKey(std::string_view key) const {
    const Value* v = objectForKey(key);
    // No conversion is tried; a value stored as a string gives empty data.
    if (auto d = v ? std::get_if<Bytes>(v) : nullptr) return *d;
    return {};
}

UserDefaults::StringArray UserDefaults::stringArrayForKey(std::string_view key) const {
    const Value* v = objectForKey(key);
    if (auto a = v ? std::get_if<StringArray>(v) : nullptr) return *a;
    return {};
}

void UserDefaults::setObjectForKey(Value value, std::string_view key) {
    // Storing an absent value means removing the key, so the user's map gets no monostate entries
    // and the registered value shows through again.
    if (std::holds_alternative<std::monostate>(value)) {
        removeObjectForKey(key);
        return;
    }
    user_.insert_or_assign(std::string(key), std::move(value));
    // The result is not passed on: after a failed write the new value still holds in memory and
    // goes out with the next write that succeeds.
    synchronize();
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    auto it = user_.find(key);
    // A key the user never set causes no write, even when it has a registered value.
    if (it == user_.end()) return;
    user_.erase(it);
    synchronize();
}

// ---- the file ----

std::string UserDefaults::serialize(const std::map<std::string, Value, std::less<>>& values) {
    static const char* hex = "0123456789abcdef";
    std::string out(kHeader);
    out += '\n';
    // The map is sorted by key, so equal contents give identical files.
    for (const auto& [key, value] : values) {
        // An absent value has no type letter in the format.
        if (std::holds_alternative<std::monostate>(value)) continue;
        appendEscaped(out, key);
        out += '\t';
        if (auto s = std::get_if<std::string>(&value)) {
            out += "s\t";
            appendEscaped(out, *s);
        } else if (auto i = std::get_if<std::int64_t>(&value)) {
            out += "i\t" + std::to_string(*i);
        } else if (auto d = std::get_if<double>(&value)) {
            out += "f\t" + doubleText(*d);
        } else if (auto b = std::get_if<bool>(&value)) {
            out += *b ? "b\t1" : "b\t0";
        } else if (auto data = std::get_if<Bytes>(&value)) {
            out += "d\t";
            for (std::uint8_t byte : *data) {
                // High digit first, two digits for each byte: 10 is written as "0a".
                out += hex[byte >> 4];
                out += hex[byte & 15];
            }
        } else if (auto a = std::get_if<StringArray>(&value)) {
            // Each element brings its own leading tab, so an empty array is a bare "a" and an
            // array holding one empty string is "a" followed by a tab. parse keeps the two apart
            // by counting fields.
            out += 'a';
            for (const std::string& e : *a) {
                out += '\t';
                appendEscaped(out, e);
            }
        }
        out += '\n';
    }
    return out;
}

std::map<std::string, UserDefaults::Value, std::less<>> UserDefaults::parse(std::string_view text) {
    std::map<std::string, Value, std::less<>> values;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++lineNo;
        // serialize ends every line with a newline, so a last line without one is treated as a
        // truncated file.
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            damaged(lineNo, "the file ends inside a line (cut short?)");
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (lineNo == 1) {
            if (line != kHeader)
                damaged(1, "not a defaults file (no \"" + std::string(kHeader) + "\" header)");
            continue;
        }
        // The line is split before anything is unescaped, because at this point a raw tab can only
        // be a separator. Empty fields are kept, so a key with an empty string still gives three
        // fields, the last one empty.
        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(
                start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        if (fields.size() < 2) damaged(lineNo, "a line without a value type");
        std::string key = unescape(fields[0], lineNo);
        std::string_view type = fields[1];
        Value value;
        if (type == "a") {
            StringArray a;
            for (std::size_t i = 2; i < fields.size(); ++i)
                a.push_back(unescape(fields[i], lineNo));
            value = std::move(a);
        } else {
            if (fields.size() != 3)
                damaged(lineNo, "a value of type '" + std::string(type) + "' needs one field");
            std::string_view f = fields[2];
            if (type == "s") {
                value = unescape(f, lineNo);
            } else if (type == "i") {
                std::int64_t i = 0;
                auto r = std::from_chars(f.data(), f.data() + f.size(), i);
                // from_chars stops at the first character it cannot use, so the end pointer must
                // be checked too: "12x" is rejected here, although leadingInteger would take it as
                // 12.
                if (r.ec != std::errc() || r.ptr != f.data() + f.size())
                    damaged(lineNo, "a bad integer");
                value = i;
            } else if (type == "f") {
                double d = 0;
                // Also reads the "inf" and "nan" that doubleText writes for such values.
                auto r = std::from_chars(f.data(), f.data() + f.size(), d);
                if (r.ec != std::errc() || r.ptr != f.data() + f.size())
                    damaged(lineNo, "a bad number");
                value = d;
            } else if (type == "b") {
                if (f != "0" && f != "1") damaged(lineNo, "a bad boolean");
                value = (f == "1");
            } else if (type == "d") {
                if (f.size() % 2) damaged(lineNo, "data of odd length");
                Bytes bytes(f.size() / 2);
                for (std::size_t i = 0; i < bytes.size(); ++i) {
                    int hi = hexDigit(f[2 * i]), lo = hexDigit(f[2 * i + 1]);
                    if (hi < 0 || lo < 0) damaged(lineNo, "data that is not hexadecimal");
                    // The first digit is worth sixteen: "1f" gives 1 * 16 + 15 = 31.
                    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
                }
                value = std::move(bytes);
            } else {
                damaged(lineNo, "unknown value type '" + std::string(type) + "'");
            }
        }
        // emplace leaves an existing entry alone and reports false, which is how a repeated key is
        // noticed.
        if (!values.emplace(std::move(key), std::move(value)).second)
            damaged(lineNo, "a key given twice");
    }
    // Empty text never enters the loop, so lineNo is still 0; a file with just the header passes
    // and gives an empty map.
    if (lineNo == 0) damaged(1, "an empty file");
    return values;
}

void UserDefaults::load() {
    std::string file = path();
    std::string text;
    try {
        kit::Bytes bytes = readFile(file, std::size_t(16) << 20);
        text.assign(bytes.begin(), bytes.end());
    } catch (const FileError& e) {
        // A missing file or folder is the ordinary first start and goes unlogged. Any other error
        // means there may be a file with values in it, so unreadable_ is set to keep synchronize
        // from replacing it.
        if (e.code() != ENOENT && e.code() != ENOTDIR) {
            logLine(file, "cannot be read (" + e.reason() + "); using the registered values");
            unreadable_ = true;
        }
        return;
    }
    try {
        user_ = parse(text);
    } catch (const std::runtime_error& e) {
        user_.clear();
        // Once the damaged file has been moved away, unreadable_ stays false and the next change
        // writes a fresh file under the old name.
        keepDamagedFile(e.what());
    }
}

void UserDefaults::keepDamagedFile(const std::string& reason) {
    namespace fs = std::filesystem;
    std::string file = path();
    std::string copy = file + ".damaged";
    std::error_code ec;
    // Tries ".damaged", then ".damaged.1", ".damaged.2" and so on, so earlier copies are kept.
    // exists follows links and reports a dangling one as missing, so is_symlink is asked as well;
    // otherwise rename would replace the link.
    for (int i = 1; fs::exists(copy, ec) || fs::is_symlink(copy, ec); ++i)
        copy = file + ".damaged." + std::to_string(i);
    if (std::rename(file.c_str(), copy.c_str()) != 0) {
        // Saved at once, since building the message could change errno.
        int err = errno;
        logLine(file, "is damaged (" + reason + ") and could not be moved to " + copy + " (" +
                          std::strerror(err) +
                          "); using the registered values, the file is left as it is");
        // The damaged file is still in place, so writing is blocked for the life of this object.
        unreadable_ = true;
        return;
    }
    logLine(file, "is damaged (" + reason + "); kept as " + copy + "; using the registered values");
}

bool UserDefaults::synchronize() {
    std::string file = path();
    if (unreadable_) {
        logLine(file,
                "not written: it could not be read or set aside, and writing would replace it");
        return false;
    }
    std::error_code ec;
    // Makes missing parent folders too; a folder that already exists is not an error.
    std::filesystem::create_directories(folder_, ec);
    // Only the user's map is written, so registered values never reach the file and can change
    // from one run to the next.
    const std::string text = serialize(user_);
    try {
        writeFileAtomically(file, Bytes(text.begin(), text.end()));
    } catch (const FileError& e) {
        logLine(file, "cannot be written (" + e.reason() + ")");
        return false;
    }
    return true;
}

}  // namespace kit
