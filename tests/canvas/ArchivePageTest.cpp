// The canvas archive: round trips of the current version and a writer that produces
// pages at the older class versions, read back through every branch of the reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstring>
#include <limits>

#include "PatternTestGraphic.h"
#include "../support/SeedCorpus.h"
#include "platform/appkit/Alert.h"

#include "canvas/GraphicView.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/PageHtmlRecord.h"
#include "canvas/PatternLibrary.h"
#include "model/BitSwap.h"
#include "model/Layer.h"
#include "model/Rectangle.h"
#include "panels/Pattern.h"
#include "platform/foundation/List.h"
#include "platform/foundation/String.h"

namespace pellum {

// Writes the page at the version given to overrideVersion("GraphicView", v), in the
// layout of that version; it reads back through GraphicView's own reader.
class OldPageWriter : public GraphicView {
    KIT_CLASS(OldPageWriter)
public:
    using GraphicView::GraphicView;
    OldPageWriter() = default;
    // Has to agree with the number given to overrideVersion: this one picks the layout written,
    // the other the branch that reads it. The tests that leave it at 420 use no override.
    int version = 420;
    std::uint16_t oldWord = 0;  // the flag word of versions below 300, as stored
    float gray = 0.5f;
    float storedZoom = 2.0f;
    kit::Ref<kit::Array> patterns = kit::Array::array();

