// Text along a path: binding, drawing, the split back into text and path, and the archive.
#include <gtest/gtest.h>
#include <cmath>
#include <deque>

#include "EffectTestSupport.h"
#include "paths/MPolyBez.h"
#include "paths/PathText.h"
#include "paths/VXGraphic.h"
#include "platform/foundation/Archiver.h"

namespace pellum {
namespace {

// Fixture for text bound to a path. The helpers build the two parts and bind them, and the font
// finder, which is shared by all tests, is put back after each one.
class PathTextTest : public test::EffectTest {
protected:
    // Runs even when an assertion ended the test early, so a replaced finder cannot reach the next
    // test.
    void TearDown() override {
        VXGraphic::fontFinder() = savedFinder;
        test::EffectTest::TearDown();
    }
    static kit::Ref<VXGraphic> text(const std::string& s, const char* font = "Times-Roman", float size = 12) {
        auto g = Graphic::newGraphic<VXGraphic>();
        g->setFont(kit::Font::fontWithName(font, size).get());
        g->setStringValue(s);
        g->setTextColor(kit::Color::colorWithCalibratedRGB(1, 0, 0).get());
        return g;
    }
    // A line then a curve, starting at (50, 100).
    static kit::Ref<MPolyBez> path() {
        // Each row of six is in-handle, anchor, out-handle. The line runs from (0, 0) to (200, 0);
        // the curve leaves there, is pulled by (250, 0) and ends at the anchor (300, 50). The last
        // pair shapes nothing, as the path is open.
        std::vector<float> pts = {0, 0, 0, 0, 0, 0,  0, 0, 200, 0, 200, 0,  250, 0, 300, 50, 300, 100};
        std::vector<std::uint8_t> ops = {MPoly::OpMoveto, MPoly::OpLineto, MPoly::OpCurveto};
        auto p = Graphic::newGraphic<MPolyBez>();
        // Length 2 means two segments, so three points and three operators are expected. With the
        // origin added, the line lies at y = 100 from x = 50 to 250.
        p->initWithPointsOpsLengthOrigin(pts, ops, 2, 50, 100);
        p->changeClosePath(false);
        return p;
    }
    // Turns a refused list into a null reference, so the tests can check success and use the
    // object in one step.
    static kit::Ref<PathText> bind(const std::vector<kit::Ref<Graphic>>& list) {
        auto p = Graphic::newGraphic<PathText>();
        return p->initList(list) ? p : nullptr;
    }
    // Copies all the stored floats, handles included; the length and the operators are thrown
    // away.
    static std::vector<float> pointsOf(const MPoly& p) {
        int n = 0;
        std::vector<float> pts;
        std::vector<std::uint8_t> ops;
        p.copyLengthPointsOps(n, pts, ops);
        return pts;
    }
    // Set when the fixture is constructed, which happens anew for each test and before its body
    // can replace the finder.
    VXGraphic::FontFinder savedFinder = VXGraphic::fontFinder();
};

TEST_F(PathTextTest, BindsTextAndPathInEitherOrderAndRefusesOtherPairs) {
    auto t = text("Along");
    auto p = path();
    auto a = bind({t, p});
    auto b = bind({p, t});
    ASSERT_TRUE(a && b);
    // Both orders must give the same object, so the list is sorted out by class and not by
    // position.
    for (PathText* pt : {a.get(), b.get()}) {
        EXPECT_EQ(pt->string(), "Along");
        EXPECT_EQ(pt->font()->name(), "Times-Roman");
        EXPECT_EQ(pt->fontSize(), 12);
        EXPECT_EQ(pointsOf(*pt), pointsOf(*p));
        EXPECT_EQ(pt->translation(), p->translation());
        ASSERT_TRUE(pt->color());
        EXPECT_TRUE(pt->color()->isEqual(t->color()));
        // The path's extent grown by the font size on every side.
        EXPECT_EQ(pt->copyRect().size.width, std::ceil(pt->drawRect().size.width) + 24);
    }
    // Two texts, two paths and a lone text are all refused: exactly one of each is needed.
    EXPECT_FALSE(bind({t, text("x")}));
    EXPECT_FALSE(bind({p, path()}));
    EXPECT_FALSE(bind({t}));
}

TEST_F(PathTextTest, DrawsTheTextAlongThePathAndNothingForAnEmptyText) {
    auto full = bind({text("Text on a path", "Times-Roman", 24), path()});
    auto empty = bind({text(""), path()});
    ASSERT_TRUE(full && empty);
    const kit::Rect area{0, 50, 400, 200};
    test::Rendering r = test::render(*full, area, false);
    EXPECT_GT(r.inkCount(), 200);
    // The text lies along the path: near the line (y 100) or the curve (x 250 to 300).
    EXPECT_FALSE(r.inkOutside({40, 70, 300, 100}));
    // No ink at all also means that the path itself is not stroked, only the text along it.
    EXPECT_EQ(test::render(*empty, area, false).inkCount(), 0);
}

TEST_F(PathTextTest, PainterAndPostScriptAgree) {
    auto pt = bind({text("Along the way", "Helvetica", 20), path()});
    ASSERT_TRUE(pt);
    test::expectDrawnAlike(*pt, "path text", 200);
}

TEST_F(PathTextTest, SplitsIntoTextInFrontAndThePath) {
    auto pt = bind({text("Split me"), path()});
    ASSERT_TRUE(pt);
    // Moves and resizes the object first, so its points no longer match a fresh `path()`. The
    // parts are therefore compared with the object itself.
    pt->setBounds({10, 20, 300, 120});
    std::deque<kit::Ref<Graphic>> list = {Graphic::newGraphic<MPolyBez>(), Graphic::newGraphic<MPolyBez>()};
    // The two parts are inserted at index 1: the text lands at 1, the path at 2, and the graphic
    // that was at 1 moves to 3.
    pt->transferSubGraphicsToAt(list, 1);
    ASSERT_EQ(list.size(), 4u);
    auto* t = kit::cast<VXGraphic>(list[1].get());
    auto* p = kit::cast<MPolyBez>(list[2].get());
    ASSERT_TRUE(t && p);
    // A path text also passes the cast to `MPolyBez`, since it derives from it. This makes sure
    // that the second part is a plain path.
    EXPECT_FALSE(kit::cast<PathText>(p));
    EXPECT_EQ(t->string(), "Split me");
    EXPECT_EQ(t->font()->name(), "Times-Roman");
    EXPECT_EQ(t->fontSize(), 12);
    // The text's size follows from its text, centred where the path text stood.
    EXPECT_GT(t->bounds().size.width, 30);
    EXPECT_LT(t->bounds().size.width, 300);
    EXPECT_EQ(pointsOf(*p), pointsOf(*pt));
    EXPECT_EQ(p->translation(), pt->translation());
}

TEST_F(PathTextTest, ArchiveKeepsTextFontAndAMissingFontsName) {
    auto pt = bind({text("Round trip", "Helvetica-Bold", 18), path()});
    ASSERT_TRUE(pt);
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(pt.get());
    auto back = kit::Ref<PathText>(kit::cast<PathText>(kit::Unarchiver::unarchiveObjectWithData(data)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), "Round trip");
    EXPECT_EQ(back->font()->name(), "Helvetica-Bold");
    EXPECT_EQ(back->fontSize(), 18);
    EXPECT_EQ(pointsOf(*back), pointsOf(*pt));

    // Where the font is missing the user font of the same size stands in, and saving
    // again writes the wanted name back.
    VXGraphic::fontFinder() = [](const std::string&, float) { return kit::Ref<kit::Font>(); };
    // The capture must start before reading, because the message is written while the archive is
    // decoded.
    testing::internal::CaptureStderr();
    auto missing = kit::Ref<PathText>(kit::cast<PathText>(kit::Unarchiver::unarchiveObjectWithData(data)));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(missing);
    EXPECT_NE(log.find("Font 'Helvetica-Bold' not available, using '"), std::string::npos) << log;
    EXPECT_EQ(missing->fontSize(), 18);
    // The font in use is now the substitute, so the name from the archive is kept separately.
    EXPECT_EQ(missing->wantedFontName().value_or(""), "Helvetica-Bold");
    // With the real finder back, the second reading can only find Helvetica-Bold if its name was
    // saved, not the substitute's.
    VXGraphic::fontFinder() = savedFinder;
    auto again = kit::Ref<PathText>(kit::cast<PathText>(
        kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(missing.get()))));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->font()->name(), "Helvetica-Bold");
}

