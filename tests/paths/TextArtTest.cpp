// Text art of the older product: the record, "VXimage" files and VellixGraphic.
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include "../support/SeedCorpus.h"
#include "EffectTestSupport.h"
#include "canvas/GraphicView.h"
#include "paths/VXGraphic.h"
#include "paths/VellixGraphic.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {
namespace {

// The values of a text-art record, written in its order.
struct Record {
    // Scales are percentages: 100 reads back as a factor of 1, and 150 as 1.5.
    float xscale = 100, yscale = 100;
    // Greys run from 0 for black to 1 for white. The default background of 1 reads as no
    // background colour at all.
    float rotation = 0, size = 24, textGrey = 0, bgGrey = 1;
    int kind = 0;
    std::string text = "Art";
    int traits = 0, weight = 5;
    std::string family = "Times";
    bool kern = false;
    std::vector<float> kerning;
    float outGrey = 0.5f, fillStart = 0, fillEnd = 1, outWidth = 2, fillLineWidth = 1;
    bool fillOn = false, outlineOn = false, topOnly = false, asLines = false;
    int direction = 0, steps = 8;
    bool copiesOn = false;
    float firstGrey = 0.2f, lastGrey = 0.8f, dx = 3, dy = 4;
    int copies = 3;
    float shadGrey = 0.6f, shadX = 0.5f, shadY = 1, shadOff = 2;
    bool shadowOn = false, shadowOffsetOn = false;
    bool skewOn = false;
    float xShear = 0.3f, yShear = 1;
    bool centre = false, defaultRadius = true;
    float radius = 50;
    int roses = 6;
    float roseFirst = 0, roseLast = 1, roseAngle = 30;
    int textLength = -1;  // the stored n; -1: the text's length
    int kernCount = -1;   // the stored k; -1: the values' count