    // Layouts up to 399 hold their graphics in a List; from 400 on an Array takes its place.
    kit::Ref<kit::List> oldList() const {
        auto l = kit::make<kit::List>();
        for (const auto& g : glist_) l->addObject(g);
        return l;
    }
    void encodeWithCoder(kit::Archiver& c) const override {
        const int v = version;
        c.encodeRect(frame());
        // The oldest layout stores list, word and gray in one call, with no zoom and no colour
        // object.
        if (v <= 2) {
            c.encode("@sf", oldList(), static_cast<std::int16_t>(oldWord), gray);
        } else if (v <= 399) {
            // Below 300 only versions 4 and 5 carry a zoom, and it comes before the list. For 3
            // and for 6 to 299 the reader has to do without one.
            if (v == 4 || v == 5) c.encode("f", storedZoom);
            if (v <= 299) {
                // The cast only fits the word to the signed type that "s" stands for; the bits
                // stay the same.
                c.encode("@s", oldList(), static_cast<std::int16_t>(oldWord));
            } else {
                // From 300 on the zoom and the grid spacing are numbers of their own, and the
                // flags go through GraphicView's own writer instead of the 16 bit word.
                c.encode("ff@", storedZoom, gridSpacing_, oldList());
                writeGViewFlags(c);
            }
            kit::encodeNXColor(c, kit::Color::colorWithCalibratedWhite(gray).get());
        }
        if (v <= 399) {
            if (v >= 5) {
                auto pl = kit::make<kit::List>();
                for (const auto& p : patterns->objects()) pl->addObject(p);
                // Up to 299 a plain integer follows the pattern list, where later versions write
                // the second set of flags.
                if (v <= 299) c.encode("@i", pl, std::int32_t(1));
                else {
                    c.encode("@", pl);
                    writeThemOtherFlags(c);
                }
            }
            // Version 0 ends before this object. It is null here but still takes its place in the
            // stream, so a reader that skipped it would misread whatever comes next.
            if (v >= 1) c.encodeObject(nullptr);
            return;
        }
        c.encode("ff@", storedZoom, gridSpacing_, kit::make<kit::Array>(std::vector<kit::Ref<kit::Object>>(glist_.begin(), glist_.end())));
        writeGViewFlags(c);
        c.encodeObject(gridColor());
        c.encode("@", patterns);
        writeThemOtherFlags(c);
        c.encodeObject(nullptr);
        // The title arrives with 410, which is why 409 and 410 are both among the cases below.
        if (v >= 410) c.encode("@@", kit::String::stringWithString("Old title"), nullptr);
    }
};
// The writer has no decoding of its own, so reading such an archive runs the inherited reader,
// which is the code under test.
KIT_DEFINE_ARCHIVABLE_CLASS(OldPageWriter, GraphicView, 0)

namespace {

kit::Ref<Graphic> makeGraphic(float x, int id, const std::string& pattern = {}) {
    auto g = kit::make<PatternTestGraphic>();
    g->init();
    g->setBounds({x, 20, 30, 40});
    if (!pattern.empty()) g->setPatternName(pattern);
    (void)id;
    return g;
}

// One step serves both directions. The tests give two patterns of the same name different steps
// and tell by xStep which of them was kept.
kit::Ref<Pattern> makePattern(const std::string& name, float step) {
    float box[4] = {0, 0, 24, 24};
    auto p = kit::make<Pattern>();
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics(name, box, 1, step, step, kit::Array::array());
    return p;
}

// A graphic of the program's own for the seed archives.
kit::Ref<Graphic> seedGraphic() {
    auto g = kit::make<Rectangle>();
    g->init();
    g->setBounds({10, 20, 30, 40});
    return g;
}

// Encodes the object, then decodes it from the bytes alone. A test passes its own archiver when it
// needs an overridden version, which must be set before the call because encoding happens here.
template <class T>
kit::Ref<T> roundTrip(const kit::Object* root, kit::Archiver* coder = nullptr) {
    kit::Archiver local;
    kit::Archiver& c = coder ? *coder : local;
    c.encodeRootObject(root);
    kit::Unarchiver u(c.archiverData());
    return u.decodeObjectOfClass<T>();
}

class PageArchive : public ::testing::Test {
protected:
    void SetUp() override { Pattern::registerLibrary(); }
};

}  // namespace

TEST_F(PageArchive, CurrentVersionKeepsEverything) {
    auto page = kit::make<GraphicView>(kit::Rect(0, 0, 400, 300));
    auto a = makeGraphic(10, 1);
    auto b = makeGraphic(50, 2);
    // One graphic of each state, so a selection that took in both or neither would be noticed.
    a->deselect();
    b->select();
    page->mutableGlist() = {a, b};
    page->setGridSpacing(12);
    page->setGridVisible(true);
    page->setGridColor(kit::Color::colorWithCalibratedRGB(0.1f, 0.2f, 0.3f).get());
    page->setPageTitle(std::string("Cover"));
    auto dict = kit::Dictionary::dictionary();
    dict->setObjectForKey(kit::String::stringWithString("v"), "k");
    page->setIvarDictionary(dict);
    auto layer = kit::make<Layer>();
    page->setLayerList(kit::make<kit::Array>(std::vector<kit::Ref<kit::Object>>{layer}));

    auto back = roundTrip<GraphicView>(page.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frame(), page->frame());
    ASSERT_EQ(back->glist().size(), 2u);
    EXPECT_TRUE(back->glist()[0]->isEqual(a.get()));
    EXPECT_TRUE(back->glist()[1]->isEqual(b.get()));
    ASSERT_EQ(back->selectedGraphics().size(), 1u);  // the selection is rebuilt from the flags
    // The same object, not an equal one: an edit to the selected graphic has to reach the one on
    // the page.
    EXPECT_EQ(back->selectedGraphics()[0], back->glist()[1]);
    EXPECT_FLOAT_EQ(back->gridSpacingRegardless(), 12);
    EXPECT_TRUE(back->gridIsVisible());
    EXPECT_TRUE(back->gridColor()->isEqual(page->gridColor()));
    EXPECT_EQ(back->pageTitle(), std::optional<std::string>("Cover"));
    ASSERT_TRUE(back->ivarDictionary());
    EXPECT_TRUE(back->ivarDictionary()->isEqual(dict.get()));
    ASSERT_TRUE(back->hasLayers());
    ASSERT_EQ(back->layerList()->count(), 1u);
    EXPECT_FALSE(back->cacheImage().isNull());
}

TEST_F(PageArchive, PageWithoutLayersReadsNoLayerList) {
    auto page = kit::make<GraphicView>();
    auto back = roundTrip<GraphicView>(page.get());
    EXPECT_FALSE(back->hasLayers());
    EXPECT_EQ(back->layerList(), nullptr);
    EXPECT_FALSE(back->pageTitle());
}

TEST_F(PageArchive, PatternsUsedAreWrittenOnceAndTheLibraryWins) {
    auto lib = makePattern("ArchivePageStripes", 24);
    ASSERT_TRUE(Pattern::addPattern(lib.get()));
    auto page = kit::make<GraphicView>();
    page->mutableGlist() = {makeGraphic(0, 1, "ArchivePageStripes"), makeGraphic(5, 2, "ArchivePageStripes"),
                            makeGraphic(9, 3, "NoSuchPattern")};
    auto patterns = kit::Array::array();
    GraphicView::getPatternListOfInto(page->glist(), *patterns);
    // Two graphics share the pattern and a third names one that does not exist, so a single entry
    // remains, and it is the library's own object.
    ASSERT_EQ(patterns->count(), 1u);
    EXPECT_EQ(patterns->objectAt(0), lib.get());

    // A page of another program run holds its own definition of that name: ours wins.
    auto writer = kit::make<OldPageWriter>();
    writer->version = 420;
    writer->patterns->addObject(makePattern("ArchivePageStripes", 99));
    writer->mutableGlist() = {makeGraphic(0, 1, "ArchivePageStripes")};
    auto back = roundTrip<GraphicView>(writer.get());
    ASSERT_TRUE(back);
    // The page's definition has step 99; 24 shows that reading did not replace the library's.
    EXPECT_FLOAT_EQ(Pattern::patternForName("ArchivePageStripes")->xStep(), 24);
    EXPECT_FALSE(Pattern::patternForName("ArchivePageStripes")->initialized());

    // A pattern the library does not know yet is entered.
    auto writer2 = kit::make<OldPageWriter>();
    writer2->patterns->addObject(makePattern("ArchivePageNewDots", 8));
    // The page read here is dropped at once, yet its pattern stays, because the library holds it
    // independently of the page.
    ASSERT_TRUE(roundTrip<GraphicView>(writer2.get()));
    ASSERT_TRUE(Pattern::patternExists("ArchivePageNewDots"));
    EXPECT_FLOAT_EQ(Pattern::patternForName("ArchivePageNewDots")->xStep(), 8);
}

// What the reader should find at each version. The flags are written out by hand, not computed
// from the version, so they check the writer's conditions as well as the reader's.
struct OldCase {
    int version;
    bool zoomStored;      // the page's zoom comes from the archive
    bool gridFromWord;    // the grid spacing is the reversed word's field
    bool patternsStored;  // a pattern list follows
    bool titleStored;
};

// GoogleTest finds this by argument type and uses it in failure messages in place of the raw bytes
// of the struct.
void PrintTo(const OldCase& c, std::ostream* os) { *os << "version " << c.version; }

class OldPageVersions : public ::testing::TestWithParam<OldCase> {
protected:
    void SetUp() override { Pattern::registerLibrary(); }
};

TEST_P(OldPageVersions, ReadsEveryBranch) {
    const OldCase k = GetParam();
    auto writer = kit::make<OldPageWriter>(kit::Rect(0, 0, 300, 200));
    writer->version = k.version;
    auto g1 = makeGraphic(1, 1);
    auto g2 = makeGraphic(2, 2);
    writer->mutableGlist() = {g1, g2};
    // The reversed word of versions 3 to 299: grid 12 (bits 3 to 10), showGrid (bit 11).
    const std::uint16_t logical = static_cast<std::uint16_t>((12u << 3) | (1u << 11));
    // The logical word is 12 * 8 + 2048 = 2144. Versions up to 2 store it as it is, versions 3 to
    // 299 with its bit fields swapped; later layouts do not write it.
    writer->oldWord = k.version <= 2 ? logical : TBSwapShortBitFields(logical);
    // The library is reached through static calls, so a pattern entered by one case may still be
    // there for the next. With a shared name, the check that versions without a list enter nothing
    // could fail.
    const std::string patternName = "OldPagePattern" + std::to_string(k.version);
    writer->patterns->addObject(makePattern(patternName, 6));

    // Stands for a hook that was not called; 0 would not do, as the reader does report 0 for some
    // versions.
    float told = -1;
    GraphicView::loadZoomHook() = [&](float z) { told = z; };
    kit::Archiver coder;
    coder.overrideVersion("GraphicView", k.version);
    auto back = roundTrip<GraphicView>(writer.get(), &coder);
    // The hook is static and refers to a local variable, so it has to be cleared before this
    // function ends.
    GraphicView::loadZoomHook() = nullptr;
    // The round trip is over, so the page can be reused for the seed file with a graphic that the
    // program itself knows. g1 and g2 stay alive through their own references for the comparisons
    // below.
    writer->mutableGlist() = {seedGraphic()};
    kit::Archiver seed;
    seed.overrideVersion("GraphicView", k.version);
    seed.encodeRootObject(writer.get());
    // The class name is taken out because it exists only in this test, and the seed should be
    // readable without it.
    writeSeed("page", "page-v" + std::to_string(k.version), withoutClass(seed.archiverData(), "OldPageWriter"));

    ASSERT_TRUE(back);
    ASSERT_EQ(back->glist().size(), 2u);
    EXPECT_TRUE(back->glist()[0]->isEqual(g1.get()));
    EXPECT_TRUE(back->glist()[1]->isEqual(g2.get()));
    // The writer stores 2, so 1 can only come from the reader's default.
    EXPECT_FLOAT_EQ(back->zoom(), k.zoomStored ? 2.0f : 1.0f);
    // Three outcomes: from 3 to 399 the hook hears the stored 2, or 0 where the layout has no
    // zoom; at 0 to 2 and from 400 on it is not called and -1 remains.
    const float wantTold = (k.version >= 3 && k.version <= 399) ? (k.zoomStored ? 2.0f : 0.0f) : -1.0f;
    EXPECT_FLOAT_EQ(told, wantTold);
    // Versions 0 and 2 also hold 12 in their word, but the spacing is checked only where it is
    // expected to be taken from there.
    if (k.gridFromWord) {
        EXPECT_FLOAT_EQ(back->gridSpacingRegardless(), 12);
    }
    if (k.version < 300) {
        EXPECT_TRUE(back->gridIsVisible());
    }
    if (k.version < 400) {
        float r, g, b;
        back->gridColor()->getRGB(&r, &g, &b);
        // The writer's gray of 0.5 comes back as a colour with that red, whether it was stored as
        // a bare number or as a colour.
        EXPECT_NEAR(r, 0.5f, 1e-3);
    }
    EXPECT_EQ(Pattern::patternExists(patternName), k.patternsStored);
    EXPECT_EQ(back->pageTitle().has_value(), k.titleStored);
    EXPECT_FALSE(back->hasLayers());
}

// The versions sit on both sides of each change of layout: 2 and 3, 3 and 4, 5 and 6, 299 and 300,
// 399 and 400, 409 and 410. A new branch in the reader needs its own pair here.
INSTANTIATE_TEST_SUITE_P(Versions, OldPageVersions,
                         ::testing::Values(OldCase{0, false, false, false, false}, OldCase{2, false, false, false, false},
                                           OldCase{3, false, true, false, false}, OldCase{4, true, true, false, false},
                                           OldCase{5, true, true, true, false}, OldCase{6, false, true, true, false},
                                           OldCase{299, false, true, true, false}, OldCase{300, true, false, true, false},
                                           OldCase{399, true, false, true, false}, OldCase{400, true, false, true, false},
                                           OldCase{409, true, false, true, false}, OldCase{410, true, false, true, true}),
                         [](const auto& info) { return "v" + std::to_string(info.param.version); });

TEST_F(PageArchive, StoredZeroZoomReadsAsOne) {
    auto writer = kit::make<OldPageWriter>();
    writer->version = 420;
    writer->storedZoom = 0;
    auto back = roundTrip<GraphicView>(writer.get());
    EXPECT_FLOAT_EQ(back->zoom(), 1.0f);
}

// Stored zooms keep to the limits and to what the page's cache holds at its size; the
// zoom commands keep to the same limits.
TEST_F(PageArchive, ZoomIsBoundedBeforeTheCacheIsMade) {
    struct ZoomCase {
        float width, stored, read;
    };
    // A read of 0: lowered to whatever fits.
    for (ZoomCase z : {ZoomCase{50, 2, 2}, ZoomCase{50, 1000, GraphicView::kMaxZoom},
                       ZoomCase{612, 1e-6f, GraphicView::kMinZoom}, ZoomCase{612, 64, 0}, ZoomCase{14400, 1, 0}}) {
        // The page is square, so its size matters as much as its zoom: width 612 at zoom 64 would
        // be 39168 pixels a side, over 1.5 thousand million in total. A limit on the zoom alone
        // would not hold that back.
        auto writer = kit::make<OldPageWriter>(kit::Rect(0, 0, z.width, z.width));
        writer->storedZoom = z.stored;
        auto back = roundTrip<GraphicView>(writer.get());
        ASSERT_TRUE(back);
        if (z.read > 0) EXPECT_FLOAT_EQ(back->zoom(), z.read) << z.stored;
        EXPECT_TRUE(GraphicView::cacheFits(back->bounds().size, back->zoom())) << z.width << " at " << z.stored;
        EXPECT_FALSE(back->cacheImage().isNull());
        // Multiplied as doubles, because the product of two int sides could overflow before it is
        // compared.
        EXPECT_LE(double(back->cacheImage().width()) * back->cacheImage().height(), GraphicView::kMaxCachePixels);
    }
    auto page = kit::make<GraphicView>();
    for (float z : {std::numeric_limits<float>::infinity(), 1e9f, std::numeric_limits<float>::quiet_NaN()}) {
        page->setZoom(z);
        // Comparisons with NaN are false, so this also fails if a NaN gets through as the zoom.
        EXPECT_TRUE(page->zoom() >= GraphicView::kMinZoom && page->zoom() <= GraphicView::kMaxZoom) << z;
        EXPECT_TRUE(GraphicView::cacheFits(page->bounds().size, page->zoom())) << z;
    }
    auto infinite = kit::make<OldPageWriter>();
    // An infinite zoom in an archive is an error, while a merely large one such as 1000 is lowered
    // to the limit and setZoom brings even infinity into range.
    infinite->storedZoom = std::numeric_limits<float>::infinity();
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(infinite.get());
    EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(data), kit::ArchiveError);
}

