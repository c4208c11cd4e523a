// The Graphic archive head: round trips, deep copies, and the readers of older versions.
#include <gtest/gtest.h>

#include <functional>

#include "../support/SeedCorpus.h"
#include "GraphicFakes.h"
#include "model/BitSwap.h"
#include "model/TextLinkRecord.h"
#include "platform/foundation/String.h"

namespace pellum::testing {

// Writes whatever the test gives it; reads with Graphic's reader.
class OldGraphic : public Graphic {
    KIT_CLASS(OldGraphic)
public:
    // One slot shared by every instance. readOld fills it before archiving, and a call while it is
    // empty throws std::bad_function_call.
    static std::function<void(kit::Archiver&)> writer;
    // Graphic's own encoder is not called, so the writer's calls make up the whole body. Their
    // order and types must match what Graphic's reader expects for the declared version.
    void encodeWithCoder(kit::Archiver& coder) const override { writer(coder); }
};
std::function<void(kit::Archiver&)> OldGraphic::writer;
KIT_DEFINE_ARCHIVABLE_CLASS(OldGraphic, Graphic, 0)

namespace {

// The result is decoded purely from the bytes, so state that the archive leaves out shows up as a
// difference from g.
kit::Ref<Graphic> roundTrip(const Graphic* g) {
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(g);
    return kit::Ref<Graphic>(kit::cast<Graphic>(kit::Unarchiver::unarchiveObjectWithData(data)));
}

kit::Ref<Graphic> readOld(int version, std::function<void(kit::Archiver&)> write) {
    // The writer may capture the caller's locals by reference: it runs inside encodeRootObject
    // below, before this function returns, although the slot holds it until the next call.
    OldGraphic::writer = std::move(write);
    kit::Ref<OldGraphic> g = kit::make<OldGraphic>();
    kit::Archiver coder;
    // Must come before encodeRootObject, so that the stream is written with the old version number
    // for Graphic.
    coder.overrideVersion("Graphic", version);
    coder.encodeRootObject(g.get());
    kit::Bytes data = coder.archiverData();
    // Counts across calls so that two streams of one version get different names. Run in file
    // order in one process, the two version 250 streams become graphic-v250-11 and
    // graphic-v250-12.
    static int seeds = 0;
    writeSeed("unarchiver", "graphic-v" + std::to_string(version) + "-" + std::to_string(++seeds),
              withoutClass(data, "OldGraphic"));
    return kit::Ref<Graphic>(kit::cast<Graphic>(kit::Unarchiver::unarchiveObjectWithData(data)));
}

// The round-trip, deep-copy and damaged-stream tests share this graphic. The first two compare
// against its literals (layer 2, arrow 3, alpha 0.5, "src", the note, the bounds), so a value
// changed here must be changed there too.
kit::Ref<Graphic> fullySet() {
    auto g = Graphic::newGraphic<SquareGraphic>();
    g->setBounds({10, 20, 30, 40});
    float w = 3;
    g->setLineWidth(&w);
    g->setRotation(33);
    g->changeColor(kit::Color::colorWithCalibratedRGB(0.2f, 0.4f, 0.6f, 0.5f).get());
    g->changeBorderColor(kit::Color::red().get());
    g->changeXscaleAndYscale(2, 0.5f);
    g->setLayerNumber(2);
    g->setFill(1);
    g->setLineCap(2);
    g->setLineJoin(1);
    g->setLineArrow(3);
    // Locking does not block the setters that follow: the round-trip test still finds the flip and
    // the cleared canMove.
    g->lockGraphic();
    g->flipH();
    g->setCanMove(false);
    auto web = kit::make<HTMLRecord>();
    web->initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor("http://example.org", "alt", false, 1,
                                                                      "src", std::nullopt);
    g->setHtmlRecord(web.get());
    // The graphic keeps a copy, without the chapter list; text graphics fill their own.
    EXPECT_EQ(g->htmlRecord()->chapterList(), nullptr);
    // Added through the graphic's own record, because a link put into web would no longer reach
    // the graphic or its archive.
    g->htmlRecord()->addTextLink(TextLinkRecord::textLinkRecordFromString("LOCAL 2\ttop\na1"));
    g->setNote("Headline banner");
    auto anim = kit::make<AnimationRecord>();
    anim->initBBox({0, 0, 100, 100}, kit::Color::white().get(), 10, 1, 1, 1, 2, 2, 0, 0, 50, 0, 0, 90, true, true,
                   false, false, true, false, true, 1, 2, 3);
    g->setAnimationRecord(anim.get());
    // Switching this on gives the graphic a dictionary, so the archive has one to carry as well.
    g->changeOverSample(true);
    return g;
}

TEST(GraphicArchive, PlainGraphicRoundTrip) {
    // Fixed defaults keep the result independent of the user's settings: the width sets the
    // linewidthSet bit checked below, and without antialiasing the graphic has no dictionary.
    ScopedDefaults d{{"LineWidth", 1.0}, {"UseAntialias", false}};
    auto g = Graphic::newGraphic<Graphic>();
    g->setBounds({1, 2, 3, 4});
    auto back = roundTrip(g.get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(g.get()));
    EXPECT_EQ(back->identifier(), g->identifier());
    EXPECT_EQ(back->htmlRecord(), nullptr);
    EXPECT_FALSE(back->note());
    EXPECT_EQ(back->graphicDict(), nullptr);
    // Read from g after it has been archived. Colours and scale were never changed, so their bits
    // stay clear and the writer has nothing to store for them.
    EXPECT_FALSE(g->g2Flags() & (G2Flags::colorSet | G2Flags::borderColorSet | G2Flags::xscaleSet));
    EXPECT_TRUE(g->gFlags() & GFlags::linewidthSet);
}

TEST(GraphicArchive, EveryOptionalFieldRoundTrips) {
    auto g = fullySet();
    auto back = roundTrip(g.get());
    ASSERT_TRUE(back);
    // The reader must recreate the subclass named in the stream, not a plain Graphic.
    EXPECT_EQ(back->className(), "SquareGraphic");
    EXPECT_TRUE(back->isEqual(g.get()));
    EXPECT_EQ(back->layerNumber(), 2);
    EXPECT_EQ(back->lineArrow(), 3);
    EXPECT_TRUE(back->isLocked());
    EXPECT_TRUE(back->hFlip());
    EXPECT_FALSE(back->canMove());
    EXPECT_EQ(*back->note(), "Headline banner");
    ASSERT_TRUE(back->htmlRecord() && back->htmlRecord()->chapterList());
    EXPECT_EQ(back->htmlRecord()->chapterList()->count(), 1u);
    EXPECT_TRUE(back->overSample());
    EXPECT_NEAR(back->color()->alpha(), 0.5f, 1e-6);
    // A 30 by 40 frame turned by 33 degrees spans about 46.9 (30 cos 33 + 40 sin 33), so this also
    // shows that the rotation counts after reading.
    EXPECT_NEAR(back->outerBounds().size.width, g->outerBounds().size.width, 1e-4);
}

TEST(GraphicArchive, DeepCopyIsEqualAndIndependent) {
    auto g = fullySet();
    auto c = g->deepCopy();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isEqual(g.get()));
    // A deep copy keeps the identifier; a fresh number has to be asked for with resetIdentifier.
    EXPECT_EQ(c->identifier(), g->identifier());
    // Equal in value but different objects. The comparison above has to come before the edits
    // below, which make the two graphics differ.
    EXPECT_NE(c->color(), g->color());
    EXPECT_NE(c->htmlRecord(), g->htmlRecord());
    c->changeColor(kit::Color::blue().get());
    c->setNote("other");
    // This edits the record in place, so a record shared by both graphics would turn g's anchor
    // into "changed" as well.
    c->htmlRecord()->setSourceAnchor("changed");
    c->setBounds({0, 0, 1, 1});
    EXPECT_FALSE(g->color()->isEqual(kit::Color::blue().get()));
    EXPECT_EQ(*g->note(), "Headline banner");
    EXPECT_EQ(g->htmlRecord()->sourceAnchor(), "src");
    EXPECT_EQ(g->bounds(), (kit::Rect{10, 20, 30, 40}));
}

TEST(GraphicArchive, UnsetLineWidthIsNotWritten) {
    auto g = Graphic::newGraphic<Graphic>();
    // 0.15 is the width the reader assumes when none is stored, as the version 1 test also shows.
    // The bit stays clear, nothing is written, and the value still comes back.
    float w = 0.15f;
    g->setLineWidth(&w);
    auto back = roundTrip(g.get());
    EXPECT_FALSE(g->gFlags() & GFlags::linewidthSet);
    EXPECT_FLOAT_EQ(back->lineWidth(), 0.15f);
}

// A version-300-and-later head written field by field.
void writeHead300(kit::Archiver& c, const Graphic& flags, int id, bool nxColours) {
    // The order is the format. Each optional value is present just when its flag bit is set, and
    // the reader has only those bits to go by, so one value too many or too few shifts everything
    // behind it.
    c.encode("i", id);
    c.encode("ffff", 1.0f, 2.0f, 3.0f, 4.0f);
    // The flags graphic supplies only its flag words; the values that follow are constants, which
    // the caller's expectations repeat.
    flags.writeGraphicFlags(c);
    if (flags.gFlags() & GFlags::linewidthSet) c.encode("f", 2.0f);
    if (flags.g2Flags() & G2Flags::rotationSet) c.encode("f", 45.0f);
    // The caller asks for the NXColor form below version 400 and for colour objects from 400 on.
    auto colour = [&](const kit::Color* k) {
        if (nxColours) kit::encodeNXColor(c, k);
        else c.encodeObject(k);
    };
    if (flags.g2Flags() & G2Flags::colorSet) colour(kit::Color::red().get());
    if (flags.g2Flags() & G2Flags::borderColorSet) colour(kit::Color::blue().get());
}

// The rows sit on both sides of each change: the web record is there at 315, missing at 316 and
// 400, and back from 401; the note joins at 420 and two further objects at 421.
TEST(GraphicArchive, VersionBranches) {
    // Which optional objects each version reads after the head.
    const struct { int v; bool web, note, extras; } cases[] = {
        {300, false, false, false}, {315, true, false, false}, {316, false, false, false},
        {400, false, false, false}, {401, true, false, false}, {419, true, false, false},
        {420, true, true, false},   {421, true, true, true},
    };
    for (const auto& c : cases) {
        auto flags = kit::make<Graphic>();
        flags->setGFlags(GFlags::active | GFlags::linewidthSet | GFlags::fill);
        // Every other version also stores the rotation and the line colour.
        const bool more = c.v % 2 == 1;
        // The odd versions 315, 401, 419 and 421 get both extra bits; for the others the reader
        // must fall back to rotation 0 and a black border.
        flags->setG2Flags(G2Flags::colorSet | (more ? G2Flags::rotationSet | G2Flags::borderColorSet : 0));
        auto web = kit::make<HTMLRecord>();
        web->initForSourceAnchor("a");
        auto g = readOld(c.v, [&](kit::Archiver& a) {
            writeHead300(a, *flags, 77, c.v < 400);
            if (c.web) a.encode("@", web);
            if (c.note) a.encode("@", kit::String::stringWithString("n"));
            // Two null objects still take up space in the stream, so the reader has to consume
            // them.
            if (c.extras) a.encode("@@", nullptr, nullptr);
        });
        ASSERT_TRUE(g) << c.v;
        EXPECT_EQ(g->identifier(), 77) << c.v;
        EXPECT_EQ(g->bounds(), (kit::Rect{1, 2, 3, 4})) << c.v;
        EXPECT_EQ(g->lineWidth(), 2) << c.v;
        // The fill bit without eofill reads as fill 2.
        EXPECT_EQ(g->fill(), 2) << c.v;
        EXPECT_TRUE(g->color()->isEqual(kit::Color::red().get())) << c.v;
        EXPECT_TRUE(g->borderColor()->isEqual((more ? kit::Color::blue() : kit::Color::black()).get())) << c.v;
        EXPECT_EQ(g->rotation(), more ? 45 : 0) << c.v;
        EXPECT_EQ(g->htmlRecord() != nullptr, c.web) << c.v;
        EXPECT_EQ(g->note().has_value(), c.note) << c.v;
    }
}

TEST(GraphicArchive, VersionsBelow300HaveBitReversedWords) {
    // Taken before any stream is read: a version 3 stream holds no identifier, so the reader must
    // draw one from the counter, at or above this value.
    int before = Graphic::currentGraphicIdentifier();
    const struct { int v; bool newIdentifier; } cases[] = {{3, true}, {4, false}, {250, false}};
    for (const auto& c : cases) {
        auto g = readOld(c.v, [&](kit::Archiver& a) {
            if (!c.newIdentifier) a.encode("i", 9);
            // Reversing the bits while writing lets the reader's own reversal bring back these
            // flags.
            std::uint16_t f1 = TBSwapShortBitFields(GFlags::selected | GFlags::linewidthSet);
            std::uint16_t f2 = TBSwapShortBitFields(G2Flags::layerNotZero | G2Flags::xscaleSet);
            a.encode("ffffss", 0.0f, 0.0f, 5.0f, 6.0f, short(f1), short(f2));
            a.encode("f", 4.0f);   // width
            a.encode("f", 1.5f);   // xscale
            a.encode("i", 5);      // layer
        });
        ASSERT_TRUE(g) << c.v;
        if (c.newIdentifier) EXPECT_GE(g->identifier(), before) << c.v;
        else EXPECT_EQ(g->identifier(), 9) << c.v;
        EXPECT_TRUE(g->isSelected()) << c.v;
        EXPECT_EQ(g->lineWidth(), 4) << c.v;
        EXPECT_EQ(g->xscale(), 1.5f) << c.v;
        // Only the xscale bit is set, so the stream holds no yscale and the value stays 1.
        EXPECT_EQ(g->yscale(), 1) << c.v;
        EXPECT_EQ(g->layerNumber(), 5) << c.v;
    }
    // A literal word checks the direction without the swap helper: 0x8000 reversed over 16 bits is
    // 0x0001, which must be the selected bit alone.
    auto top = readOld(250, [](kit::Archiver& a) {
        a.encode("i", 1);
        a.encode("ffffss", 0.0f, 0.0f, 1.0f, 1.0f, short(0x8000), short(0));
    });
    EXPECT_EQ(top->gFlags(), GFlags::selected);
}

TEST(GraphicArchive, VersionsBelow2KeepTheirWordAndGray) {
    // This oldest layout has no identifier and a single flag word, which is taken as stored,
    // without reversing its bits.
    auto g = readOld(1, [](kit::Archiver& a) {
        a.encode("ffffs", 0.0f, 0.0f, 8.0f, 9.0f, short(GFlags::active | GFlags::graySet));
        a.encode("f", 0.5f);  // gray
    });
    ASSERT_TRUE(g);
    EXPECT_EQ(g->gFlags(), GFlags::active | GFlags::graySet);
    EXPECT_FLOAT_EQ(g->lineWidth(), 0.15f);
    // The one gray value serves both as fill and as line colour, fully opaque.
    EXPECT_TRUE(g->color()->isEqual(kit::Color::colorWithCalibratedWhite(0.5f, 1).get()));
    EXPECT_TRUE(g->borderColor()->isEqual(kit::Color::colorWithCalibratedWhite(0.5f, 1).get()));
    EXPECT_EQ(g->rotation(), 0);
    EXPECT_EQ(g->g2Flags(), 0u);
}

TEST(GraphicArchive, DamagedStreamsRaiseAndUserDataCountsAreChecked) {
    auto g = fullySet();
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(g.get());
    // The cuts fall in the middle, just before the end and near the start. Each must raise
    // ArchiveError instead of handing back a half-read graphic.
    for (std::size_t cut : {data.size() / 2, data.size() - 2, std::size_t(12)}) {
        kit::Bytes part(data.begin(), data.begin() + std::ptrdiff_t(cut));
        EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(part), kit::ArchiveError) << cut;
    }

    kit::Archiver a;
    // A count of 2,147,483,632 with no bytes behind it must end in ArchiveError.
    a.encode("i", 0x7FFFFFF0);
    kit::Unarchiver huge(a.archiverData());
    EXPECT_THROW(Graphic::readUserDataPtr(huge), kit::ArchiveError);

    kit::Archiver b;
    // Two values back to back: the second reads correctly only if the first took exactly its own
    // bytes, and a null pointer must come back as no value.
    Graphic::writeUserDataPtr(b, "abc");
    Graphic::writeUserDataPtr(b, nullptr);
    kit::Unarchiver ok(b.archiverData());
    EXPECT_EQ(Graphic::readUserDataPtr(ok), std::optional<std::string>("abc"));
    EXPECT_EQ(Graphic::readUserDataPtr(ok), std::nullopt);
}

}  // namespace
}  // namespace pellum::testing
