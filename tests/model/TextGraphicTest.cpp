// The rich-text graphic: loading, sizing, content, links and archives of every version.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <thread>
#include <map>

#include "model/CanvasServices.h"
#include "model/HTMLRecord.h"
#include "model/TextGraphic.h"
#include "model/TextLinkRecord.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/RTFReader.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/Array.h"
#include "platform/graphics/PainterContext.h"
#include "tests/support/DrawingCompare.h"

namespace pellum::testing {

// Writes the text tail the test gives it after the Graphic head; reads as a TextGraphic.
class OldText : public TextGraphic {
    KIT_CLASS(OldText)
public:
    static std::function<void(kit::Archiver&)> tail;
    void encodeWithCoder(kit::Archiver& coder) const override {
        Graphic::encodeWithCoder(coder);
        tail(coder);
    }
};
std::function<void(kit::Archiver&)> OldText::tail;
KIT_DEFINE_ARCHIVABLE_CLASS(OldText, TextGraphic, 0)

namespace {

const std::string kRTF = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 Hello}";

// A canvas of a given page size and nothing else.
struct PageCanvas : GraphicCanvas {
    kit::Rect page;
    explicit PageCanvas(kit::Rect r) : page(r) {}
    kit::Rect bounds() const override { return page; }
    void seekPageAnchor(int, const std::string&) override {}
    bool openTheURL(const std::string&) override { return false; }
};

kit::Ref<TextGraphic> readOld(int version, std::function<void(kit::Archiver&)> tail, bool framed = true) {
    OldText::tail = std::move(tail);
    kit::Ref<OldText> g = kit::make<OldText>();
    g->init();
    g->setFramed(framed);
    kit::Archiver coder;
    coder.overrideVersion("TextGraphic", version);
    coder.encodeRootObject(g.get());
    return kit::Ref<TextGraphic>(kit::cast<TextGraphic>(kit::Unarchiver::unarchiveObjectWithData(coder.archiverData())));
}

void writeBytes(kit::Archiver& c, const std::string& s) { c.encode("[" + std::to_string(s.size()) + "c]", s.data()); }

}  // namespace

TEST(TextGraphic, LoadsRTFOrPlainTextAndSizesToIt) {
    auto t = kit::make<TextGraphic>();
    t->initFromDataIn(&kRTF, nullptr);
    EXPECT_EQ(t->richTextData(), kRTF);
    EXPECT_EQ(t->string(), "Hello");
    EXPECT_EQ(t->font()->name(), "Helvetica");
    EXPECT_GT(t->bounds().size.width, 20);
    EXPECT_LT(t->bounds().size.width, 40);
    EXPECT_EQ(t->bounds().origin, kit::Point(0, 0));  // no view: the origin stays

    // Not exactly "{\rtf" at the start: plain text in the user font, kept as RTF.
    const std::string plain = " {\\rtf1 caf\xe9}";
    auto p = kit::make<TextGraphic>();
    p->initFromDataIn(&plain, nullptr);
    EXPECT_EQ(p->string(), " {\\rtf1 caf\u00e9}");
    ASSERT_TRUE(p->richTextData());
    EXPECT_TRUE(kit::RTFReader::isRTF(*p->richTextData()));

    auto none = kit::make<TextGraphic>();
    none->initFromDataIn(nullptr, nullptr);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_EQ(none->bounds(), kit::Rect());
}

TEST(TextGraphic, TextLoadedAfterANarrowTextWrapsOnlyAtThePage) {
    // A short text leaves the shared text view narrow; a longer text after it still
    // comes out on one line.
    auto narrow = kit::make<TextGraphic>();
    narrow->init();
    narrow->setTextFontAlignmentView("a few", nullptr, -23, nullptr);
    auto alone = kit::make<TextGraphic>();
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 a longer line of words on one line}";
    alone->initFromDataIn(&rtf, nullptr);
    const kit::Size one = alone->bounds().size;
    narrow->setTextFontAlignmentView("a few", nullptr, -23, nullptr);
    auto after = kit::make<TextGraphic>();
    after->initFromDataIn(&rtf, nullptr);
    EXPECT_EQ(after->bounds().size, one);
    EXPECT_LT(one.height, 20);
}

