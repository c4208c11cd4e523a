// The web link of a graphic: an external address or a page of the same document, the
// comment that becomes the picture's ALT text, the graphic's own anchor, an alternate
// image, and for text graphics the list of the text's links.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dictionary.h"

namespace pellum {

class DocumentServices;
class TextLinkRecord;

// The types a dragged web address and its title come as (text/uri-list and
// text/x-moz-url); the text views and the canvas take them.
extern const char* const W3URIPboardType;
extern const char* const W3URITitlePboardType;

// Chooses an alternate image for a web record; registered by the export panels.
class AlternateImagePanel {
public:
    virtual ~AlternateImagePanel() = default;
    static AlternateImagePanel* shared();
    static void setShared(AlternateImagePanel* panel);
    // Runs the open panel (single selection, the given title, image file types);
    // the chosen path, or "" when cancelled.
    virtual std::string runForImage(const std::string& title) = 0;
};

class HTMLRecord : public kit::Object, public kit::Coding {
    KIT_CLASS(HTMLRecord)
public:
    using OptString = std::optional<std::string>;

    HTMLRecord();
    // Designated: each string is copied, "" when absent or empty; the chapter is kept.
    HTMLRecord* initForHREFAndCommentAndChapterAndSummary(const OptString& href, const OptString& comment,
                                                          kit::Ref<HTMLRecord> chapter,
                                                          const OptString& summary);
    HTMLRecord* initForHREFAndCommentAndChapter(const OptString& href, const OptString& comment,
                                                kit::Ref<HTMLRecord> chapter);
    HTMLRecord* initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor(
        const OptString& href, const OptString& comment, bool isLocal, int pageNumber,
        const OptString& sourceAnchor, const OptString& destAnchor);
    HTMLRecord* initForSourceAnchor(const OptString& sourceAnchor);

    // Class operations of the web export.
    static std::string loadAlternateImagePath();
    static std::string titleForCountNameDoc(int n, const std::string& name, const DocumentServices* doc);
    static std::string hrefForTitle(const std::string& title);

    const std::string& comment() const { return comment_; }
    const OptString& HREF() const { return href_; }
    const std::string& summary() const { return summary_; }
    HTMLRecord* chapter() const { return chapter_.get(); }
    kit::Array* chapterList() const { return chapterList_.get(); }
    int pageNumber() const { return pageNumber_; }
    bool linksToThisDoc() const { return linksToThisDoc_; }
    const OptString& altImageURL() const { return altImageURL_; }

    // A copy, or absent for an absent or empty argument.
    void setHREF(const OptString& href);
    void setAltImageURL(const OptString& url);
    void setPageNumber(int n) { pageNumber_ = n; }
    void setLinksToThisDoc(bool flag) { linksToThisDoc_ = flag; }
    void setChapterList(kit::Ref<kit::Array> list) { chapterList_ = std::move(list); }

    // Anchors: absent keys read as "".
    std::string stringForKey(std::string_view key) const;
    void addStringValueForKey(const OptString& value, std::string_view key);
    void removeStringValueForKey(std::string_view key);
    std::string sourceAnchor() const { return stringForKey("SourceAnchorKey"); }
    void setSourceAnchor(const OptString& s) { addStringValueForKey(s, "SourceAnchorKey"); }
    std::string destinationAnchor() const { return stringForKey("DestinationAnchorKey"); }
    void setDestinationAnchor(const OptString& s) { addStringValueForKey(s, "DestinationAnchorKey"); }
    bool hasThingsInDict() const;
    bool hasSourceAnchorOnly() const;
    // The anchor dictionary; null when empty.
    kit::Dictionary* dict() const { return dict_.get(); }

    // The href to write into a page (a page file of the document for a local link).
    OptString HREFForDoc(const DocumentServices* doc) const;
    void updateHREFForDoc(const DocumentServices* doc);
    void addPageSummary(kit::Ref<kit::Object> object);
    // Inserts in order of start.
    void addTextLink(kit::Ref<TextLinkRecord> textLink);

    // A new record of the same link (the chapter list is not copied).
    virtual kit::Ref<HTMLRecord> copy() const;

    bool isEqual(const kit::Object* other) const override;
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

protected:
    std::string comment_;
    OptString href_;
    std::string summary_;
    kit::Ref<HTMLRecord> chapter_;
    kit::Ref<kit::Array> chapterList_;
    bool linksToThisDoc_ = false;
    int pageNumber_ = 0;
    mutable int readDict_ = 0;
    OptString altImageURL_;
    kit::Ref<kit::Dictionary> dict_;
};

// File-name form of a page title: non-alphanumerics become "_", at most 58 characters.
std::string addUnderscores(const std::string& title);

}  // namespace pellum