// Files that broke the reader (a huge page, an infinite zoom, counts found by the fuzzer)
// end in a clear error.
TEST_F(PageArchive, CrashFilesGiveClearErrors) {
    QDir dir(PELLUM_SOURCE_DIR "/../shared/corpus/crashes");
    const QStringList files = dir.entryList(QDir::Files);
    // A missing directory yields an empty list, and the loop would then pass without having read
    // anything.
    ASSERT_GE(files.size(), 7);
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        QByteArray bytes = f.readAll();
        kit::Bytes data(bytes.begin(), bytes.end());
        try {
            // Reads on to the end, since the damage may lie in an object after the first.
            kit::Unarchiver u(data);
            while (!u.atEnd()) u.decodeObject();
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << name.toStdString() << " was read";
        } catch (const kit::ArchiveError& e) {
            EXPECT_GT(std::strlen(e.what()), 10u) << name.toStdString();
        }
    }
}

TEST_F(PageArchive, DamagedPagesRaiseArchiveErrors) {
    auto page = kit::make<GraphicView>();
    page->mutableGlist() = {makeGraphic(0, 1)};
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(page.get());
    // One cut falls in the middle and one just 3 bytes before the end, so an almost complete page
    // has to be refused too.
    for (std::size_t cut : {data.size() / 2, data.size() - 3}) {
        kit::Bytes part(data.begin(), data.begin() + static_cast<long>(cut));
        EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(part), kit::ArchiveError) << cut;
    }
    // A graphics list that holds something other than graphics.
    auto writer = kit::make<OldPageWriter>();
    writer->version = 420;
    writer->mutableGlist().clear();
    kit::Archiver c;
    // The string goes in where patterns are expected and the graphics list is empty, so the error
    // has to come from the type check on the pattern list.
    writer->patterns->addObject(kit::String::stringWithString("not a pattern"));
    c.encodeRootObject(writer.get());
    EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(c.archiverData()), kit::ArchiveError);
}