// Pasteboard text: its RTF first, else its plain string read as UTF-8; nothing else.
TEST(TextGraphic, FromThePasteboardRTFThenPlainText) {
    kit::Pasteboard* pb = kit::Pasteboard::named("text graphic test");
    auto offer = [&](std::map<std::string, std::string> data) {
        std::map<std::string, kit::Pasteboard::Bytes> bytes;
        for (auto& [type, text] : data) bytes[type] = kit::Pasteboard::Bytes(text.begin(), text.end());
        pb->setForeignData(bytes);
    };
    PageCanvas page(kit::Rect(0, 0, 612, 792));

    offer({{kit::RTFPboardType, kRTF}, {kit::StringPboardType, "plain"}});
    EXPECT_TRUE(TextGraphic::canInitWithPasteboard(*pb));
    auto r = kit::make<TextGraphic>();
    ASSERT_TRUE(r->initWithPasteboardIn(*pb, &page));
    EXPECT_EQ(r->richTextData(), kRTF);
    EXPECT_FLOAT_EQ(r->bounds().origin.x + r->bounds().size.width / 2, 306);  // centred on the page

    offer({{kit::StringPboardType, "caf\xc3\xa9 \xe2\x80\x9cna\xc3\xafve\xe2\x80\x9d"}});
    auto s = kit::make<TextGraphic>();
    ASSERT_TRUE(s->initWithPasteboardIn(*pb, &page));
    EXPECT_EQ(s->string(), "caf\u00e9 \u201cna\u00efve\u201d");
    EXPECT_EQ(s->textAlignment(), 0);
    EXPECT_GT(s->bounds().size.width, 2);
    EXPECT_EQ(r->reinitWithPasteboard(*pb), r->extendedBounds());
    EXPECT_EQ(r->string(), s->string());

    for (auto data : {std::map<std::string, std::string>{{kit::StringPboardType, ""}},
                      std::map<std::string, std::string>{{"image/png", "x"}}}) {
        offer(data);
        auto none = kit::make<TextGraphic>();
        EXPECT_FALSE(none->initWithPasteboardIn(*pb, &page));
    }
    EXPECT_FALSE(TextGraphic::canInitWithPasteboard(*pb));
    EXPECT_EQ(r->reinitWithPasteboard(*pb), kit::Rect());
    EXPECT_EQ(r->string(), s->string());  // kept
}

TEST(TextGraphic, SizingTable) {
    struct Case { const char* data; std::optional<kit::Rect> page; kit::Rect expected; };
    PageCanvas wide(kit::Rect(0, 0, 612, 792));
    const Case cases[] = {
        // Nothing laid out: page width - 36 by half the page, 576 by 792 without a view.
        {"", std::nullopt, {0, 0, 540, 396}},
        {"", kit::Rect(0, 0, 612, 792), {18, 198, 576, 396}},
    };
    for (const auto& c : cases) {
        std::string data = c.data;
        PageCanvas canvas(c.page.value_or(kit::Rect()));
        auto t = kit::make<TextGraphic>();
        t->initFromDataIn(&data, c.page ? &canvas : nullptr);
        EXPECT_EQ(t->bounds(), c.expected) << c.data;
    }
    // A new text of zero size: string width + 16 by 1.5 x point size, before any view.
    auto t = kit::make<TextGraphic>();
    t->init();
    kit::Ref<kit::Font> f = kit::Font::fontWithName("Times-Roman", 20);
    t->setTextFontAlignmentView("Wide words", f.get(), 2, nullptr);
    EXPECT_FLOAT_EQ(t->bounds().size.width, f->advance("Wide words").x + 16);
    EXPECT_FLOAT_EQ(t->bounds().size.height, 30);
    EXPECT_EQ(t->string(), "Wide words");
    EXPECT_EQ(t->textAlignment(), 2);
    EXPECT_EQ(t->font()->name(), "Times-Roman");
    // Long text in a view wraps to the page and is centred on it.
    std::string words;
    for (int i = 0; i < 200; ++i) words += "word ";
    auto l = kit::make<TextGraphic>();
    l->initFromDataIn(&words, &wide);
    EXPECT_LE(l->bounds().size.width, 576);
    EXPECT_GT(l->bounds().size.width, 500);  // at the page, not at the text before it
    EXPECT_GT(l->bounds().size.height, 30);
    EXPECT_NEAR(l->bounds().origin.x + l->bounds().size.width / 2, 306, 0.5);  // the origin in whole points
}

TEST(TextGraphic, ChangesOfTheWholeTextKeepTheRest) {
    auto t = kit::make<TextGraphic>();
    t->initFromDataIn(&kRTF, nullptr);
    t->setTextAlignment(3);
    EXPECT_EQ(t->textAlignment(), 3);
    t->setTextColor(kit::Color::red().get());
    kit::TextStorage s = kit::RTFReader::read(*t->richTextData());
    EXPECT_EQ(s.attributesAt(0).color, (kit::RGBColor{255, 0, 0}));
    t->changeFont(kit::Font::fontWithName("Courier-Bold", 30).get());
    s = kit::RTFReader::read(*t->richTextData());
    EXPECT_EQ(s.attributesAt(0).fontName, "Courier-Bold");
    EXPECT_EQ(s.attributesAt(0).fontSize, 30);
    EXPECT_EQ(t->font()->name(), "Courier-Bold");
    EXPECT_EQ(s.utf8(), "Hello");
    std::string ascii;
    t->writeASCIIToData(ascii);
    EXPECT_EQ(ascii, "Hello\n");

    t->setRotation(45);
    EXPECT_EQ(t->rotation(), 0);
    EXPECT_FALSE(t->isFramed());  // a new text has no border
    EXPECT_TRUE(t->isValid());
}