    // Builds the inner archive. The order and the type codes are the format itself: a field that
    // is moved or given another type shifts whatever is read after it, so changes here must match
    // the reader.
    kit::Bytes inner() const {
        kit::Archiver a;
        // A stored length set by a test replaces the real one while the characters written stay
        // the same, so a record can claim more text than it holds.
        const int n = textLength < 0 ? int(text.size()) : textLength;
        a.encode("ffffiiii", rotation, size, textGrey, bgGrey, 0, 0, kind, n);
        for (char c : text) a.encode("c", c);
        a.encode("lii", traits, weight, int(family.size()));
        for (char c : family) a.encode("c", c);
        // The flag, the count and the values are written independently, which lets a test make the
        // count disagree with the values that follow.
        a.encode("ci", char(kern), kernCount < 0 ? int(kerning.size()) : kernCount);
        for (float k : kerning) a.encode("f", k);
        a.encode("fffffccccii", outGrey, fillStart, fillEnd, outWidth, fillLineWidth, char(fillOn), char(outlineOn),
                 char(topOnly), char(asLines), direction, steps);
        a.encode("cffffi", char(copiesOn), firstGrey, lastGrey, dx, dy, copies);
        a.encode("ffffcc", shadGrey, shadX, shadY, shadOff, char(shadowOn), char(shadowOffsetOn));
        a.encode("cff", char(skewOn), xShear, yShear);
        a.encode("ccf", char(centre), char(defaultRadius), radius);
        a.encode("ifff", roses, roseFirst, roseLast, roseAngle);
        return a.archiverData();
    }
    // The inner archive is nested as single characters behind the two scales and its byte count.
    void writeOuter(kit::Archiver& a, kit::Bytes in) const {
        a.encode("ffi", xscale, yscale, int(in.size()));
        for (std::uint8_t b : in) a.encode("c", char(b));
    }
    // This form has no version number in front; it is what VellixGraphic keeps as its record,
    // while file() puts the version first.
    kit::Bytes outer() const {
        kit::Archiver a;
        writeOuter(a, inner());
        return a.archiverData();
    }
    kit::Bytes file(int version = 1, std::size_t cut = 0) const {
        kit::Bytes in = inner();
        // The inner bytes are cut before their count is written, so the outer layer stays
        // consistent and the damage shows up only when the inner archive is read.
        in.resize(in.size() - cut);
        kit::Archiver a;
        a.encode("i", version);
        writeOuter(a, in);
        return a.archiverData();
    }
};

// Returns the red component alone, which stands for the whole colour only when that colour is a
// grey.
float white(const kit::Ref<kit::Color>& c) {
    float r = 0, g = 0, b = 0, a = 0;
    c->getRGB(&r, &g, &b, &a);
    return r;
}

using TextArtTest = test::EffectTest;

// Most values differ from the record's defaults or change sign or unit on the way, so a field that
// is dropped or read out of place shows up in the graphic.
TEST_F(TextArtTest, RecordValuesMapOntoTheGraphic) {
    Record r;
    r.xscale = 150;
    r.rotation = 20;
    r.textGrey = 0.25f;
    r.bgGrey = 0.75f;
    r.kind = 1;
    r.copiesOn = true;
    r.outlineOn = true;
    r.topOnly = true;
    r.shadowOn = true;
    r.traits = 2;
    writeSeed("vximage", "vximage-effects", r.file());
    auto g = VXGraphic::newVXGfromVXImageData(r.file());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->string(), "Art");
    EXPECT_FLOAT_EQ(g->xscale(), 1.5f);
    EXPECT_FLOAT_EQ(g->yscale(), 1);
    // The offsets are divided by the scale: 3 / 1.5 = 2 across, and 4 / 1 = 4 down, with the
    // vertical sign turned round. Rotation and the shadow's x change sign too.
    EXPECT_FLOAT_EQ(g->deltaX(), 2);
    EXPECT_FLOAT_EQ(g->deltaY(), -4);
    EXPECT_FLOAT_EQ(g->rotation(), -20);
    EXPECT_EQ(g->effect(), 1);
    // Traits of 2 mean bold, which together with the family Times picks this face.
    EXPECT_EQ(g->font()->name(), "Times-Bold");
    EXPECT_EQ(g->fontSize(), 24);
    EXPECT_FLOAT_EQ(white(g->textColor()), 0.25f);
    EXPECT_TRUE(g->useBgColor());
    EXPECT_FLOAT_EQ(white(kit::Ref<kit::Color>(g->bgColor())), 0.75f);
    EXPECT_TRUE(g->useMultiple());
    EXPECT_EQ(g->number(), 3);
    EXPECT_TRUE(g->useOutline() && g->outlineTopCopy() && g->fillTopCopy());
    // Fill off and outline on: filled where needed.
    EXPECT_TRUE(g->fillIfNeeded());
    EXPECT_TRUE(g->fillUnderLines());
    EXPECT_TRUE(g->useShadow() && g->shadowTopCopy());
    EXPECT_FLOAT_EQ(g->shadX(), -0.5f);
    EXPECT_EQ(g->numberRoseCopies(), 6);
    EXPECT_FLOAT_EQ(g->roseAngle(), 30);
    EXPECT_EQ(g->bounds().size, g->copyRect().size);
    EXPECT_EQ(g->drawRect(), g->bounds());

    Record plain;
    // Version 0 is accepted as well as 1, and the record's defaults show which effects stay off.
    writeSeed("vximage", "vximage-plain-version-0", plain.file(0));
    auto p = VXGraphic::newVXGfromVXImageData(plain.file(0));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->useBgColor());  // a white background
    EXPECT_FALSE(p->fillIfNeeded());
    // The record still holds 3 copies; the flag, not the count, turns them on.
    EXPECT_FALSE(p->useMultiple());
}