// ---- The document page's own block -------------------------------------------------------------

// A document page whose background image the test sets, and which writes the older
// layouts of the whole archive for the version given to overrideVersion.
class OldDocPageWriter : public GraphicViewVellix {
    KIT_CLASS(OldDocPageWriter)
public:
    using GraphicViewVellix::GraphicViewVellix;
    OldDocPageWriter() = default;
    int version = 420;  // 420 writes through the page's own encoder
    std::string imagePath = "/art/paper.tiff";
    // Sets the fields directly, so the image is there without any file being read.
    void setBackground(kit::Ref<Graphic> image, bool visible) {
        hasImage_ = true;
        imageVisible_ = visible;
        templateImage_ = std::move(image);
    }
    // Says there is an image without supplying one, because the older layouts store just its path.
    void setUseImagePath() { hasImage_ = true; imageVisible_ = true; }

    void encodeWithCoder(kit::Archiver& c) const override {
        const int v = version;
        if (v >= 420) return GraphicViewVellix::encodeWithCoder(c);
        auto guides = kit::make<kit::List>();
        for (const auto& g : guideList_) guides->addObject(g);
        auto graphics = kit::make<kit::List>();
        for (const auto& g : glist_) graphics->addObject(g);
        // Decides two things that must agree: the flag in the block and whether a colour follows
        // later. A white background is left out.
        const bool colour = !bgColor_->isEqual(kit::Color::white().get());
        if (v >= 400) {
            // Versions 410 to 419 keep the layout of the canvas part.
            readAnotherFlag_ = true;
            GraphicView::encodeWithCoder(c);
            // Eight values in a fixed order. The tests read the 3 back as the next layer number,
            // the two trues as displayDisabled and tooBigToCache, and the last 2 as the units.
            c.encode("CCIICCCI", hasImage_, imageVisible_, 3, 0, colour, true, true, 2);
            // From 400 on the path is a String object; the layouts of 300 to 399 write it as a
            // bare string with "*".
            if (hasImage_) c.encode("@", kit::String::stringWithString(imagePath));
            if (colour) c.encodeObject(bgColor_);
            if (hasGuides()) c.encode("@", guides);
            // Version 410 ends before the web record, so a record set on the page is lost there
            // and kept from 411 on.
            if (v >= 411) c.encode("@", pageHtmlRecord_);
            return;
        }
        c.encodeRect(frame());
        if (v <= 299) {
            // Bit 14: another block follows.
            const std::uint16_t word = static_cast<std::uint16_t>((10u << 3) | (1u << 14));
            // Grid 10 and bit 14 make 10 * 8 + 16384 = 16464 before the fields are swapped.
            c.encode("@s", graphics, static_cast<std::int16_t>(TBSwapShortBitFields(word)));
        } else {
            c.encode("ff@", 1.0f, gridSpacing_, graphics);
            readAnotherFlag_ = true;
            writeGViewFlags(c);
        }
        kit::encodeNXColor(c, gridColor());
        // The integer after the empty pattern list says whether there are guides, and so whether a
        // guide list ends the archive.
        if (v <= 299) c.encode("@i", kit::make<kit::List>(), std::int32_t(hasGuides()));
        else {
            c.encode("@", kit::make<kit::List>());
            writeThemOtherFlags(c);
        }
        c.encodeObject(nullptr);
        if (v <= 299) {
            // useBgColor, displayDisabled, tooBigToCache, units 2.
            const std::uint16_t tb = static_cast<std::uint16_t>(colour | (1u << 1) | (1u << 2) | (2u << 3));
            // With a colour the word is 1 + 2 + 4 + 2 * 8 = 23 before the swap. It says nothing of
            // an image, and no path is written below 300.
            c.encode("s", static_cast<std::int16_t>(TBSwapShortBitFields(tb)));
        } else {
            c.encode("CCIICCCI", hasImage_, imageVisible_, 3, 0, colour, true, true, 2);
            if (hasImage_) c.encode("*", imagePath);
        }
        if (colour) kit::encodeNXColor(c, bgColor_.get());
        if (hasGuides()) c.encode("@", guides);
    }
};
KIT_DEFINE_ARCHIVABLE_CLASS(OldDocPageWriter, GraphicViewVellix, 0)

