// The point-list paths as a model: storage, point edits and commands, geometry, joining,
// splitting, the free-hand fit and the archives of every class and stored version.
#include <gtest/gtest.h>

#include <cmath>

#include "EffectTestSupport.h"
#include "paths/MBezier.h"
#include "paths/MPolyBez.h"
#include "paths/MPolyLine.h"
#include "paths/MCircle.h"
#include "paths/MRectangle.h"
#include "paths/MRoundBox.h"
#include "paths/MScribble.h"
#include "paths/PointOp.h"
#include "paths/PointVector.h"

namespace pellum {
namespace {

using Pairs = std::vector<kit::Point>;

// Builds an open-ended test polyline whose points are relative to `origin`, which becomes the
// graphic's translation. The coordinates are flattened to x, y pairs.
kit::Ref<MPolyLine> polyline(const Pairs& pts, kit::Point origin = {0, 0}) {
    auto g = Graphic::newGraphic<MPolyLine>();
    std::vector<float> f;
    for (kit::Point p : pts) {
        f.push_back(p.x);
        f.push_back(p.y);
    }
    g->setTranslation(origin);
    // The length counts segments, not points, so n points give n - 1 and a single point gives 0.
    // The null operator pointer leaves the operators to the class; a polyline then holds 1 for its
    // first point and 3 for the others.
    g->setLengthPointsOps(int(pts.size()) - 1, f.data(), nullptr);
    g->updateAllRects();
    return g;
}

// A Bezier path of class T with collapsed handles at the anchors.
template <class T = MBezier>
kit::Ref<T> bezier(const Pairs& anchors, kit::Point origin = {0, 0}) {
    auto g = Graphic::newGraphic<T>();
    std::vector<float> f;
    // Each anchor is pushed three times, because a Bezier point takes six floats: in-handle,
    // anchor and out-handle. Three equal pairs mean that both handles sit on the anchor.
    for (kit::Point p : anchors)
        for (int k = 0; k < 3; ++k) {
            f.push_back(p.x);
            f.push_back(p.y);
        }
    g->setTranslation(origin);
    g->setLengthPointsOps(int(anchors.size()) - 1, f.data(), nullptr);
    g->updateAllRects();
    return g;
}

// Reads the anchors for either storage layout. With six floats per point the anchor follows the
// in-handle, so its x is at offset 2; with two floats it is at offset 0. The loop includes
// `length()` because that is the last point's number. The results are relative to the translation.
Pairs anchorsOf(const MPoly& g) {
    Pairs out;
    const int f = g.floatsPerSegment(), a = f == 6 ? 2 : 0;
    for (int i = 0; i <= g.length(); ++i) out.push_back({g.points()[f * i + a], g.points()[f * i + a + 1]});
    return out;
}

// One operator is stored per point: 1 starts the path, 3 ends a straight segment and 5 a curved
// one.
std::vector<int> opsOf(const MPoly& g) {
    std::vector<int> out;
    for (int i = 0; i <= g.length(); ++i) out.push_back(g.userPathOps()[i]);
    return out;
}

// In-handle, anchor and out-handle of point i.
std::vector<float> pointOf(const MBezier& g, int i) {
    // Reads the raw float array without a range check, so `i` must lie between 0 and `length()`.
    return std::vector<float>(g.points() + 6 * i, g.points() + 6 * i + 6);
}

// Empty fixture: it gives the tests below the shared setup of `EffectTest` under their own suite
// name.
class PathModel : public test::EffectTest {};

TEST_F(PathModel, PointReadsAndMovesOutsideTheStoredPointsAreIgnored) {
    auto p = polyline({{0, 0}, {10, 0}, {10, 10}});
    kit::Point q{-7, -7};
    int index = 5;
    // For a polyline the active point is one more than the float index of its x, so point i has
    // the number 2 * i + 1. Here 3 stands for float index 2, which is the point (10, 0).
    p->setActivePoint(3);
    p->getHotPointAndIndex(q, index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(q, (kit::Point{10, 0}));
    // Three points fill float indices 0 to 5, and a valid index is the even one of an x. So 1 is
    // refused as the index of a y, and 6, 8 and 1000 lie past the end.
    for (int bad : {-2, 1, 6, 8, 1000}) {
        // The output is reset to a value no point has, so a read that wrote anything would show.
        q = {-7, -7};
        p->getHotPointOfIndex(q, bad);
        EXPECT_EQ(q, (kit::Point{-7, -7})) << bad;
        p->movePointIndex({99, 99}, bad);
    }
    EXPECT_EQ(anchorsOf(*p), (Pairs{{0, 0}, {10, 0}, {10, 10}}));
    // Index 4 is the x of the third point, the last one that may be moved.
    p->movePointIndex({20, 5}, 4);
    EXPECT_EQ(anchorsOf(*p)[2], (kit::Point{20, 5}));

    auto b = bezier({{0, 0}, {10, 0}, {10, 10}});
    // Three Bezier points hold floats 0 to 17, with the anchors' x at 2, 8 and 14. None of these
    // indices is one of those, and the comparison below shows that the anchors stay put.
    for (int bad : {-1, 0, 3, 20, 6000}) b->movePointIndex({99, 99}, bad);
    b->movePointsIndex({1, 2, 3, 4}, 6000);
    EXPECT_EQ(anchorsOf(*b), (Pairs{{0, 0}, {10, 0}, {10, 10}}));

    // A path of one point has length 0. Even with its point made active, the index comes back as
    // -1.
    auto single = polyline({{3, 3}});
    single->setActivePoint(1);
    single->getHotPointAndIndex(q, index);
    EXPECT_EQ(index, -1);
}

TEST_F(PathModel, SplitReverseAndSizeChecks) {
    auto p = polyline({{0, 0}, {10, 0}, {20, 5}, {30, 0}, {40, 9}}, {7, 8});
    p->setActivePoint(5);  // point 2
    // A split needs an active point with segments on both sides; point 2 of 0 to 4 has two on
    // each.
    ASSERT_TRUE(p->canBeSplit());
    std::vector<kit::Ref<Graphic>> list;
    ASSERT_TRUE(p->splitIntoList(list));
    ASSERT_EQ(list.size(), 2u);
    auto* a = kit::cast<MPolyLine>(list[0]);
    auto* b = kit::cast<MPolyLine>(list[1]);
    ASSERT_TRUE(a && b);
    // The split point ends the first half and starts the second, so five points become three and
    // three. Both halves keep the original translation, and so their coordinates need no shift.
    EXPECT_EQ(anchorsOf(*a), (Pairs{{0, 0}, {10, 0}, {20, 5}}));
    EXPECT_EQ(anchorsOf(*b), (Pairs{{20, 5}, {30, 0}, {40, 9}}));
    EXPECT_EQ(a->translation(), (kit::Point{7, 8}));
    EXPECT_EQ(b->translation(), (kit::Point{7, 8}));
    // Splitting builds new graphics and leaves the source with its four segments.
    EXPECT_EQ(p->length(), 4);
    // Number 1 is the first point. Nothing lies before it, so there is no first half to make.
    p->setActivePoint(1);
    EXPECT_FALSE(p->canBeSplit());

    auto bz = bezier<MPolyBez>({{0, 0}, {10, 0}, {20, 5}});
    bz->reversePath();
    // The start operator stays in front after a reversal: the points change places, but the path
    // must still begin with 1.
    EXPECT_EQ(opsOf(*bz), (std::vector<int>{1, 5, 5}));
    EXPECT_EQ(anchorsOf(*bz), (Pairs{{20, 5}, {10, 0}, {0, 0}}));
    p->reversePath();
    EXPECT_EQ(opsOf(*p), (std::vector<int>{1, 3, 3, 3, 3}));
    EXPECT_EQ(anchorsOf(*p).front(), (kit::Point{40, 9}));

    struct Box {
        float w, h;
        bool big;
    };
    // One side above 1 is enough, as 0.5 by 300 and 1.5 by 1 show, while 1 by 1 is still too
    // small. A zero side rules the path out however long the other is, as with 0 by 300.
    for (Box c : {Box{0.5f, 300, true}, Box{1, 1, false}, Box{1.5f, 1, true}, Box{0, 300, false}})
        EXPECT_EQ(polyline({{0, 0}, {c.w, c.h}})->bigEnough(), c.big) << c.w << "x" << c.h;
}

TEST_F(PathModel, RotationTurnsThePointsAndTheCopyOffset) {
    auto p = polyline({{0, 0}, {20, 0}, {20, 10}});
    const kit::Point d{1, -1};
    p->changeDeltaXandY(&d);
    // A quarter turn takes (x, y) to (-y, x), so the copy offset (1, -1) becomes (1, 1). The
    // offset is a direction and turns without regard to the centre.
    p->setRotation(90);
    EXPECT_NEAR(p->deltaX(), 1, 1e-5);
    EXPECT_NEAR(p->deltaY(), 1, 1e-5);
    // Measured from the centre (10, 5), the first point is (-10, -5). The turn makes that (5,
    // -10), and adding the centre back gives (15, -5). The checks use a tolerance because the turn
    // is computed in floating point.
    const Pairs a = anchorsOf(*p);
    // About the centre (10, 5): (0,0) goes to (15,-5).
    EXPECT_NEAR(a[0].x, 15, 1e-4);
    EXPECT_NEAR(a[0].y, -5, 1e-4);
    EXPECT_TRUE(p->useSkew() == false);
    const float sh = 0.5f;
    // The change call takes a pointer to the new value. Both the plain getter and the pointer
    // getter must show it afterwards.
    p->changeShadX(&sh);
    EXPECT_FLOAT_EQ(p->shadX(), 0.5f);
    EXPECT_FLOAT_EQ(*p->shadXPtr(), 0.5f);
}

// Point commands: the table of paths, commands and the points and operators they leave.
TEST_F(PathModel, BezierCommandsTable) {
    struct Case {
        const char* name;
        int active;  // point index, -1 none
        // A plain function pointer is enough here, because the lambdas in the table capture
        // nothing.
        void (*command)(MBezier&);
        Pairs anchors;
    };
    // An added point goes midway between the active point and the next, with fractions dropped:
    // (10, 0) and (20, 11) give (15, 5), not (15, 5.5). With none active the last point counts,
    // and its neighbour is the first: (20, 11) and (0, 0) give (10, 5), stored at the end.
    // Deleting with none active takes the last point.
    const Case cases[] = {
        {"add after the second of three", 1, [](MBezier& g) { g.addPoint(); }, {{0, 0}, {10, 0}, {15, 5}, {20, 11}}},
        {"add with none active", -1, [](MBezier& g) { g.addPoint(); }, {{0, 0}, {10, 0}, {20, 11}, {10, 5}}},
        {"delete the middle", 1, [](MBezier& g) { g.deletePoint(); }, {{0, 0}, {20, 11}}},
        {"delete with none active", -1, [](MBezier& g) { g.deletePoint(); }, {{0, 0}, {10, 0}}},
    };
    for (const Case& c : cases) {
        auto g = bezier({{0, 0}, {10, 0}, {20, 11}});
        // A Bezier anchor's number is 6 * i + 2, so the middle point is 8. With -1 the call is
        // left out and the path keeps no active point.
        if (c.active >= 0) g->setActivePoint(6 * c.active + 2);
        c.command(*g);
        EXPECT_EQ(anchorsOf(*g), c.anchors) << c.name;
        // Whatever was added or deleted, the first operator must still start the path.
        EXPECT_EQ(opsOf(*g).front(), 1) << c.name;
    }
    auto g = bezier({{0, 0}, {10, 0}, {20, 11}});
    g->setActivePoint(8);
    g->addPoint();
    // The new point becomes the active one: it is point 2, and 6 * 2 + 2 is 14.
    EXPECT_EQ(g->activePoint(), 14);
    // Both handles of an added point start on its anchor.
    EXPECT_EQ(pointOf(*g, 2), (std::vector<float>{15, 5, 15, 5, 15, 5}));
    // Two points: nothing to delete.
    auto two = bezier({{0, 0}, {10, 0}});
    // A path keeps at least two points, so the call leaves the length at 1.
    two->deletePoint();
    EXPECT_EQ(two->length(), 1);

    // Loosen pulls the handles 5 apart on each axis, tighten brings them back, collapse
    // puts them on the anchor; only the active point changes.
    auto h = bezier({{0, 0}, {10, 10}, {20, 0}});
    h->setActivePoint(8);
    h->loosen();
    // The in-handle moves by +5 and the out-handle by -5 on both axes, so the two stay opposite
    // each other about the anchor (10, 10).
    EXPECT_EQ(pointOf(*h, 1), (std::vector<float>{15, 15, 10, 10, 5, 5}));
    EXPECT_EQ(pointOf(*h, 0), (std::vector<float>{0, 0, 0, 0, 0, 0}));
    // Loosening adds up: a second call moves each handle another 5, to 10 from the anchor.
    h->loosen();
    EXPECT_EQ(pointOf(*h, 1), (std::vector<float>{20, 20, 10, 10, 0, 0}));
    h->tighten();
    EXPECT_EQ(pointOf(*h, 1), (std::vector<float>{15, 15, 10, 10, 5, 5}));
    // Collapsing does not step back by 5 but puts both handles on the anchor at once, wherever
    // they were.
    h->collapse();
    EXPECT_EQ(pointOf(*h, 1), (std::vector<float>{10, 10, 10, 10, 10, 10}));
    // Without an active point the next command applies to the whole path, which the first point
    // shows.
    h->deselect();
    h->loosen();  // every point
    EXPECT_EQ(pointOf(*h, 0), (std::vector<float>{5, 5, 0, 0, -5, -5}));

    // Reversal swaps the points and each point's handles.
    auto r = bezier({{0, 0}, {10, 0}});
    // Six different coordinate pairs, so a handle that was lost or left in its old slot would
    // show.
    float pts[12] = {-1, 0, 0, 0, 1, 0, 9, 0, 10, 0, 11, 2};
    r->setLengthPointsOps(1, pts, nullptr);
    std::vector<float> rp;
    std::vector<std::uint8_t> ro;
    r->reversePointsOps(rp, ro);
    // The pairs come out in exactly the opposite order. The last point's out-handle (11, 2) is now
    // the first point's in-handle, which keeps the curve's shape while its direction turns.
    EXPECT_EQ(rp, (std::vector<float>{11, 2, 10, 0, 9, 0, 1, 0, 0, 0, -1, 0}));
}

TEST_F(PathModel, PolylineCommands) {
    auto p = polyline({{0, 0}, {10, 0}, {10, 10}});
    // With none active the point goes after the last one, halfway back to the first: (10, 10) and
    // (0, 0) give (5, 5). It is point 3, so the active number becomes 2 * 3 + 1 = 7.
    p->addPoint();
    EXPECT_EQ(anchorsOf(*p).back(), (kit::Point{5, 5}));
    EXPECT_EQ(p->activePoint(), 7);
    auto q = polyline({{0, 0}, {10, 0}, {10, 10}});
    q->setActivePoint(3);
    q->deletePoint();
    EXPECT_EQ(anchorsOf(*q), (Pairs{{0, 0}, {10, 10}}));
    // The number stays 3 but now means another point, since the one after the deleted point moved
    // into its place.
    EXPECT_EQ(q->activePoint(), 3);  // the former last point
    // Only two points are left, so this second delete changes nothing.
    q->deletePoint();
    EXPECT_EQ(q->length(), 1);
    EXPECT_EQ(opsOf(*q), (std::vector<int>{1, 3}));
}

TEST_F(PathModel, MixedPathCommandsChangeOperators) {
    auto g = bezier<MPolyBez>({{0, 0}, {10, 10}, {20, 0}});
    g->setActivePoint(14);  // the third point
    // In a mixed path, collapsing a curve point also turns its segment into a straight one: its
    // operator goes from 5 to 3.
    g->collapse();
    EXPECT_EQ(opsOf(*g), (std::vector<int>{1, 5, 3}));
    g->loosen();  // a line point: only its operator turns
    EXPECT_EQ(opsOf(*g), (std::vector<int>{1, 5, 5}));
    // The handles are still on the anchor after the first loosen. It takes the second call, on
    // what is now a curve point, to pull them apart.
    EXPECT_EQ(pointOf(*g, 2), (std::vector<float>{20, 0, 20, 0, 20, 0}));
    g->loosen();
    EXPECT_EQ(pointOf(*g, 2), (std::vector<float>{25, 5, 20, 0, 15, -5}));
    // Number 2 is the first point. Its operator has to remain 1, so collapsing it must not write a
    // 3 there.
    g->setActivePoint(2);
    g->collapse();
    EXPECT_EQ(opsOf(*g), (std::vector<int>{1, 5, 5}));

    // Closing switches between the curved and the straight closing segment.
    EXPECT_TRUE(g->curveClose());
    // The argument is true both times. The call itself flips the closing segment, so repeating it
    // is not without effect.
    g->changeClosePath(true);
    EXPECT_FALSE(g->curveClose());
    g->changeClosePath(true);
    EXPECT_TRUE(g->curveClose());
}

TEST_F(PathModel, JoiningPaths) {
    // The two paths have different origins, so the second one's points must be converted when both
    // go under one translation.
    auto a = polyline({{0, 0}, {10, 0}, {10, 10}}, {100, 100});
    auto b = polyline({{0, 0}, {5, 5}}, {200, 100});
    auto j = kit::make<MPolyBez>();
    ASSERT_TRUE(j->initFromFirstSecond(a.get(), b.get()));
    // The second path's start operator 1 must not survive inside the joined path. It becomes 3,
    // which makes the link between the two paths a straight segment.
    EXPECT_EQ(opsOf(*j), (std::vector<int>{1, 3, 3, 3, 3}));
    const kit::Point o = j->translation();
    const Pairs anchors = anchorsOf(*j);
    ASSERT_EQ(anchors.size(), 5u);
    // Stored points are relative to the new translation, so it is added back before comparing. The
    // second path must still start at (200, 100) on the page, and its point (5, 5) must be at
    // (205, 105).
    EXPECT_EQ((kit::Point{anchors[3].x + o.x, anchors[3].y + o.y}), (kit::Point{200, 100}));
    EXPECT_EQ((kit::Point{anchors[4].x + o.x, anchors[4].y + o.y}), (kit::Point{205, 105}));
    for (int i = 0; i < 5; ++i) {
        const std::vector<float> p = pointOf(*j, i);
        // Polyline points have no handles of their own. In the six-float layout they get both
        // handles on the anchor; these checks compare the in-handle's x and the out-handle's y
        // with it.
        EXPECT_EQ(p[0], p[2]);
        EXPECT_EQ(p[5], p[3]);
    }
    auto c = bezier({{0, 0}, {5, 5}}, {200, 100});
    auto k = kit::make<MPolyBez>();
    ASSERT_TRUE(k->initFromFirstSecond(a.get(), c.get()));
    // Here the second path is a curve, and its start operator becomes 5 instead of 3: the link
    // takes the kind of the path being appended.
    EXPECT_EQ(opsOf(*k), (std::vector<int>{1, 3, 3, 5, 5}));
}

TEST_F(PathModel, TracerListsAndConversions) {
    // Each operator comes with six floats. For the start and the line only the first pair is
    // filled; the curve fills all three.
    const float p0[6] = {10, 10, 0, 0, 0, 0}, p1[6] = {20, 10, 0, 0, 0, 0}, p2[6] = {22, 12, 24, 16, 30, 20};
    std::vector<kit::Ref<PointOp>> ops = {kit::make<PointOp>(1, p0), kit::make<PointOp>(3, p1),
                                          kit::make<PointOp>(5, p2)};
    auto t = kit::make<MPolyBez>();
    ASSERT_TRUE(t->initPointsList(ops));
    EXPECT_FALSE(t->curveClose());
    EXPECT_EQ(opsOf(*t), (std::vector<int>{1, 3, 5}));
    // The first point (10, 10) becomes the origin and is subtracted from every pair, while the
    // order of the curve's floats is kept: 22, 12, 24, 16, 30, 20 turns into 12, 2, 14, 6, 20, 10.
    EXPECT_EQ(pointOf(*t, 2), (std::vector<float>{12, 2, 14, 6, 20, 10}));
    // An empty list has no first point to take the origin from, and the result is null.
    EXPECT_EQ(kit::make<MPolyBez>()->initPointsList({}), nullptr);
    EXPECT_EQ(kit::make<MPolyLine>()->initPointsList({}), nullptr);
    auto pl = kit::make<MPolyLine>();
    ASSERT_TRUE(pl->initPointsList(ops));
    // A polyline keeps only the first pair of each entry, so the curve contributes (22, 12) less
    // the origin, which is (12, 2).
    EXPECT_EQ(anchorsOf(*pl), (Pairs{{0, 0}, {10, 0}, {12, 2}}));

    auto r = Graphic::newGraphic<MRectangle>();
    r->setBounds({10, 20, 100, 50});
    kit::Ref<MBezier> b = MBezier::initFromGraphic(r.get());
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->closePath());
    EXPECT_EQ(b->translation(), (kit::Point{10, 20}));
    // The box origin moves into the translation, so the corners start at (0, 0). Four anchors are
    // enough because the path is closed; the first corner is not repeated.
    EXPECT_EQ(anchorsOf(*b), (Pairs{{0, 0}, {0, 50}, {100, 50}, {100, 0}}));
    EXPECT_EQ(pointOf(*b, 2), (std::vector<float>{100, 50, 100, 50, 100, 50}));
    // A graphic that already is a Bezier path is not converted again, so callers must expect null.
    EXPECT_EQ(MBezier::initFromGraphic(b.get()), nullptr);

    auto c = Graphic::newGraphic<MCircle>();
    c->setBounds({0, 0, 40, 20});
    kit::Ref<MBezier> cb = MBezier::initFromGraphic(c.get());
    ASSERT_TRUE(cb);
    // The anchors are the middles of the four sides of the box.
    EXPECT_EQ(anchorsOf(*cb), (Pairs{{0, 10}, {20, 20}, {40, 10}, {20, 0}}));
    // The handles lie along the tangent, half a radius from the anchor: the vertical radius is 10,
    // so they are 5 above and 5 below y = 10.
    EXPECT_EQ(pointOf(*cb, 0), (std::vector<float>{0, 5, 0, 10, 0, 15}));

    auto rb = Graphic::newGraphic<MRoundBox>();
    const float radius = 5;
    rb->changeRadius(&radius);
    rb->setBounds({0, 0, 40, 20});
    kit::Ref<MBezier> rr = MBezier::initFromGraphic(rb.get());
    ASSERT_TRUE(rr);
    // The radius is read back after the bounds were set, so the expected points follow the value
    // the box really uses.
    const float rad = rb->radius();
    // Eight anchors, two for each rounded corner, make seven stored segments; closing the path
    // supplies the eighth.
    ASSERT_EQ(rr->length(), 7);
    EXPECT_EQ(anchorsOf(*rr)[0], (kit::Point{rad, 0}));
    // This point ends the arc around the corner (0, 0). Its in-handle sits on that corner and
    // bends the arc, while its out-handle stays on the anchor because a straight side follows.
    EXPECT_EQ(pointOf(*rr, 1), (std::vector<float>{0, 0, 0, rad, 0, rad}));
    EXPECT_EQ(anchorsOf(*rr)[7], (kit::Point{40 - rad, 0}));

    // A polyline is fitted.
    kit::Ref<MBezier> fit = MBezier::initFromGraphic(polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {5, 6}).get());
    ASSERT_TRUE(fit);
    // Samples on one straight line reduce to the two ends.
    EXPECT_EQ(anchorsOf(*fit), (Pairs{{0, 0}, {30, 0}}));
    EXPECT_EQ(fit->translation(), (kit::Point{5, 6}));
    // A single sample has no direction to fit, so there is no curve.
    EXPECT_EQ(MBezier::initFromGraphic(polyline({{3, 3}}).get()), nullptr);
}

// The marks-table rows that hold only for paths: closing a path marks its cache.
TEST_F(PathModel, PathRowsOfTheMarksTable) {
    for (kit::Ref<MPoly> g : {kit::Ref<MPoly>(polyline({{0, 0}, {10, 10}})), kit::Ref<MPoly>(bezier({{0, 0}, {10, 10}}))}) {
        EXPECT_TRUE(g->isPathOrCurve());
        // The mark is cleared first, so that finding it set afterwards can only come from the
        // closing call.
        g->setMustResizeCache(false);
        g->changeClosePath(true);
        EXPECT_TRUE(g->mustResizeCache()) << g->className();
        EXPECT_TRUE(g->closePath());
    }
    auto r = Graphic::newGraphic<MRectangle>();
    EXPECT_FALSE(r->isPathOrCurve());
    // Starts with the mark set, the opposite of the paths above: for a graphic that is not a path
    // the call must leave it cleared.
    r->setMustResizeCache(true);
    r->changeClosePath(true);
    EXPECT_FALSE(r->mustResizeCache());
}

// ---- The fit ----------------------------------------------------------------------------------------------

TEST_F(PathModel, FitTable) {
    struct Case {
        const char* name;
        Pairs samples;
        Pairs anchors;  // empty: no curve
    };
    // In the second row (3, 5) and (6, -4) are dropped for lying close to the start, although they
    // bend the line sharply. In the third, (20, 0) and (40, 20) lie on straight runs and go, while
    // the corner (40, 0) stays.
    const Case cases[] = {
        {"straight", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {{0, 0}, {30, 0}}},
        {"close samples go first", {{0, 0}, {3, 5}, {6, -4}, {40, 0}}, {{0, 0}, {40, 0}}},
        {"a right angle stays", {{0, 0}, {20, 0}, {40, 0}, {40, 20}, {40, 40}}, {{0, 0}, {40, 0}, {40, 40}}},
        {"one point", {{5, 5}}, {}},
    };
    for (const Case& c : cases) {
        auto line = polyline(c.samples, {3, 4});
        auto b = Graphic::newGraphic<MBezier>();
        MBezier* got = b->interpolateBezierFrom(*line);
        if (c.anchors.empty()) {
            EXPECT_EQ(got, nullptr) << c.name;
            continue;
        }
        // On success the call returns the object it was made on, not a new one.
        ASSERT_EQ(got, b.get()) << c.name;
        EXPECT_EQ(anchorsOf(*b), c.anchors) << c.name;
        // The fitted path takes over the translation of the line, so the anchors compare directly
        // with the samples.
        EXPECT_EQ(b->translation(), (kit::Point{3, 4})) << c.name;
    }
    auto b = Graphic::newGraphic<MBezier>();
    ASSERT_TRUE(b->interpolateBezierFrom(*polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}})));
    // The handles lie a third of the segment from the anchor: the ends are 30 apart, which gives
    // 10 on each side. The end points also get the outer handle that no segment uses.
    EXPECT_EQ(pointOf(*b, 0), (std::vector<float>{-10, 0, 0, 0, 10, 0}));
    EXPECT_EQ(pointOf(*b, 1), (std::vector<float>{20, 0, 30, 0, 40, 0}));
    auto list = MBezier::buildReducedPointsList(*polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}}));
    // The list has four entries for two remaining samples, because one extra point is added beyond
    // each end. Each continues the line by the length of the end segment: 0 - 30 = -30 and 30 + 30
    // = 60.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.front()->point(), (kit::Point{-30, 0}));
    EXPECT_EQ(list.back()->point(), (kit::Point{60, 0}));
}

