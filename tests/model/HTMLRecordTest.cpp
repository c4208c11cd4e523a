// Web link records: anchors, copies, archives of every version, page titles and files.
#include <gtest/gtest.h>

#include "model/AppServices.h"
#include "model/HTMLRecord.h"
#include "model/TextLinkRecord.h"
#include "platform/foundation/List.h"

namespace pellum {
class ListChapterRecord;
namespace {

class Brochure : public DocumentServices {
public:
    std::vector<std::string> titles;
    std::string docName() const override { return "Report.pellum"; }
    // Pages count from 0 here. An index outside the list gives an empty string, just like a page
    // without a title, and titleForCountNameDoc then falls back on the document's name.
    std::string titleForPage(int n) const override {
        return n >= 0 && n < int(titles.size()) ? titles[std::size_t(n)] : std::string();
    }
};

// Only the version noted for HTMLRecord is changed, so a subclass can be written under an older
// one. The result is wrapped in a Ref before the unarchived object's temporary holder goes away.
kit::Ref<HTMLRecord> roundTrip(const HTMLRecord* r, int version = 10) {
    kit::Archiver a;
    a.overrideVersion("HTMLRecord", version);
    a.encodeRootObject(r);
    return kit::Ref<HTMLRecord>(kit::cast<HTMLRecord>(kit::Unarchiver::unarchiveObjectWithData(a.archiverData())));
}

TEST(HTMLRecord, PageFileNames) {
    // Each replaced character gives one underscore, so a space next to a bracket gives two. Longer
    // names are cut to 58 characters.
    EXPECT_EQ(addUnderscores("My page (draft) 2"), "My_page__draft__2");
    EXPECT_EQ(addUnderscores(std::string(70, 'x')).size(), 58u);
    EXPECT_EQ(HTMLRecord::hrefForTitle(""), "");
    EXPECT_EQ(HTMLRecord::hrefForTitle("A b"), "A_b.html");
    Brochure doc;
    doc.titles = {"", "Second"};
    // A count of -1 means the document itself, so the name loses its extension and gets no number.
    // Other counts use the page's title, or else the name with count + 1: 0 gives Report_1 and 2
    // gives Report_3.
    EXPECT_EQ(HTMLRecord::titleForCountNameDoc(-1, "Report.pellum", &doc), "Report");
    EXPECT_EQ(HTMLRecord::titleForCountNameDoc(0, "Report.pellum", &doc), "Report_1");
    EXPECT_EQ(HTMLRecord::titleForCountNameDoc(1, "Report.pellum", &doc), "Second");
    EXPECT_EQ(HTMLRecord::titleForCountNameDoc(2, "Report", &doc), "Report_3");
}

TEST(HTMLRecord, HrefForDocument) {
    Brochure doc;
    auto r = kit::make<HTMLRecord>();
    r->initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor(std::nullopt, std::nullopt, true, 2,
                                                                    std::nullopt, "end");
    // The record's page number counts from 1, so page 2 of this untitled document is Report_2.
    // Page 0 below gives the bare document name, and an empty anchor leaves out the # as well.
    EXPECT_EQ(r->HREFForDoc(&doc), std::optional<std::string>("Report_2.html#end"));
    r->setPageNumber(0);
    r->setDestinationAnchor("");
    EXPECT_EQ(r->HREFForDoc(&doc), std::optional<std::string>("Report.html"));
    r->updateHREFForDoc(&doc);
    EXPECT_EQ(r->HREF(), std::optional<std::string>("Report.html"));
    auto ext = kit::make<HTMLRecord>();
    ext->initForHREFAndCommentAndChapter("http://x.org", "c", nullptr);
    // Updating rewrites only links to a local page; an outside address must come through
    // unchanged.
    ext->updateHREFForDoc(&doc);
    EXPECT_EQ(ext->HREFForDoc(&doc), std::optional<std::string>("http://x.org"));
}

TEST(HTMLRecord, AnchorsLeaveNoEmptyDictionary) {
    auto r = kit::make<HTMLRecord>();
    r->initForSourceAnchor("");
    EXPECT_EQ(r->dict(), nullptr);
    EXPECT_FALSE(r->hasSourceAnchorOnly());
    EXPECT_FALSE(r->hasThingsInDict());
    // A missing dictionary must survive archiving as missing, not come back as an empty one.
    auto back = roundTrip(r.get());
    EXPECT_EQ(back->dict(), nullptr);

    r->setSourceAnchor("a1");
    EXPECT_TRUE(r->hasSourceAnchorOnly());
    EXPECT_TRUE(r->hasThingsInDict());
    // Clearing the last entry has to drop the dictionary too, since its presence would otherwise
    // suggest that there is an anchor.
    r->setSourceAnchor("");
    EXPECT_EQ(r->dict(), nullptr);
    r->setHREF("");
    EXPECT_FALSE(r->HREF().has_value());
}

TEST(HTMLRecord, CopiesDropTheChapterList) {
    auto r = kit::make<HTMLRecord>();
    r->initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor("h", "c", true, 3, "s", "d");
    r->setAltImageURL("/tmp/alt.gif");
    // Gives the original a chapter list, without which the null list in the copy would prove
    // nothing.
    r->addTextLink(TextLinkRecord::textLinkRecordFromString("x"));
    auto c = r->copy();
    EXPECT_EQ(c->chapterList(), nullptr);
    EXPECT_EQ(c->sourceAnchor(), "s");
    EXPECT_EQ(c->destinationAnchor(), "d");
    EXPECT_EQ(c->pageNumber(), 3);
    EXPECT_EQ(c->altImageURL(), std::optional<std::string>("/tmp/alt.gif"));
    EXPECT_TRUE(c->linksToThisDoc());
}

TEST(HTMLRecord, TextLinksKeepStartOrder) {
    auto r = kit::make<HTMLRecord>();
    // Added out of order and with a repeated start: the list goes from 10 to 2, 10, then 2, 7, 10,
    // and last 2, 2, 7, 10. Equal starts are both kept.
    for (int start : {10, 2, 7, 2}) {
        auto t = kit::make<TextLinkRecord>();
        t->setStart(start);
        r->addTextLink(t);
    }
    std::vector<int> starts;
    for (const auto& o : *r->chapterList()) starts.push_back(kit::cast<TextLinkRecord>(o)->start());
    EXPECT_EQ(starts, (std::vector<int>{2, 2, 7, 10}));
}

TEST(HTMLRecord, ArchiveRoundTripAndOldListReader) {
    auto r = kit::make<HTMLRecord>();
    r->initForHREFAndCommentAndChapterAndSummary("http://a", "alt", nullptr, "sum");
    r->setSourceAnchor("top");
    r->setAltImageURL("i.gif");
    auto t = kit::make<TextLinkRecord>();
    t->initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor("u", std::nullopt, 3, 4, true,
                                                                                 2, "s", "d");
    r->addTextLink(t);
    auto back = roundTrip(r.get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(r.get()));
    auto* link = kit::cast<TextLinkRecord>(back->chapterList()->objectAt(0));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->start(), 3);
    EXPECT_EQ(link->length(), 4u);
    EXPECT_EQ(link->destinationAnchor(), "d");

}

}  // namespace