// A text taller than its box shows only what fits: nothing is drawn outside the box, the
// area that is redrawn and hit.
TEST(TextGraphic, DrawsInsideItsBox) {
    auto t = kit::make<TextGraphic>();
    t->init();
    const std::string rtf = "{\\rtf1{\\fonttbl\\f0 Helvetica;}\\f0\\fs48 One\\par Two\\par Three}";
    t->doInitFromData(&rtf);
    const kit::Rect box{20, 60, 150, 30};  // one line of the three
    t->setBounds(box);
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        kit::PainterContext ctx(&image, 1.0, true);
        kit::ScopedContext focus(&ctx);
        t->draw();
        ctx.end();
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) continue;
            const float px = x + 0.5f, py = float(image.height() - y) - 0.5f;
            (kit::pointInRect({px, py}, box) ? inside : outside)++;
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST(TextGraphic, LinksAreCollectedFromTheirCharacterRanges) {
    kit::TextStorage s;
    s.appendUtf8("0123456789ab", {});
    std::string value = TextLinkRecord::HREFLinksToDocPageNumberSourceAnchorDestAnchor(
        std::string("https://example.org"), false, 0, std::nullopt, std::nullopt);
    s.setNamed("TBTextLink", value, 3, 5);  // characters 3 to 7
    kit::Ref<kit::Array> links = TextGraphic::linkListInRangeInStorage({2, 8}, s);
    ASSERT_TRUE(links);
    ASSERT_EQ(links->count(), 1u);
    auto* r = kit::cast<TextLinkRecord>(links->objectAt(0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->start(), 1);
    EXPECT_EQ(r->length(), 5u);
    EXPECT_EQ(r->HREF(), "https://example.org");

    // Back into other text at an offset.
    kit::TextStorage other;
    other.appendUtf8("..0123456789ab", {});
    TextGraphic::insertLinksIntoOffset(links.get(), other, 2);
    size_t start = 0, length = 0;
    EXPECT_EQ(other.namedAt("TBTextLink", 3, 0, other.length(), &start, &length), value);
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(length, 5u);

    kit::TextStorage empty;
    empty.appendUtf8("abc", {});
    empty.modify(0, 3, [](kit::TextAttributes& a) { a.named["TBTextLink"] = ""; });
    EXPECT_FALSE(TextGraphic::linkListInRangeInStorage({0, 3}, empty));
}

TEST(TextGraphicArchive, EveryVersionReadsAndEmptyStaysEmpty) {
    auto t = kit::make<TextGraphic>();
    t->initFromDataIn(&kRTF, nullptr);
    t->setFramed(true);
    kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(t.get()));
    auto* back = kit::cast<TextGraphic>(o);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->richTextData(), kRTF);
    EXPECT_TRUE(back->isFramed());

    auto empty = kit::make<TextGraphic>();
    empty->init();
    kit::Ref<kit::Object> e = kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(empty.get()));
    auto* emptyBack = kit::cast<TextGraphic>(e);
    ASSERT_TRUE(emptyBack);
    EXPECT_TRUE(emptyBack->isEmpty());

    struct Case { int version; bool linkedByteAfter; bool framedKept; };
    const Case cases[] = {{1, false, false}, {300, false, false}, {301, true, false}, {319, true, false},
                          {320, true, true}, {399, true, true}};
    for (const auto& c : cases) {
        auto g = readOld(c.version, [&](kit::Archiver& a) {
            a.encode("i", int(kRTF.size()));
            writeBytes(a, kRTF);
            if (c.linkedByteAfter) a.encode("c", char(1));
        });
        ASSERT_TRUE(g) << c.version;
        EXPECT_EQ(g->string(), "Hello") << c.version;
        EXPECT_EQ(g->mightBeLinked(), c.linkedByteAfter) << c.version;
        EXPECT_EQ(g->isFramed(), c.framedKept) << c.version;
    }
    auto v400 = readOld(400, [&](kit::Archiver& a) {
        a.encode("ic", int(kRTF.size()), char(1));
        writeBytes(a, kRTF);
    });
    EXPECT_TRUE(v400->mightBeLinked());
    EXPECT_EQ(v400->string(), "Hello");
}

