// The effect block of the archive: round trips over flag combinations, the branches of
// older versions, and damaged values refused.
#include "EffectTestSupport.h"
#include "model/DefaultsAccess.h"
#include "paths/MCircle.h"
#include "paths/MRoundBox.h"

using namespace pellum;
using namespace pellum::test;

namespace {

// Archives graphics with effects, reads them back and compares the getters with what was set.
// roundTrip takes a current graphic and can claim another version for one class, while oldCircle
// and readOld produce and read the block of older versions. RawCountCircle supplies counts the
// setters would not let through, so the reader's own limits are met. A value set on a graphic is
// expected back only where the effect it belongs to is on, so the flags chosen before archiving
// decide what each check may ask for.
class MetaGraphicArchive : public EffectTest {};

// Encodes the graphic and decodes it at once. With cls given, the stream names that version for
// the class, which steers the reader into its older branches. The result is null if the decoded
// object is not a MetaGraphic, and a refused archive throws out of here.
kit::Ref<MetaGraphic> roundTrip(const MetaGraphic* g, const char* cls = nullptr, int version = 0) {
    kit::Archiver a;
    if (cls) a.overrideVersion(cls, version);
    a.encodeRootObject(g);
    kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(a.archiverData());
    return kit::Ref<MetaGraphic>(kit::cast<MetaGraphic>(o));
}

// A null on either side counts as different, even when both are null. A check that expects false
// therefore also passes when the reader left the colour out.
bool sameColor(const kit::Ref<kit::Color>& a, const kit::Ref<kit::Color>& b) { return a && b && a->isEqual(b.get()); }

// The effect block the way older versions stored it, archived as an MCircle, which
// reads it back.
using OldMCircle = OldEffects<MCircle>;

// Stores counts as a damaged or crafted file would, past the setters' bounds; it
// archives as an MCircle.
struct RawCountCircle : MCircle {
    // Writes the fields directly, so no bound is applied before archiving. The defaults of one
    // rose copy and effect 0 keep the rose count out of the product unless a case asks for it.
    void setCounts(int copies, int fillSteps, int neon, int roses = 1, int effect = 0) {
        numCopies_ = copies;
        numFillSteps_ = fillSteps;
        outlineNeonNumber_ = neon;
        numRoseCopies_ = roses;
        effect_ = effect;
    }
};

// Names the same version for the class and its base, so both parts of the reader see one age of
// stream. That version is taken from the graphic itself and must match the layout it writes.
kit::Ref<MetaGraphic> readOld(const OldMCircle& g) {
    kit::Archiver a;
    a.overrideVersion("MCircle", g.version);
    a.overrideVersion("MetaGraphic", g.version);
    a.encodeRootObject(&g);
    kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(a.archiverData());
    return kit::Ref<MetaGraphic>(kit::cast<MetaGraphic>(o));
}

// The bounds and the draw rect differ on purpose: centring the 20 by 10 shape in the bounds gives
// another origin than the stored 0, 0, which shows whether a version centres it.
kit::Ref<OldMCircle> oldCircle(int version) {
    auto g = kit::make<OldMCircle>();
    g->init();
    g->version = version;
    g->setBounds({100, 100, 40, 20});
    g->setDrawRect({0, 0, 20, 10});
    g->changeTextColor(kit::Color::red().get());
    return g;
}

}  // namespace

