// Effect lines: corner moves and flips, the angle constraint, creation by scripted drags,
// the negated copy offset, rotation and scale of the ends, archives and drawing.
#include <gtest/gtest.h>

#include <functional>

#include "../model/TrackingFakes.h"
#include "../support/DrawingCompare.h"
#include "EffectTestSupport.h"
#include "paths/MLine.h"

namespace pellum {
namespace {

using pellum::testing::TrackingCanvas;
using kit::EventType;

class EffectLine : public test::EffectTest {
protected:
    TrackingCanvas canvas;
    static kit::Event down(float x, float y, std::uint32_t flags = 0) {
        return pellum::testing::mouse(EventType::LeftMouseDown, x, y, 0, flags);
    }
    // Drags through the points; the last one is the release.
    void drag(const std::vector<kit::Point>& points, std::uint32_t flags = 0) {
        double t = 0.01;
        for (size_t i = 0; i < points.size(); ++i, t += 0.01)
            canvas.script({pellum::testing::mouse(
                i + 1 < points.size() ? EventType::LeftMouseDragged : EventType::LeftMouseUp, points[i].x,
                points[i].y, t, flags)});
    }
    template <class T>
    static kit::Ref<T> line(kit::Rect r, bool downhill = false, int start = KnobLowerLeft) {
        auto g = Graphic::newGraphic<T>();
        g->setBounds(r);
        g->setDownhill(downhill);
        g->setStartCorner(start);
        g->getReadyToDisplay();
        return g;
    }
};

// The corner moves of a drag: the box flips, and the diagonal and start follow so the
// start stays where it was.
TEST_F(EffectLine, CornerMovesKeepTheStart) {
    struct Case {
        int code;
        kit::Point to;
        kit::Rect bounds;
        int answer;
        bool downhill;
        int start;
    };
    const Case cases[] = {
        {KnobUpperRight, {-5, 5}, {-5, 0, 5, 5}, KnobUpperLeft, true, KnobLowerRight},
        {KnobLowerLeft, {20, 20}, {10, 10, 10, 10}, KnobUpperRight, false, KnobUpperRight},
        {KnobUpperRight, {30, 40}, {0, 0, 30, 40}, KnobUpperRight, false, KnobLowerLeft},
        {KnobUpperRight, {5, -8}, {0, -8, 5, 8}, KnobLowerRight, true, KnobUpperLeft},
    };
    for (const Case& c : cases) {
        auto g = line<MLine>({0, 0, 10, 10});
        MetaGraphic::resizeState().dontScaleAtAll = true;
        EXPECT_EQ(g->moveCornerToConstrain(c.code, c.to, false), c.answer) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g->bounds(), c.bounds) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g->isDownhill(), c.downhill) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g->startCorner(), c.start) << c.to.x << "," << c.to.y;
    }
}

TEST_F(EffectLine, AngleConstraint) {
    struct Case {
        kit::Size box;
        float ratio;
        kit::Size result;
    };
    const Case cases[] = {
        {{30, 10}, 999, {31, 0}}, {{30, 10}, 0, {31, 8}}, {{10, 10}, 999, {0, 10}}, {{10, 10}, 0, {10, 10}}};
    for (const Case& c : cases) {
        auto g = line<MLine>({0, 0, c.box.width, c.box.height});
        g->constrainCornerToAspectRatio(KnobUpperRight, c.ratio);
        EXPECT_EQ(g->bounds().size, c.result) << c.box.width << " " << c.ratio;
        EXPECT_EQ(g->bounds().origin, (kit::Point{0, 0}));
    }
    // The corner opposite the dragged one stays.
    auto g = line<MLine>({0, 0, 30, 10});
    g->constrainCornerToAspectRatio(KnobLowerLeft, 999);
    EXPECT_EQ(g->bounds(), (kit::Rect{-1, 10, 31, 0}));
}