TEST_F(PathModel, SampleDeltasAtTheCutOff) {
    // The direction is an angle in radians with a sign: a quarter turn one way is positive, and
    // swapping the points here makes it negative.
    EXPECT_FLOAT_EQ(PointVector::vectorFromTo({0, 0}, {0, 5}), 1.5707964f);
    EXPECT_FLOAT_EQ(PointVector::vectorFromTo({0, 5}, {0, 0}), -1.5707964f);
    // A sample bending the line by exactly the cut-off is removed; a larger bend stays.
    const float a = MBezier::cutOffAngle();
    // Values slightly below and slightly above the cut-off, so rounding in the tangent cannot
    // decide the outcome.
    for (float bend : {a * 0.99f, a * 1.05f}) {
        // next chosen so that skipVector = -bend with vector 0 (point on the axis).
        const kit::Point next{40, -40 * std::tan(bend)};
        std::vector<kit::Ref<PointVector>> list;
        for (kit::Point p : {kit::Point{0, 0}, kit::Point{20, 0}, next}) {
            list.push_back(kit::make<PointVector>());
            list.back()->setPoint(p);
        }
        // From the previous point to this one the angle is 0, and from the previous point straight
        // to the next it is -bend. The delta is their difference, 0 - (-bend) = bend.
        list[1]->calcVectorPrevPointNextPoint({0, 0}, next);
        EXPECT_NEAR(list[1]->delta(), bend, 1e-5);
        MBezier::reduceList(list);
        // Only the middle entry can go; the first and last remain, so 2 means it was removed.
        EXPECT_EQ(list.size(), bend <= a ? 2u : 3u) << bend;
    }
    EXPECT_TRUE(vectorChanged(true, true, {0, 0}, {-1, 1}));
    EXPECT_FALSE(vectorChanged(true, false, {0, 0}, {1, -1}));
}