// Runs 32 masks with three effects, 96 graphics in all. Every value is set whatever the mask says,
// so the checks can also tell that values of a switched-off effect do not come back.
TEST_F(MetaGraphicArchive, RoundTripsOverFlagCombinations) {
    // The order fixes what each mask bit means in the checks below: 1 outline, 2 fill, 4 copies, 8
    // shadow, 16 skew. Mask 10, for example, is fill with shadow. Reordering the list would break
    // those checks.
    const std::uint32_t groups[] = {VXFlags::useOutline, VXFlags::useFill, VXFlags::useMultiple, VXFlags::useShadow,
                                    VXFlags::useSkew};
    for (int mask = 0; mask < 32; ++mask) {
        for (int effect : {0, 1, 3}) {
            auto g = Graphic::newGraphic<MCircle>();
            // Drops an outline flag the new graphic may start with, so bit 0 of the mask alone
            // decides it.
            std::uint32_t w = g->vxFlags() & ~(VXFlags::useOutline);
            for (int i = 0; i < 5; ++i)
                if (mask & (1 << i)) w |= groups[i];
            w |= VXFlags::useNeon | VXFlags::autoCenter;
            g->setVxFlags(w);
            g->setVx2Flags(VX2Flags::clipWithLines | VX2Flags::radiusIsRelative);
            g->setDash(5);
            g->setEffect(effect);
            g->setDrawRect({10, 20, 30, 40});
            // One odd value serves all the float settings. It has to differ from their defaults,
            // since the checks read 2.5 as proof that the value was stored.
            const float v = 2.5f, miter = 4;
            g->changeOutWidth(&v);
            g->changeShadOff(&v);
            g->changeRadius(&v);
            g->changeRoseAngle(&v);
            g->changeMultipleReduction(&v);
            g->changeMiterLimit(&miter);
            g->changeFillDirection(1);
            g->changeNumber(9);
            g->changeOutColor(kit::Color::red().get());
            g->changeFillEndColor(kit::Color::blue().get());
            g->changeMultipleEndColor(kit::Color::yellow().get());
            g->changeShadColor(kit::Color::darkGray().get());
            g->changeRoseStartColor(kit::Color::red().get());
            if (mask & 2) g->setPatternName("Bricks");
            g->setTranslatePoint({3, 4});
            g->getReadyToDisplay();

            auto c = roundTrip(g.get());
            // The trace is set up after this line, so the mask has to be streamed here by hand.
            ASSERT_TRUE(c) << mask;
            SCOPED_TRACE("mask " + std::to_string(mask) + " effect " + std::to_string(effect));
            EXPECT_EQ(c->vxFlags(), g->vxFlags());
            // The cache marks are not stored.
            const std::uint32_t cacheMarks = VX2Flags::mustResizeCache | VX2Flags::mustRedrawCache;
            EXPECT_EQ(c->vx2Flags() & ~cacheMarks, g->vx2Flags() & ~cacheMarks);
            // The mark is not stored, so reading has to set it itself.
            EXPECT_TRUE(c->mustResizeCache());
            EXPECT_EQ(c->effect(), effect);
            EXPECT_EQ(c->drawRect(), g->drawRect());
            EXPECT_EQ(c->number(), 9);
            EXPECT_EQ(c->miterLimit(), 4);
            EXPECT_EQ(c->translatePoint(), (kit::Point{3, 4}));
            if (mask & 1) {
                EXPECT_EQ(c->outWidth(), 2.5f);
            }
            EXPECT_EQ(sameColor(c->outColor(), kit::Color::red()), bool(mask & 1));
            // Comparing two truth values tests both directions. With bit 2 set the direction must
            // be 1, and without it the direction must be something else, although the original was
            // given 1 in both cases.
            EXPECT_EQ(c->fillDirection() == 1, bool(mask & 2));
            EXPECT_EQ(sameColor(c->fillEndColor(), kit::Color::blue()), bool(mask & 2));
            EXPECT_EQ(c->multipleReduction() == 2.5f, bool(mask & 4));
            EXPECT_EQ(sameColor(c->multipleEndColor(), kit::Color::yellow()), bool(mask & 4));
            EXPECT_EQ(c->shadOff() == 2.5f, bool(mask & 8));
            // Colours of an effect that is off come back as the plain ones.
            EXPECT_TRUE(sameColor(c->shadColor(), (mask & 8) ? kit::Color::darkGray() : kit::Color::lightGray()));
            // The radius travels with effect 3 and the rose values with effect 1. Effect 0 must
            // bring back neither.
            EXPECT_EQ(c->radius() == 2.5f, effect == 3);
            EXPECT_EQ(c->roseAngle() == 2.5f, effect == 1);
            EXPECT_EQ(sameColor(c->roseStartColor(), kit::Color::red()), effect == 1);
            // The held name is empty when no pattern was set, and patternName then answers with
            // the default name instead.
            EXPECT_EQ(c->heldPatternName().has_value(), bool(mask & 2));
            EXPECT_EQ(c->patternName(), (mask & 2) ? "Bricks" : "Default_Pattern");
        }
    }
}

