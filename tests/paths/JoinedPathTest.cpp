// Joined paths: building the chain, joint drags, hits, moves, drawing and archives.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/SeedCorpus.h"
#include "EffectTestSupport.h"
#include "model/Rectangle.h"
#include "paths/MBezier.h"
#include "paths/MPolyBez.h"
#include "paths/Path.h"

namespace pellum {
namespace {

using Pairs = std::vector<kit::Point>;

// Builds three curves, joins them into one path and checks that their shared ends stay together
// through drags, moves, drawing, ungrouping and archiving. This helper gives each anchor three
// times, so the control points coincide with it and the segments are straight. Knob numbers count
// within one member and match the place of an anchor's x in that flat list, 6 * i + 2: 2, 8 and 14
// for the first three anchors. Since members share these numbers, knobHit must run before
// moveCornerToConstrain: it also records the active member, which tells them apart.
kit::Ref<MBezier> curve(const Pairs& anchors, kit::Point origin) {
    auto g = Graphic::newGraphic<MBezier>();
    std::vector<float> f;
    for (kit::Point p : anchors)
        for (int k = 0; k < 3; ++k) {
            f.push_back(p.x);
            f.push_back(p.y);
        }
    g->setTranslation(origin);
    g->setLengthPointsOps(int(anchors.size()) - 1, f.data(), nullptr);
    g->updateAllRects();
    g->deselect();
    return g;
}

class JoinedPath : public test::EffectTest {
protected:
    // Three curves whose ends do not quite meet; the chain joins them.
    void SetUp() override {
        // The base registers the defaults and installs the services, so it has to run before any
        // graphic is made.
        EffectTest::SetUp();
        // This curve ends at (140, 100) and the next starts at (142, 103), so there is a gap to
        // close. The second ends at (172, 143), exactly where the third starts.
        a = curve({{0, 0}, {20, 30}, {40, 0}}, {100, 100});
        b = curve({{0, 0}, {30, 40}}, {142, 103});
        c = curve({{0, 0}, {30, -20}, {60, 0}}, {172, 143});
        // The arrow is set only on the second member and the width only on the third, so the path
        // can report them only by looking beyond its first member.
        b->setLineArrow(2);
        c->setLineWidth(&wide);
        path = Path::pathWithList({a, b, c});
        ASSERT_TRUE(path);
        // Knob hits on single points are answered only for a selected path.
        path->select();
    }
    float wide = 4;
    kit::Ref<MBezier> a, b, c;
    kit::Ref<Path> path;
};

TEST_F(JoinedPath, ConstructionJoinsTheEndsAndTakesTheFrame) {
    EXPECT_EQ(path->components().size(), 3u);
    EXPECT_EQ(a->lastPoint(), b->firstPoint());
    EXPECT_EQ(b->lastPoint(), c->firstPoint());
    EXPECT_EQ(path->firstPoint(), (kit::Point{100, 100}));
    EXPECT_EQ(path->lastPoint(), (kit::Point{232, 143}));
    // Each member points back to the path, and the frame must cover what a member draws, not just
    // its points.
    for (auto* m : {a.get(), b.get(), c.get()}) {
        EXPECT_EQ(m->group(), path.get());
        EXPECT_TRUE(kit::containsRect(path->bounds(), m->extendedBounds())) << m->description();
    }
    EXPECT_EQ(path->lineArrow(), 2);
    EXPECT_FLOAT_EQ(path->lineWidth(), 4);
    EXPECT_EQ(path->lastRect(), path->bounds());
    EXPECT_TRUE(path->isFirstPoint(2));
    // 14 is the third anchor, 6 * 2 + 2, so it is the last point of a member with three anchors.
    EXPECT_TRUE(path->isLastPoint(14));

    // Only curves and joined paths are members: one curve and a rectangle make nothing.
    auto box = Graphic::newGraphic<Rectangle>();
    box->setBounds({0, 0, 10, 10});
    // The rectangle is left out, and a single remaining curve is not enough for a chain, so the
    // result is null.
    EXPECT_FALSE(Path::pathWithList({curve({{0, 0}, {5, 5}}, {0, 0}), box}));
    // A joined path can be a member of another.
    auto outer = Path::pathWithList({path, curve({{0, 0}, {9, 9}}, {0, 0})});
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->lastPoint(), (kit::Point{9, 9}));
    // Joining moves the end of the earlier member to the start of the next. The inner path's end
    // goes from (232, 143) to (0, 0), which also changes the fixture's own path.
    EXPECT_EQ(path->lastPoint(), (kit::Point{0, 0}));
}

TEST_F(JoinedPath, JointDragsMoveBothEndsAndOnlyGrowTheFrame) {
    const kit::Rect frame = path->bounds();
    const Pairs cBefore = {c->firstPoint(), c->lastPoint()};
    // The joint between the first two members: the later member answers first.
    const int k = path->knobHit(a->lastPoint());
    ASSERT_EQ(k, 2);
    // Member 1 is the second curve, so knob 2 means its first point and not that of the chain.
    EXPECT_EQ(path->activeGraphicNumber(), 1);
    path->moveCornerToConstrain(k, {150, 300}, false);
    EXPECT_EQ(a->lastPoint(), (kit::Point{150, 300}));
    EXPECT_EQ(b->firstPoint(), (kit::Point{150, 300}));
    EXPECT_EQ((Pairs{c->firstPoint(), c->lastPoint()}), cBefore);
    // The joint now lies above the old frame, which grows just far enough to hold it.
    EXPECT_EQ(path->bounds().maxY(), 300);
    // Back inside: the frame stays.
    const kit::Rect grown = path->bounds();
    path->moveCornerToConstrain(k, {150, 150}, false);
    EXPECT_EQ(path->bounds(), grown);
    EXPECT_TRUE(kit::containsRect(grown, frame));

    // The chain's very first point moves the first member only.
    const kit::Point bFirst = b->firstPoint();
    // The knob number is again 2, as for the joint above; only the active member, now 0, makes
    // this the start of the chain.
    ASSERT_EQ(path->knobHit({100, 100}), 2);
    EXPECT_EQ(path->activeGraphicNumber(), 0);
    path->moveCornerToConstrain(2, {90, 80}, false);
    EXPECT_EQ(a->firstPoint(), (kit::Point{90, 80}));
    EXPECT_EQ(b->firstPoint(), bFirst);
    EXPECT_EQ(path->bounds().origin, (kit::Point{90, 80}));
    // A member's last point takes the next member's first point along.
    c->setFirstPoint({260, 260});
    ASSERT_EQ(path->knobHit(b->lastPoint()), 8);
    EXPECT_EQ(path->activeGraphicNumber(), 1);
    // The drag closes the gap again: the next member's first point jumps to the new position
    // wherever it was before.
    path->moveCornerToConstrain(8, {200, 200}, false);
    EXPECT_EQ(c->firstPoint(), (kit::Point{200, 200}));
    // The chain's last point moves the last member only.
    const kit::Point cLast = c->lastPoint();
    ASSERT_EQ(path->knobHit(cLast), 14);
    // No member follows the third, so nothing else may move with its end.
    path->moveCornerToConstrain(14, {cLast.x + 5, cLast.y}, false);
    EXPECT_EQ(c->lastPoint(), (kit::Point{cLast.x + 5, cLast.y}));
    EXPECT_EQ(b->lastPoint(), (kit::Point{200, 200}));
}

TEST_F(JoinedPath, KnobHits) {
    const kit::Rect e = path->extendedBounds();
    EXPECT_EQ(path->knobHit({e.maxX() + 5, e.maxY() + 5}), -1);
    // Inside, away from every point: 0 only when the path is opaque.
    const kit::Point inside = {path->bounds().midX() + 7, path->bounds().minY() + 2};
    EXPECT_EQ(path->knobHit(inside), -1);
    // A miss also clears the active member, so a stale one can't receive a later drag.
    EXPECT_EQ(path->activeGraphicNumber(), -1);
    // The qualified call runs Graphic's own setFill, bypassing any override further down. With the
    // fill set, the path counts as opaque and its inside answers 0.
    path->Graphic::setFill(1);
    EXPECT_EQ(path->knobHit(inside), 0);
    // Unselected, a point no longer gives its knob number but counts as a plain hit, 0. Once
    // deactivated, the path answers -1 even on its filled inside.
    path->deselect();
    EXPECT_EQ(path->knobHit(a->firstPoint()), 0);
    path->deactivate();
    EXPECT_EQ(path->knobHit(inside), -1);
}

TEST_F(JoinedPath, MovesTakeTheMembersAlongAndTransformsLeaveTheChainAlone) {
    for (float z : {0.75f, 1.25f, 2.0f}) {
        SCOPED_TRACE(z);
        app.zoom_ = z;
        const kit::Rect before = path->bounds();
        const kit::Point first = a->firstPoint(), joint = b->firstPoint();
        const kit::Point d = {10.3f, -4.6f};
        path->moveBy(&d);
        // The shift is measured from the frame instead of taken from d, so the members are held to
        // the distance the path really moved at this zoom.
        const kit::Point moved = {path->bounds().origin.x - before.origin.x, path->bounds().origin.y - before.origin.y};
        auto near = [](kit::Point p, kit::Point q) { return std::hypot(p.x - q.x, p.y - q.y) < 1e-3; };
        // Without this check, a move that did nothing would pass all the comparisons below.
        EXPECT_NE(moved, (kit::Point{0, 0}));
        EXPECT_TRUE(near(a->firstPoint(), {first.x + moved.x, first.y + moved.y}));
        EXPECT_TRUE(near(b->firstPoint(), {joint.x + moved.x, joint.y + moved.y}));
        EXPECT_TRUE(near(a->lastPoint(), b->firstPoint()));
    }
    const kit::Rect frame = path->bounds();
    const kit::Point last = path->lastPoint();
    const float two = 2;
    // Rotating, scaling, flipping and sizing must each leave the frame and the end point exactly
    // as they were.
    path->setRotation(30);
    path->scaleBy(&two);
    path->flipH();
    path->sizeTo({5, 5});
    EXPECT_EQ(path->bounds(), frame);
    EXPECT_EQ(path->lastPoint(), last);
}

TEST_F(JoinedPath, DrawsItsMembersAlikeOnScreenAndInPostScript) {
    for (auto* m : {a.get(), b.get(), c.get()}) m->changeOutWidth(&wide);
    path->deselect();
    // Shifts the chain's start from (100, 100) to about (20, 20), so that the drawing falls within
    // the compared picture.
    const kit::Point intoPicture = {-80, -80};
    path->moveBy(&intoPicture);
    test::Drawing d = [&] { path->draw(kit::Rect()); };
    const QImage painted = test::renderPainter(d);
    QString error;
    const QImage gs = test::renderGhostscript(test::postScriptFor(d), &error);
    ASSERT_FALSE(gs.isNull()) << error.toStdString();
    const test::Diff diff = test::compare(painted, gs);
    EXPECT_GT(diff.inked, 200);
    // Allows 2 percent of the inked pixels plus 3 to differ, since the two renderers smooth edges
    // differently.
    EXPECT_LT(diff.differing, diff.inked / 50 + 3);
    // The members as drawn on their own give the same picture.
    test::Drawing each = [&] {
        // The members go from last to first. Each draw sits between setGraphicsState and a
        // grestore, so one member's state does not leak into the next, and the result must match
        // pixel for pixel.
        for (auto* m : {c.get(), b.get(), a.get()}) {
            m->setGraphicsState();
            m->draw();
            kit::PSgrestore();
        }
    };
    EXPECT_EQ(test::compare(painted, test::renderPainter(each)).differing, 0);
    // A rectangle that misses the frame draws nothing; a hidden path draws nothing.
    EXPECT_TRUE(path->draw(kit::Rect(0, 0, 5, 5)));
    path->setVisible(false);
    // The lambda draws the same path again, now hidden, and the result is compared with a picture
    // in which nothing was drawn.
    EXPECT_EQ(test::compare(test::renderPainter(d), test::renderPainter([] {})).inked, 0);
}

TEST_F(JoinedPath, UngroupingHandsTheMembersOverWhereTheyLie) {
    const kit::Point joint = b->firstPoint(), end = c->lastPoint();
    Group::GraphicArray page = {curve({{0, 0}, {1, 1}}, {0, 0}), curve({{0, 0}, {2, 2}}, {5, 5})};
    Group& asGroup = *path;
    // The members go in at index 1, between the two curves already there: 2 + 3 = 5 entries, with
    // the chain's order kept at 1, 2 and 3.
    asGroup.transferSubGraphicsToAt(page, 1);
    ASSERT_EQ(page.size(), 5u);
    EXPECT_EQ(page[1].get(), a.get());
    EXPECT_EQ(page[2].get(), b.get());
    EXPECT_EQ(page[3].get(), c.get());
    EXPECT_EQ(b->firstPoint(), joint);
    EXPECT_EQ(c->lastPoint(), end);
    // The back pointer must be cleared, because the members now outlive their place in the path.
    EXPECT_EQ(b->group(), nullptr);
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(path->components().empty());
}

TEST_F(JoinedPath, ArchivesOfEveryGroupVersion) {
    for (int version : {420, 399, 3}) {
        SCOPED_TRACE(version);
        kit::Archiver coder;
        // The version is set on Group, whose layout depends on it, and it must be set before
        // encoding starts.
        coder.overrideVersion("Group", version);
        coder.encodeRootObject(path.get());
        writeSeed("path", "joined-path-v" + std::to_string(version), coder.archiverData());
        kit::Ref<kit::Object> object = kit::Unarchiver::unarchiveObjectWithData(coder.archiverData());
        auto* back = kit::cast<Path>(object);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->components().size(), 3u);
        EXPECT_EQ(back->bounds(), path->bounds());
        EXPECT_EQ(back->firstPoint(), path->firstPoint());
        EXPECT_EQ(back->lastPoint(), path->lastPoint());
        // The members must point to the path that was read, not to the one that was written.
        EXPECT_EQ(back->components()[1]->group(), back);
        // The active member belongs to a drag in progress, so a path fresh from an archive has
        // none.
        EXPECT_EQ(back->activeGraphicNumber(), -1);
    }
    EXPECT_EQ(Path::classObject().version(), 420);
}

