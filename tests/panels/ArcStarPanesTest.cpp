// The arc and star panes through their controls: what they record, what they only
// perform, what they refuse, and what the star pane enables.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

#include "InspectorFixture.h"
#include "app/DefaultsPL.h"
#include "canvas/changes/ArcMoveChange.h"
#include "model/Circle.h"
#include "model/Rectangle.h"
#include "panels/ArcInspector.h"
#include "panels/SliderDualActing.h"
#include "panels/StarInspector.h"
#include "paths/Arc.h"
#include "paths/Star.h"

namespace pellum {
namespace {

using test::InspectorPage;

// Drives the arc and star panes through their sliders and buttons, then compares the graphics, the
// undo title and the number of done changes. A slider edit takes two steps, setting the value and
// calling the pane's change method, while a button click acts by itself. The fixture builds on
// InspectorPage and hands the controller its view before a pane is asked for. Graphics added with
// put() join the selection, so a test deselects one to narrow it. The undo tests take a snapshot
// before and after an edit and expect undo and redo to land exactly on them.
struct ArcStarPanes : InspectorPage {
    ArcStarPanes() {
        DefaultsPL::initialize();
        c->setGraphicView(&view());
    }
    kit::Ref<Arc> arc(float start, float end) {
        auto a = Graphic::newGraphic<Arc>();
        a->updateRadiusCenter(40, 100, 100);
        a->setStartAngle(start);
        a->setEndAngle(end);
        return a;
    }
    // The number of sides goes in before the connection, because the count limits it: 7 points
    // allow a connection of up to 3.
    kit::Ref<Star> star(int n, int k) {
        auto s = Graphic::newGraphic<Star>();
        s->setBounds({10, 10, 80, 80});
        s->setNumberSides(n);
        s->connectToVertex(k);
        return s;
    }
    // Calling view() has the pane's widgets ready before a test reaches for them. A pane of
    // another class gives null, which the tests assert against.
    ArcInspector* arcPane() {
        auto* p = dynamic_cast<ArcInspector*>(c->arcInspector());
        if (p) p->view();
        return p;
    }
    StarInspector* starPane() {
        auto* p = dynamic_cast<StarInspector*>(Star::inspector());
        if (p) p->view();
        return p;
    }
    int done() const { return page.manager.numberOfDoneChanges(); }
};

TEST_F(ArcStarPanes, TheGraphicsAnswerTheirOwnPanes) {
    auto* a = arcPane();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->inspectorName(), "Arc Inspector");
    auto s = star(7, 3);
    auto* p = starPane();
    ASSERT_TRUE(p);
    EXPECT_EQ(s->firstInspector(), p);
    EXPECT_EQ(Star::inspector(), p);  // made once
    EXPECT_EQ(p->bayNumber(), 0);
    EXPECT_EQ(p->inspectorName(), "Star Inspector");
    auto oval = Graphic::newGraphic<Circle>();
    EXPECT_TRUE(p->canInspect(s.get()));
    EXPECT_FALSE(p->canInspect(oval.get()));
    EXPECT_FALSE(a->canInspect(s.get()));

