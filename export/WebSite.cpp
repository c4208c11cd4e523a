/*
 * Holds the state of one export, turns page text into the bytes of a numbered encoding and writes
 * files through a temporary one. The two name sets are filled with the fixed names on
 * construction, so every later claim steers round them. Encoding goes three ways: UTF-8 is copied,
 * encodings 6 and 7 are built by hand, and the rest go through iconv. A text that does not fit
 * gives a false result rather than replaced characters, and file errors leave as WebExportError
 * carrying the target path.
 */
#include "export/WebSite.h"

#include <iconv.h>

#include <QChar>
#include <QList>
#include <QString>
#include <cerrno>
#include <cstdio>

#include "platform/foundation/FileAccess.h"

namespace pellum {

WebExportError::WebExportError(const std::string& path, const std::string& reason)
    : std::runtime_error(path + ": " + reason), path_(path), reason_(reason) {}

namespace {

// The iconv names of the encodings 3 to 15 (6 and 7 are our own).
const char* iconvName(int encoding) {
    switch (encoding) {
        case 3:
            return "EUC-JP";
        case 4:
            return "UTF-8";
        case 5:
            return "ISO-8859-1";
        case 8:
            return "SHIFT_JIS";
        case 9:
            return "ISO-8859-2";
        case 10:
            return "UTF-16";
        case 11:
            return "CP1251";
        case 12:
            return "CP1252";
        case 13:
            return "CP1253";
        case 14:
            return "CP1254";
        case 15:
            return "CP1250";
        default:
            return nullptr;
    }
}

// The byte of a character in the Symbol font's encoding, or -1.
int symbolByte(char32_t c) {
    // The printable ASCII characters that the Symbol encoding shares.
    static const std::string_view same = " !#%&()+,./0123456789:;<=>?[]_{|}";
    // ASCII characters missing from this list, such as the quote or the hyphen, have another sign
    // at their place in Symbol, so they must not pass through unchanged.
    if (c < 128 && same.find(char(c)) != std::string_view::npos) return int(c);
    if (c == '\n' || c == '\r' || c == '\t') return int(c);
    // Greek capitals and small letters in the order of their Latin places.
    static const char16_t upper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
    static const char16_t lower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
    // The index is the offset from the Latin letter: capital gamma stands at 6 and gives 'G',
    // small gamma gives 'g'. Both tables need exactly 26 entries in this order, and a few places
    // hold variant forms, such as the final sigma at 'V'.
    for (int i = 0; i < 26; ++i) {
        if (c == upper[i]) return 'A' + i;
        if (c == lower[i]) return 'a' + i;
    }
    switch (c) {
        case U'∀':
            return 0x22;
        case U'∃':
            return 0x24;
        case U'∋':
            return 0x27;
        case U'∗':
            return 0x2A;
        case U'−':
            return 0x2D;
        case U'≅':
            return 0x40;
        case U'∴':
            return 0x5C;
        case U'⊥':
            return 0x5E;
        case U'∼':
            return 0x7E;
        case U'≤':
            return 0xA3;
        case U'∞':
            return 0xA5;
        case U'±':
            return 0xB1;
        case U'≥':
            return 0xB3;
        case U'×':
            return 0xB4;
        case U'∂':
            return 0xB6;
        case U'•':
            return 0xB7;
        case U'÷':
            return 0xB8;
        case U'≠':
            return 0xB9;
        case U'≡':
            return 0xBA;
        case U'≈':
            return 0xBB;
        case U'∅':
            return 0xC6;
        case U'∩':
            return 0xC7;
        case U'∪':
            return 0xC8;
        case U'∈':
            return 0xCE;
        case U'∇':
            return 0xD1;
        case U'∏':
            return 0xD5;
        case U'√':
            return 0xD6;
        case U'∑':
            return 0xE5;
        case U'∫':
            return 0xF2;
        default:
            return -1;
    }
}

// Works on whole code points, so a surrogate pair is looked up once. It stops at the first
// character without a byte and leaves the earlier bytes in out; encodeForHTML clears them.
bool toSymbol(const QString& text, kit::Bytes& out) {
    for (char32_t c : text.toUcs4()) {
        int b = symbolByte(c);
        if (b < 0) return false;
        out.push_back(std::uint8_t(b));
    }
    return true;
}

// Seven-bit text that gives back every character: "\\" for a backslash, "\ooo" (octal)
// for the characters up to 255, "\uXXXX" for the rest (surrogate pairs beyond).
void toNonLossyASCII(const QString& text, kit::Bytes& out) {
    char buf[8];
    for (QChar ch : text) {
        char16_t c = ch.unicode();
        if (c == '\\') {
            out.push_back('\\');
            out.push_back('\\');
        } else if (c < 128) {
            out.push_back(std::uint8_t(c));
        } else {
            int n = c < 256 ? std::snprintf(buf, sizeof buf, "\\%03o", unsigned(c))
                            : std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out.insert(out.end(), buf, buf + n);
        }
    }
}

bool byIconv(std::string_view utf8, const char* to, kit::Bytes& out) {
    iconv_t cd = iconv_open(to, "UTF-8");
    if (cd == iconv_t(-1)) return false;
    // Room for the worst case, so one iconv call is enough: UTF-16 needs at most 2 bytes for each
    // input byte plus a byte order mark. Five bytes of input get 36.
    out.assign(utf8.size() * 4 + 16, 0);
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* dst = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size();
    std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    bool ok = r != std::size_t(-1) && inLeft == 0;
    // A lossy conversion (a character replaced) counts as failed too.
    if (ok && r > 0) ok = false;
    // A call without input makes iconv write out any closing shift sequence; it has to come before
    // the unused room is cut off.
    if (ok) ok = iconv(cd, nullptr, nullptr, &dst, &outLeft) != std::size_t(-1);
    iconv_close(cd);
    if (!ok) return false;
    out.resize(out.size() - outLeft);
    return true;
}

}  // namespace

std::string charsetForEncoding(int encoding) {
    switch (encoding) {
        case 6:
            return "Adobe-Symbol-Encoding";
        case 7:
            return "US-ASCII";
        default:
            break;
    }
    // iconvName has no entry for 6 and 7, which is why they are answered above. Numbers outside 3
    // to 15 end as UTF-8, the same range that encodeForHTML copies unchanged, so the two must be
    // altered together.
    const char* name = encoding >= 3 && encoding <= 15 ? iconvName(encoding) : nullptr;
    if (!name) return "UTF-8";
    std::string s = name;
    // Turns iconv's spelling into the one used in HTML: "CP1252" becomes "windows-1252".
    if (s.rfind("CP", 0) == 0) return "windows-" + s.substr(2);
    if (s == "SHIFT_JIS") return "Shift_JIS";
    return s;
}

bool encodeForHTML(std::string_view utf8, int encoding, kit::Bytes& out) {
    out.clear();
    if (encoding < 3 || encoding > 15 || encoding == 4) {
        out.assign(utf8.begin(), utf8.end());
        return true;
    }
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    bool ok = false;
    if (encoding == 6)
        ok = toSymbol(text, out);
    else if (encoding == 7) {
        toNonLossyASCII(text, out);
        ok = true;
    } else {
        ok = byIconv(utf8, iconvName(encoding), out);
    }
    if (!ok) out.clear();
    return ok;
}

std::string charsetMeta(const std::string& charset) {
    return "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" + charset + "\">";
}

// Trailing slashes go, so "site//" becomes "site" and joined paths get a single slash; a lone "/"
// stays.
WebSite::WebSite(std::string folder)
    : folder_(std::move(folder)),
      pages_(kit::make<WebFileNames>()),
      pictures_(kit::make<WebFileNames>()) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    pages_->reserve("TOC.html");
    pictures_->reserve("microdot.gif");
    pictures_->reserve("Created_With_Pellum.jpg");
}

std::string WebSite::claimPageName(const std::string& wanted, bool firstPage) {
    // The order decides who may have "index.html": a first page claims before it is reserved, a
    // later page after, so a later one asking for it gets "index_2.html". The first page's call
    // must therefore come first.
    if (!firstPage) pages_->reserve("index.html");
    std::string name = pages_->claim(wanted);
    pages_->reserve("index.html");
    return name;
}

void WebSite::writeFile(const std::string& path, const kit::Bytes& data) {
    try {
        // The temporary file goes into the target's own folder, as a rename cannot cross file
        // systems. Only kit::FileError is translated; other exceptions pass through.
        std::string temporary = kit::writeTemporaryFile(kit::folderOf(path), kit::baseOf(path),
                                                        data, kit::modeForReplacing(path));
        kit::commitTemporaryFile(temporary, path);
    } catch (const kit::FileError& e) {
        throw WebExportError(path, e.reason());
    }
}

void WebSite::writeFile(const std::string& path, std::string_view text) {
    writeFile(path, kit::Bytes(text.begin(), text.end()));
}

}  // namespace pellum