TEST(TextGraphicArchive, DamagedTailsAreClearErrors) {
    EXPECT_THROW(readOld(0, [](kit::Archiver& a) { a.encodeObject(static_cast<const kit::Object*>(nullptr)); }),
                 kit::ArchiveError);
    EXPECT_THROW(readOld(420, [](kit::Archiver& a) { a.encode("ic", 100000, char(0)); }), kit::ArchiveError);
    EXPECT_THROW(readOld(420, [](kit::Archiver& a) { a.encode("ic", -4, char(0)); }), kit::ArchiveError);
}

}  // namespace pellum::testing

namespace pellum::testing {
namespace {

// The text drawn into a white image at the zoom; on the screen, or as print and export do.
QImage drawnText(TextGraphic& t, float zoom, bool screen) {
    QImage image(int(240 * zoom), int(160 * zoom), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    kit::PainterContext ctx(&image, zoom, screen);
    kit::ScopedContext focus(&ctx);
    t.draw(kit::Rect());
    ctx.end();
    return image;
}

using test::largestDifference;

// On the screen a text's box clips only what crosses its edge, and what lies past it is
// left out: the pixels are those of the box clipping everything, as printing draws.
TEST(TextGraphic, OnTheScreenTheBoxClipsAsItAlwaysDoes) {
    const std::string rtf =
        "{\\rtf1{\\fonttbl\\f0 Helvetica;}\\f0\\fs40 One \\ul under\\ulnone\\par Two\\par {\\cf0 Three}}";
    struct Case {
        const char* what;
        kit::Rect box;
    };
    const Case cases[] = {
        {"all inside", {20.3f, 20.6f, 200, 130}},
        {"the last lines below the box", {20.3f, 100.4f, 200, 40.2f}},
        {"the underline across the right edge", {10.7f, 90.5f, 101.3f, 60}},
        {"each word wrapped in a narrow box", {30.2f, 40.1f, 36.6f, 110}},
        {"on whole points", {20, 80, 120, 50}},
    };
    for (const Case& c : cases) {
        for (float zoom : {1.0f, 2.0f}) {
            SCOPED_TRACE(std::string(c.what) + ", zoom " + std::to_string(zoom));
            auto t = kit::make<TextGraphic>();
            t->init();
            t->doInitFromData(&rtf);
            t->setBounds(c.box);
            t->deselect();  // no knobs on the screen
            const QImage screen = drawnText(*t, zoom, true), print = drawnText(*t, zoom, false);
            EXPECT_EQ(largestDifference(screen, print), 0);
            EXPECT_NE(screen, drawnText(*kit::make<TextGraphic>(), zoom, true));  // something is drawn
        }
    }
}

// A text keeps its laid-out run from redraw to redraw, for the band threads too; every
// change of its text, font, size, colour or width is drawn as a text made so from the start.
TEST(TextGraphic, AKeptRunNeverOutlivesAChange) {
    const std::string rtf = "{\\rtf1{\\fonttbl\\f0 Helvetica;}\\f0\\fs28 Kept runs\\par of glyphs}";
    const kit::Rect box{20.5f, 30.25f, 180, 100};
    auto made = [&] {
        auto t = kit::make<TextGraphic>();
        t->init();
        t->doInitFromData(&rtf);
        t->setBounds(box);
        t->deselect();
        return t;
    };
    // Drawn as a band thread draws: laid out here, drawn on another thread.
    auto onBandThread = [](TextGraphic& t) {
        EXPECT_TRUE(t.prepareToDrawOnThreads());
        QImage image;
        std::thread([&] { image = drawnText(t, 1, true); }).join();
        return image;
    };
    struct Change {
        const char* what;
        std::function<void(TextGraphic&)> apply;
    };
    const Change changes[] = {
        {"text", [](TextGraphic& t) { t.setString("Other words"); }},
        {"font", [](TextGraphic& t) { t.changeFont(kit::Font::fontWithName("Times-Bold", 14).get()); }},
        {"size", [](TextGraphic& t) { t.changeFont(kit::Font::fontWithName("Helvetica", 20).get()); }},
        {"colour", [](TextGraphic& t) { t.setTextColor(kit::Color::red().get()); }},
        {"width", [&box](TextGraphic& t) { t.setBounds({box.origin.x, box.origin.y, 40, box.size.height}); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        auto kept = made();
        const QImage before = onBandThread(*kept);
        EXPECT_EQ(drawnText(*kept, 1, true), before);
        c.apply(*kept);
        auto fresh = made();
        c.apply(*fresh);
        const QImage after = drawnText(*fresh, 1, true);
        EXPECT_NE(after, before);
        EXPECT_EQ(onBandThread(*kept), after);
        EXPECT_EQ(drawnText(*kept, 1, true), after);
    }
}

}  // namespace
}  // namespace pellum::testing