// A chain whose members the archive gives as it is told.
struct DamagedPath : Path {
    std::vector<kit::Ref<Graphic>> stored;
    bool holdsItself = false;
    // Writes the member list unchecked, followed by a flag, the frame and another flag. The order
    // and types must stay in step with what the reader expects, or the read would fail for a
    // different reason than the test intends.
    void encodeWithCoder(kit::Archiver& coder) const override {
        Graphic::encodeWithCoder(coder);
        kit::Ref<kit::Array> members = kit::Array::array();
        for (const auto& m : stored) members->addObject(m);
        // The array takes only non-const references, hence the cast. The archive then holds a path
        // that lists itself among its members.
        if (holdsItself) members->addObject(kit::Ref<kit::Object>(const_cast<DamagedPath*>(this)));
        coder.encodeObject(members);
        coder.encode("c", false);
        coder.encodeRect(bounds_);
        coder.encode("c", false);
    }
};

TEST_F(JoinedPath, DamagedArchivesAreRefused) {
    auto box = Graphic::newGraphic<Rectangle>();
    box->setBounds({0, 0, 10, 10});
    struct Case {
        const char* name;
        std::vector<kit::Ref<Graphic>> members;
        bool holdsItself;
    };
    // Each list starts with a valid curve, so the refusal has to come from the second entry.
    const Case cases[] = {
        {"a member that is no curve", {curve({{0, 0}, {5, 5}}, {0, 0}), box}, false},
        {"a chain that holds itself", {curve({{0, 0}, {5, 5}}, {0, 0})}, true},
    };
    for (const Case& c : cases) {
        auto d = kit::make<DamagedPath>();
        d->init();
        d->stored = c.members;
        d->holdsItself = c.holdsItself;
        const kit::Bytes data = kit::Archiver::archivedDataWithRootObject(d.get());
        d->stored.clear();
        try {
            // Only an ArchiveError counts as a refusal. A normal return is reported as a failure,
            // and another exception type would escape the handler and fail the test.
            kit::Unarchiver::unarchiveObjectWithData(data);
            ADD_FAILURE() << c.name << ": read";
        } catch (const kit::ArchiveError& e) {
            // The message must name the path, which shows that its own check refused the data and
            // not some unrelated decoding error.
            EXPECT_NE(std::string(e.what()).find("Path"), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace pellum