// A path text archive whose tail (after the path) is written by hand; it archives under
// PathText's name.
struct HandWrittenPathText : PathText {
    // The defaults describe a valid tail: a size, three characters and no font name.
    float size = 12;
    int textLength = 3;
    int nameLength = 0;
    void encodeWithCoder(kit::Archiver& coder) const override {
        // Calls the path class directly and skips `PathText`, so the text part can be written by
        // hand below.
        MPolyBez::encodeWithCoder(coder);
        coder.encode("fi", size, textLength);
        // Three characters are written whatever `textLength` says, so another length disagrees
        // with the data.
        for (int i = 0; i < 3; ++i) coder.encode("c", 'a');
        coder.encode("i", nameLength);
    }
};

TEST_F(PathTextTest, DamagedArchivesAreRefused) {
    struct Case {
        // Each refused row changes one value of the good first row. A size must be a number above
        // zero, and neither length may be negative or exceed what is left in the data.
        float size;
        int textLength, nameLength;
        bool ok;
    } cases[] = {{12, 3, 0, true},        {0, 3, 0, false},  {-4, 3, 0, false},     {NAN, 3, 0, false},
                 {12, 1000000, 0, false}, {12, -1, 0, false}, {12, 3, 1 << 30, false}};
    for (const Case& c : cases) {
        auto h = Graphic::newGraphic<HandWrittenPathText>();
        // Binding real parts gives the archive a valid path section, so a refusal can only come
        // from the tail.
        h->initList({text("abc"), path()});
        h->size = c.size;
        h->textLength = c.textLength;
        h->nameLength = c.nameLength;
        kit::Bytes data = kit::Archiver::archivedDataWithRootObject(h.get());
        // Keeps messages from reading out of the test output. Only one capture may be open at a
        // time, so it is closed again at the end of each round.
        testing::internal::CaptureStderr();
        if (c.ok) {
            auto back = kit::Ref<PathText>(kit::cast<PathText>(kit::Unarchiver::unarchiveObjectWithData(data)));
            ASSERT_TRUE(back);
            // The bound text was "abc", so "aaa" shows that the string was read from the tail.
            EXPECT_EQ(back->string(), "aaa");
        } else {
            EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(data), kit::ArchiveError) << c.size << " " << c.textLength;
        }
        testing::internal::GetCapturedStderr();
    }
}

}  // namespace
}  // namespace pellum