// ---- Archives -----------------------------------------------------------------------------------------------

template <class T>
kit::Ref<T> roundTrip(const T& g, std::initializer_list<std::pair<const char*, int>> versions = {}) {
    // Writes the graphic and reads it back as T. The versions must be overridden before encoding,
    // since that is when they are written. A root object of another class gives an empty
    // reference.
    kit::Archiver a;
    for (auto [cls, v] : versions) a.overrideVersion(cls, v);
    a.encodeRootObject(&g);
    return kit::Ref<T>(kit::cast<T>(kit::Unarchiver::unarchiveObjectWithData(a.archiverData())));
}

TEST_F(PathModel, ArchiveRoundTripsOfEveryClass) {
    auto b = bezier({{0, 0}, {10, 20}, {30, 5}}, {40, 50});
    // The points are changed before archiving, so handles away from their anchors and mixed
    // operators take part in the round trip.
    b->setActivePoint(8);
    b->loosen();
    auto pb = bezier<MPolyBez>({{0, 0}, {10, 20}, {30, 5}}, {40, 50});
    pb->setActivePoint(8);
    pb->collapse();
    pb->changeClosePath(true);
    auto pl = polyline({{0, 0}, {10, 20}, {30, 5}}, {40, 50});
    auto sc = Graphic::newGraphic<MScribble>();
    float f[6] = {0, 0, 5, 5, 9, 2};
    sc->setLengthPointsOps(2, f, nullptr);
    sc->updateAllRects();
    for (MPoly* g : std::initializer_list<MPoly*>{b.get(), pb.get(), pl.get(), sc.get()}) {
        // The static type is only `MPoly` here, so the class name check below is what proves that
        // the concrete class was restored.
        kit::Ref<MPoly> back = roundTrip(*g);
        ASSERT_TRUE(back) << g->className();
        EXPECT_EQ(back->className(), g->className());
        EXPECT_EQ(back->length(), g->length());
        EXPECT_EQ(back->translation(), g->translation());
        // The number of floats is points times floats per point, and points are one more than
        // `length()`.
        EXPECT_EQ(std::vector<float>(back->points(), back->points() + (g->length() + 1) * g->floatsPerSegment()),
                  std::vector<float>(g->points(), g->points() + (g->length() + 1) * g->floatsPerSegment()))
            << g->className();
        EXPECT_EQ(opsOf(*back), opsOf(*g)) << g->className();
        EXPECT_EQ(back->bounds(), g->bounds()) << g->className();
    }
    auto pbBack = roundTrip(*pb);
    EXPECT_EQ(pbBack->curveClose(), pb->curveClose());
    // The collapse above turned the middle point into a line point. The operators must come from
    // the archive, as defaults for this class would give 5 there.
    EXPECT_EQ(opsOf(*pbBack), (std::vector<int>{1, 3, 5}));
}

