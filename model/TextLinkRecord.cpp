/*
 * Turns links on text into single strings and back, and keeps the character range that goes with
 * each record. The local form is "LOCAL page", a tab, the destination anchor, a newline and the
 * source anchor; the other form is the href, followed by a newline and the source anchor if there
 * is one. The static parsers each cut one part out of such a string, and textLinkRecordFromString
 * joins their results into a record. Writer and parsers share this layout, so a change to one side
 * needs the same change on the other.
 */
#include "model/TextLinkRecord.h"

#include <cstdlib>

namespace pellum {

// No class version of its own: readers branch on HTMLRecord's.
KIT_DEFINE_ARCHIVABLE_CLASS(TextLinkRecord, HTMLRecord, 0)

TextLinkRecord* TextLinkRecord::initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor(
    const OptString& href, const OptString& comment, int start, unsigned length, bool linksToDoc,
    int pageNumber, const OptString& sourceAnchor, const OptString& destAnchor) {
    initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor(href, comment, linksToDoc, pageNumber,
                                                                 sourceAnchor, destAnchor);
    start_ = start;
    length_ = length;
    return this;
}

// Goes through cloneTextLink, so a copy made through an HTMLRecord pointer keeps its range.
kit::Ref<HTMLRecord> TextLinkRecord::copy() const { return cloneTextLink(); }

kit::Ref<TextLinkRecord> TextLinkRecord::cloneTextLink() const {
    auto r = kit::make<TextLinkRecord>();
    r->initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor(
        href_, comment_, start_, length_, linksToThisDoc_, pageNumber_, sourceAnchor(), destinationAnchor());
    return r;
}

std::string TextLinkRecord::HREFLinksToDocPageNumberSourceAnchorDestAnchor(const OptString& href,
                                                                            bool linksToDoc, int pageNumber,
                                                                            const OptString& sourceAnchor,
                                                                            const OptString& destAnchor) {
    // An absent anchor and an empty one are written the same way.
    std::string src = sourceAnchor.value_or(std::string());
    std::string dst = destAnchor.value_or(std::string());
    // The href is dropped for local links. Page 3 with destination "a" and source "b" gives "LOCAL
    // 3\ta\nb"; with only the destination it gives "LOCAL 3\ta\n", because destinationAnchor needs
    // the closing newline. With neither anchor there is no newline, and both parse back as absent.
    if (linksToDoc) {
        std::string s = "LOCAL " + std::to_string(pageNumber) + "\t";
        if (!dst.empty()) s += dst;
        if (!src.empty()) s += "\n" + src;
        else if (!dst.empty()) s += "\n";
        return s;
    }
    std::string h = href.value_or(std::string());
    if (!src.empty()) return h + "\n" + src;
    return h;
}

bool TextLinkRecord::isLocal(const std::string& s) { return s.rfind("LOCAL", 0) == 0; }

// Cuts at the first newline, so an href must not contain one. A leading newline means a source
// anchor without an href, which gives nullopt. For a local string the result is the "LOCAL" part
// itself.
HTMLRecord::OptString TextLinkRecord::HREFOnly(const std::string& s) {
    auto nl = s.find('\n');
    if (nl == std::string::npos) return s;
    if (nl == 0) return std::nullopt;
    return s.substr(0, nl);
}

// Skips the six characters of "LOCAL " and stops at the tab: "LOCAL 12\tx" gives 12. A string that
// isn't local counts as page 1.
int TextLinkRecord::pageNumberForLink(const std::string& s) {
    if (!isLocal(s)) return 1;
    std::string tail = s.size() > 6 ? s.substr(6) : std::string();
    auto tab = tail.find('\t');
    if (tab != std::string::npos) tail.resize(tab);
    // The integer value of the text: leading digits with an optional sign; 0 for none.
    return static_cast<int>(std::strtol(tail.c_str(), nullptr, 10));
}

HTMLRecord::OptString TextLinkRecord::sourceAnchor(const std::string& s) {
    auto nl = s.find('\n');
    if (nl == std::string::npos) return std::nullopt;
    return s.substr(nl + 1);
}

HTMLRecord::OptString TextLinkRecord::destinationAnchor(const std::string& s) {
    if (!isLocal(s)) return std::nullopt;
    auto tab = s.find('\t');
    auto nl = s.find('\n');
    if (tab == std::string::npos || nl == std::string::npos || nl < tab) return std::nullopt;
    return s.substr(tab + 1, nl - tab - 1);
}

kit::Ref<TextLinkRecord> TextLinkRecord::textLinkRecordFromString(const std::string& s) {
    auto r = kit::make<TextLinkRecord>();
    r->initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor(
        HREFOnly(s), std::nullopt, 0, 0, isLocal(s), pageNumberForLink(s), sourceAnchor(s), destinationAnchor(s));
    return r;
}

// Equal targets on different ranges compare as different.
bool TextLinkRecord::isEqual(const kit::Object* other) const {
    if (!HTMLRecord::isEqual(other)) return false;
    auto* o = static_cast<const TextLinkRecord*>(other);
    return start_ == o->start_ && length_ == o->length_;
}

void TextLinkRecord::encodeWithCoder(kit::Archiver& coder) const {
    HTMLRecord::encodeWithCoder(coder);
    int length = static_cast<int>(length_);
    // The length travels as an int to match the "ii" format; initWithCoder must read the same
    // pair, after the base part.
    coder.encode("ii", start_, length);
}

void TextLinkRecord::initWithCoder(kit::Unarchiver& coder) {
    HTMLRecord::initWithCoder(coder);
    int length = 0;
    coder.decode("ii", &start_, &length);
    length_ = static_cast<unsigned>(length);
}

}  // namespace pellum
