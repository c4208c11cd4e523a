// Brush strokes: the width generator, creation by a scripted drag, width scaling, the
// outline conversion, archives and drawing.
#include <gtest/gtest.h>

#include "../model/TrackingFakes.h"
#include "EffectTestSupport.h"
#include "model/DefaultsAccess.h"
#include "paths/PaintBrush.h"

namespace pellum {
namespace {

using kit::EventType;

// Follows a brush stroke from its width generator through creation, scaling, point edits,
// archiving and drawing. What ties the tests together is that a stroke of length n has n + 1
// points and one width for each of them. drawn() plays a scripted drag: it queues the moves on the
// canvas, then hands the mouse-down to createIn, which takes the rest from the queue. The width
// generator and the defaults are shared state, so tests that change a default put it back at the
// end.
class PaintBrushTest : public test::EffectTest {
protected:
    pellum::testing::TrackingCanvas canvas;
    kit::Ref<PaintBrush> drawn(const std::vector<kit::Point>& path) {
        auto b = Graphic::newGraphic<PaintBrush>();
        double t = 0.01;
        for (std::size_t i = 0; i < path.size(); ++i, t += 0.01)
            canvas.script({pellum::testing::mouse(
                i + 1 < path.size() ? EventType::LeftMouseDragged : EventType::LeftMouseUp, path[i].x, path[i].y, t)});
        created = b->createIn(pellum::testing::mouse(EventType::LeftMouseDown, 20, 100, 0), &canvas);
        return b;
    }
    bool created = false;
};

// The upper and lower turning widths come out twice. The sequence is 2 to 51 (50 values), 51 down
// to 0 (52 values), 0 again, then upward from 1; 106 calls reach 3 on that second climb.
TEST_F(PaintBrushTest, WidthsStepBetweenTheLimits) {
    PaintBrush::resetPressure();
    std::vector<float> got;
    for (int i = 0; i < 106; ++i) got.push_back(PaintBrush::pressureForEvent());
    std::vector<float> want;
    for (int w = 2; w <= 51; ++w) want.push_back(float(w));
    for (int w = 51; w >= 0; --w) want.push_back(float(w));
    want.push_back(0);
    for (int w = 1; want.size() < got.size(); ++w) want.push_back(float(w));
    EXPECT_EQ(got, want);
    // Without cycles the widths restart at the bottom.
    TBWriteDefaultBoolValue("BrushCycles", false);
    // Started afresh so the next value is 2 again. The first 50 calls then give 2 to 51, and the
    // next one gives 1: the wrap goes to 1, while a reset goes to 2.
    PaintBrush::resetPressure();
    std::vector<float> plain;
    for (int i = 0; i < 52; ++i) plain.push_back(PaintBrush::pressureForEvent());
    EXPECT_EQ(plain.front(), 2);
    EXPECT_EQ(plain[49], 51);
    EXPECT_EQ(plain[50], 1);
    TBWriteDefaultBoolValue("BrushCycles", true);
}

TEST_F(PaintBrushTest, CreationByADrag) {
    std::vector<kit::Point> path;
    // Thirty points, 5 apart in x, which moves well away from the mouse-down at (20, 100).
    for (int i = 1; i <= 30; ++i) path.push_back({20.0f + 5 * i, 100.0f + 20 * std::sin(i / 4.0f)});
    auto b = drawn(path);
    ASSERT_TRUE(created);
    // The mouse-down supplies the first point and the drag thirty more, so there are 31 points and
    // 31 widths. Widths grow by one per point: 2 + 30 = 32 at the end, and the margin is 32 / 2 +
    // 1 = 17.
    EXPECT_EQ(b->length(), 30);
    ASSERT_EQ(b->weights().size(), 31u);
    EXPECT_EQ(b->weights()[0], 2);
    EXPECT_EQ(b->weights()[30], 32);
    EXPECT_EQ(b->margin(), std::ceil(32.0f / 2 + 1));
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(b->smoothAndReplace().get(), b.get());  // blobby by default
    // A drag that stays near the start is refused.
    drawn({{21, 101}, {22, 100}});
    EXPECT_FALSE(created);
}

TEST_F(PaintBrushTest, ScalingAndOutline) {
    auto b = Graphic::newGraphic<PaintBrush>();
    const float pts[8] = {0, 0, 10, 0, 20, 0, 30, 0};
    b->setLengthPointsOps(3, pts, nullptr);
    b->setWeights({2, 4, 6, 8});
    // The widths follow the x factor here although y stays at 1: doubled for 2, halved for 0.5.
    // The margin is scaled from 50, not from the widest point, which gives 100 and 25.
    b->changeXscaleAndYscale(2, 1);
    EXPECT_EQ(b->weights(), (std::vector<float>{4, 8, 12, 16}));
    EXPECT_EQ(b->margin(), std::ceil(2 * 50.0f));
    auto half = Graphic::newGraphic<PaintBrush>();
    half->setLengthPointsOps(3, pts, nullptr);
    half->setWeights({2, 4, 6, 8});
    half->changeXscaleAndYscale(0.5f, 1);
    EXPECT_EQ(half->weights(), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(half->margin(), 25);

    // A new brush with unscaled widths, so the outline numbers below follow directly from 2, 4, 6
    // and 8.
    b = Graphic::newGraphic<PaintBrush>();
    b->setLengthPointsOps(3, pts, nullptr);
    b->setWeights({2, 4, 6, 8});

    auto s = Graphic::newGraphic<MScribble>();
    ASSERT_TRUE(b->transformIntoScribble(*s));
    ASSERT_EQ(s->length(), 4);
    // Length 4 means five points, hence ten floats. The sides lie half a width from the spine:
    // width 4 at x = 10 gives 2 and -2, width 6 at x = 20 gives 3 and -3. The last spine point, at
    // x = 30, is not among them.
    const std::vector<float> outline(s->points(), s->points() + 10);
    // Start tip, the left side at points 1 and 2, then the right side back.
    const std::vector<float> want = {0, 0, 10, 2, 20, 3, 20, -3, 10, -2};
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(outline[i], want[i], 1e-4) << i;
    EXPECT_FALSE(s->useOutline());
    // A stroke of two points keeps its look.
    TBWriteDefaultBoolValue("BrushIsBlobby", false);
    auto shortOne = Graphic::newGraphic<PaintBrush>();
    shortOne->setLengthPointsOps(1, pts, nullptr);
    shortOne->setWeights({3, 5});
    EXPECT_EQ(shortOne->smoothAndReplace().get(), shortOne.get());
    EXPECT_NE(b->smoothAndReplace().get(), b.get());
    TBWriteDefaultBoolValue("BrushIsBlobby", true);
}

TEST_F(PaintBrushTest, PointEditsKeepAWidthPerPoint) {
    auto b = Graphic::newGraphic<PaintBrush>();
    const float pts[6] = {0, 0, 10, 0, 20, 0};
    b->setLengthPointsOps(2, pts, nullptr);
    b->setWeights({2, 6, 8});
    b->addPoint();  // a new last point: 2 x 8 - 6
    EXPECT_EQ(b->weights(), (std::vector<float>{2, 6, 8, 10}));
    b->setWeights({4, 10, 8, 10});
    // The argument indexes the flat x, y array, so point n is addressed as 2n + 1. The new width
    // is the mean of its neighbours: (4 + 10) / 2 = 7.
    b->setActivePoint(1);  // point 0 active: a point between widths 4 and 10
    b->addPoint();
    EXPECT_EQ(b->weights(), (std::vector<float>{4, 7, 10, 8, 10}));
    b->setActivePoint(2 * 1 + 1);
    b->deletePoint();
    EXPECT_EQ(b->weights(), (std::vector<float>{4, 10, 8, 10}));
    // With 0 no point is singled out and the last one goes. Two additions and two deletions bring
    // the length back to 2, matching the three widths.
    b->setActivePoint(0);
    b->deletePoint();
    EXPECT_EQ(b->weights(), (std::vector<float>{4, 10, 8}));
    EXPECT_EQ(b->length(), 2);
}

TEST_F(PaintBrushTest, ArchiveRoundTripAndDamage) {
    auto b = Graphic::newGraphic<PaintBrush>();
    const float pts[6] = {0, 0, 10, 5, 20, 0};
    b->setTranslation({50, 50});
    b->setLengthPointsOps(2, pts, nullptr);
    b->setWeights({3, 7, 11});
    b->updateAllRects();
    kit::Bytes bytes = kit::Archiver::archivedDataWithRootObject(b.get());
    kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(bytes);
    auto* back = kit::cast<PaintBrush>(o.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->weights(), b->weights());
    EXPECT_EQ(back->length(), 2);
    // Cuts the archive at every sixth byte, starting with no bytes at all. Each shortened copy
    // must throw instead of yielding a half-read brush.
    for (std::size_t n = 0; n < bytes.size(); n += 6) {
        kit::Bytes cut(bytes.begin(), bytes.begin() + long(n));
        EXPECT_ANY_THROW(kit::Unarchiver::unarchiveObjectWithData(cut)) << n;
    }
    // A width that is not a number must be refused with an ArchiveError naming the class; getting
    // past the read is recorded as a failure.
    b->setWeights({3, std::nanf(""), 11});
    try {
        kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(b.get()));
        ADD_FAILURE() << "read";
    } catch (const kit::ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find("PaintBrush"), std::string::npos) << e.what();
    }
}

TEST_F(PaintBrushTest, PainterAndGhostscriptAgree) {
    auto b = Graphic::newGraphic<PaintBrush>();
    std::vector<float> pts;
    std::vector<float> w;
    // Thirteen points for length 12, with widths rising from 2 to 14, so the comparison covers a
    // curved stroke of changing thickness.
    for (int i = 0; i <= 12; ++i) {
        pts.push_back(float(10 * i));
        pts.push_back(30 * std::sin(i / 3.0f));
        w.push_back(float(2 + i));
    }
    b->setTranslation({40, 100});
    b->setLengthPointsOps(12, pts.data(), nullptr);
    b->setWeights(w);
    b->updateAllRects();
    test::expectDrawnAlike(*b, "stroke", 100);
}

}  // namespace
}  // namespace pellum
