// Page web settings: records, their archives of every version, the manager.
#include <gtest/gtest.h>

#include "canvas/GraphicView.h"
#include "canvas/PRecord.h"
#include "canvas/PageHtmlManager.h"
#include "canvas/PageHtmlRecord.h"
#include "model/DefaultsAccess.h"
#include "platform/foundation/List.h"

namespace pellum {

namespace {

// Only the grid size and the compression factor vary between tests. The other values are fixed,
// and several tests below depend on them, among them the false passed for the alpha of GIFs.
kit::Ref<PageHtmlRecord> makeRecord(int grid = 3, int factor = 60) {
    auto r = kit::make<PageHtmlRecord>();
    r->initWithHeaderFooterTitlePrefixImageURLBgColorTextColorLinkColorAlinkColorVlinkColorTextTOCNavigationBarNavigationBarBelowBgColorIsFromViewGifsAlphaLeftMarginTopMarginGridSizeFactor(
        "<H1>Top</H1>", "<HR>", "Site: ", "", kit::Color::white().get(), kit::Color::black().get(),
        kit::Color::red().get(), kit::Color::yellow().get(), kit::Color::blue().get(), 1, true, false, true, false, 8,
        9, grid, factor);
    return r;
}

// Writes a record in the layout of an older version.
class OldPageHtmlRecordWriter : public PageHtmlRecord {
    KIT_CLASS(OldPageHtmlRecordWriter)
public:
    // Has to be set before encoding and has to equal the version given to the archiver, or the
    // reader would expect another layout than the one written.
    int version = 10;
    // Only encoding is replaced. Reading uses what PageHtmlRecord itself has, which is the code
    // under test.
    void encodeWithCoder(kit::Archiver& c) const override {
        const int v = version;
        const bool t = true, f = false;
        // The flags grew with the versions: five up to version 5, six in version 6, a byte for the
        // text contents in 7 and 8. From 9 on that value is an int, followed by the two margins,
        // 20 and 30.
        if (v <= 5) c.encode("CCCCC", t, t, f, t, f);
        else if (v == 6) c.encode("CCCCCC", t, t, f, t, f, t);
        else if (v <= 8) c.encode("CCCCCCC", t, t, f, t, f, t, std::uint8_t(1));
        else c.encode("CCCCCCiii", t, t, f, t, f, t, 1, 20, 30);
        // Up to version 4 the four strings are followed by one number, 44. Version 5 adds the
        // factor 90, and version 8 adds the title prefix at the end.
        if (v <= 4) c.encode("****i", "h", "b", "f", "u", 44);
        else if (v <= 7) c.encode("****ii", "h", "b", "f", "u", 44, 90);
        else c.encode("****ii*", "h", "b", "f", "u", 44, 90, "pre");
        // One object for each of the five colours a record holds, the same count in all versions.
        for (int i = 0; i < 5; ++i) c.encodeObject(kit::Color::red());
    }
};

}  // namespace

KIT_DEFINE_ARCHIVABLE_CLASS(OldPageHtmlRecordWriter, PageHtmlRecord, 0)

TEST(PageHtmlRecord, InitialiserLimitsAndBody) {
    // The initialiser corrects what it is given: a grid of -5 becomes 0 and a factor of 0 becomes
    // 75. The setter below takes 0 as it is, so the two do not follow the same rule.
    auto r = makeRecord(-5, 0);
    EXPECT_EQ(r->gridSize(), 0);
    EXPECT_EQ(r->compressionFactor(), 75);
    r->setCompressionFactor(0);
    EXPECT_EQ(r->compressionFactor(), 0);
    EXPECT_TRUE(r->gifsHaveAlpha());
    EXPECT_FALSE(r->useMaster());
    EXPECT_EQ(r->bodyString(),
              "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#FF0000\" ALINK=\"#FFFF00\" VLINK=\"#0000FF\">");
    r->setImageURL("bg.gif");
    r->setBGColor(kit::Color::black().get());
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the string. It also shows that the tag is built anew after the setters.
    EXPECT_EQ(r->bodyString().rfind("<BODY BACKGROUND=\"bg.gif\" BGCOLOR=\"#000000\"", 0), 0u);
    // Once the body is marked as set by the user, changing a colour must leave the text alone. The
    // flag is set before the string, and the colour changes last.
    r->setUserSetBody(true);
    r->setBodyString("<BODY>");
    r->setBGColor(kit::Color::white().get());
    EXPECT_EQ(r->bodyString(), "<BODY>");
}

TEST(PageHtmlRecord, ColorStrings) {
    EXPECT_EQ(colorStringFor(kit::Color::colorWithCalibratedRGB(1, 0, 0).get()), "#FF0000");
    // The value is cut and not rounded: 0.5 * 255 = 127.5 gives 127, which is 7F.
    EXPECT_EQ(colorStringFor(kit::Color::colorWithCalibratedWhite(0.5f).get()), "#7F7F7F");
    // A missing colour counts as white.
    EXPECT_EQ(colorStringFor(nullptr), "#FFFFFF");
    EXPECT_EQ(colorStringForRGB(1, 2, 255), "#0102FF");
}

TEST(PageHtmlRecord, CurrentArchiveRoundTrip) {
    auto r = makeRecord(4, 80);
    r->setUseMaster(true);
    kit::Ref<kit::Object> copy = kit::deepCopy(r.get());
    auto* back = kit::cast<PageHtmlRecord>(copy);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(r.get()));
    EXPECT_EQ(back->gridSize(), 4);
    // The stored flag is the false passed to the initialiser, although gifsHaveAlpha() answered
    // true for a record made with the same value.
    EXPECT_FALSE(back->storedGifsHaveAlpha());
}