// A path as a stream of an older version wrote it.
template <class T>
struct OldPath : test::OldEffects<T> {
    // The `this->` is needed because the base class depends on T, and the name would not be found
    // without it.
    void writeTail(kit::Archiver& coder) const override { this->writePointArchive(coder); }
};

// Writes a path in the layout of the given version, with a stored scale, and reads it back as a
// current T. The caller sees what the reader made of the scale.
template <class T>
kit::Ref<T> readOldPath(const Pairs& anchors, float sx, float sy, int version) {
    auto g = kit::make<OldPath<T>>();
    g->init();
    g->version = version;
    g->storedDeltaY = 1;
    // Both branches must compile for either T, and a Bezier reference does not convert to a
    // polyline one. The cast gets round that, and the branch with the wrong class is never run.
    const kit::Ref<T> shape = std::is_same_v<T, MBezier> ? kit::Ref<T>(kit::cast<T>(bezier(anchors).get()))
                                                          : kit::Ref<T>(kit::cast<T>(polyline(anchors).get()));
    int n;
    std::vector<float> p;
    std::vector<std::uint8_t> o;
    shape->copyLengthPointsOps(n, p, o);
    g->setLengthPointsOps(n, p, o);
    // The scale is only stored next to the points, which keep their values here; any scaling seen
    // in the result was done while reading.
    g->setXscaleYScale(sx, sy);
    // T is named explicitly because the object's own type is `OldPath<T>`, while the object read
    // back is a plain T.
    return roundTrip<T>(*g, {{T::classObject().name().data(), version}});
}

