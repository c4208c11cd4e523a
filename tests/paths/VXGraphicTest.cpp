// The text-effects graphic: text, kerning, fonts, archive, layout and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "EffectTestSupport.h"
#include "paths/VXGraphic.h"
#include "platform/graphics/PainterContext.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/String.h"
#include "model/CanvasServices.h"

namespace pellum {
namespace {

class VXGraphicTest : public test::EffectTest {
protected:
    void TearDown() override {
        VXGraphic::fontFinder() = savedFinder;
        test::EffectTest::TearDown();
    }
    kit::Ref<VXGraphic> text(const std::string& s, float size = 24) {
        auto g = Graphic::newGraphic<VXGraphic>();
        auto f = kit::Font::fontWithName("Helvetica", size);
        g->setFont(f.get());
        g->setBounds({100, 100, 0, 0});
        g->setStringValue(s);
        g->deselect();
        return g;
    }
    VXGraphic::FontFinder savedFinder = VXGraphic::fontFinder();
};

kit::Ref<VXGraphic> roundTrip(const VXGraphic* g) {
    kit::Bytes b = kit::Archiver::archivedDataWithRootObject(g);
    return kit::Ref<VXGraphic>(kit::cast<VXGraphic>(kit::Unarchiver::unarchiveObjectWithData(b)));
}

TEST_F(VXGraphicTest, TurningTheRoseOnKeepsTheDrawingWorkAsTheReaderTakesIt) {
    // Rose copies set while another effect is on count only once the rose is drawn.
    auto g = text("Rose");
    g->setEffect(0);
    g->changeNumberRoseCopies(100000);
    g->changeNumber(1000);
    auto source = text("Rose");
    source->setEffect(1);
    for (const char* how : {"set", "pasted"}) {
        SCOPED_TRACE(how);
        kit::Ref<Graphic> copy = g->deepCopy();
        auto* t = kit::cast<VXGraphic>(copy.get());
        ASSERT_TRUE(t);
        if (std::string(how) == "set") t->setEffect(1);
        else t->takeEffectsFrom(source.get());
        EXPECT_LE(MetaGraphic::effectWork(t->number(), t->numFillSteps(), t->outlineNeonNumber(),
                                          t->drawnRoseCopies()),
                  MetaGraphic::kMaxEffectWork);
        EXPECT_TRUE(roundTrip(t));
    }
}

// Stores counts as a crafted file would, past the setters' bounds; it archives as a
// VXGraphic.
struct RawCountText : VXGraphic {
    void setCounts(int copies, int fillSteps, int neon) {
        numCopies_ = copies;
        numFillSteps_ = fillSteps;
        outlineNeonNumber_ = neon;
    }
};

// Each unit of effect work draws the whole path: a long text within the work bound can
// still cost too much to draw. Reading cuts the counts back to the drawing cost (saying
// so once) and keeps the rest; the setters stop where the reader would cut.
TEST_F(VXGraphicTest, EffectsPastTheDrawingCostAreCutBackWhenRead) {
    const std::string longText(120, 'W');
    const std::int64_t elements = text(longText)->pathElementCount();
    ASSERT_GT(elements, 1000);
    const int most = int(MetaGraphic::kMaxDrawingCost / elements);  // copies alone
    struct Case {
        const char* what;
        std::string text;
        int copies, fillSteps, neon;
        bool cut;
    } cases[] = {
        {"short text, much work", "Hi", 100, 100, 10, false},
        {"long text at the cost bound", longText, most, 1, 1, false},
        {"long text one copy past it", longText, most + 1, 1, 1, true},
        {"long text at the work bound", longText, 100, 100, 100, true},
        {"long text, negative copies", longText, -1000, 10, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = kit::make<RawCountText>();
        g->init();
        auto f = kit::Font::fontWithName("Helvetica", 24);
        g->setFont(f.get());
        g->setBounds({100, 100, 0, 0});
        g->setStringValue(c.text);
        g->changeUseMultiple(true);
        g->changeUseOutline(true);
        g->changeUseNeon(true);
        g->changeUseFill(true);
        g->setCounts(c.copies, c.fillSteps, c.neon);
        const kit::Bytes bytes = kit::Archiver::archivedDataWithRootObject(g.get());
        kit::Unarchiver coder(bytes);
        testing::internal::CaptureStderr();
        kit::Ref<VXGraphic> back(kit::cast<VXGraphic>(coder.decodeObject()));
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->string(), c.text);
        EXPECT_EQ(coder.mendedCount(), c.cut ? 1 : 0);
        EXPECT_EQ(said.find("cut back") != std::string::npos, c.cut) << said;
        EXPECT_LE(back->drawingCost(), MetaGraphic::kMaxDrawingCost);
        if (!c.cut) {
            EXPECT_EQ(back->number(), c.copies);
            EXPECT_EQ(back->numFillSteps(), c.fillSteps);
            EXPECT_EQ(back->outlineNeonNumber(), c.neon);
            continue;
        }
        // The largest count gives way first; signs stay.
        EXPECT_LT(std::abs(back->number()), std::abs(c.copies));
        EXPECT_EQ(back->number() < 0, c.copies < 0);
        if (c.copies == most + 1) EXPECT_EQ(back->number(), most);
        // What was cut back is saved and read again as it stands, and draws.
        kit::Unarchiver again(kit::Archiver::archivedDataWithRootObject(back.get()));
        kit::Ref<VXGraphic> twice(kit::cast<VXGraphic>(again.decodeObject()));
        ASSERT_TRUE(twice);
        EXPECT_EQ(again.mendedCount(), 0);
        EXPECT_EQ(twice->number(), back->number());
        EXPECT_EQ(twice->numFillSteps(), back->numFillSteps());
        EXPECT_EQ(twice->outlineNeonNumber(), back->outlineNeonNumber());
        twice->setCacheable(false);
        test::render(*twice, twice->bounds(), true);
    }
    // The setters stop where the reader would cut, and so does pasting effects.
    auto g = text(longText);
    g->changeNumFillSteps(1);
    g->changeOutlineNeonNumber(1);
    g->changeNumber(1000000);
    EXPECT_EQ(g->number(), most);
    g->changeNumber(-1000000);
    EXPECT_EQ(g->number(), -most);
    // A short text stops at the most copies the reader takes.
    auto dot = text(".");
    dot->changeNumFillSteps(1);
    dot->changeOutlineNeonNumber(1);
    dot->changeNumber(1000000);
    EXPECT_EQ(dot->number(), MetaGraphic::kMaxEffectCount);
    kit::Unarchiver read(kit::Archiver::archivedDataWithRootObject(dot.get()));
    EXPECT_NO_THROW(read.decodeObject());
    auto source = text("Hi");
    source->changeNumber(100);
    source->changeNumFillSteps(100);
    source->changeOutlineNeonNumber(100);
    ASSERT_EQ(source->number(), 100);
    auto target = text(longText);
    target->takeEffectsFrom(source.get());
    EXPECT_LE(target->drawingCost(), MetaGraphic::kMaxDrawingCost);
    EXPECT_GT(target->drawingCost(), MetaGraphic::kMaxDrawingCost / 2);
}

TEST_F(VXGraphicTest, TextIsCleanedAndWalkedBySequences) {
    struct Case {
        const char* in;
        const char* stored;
        bool unicode;
        int chars, units;
    } cases[] = {
        {"a\tb\nc", "a b c", false, 5, 5},
        {"a\tb\xe2\x86\x92", "a\tb\xe2\x86\x92", true, 4, 4},        // an arrow: outside the 8-bit encoding
        {"\xc3\xa9t\xc3\xa9 \xe2\x80\x94", "\xc3\xa9t\xc3\xa9 \xe2\x80\x94", false, 5, 5},  // Latin-1 and a dash
        {"e\xcc\x81x", "e\xcc\x81x", true, 2, 3},                    // e with a combining accent
        {"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd!", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd!", true, 2, 5},
        {"", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        auto g = text(c.in);
        EXPECT_EQ(g->string(), c.stored) << c.in;
        EXPECT_EQ(g->isUnicode(), c.unicode) << c.in;
        EXPECT_EQ(g->renderDict().has_value(), c.unicode) << c.in;
        EXPECT_EQ(g->numChars(), c.chars) << c.in;
        EXPECT_EQ(g->length(), c.units) << c.in;
    }
}

TEST_F(VXGraphicTest, KerningRangesTotalsAndFontSize) {
    auto g = text("abc");
    KernRange r{5, 99, 2};
    g->kernBy(&r);
    ASSERT_TRUE(g->kernArray());
    EXPECT_EQ(*g->kernArray(), (std::vector<float>{0, 0, 2}));
    KernRange none{-1, 2, 7};
    g->kernBy(&none);
    EXPECT_EQ(*g->kernArray(), (std::vector<float>{0, 0, 2}));
    KernRange all{-3, 1, 1};
    g->kernTo(&all);
    EXPECT_EQ(*g->kernArray(), (std::vector<float>{1, 1, 2}));
    EXPECT_FLOAT_EQ(g->kernTotal(), 4);
    float s = 48;
    g->getNewFontSize(&s);
    EXPECT_EQ(*g->kernArray(), (std::vector<float>{2, 2, 4}));
    EXPECT_FLOAT_EQ(g->fontSize(), 48);
    g->changeUseKern(false);
    g->changeUseKern(true);
    EXPECT_EQ(*g->kernArray(), (std::vector<float>{0, 0, 0}));
    // A longer text grows the array with zeros; only sequence starts count in the total.
    g->setStringValue("e\xcc\x81xyz");
    KernRange each{0, 4, 1};
    g->kernTo(&each);
    EXPECT_FLOAT_EQ(g->kernTotal(), 4);
    auto empty = text("");
    empty->kernBy(&r);
    EXPECT_FALSE(empty->useKern());
}

TEST_F(VXGraphicTest, ArchiveKeepsTextFontKerningAndEffect) {
    auto g = text("Super", 30);
    KernRange r{1, 2, 3};
    g->kernBy(&r);
    g->setEffect(1);
    g->changeTextColor(kit::Color::red().get());
    g->getReadyToDisplay();
    auto c = roundTrip(g.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->string(), "Super");
    EXPECT_EQ(c->font()->name(), "Helvetica");
    EXPECT_FLOAT_EQ(c->fontSize(), 30);
    ASSERT_TRUE(c->kernArray());
    EXPECT_EQ(*c->kernArray(), (std::vector<float>{0, 3, 3, 0, 0}));
    EXPECT_EQ(c->effect(), 1);
    EXPECT_EQ(c->bounds().size, g->bounds().size);
    // Kerning on without values is written as off.
    auto n = text("ab");
    n->setVxFlags(n->vxFlags() | VXFlags::useKern);
    ASSERT_FALSE(n->kernArray());
    auto m = roundTrip(n.get());
    EXPECT_FALSE(m->useKern());
    EXPECT_FALSE(m->kernArray());
}

TEST_F(VXGraphicTest, MissingFontKeepsTheWantedNameAndLeavesTheNote) {
    auto g = text("Hi", 18);
    auto wanted = kit::Font::fontWithName("Futura-Bold", 18);
    g->setFont(wanted.get());
    VXGraphic::fontFinder() = [](const std::string& name, float size) -> kit::Ref<kit::Font> {
        return name == "Futura-Bold" ? nullptr : kit::Font::fontWithName(name, size);
    };
    testing::internal::CaptureStderr();
    auto c = roundTrip(g.get());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Futura-Bold: font not found, using your default font"), std::string::npos);
    EXPECT_EQ(c->font()->name(), "Helvetica");
    EXPECT_FLOAT_EQ(c->fontSize(), 18);
    ASSERT_TRUE(c->wantedFontName());
    EXPECT_EQ(*c->wantedFontName(), "Futura-Bold");
    EXPECT_FALSE(c->note());
    EXPECT_FALSE(c->fontNameInNote());
    // Saved again where the font is missing: the name survives; where it is found, it is used.
    testing::internal::CaptureStderr();
    auto again = roundTrip(c.get());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(*again->wantedFontName(), "Futura-Bold");
    VXGraphic::fontFinder() = savedFinder;
    EXPECT_EQ(roundTrip(again.get())->font()->name(), "Futura-Bold");

    // An older document's note names the font and is read first; the note stays as it is.
    auto old = text("Hi", 18);
    old->setNote(std::string("Times-Roman"));
    old->changeFontNameInNote(true);
    auto o = roundTrip(old.get());
    EXPECT_EQ(o->font()->name(), "Times-Roman");
    EXPECT_EQ(*o->note(), "Times-Roman");
    EXPECT_FALSE(o->fontNameInNote());
}

// Writes the text part as given, after a valid effect block.
struct RawText : VXGraphic {
    std::function<void(kit::Archiver&)> tail;
    void encodeWithCoder(kit::Archiver& coder) const override {
        MetaGraphic::encodeWithCoder(coder);
        tail(coder);
    }
};

TEST_F(VXGraphicTest, DamagedArchivesRaise) {
    const float inf = INFINITY;
    const std::vector<std::pair<const char*, std::function<void(kit::Archiver&)>>> cases = {
        {"infinite size", [=](kit::Archiver& a) { a.encode("@@f", kit::String::stringWithString("a"), kit::String::stringWithString("Helvetica"), inf); }},
        {"zero size", [](kit::Archiver& a) { a.encode("@@f", kit::String::stringWithString("a"), kit::String::stringWithString("Helvetica"), 0.0f); }},
        {"negative size", [](kit::Archiver& a) { a.encode("@@f", kit::String::stringWithString("a"), kit::String::stringWithString("Helvetica"), -3.0f); }},
        {"text of the wrong class", [](kit::Archiver& a) { a.encode("@@f", kit::Color::red(), kit::String::stringWithString("Helvetica"), 12.0f); }},
        {"kerning past the data", [](kit::Archiver& a) { a.encode("@@f", kit::String::stringWithString("abcdef"), kit::String::stringWithString("Helvetica"), 12.0f); a.encode("f", 1.0f); }},
    };
    for (const auto& [name, tail] : cases) {
        auto g = kit::make<RawText>();
        g->init();
        g->setStringValue("abcdef");
        if (std::string(name) == "kerning past the data") g->changeUseKern(true);
        g->tail = tail;
        kit::Bytes b = kit::Archiver::archivedDataWithRootObject(g.get());
        EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(b), kit::ArchiveError) << name;
    }
}

// The text block of versions below 400.
struct OldText : test::OldEffects<VXGraphic> {
    std::string bytes = "Old";
    std::string family = "Times";
    int traits = 2;  // bold
    float size = 20;
    int claimedLength = -1;
    void writeTail(kit::Archiver& coder) const override {
        coder.encode("fiii", size, 0, 0, claimedLength >= 0 ? claimedLength : int(bytes.size()));
        for (char c : bytes) coder.encode("c", c);
        coder.encode("lii", traits, 0, int(family.size()));
        for (char c : family) coder.encode("c", c);
        if (useKern())
            for (std::size_t i = 0; i < bytes.size(); ++i) coder.encode("f", float(i));
    }
};

kit::Ref<VXGraphic> readOld(const OldText& g) {
    kit::Archiver a;
    a.overrideVersion("VXGraphic", g.version);
    a.overrideVersion("MetaGraphic", g.version);
    a.encodeRootObject(&g);
    return kit::Ref<VXGraphic>(kit::cast<VXGraphic>(kit::Unarchiver::unarchiveObjectWithData(a.archiverData())));
}

TEST_F(VXGraphicTest, OlderArchivesAreRead) {
    for (int version : {399, 300}) {
        auto g = kit::make<OldText>();
        g->init();
        g->version = version;
        g->bytes = "Caf\xe9";
        g->setVxFlags(g->vxFlags() | VXFlags::useKern);
        g->setBounds({10, 10, 0, 0});
        g->setDrawRect({0, 0, 0, 0});
        auto c = readOld(*g);
        ASSERT_TRUE(c) << version;
        EXPECT_EQ(c->string(), "Caf\xc3\xa9") << version;
        EXPECT_EQ(c->font()->name(), "Times-Bold") << version;
        EXPECT_FLOAT_EQ(c->fontSize(), 20);
        ASSERT_TRUE(c->kernArray());
        EXPECT_EQ(*c->kernArray(), (std::vector<float>{0, 1, 2, 3}));
        EXPECT_GT(c->bounds().size.width, 0) << version;
    }
    auto bad = kit::make<OldText>();
    bad->init();
    bad->claimedLength = 1 << 28;
    EXPECT_THROW(readOld(*bad), kit::ArchiveError);
}

TEST_F(VXGraphicTest, LayoutFollowsTheMeasures) {
    auto g = text("Wave", 40);
    float xw, yh, above, below, yOff;
    g->getXYAboveBelowYOff(&xw, &yh, &above, &below, &yOff);
    const float W = g->font()->advance("Wave").x;
    EXPECT_FLOAT_EQ(xw, std::ceil(W));
    EXPECT_GT(above, 20);
    EXPECT_GE(below, 0);
    EXPECT_FLOAT_EQ(yOff, -std::floor(yh / 2 - below));
    kit::Size basic;
    float cap, adjust;
    ASSERT_TRUE(g->getBasicSizeCapHeightAndAdjust(&basic, &cap, &adjust));
    EXPECT_FALSE(text("")->getBasicSizeCapHeightAndAdjust(&basic, &cap, &adjust));
    EXPECT_EQ(g->bounds().size, g->copyRect().size);

    // Rose: the margin of 2 on each side, then the diagonal doubled.
    g->setEffect(1);
    g->getReadyToDisplay();
    const float qw = W + adjust + 4, qh = above + 4;
    const float R = std::sqrt(qw * qw + qh * qh);
    EXPECT_NEAR(g->copyRect().size.width, 2 * R, 1.01);
    // Full circle at the default radius: D = 2 (W / 2 pi + above), plus the border.
    g->setEffect(2);
    g->getReadyToDisplay();
    EXPECT_NEAR(g->copyRect().size.width, 2 * ((W + adjust) / 6.2831855f + above) + 2, 1.01);
    // Half circles: a turn of 1 degree keeps the height, 1.5 degrees doubles its part.
    for (int e : {3, 4}) {
        g->setEffect(e);
        g->setRotation(0);
        g->getReadyToDisplay();
        const float h0 = g->copyRect().size.height;
        g->setRotation(1);
        g->getReadyToDisplay();
        const float h1 = g->copyRect().size.height;
        g->setRotation(1.5f);
        g->getReadyToDisplay();
        EXPECT_NEAR(h1, h0, 2) << e;
        EXPECT_GT(g->copyRect().size.height, h0 * 1.5f) << e;
    }
}

TEST_F(VXGraphicTest, ReadyToDisplayFloorsHalvesAndUnscaleMovesScaleIntoTheFont) {
    auto g = text("Ab", 20);
    g->setBounds({50, 60, 31, 10});
    const float w = g->copyRect().size.width;
    g->getReadyToDisplay();
    EXPECT_FLOAT_EQ(g->bounds().origin.x, 50 + 15 - std::floor(w / 2));
    float half = 0.5f;
    g->changeXscale(&half);
    g->unscale(nullptr);
    EXPECT_FLOAT_EQ(g->fontSize(), 10);
    EXPECT_EQ(g->xscale(), 1);
    EXPECT_EQ(g->yscale(), 1);
}

// Every layout with every effect draws inside its bounds, and draws.
TEST_F(VXGraphicTest, EachLayoutAndEffectDrawsInsideItsBounds) {
    const std::vector<std::pair<const char*, std::function<void(VXGraphic&)>>> effects = {
        {"plain", [](VXGraphic&) {}},
        {"copies", [](VXGraphic& g) { g.changeUseMultiple(true); g.changeNumber(4); float d = 3; g.changeDeltaX(&d); g.changeDeltaY(&d); }},
        {"outline", [](VXGraphic& g) { g.changeUseOutline(true); float w = 3; g.changeOutWidth(&w); g.changeOutColor(kit::Color::blue().get()); }},
        {"neon", [](VXGraphic& g) { g.changeUseOutline(true); g.changeUseNeon(true); g.changeOutlineNeonNumber(3); float w = 1, e = 6; g.changeOutWidth(&w); g.changeOutEndWidth(&e); }},
        {"fill", [](VXGraphic& g) { g.changeUseFill(true); g.changeNumFillSteps(5); g.changeFillStartColor(kit::Color::red().get()); }},
        {"shadow", [](VXGraphic& g) { g.changeUseShadow(true); float x = 0.5f, y = 0.5f; g.changeShadX(&x); g.changeShadY(&y); g.changeShadColor(kit::Color::gray().get()); }},
        {"skew", [](VXGraphic& g) { g.changeUseSkew(true); float x = 0.4f; g.changeXShear(&x); }},
        {"background", [](VXGraphic& g) { g.changeUseBgColor(true); g.changeBgColor(kit::Color::yellow().get()); }},
    };
    for (int layout = 0; layout <= 4; ++layout)
        for (const auto& [name, apply] : effects) {
            auto g = text("Rim", 30);
            if (layout == 1) {
                g->changeNumberRoseCopies(5);
                float a = 90;
                g->changeRoseAngle(&a);
            }
            g->setEffect(layout);
            apply(*g);
            g->fixUpRects();
            g->getReadyToDisplay();
            const kit::Rect b = g->bounds();
            for (bool screen : {false, true}) {
                auto r = test::render(*g, kit::insetRect(b, -40, -40), screen);
                EXPECT_GT(r.inkCount(), 50) << layout << " " << name;
                // The background box reaches a little past the text's own extent.
                const float slack = std::string(name) == "background" ? 5 : 1;
                EXPECT_FALSE(r.inkOutside(kit::insetRect(b, -slack, -slack))) << layout << " " << name << " " << screen;
            }
        }
}

// Texts round a circle, their images made on screen from glyphs the face keeps: two of
// one face and size draw alike on one page and each as drawn alone, and a text given
// another face or size is not shown its old image: it draws as a new text of it would.
TEST_F(VXGraphicTest, TextsOfOneFaceDrawAlikeAndFollowChangesOfFontAndSize) {
    auto circle = [](const char* face, float size, float x) {
        auto g = Graphic::newGraphic<VXGraphic>();
        g->deselect();
        g->setFont(kit::Font::fontWithName(face, size).get());
        g->setBounds({x, 100, 0, 0});
        g->setStringValue("Round");
        g->setEffect(2);
        g->fixUpRects();
        g->getReadyToDisplay();
        return g;
    };
    // The pixels of the area over the graphics drawn in turn, on screen.
    auto page = [](const std::vector<VXGraphic*>& gs, const kit::Rect& area) {
        QImage image(int(area.size.width), int(area.size.height), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        kit::PainterContext ctx(&image, 1, true);
        kit::ScopedContext focus(&ctx);
        ctx.translate(-area.origin.x, -area.origin.y);
        for (VXGraphic* g : gs) g->draw(kit::Rect());
        ctx.end();
        return image;
    };
    auto a = circle("Helvetica", 30, 60), b = circle("Helvetica", 30, 260);
    ASSERT_FALSE(kit::intersectsRect(a->bounds(), b->bounds()));
    ASSERT_TRUE(kit::containsRect(kit::Rect(0, 0, 200, 240), a->bounds()));
    const kit::Rect area(0, 0, 400, 240);
    const QImage both = page({a.get(), b.get()}, area), alone = page({b.get()}, area);
    EXPECT_EQ(both.copy(200, 0, 200, 240), alone.copy(200, 0, 200, 240));
    // The same text 200 points along draws the same pixels.
    EXPECT_EQ(both.copy(0, 0, 200, 240), alone.copy(200, 0, 200, 240));
    const QImage before = page({a.get()}, area);
    EXPECT_GT((test::Rendering{before, area, 1}.inkCount()), 200);

    const std::vector<std::pair<const char*, float>> changes = {{"Helvetica-Oblique", 30}, {"Times-Bold", 30}, {"Helvetica", 36}};
    // A text whose image was made before the change draws, after it, unlike before and as
    // with nothing kept.
    auto changedText = [&](const std::function<void(VXGraphic&)>& change) {
        auto g = circle("Helvetica", 30, 60);
        page({g.get()}, area);
        change(*g);
        g->fixUpRects();
        g->getReadyToDisplay();
        const QImage changed = page({g.get()}, area);
        EXPECT_NE(changed, before);
        g->freeCache();
        EXPECT_EQ(changed, page({g.get()}, area));
        return std::make_pair(g, changed);
    };
    for (const auto& change : changes) {
        const char* face = change.first;
        float size = change.second;
        SCOPED_TRACE(std::string(face) + " " + std::to_string(size));
        const auto [g, changed] = changedText([face, &size](VXGraphic& t) {
            if (size != 30) t.getNewFontSize(&size);
            else t.changeFont(kit::Font::fontWithName(face, size).get());
        });
        // A new text of that face and size draws the same, where it lies.
        auto fresh = circle(face, size, 60);
        const kit::Rect at = g->bounds(), other = fresh->bounds();
        ASSERT_EQ(at.size, other.size);
        const int dx = int(at.origin.x - other.origin.x), dy = int(other.origin.y - at.origin.y);
        ASSERT_EQ(float(dx), at.origin.x - other.origin.x);
        const QImage made = page({fresh.get()}, area);
        const QRect box(20, 20, 160, 200);
        EXPECT_EQ(changed.copy(box), made.copy(box.translated(-dx, -dy)));
    }
    // Changes that leave the image its size paint it anew: it shows what a text made so
    // would, not what was kept of the old one.
    const std::vector<std::pair<const char*, std::function<void(VXGraphic&)>>> sameSize = {
        {"colour", [](VXGraphic& g) { g.changeColor(kit::Color::red().get()); }},
        {"text", [](VXGraphic& g) { g.setStringValue("Rou"); }},
        {"effect", [](VXGraphic& g) { g.setEffect(3); }},
    };
    for (const auto& [what, change] : sameSize) {
        SCOPED_TRACE(what);
        changedText(change);
    }
}

TEST_F(VXGraphicTest, EmptyTextAndEmptyRoseDrawNothing) {
    auto g = text("");
    g->changeUseBgColor(true);
    g->setBounds({0, 0, 40, 40});
    EXPECT_EQ(test::render(*g, {-10, -10, 60, 60}, false).inkCount(), 0);
    auto rose = text("Rose");
    rose->setEffect(1);
    rose->changeNumberRoseCopies(0);
    rose->getReadyToDisplay();
    EXPECT_EQ(test::render(*rose, kit::insetRect(rose->bounds(), -10, -10), false).inkCount(), 0);
}

// A canvas showing part of the page, on a grid of 10.
class ShownCanvas : public GraphicCanvas {
public:
    kit::Rect bounds() const override { return {0, 0, 612, 792}; }
    kit::Rect visibleRect() const override { return shown; }
    kit::Point grid(kit::Point p) const override { return {std::round(p.x / 10) * 10, std::round(p.y / 10) * 10}; }
    void seekPageAnchor(int, const std::string&) override {}
    bool openTheURL(const std::string&) override { return false; }
    void insertGraphicOnCanvas(Graphic* g) override { inserted.push_back(g); }
    kit::Rect shown;
    std::vector<Graphic*> inserted;
};

TEST_F(VXGraphicTest, NewGraphicCommandCentresInTheVisibleAreaWhenItFits) {
    ShownCanvas canvas;
    auto g = text("Centre", 24);
    canvas.shown = {33, 47, 400, 300};
    ASSERT_TRUE(g->autoCreateIn(&canvas));
    const kit::Size s = g->bounds().size;
    EXPECT_FLOAT_EQ(g->bounds().origin.x, 33 + (400 - s.width) / 2);
    EXPECT_FLOAT_EQ(g->bounds().origin.y, 47 + (300 - s.height) / 2);
    EXPECT_TRUE(g->isSelected());
    ASSERT_EQ(canvas.inserted.size(), 1u);
    // A visible area smaller than the graphic: at its snapped origin.
    auto big = text("Centre", 24);
    canvas.shown = {33, 47, 20, 10};
    big->autoCreateIn(&canvas);
    EXPECT_EQ(big->bounds().origin, (kit::Point{30, 50}));
}

}  // namespace
}  // namespace pellum