TEST_F(MetaGraphicArchive, DefaultMiterAndFlatAreNotStored) {
    auto g = Graphic::newGraphic<MCircle>();
    kit::Bytes plain = kit::Archiver::archivedDataWithRootObject(g.get());
    const float f = 2;
    g->changeFlat(&f);
    kit::Bytes withFlat = kit::Archiver::archivedDataWithRootObject(g.get());
    // Only the flatness changed between the two archives, so the extra bytes come from it. The
    // miter limit takes the other path: it is left out and still reads as 10.
    EXPECT_GT(withFlat.size(), plain.size());
    auto c = roundTrip(g.get());
    EXPECT_EQ(c->flat(), 2);
    EXPECT_EQ(c->miterLimit(), 10);
}

TEST_F(MetaGraphicArchive, OlderVersionsAdjustFillColoursAndDirection) {
    auto g = Graphic::newGraphic<MCircle>();
    g->changeUseFill(true);
    g->changeFillDirection(0);
    g->changeFillStartColor(kit::Color::red().get());
    g->changeFillEndColor(kit::Color::blue().get());
    const float dy = -2;
    g->changeDeltaY(&dy);
    // A stream marked 350 with fill direction 0 comes back with start and end colours exchanged:
    // red to blue becomes blue to red.
    auto v350 = roundTrip(g.get(), "MetaGraphic", 350);
    EXPECT_TRUE(sameColor(v350->fillStartColor(), kit::Color::blue()));
    EXPECT_TRUE(sameColor(v350->fillEndColor(), kit::Color::red()));
    // Without an override the same graphic keeps its colour order, and its deltaY stays -2 with no
    // change of sign.
    auto v420 = roundTrip(g.get());
    EXPECT_TRUE(sameColor(v420->fillStartColor(), kit::Color::red()));
    EXPECT_EQ(v420->deltaY(), -2);
    // Direction 3 is exempt from the exchange, so red stays the start colour even in a stream
    // marked 350.
    g->changeFillDirection(3);
    EXPECT_TRUE(sameColor(roundTrip(g.get(), "MetaGraphic", 350)->fillStartColor(), kit::Color::red()));
}

TEST_F(MetaGraphicArchive, DamagedCountsAndSizesAreRefused) {
    auto g = Graphic::newGraphic<MCircle>();
    // Still a finite float, so a check for infinity or NaN alone would not refuse it.
    const float huge = 3e30f;
    for (int which = 0; which < 3; ++which) {
        auto d = kit::make<RawCountCircle>();
        d->init();
        if (which == 0) d->setCounts(2000000000, 1, 1);
        if (which == 1) d->setCounts(1, -2000000000, 1);
        if (which == 2) d->setDrawRect({0, 0, huge, 10});
        kit::Bytes bytes = kit::Archiver::archivedDataWithRootObject(d.get());
        EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(bytes), kit::ArchiveError) << which;
    }
    // Truncated data fails cleanly at every length.
    kit::Bytes bytes = kit::Archiver::archivedDataWithRootObject(g.get());
    // Tries prefixes of 0, 7, 14 and so on bytes. n stays below the full size, because the whole
    // archive is valid and would not throw.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        kit::Bytes cut(bytes.begin(), bytes.begin() + long(n));
        EXPECT_ANY_THROW(kit::Unarchiver::unarchiveObjectWithData(cut));
    }
}