// Writes its chapter list as an old list object, as records of version 9 did.
class ListChapterRecord : public HTMLRecord {
    KIT_CLASS(ListChapterRecord)
public:
    kit::Ref<kit::List> list;
    // Writes the entire record by hand without the base class, so the order and the type letters
    // must match what the reader expects. The list goes in the last object slot of the first
    // group, and the cast makes the first value fit its C.
    void encodeWithCoder(kit::Archiver& c) const override {
        c.encode("***@@", "", "http://old", "", nullptr, list);
        c.encode("Cii@", (unsigned char)0, 1, 0, nullptr);
    }
};

KIT_DEFINE_ARCHIVABLE_CLASS(ListChapterRecord, HTMLRecord, 10)

namespace {

TEST(HTMLRecord, OldListChapterIsConverted) {
    auto w = kit::make<ListChapterRecord>();
    w->list = kit::make<kit::List>();
    w->list->addObject(TextLinkRecord::textLinkRecordFromString("a"));
    w->list->addObject(TextLinkRecord::textLinkRecordFromString("b"));
    // Under version 9 the reader turns the old list into the array that chapterList() returns. The
    // same content marked as version 10 must be refused, as the last check shows.
    auto back = roundTrip(w.get(), 9);
    ASSERT_TRUE(back && back->chapterList());
    EXPECT_EQ(back->chapterList()->count(), 2u);
    EXPECT_EQ(back->HREF(), std::optional<std::string>("http://old"));
    EXPECT_THROW(roundTrip(w.get(), 10), kit::ArchiveError);
}

}  // namespace
}  // namespace pellum