// Each case starts from a fresh valid record and spoils one aspect of it. The undamaged record at
// the end shows that the defaults are not what gets refused.
TEST_F(TextArtTest, DamagedRecordsAndFilesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(Record&)> damage;
        // The defaults give a readable version and no cut, so cases that damage only the record
        // can leave both out.
        int version = 1;
        std::size_t cut = 0;
    };
    const Case cases[] = {
        {"version 2", [](Record&) {}, 2},
        {"truncated record", [](Record&) {}, 1, 6},
        {"text beyond the data", [](Record& r) { r.textLength = 100000; }},
        {"zero point size", [](Record& r) { r.size = 0; }},
        {"infinite point size", [](Record& r) { r.size = INFINITY; }},
        {"zero scale", [](Record& r) { r.yscale = 0; }},
        {"unknown effect", [](Record& r) { r.kind = 7; }},
        {"negative copies", [](Record& r) { r.copies = -2; }},
        {"copies x fill steps", [](Record& r) {
             // The product is nearly 10 billion, more than 32 bits hold. Copies and fill are both
             // switched off here, yet their counts are still refused.
             r.copies = 99999;
             r.steps = 99999;
         }},
        {"copies x fill steps x rose copies", [](Record& r) {
             // Kind 1 is the rose, so its copies multiply the work: 100 * 100 * 1000 is 10
             // million. The next test's 1 million is accepted.
             r.kind = 1;
             r.copies = 100;
             r.steps = 100;
             r.roses = 1000;
         }},
        {"copies laid out past the largest extent", [](Record& r) {
             // The work is small, 100 copies by 8 steps, but the last copy would lie almost 900
             // million units away, so the extent is what refuses it.
             r.copiesOn = true;
             r.dx = 9e6f;
             r.copies = 100;
         }},
        {"kerning count beyond the data", [](Record& r) {
             r.kern = true;
             r.kerning = {1, 2};
             r.kernCount = 9;
         }},
    };
    for (const Case& c : cases) {
        Record r;
        c.damage(r);
        kit::Bytes data = r.file(c.version, c.cut);
        // Captures whatever the reader prints, so that expected refusals do not clutter the test
        // output.
        testing::internal::CaptureStderr();
        EXPECT_THROW(VXGraphic::newVXGfromVXImageData(data), kit::ArchiveError) << c.what;
        testing::internal::GetCapturedStderr();
    }
    Record good;
    EXPECT_NO_THROW(VXGraphic::newVXGfromVXImageData(good.file()));
}

// Within the work bound, a long text whose every copy, fill step and rose copy draws the
// whole path costs too much to draw: it is read with its counts cut back and drawn.
TEST_F(TextArtTest, ArtPastTheDrawingCostIsCutBackNotRefused) {
    Record r;
    r.kind = 1;
    r.text = std::string(60, 'M');
    // All three effects are switched on so that their counts are really drawn and add to the cost.
    r.copiesOn = r.fillOn = r.outlineOn = true;
    r.copies = 100;
    r.steps = 100;
    r.roses = 100;
    writeSeed("vximage", "vximage-past-the-drawing-cost", r.file());
    writeSeed("effect_file", "vximage-past-the-drawing-cost", r.file());
    testing::internal::CaptureStderr();
    auto g = VXGraphic::newVXGfromVXImageData(r.file());
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(g);
    EXPECT_NE(said.find("cut back"), std::string::npos) << said;
    // The first and the last occurrence are the same, so the message was printed once, however
    // many counts were reduced.
    EXPECT_EQ(said.find("cut back"), said.rfind("cut back")) << "said once: " << said;
    EXPECT_EQ(g->string(), r.text);
    EXPECT_LE(g->drawingCost(), MetaGraphic::kMaxDrawingCost);
    EXPECT_LT(g->number(), 100);
    EXPECT_EQ(g->bounds().size, g->copyRect().size);  // laid out with the counts it keeps
    test::render(*g, g->bounds(), true);
    // Inside the bound nothing is cut.
    r.text = "Art";
    // The flags stay on from above; with three letters and 10 of each count, all the counts must
    // come back unchanged.
    r.copies = r.steps = r.roses = 10;
    auto small = VXGraphic::newVXGfromVXImageData(r.file());
    ASSERT_TRUE(small);
    EXPECT_EQ(small->number(), 10);
    EXPECT_EQ(small->numFillSteps(), 10);
    EXPECT_EQ(small->numberRoseCopies(), 10);
}

TEST_F(TextArtTest, ArtTooLargeForAnOffscreenImageIsDrawnDirectly) {
    Record r;
    r.size = 5000;
    // 5000 points at a scale of 500 gives letters about 2.5 million points tall, far beyond what
    // an image could hold.
    r.xscale = r.yscale = 50000;  // scale 500
    auto g = VXGraphic::newVXGfromVXImageData(r.file());
    ASSERT_TRUE(g);
    ASSERT_GT(g->bounds().size.width, 100000);
    // Renders only a window of 100 by 100 in the middle, as a picture of the whole bounds would be
    // just as impossible for the test.
    const kit::Rect area{g->bounds().midX() - 50, g->bounds().midY() - 50, 100, 100};
    test::render(*g, area, true);
    EXPECT_FALSE(g->cache());
}