// Creation drags each way, with Shift and Alternate, and through the opposite corner.
TEST_F(EffectLine, CreationByDrags) {
    struct Case {
        const char* name;
        std::vector<kit::Point> path;
        std::uint32_t flags;
        kit::Rect bounds;
        bool downhill;
        int start;
    };
    const Case cases[] = {
        {"up right", {{70, 60}, {90, 70}}, 0, {50, 50, 40, 20}, false, KnobLowerLeft},
        {"down left", {{30, 30}}, 0, {30, 30, 20, 20}, false, KnobUpperRight},
        {"up left", {{20, 80}}, 0, {20, 50, 30, 30}, true, KnobLowerRight},
        {"down right, back through the start", {{80, 20}, {60, 30}, {40, 40}}, 0, {40, 40, 10, 10}, false,
         KnobUpperRight},
        {"shift: horizontal", {{90, 60}}, kit::ShiftKeyMask, {50, 50, 40, 0}, false, KnobLowerLeft},
        {"alternate: 15 degrees", {{90, 60}}, kit::AlternateKeyMask, {50, 50, 40, 11}, false, KnobLowerLeft},
    };
    for (const Case& c : cases) {
        auto g = Graphic::newGraphic<MLine>();
        drag(c.path, c.flags);
        EXPECT_TRUE(g->createIn(down(50, 50, c.flags), &canvas)) << c.name;
        EXPECT_EQ(g->bounds(), c.bounds) << c.name;
        EXPECT_EQ(g->drawRect(), c.bounds) << c.name;
        EXPECT_EQ(g->isDownhill(), c.downhill) << c.name;
        EXPECT_EQ(g->startCorner(), c.start) << c.name;
        EXPECT_TRUE(g->isSelected()) << c.name;
        EXPECT_TRUE(MetaGraphic::resizeState().dontScaleAtAll) << c.name;
        EXPECT_TRUE(g->creating()) << c.name;
    }
    // Too short both ways: refused and left unselected.
    auto tiny = Graphic::newGraphic<MLine>();
    drag({{52, 52}});
    EXPECT_FALSE(tiny->createIn(down(50, 50), &canvas));
    EXPECT_FALSE(tiny->isSelected());
    EXPECT_FALSE(tiny->isActive());
}

TEST_F(EffectLine, ValidityAtTheZoom) {
    EXPECT_TRUE(line<MLine>({0, 0, 10, 0})->isValid());
    EXPECT_FALSE(line<MLine>({0, 0, 3, 3})->isValid());
    app.zoom_ = 2;
    EXPECT_TRUE(line<MLine>({0, 0, 3, 0})->isValid());
}

TEST_F(EffectLine, NegatedCopyOffsetAndFixedOutline) {
    auto g = line<MLine>({0, 0, 40, 20});
    const float five = 5;
    g->changeDeltaX(&five);
    EXPECT_EQ(g->deltaX(), 5);
    EXPECT_EQ(*g->deltaXPtr(), 5);
    EXPECT_EQ(*static_cast<MetaGraphic&>(*g).deltaXPtr(), -5);  // stored negated
    g->changeDeltaX(nullptr);
    EXPECT_EQ(g->deltaX(), 5);
    const kit::Point d{3, 4};
    g->changeDeltaXandY(&d);
    EXPECT_EQ(*g->deltaXAndY(), d);
    EXPECT_EQ(g->deltaY(), -4);  // deltaY answers what is stored
    g->changeUseOutline(false);
    EXPECT_TRUE(g->useOutline());
    g->changeXShear(&five);
    EXPECT_EQ(g->xShear(), 0);
}

TEST_F(EffectLine, RotationAndScaleMoveTheEnds) {
    // A quarter turn of a rising line from (0, 0) to (20, 10) about its centre (10, 5).
    auto g = line<MLine>({0, 0, 20, 10});
    g->setRotation(90);
    EXPECT_TRUE(g->g2Flags() & G2Flags::rotationSet);
    EXPECT_NEAR(g->bounds().origin.x, 5, 1e-4);
    EXPECT_NEAR(g->bounds().origin.y, -5, 1e-4);
    EXPECT_NEAR(g->bounds().size.width, 10, 1e-4);
    EXPECT_NEAR(g->bounds().size.height, 20, 1e-4);
    // The start (0, 0) turns to (15, -5): the lower right; the line now falls.
    EXPECT_EQ(g->startCorner(), KnobLowerRight);
    EXPECT_TRUE(g->isDownhill());
    g->setRotation(0);
    EXPECT_NEAR(g->bounds().size.width, 20, 1e-4);
    EXPECT_EQ(g->startCorner(), KnobLowerLeft);
    EXPECT_FALSE(g->isDownhill());

    auto s = line<MLine>({0, 0, 20, 10}, true, KnobUpperLeft);
    s->changeXscaleAndYscale(2, 1);
    EXPECT_EQ(s->bounds(), (kit::Rect{-10, 0, 40, 10}));
    EXPECT_TRUE(s->isDownhill());
    EXPECT_EQ(s->startCorner(), KnobUpperLeft);
    const float zero = 0;
    s->changeXscale(&zero);
    EXPECT_EQ(s->xscale(), 2);

    // A vertical line one point wide keeps its width.
    auto v = line<MLine>({10, 0, 1, 20});
    v->setXscaleYScale(3, 2);
    EXPECT_EQ(v->bounds(), (kit::Rect{10, -10, 1, 40}));
}

