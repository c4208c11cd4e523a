/*
 * Extracts a web address, and a title if there is one, from pasteboard data.
 * webAddressFromPasteboard tries the URI list first and plain text second; both end in the same
 * address check. The title comes from a separate type and is read only once an address is found.
 */
#include "canvas/WebAddress.h"

#include <QString>
#include <algorithm>
#include <QUrl>

#include "platform/appkit/Pasteboard.h"

namespace pellum {

const char* const TamberLinkPBoardType = "application/x-pellum-text-links";

namespace {

// An address: one line, no blanks, a scheme that is not a local file.
std::optional<std::string> address(QString s) {
    s = s.trimmed();
    if (s.isEmpty() || std::size_t(s.size()) > kMaxAddressLength) return std::nullopt;
    // Outer blanks are already trimmed, so this refuses inner ones, including line breaks: text of
    // several words or lines is no address.
    for (QChar c : s)
        if (c.isSpace() || c.category() == QChar::Other_Control) return std::nullopt;
    const QUrl url(s, QUrl::StrictMode);
    // The two-character minimum refuses text without a scheme and also drive paths: "C:/docs"
    // parses with the one-letter scheme "c".
    if (!url.isValid() || url.scheme().size() < 2 || url.isLocalFile()) return std::nullopt;
    return s.toStdString();
}

}  // namespace

std::optional<std::string> addressFromURIList(const std::string& list) {
    if (list.size() > kMaxAddressLength * 4) return std::nullopt;
    const QStringList lines = QString::fromUtf8(list.data(), qsizetype(list.size())).split('\n');
    for (const QString& line : lines) {
        // Blank lines and # comments are skipped. The first other line decides, even when it is
        // refused; later lines are not tried.
        if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
        return address(line);
    }
    return std::nullopt;
}

std::optional<std::string> addressFromText(const std::string& text) {
    if (text.size() > kMaxAddressLength) return std::nullopt;
    return address(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

// Expects UTF-16 text with the address, a line feed, then the title. Without a byte order mark the
// low byte comes first: 41 00 0A 00 42 00 reads as "A", line feed, "B" and gives "B". No line feed
// means no title.
std::optional<std::string> titleFromMozURL(const std::vector<unsigned char>& data) {
    if (data.size() < 2 || data.size() > 2 * (kMaxAddressLength + kMaxAddressTitleLength + 2)) return std::nullopt;
    std::size_t i = 0;
    bool big = false;
    if (data[0] == 0xFE && data[1] == 0xFF) big = true, i = 2;
    else if (data[0] == 0xFF && data[1] == 0xFE) i = 2;
    std::u16string units;
    // Testing i + 1 leaves out an odd last byte instead of reading past the end.
    for (; i + 1 < data.size(); i += 2)
        units.push_back(char16_t(big ? (data[i] << 8 | data[i + 1]) : (data[i] | data[i + 1] << 8)));
    const QString s = QString::fromUtf16(units.data(), qsizetype(units.size()));
    const qsizetype nl = s.indexOf('\n');
    if (nl < 0) return std::nullopt;
    QString title = s.mid(nl + 1);
    if (const qsizetype end = title.indexOf('\n'); end >= 0) title.truncate(end);
    title.remove(QChar(0));
    if (std::size_t(title.size()) > kMaxAddressTitleLength) title.truncate(qsizetype(kMaxAddressTitleLength));
    return title.toStdString();
}

std::optional<WebAddress> webAddressFromPasteboard(kit::Pasteboard& pasteboard) {
    const std::vector<std::string> types = pasteboard.types();
    auto offers = [&](const char* t) { return std::find(types.begin(), types.end(), t) != types.end(); };
    std::optional<std::string> a;
    if (offers(W3URIPboardType))
        if (auto list = pasteboard.stringForType(W3URIPboardType)) a = addressFromURIList(*list);
    // Plain text is also the fallback when a URI list was offered but held no acceptable address.
    if (!a && offers(kit::StringPboardType))
        if (auto text = pasteboard.stringForType(kit::StringPboardType)) a = addressFromText(*text);
    if (!a) return std::nullopt;
    WebAddress w{*a, {}};
    if (offers(W3URITitlePboardType))
        if (auto data = pasteboard.dataForType(W3URITitlePboardType))
            if (auto t = titleFromMozURL(*data)) w.title = *t;
    return w;
}

const std::vector<std::string>& webAddressTypes() {
    static const std::vector<std::string> types{W3URIPboardType, W3URITitlePboardType, kit::StringPboardType};
    return types;
}

}  // namespace pellum