TEST_F(PageArchive, DocumentPageKeepsItsSettings) {
    auto page = kit::make<OldDocPageWriter>(kit::Rect(0, 0, 500, 400));
    auto g = makeGraphic(10, 1);
    page->mutableGlist() = {g};
    auto image = makeGraphic(0, 9);
    page->setBackground(image, true);
    page->setBgColor(kit::Color::colorWithCalibratedRGB(0.9f, 0.8f, 0.1f).get());
    // One guide of each direction, so a lost or swapped direction shows up in the comparison.
    page->insertGuide(kit::make<Guide>(120, 400, true).get());
    page->insertGuide(kit::make<Guide>(33, 500, false).get());
    page->setUnits(3);
    page->setDisplayDisabled(true);
    page->setTooBigToCache(true);
    auto record = kit::make<PageHtmlRecord>();
    record->setHeader("<h1>Page</h1>");
    record->setLeftMargin(14);
    page->setPageHtmlRecord(record.get());

    auto back = roundTrip<GraphicViewTamberDesign>(page.get());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->glist().size(), 1u);
    EXPECT_TRUE(back->glist()[0]->isEqual(g.get()));
    EXPECT_TRUE(back->bgColor()->isEqual(page->bgColor()));
    ASSERT_EQ(back->guideList().size(), 2u);
    // Compared with the page's own list instead of 120 and 33, so the test does not depend on the
    // order in which insertGuide keeps them.
    EXPECT_FLOAT_EQ(back->guideList()[0]->location(), page->guideList()[0]->location());
    EXPECT_EQ(back->guideList()[0]->isVertical(), page->guideList()[0]->isVertical());
    EXPECT_FLOAT_EQ(back->guideList()[1]->location(), page->guideList()[1]->location());
    EXPECT_TRUE(back->hasGuides());
    EXPECT_EQ(back->units(), 3);
    EXPECT_TRUE(back->displayDisabled());
    EXPECT_TRUE(back->tooBigToCache());
    ASSERT_TRUE(back->pageHtmlRecord());
    EXPECT_TRUE(back->pageHtmlRecord()->isEqual(record.get()));
    EXPECT_TRUE(back->hasImage());
    EXPECT_TRUE(back->imageVisible());
    ASSERT_TRUE(back->templateImage());
    EXPECT_TRUE(back->templateImage()->isEqual(image.get()));
}