    // Selecting a star shows its values.
    put(s);
    c->loadInspectorsIn(view().selectedGraphics(), &view());
    EXPECT_EQ(p->numSidesSlider()->intValue(), 7);
    // Button 2 leaves the vertex to the slider, here 3; button 1 connects to vertex 1 whatever the
    // slider holds.
    EXPECT_EQ(p->connectVertexRadio()->checkedId(), 2);
    EXPECT_EQ(p->vertexSlider()->intValue(), 3);
}

TEST_F(ArcStarPanes, ArcEditsAreRecordedOnlyOverArcs) {
    auto* p = arcPane();
    ASSERT_TRUE(p);
    Graphic* a = put(arc(0, 90));
    Graphic* box = put(Graphic::newGraphic<Rectangle>());
    // An arc and a rectangle: the arc changes, nothing is recorded.
    int before = done();
    p->startAngleSlider()->setFloatValue(30);
    p->changeTheStartAngle();
    EXPECT_FLOAT_EQ(static_cast<Arc*>(a)->startAngle(), 30);
    EXPECT_EQ(done(), before);

    // Arcs only: each control is one undoable change of its title.
    box->deselect();
    Graphic* b = put(arc(10, 20));
    // The title is a key: operationTitle() turns it into the wording, which is searched for inside
    // the undo title because that carries a prefix such as "Undo".
    struct Edit {
        const char* title;
        std::function<void()> run;
    };
    const Edit edits[] = {
        {"Arc Start Angle", [&] { p->startAngleSlider()->setFloatValue(-45); p->changeTheStartAngle(); }},
        {"Arc End Angle", [&] { p->endAngleSlider()->setFloatValue(170); p->changeTheEndAngle(); }},
        {"Arc Change", [&] { p->isArcnSwitch()->click(); }},
        {"Close Arc", [&] { p->closePathMatrix()->button(1)->click(); }},
        {"Open Arc", [&] { p->closePathMatrix()->button(0)->click(); }},
    };
    // The edits build on each other. Each one ends redone, so "Open Arc" starts from the arcs that
    // "Close Arc" left closed.
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.title);
        // Both arcs are sampled, so an undo that restores only one of them fails the comparison.
        auto state = [&] {
            auto* x = static_cast<Arc*>(a);
            auto* y = static_cast<Arc*>(b);
            return std::vector<float>{x->startAngle(), x->endAngle(), float(x->isArcn()), float(x->closePath()),
                                      y->startAngle(), y->endAngle(), float(y->isArcn()), float(y->closePath())};
        };
        const std::vector<float> was = state();
        e.run();
        EXPECT_NE(page.undoTitle().find(operationTitle(e.title)), std::string::npos) << page.undoTitle();
        const std::vector<float> now = state();
        page.manager.undoChange();
        EXPECT_EQ(state(), was);
        page.manager.redoChange();
        EXPECT_EQ(state(), now);
    }
}

TEST_F(ArcStarPanes, RadiusOfOneArcIsAnArcChange) {
    auto* p = arcPane();
    ASSERT_TRUE(p);
    auto* a = static_cast<Arc*>(put(arc(0, 90)));
    const kit::Rect frame = a->bounds();
    p->radiusSlider()->setFloatValue(60);
    p->changeTheRadius();
    EXPECT_FLOAT_EQ(a->radius(), 60);
    // The width follows the radius: 2 * 60 = 120, up from 80 at the radius of 40 that the fixture
    // gives.
    EXPECT_EQ(a->bounds().size.width, 120);
    EXPECT_EQ(page.undoTitle(), "Undo Change Arc");
    page.manager.undoChange();
    EXPECT_FLOAT_EQ(a->radius(), 40);
    EXPECT_EQ(a->bounds(), frame);
    EXPECT_FLOAT_EQ(a->endAngle(), 90);

    // Two arcs: both change, nothing to undo.
    auto* b = static_cast<Arc*>(put(arc(0, 45)));
    // Counted after the second arc is in place, so only the radius edit is measured. The first arc
    // is still selected.
    const int before = done();
    p->radiusSlider()->setFloatValue(20);
    p->changeTheRadius();
    EXPECT_FLOAT_EQ(a->radius(), 20);
    EXPECT_FLOAT_EQ(b->radius(), 20);
    EXPECT_EQ(done(), before);
}