// Each count within its own bound, their product past the work one graphic may cost:
// refused when read, kept within it by the setters.
TEST_F(MetaGraphicArchive, EffectWorkIsBoundedAsAProduct) {
    struct Case {
        int copies, fillSteps, neon, roses, effect;
        bool read;
    } cases[] = {
        {100000, 100000, 100000, 1, 0, false},
        {1000, 1000, 2, 1, 0, false},
        {-1000, 1000, 2, 1, 0, false},
        {1000, 1000, 1, 1, 0, true},
        {100, 100, 100, 1, 0, true},
        {0, -5, 0, 1, 0, true},
        // The rose effect draws every copy once per rose copy; other effects draw them once.
        {10, 10, 10, 10000, 1, false},
        {10, 10, 10, 1000, 1, true},
        {10, 10, 10, 10000, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.copies) + " x " + std::to_string(c.fillSteps) + " x " + std::to_string(c.neon) +
                     " x " + std::to_string(c.roses));
        auto d = kit::make<RawCountCircle>();
        d->init();
        d->setCounts(c.copies, c.fillSteps, c.neon, c.roses, c.effect);
        kit::Bytes bytes = kit::Archiver::archivedDataWithRootObject(d.get());
        if (c.read) {
            kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(bytes);
            auto* back = kit::cast<MetaGraphic>(o);
            ASSERT_TRUE(back);
            // An accepted count comes back as stored. The case with 0 copies must read as 0 and
            // not be raised to 1.
            EXPECT_EQ(back->number(), c.copies);
        } else {
            try {
                kit::Unarchiver::unarchiveObjectWithData(bytes);
                ADD_FAILURE() << "read";
            } catch (const kit::ArchiveError& e) {
                // The message is checked as well, so a refusal for some other reason does not pass
                // for this one.
                EXPECT_NE(std::string(e.what()).find("effect counts too large together"), std::string::npos) << e.what();
            }
        }
    }
    auto g = Graphic::newGraphic<MCircle>();
    g->changeNumFillSteps(1000);
    g->changeOutlineNeonNumber(100);
    // The setter cuts the new value to what the other counts leave: 1000000 / (1000 x 100) = 10. A
    // negative number is cut by magnitude and keeps its sign.
    g->changeNumber(100000);
    EXPECT_EQ(g->number(), 10);
    g->changeNumber(-100000);
    EXPECT_EQ(g->number(), -10);
    g->changeOutlineNeonNumber(100000);
    // The magnitude of -10 counts, so 10 x 1000 leaves room for 100 strokes and the product lands
    // exactly on the limit.
    EXPECT_EQ(MetaGraphic::effectWork(g->number(), g->numFillSteps(), g->outlineNeonNumber()), 1000000);
    EXPECT_EQ(g->outlineNeonNumber(), 100);
    // Lowering the steps frees room again: 10 x 40 x 100 is 40000, and 1000000 / 40000 gives the
    // 25 expected below.
    g->changeNumFillSteps(40);
    EXPECT_EQ(g->numFillSteps(), 40);
    // Rose copies multiply the work as the other counts do: 10 x 40 x 100 leaves 25.
    g->changeNumberRoseCopies(100000);
    EXPECT_EQ(g->numberRoseCopies(), 25);
}

TEST_F(MetaGraphicArchive, RoundBoxKeepsItsRadiusAndDeepCopyKeepsAPatternName) {
    auto b = Graphic::newGraphic<MRoundBox>();
    const float r = 7;
    b->changeRadius(&r);
    b->setPatternNameOnly("Waves");
    // Switched off after the name is set, so the copy must carry a name that is not in use at the
    // moment.
    b->changeUsePattern(false);
    kit::Ref<Graphic> copy = b->deepCopy();
    auto* c = kit::cast<MRoundBox>(copy);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->radius(), 7);
    EXPECT_EQ(c->patternName(), "Waves");
    EXPECT_FALSE(c->usePattern());
}

