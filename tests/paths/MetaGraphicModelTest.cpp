// The effect model: defaults, default colours, setters and the cache marks they set.
#include <functional>
#include <map>

#include "EffectTestSupport.h"
#include "model/DefaultsAccess.h"
#include "paths/MRectangle.h"

using namespace pellum;
using namespace pellum::test;

namespace {

// Holds the effect state of a graphic to its contract: the values it starts with, how setters
// treat null and out-of-range input, and which cache marks they leave behind. The widest check is
// driven by MetaGraphic::marksTable(), where a row names a setter, the mark it controls and the
// rule under which that mark applies. setterCalls() turns the name into a call, establish() brings
// a graphic into or out of the rule's condition, and the test compares both marks with the row. A
// new row therefore needs an entry in setterCalls(), and a new conditional rule needs a case in
// establish().
class MetaGraphicModel : public EffectTest {};

// Compares by component with a tolerance of 1e-5, since the expected colours are written as
// rounded decimals. All three components must match; alpha is not looked at.
bool sameRGB(const kit::Color* c, float r, float g, float b) {
    float cr, cg, cb;
    c->getRGB(&cr, &cg, &cb);
    return std::fabs(cr - r) < 1e-5 && std::fabs(cg - g) < 1e-5 && std::fabs(cb - b) < 1e-5;
}

// Calls each marking setter by its name with a value that differs from the default.
std::map<std::string, std::function<void(MetaGraphic&)>> setterCalls() {
    // Static because the lambdas below take the addresses of f and pt and run after this function
    // has returned. Ordinary locals would leave those pointers dangling, and a lambda without a
    // capture could not name their addresses at all.
    static const float f = 3;
    static const kit::Point pt{2, 3};
    // The lambdas that need a colour capture this reference by value, so the colour lives as long
    // as the returned map does.
    auto red = kit::Color::red();
    // The keys must be spelled exactly like the names in the marks table, because the test finds a
    // call by that string. The toggles pass the opposite of the current value, so they change the
    // graphic whatever state establish() has left it in.
    std::map<std::string, std::function<void(MetaGraphic&)>> m = {
        {"changeFlat", [](MetaGraphic& g) { g.changeFlat(&f); }},
        {"setRotation", [](MetaGraphic& g) { g.setRotation(10); }},
        {"changeRotation", [](MetaGraphic& g) { g.changeRotation(&f); }},
        {"changeXscale", [](MetaGraphic& g) { g.changeXscale(&f); }},
        {"changeYscale", [](MetaGraphic& g) { g.changeYscale(&f); }},
        {"changeUseOutline", [](MetaGraphic& g) { g.changeUseOutline(!g.useOutline()); }},
        {"changeUseFill", [](MetaGraphic& g) { g.changeUseFill(!g.useFill()); }},
        {"changeUseMultiple", [](MetaGraphic& g) { g.changeUseMultiple(!g.useMultiple()); }},
        {"changeUseSkew", [](MetaGraphic& g) { g.changeUseSkew(!g.useSkew()); }},
        {"changeUseShadow", [](MetaGraphic& g) { g.changeUseShadow(!g.useShadow()); }},
        {"scaleBy", [](MetaGraphic& g) { g.scaleBy(&f); }},
        {"changeMiterLimit", [](MetaGraphic& g) { g.changeMiterLimit(&f); }},
        {"changeUseLittle", [](MetaGraphic& g) { g.changeUseLittle(true); }},
        {"changeClipWithLines", [](MetaGraphic& g) { g.changeClipWithLines(!g.clipWithLines()); }},
        {"changeUseBgColor", [](MetaGraphic& g) { g.changeUseBgColor(true); }},
        {"changeUsePattern", [](MetaGraphic& g) { g.changeUsePattern(true); }},
        {"setLineJoin", [](MetaGraphic& g) { g.setLineJoin(1); }},
        {"setLineCap", [](MetaGraphic& g) { g.setLineCap(1); }},
        {"setDash", [](MetaGraphic& g) { g.setDash(2); }},
        {"setFill", [](MetaGraphic& g) { g.setFill(2); }},
        {"flipH", [](MetaGraphic& g) { g.flipH(); }},
        {"flipV", [](MetaGraphic& g) { g.flipV(); }},
        {"changeOverSample", [](MetaGraphic& g) { g.changeOverSample(true); }},
        {"changeNumber", [](MetaGraphic& g) { g.changeNumber(7); }},
        {"changeDeltaX", [](MetaGraphic& g) { g.changeDeltaX(&f); }},
        {"changeDeltaY", [](MetaGraphic& g) { g.changeDeltaY(&f); }},
        {"changeDeltaXandY", [](MetaGraphic& g) { g.changeDeltaXandY(&pt); }},
        {"changeMultipleReduction", [](MetaGraphic& g) { g.changeMultipleReduction(&f); }},
        {"changeMultipleStartColor", [red](MetaGraphic& g) { g.changeMultipleStartColor(red.get()); }},
        {"changeMultipleEndColor", [red](MetaGraphic& g) { g.changeMultipleEndColor(red.get()); }},
        {"changeMultipleStepMethod", [](MetaGraphic& g) { g.changeMultipleStepMethod(3); }},
        {"changeOutWidth", [](MetaGraphic& g) { g.changeOutWidth(&f); }},
        {"changeUseNeon", [](MetaGraphic& g) { g.changeUseNeon(g.useNeon()); }},
        {"changeOutEndWidth", [](MetaGraphic& g) { g.changeOutEndWidth(&f); }},
        {"changeOutlineNeonNumber", [](MetaGraphic& g) { g.changeOutlineNeonNumber(6); }},
        {"changeOutColor", [red](MetaGraphic& g) { g.changeOutColor(red.get()); }},
        {"changeFillIfNeeded", [](MetaGraphic& g) { g.changeFillIfNeeded(true); }},
        {"changeOutEndColor", [red](MetaGraphic& g) { g.changeOutEndColor(red.get()); }},
        {"changeOutlineNeonStepMethod", [](MetaGraphic& g) { g.changeOutlineNeonStepMethod(2); }},
        {"changeOutStepMethod", [](MetaGraphic& g) { g.changeOutStepMethod(2); }},
        {"changeFillMethod", [](MetaGraphic& g) { g.changeFillMethod(1); }},
        {"changeFillDirection", [](MetaGraphic& g) { g.changeFillDirection(1); }},
        {"changeNumFillSteps", [](MetaGraphic& g) { g.changeNumFillSteps(12); }},
        {"changeFillLineWidth", [](MetaGraphic& g) { g.changeFillLineWidth(&f); }},
        {"changeFillStartColor", [red](MetaGraphic& g) { g.changeFillStartColor(red.get()); }},
        {"changeFillEndColor", [red](MetaGraphic& g) { g.changeFillEndColor(red.get()); }},
        {"changeFillUnderLineColor", [red](MetaGraphic& g) { g.changeFillUnderLineColor(red.get()); }},
        {"changeFillOffset", [](MetaGraphic& g) { g.changeFillOffset(&pt); }},
        {"changeFillTopCopy", [](MetaGraphic& g) { g.changeFillTopCopy(false); }},
        {"changeOutlineTopCopy", [](MetaGraphic& g) { g.changeOutlineTopCopy(false); }},
        {"changeFillUnderLines", [](MetaGraphic& g) { g.changeFillUnderLines(true); }},
        {"changeXShear", [](MetaGraphic& g) { g.changeXShear(&f); }},
        {"changeYShear", [](MetaGraphic& g) { g.changeYShear(&f); }},
        {"changeXShearAndY", [](MetaGraphic& g) { g.changeXShearAndY(&pt); }},
        {"changeShadX", [](MetaGraphic& g) { g.changeShadX(&f); }},
        {"changeShadY", [](MetaGraphic& g) { g.changeShadY(&f); }},
        {"changeShadXandY", [](MetaGraphic& g) { g.changeShadXandY(&pt); }},
        {"changeShadOff", [](MetaGraphic& g) { g.changeShadOff(&f); }},
        {"changeUseShadowOffset", [](MetaGraphic& g) { g.changeUseShadowOffset(true); }},
        {"changeShadowTopCopy", [](MetaGraphic& g) { g.changeShadowTopCopy(true); }},
        {"changeShadColor", [red](MetaGraphic& g) { g.changeShadColor(red.get()); }},
        {"changeRoseStepMethod", [](MetaGraphic& g) { g.changeRoseStepMethod(2); }},
        {"changeNumberRoseCopies", [](MetaGraphic& g) { g.changeNumberRoseCopies(9); }},
        {"changeRoseAngle", [](MetaGraphic& g) { g.changeRoseAngle(&f); }},
        {"changeRoseStartColor", [red](MetaGraphic& g) { g.changeRoseStartColor(red.get()); }},
        {"changeRoseEndColor", [red](MetaGraphic& g) { g.changeRoseEndColor(red.get()); }},
        {"changeRadius", [](MetaGraphic& g) { g.changeRadius(&f); }},
        {"changeUseDefaultRadius", [](MetaGraphic& g) { g.changeUseDefaultRadius(true); }},
        {"changeAutoCenter", [](MetaGraphic& g) { g.changeAutoCenter(true); }},
        {"changeTextColor", [red](MetaGraphic& g) { g.changeTextColor(red.get()); }},
        {"changeBgColor", [red](MetaGraphic& g) { g.changeBgColor(red.get()); }},
        {"changeColor", [red](MetaGraphic& g) { g.changeColor(red.get()); }},
        {"changeClosePath", [](MetaGraphic& g) { g.changeClosePath(true); }},
        {"changeFontNameInNote", [](MetaGraphic& g) { g.changeFontNameInNote(true); }},
        {"setVxFlags", [](MetaGraphic& g) { g.setVxFlags(g.vxFlags()); }},
        {"setVx2Flags", [](MetaGraphic& g) { g.setVx2Flags(g.vx2Flags()); }},
    };
    return m;
}

// Puts the graphic in the state where the rule's condition holds (or does not).
void establish(MetaGraphic& g, MarkRule rule, bool on) {
    // Changes only the given bits and writes the whole word back: with flags 101 and bits 100, off
    // gives 001 and on gives 101 again. The write goes through setVxFlags, itself a row of the
    // marks table, so callers must set the marks to a known state after establish(), not before.
    auto vx = [&g](std::uint32_t bits, bool flag) {
        g.setVxFlags(flag ? (g.vxFlags() | bits) : (g.vxFlags() & ~bits));
    };
    auto vx2 = [&g](std::uint32_t bits, bool flag) {
        g.setVx2Flags(flag ? (g.vx2Flags() | bits) : (g.vx2Flags() & ~bits));
    };
    // For a rule with two conditions one flag is held on and the other follows the argument, so
    // the "off" state fails for one known reason. UseOutlineAndNeon, for instance, keeps the
    // outline on and varies the neon flag. FillOff is inverted: its condition holds when useFill
    // is clear. Rules that fall to the default leave the graphic as it was created.
    switch (rule) {
    case MarkRule::UseMultiple: vx(VXFlags::useMultiple, on); break;
    case MarkRule::UseOutline: vx(VXFlags::useOutline, on); break;
    case MarkRule::UseOutlineAndNeon: vx(VXFlags::useOutline, true); vx(VXFlags::useNeon, on); break;
    case MarkRule::UseFill: vx(VXFlags::useFill, on); break;
    case MarkRule::UseFillAndMultiple: vx(VXFlags::useFill, true); vx(VXFlags::useMultiple, on); break;
    case MarkRule::UseOutlineAndMultiple: vx(VXFlags::useOutline, on); vx(VXFlags::useMultiple, true); break;
    case MarkRule::UseFillAndClipWithLines: vx(VXFlags::useFill, true); vx2(VX2Flags::clipWithLines, on); break;
    case MarkRule::UseSkew: vx(VXFlags::useSkew, on); break;
    case MarkRule::UseShadow: vx(VXFlags::useShadow, on); break;
    // The off state picks another effect rather than none: 1 meets the rose rule and 2 does not,
    // while the radial rule is met by 3 and not by 1.
    case MarkRule::RoseEffect: g.setEffect(on ? 1 : 2); break;
    case MarkRule::RadialEffect: g.setEffect(on ? 3 : 1); break;
    case MarkRule::FillOff: vx(VXFlags::useFill, !on); break;
    default: break;
    }
}

}  // namespace