TEST_F(ArcStarPanes, StarControlsRecordOverStarsAndRefuseOtherwise) {
    auto* p = starPane();
    ASSERT_TRUE(p);
    auto* s = static_cast<Star*>(put(star(7, 3)));
    Graphic* oval = put(Graphic::newGraphic<Circle>());
    // A star and an oval: nothing at all.
    p->numSidesSlider()->setIntValue(9);
    p->changeNumSides();
    p->perimeterSwitch()->click();
    p->connectVertexRadio()->button(1)->click();
    EXPECT_EQ(s->numberSides(), 7);
    EXPECT_EQ(s->nextVertexConnected(), 3);
    EXPECT_EQ(done(), 0);

    oval->deselect();
    view().getSelection();
    // The click over the mixed selection flipped the switch but not the star. Without setting it
    // back, the "Star Perimeter" click would ask for the value the star already has, and the check
    // that something changed would fail.
    p->perimeterSwitch()->setChecked(s->connectOutside());
    struct Edit {
        const char* title;
        std::function<void()> run;
    };
    // The order matters: going from 7 to 11 points raises the highest connection from 3 to 5,
    // which makes room for vertex 4 in the next edit.
    const Edit edits[] = {
        {"Star # Change", [&] { p->numSidesSlider()->setIntValue(11); p->changeNumSides(); }},
        {"Star Vertex", [&] { p->vertexSlider()->setIntValue(4); p->changeWhichVertex(); }},
        {"Star Vertex", [&] { p->connectVertexRadio()->button(1)->click(); }},
        {"Star Perimeter", [&] { p->perimeterSwitch()->click(); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.title);
        auto state = [&] { return std::tuple{s->numberSides(), s->nextVertexConnected(), s->connectOutside()}; };
        const auto was = state();
        e.run();
        EXPECT_NE(page.undoTitle().find(operationTitle(e.title)), std::string::npos) << page.undoTitle();
        const auto now = state();
        // An edit that changed nothing would make the undo and redo checks below pass without
        // testing them.
        EXPECT_NE(now, was);
        page.manager.undoChange();
        EXPECT_EQ(state(), was);
        page.manager.redoChange();
        EXPECT_EQ(state(), now);
    }

    // Fewer points lower the connection and move the vertices: undo brings the star back whole.
    s->connectToVertex(5);
    const kit::Rect frame = s->bounds();
    const kit::Point vertex = s->vertex(3);
    p->numSidesSlider()->setIntValue(5);
    p->changeNumSides();
    // Five points allow at most (5 - 1) / 2 = 2, so the connection of 5 drops to 2.
    EXPECT_EQ(s->nextVertexConnected(), 2);
    page.manager.undoChange();
    EXPECT_EQ(s->numberSides(), 11);
    EXPECT_EQ(s->nextVertexConnected(), 5);
    EXPECT_EQ(s->bounds(), frame);
    EXPECT_EQ(s->vertex(3), vertex);

    // Two points from the slider: the star keeps its own minimum, the slider its value.
    p->numSidesSlider()->setIntValue(2);
    p->changeNumSides();
    EXPECT_EQ(s->numberSides(), 3);
    EXPECT_EQ(p->numSidesSlider()->intValue(), 2);
}

TEST_F(ArcStarPanes, WhatThePointCountEnables) {
    auto* p = starPane();
    ASSERT_TRUE(p);
    struct Row {
        int n;
        bool vertexSlider, starCell;
        float max;
    };
    // The maximum is (n - 1) / 2 rounded down, but not below 2: 25 gives 12, 7 gives 3, 6 gives 2,
    // and 3 would give 1 but stays at 2. The slider is enabled only in the rows where the maximum
    // is above 2, and the star cell goes off at 3 points.
    for (const Row& r : {Row{7, true, true, 3}, Row{6, false, true, 2}, Row{4, false, true, 2}, Row{3, false, false, 2},
                         Row{25, true, true, 12}}) {
        SCOPED_TRACE(r.n);
        p->resetMaxValue(r.n);
        EXPECT_EQ(p->vertexSlider()->isEnabled(), r.vertexSlider);
        EXPECT_EQ(p->connectVertexRadio()->button(2)->isEnabled(), r.starCell);
        EXPECT_FLOAT_EQ(p->vertexSlider()->cell().maxValue(), r.max);
    }
}

TEST_F(ArcStarPanes, ANewStarTakesThePanesSettings) {
    auto* p = starPane();
    ASSERT_TRUE(p);
    p->numSidesSlider()->setIntValue(9);
    // Nine points give a maximum of 4, which just admits the vertex set below.
    p->resetMaxValue(9);
    p->perimeterSwitch()->setChecked(true);
    p->connectVertexRadio()->button(2)->click();
    p->vertexSlider()->setIntValue(4);
    auto s = Graphic::newGraphic<Star>();
    EXPECT_EQ(s->numberSides(), 9);
    EXPECT_EQ(s->nextVertexConnected(), 4);
    EXPECT_TRUE(s->connectOutside());
    p->connectVertexRadio()->button(1)->click();
    // The slider still holds 4, but with button 1 chosen the new star connects to vertex 1.
    EXPECT_EQ(Graphic::newGraphic<Star>()->nextVertexConnected(), 1);
}

}  // namespace
}  // namespace pellum