TEST_F(EffectLine, HitByDistanceToTheSegment) {
    auto g = line<MLine>({0, 0, 100, 50});
    g->select();
    EXPECT_TRUE(g->hit({50, 25}));
    EXPECT_TRUE(g->hit({50, 30}));
    EXPECT_FALSE(g->hit({0, 45}));  // on the box's left edge, far from the line
    EXPECT_FALSE(g->hit({50, 45}));
    g->setDownhill(true);
    EXPECT_TRUE(g->hit({0, 48}));
    EXPECT_FALSE(g->hit({0, 2}));
}

TEST_F(EffectLine, KnobsAtTheEnds) {
    auto g = line<MLine>({20, 20, 40, 30});
    g->select();
    EXPECT_EQ(g->checkIfKnobHit({20, 20}), KnobLowerLeft);
    EXPECT_EQ(g->checkIfKnobHit({60, 50}), KnobUpperRight);
    EXPECT_EQ(g->checkIfKnobHit({20, 50}), -1);  // not a corner of this diagonal
    g->setDownhill(true);
    EXPECT_EQ(g->checkIfKnobHit({20, 50}), KnobUpperLeft);
    EXPECT_EQ(g->checkIfKnobHit({60, 20}), KnobLowerRight);
    g->deselect();
    EXPECT_EQ(g->checkIfKnobHit({40, 35}), 0);
    EXPECT_EQ(g->checkIfKnobHit({100, 100}), -1);
}

TEST_F(EffectLine, ArchiveRoundTripAndDamage) {
    auto g = line<MLine>({10, 20, 40, 30}, true, KnobUpperLeft);
    g->setLineArrow(3);
    const kit::Point d{3, 4};
    g->changeDeltaXandY(&d);
    kit::Bytes bytes = kit::Archiver::archivedDataWithRootObject(g.get());
    kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(bytes);
    auto* back = kit::cast<MLine>(o.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->bounds(), g->bounds());
    EXPECT_TRUE(back->isDownhill());
    EXPECT_EQ(back->startCorner(), KnobUpperLeft);
    EXPECT_EQ(back->lineArrow(), 3);
    EXPECT_EQ(*back->deltaXAndY(), d);
    // A start corner that names no corner of the line is kept.
    g->setStartCorner(7);
    o = kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(g.get()));
    EXPECT_EQ(kit::cast<MLine>(o.get())->startCorner(), 7);
    for (std::size_t n = 0; n < bytes.size(); n += 5) {
        kit::Bytes cut(bytes.begin(), bytes.begin() + long(n));
        EXPECT_ANY_THROW(kit::Unarchiver::unarchiveObjectWithData(cut)) << n;
    }
}

std::string postScriptOf(Graphic& g) {
    g.deselect();
    return test::postScriptFor([&] { g.draw(kit::Rect()); });
}