TEST_F(PathModel, OldArchivesAreRescaledAndRecoloured) {
    // At version 3 the reader multiplies the points by the stored scale, so (10, 20) times (2, 1)
    // gives (20, 20). At version 399 the same scale leaves them alone.
    EXPECT_EQ(anchorsOf(*readOldPath<MBezier>({{0, 0}, {10, 20}}, 2, 1, 3)), (Pairs{{0, 0}, {20, 20}}));
    EXPECT_EQ(anchorsOf(*readOldPath<MBezier>({{0, 0}, {10, 20}}, 2, 1, 399)), (Pairs{{0, 0}, {10, 20}}));
    EXPECT_EQ(anchorsOf(*readOldPath<MPolyLine>({{0, 0}, {10, 20}}, 1, 3, 2)), (Pairs{{0, 0}, {10, 60}}));

    auto p = polyline({{0, 0}, {10, 20}});
    p->changeUseFill(true);
    p->changeFillStartColor(kit::Color::red().get());
    p->changeFillEndColor(kit::Color::blue().get());
    // Only the version of the base class is lowered. At 399 the two fill colours come back
    // exchanged, while the same object at the current version keeps them in place.
    auto swapped = roundTrip(*p, {{"MPoly", 399}});
    EXPECT_TRUE(swapped->fillStartColor()->isEqual(kit::Color::blue().get()));
    EXPECT_TRUE(swapped->fillEndColor()->isEqual(kit::Color::red().get()));
    auto kept = roundTrip(*p);
    EXPECT_TRUE(kept->fillStartColor()->isEqual(kit::Color::red().get()));
}