TEST(PageHtmlRecord, OlderVersions) {
    // Archives before version 10 are expected to take their grid size from this default, 6, and
    // not the 44 they contain. Setting it to 6 makes the two sources easy to tell apart.
    TBWriteDefaultIntValue("HTMLTableCoalesce", 6);
    struct Case {
        int v, toc, left, top, grid, factor;
        bool below;
        const char* prefix;
    } cases[] = {
        {4, 1, 10, 10, 6, 75, false, ""},  {5, 0, 10, 10, 6, 90, false, ""},   {6, 0, 10, 10, 6, 90, true, ""},
        {7, 1, 10, 10, 6, 90, true, ""},   {8, 1, 10, 10, 6, 90, true, "pre"}, {9, 1, 20, 30, 6, 90, true, "pre"},
        {10, 1, 20, 30, 44, 90, true, "pre"},
    };
    for (const auto& k : cases) {
        auto w = kit::make<OldPageHtmlRecordWriter>();
        w->version = k.v;
        kit::Archiver c;
        // Marks the archived class with the old version, which is how the reader knows which
        // layout to expect. This has to come before the object is encoded.
        c.overrideVersion("PageHtmlRecord", k.v);
        c.encodeRootObject(w.get());
        kit::Unarchiver u(c.archiverData());
        auto r = u.decodeObjectOfClass<PageHtmlRecord>();
        ASSERT_TRUE(r) << k.v;
        EXPECT_TRUE(r->useMaster()) << k.v;
        EXPECT_TRUE(r->bgColorFromView()) << k.v;
        EXPECT_EQ(r->useNavigationBarBelow(), k.below) << k.v;
        // Up to version 6 the written layout has no value for this, so 0 is expected whatever the
        // row says.
        EXPECT_EQ(r->textTOC(), k.v <= 6 ? 0 : k.toc) << k.v;
        EXPECT_EQ(r->leftMargin(), k.left) << k.v;
        EXPECT_EQ(r->topMargin(), k.top) << k.v;
        EXPECT_EQ(r->gridSize(), k.grid) << k.v;
        EXPECT_EQ(r->compressionFactor(), k.factor) << k.v;
        EXPECT_EQ(r->pageTitlePrefix(), k.prefix) << k.v;
        EXPECT_EQ(r->imageURL(), "u") << k.v;
        ASSERT_TRUE(r->linkColor()) << k.v;
    }
    // Defaults outlive the test, so the value is set to 3 again for those that follow.
    TBWriteDefaultIntValue("HTMLTableCoalesce", 3);
}

namespace {

// Three pages with records kept beside them.
class PagesDoc : public PageHtmlDocument {
public:
    // Holds the pages alive. The map below is keyed by their plain addresses, so a page must stay
    // in this list as long as its record is used.
    std::vector<kit::Ref<GraphicView>> pages;
    std::map<const GraphicView*, kit::Ref<PageHtmlRecord>> records;
    std::string folder = "/a/b/site";
    int pageCount() const override { return static_cast<int>(pages.size()); }
    GraphicView* pageAt(int i) const override {
        // An index outside the document gives null and not an error.
        return i >= 0 && i < pageCount() ? pages[static_cast<std::size_t>(i)].get() : nullptr;
    }
    PageHtmlRecord* pageHtmlRecordOf(const GraphicView* p) const override {
        auto it = records.find(p);
        // Null means that the page has no record of its own, which the manager answers with the
        // master record.
        return it == records.end() ? nullptr : it->second.get();
    }
    void setPageHtmlRecordOf(GraphicView* p, PageHtmlRecord* r) override { records[p] = r; }
    std::string destinationDirectory() const override { return folder; }
};

}  // namespace

