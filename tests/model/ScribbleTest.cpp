// Free-hand lines: recording a drag, growth of the point arrays, drawing and archives,
// damaged archives included.
#include <gtest/gtest.h>

#include "TrackingFakes.h"
#include "model/Scribble.h"

namespace pellum::testing {
namespace {

// Drives Scribble through scripted mouse drags and checks the points it records, its bounds, array
// capacity, pictures and archives. Most tests get their scribble from drawn, which queues the
// whole drag on a TrackingCanvas and then starts createIn with the mouse-down, so the events must
// be there first. Pair 0 holds the absolute start and each later pair the offset from the point
// before it, so length() counts segments, one less than the points kept.
kit::Event downAt(float x, float y) { return mouse(EventType::LeftMouseDown, x, y, 0); }

// The first point is the mouse-down at time 0, the rest are queued from 0.01 on, and the last
// becomes the release. At least two points are needed, or no release is queued. The result of
// createIn is dropped here.
kit::Ref<Scribble> drawn(TrackingCanvas& canvas, std::vector<kit::Point> points) {
    auto g = Graphic::newGraphic<Scribble>();
    double t = 0.01;
    for (size_t i = 1; i < points.size(); ++i, t += 0.01)
        canvas.script({mouse(i + 1 < points.size() ? EventType::LeftMouseDragged : EventType::LeftMouseUp,
                             points[i].x, points[i].y, t)});
    g->createIn(downAt(points[0].x, points[0].y), &canvas);
    return g;
}

TEST(ScribbleCreation, RecordsEachNewPointOfTheDrag) {
    TrackingCanvas canvas;
    auto g = drawn(canvas, {{10, 10}, {20, 30}, {20, 30}, {40, 20}, {40, 20}});
    EXPECT_TRUE(g->isInitialized());
    ASSERT_EQ(g->length(), 2);  // repeated locations add nothing
    EXPECT_EQ(g->pair(0), (kit::Point{10, 10}));
    // The step from (10, 10) to (20, 30) is (10, 20), and from there to (40, 20) it is (20, -10).
    EXPECT_EQ(g->pair(1), (kit::Point{10, 20}));
    EXPECT_EQ(g->pair(2), (kit::Point{20, -10}));
    EXPECT_EQ(g->userPathOp(0), Scribble::OpMoveto);
    EXPECT_EQ(g->userPathOp(2), Scribble::OpRlineto);
    // x runs from 10 to 40 and y from 10 to 30, which gives 30 by 20 and the natural ratio 30 / 20
    // = 1.5.
    EXPECT_EQ(g->bounds(), (kit::Rect{10, 10, 30, 20}));
    EXPECT_FLOAT_EQ(g->naturalAspectRatio(), 1.5f);
    EXPECT_TRUE(g->isSelected());
    // After creation a corner drag resizes; the points stay.
    EXPECT_EQ(g->moveCornerToConstrain(KnobUpperRight, {70, 50}, false), KnobUpperRight);
    EXPECT_EQ(g->bounds(), (kit::Rect{10, 10, 60, 40}));
    EXPECT_EQ(g->length(), 2);
}

TEST(ScribbleCreation, AHorizontalLineIsDiscardedAndDrawsNothing) {
    TrackingCanvas canvas;
    auto g = Graphic::newGraphic<Scribble>();
    canvas.script({mouse(EventType::LeftMouseDragged, 30, 10, 0.01), mouse(EventType::LeftMouseUp, 50, 10, 0.02)});
    // Every event has y = 10, so the bounds have no height and createIn reports failure.
    EXPECT_FALSE(g->createIn(downAt(10, 10), &canvas));
    EXPECT_EQ(g->bounds().size.height, 0);
    EXPECT_FALSE(g->draw());
}

TEST(ScribbleCreation, ThePointArraysGrowInChunksOf64) {
    TrackingCanvas canvas;
    std::vector<kit::Point> points;
    // y alternates between 10 and 15, so no point repeats its predecessor and none is dropped.
    for (int i = 0; i <= 70; ++i) points.push_back({float(10 + i), float(10 + (i % 2) * 5)});
    auto g = drawn(canvas, std::vector<kit::Point>(points.begin(), points.begin() + 64));
    EXPECT_EQ(g->length(), 63);
    // 64 points exactly fill the first chunk; the 71 points below need a second one, hence 128.
    EXPECT_EQ(g->capacity(), 64);
    TrackingCanvas canvas2;
    auto h = drawn(canvas2, points);
    EXPECT_EQ(h->length(), 70);
    EXPECT_EQ(h->capacity(), 128);
    for (int i = 1; i <= 70; ++i) EXPECT_EQ(h->pair(i), (kit::Point{1, (i % 2) ? 5.0f : -5.0f})) << i;
}

TEST(ScribbleDrawing, Pictures) {
    TrackingCanvas canvas;
    auto g = drawn(canvas, {{8, 8}, {20, 50}, {32, 14}, {44, 50}, {56, 8}});
    float w = 2;
    g->setLineWidth(&w);
    g->setLineArrow(3);
    EXPECT_TRUE(matchesReference(render(*g).image, "scribble-heads"));
    // Filled and framed: filled in the fill colour, stroked in black, stretched.
    g->setFill(2);
    g->changeColor(kit::Color::colorWithCalibratedRGB(1, 0.8f, 0).get());
    // The drag covered 48 by 42 points, so only the height shrinks. The peak at (20, 50) moves to
    // (20, 32), which leaves (20, 20) inside the fill.
    g->setBounds({8, 8, 48, 24});
    Rendering r = render(*g);
    EXPECT_TRUE(matchesReference(r.image, "scribble-filled-stretched"));
    EXPECT_EQ(r.at(20, 20), QColor(255, 204, 0));
}

TEST(ScribbleArchive, RoundTripAndDamagedCounts) {
    TrackingCanvas canvas;
    auto g = drawn(canvas, {{10, 10}, {20, 30}, {40, 20}});
    auto back = roundTrip(*g);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->length(), 2);
    EXPECT_EQ(back->pair(2), (kit::Point{20, -10}));
    EXPECT_EQ(back->bbox(), g->bbox());
    EXPECT_EQ(back->userPathOp(0), Scribble::OpMoveto);
    // Reading allocates for the three stored points, not for a chunk of 64.
    EXPECT_EQ(back->capacity(), 3);

    // A scribble that never tracked archives and reads back too.
    kit::Ref<Scribble> fresh = kit::make<Scribble>();
    fresh->init();
    auto freshBack = roundTrip(*fresh);
    ASSERT_TRUE(freshBack);
    EXPECT_EQ(freshBack->length(), 0);

    // A stored length that is negative or larger than the data raises an archive error.
    for (int bad : {-5, 1 << 28}) {
        // A scribble whose tail is written by hand.
        struct Forged : Scribble {
            int n = 0;
            void encodeWithCoder(kit::Archiver& coder) const override {
                // Calls Graphic directly to skip Scribble's own tail, so the count n can disagree
                // with the data after it.
                Graphic::encodeWithCoder(coder);
                coder.encode("iffff", n, 0.0f, 0.0f, 1.0f, 1.0f);
                coder.encode("f", 0.0f);
                coder.encode("f", 0.0f);
            }
        };
        kit::Ref<Forged> f = kit::make<Forged>();
        f->init();
        f->n = bad;
        kit::Bytes data = kit::Archiver::archivedDataWithRootObject(f.get());
        // Only two single floats follow the header, far fewer than 1 << 28 asks for.
        EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(data), kit::ArchiveError) << bad;
    }
}

}  // namespace
}  // namespace pellum::testing