// Archives as an MPolyLine: the effect block, then length, box, origin and the floats.
struct DamagedPoints : MPolyLine {
    // The defaults fit together: length 1 means two points, and these take four floats. Each test
    // row therefore breaks only what it names.
    int storedLength = 1;
    int floats = 4;
    float value = 1;
    void encodeWithCoder(kit::Archiver& coder) const override {
        // Calls the base class directly and skips `MPolyLine`, so the points that follow are
        // written by hand instead.
        MPoly::encodeWithCoder(coder);
        // One integer and six floats: the length, four for the box and two for the origin.
        coder.encode("iffffff", storedLength, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
        for (int i = 0; i < floats; ++i) coder.encode("f", value);
    }
};

TEST_F(PathModel, DamagedPointArchivesAreRefused) {
    struct Case {
        const char* name;
        int length, floats;
        float value;
    };
    // A length of 100000 asks for 200002 floats where four follow. A length of 2000000000 asks for
    // over four thousand million, more than a 32-bit int can hold, so the count must be checked
    // before it is multiplied. In the last two rows the counts agree and only the values are bad.
    const Case cases[] = {
        {"negative length", -5, 0, 1},
        {"count beyond the data", 100000, 4, 1},
        {"huge count", 2000000000, 4, 1},
        {"not finite", 1, 4, std::nanf("")},
        {"infinite", 1, 4, INFINITY},
    };
    for (const Case& c : cases) {
        auto d = kit::make<DamagedPoints>();
        d->init();
        d->storedLength = c.length;
        d->floats = c.floats;
        d->value = c.value;
        const kit::Bytes data = kit::Archiver::archivedDataWithRootObject(d.get());
        // Written out instead of using `EXPECT_THROW` because the message is checked too: it has
        // to name the class that could not be read.
        try {
            kit::Unarchiver::unarchiveObjectWithData(data);
            ADD_FAILURE() << c.name << ": read";
        } catch (const kit::ArchiveError& e) {
            EXPECT_NE(std::string(e.what()).find("MPolyLine"), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace pellum
