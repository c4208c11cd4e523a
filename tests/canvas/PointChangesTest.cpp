// The records of a dragged point, handle pair, arc or knob and of the points commands,
// over stand-in paths that answer the point operations.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include <cstdint>

#include "CanvasFixture.h"
#include "canvas/changes/AddPointChange.h"
#include "canvas/changes/ArcMoveChange.h"
#include "paths/Arc.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/changes/MoveBezierPoints.h"
#include "canvas/changes/MovePointChange.h"
#include "canvas/changes/ResizeGraphicsChange.h"
#include "canvas/changes/TightenPointsChange.h"

namespace pellum {
namespace {

using test::box;
using test::Page;

// A polygon: two floats per entry; the active point is a value index.
class StandInPoly : public Graphic {
public:
    // Entry i of ops belongs to the values at 2i and 2i + 1, so pts is twice as long as ops.
    std::vector<float> pts;
    std::vector<std::uint8_t> ops;
    // Counts floats, not points: 2 is the second point, and -1 means none.
    int active = -1;
    // Counts the calls that put a whole set of points back; a test uses it to see that undo and
    // redo each do so once.
    int copies = 0;

    void getHotPointAndIndex(kit::Point& p, int& index) const override {
        index = active;
        // With no active point p is left as the caller had it, and the index of -1 tells so.
        if (active >= 0) p = {pts[active], pts[active + 1]};
    }
    void getHotPointOfIndex(kit::Point& p, int index) const override {
        // An index without a full x and y behind it leaves p unchanged.
        if (index >= 0 && index + 1 < int(pts.size())) p = {pts[index], pts[index + 1]};
    }
    void movePointIndex(kit::Point p, int index) override {
        if (index < 0 || index + 1 >= int(pts.size())) return;
        pts[index] = p.x;
        pts[index + 1] = p.y;
    }
    void copyLengthPointsOps(int& length, std::vector<float>& points, std::vector<std::uint8_t>& o) const override {
        // The length is one less than the number of entries: five points give 4.
        length = int(ops.size()) - 1;
        points = pts;
        o = ops;
    }
    void setLengthPointsOps(int length, const std::vector<float>& points, const std::vector<std::uint8_t>& o) override {
        ++copies;
        pts = points;
        ops = o;
        // Catches a record that hands back a length that does not fit its own operations.
        EXPECT_EQ(length, int(o.size()) - 1);
    }
    // The tighten command of the stand-in: drops every other inner point.
    void tighten() {
        // Keeps the even entries and the last one: 5 points become entries 0, 2 and 4. The fields
        // are written directly, so copies does not move.
        std::vector<float> p;
        std::vector<std::uint8_t> o;
        for (std::size_t i = 0; i < ops.size(); ++i)
            if (i % 2 == 0 || i + 1 == ops.size()) {
                p.push_back(pts[2 * i]);
                p.push_back(pts[2 * i + 1]);
                o.push_back(ops[i]);
            }
        pts = p;
        ops = o;
    }
};

// A curve point with its two handles, as the curve hands them out.
class StandInCurve : public StandInPoly {
public:
    bool handle = false;
    // The Rect serves as a carrier of four floats for the two handles, not as a box.
    kit::Rect handles{1, 2, 3, 4};
    // Tells the record whether a drag moved the handles or the point, and so which of the two to
    // save.
    bool handleMoved() const override { return handle; }
    void getHotPointsAndIndex(kit::Rect& h, int& index) const override {
        h = handles;
        index = active;
    }
    void getHotPointsOfIndex(kit::Rect& h, int index) const override {
        if (index == active) h = handles;
    }
    void movePointsIndex(const kit::Rect& h, int index) override {
        if (index == active) handles = h;
    }
};

class StandInArc : public Graphic {
public:
    // These starting values are what the undo has to bring back.
    float start = 0, end = 90, radius = 50;
    void getStartAngleEndAngleRadiusRect(float& s, float& e, float& r, kit::Rect& rect) const override {
        s = start, e = end, r = radius, rect = bounds();
    }
    void setStartAngleEndAngleRadiusRect(float s, float e, float r, const kit::Rect& rect) override {
        start = s, end = e, radius = r;
        setBounds(rect);
    }
};

template <class G>
kit::Ref<G> onPage(Page& page, kit::Ref<G> g) {
    // Deselected, so a test that wants the graphic in the selection has to select it itself.
    g->deselect();
    page.view.mutableGlist().push_front(g);
    return g;
}

kit::Ref<StandInPoly> polygon(Page& page, int points) {
    auto g = onPage(page, kit::make<StandInPoly>());
    for (int i = 0; i < points; ++i) {
        g->pts.push_back(10.0f * i);
        // The points lie on a diagonal: (0, 0), (10, 10), (20, 20) and so on, so a value tells
        // which point it came from.
        g->pts.push_back(10.0f * i);
        g->ops.push_back(i == 0 ? 1 : 2);
    }
    g->setBounds({0, 0, 10.0f * points, 10.0f * points});
    return g;
}

TEST(PointChanges, MovedPointUndoesAndRedoes) {
    Page page;
    auto g = polygon(page, 5);
    g->active = 2;  // the value index of (10, 10)
    auto c = kit::make<MovePointChange>(&page.view, g.get());
    // The record takes the old place here and the new one in endChange, so the move has to happen
    // between the two calls.
    c->startChange();
    g->movePointIndex({40, 20}, 2);
    c->endChange();
    EXPECT_EQ(page.undoTitle(), "Undo Move Point");
    EXPECT_EQ(c->index(), 2);

    page.manager.undoChange();
    EXPECT_EQ(kit::Point(g->pts[2], g->pts[3]), kit::Point(10, 10));
    page.manager.redoChange();
    EXPECT_EQ(kit::Point(g->pts[2], g->pts[3]), kit::Point(40, 20));
    // A second undo after the redo shows that the record still holds the old place.
    page.manager.undoChange();
    EXPECT_EQ(kit::Point(g->pts[2], g->pts[3]), kit::Point(10, 10));
}

TEST(PointChanges, CurveRecordsHandlesOrThePoint) {
    Page page;
    auto curve = onPage(page, kit::make<StandInCurve>());
    curve->pts = {0, 0, 10, 10, 20, 0};
    curve->ops = {1, 3, 3};
    curve->active = 2;

    // A handle drag: both handles come back, the point stays.
    curve->handle = true;
    auto c = kit::make<MoveBezierPoints>(&page.view, curve.get());
    c->startChange();
    curve->handles = {5, 6, 7, 8};
    // Changed during the drag on purpose: the undo of a handle drag must leave the 99 alone.
    curve->pts[2] = 99;  // not the record's business
    c->endChange();
    EXPECT_EQ(page.undoTitle(), "Undo Move Point");
    page.manager.undoChange();
    EXPECT_EQ(curve->handles, kit::Rect(1, 2, 3, 4));
    EXPECT_EQ(curve->pts[2], 99);
    page.manager.redoChange();
    EXPECT_EQ(curve->handles, kit::Rect(5, 6, 7, 8));

    // A point drag: the point comes back.
    curve->handle = false;
    // A new record, made after handle is switched off, so that it follows the point and not the
    // handles.
    auto d = kit::make<MoveBezierPoints>(&page.view, curve.get());
    d->startChange();
    curve->movePointIndex({30, 40}, 2);
    d->endChange();
    page.manager.undoChange();
    // The undo gives x = 99, not 10, since that was the value when this record started.
    EXPECT_EQ(kit::Point(curve->pts[2], curve->pts[3]), kit::Point(99, 10));
    EXPECT_EQ(curve->handles, kit::Rect(5, 6, 7, 8));
    page.manager.redoChange();
    EXPECT_EQ(kit::Point(curve->pts[2], curve->pts[3]), kit::Point(30, 40));
}

TEST(PointChanges, ArcComesBackWhole) {
    Page page;
    auto arc = onPage(page, kit::make<StandInArc>());
    arc->setBounds({0, 0, 100, 100});
    auto c = kit::make<ArcMoveChange>(&page.view, arc.get());
    c->startChange();
    // The rectangle fits the new radius: a circle of 80 around (50, 50) runs from -30 to 130,
    // which is 160 across.
    arc->setStartAngleEndAngleRadiusRect(30, 270, 80, {-30, -30, 160, 160});
    c->endChange();
    EXPECT_EQ(page.undoTitle(), "Undo Change Arc");
    page.manager.undoChange();
    EXPECT_EQ(arc->start, 0);
    EXPECT_EQ(arc->end, 90);
    EXPECT_EQ(arc->radius, 50);
    EXPECT_EQ(arc->bounds(), kit::Rect(0, 0, 100, 100));
    page.manager.redoChange();
    EXPECT_EQ(arc->start, 30);
    EXPECT_EQ(arc->end, 270);
    EXPECT_EQ(arc->radius, 80);
    EXPECT_EQ(arc->bounds(), kit::Rect(-30, -30, 160, 160));
}

// A knob drag and a radius change of a real arc undo and redo whole.
TEST(PointChanges, ArcKnobDragsAndRadiusUndo) {
    Page page;
    auto arc = onPage(page, Graphic::newGraphic<Arc>());
    arc->updateRadiusCenter(40, 100, 100);
    arc->setStartAngle(0);
    arc->setEndAngle(90);
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    // The steps build on one another, as each pass ends with a redo. The first target, (60, 100),
    // lies 40 left of the centre and so on the circle.
    const Step steps[] = {
        {"end knob", [&] { arc->moveCornerToConstrain(2, {60, 100}, false); }},
        {"centre knob", [&] { arc->moveCornerToConstrain(3, {120, 90}, false); }},
        {"radius", [&] { const float r = 25; arc->changeRadius(&r); }},
    };
    for (const Step& s : steps) {
        float s0, e0, r0, s1, e1, r1;
        kit::Rect b0, b1;
        arc->getStartAngleEndAngleRadiusRect(s0, e0, r0, b0);
        auto c = kit::make<ArcMoveChange>(&page.view, arc.get());
        c->startChange();
        s.act();
        c->endChange();
        arc->getStartAngleEndAngleRadiusRect(s1, e1, r1, b1);
        page.manager.undoChange();
        float s2, e2, r2;
        kit::Rect b2;
        arc->getStartAngleEndAngleRadiusRect(s2, e2, r2, b2);
        EXPECT_EQ(std::tie(s2, e2, r2), std::tie(s0, e0, r0)) << s.name;
        EXPECT_EQ(b2, b0) << s.name;
        // The rectangle the arc draws in has to return with the values, not just the stored one.
        EXPECT_EQ(arc->drawRect(), b0) << s.name;
        page.manager.redoChange();
        arc->getStartAngleEndAngleRadiusRect(s2, e2, r2, b2);
        EXPECT_EQ(std::tie(s2, e2, r2), std::tie(s1, e1, r1)) << s.name;
        EXPECT_EQ(b2, b1) << s.name;
    }
}

TEST(PointChanges, ResizeOfAnUnselectedGraphicUndoesAndRedoes) {
    Page page;
    auto g = onPage(page, box(0, 0, 100, 50));
    // The graphic is handed to the record directly, since it is not in the selection.
    auto c = kit::make<ResizeGraphicsChange>(&page.view, g.get());
    c->startChange();
    g->sizeTo({150, 80});
    // Size and origin both change, so a record that kept just one of them would fail.
    g->moveTo({-10, -5});
    c->endChange();
    EXPECT_EQ(page.undoTitle(), "Undo Resize");
    page.manager.undoChange();
    EXPECT_EQ(g->bounds(), kit::Rect(0, 0, 100, 50));
    page.manager.redoChange();
    EXPECT_EQ(g->bounds(), kit::Rect(-10, -5, 150, 80));
}

TEST(PointChanges, PointsCommandOverTwoPathsUndoesAsOne) {
    Page page;
    auto a = polygon(page, 5), b = polygon(page, 7);
    a->select();
    b->select();
    // The record is given the view and no paths, so the selection has to be gathered before it
    // starts.
    page.view.getSelection();
    auto before = std::make_pair(a->pts, b->pts);
    auto c = kit::make<TightenPointsChange>(&page.view);
    c->startChange();
    a->tighten();
    b->tighten();
    c->endChange();
    auto after = std::make_pair(a->pts, b->pts);
    auto afterOps = std::make_pair(a->ops, b->ops);
    ASSERT_NE(before, after);
    EXPECT_EQ(page.undoTitle(), "Undo Tighten Points");

    // Ten rounds show that the saved points are not used up or altered by going back and forth.
    for (int i = 0; i < 10; ++i) {
        page.manager.undoChange();
        ASSERT_EQ(std::make_pair(a->pts, b->pts), before) << i;
        EXPECT_EQ(a->ops.size(), 5u);
        EXPECT_EQ(a->ops.front(), 1);
        page.manager.redoChange();
        ASSERT_EQ(std::make_pair(a->pts, b->pts), after) << i;
        ASSERT_EQ(std::make_pair(a->ops, b->ops), afterOps) << i;
    }
    // Ten rounds of one undo and one redo make 20.
    EXPECT_EQ(a->copies, 20);  // once per Undo and once per Redo
}

TEST(PointChanges, PointsCommandWithNothingSelectedIsNotRecorded) {
    Page page;
    // The helper leaves the polygon unselected, so the command finds no path and must not add an
    // undo step.
    polygon(page, 4);
    auto c = kit::make<AddPointChange>(&page.view);
    c->startChange();
    c->endChange();
    EXPECT_FALSE(page.manager.canUndo());
    EXPECT_EQ(PointsChange().changeName(), "");
}

TEST(PointChanges, KnobDragOnAPlainGraphicIsAResize) {
    GraphicViewTamberDesign canvas(kit::Rect(0, 0, 100, 100));
    auto g = box(0, 0, 10, 10);
    kit::Ref<Change> c = canvas.resizeChangeFor(g.get());
    // A graphic that is no path or arc gets the general record for its knob drag.
    EXPECT_TRUE(kit::cast<ResizeGraphicsChange>(c));
}

}  // namespace
}  // namespace pellum