TEST_F(TextArtTest, VXimageFilesAreCentredOnThePointAndUnreadableOnesGiveNil) {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/pellum-textart-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string path = std::string(dir) + "/art.VXimage";
    Record r;
    kit::writeFileAtomically(path, r.file());
    std::string why;
    auto g = VXGraphic::newVXGfromVXImageFileAt(path, {200, 300}, &why);
    ASSERT_TRUE(g) << why;
    // The tolerance of 1 leaves room for an origin rounded to whole points.
    EXPECT_NEAR(g->bounds().midX(), 200, 1);
    EXPECT_NEAR(g->bounds().midY(), 300, 1);

    kit::writeFileAtomically(path, r.file(2));
    EXPECT_FALSE(VXGraphic::newVXGfromVXImageFileAt(path, {0, 0}, &why));
    // The reason must name the version found, so that the user can be told why the file was
    // refused.
    EXPECT_NE(why.find("version 2"), std::string::npos) << why;
    EXPECT_FALSE(VXGraphic::newVXGfromVXImageFileAt(std::string(dir) + "/missing.VXimage", {0, 0}, &why));
    EXPECT_FALSE(VXGraphic::newVXGfromVXImageFileAt(dir, {0, 0}, &why));  // a folder
    kit::removePath(dir);
}

TEST_F(TextArtTest, VellixGraphicReadsBackAndBecomesItsTextGraphic) {
    Record r;
    r.text = "Old art";
    auto old = kit::make<VellixGraphic>();
    // The width and height given here are the record's original size, stored apart from the bounds
    // set on the next line.
    old->setRecord(r.outer(), 120, 40);
    old->setBounds({10, 20, 120, 40});
    // Locking and deselecting give the old graphic a state that must survive both the archive and
    // the replacement below.
    old->lockGraphic();
    old->deselect();
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(old.get());
    auto back = kit::Ref<VellixGraphic>(kit::cast<VellixGraphic>(kit::Unarchiver::unarchiveObjectWithData(data)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->vxdata(), old->vxdata());
    EXPECT_EQ(back->originalWidth(), 120);
    EXPECT_EQ(back->originalHeight(), 40);
    kit::Ref<Graphic> made = back->replaceWithImage();
    // The cast gives a plain pointer into the graphic that made owns, so made has to outlive its
    // use.
    auto* text = kit::cast<VXGraphic>(made.get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "Old art");
    EXPECT_TRUE(text->isLocked());
    EXPECT_FALSE(text->isSelected());

    // A page holding one is read with it replaced by its text graphic.
    auto page = kit::make<GraphicView>(kit::Rect(0, 0, 612, 792));
    page->mutableGlist().push_back(old);
    kit::Bytes pageData = kit::Archiver::archivedDataWithRootObject(page.get());
    writeSeed("page", "page-VellixGraphic", pageData);
    auto pageBack = kit::Ref<GraphicView>(kit::cast<GraphicView>(kit::Unarchiver::unarchiveObjectWithData(pageData)));
    ASSERT_TRUE(pageBack);
    ASSERT_EQ(pageBack->glist().size(), 1u);
    // Archived by itself, the graphic came back as a VellixGraphic above; inside a page it is
    // exchanged during reading, and the list keeps its single entry.
    EXPECT_TRUE(kit::cast<VXGraphic>(pageBack->glist()[0].get()));

    // A damaged record fails the reading of what holds it.
    kit::Bytes cut = r.outer();
    // Here the outer bytes are cut, unlike in file(), so the stored byte count promises more than
    // is left.
    cut.resize(cut.size() - 10);
    // setRecord takes the damaged bytes without complaint; the error comes when replaceWithImage
    // reads them.
    back->setRecord(cut, 1, 1);
    EXPECT_THROW(back->replaceWithImage(), kit::ArchiveError);
}

}  // namespace
}  // namespace pellum
