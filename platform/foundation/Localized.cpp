/*
 * Turns a key into its text by way of string tables that are parsed from files and cached.
 * localized looks in a static map first; on a miss loadStringTable reads the file and hands its
 * bytes to parseStringTable, which drives a TableReader over them. Damage is not passed on as an
 * error: a broken line is logged and passed over, a file whose reading throws FileError gives an
 * empty table, and a missing entry gives back the key.
 */
#include "platform/foundation/Localized.h"

#include <QtGlobal>

#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Resources.h"

namespace kit {

namespace {

// Reader over the text of one table; positions never pass the end.
struct TableReader {
    // Both are views, so the caller's text and source must outlive the reader.
    std::string_view text;
    std::string_view source;
    size_t pos = 0;
    int line = 1;

    bool atEnd() const { return pos >= text.size(); }
    // The '\0' at the end matches none of the characters the parser asks for, so callers can
    // compare without testing atEnd() first.
    char peek() const { return atEnd() ? '\0' : text[pos]; }
    // Counts a line as its '\n' is passed, so line stays right only while pos moves through here;
    // whoever sets pos directly must set line too.
    void advance() {
        if (atEnd()) return;
        if (text[pos] == '\n') ++line;
        ++pos;
    }

    // Skips white space and comments; false on an unterminated block comment.
    bool skipSpace() {
        while (!atEnd()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                advance();
            } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '/') {
                while (!atEnd() && peek() != '\n') advance();
            } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
                advance();
                advance();
                for (;;) {
                    if (atEnd()) return false;
                    if (peek() == '*' && pos + 1 < text.size() && text[pos + 1] == '/') {
                        advance();
                        advance();
                        break;
                    }
                    advance();
                }
            } else {
                break;
            }
        }
        return true;
    }

    // A quoted string on one line, escapes resolved; false when damaged.
    bool quoted(std::string& out) {
        if (peek() != '"') return false;
        advance();
        out.clear();
        for (;;) {
            // A line break ends the attempt, so a missing closing quote cannot swallow the entries
            // on later lines.
            if (atEnd() || peek() == '\n') return false;
            char c = peek();
            advance();
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character of a line or of the text has nothing to escape.
            if (atEnd() || peek() == '\n') return false;
            char e = peek();
            advance();
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                default:
                    out += e;
                    break;  // \" \\ and any other character as itself
            }
        }
    }

    void skipRestOfLine() {
        while (!atEnd() && peek() != '\n') advance();
    }
};

}  // namespace

StringTable parseStringTable(std::string_view text, std::string_view source) {
    StringTable table;
    // The UTF-8 byte order mark is neither white space nor a quote; left in place, it would make
    // the first line count as damaged.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    TableReader r{text, source};
    for (;;) {
        if (!r.skipSpace()) {
            qWarning("%.*s:%d: unterminated comment", int(source.size()), source.data(), r.line);
            break;
        }
        if (r.atEnd()) break;
        // Kept so that a failed entry can be rewound to where it began.
        size_t entryPos = r.pos;
        int entryLine = r.line;
        std::string key, value;
        bool ok = r.quoted(key) && r.skipSpace() && r.peek() == '=';
        if (ok) {
            r.advance();
            ok = r.skipSpace() && r.quoted(value) && r.skipSpace() && r.peek() == ';';
        }
        if (ok) {
            r.advance();
            // A key that occurs twice keeps its last value.
            table.insert_or_assign(std::move(key), std::move(value));
            continue;
        }
        // Skip the line the entry began on and go on with the next one.
        qWarning("%.*s:%d: damaged entry skipped", int(source.size()), source.data(), entryLine);
        // White space inside an entry may cross lines, so damage can show up later than where it
        // began. With "a" = "b" lacking its semicolon and "c" = "d"; on the next line, the parse
        // fails at the quote before c; going back and skipping only the first line still reads c.
        r.pos = entryPos;
        r.line = entryLine;
        r.skipRestOfLine();
    }
    return table;
}

StringTable loadStringTable(const std::string& path) {
    try {
        kit::Bytes bytes = readFile(path, std::size_t(16) << 20);
        // The temporary string lives until the call returns, which is long enough because the
        // table holds its own copies.
        return parseStringTable(std::string(bytes.begin(), bytes.end()), path);
    } catch (const FileError&) {
        return {};
    }
}

std::string localized(std::string_view table, std::string_view key) {
    // The transparent comparison std::less<> lets find take a string_view without building a
    // string.
    static std::map<std::string, StringTable, std::less<>> tables;
    auto it = tables.find(table);
    if (it == tables.end()) {
        std::string name(table);
        StringTable loaded;
        // Table names are plain file names; anything else has no table.
        if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..")
            loaded = loadStringTable(resourcePath("strings/" + name + ".strings"));
        // An empty table is stored as well, so a name that is refused or cannot be loaded is not
        // tried again.
        it = tables.emplace(std::move(name), std::move(loaded)).first;
    }
    auto entry = it->second.find(key);
    if (entry == it->second.end()) return std::string(key);
    return entry->second;
}

}  // namespace kit