// Pins the starting values. Small whole numbers are compared exactly because a float holds them
// without rounding; fractions such as 0.15f go through EXPECT_FLOAT_EQ, and colours through
// sameRGB.
TEST_F(MetaGraphicModel, NewGraphicTakesTheDefaults) {
    auto g = Graphic::newGraphic<MRectangle>();
    EXPECT_EQ(g->number(), 4);
    EXPECT_EQ(g->deltaX(), 1);
    EXPECT_EQ(g->deltaY(), -1);
    EXPECT_EQ(g->outlineNeonNumber(), 4);
    EXPECT_EQ(g->numFillSteps(), 40);
    EXPECT_EQ(g->fillMethod(), 2);
    EXPECT_EQ(g->fillDirection(), 3);
    EXPECT_FLOAT_EQ(g->fillLineWidth(), 0.15f);
    EXPECT_FLOAT_EQ(g->fillOffset()->x, 0.42f);
    EXPECT_FLOAT_EQ(g->fillOffset()->y, 0.62f);
    EXPECT_TRUE(g->fillTopCopy());
    EXPECT_TRUE(g->outlineTopCopy());
    EXPECT_TRUE(g->useOutline());  // noSpecialEffects
    // A new graphic carries no pending marks although its defaults have just been filled in. The
    // test of ignored null values below counts on this, as it never clears the marks itself.
    EXPECT_FALSE(g->mustResizeCache());
    EXPECT_FALSE(g->mustRedrawCache());
    // The expected width is read from the defaults store, not written as a number, so the check
    // holds whatever line width is configured.
    EXPECT_FLOAT_EQ(g->outWidth(), TBGetDefaultFloatValue("LineWidth"));
    EXPECT_EQ(g->outEndWidth(), 4);
    EXPECT_EQ(g->yShear(), 1);
    EXPECT_EQ(g->shadX(), 1);
    EXPECT_EQ(g->numberRoseCopies(), 5);
    EXPECT_EQ(g->roseAngle(), 360);
    EXPECT_EQ(g->radius(), 100);
    EXPECT_EQ(g->miterLimit(), 10);
    EXPECT_EQ(g->flat(), 1);
    EXPECT_FALSE(g->dontCache());
    EXPECT_TRUE(sameRGB(g->outEndColor().get(), 0.950266f, 1, 0.545895f));
    EXPECT_TRUE(sameRGB(g->shadColor().get(), 0.783088f, 0.681478f, 0.617426f));
    EXPECT_TRUE(sameRGB(g->multipleStartColor().get(), 1, 0.736495f, 0.399075f));
    EXPECT_TRUE(sameRGB(g->roseEndColor().get(), 0.139384f, 0.0885812f, 0.415441f));
    EXPECT_TRUE(sameRGB(g->fillStartColor().get(), 0.184359f, 0.0726948f, 0.731618f));
    EXPECT_TRUE(sameRGB(g->bgColor(), 1, 1, 1));
}

