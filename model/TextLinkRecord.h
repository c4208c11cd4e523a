// A web link on a run of characters of a text: an HTMLRecord with the range.
// Inside editable rich text the link lives as an attribute value in string form.
#pragma once

#include <cstdint>

#include "model/HTMLRecord.h"

namespace pellum {

class TextLinkRecord : public HTMLRecord {
    KIT_CLASS(TextLinkRecord)
public:
    TextLinkRecord() = default;
    TextLinkRecord* initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor(
        const OptString& href, const OptString& comment, int start, unsigned length, bool linksToDoc,
        int pageNumber, const OptString& sourceAnchor, const OptString& destAnchor);

    int start() const { return start_; }
    void setStart(int start) { start_ = start; }
    unsigned length() const { return length_; }
    void setLength(unsigned length) { length_ = length; }

    // href, range, flag, page and anchors (no alternate image, summary or chapter).
    kit::Ref<HTMLRecord> copy() const override;
    kit::Ref<TextLinkRecord> cloneTextLink() const;

    // The attribute value of a link.
    static std::string HREFLinksToDocPageNumberSourceAnchorDestAnchor(const OptString& href, bool linksToDoc,
                                                                      int pageNumber,
                                                                      const OptString& sourceAnchor,
                                                                      const OptString& destAnchor);
    // A new record parsed from an attribute value (start and length 0).
    static kit::Ref<TextLinkRecord> textLinkRecordFromString(const std::string& s);
    // The parts of an attribute value.
    static bool isLocal(const std::string& s);
    static OptString HREFOnly(const std::string& s);
    static int pageNumberForLink(const std::string& s);
    static OptString sourceAnchor(const std::string& s);
    static OptString destinationAnchor(const std::string& s);
    using HTMLRecord::destinationAnchor;
    using HTMLRecord::sourceAnchor;

    bool isEqual(const kit::Object* other) const override;
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    int start_ = 0;
    unsigned length_ = 0;
};

}  // namespace pellum
