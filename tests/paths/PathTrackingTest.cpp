// Drawing paths with their tools and dragging their points, event by event from a
// scripted source, as the canvas drives them.
#include <gtest/gtest.h>

#include "../model/TrackingFakes.h"
#include "EffectTestSupport.h"
#include "paths/MBezier.h"
#include "paths/MPolyBez.h"
#include "paths/MPolyLine.h"
#include "paths/MScribble.h"

namespace pellum {
namespace {

using pellum::testing::TrackingCanvas;
using kit::EventType;
using Pairs = std::vector<kit::Point>;

Pairs anchorsOf(const MPoly& g) {
    Pairs out;
    const int f = g.floatsPerSegment(), a = f == 6 ? 2 : 0;
    for (int i = 0; i <= g.length(); ++i)
        out.push_back({g.points()[f * i + a] + g.translation().x, g.points()[f * i + a + 1] + g.translation().y});
    return out;
}

std::vector<int> opsOf(const MPoly& g) {
    std::vector<int> out;
    for (int i = 0; i <= g.length(); ++i) out.push_back(g.userPathOps()[i]);
    return out;
}

class PathTracking : public test::EffectTest {
protected:
    TrackingCanvas canvas;
    double t = 0;
    // Clicks far enough apart in time not to count double.
    void click(kit::Point p, std::uint32_t flags = 0) {
        t += 1;
        canvas.script({pellum::testing::mouse(EventType::LeftMouseDown, p.x, p.y, t, flags),
                       pellum::testing::mouse(EventType::LeftMouseUp, p.x, p.y, t + 0.01, flags)});
    }
    void release(kit::Point p) {
        t += 0.05;
        canvas.script({pellum::testing::mouse(EventType::LeftMouseUp, p.x, p.y, t)});
    }
    void dragTo(kit::Point p, std::uint32_t flags = 0) {
        t += 0.05;
        canvas.script({pellum::testing::mouse(EventType::LeftMouseDragged, p.x, p.y, t, flags)});
    }
    void press(kit::Point p) {
        t += 1;
        canvas.script({pellum::testing::mouse(EventType::LeftMouseDown, p.x, p.y, t)});
    }
    void doubleClick(kit::Point p) {
        t += 1;
        canvas.script({pellum::testing::mouse(EventType::LeftMouseDown, p.x, p.y, t),
                       pellum::testing::mouse(EventType::LeftMouseUp, p.x, p.y, t + 0.01),
                       pellum::testing::mouse(EventType::LeftMouseDown, p.x, p.y, t + 0.1),
                       pellum::testing::mouse(EventType::LeftMouseUp, p.x, p.y, t + 0.11)});
    }
    void key() {
        t += 1;
        canvas.script({kit::Event::key(EventType::KeyDown, "x", 0, t)});
    }
    static kit::Event down(kit::Point p, std::uint32_t flags = 0) {
        return pellum::testing::mouse(EventType::LeftMouseDown, p.x, p.y, 0, flags);
    }
};

// A Bezier path click by click, ended by each kind of event: the ones that belong to
// someone else come back at the front of the queue.
TEST_F(PathTracking, ClickByClickEndedByEachEvent) {
    kit::Window other(kit::Rect(0, 0, 50, 50));
    struct Ending {
        const char* name;
        std::function<kit::Event(double)> make;  // none: a double click at (90, 40)
        bool reposted;
    };
    const Ending endings[] = {
        {"double click", nullptr, false},
        {"key", [](double at) { return kit::Event::key(EventType::KeyDown, "x", 0, at); }, false},
        {"kit-defined", [&](double at) { return kit::Event::otherEvent(EventType::KitDefined, {}, 0, at, canvas.window.get(), 1); }, true},
        {"system-defined", [&](double at) { return kit::Event::otherEvent(EventType::SystemDefined, {}, 0, at, canvas.window.get()); }, true},
        {"press off the page", [](double at) { return kit::Event::mouse(EventType::LeftMouseDown, {700, 10}, at); }, true},
        {"press in another window", [&](double at) { return kit::Event::mouse(EventType::LeftMouseDown, {10, 10}, at, 0, &other); }, true},
    };
    for (const Ending& e : endings) {
        for (bool mixed : {false, true}) {
            const std::string what = std::string(e.name) + (mixed ? " mixed" : "");
            kit::Ref<MBezier> g = mixed ? kit::Ref<MBezier>(Graphic::newGraphic<MPolyBez>()) : Graphic::newGraphic<MBezier>();
            g->setLineArrow(3);
            release({10, 10});
            click({50, 10});
            click({50, 50});
            if (e.make) {
                t += 1;
                canvas.script({e.make(t)});
            } else {
                doubleClick({90, 40});
            }
            ASSERT_TRUE(g->createIn(down({10, 10}), &canvas)) << what;
            Pairs expected{{10, 10}, {50, 10}, {50, 50}};
            // A double click adds its point to a Bezier path; a mixed path drops it.
            if (!e.make && !mixed) expected.push_back({90, 40});
            EXPECT_EQ(anchorsOf(*g), expected) << what;
            EXPECT_EQ(g->lineArrow(), 3) << what;  // held back only while creating
            EXPECT_EQ(g->capacity(), g->length() + 1) << what;
            EXPECT_TRUE(g->isSelected()) << what;
            EXPECT_FALSE(g->closePath()) << what;
            const auto& q = canvas.source->queue();
            if (e.reposted) {
                ASSERT_FALSE(q.empty()) << what;
                EXPECT_EQ(q.front().type, e.make(0).type) << what;
            } else {
                EXPECT_TRUE(q.empty()) << what;
            }
            canvas.source->discardEvents(kit::AnyEventMask);
        }
    }
}

// Ending a path takes back all it showed: the last area redrawn holds every point placed,
// the dropped double-click point too, wherever the path went from its first point.
TEST_F(PathTracking, TheLastRedrawHoldsEveryPointShown) {
    for (bool mixed : {false, true}) {
        kit::Ref<MBezier> g = mixed ? kit::Ref<MBezier>(Graphic::newGraphic<MPolyBez>()) : Graphic::newGraphic<MBezier>();
        canvas.drawn.clear();
        release({10, 10});
        click({60, 30});
        click({120, 15});
        doubleClick({200, 90});
        ASSERT_TRUE(g->createIn(down({10, 10}), &canvas));
        ASSERT_FALSE(canvas.drawn.empty());
        const kit::Rect& last = canvas.drawn.back();
        for (kit::Point p : Pairs{{10, 10}, {60, 30}, {120, 15}, {200, 90}})
            EXPECT_TRUE(p.x >= last.minX() && p.x <= last.maxX() && p.y >= last.minY() && p.y <= last.maxY())
                << (mixed ? "mixed " : "") << p.x << "," << p.y << " in " << last.minX() << "," << last.minY() << " " << last.maxX() << "," << last.maxY() << " of " << canvas.drawn.size();
        canvas.source->discardEvents(kit::AnyEventMask);
    }
}

TEST_F(PathTracking, HandleDragsMakeCornersOrCurves) {
    // On the mixed tool a drag of 3 units stays a corner, one of 5 makes a curve point.
    for (float d : {3.0f, 5.0f}) {
        auto g = Graphic::newGraphic<MPolyBez>();
        release({10, 10});
        press({60, 10});
        dragTo({60 + d, 10});
        release({60 + d, 10});
        click({60, 60});
        key();
        ASSERT_TRUE(g->createIn(down({10, 10}), &canvas)) << d;
        EXPECT_EQ(opsOf(*g), (std::vector<int>{1, d > 4 ? 5 : 3, 3})) << d;
        const float* p = g->points() + 6;  // point 1
        if (d > 4) {
            EXPECT_EQ(p[4] + g->translation().x, 60 + d);  // the out-handle at the mouse
            EXPECT_EQ(p[0] + g->translation().x, 60 - d);  // the in-handle mirrored
        }
    }
    // The Bezier tool: the first press pulls out the handles of the first point.
    auto b = Graphic::newGraphic<MBezier>();
    dragTo({20, 20});
    release({20, 20});
    click({60, 10});
    key();
    ASSERT_TRUE(b->createIn(down({10, 10}), &canvas));
    EXPECT_EQ((std::vector<float>(b->points(), b->points() + 6)), (std::vector<float>{-10, -10, 0, 0, 10, 10}));
    EXPECT_EQ(opsOf(*b), (std::vector<int>{1, 5}));
}

TEST_F(PathTracking, ClosingByAlternateOrByReturningToTheStart) {
    auto a = Graphic::newGraphic<MBezier>();
    release({10, 10});
    click({50, 10});
    click({50, 50});
    key();
    ASSERT_TRUE(a->createIn(down({10, 10}, kit::AlternateKeyMask), &canvas));
    EXPECT_TRUE(a->closePath());
    EXPECT_EQ(a->length(), 2);

    for (bool line : {false, true}) {
        kit::Ref<MPoly> g = line ? kit::Ref<MPoly>(Graphic::newGraphic<MPolyLine>())
                                 : kit::Ref<MPoly>(Graphic::newGraphic<MBezier>());
        if (line) dragTo({50, 10});
        release({50, 10});
        if (!line) click({50, 10});
        click({50, 50});
        click({10.5f, 10.4f});  // within one grid unit of the start
        click({90, 90});        // not reached
        ASSERT_TRUE(g->createIn(down({10, 10}), &canvas)) << line;
        EXPECT_TRUE(g->closePath()) << line;
        EXPECT_EQ(anchorsOf(*g), (Pairs{{10, 10}, {50, 10}, {50, 50}})) << line;
        canvas.source->discardEvents(kit::AnyEventMask);
    }
}

TEST_F(PathTracking, OnePointPathsAreRefused) {
    for (bool line : {false, true}) {
        kit::Ref<MPoly> g = line ? kit::Ref<MPoly>(Graphic::newGraphic<MPolyLine>())
                                 : kit::Ref<MPoly>(Graphic::newGraphic<MBezier>());
        release({10, 10});
        key();
        canvas.cached.clear();
        EXPECT_FALSE(g->createIn(down({10, 10}), &canvas)) << line;
        EXPECT_EQ(g->capacity(), 0) << line;
        EXPECT_FALSE(g->isSelected()) << line;
        ASSERT_FALSE(canvas.cached.empty()) << line;
        EXPECT_TRUE(kit::pointInRect({10, 10}, canvas.cached.back())) << line;
    }
}

// Paths around the storage chunk of 64 points keep every point.
TEST_F(PathTracking, LongPathsAreKeptWhole) {
    for (int n : {63, 64, 65, 200}) {
        for (int kind = 0; kind < 3; ++kind) {
            kit::Ref<MPoly> g;
            if (kind == 0) g = Graphic::newGraphic<MBezier>();
            if (kind == 1) g = Graphic::newGraphic<MPolyBez>();
            if (kind == 2) g = Graphic::newGraphic<MPolyLine>();
            Pairs expected{{5, 5}};
            if (kind == 2) {
                dragTo({7, 9});
                expected.push_back({7, 9});
            }
            release(expected.back());
            while (int(expected.size()) < n) {
                const int i = int(expected.size());
                const kit::Point p{float(10 + (i * 7) % 180), float(20 + (i * 13) % 170)};
                click(p);
                expected.push_back(p);
            }
            key();
            ASSERT_TRUE(g->createIn(down({5, 5}), &canvas)) << n << " " << kind;
            EXPECT_EQ(anchorsOf(*g), expected) << n << " " << kind;
            EXPECT_EQ(g->capacity(), n) << n << " " << kind;
        }
    }
}

TEST_F(PathTracking, ScribbleKeepsSamplesApartAndIsReplacedByItsFit) {
    for (float zoom : {1.0f, 2.0f}) {
        app.zoom_ = zoom;
        auto s = Graphic::newGraphic<MScribble>();
        // Steps of 1.5 units: at zoom 1 (tolerance 4) every third sample is kept, at
        // zoom 2 (tolerance 2) every second.
        for (int i = 1; i <= 60; ++i) dragTo({10 + 1.5f * i, 10 + float(i % 20 < 10 ? i % 10 : 10 - i % 10) * 3});
        release({100, 10});
        ASSERT_TRUE(s->createIn(down({10, 10}), &canvas)) << zoom;
        const Pairs kept = anchorsOf(*s);
        for (std::size_t i = 1; i < kept.size(); ++i) {
            const float dx = std::fabs(kept[i].x - kept[i - 1].x), dy = std::fabs(kept[i].y - kept[i - 1].y);
            EXPECT_TRUE(dx > 4 / zoom || dy > 4 / zoom) << zoom << " at " << i;
        }
        EXPECT_TRUE(s->isSelected());
        kit::Ref<Graphic> fit = s->smoothAndReplace();
        auto* curve = kit::cast<MBezier>(fit);
        ASSERT_TRUE(curve) << zoom;
        EXPECT_EQ(curve->translation(), (kit::Point{10, 10}));
        EXPECT_GE(curve->length(), 1);
        EXPECT_LT(curve->length(), s->length());
        EXPECT_EQ(anchorsOf(*curve).front(), (kit::Point{10, 10}));
        EXPECT_EQ(s->cursor(), "pencilCursor");
    }
    // A scribble whose mouse never left the start point is refused.
    app.zoom_ = 1;
    auto still = Graphic::newGraphic<MScribble>();
    dragTo({11, 11});
    release({11, 11});
    EXPECT_FALSE(still->createIn(down({10, 10}), &canvas));
}

// Point drags through the point-drag loop: anchors carry their handles, a handle turns
// its partner unless Alternate is held.
TEST_F(PathTracking, DraggingAnchorsAndHandles) {
    auto b = Graphic::newGraphic<MBezier>();
    float f[12] = {0, 0, 10, 10, 20, 10, 90, 50, 100, 50, 110, 50};
    b->setTranslation({20, 20});
    b->setLengthPointsOps(1, f, nullptr);
    b->updateAllRects();
    b->select();
    ASSERT_EQ(b->knobHit({120, 70}), 8);  // the second anchor
    EXPECT_EQ(b->whichPortion(), 0);
    dragTo({125, 80});
    release({130, 80});
    b->resizeByIn(down({120, 70}), 8, &canvas);
    EXPECT_EQ((std::vector<float>(b->points() + 6, b->points() + 12)), (std::vector<float>{100, 60, 110, 60, 120, 60}));
    EXPECT_EQ(DrawStatus, 0);
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(kit::pointInRect({130, 80}, b->bounds()));

    // The out-handle of the active point: without Alternate the in-handle turns opposite
    // and keeps its rounded length (10).
    ASSERT_EQ(b->knobHit({140, 80}), 8);
    EXPECT_EQ(b->whichPortion(), 2);
    dragTo({130, 100});
    release({130, 100});
    b->resizeByIn(down({140, 80}), 8, &canvas);
    const float* p = b->points() + 6;
    EXPECT_EQ(p[4] + 20, 130);
    EXPECT_EQ(p[5] + 20, 100);
    EXPECT_EQ(p[0], 110);
    EXPECT_EQ(p[1], 50);
    ASSERT_EQ(b->knobHit({130, 70}), 8);  // the in-handle
    EXPECT_EQ(b->whichPortion(), -2);
    dragTo({120, 90}, kit::AlternateKeyMask);
    release({120, 90});
    b->resizeByIn(down({130, 70}), 8, &canvas);
    EXPECT_EQ(p[0] + 20, 120);
    EXPECT_EQ(p[4] + 20, 130);  // alone
    EXPECT_EQ(p[5] + 20, 100);
}

}  // namespace
}  // namespace pellum