// The limit is inclusive: at exactly FastZoomAbove a new graphic has caching off, and half a unit
// below it has caching on. The zoom is set before the graphic is made because the flag is checked
// straight after creation.
TEST_F(MetaGraphicModel, ZoomAtFastZoomAboveStartsWithoutCache) {
    app.zoom_ = TBGetDefaultFloatValue("FastZoomAbove");
    EXPECT_TRUE(Graphic::newGraphic<MRectangle>()->dontCache());
    app.zoom_ = app.zoom_ - 0.5f;
    EXPECT_FALSE(Graphic::newGraphic<MRectangle>()->dontCache());
}

TEST_F(MetaGraphicModel, EveryRowOfTheMarksTableSetsItsMark) {
    auto calls = setterCalls();
    const auto& table = MetaGraphic::marksTable();
    // One row per Setter value. Without this check a setter missing at the end of the table would
    // go unnoticed, since the loop only walks the rows that exist.
    ASSERT_EQ(table.size(), std::size_t(Setter::count));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const MarkEntry& e = table[i];
        // A row must sit at the index of its own enum value, so a row inserted or moved out of
        // order stops the test here.
        ASSERT_EQ(std::size_t(e.setter), i) << e.name;
        // Checked before the lookup below, because operator[] on the map would insert an empty
        // function for an unknown name and calling that throws.
        ASSERT_TRUE(calls.count(std::string(e.name))) << "no call for " << e.name;
        auto& call = calls[std::string(e.name)];
        const bool resize = e.mark == CacheMark::Resize || e.mark == CacheMark::Both;
        const bool redraw = e.mark == CacheMark::Redraw || e.mark == CacheMark::Both;
        // Condition met (or unconditional): the mark comes on, the other stays off.
        const bool conditionExists = e.rule != MarkRule::TextEffects && e.rule != MarkRule::PathOrCurve;
        if (conditionExists) {
            auto g = Graphic::newGraphic<MetaGraphic>();
            // The order matters: establish() works through setters, so the marks are cleared after
            // it and just before the call. Whatever mark is found afterwards then comes from the
            // setter being tested.
            establish(*g, e.rule, true);
            g->setMustResizeCache(false);
            g->setMustRedrawCache(false);
            call(*g);
            // A row with rule Never expects no mark even if it names one. A Resize row with its
            // condition met must give resize on and redraw off, so a setter that marks too much
            // fails as well.
            EXPECT_EQ(g->mustResizeCache(), resize && e.rule != MarkRule::Never) << e.name;
            EXPECT_EQ(g->mustRedrawCache(), redraw && e.rule != MarkRule::Never) << e.name;
        }
        // Condition not met: a pending mark of that kind is cleared.
        if (e.rule != MarkRule::Set) {
            // Starts with both marks on, to tell "cleared" from "left alone". A Resize row must
            // end with resize off and redraw still on. Rows with rule Set are left out because
            // they have no unmet state.
            auto g = Graphic::newGraphic<MetaGraphic>();
            establish(*g, e.rule, false);
            g->setMustResizeCache(true);
            g->setMustRedrawCache(true);
            call(*g);
            EXPECT_EQ(g->mustResizeCache(), !resize || e.mark == CacheMark::None) << e.name;
            EXPECT_EQ(g->mustRedrawCache(), !redraw || e.mark == CacheMark::None) << e.name;
        }
    }
}

