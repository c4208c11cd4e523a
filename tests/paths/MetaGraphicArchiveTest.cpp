// The effect block of the archive: round trips over flag combinations, the branches of
// older versions, and damaged values refused.
#include "EffectTestSupport.h"
#include "model/DefaultsAccess.h"
#include "paths/MCircle.h"
#include "paths/MRoundBox.h"

using namespace pellum;
using namespace pellum::test;

namespace {

class MetaGraphicArchive : public EffectTest {};

kit::Ref<MetaGraphic> roundTrip(const MetaGraphic* g, const char* cls = nullptr, int version = 0) {
    kit::Archiver a;
    if (cls) a.overrideVersion(cls, version);
    a.encodeRootObject(g);
    kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(a.archiverData());
    return kit::Ref<MetaGraphic>(kit::cast<MetaGraphic>(o));
}

bool sameColor(const kit::Ref<kit::Color>& a, const kit::Ref<kit::Color>& b) { return a && b && a->isEqual(b.get()); }

}  // namespace

TEST_F(MetaGraphicArchive, RoundTripsOverFlagCombinations) {
    const std::uint32_t groups[] = {VXFlags::useOutline, VXFlags::useFill, VXFlags::useMultiple, VXFlags::useShadow,
                                    VXFlags::useSkew};
    for (int mask = 0; mask < 32; ++mask) {
        for (int effect : {0, 1, 3}) {
            auto g = Graphic::newGraphic<MCircle>();
            std::uint32_t w = g->vxFlags() & ~(VXFlags::useOutline);
            for (int i = 0; i < 5; ++i)
                if (mask & (1 << i)) w |= groups[i];
            w |= VXFlags::useNeon | VXFlags::autoCenter;
            g->setVxFlags(w);
            g->setVx2Flags(VX2Flags::clipWithLines | VX2Flags::radiusIsRelative);
            g->setDash(5);
            g->setEffect(effect);
            g->setDrawRect({10, 20, 30, 40});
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
            ASSERT_TRUE(c) << mask;
            SCOPED_TRACE("mask " + std::to_string(mask) + " effect " + std::to_string(effect));
            EXPECT_EQ(c->vxFlags(), g->vxFlags());
            EXPECT_EQ(c->vx2Flags() & ~VX2Flags::mustResizeCache, g->vx2Flags() & ~VX2Flags::mustResizeCache);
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
            EXPECT_EQ(c->fillDirection() == 1, bool(mask & 2));
            EXPECT_EQ(sameColor(c->fillEndColor(), kit::Color::blue()), bool(mask & 2));
            EXPECT_EQ(c->multipleReduction() == 2.5f, bool(mask & 4));
            EXPECT_EQ(sameColor(c->multipleEndColor(), kit::Color::yellow()), bool(mask & 4));
            EXPECT_EQ(c->shadOff() == 2.5f, bool(mask & 8));
            // Colours of an effect that is off come back as the plain ones.
            EXPECT_TRUE(sameColor(c->shadColor(), (mask & 8) ? kit::Color::darkGray() : kit::Color::lightGray()));
            EXPECT_EQ(c->radius() == 2.5f, effect == 3);
            EXPECT_EQ(c->roseAngle() == 2.5f, effect == 1);
            EXPECT_EQ(sameColor(c->roseStartColor(), kit::Color::red()), effect == 1);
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
    auto v350 = roundTrip(g.get(), "MetaGraphic", 350);
    EXPECT_TRUE(sameColor(v350->fillStartColor(), kit::Color::blue()));
    EXPECT_TRUE(sameColor(v350->fillEndColor(), kit::Color::red()));
    auto v420 = roundTrip(g.get());
    EXPECT_TRUE(sameColor(v420->fillStartColor(), kit::Color::red()));
    EXPECT_EQ(v420->deltaY(), -2);
    g->changeFillDirection(3);
    EXPECT_TRUE(sameColor(roundTrip(g.get(), "MetaGraphic", 350)->fillStartColor(), kit::Color::red()));
}

TEST_F(MetaGraphicArchive, DamagedCountsAndSizesAreRefused) {
    auto g = Graphic::newGraphic<MCircle>();
    const float huge = 3e30f;
    for (int which = 0; which < 3; ++which) {
        auto d = Graphic::newGraphic<MCircle>();
        if (which == 0) d->changeNumber(2000000000);
        if (which == 1) d->changeNumFillSteps(-2000000000);
        if (which == 2) d->setDrawRect({0, 0, huge, 10});
        kit::Bytes bytes = kit::Archiver::archivedDataWithRootObject(d.get());
        EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(bytes), kit::ArchiveError) << which;
    }
    // Truncated data fails cleanly at every length.
    kit::Bytes bytes = kit::Archiver::archivedDataWithRootObject(g.get());
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        kit::Bytes cut(bytes.begin(), bytes.begin() + long(n));
        EXPECT_ANY_THROW(kit::Unarchiver::unarchiveObjectWithData(cut));
    }
}

TEST_F(MetaGraphicArchive, RoundBoxKeepsItsRadiusAndDeepCopyKeepsAPatternName) {
    auto b = Graphic::newGraphic<MRoundBox>();
    const float r = 7;
    b->changeRadius(&r);
    b->setPatternNameOnly("Waves");
    b->changeUsePattern(false);
    kit::Ref<Graphic> copy = b->deepCopy();
    auto* c = kit::cast<MRoundBox>(copy);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->radius(), 7);
    EXPECT_EQ(c->patternName(), "Waves");
    EXPECT_FALSE(c->usePattern());
}