// Heads where the arrow setting and start corner put them; a foreign start draws none.
TEST_F(EffectLine, ArrowHeads) {
    struct Case {
        bool downhill;
        int start, arrow;
        int heads;
    };
    const Case cases[] = {{false, KnobLowerLeft, 1, 1}, {false, KnobLowerLeft, 3, 2}, {true, KnobUpperLeft, 2, 1},
                          {true, KnobLowerLeft, 3, 0}, {false, 7, 3, 0}};
    auto count = [](const std::string& ps) {
        int n = 0;
        for (std::size_t at = ps.find(" arrow"); at != std::string::npos; at = ps.find(" arrow", at + 1)) ++n;
        return n;
    };
    const int none = count(postScriptOf(*line<MLine>({20, 20, 60, 40})));
    for (const Case& c : cases) {
        auto g = line<MLine>({20, 20, 60, 40}, c.downhill, c.start);
        g->setLineArrow(c.arrow);
        EXPECT_EQ(count(postScriptOf(*g)) - none, c.heads) << c.start << " " << c.arrow;
    }
    const kit::Size s{40, 40};
    auto g = line<MLine>({0, 0, s.width, s.height});
    EXPECT_FLOAT_EQ(g->arrowAngle(KnobUpperRight), 45);
    EXPECT_FLOAT_EQ(g->arrowAngle(KnobUpperLeft), 135);
    EXPECT_FLOAT_EQ(g->arrowAngle(KnobLowerRight), -45);
    EXPECT_FLOAT_EQ(g->arrowAngle(KnobLowerLeft), 225);
}

struct LineEffect {
    const char* name;
    std::function<void(MLine&)> apply;
};

const std::vector<LineEffect>& lineEffects() {
    static const std::vector<LineEffect> e = {
        {"plain", [](MLine&) {}},
        {"wide outline", [](MLine& g) { const float w = 6; g.changeOutWidth(&w); }},
        {"copies", [](MLine& g) {
             g.changeUseMultiple(true);
             g.changeNumber(4);
             const kit::Point d{6, -5};
             g.changeDeltaXandY(&d);
         }},
        {"copies back", [](MLine& g) {
             g.changeUseMultiple(true);
             g.changeNumber(3);
             const kit::Point d{-7, 8};
             g.changeDeltaXandY(&d);
         }},
        {"shadow", [](MLine& g) {
             g.changeUseShadow(true);
             const kit::Point s{-0.5f, 1.3f};
             g.changeShadXandY(&s);
         }},
        {"neon", [](MLine& g) {
             g.changeUseNeon(true);
             g.changeOutlineNeonNumber(4);
             const float w = 2, e = 10;
             g.changeOutWidth(&w);
             g.changeOutEndWidth(&e);
         }},
    };
    return e;
}

TEST_F(EffectLine, InkStaysWithinTheExtendedBounds) {
    for (const LineEffect& e : lineEffects())
        for (bool down : {false, true})
            for (int arrow : {0, 3}) {
                auto g = line<MLine>({60, 60, 50, 30}, down, down ? KnobUpperLeft : KnobLowerLeft);
                g->setLineArrow(arrow);
                e.apply(*g);
                g->updateRects();
                const kit::Rect ext = g->extendedBounds();
                test::Rendering r = test::render(*g, kit::insetRect(ext, -40, -40), false);
                EXPECT_GT(r.inkCount(), 0) << e.name;
                EXPECT_FALSE(r.inkOutside(ext)) << e.name << " " << down << " " << arrow;
            }
}

TEST_F(EffectLine, PainterAndGhostscriptAgree) {
    for (const LineEffect& e : lineEffects())
        for (bool down : {false, true}) {
            auto g = line<MLine>({40, 50, 110, 80}, down, down ? KnobUpperLeft : KnobLowerLeft);
            g->setLineArrow(3);
            const float w = 3;
            g->changeOutWidth(&w);
            e.apply(*g);
            g->updateRects();
            g->deselect();
            test::Drawing d = [&] { g->draw(kit::Rect()); };
            const QImage painted = test::renderPainter(d);
            QString error;
            const QImage gs = test::renderGhostscript(test::postScriptFor(d), &error);
            ASSERT_FALSE(gs.isNull()) << error.toStdString();
            const test::Diff diff = test::compare(painted, gs);
            EXPECT_GT(diff.inked, 50) << e.name;
            EXPECT_LT(diff.differing, diff.inked / 50 + 3) << e.name << " " << down;
            EXPECT_NEAR(diff.inkA, diff.inkB, 0.05 * diff.inkA + 500) << e.name << " " << down;
        }
}

}  // namespace
}  // namespace pellum