TEST_F(MetaGraphicModel, SettersIgnoreMissingValuesAndClampTheDash) {
    auto g = Graphic::newGraphic<MRectangle>();
    // A null pointer means "no change": the old colour stays in place and neither mark is set.
    g->changeOutWidth(nullptr);
    g->changeOutColor(nullptr);
    EXPECT_TRUE(g->outColor());
    EXPECT_FALSE(g->mustResizeCache() || g->mustRedrawCache());
    // The dash index is held to 0 through 7: 9 is stored as 7, and -2 as 0.
    g->setDash(9);
    EXPECT_EQ(g->dash(), 7);
    g->setDash(-2);
    EXPECT_EQ(g->dash(), 0);
    // A stored colour is a private copy.
    auto c = kit::Color::blue();
    g->changeShadColor(c.get());
    EXPECT_NE(g->shadColor().get(), c.get());
    EXPECT_TRUE(g->shadColor()->isEqual(c.get()));
    // Counts are kept as set, below 1 included.
    g->changeNumber(0);
    g->changeOutlineNeonNumber(-3);
    EXPECT_EQ(g->number(), 0);
    EXPECT_EQ(g->outlineNeonNumber(), -3);
}

TEST_F(MetaGraphicModel, FillModesAndRevertMarks) {
    auto g = Graphic::newGraphic<MRectangle>();
    // fill() and fillIfNeeded() are two views of linked state: mode 1 reports the flag on and mode
    // 0 reports it off. Turning the flag on from mode 0 gives mode 2, not 1, so the flag alone
    // does not tell the modes apart.
    g->setFill(1);
    EXPECT_EQ(g->fill(), 1);
    EXPECT_TRUE(g->fillIfNeeded());
    g->setFill(0);
    EXPECT_EQ(g->fill(), 0);
    EXPECT_FALSE(g->fillIfNeeded());
    g->changeFillIfNeeded(true);
    EXPECT_EQ(g->fill(), 2);

    // With the matrix still at its defaults, reverting takes away a mark that was pending instead
    // of keeping it.
    g->setMustResizeCache(true);
    g->revertToDefaultMatrix();
    EXPECT_FALSE(g->mustResizeCache());  // nothing to revert
    g->setRotation(30);
    // Cleared by hand so that the mark seen after the revert cannot be one left over from
    // setRotation.
    g->setMustResizeCache(false);
    g->revertToDefaultMatrix();
    EXPECT_TRUE(g->mustResizeCache());
    EXPECT_EQ(g->rotation(), 0);
}