TEST_F(PageArchive, WhitePageStoresNoColourAndReadsWhite) {
    auto page = kit::make<GraphicViewVellix>();
    auto back = roundTrip<GraphicViewVellix>(page.get());
    ASSERT_TRUE(back);
    // No colour was stored, so white has to come from the reader itself.
    EXPECT_TRUE(GraphicViewTamberDesign::colorIsWhite(back->bgColor()));
    EXPECT_FALSE(back->hasGuides());
    EXPECT_FALSE(back->pageHtmlRecord());
    EXPECT_FALSE(back->hasImage());

    // A plain canvas archive (no block of its own) reads as a white page.
    auto plain = kit::make<OldPageWriter>();
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(plain.get());
    EXPECT_NO_THROW(kit::Unarchiver::unarchiveObjectWithData(data));
}

struct DocPageCase {
    int version;
    bool imagePath;   // the background image is named by its file
    bool record;      // the page web record is stored
};

void PrintTo(const DocPageCase& c, std::ostream* os) {
    *os << "version " << c.version << (c.imagePath ? " image path" : "") << (c.record ? " web record" : "");
}

class OldDocPageVersions : public ::testing::TestWithParam<DocPageCase> {};

TEST_P(OldDocPageVersions, ReadsEveryBranchOfTheBlock) {
    const DocPageCase k = GetParam();
    auto page = kit::make<OldDocPageWriter>(kit::Rect(0, 0, 300, 200));
    page->version = k.version;
    page->mutableGlist() = {makeGraphic(4, 1)};
    if (k.imagePath) page->setUseImagePath();
    page->setBgColor(kit::Color::colorWithCalibratedRGB(0.2f, 0.4f, 0.6f).get());
    page->insertGuide(kit::make<Guide>(50, 200, true).get());
    auto record = kit::make<PageHtmlRecord>();
    record->setFooter("end");
    // Set for every case, though only versions from 411 on write it; the check at the end expects
    // it to be missing from the others.
    page->setPageHtmlRecord(record.get());

    kit::Archiver coder;
    coder.overrideVersion("GraphicView", k.version);
    // The named file is read again; it is missing here and the search is cancelled.
    std::vector<std::string> alerts;
    // Answers in place of the user, so no dialog waits for a click, and keeps the messages for the
    // checks below.
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        alerts.push_back(r.message);
        return int(kit::AlertAlternateReturn);
    });
    auto back = roundTrip<GraphicViewTamberDesign>(page.get(), &coder);
    // Taken out straight after the read, because it refers to the local list of alerts.
    kit::setAlertHook({});
    page->mutableGlist() = {seedGraphic()};
    kit::Archiver seed;
    seed.overrideVersion("GraphicView", k.version);
    seed.encodeRootObject(page.get());
    writeSeed("page", "docpage-v" + std::to_string(k.version) + (k.imagePath ? "-image" : "") + (k.record ? "-web" : ""),
              withoutClass(seed.archiverData(), "OldDocPageWriter"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->glist().size(), 1u);
    float r, g, b;
    back->bgColor()->getRGB(&r, &g, &b);
    EXPECT_NEAR(r, 0.2f, 1e-3);
    EXPECT_NEAR(b, 0.6f, 1e-3);
    ASSERT_EQ(back->guideList().size(), 1u);
    EXPECT_FLOAT_EQ(back->guideList()[0]->location(), 50);
    EXPECT_EQ(back->units(), 2);
    EXPECT_TRUE(back->displayDisabled());
    EXPECT_TRUE(back->tooBigToCache());
    // A stored path must lead to exactly one question, and a page without one must not ask at all.
    ASSERT_EQ(alerts.size(), k.imagePath ? 1u : 0u);
    if (k.imagePath) EXPECT_NE(alerts[0].find("'/art/paper.tiff'"), std::string::npos);
    // The archive said there was an image, but after the cancelled search the page keeps neither
    // the flag nor the path.
    EXPECT_FALSE(back->hasImage());
    EXPECT_EQ(back->templateImagePath(), "");
    EXPECT_EQ(back->pageHtmlRecord() != nullptr, k.record);
    // The 16 bit word of the older layout has no layer number, so 3 is expected only where the
    // block stores it.
    if (k.version >= 300) {
        EXPECT_EQ(back->nextLayerNumber(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, OldDocPageVersions,
                         ::testing::Values(DocPageCase{200, false, false}, DocPageCase{350, true, false},
                                           DocPageCase{410, true, false}, DocPageCase{411, true, true},
                                           DocPageCase{411, false, true}),
                         [](const auto& info) {
                             // Version 411 appears twice, and test names within a suite must be
                             // unique, so the image case gets a suffix.
                             return "v" + std::to_string(info.param.version) + (info.param.imagePath ? "image" : "");
                         });

}  // namespace pellum