TEST(PageHtmlManager, RecordsInForce) {
    PagesDoc doc;
    for (int i = 0; i < 3; ++i) doc.pages.push_back(kit::make<GraphicView>());
    PageHtmlManager m;
    m.initForDoc(&doc);
    ASSERT_TRUE(m.masterRecord());
    EXPECT_EQ(m.recordForPage(0), m.masterRecord());
    auto own = makeRecord();
    m.setRecordForPage(own.get(), 1);
    EXPECT_EQ(m.recordForPage(1), own.get());
    // The page keeps its own record, but the flag in it makes the master the one in force.
    own->setUseMaster(true);
    EXPECT_EQ(m.recordForPage(1), m.masterRecord());
    auto master = makeRecord();
    m.setMasterRecord(master.get());
    EXPECT_EQ(m.masterRecord(), master.get());
}

TEST(PageHtmlManager, ReadVarsOfOlderDocuments) {
    PagesDoc doc;
    for (int i = 0; i < 3; ++i) doc.pages.push_back(kit::make<GraphicView>());
    auto r0 = makeRecord(1);
    auto list = kit::make<kit::List>();
    // Older documents hold one wrapper for each page, in page order. The list has two entries for
    // three pages, so the reader also has to cope with a count that does not match.
    list->addObject(kit::make<PRecord>()->initForPRecord(r0.get()));
    list->addObject(kit::make<PRecord>());  // a page without a record
    auto master = makeRecord(2);
    kit::Archiver c;
    // The list goes first and the master second, the order in which readVars takes them out again.
    c.encode("@@", list, master);
    kit::Unarchiver u(c.archiverData());
    PageHtmlManager m;
    // The document has to be known before reading, since the records are handed over to its pages.
    m.initForDoc(&doc);
    testing::internal::CaptureStderr();
    m.readVars(u);
    std::string log = testing::internal::GetCapturedStderr();
    // A wrong count is reported and reading goes on: the checks below still find the master and
    // the record of page 0.
    EXPECT_NE(log.find("Wrong count unarchiving pageRecords: 3 versus 2"), std::string::npos);
    EXPECT_TRUE(m.masterRecord()->isEqual(master.get()));
    ASSERT_TRUE(doc.pageHtmlRecordOf(doc.pageAt(0)));
    EXPECT_TRUE(doc.pageHtmlRecordOf(doc.pageAt(0))->isEqual(r0.get()));
    EXPECT_EQ(doc.pageHtmlRecordOf(doc.pageAt(1)), nullptr);
    // Page 2 had no entry in the list, so it falls back on the master just read.
    EXPECT_EQ(m.recordForPage(2), m.masterRecord());
}

TEST(PageHtmlManager, RelativePaths) {
    struct Case {
        const char *folder, *path, *want;
    } cases[] = {
        {"/a/b/site", "/a/b/img/x.gif", "../img/x.gif"},
        {"/a/b", "/a/b/img/x.gif", "img/x.gif"},
        {"/a/b/site/deep", "/a/b/img/x.gif", "../../img/x.gif"},
        {"/a/bcd", "/a/bce/x.gif", "bad_url"},
        {"/a/b", "", "bad_url"},
        {"/x", "y/z", "bad_url"},
    };
    // The rows name the folder first, but the call takes the path first. From /a/b/site the common
    // part is /a/b, and the one folder left over becomes one "../". The names bcd and bce share
    // letters but are different folders, so they must not count as a match.
    for (const auto& k : cases)
        EXPECT_EQ(PageHtmlManager::relativePathToFolder(k.path, k.folder), k.want) << k.folder << " " << k.path;
    // Without a document there is no folder to start from, so the answer is the same as for a path
    // that cannot be expressed.
    EXPECT_EQ(PageHtmlManager::relativePathForDoc("/a/b/i.gif", nullptr), "bad_url");
}

}  // namespace pellum