TEST_F(MetaGraphicArchive, Version399ReadsOldColoursAndTurnsDeltaY) {
    auto g = oldCircle(399);
    g->changeUseOutline(true);
    g->changeOutColor(kit::Color::blue().get());
    g->changeOutEndColor(kit::Color::colorWithCalibratedRGB(0, 1, 0).get());
    const float dx = 5, w = 3;
    g->changeDeltaX(&dx);
    g->changeOutWidth(&w);
    // Has the old block store a miter limit of 0, which the reader must replace.
    g->zeroMiter = true;
    auto c = readOld(*g);
    ASSERT_TRUE(c);
    // No line here sets deltaY. The -3 is the starting value as the older branch turns it.
    EXPECT_EQ(c->deltaY(), -3);
    EXPECT_EQ(c->deltaX(), 5);
    EXPECT_TRUE(c->useOutline());
    EXPECT_EQ(c->outWidth(), 3);
    EXPECT_TRUE(sameColor(c->textColor(), kit::Color::red()));
    EXPECT_TRUE(sameColor(c->outColor(), kit::Color::blue()));
    EXPECT_TRUE(sameColor(c->outEndColor(), kit::Color::colorWithCalibratedRGB(0, 1, 0)));
    EXPECT_EQ(c->miterLimit(), 10);  // a stored 0 stands for the default
    EXPECT_EQ(c->drawRect(), (kit::Rect{0, 0, 20, 10}));
    // The same block claimed as version 400 is read as objects and fails cleanly.
    kit::Archiver a;
    // Only the claimed version changes. The graphic still writes its 399 layout, so the reader
    // takes the newer branch over old data and has to throw. This pins the switch between the two
    // layouts at 400.
    a.overrideVersion("MCircle", 400);
    a.encodeRootObject(g.get());
    EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(a.archiverData()), kit::ArchiveError);
}

TEST_F(MetaGraphicArchive, VersionsBelow300StoreBitReversedFlagWords) {
    for (int version : {250, 3}) {
        SCOPED_TRACE(version);
        auto g = oldCircle(version);
        // Replaces the whole word, so shadow is the one effect flag left on. It must be on for the
        // shadow offset and colour checked below to be stored.
        g->setVxFlags(VXFlags::useShadow | VXFlags::autoCenter);
        g->setVx2Flags(VX2Flags::clipWithLines | VX2Flags::useBgColor);
        g->setEffect(3);
        const float r = 6, off = 2;
        g->changeRadius(&r);
        g->changeShadOff(&off);
        g->changeShadColor(kit::Color::darkGray().get());
        auto c = readOld(*g);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->vxFlags(), VXFlags::useShadow | VXFlags::autoCenter);
        const std::uint32_t marks = VX2Flags::mustResizeCache | VX2Flags::mustRedrawCache;
        EXPECT_EQ(c->vx2Flags() & ~marks, VX2Flags::clipWithLines | VX2Flags::useBgColor);
        EXPECT_EQ(c->effect(), 3);
        EXPECT_EQ(c->radius(), 6);
        EXPECT_EQ(c->shadOff(), 2);
        EXPECT_TRUE(sameColor(c->shadColor(), kit::Color::darkGray()));
        EXPECT_EQ(c->deltaY(), -3);
        // Versions 2 and 3 centre the shape on the stored bounds.
        const kit::Rect expected = version == 3 ? kit::Rect{110, 105, 20, 10} : kit::Rect{0, 0, 20, 10};
        EXPECT_EQ(c->drawRect(), expected);
    }
}

TEST_F(MetaGraphicArchive, TheStreamVersionFallsBackToGraphicThenTheCurrentOne) {
    auto circle = Graphic::newGraphic<MCircle>();
    {
        kit::Archiver a;
        // 410 differs from both 420 and 421, so the answer shows which of the three sources was
        // used.
        a.overrideVersion("MCircle", 410);
        a.encodeRootObject(circle.get());
        kit::Unarchiver u(a.archiverData());
        u.decodeObject();
        EXPECT_EQ(circle->versionForStream(u), 410);  // its own class, not Graphic's 421
    }
    {
        auto plain = Graphic::newGraphic<Graphic>();
        kit::Archiver a;
        a.encodeRootObject(plain.get());
        kit::Unarchiver u(a.archiverData());
        u.decodeObject();
        EXPECT_EQ(circle->versionForStream(u), 421);  // no MCircle in the stream
    }
    {
        kit::Archiver a;
        // A bare integer puts no class in the stream, so neither MCircle nor Graphic has a version
        // there and the current 420 is the answer.
        a.encode("i", 1);
        kit::Unarchiver u(a.archiverData());
        EXPECT_EQ(circle->versionForStream(u), 420);
    }
}
