// Arcs: quadrants and their hits, the extent, knobs and their drags, the two-stage
// creation gesture by scripted events, archives and drawing.
#include <gtest/gtest.h>

#include <functional>

#include "../model/TrackingFakes.h"
#include "../support/DrawingCompare.h"
#include "EffectTestSupport.h"
#include "model/AppServices.h"
#include "paths/Arc.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Window.h"

namespace pellum {
namespace {

using pellum::testing::TrackingCanvas;
using kit::EventType;

// The gestures are driven by scripted events. A test first queues the drags, releases and second
// presses on the canvas, then calls createIn or resizeByIn with the opening press, and that call
// takes the queued events in turn.
class ArcTest : public test::EffectTest {
protected:
    TrackingCanvas canvas;
    // The time runs on through a whole test, so each queued event is 0.01 later than the one
    // before, even across several gestures.
    double t = 0;
    void event(EventType type, kit::Point p, std::uint32_t flags = 0, kit::Window* window = nullptr) {
        t += 0.01;
        canvas.script({kit::Event::mouse(type, p, t, flags, window)});
    }
    static kit::Event down(kit::Point p, std::uint32_t flags = 0) {
        return pellum::testing::mouse(EventType::LeftMouseDown, p.x, p.y, 0, flags);
    }
    // The radius and centre together give the box: the default 50 about (100, 100) makes bounds of
    // {50, 50, 100, 100}, which many expected values below rest on. Angles are in degrees, and
    // arcn true means the sweep runs clockwise from start to end.
    static kit::Ref<Arc> arc(float start, float end, bool arcn = false, float r = 50, kit::Point c = {100, 100}) {
        auto a = Graphic::newGraphic<Arc>();
        a->revertToDefaultMatrix();
        a->updateRadiusCenter(r, c.x, c.y);
        a->setStartAngle(start);
        a->setEndAngle(end);
        a->setIsArcn(arcn);
        return a;
    }
    // Turns the four flags of getQuads into a list of indices in ascending order, whatever way the
    // arc sweeps. An expected list must be sorted before it is compared.
    static std::vector<int> quads(const Arc& a) {
        bool q[4] = {false, false, false, false};
        a.getQuads(q);
        std::vector<int> out;
        for (int i = 0; i < 4; ++i)
            if (q[i]) out.push_back(i);
        return out;
    }
};

TEST_F(ArcTest, QuadrantsAndCoveredQuadrants) {
    struct Case {
        float start, end;
        bool arcn;
        std::vector<int> covered;
    };
    // Quadrant 0 runs from 0 to 90 degrees, and the numbers go on counterclockwise. From 80 to 10
    // counterclockwise is a sweep of 290 degrees through all four, while clockwise it is 70
    // degrees inside quadrant 0. From 170 to -170 is 20 degrees across the 180 line, so it touches
    // 1 and 2.
    const Case cases[] = {
        {10, 80, false, {0}},           {80, 10, false, {0, 1, 2, 3}}, {80, 10, true, {0}},
        {-135, 135, false, {0, 1, 2, 3}}, {45, 135, false, {0, 1}},    {45, 135, true, {0, 1, 2, 3}},
        {-45, 45, false, {3, 0}},       {170, -170, false, {1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<int> want = c.covered;
        // Some rows are written in sweep order, such as {3, 0} for -45 to 45, but quads answers in
        // ascending order.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(quads(*arc(c.start, c.end, c.arcn)), want) << c.start << " " << c.end << " " << c.arcn;
    }
    // The angle's quadrant by the flips.
    auto a = arc(0, 10);
    const float angles[] = {45, 135, -45, -135, 200};
    // A new arc has flipV set, and in that state 45 degrees lies in quadrant 0. Clearing it
    // mirrors top and bottom, so 0 trades with 3 and 1 with 2. Adding flipH to flipV mirrors left
    // and right, so 0 trades with 1 and 2 with 3.
    const int flipV[] = {0, 1, 3, 2, 3};
    const int none[] = {3, 2, 0, 1, 0};
    const int both[] = {1, 0, 2, 3, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a->quadForAngle(angles[i]), flipV[i]) << angles[i];
    a->setG2Flags(a->g2Flags() & ~G2Flags::flipV);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a->quadForAngle(angles[i]), none[i]) << angles[i];
    a->setG2Flags(a->g2Flags() | G2Flags::flipV | G2Flags::flipH);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a->quadForAngle(angles[i]), both[i]) << angles[i];
}

TEST_F(ArcTest, HitsAndExtent) {
    auto a = arc(45, 135);
    a->select();
    // From 45 to 135 the arc covers quadrants 0 and 1, the upper half of its box. Both points lie
    // inside the full bounds, so the second answer shows that the box alone does not decide a hit.
    EXPECT_TRUE(a->hit({100, 140}));
    EXPECT_FALSE(a->hit({100, 60}));  // the lower half holds no arc
    // Two quadrants: the top half of the box, grown by the margin.
    const float m = std::trunc(1 + std::ceil(a->outWidth()) + KNOB_WIDTH);
    // A negative inset grows the rectangle. The upper half of the box spans 50 to 150 across and
    // 100 to 150 up, and the margin m is added on each side before rounding out to whole
    // coordinates.
    EXPECT_EQ(a->extendedBounds(), kit::integralRect(kit::insetRect(kit::Rect{50, 100, 100, 50}, -m, -m)));
    auto full = arc(-135, 135);
    // From -135 to 135 the arc reaches into all four quadrants, so the extent may not leave out
    // any part of the box.
    EXPECT_TRUE(kit::containsRect(full->extendedBounds(), full->bounds()));
}

TEST_F(ArcTest, ValidityAndSmallOperations) {
    // The smallest radius accepted lies above 4 and no higher than 4.5. Equal start and end angles
    // are refused at any size tried here, since such an arc has no sweep.
    EXPECT_FALSE(arc(0, 90, false, 4)->isValid());
    EXPECT_TRUE(arc(0, 90, false, 4.5f)->isValid());
    EXPECT_FALSE(arc(30, 30)->isValid());
    EXPECT_FLOAT_EQ(Arc::getAngleForDeltaXDeltaY(0, 1), 90);
    EXPECT_FLOAT_EQ(Arc::getAngleForDeltaXDeltaY(-1, 0), 180);
    auto a = arc(0, 90);
    a->setRotation(30);
    // An arc takes no rotation: the call is accepted, but the value read back stays 0.
    EXPECT_EQ(a->rotation(), 0);
    auto other = arc(10, 20, false, 80);
    other->setG2Flags(other->g2Flags() & ~G2Flags::flipV);
    // The source differs in radius and flip as well as in angles. The receiver must keep its own
    // 50 and its vertical flip, because effects do not include the geometry.
    a->takeEffectsFrom(other.get());
    EXPECT_EQ(a->radius(), 50);
    EXPECT_TRUE(a->vFlip());
    // A null pointer stands for no value to apply, so the radius stays at 50.
    a->changeRadius(nullptr);
    a->changeStartAngle(nullptr);
    EXPECT_EQ(a->radius(), 50);
    const float r = 20;
    a->changeRadius(&r);
    // Changing the radius keeps the centre: with 20 about (100, 100) the box starts at 80 and is
    // 40 wide. drawRect has to follow bounds in the same step.
    EXPECT_EQ(a->bounds(), (kit::Rect{80, 80, 40, 40}));
    EXPECT_EQ(a->drawRect(), a->bounds());
}

TEST_F(ArcTest, KnobsAndTheirDrags) {
    auto a = arc(0, 90);
    a->select();
    // The knob codes are 3 for the centre, 1 for the start and 2 for the end, with -1 for a miss.
    // They are not the corner codes that lines use, and moveCornerToConstrain takes the same
    // numbers.
    EXPECT_EQ(a->checkIfKnobHit({100, 100}), 3);
    EXPECT_EQ(a->checkIfKnobHit({150, 100}), 1);  // the start, at 0 degrees
    EXPECT_EQ(a->checkIfKnobHit({100, 150}), 2);  // the end, at 90 degrees
    EXPECT_EQ(a->checkIfKnobHit({300, 300}), -1);
    // The end knob takes the angle to the mouse, snapped when constrained.
    EXPECT_EQ(a->moveCornerToConstrain(2, {100, 40}, false), 2);
    // The mouse is 60 straight below the centre, off the circle of radius 50. Its direction alone
    // sets the angle, and the radius is left as it was.
    EXPECT_FLOAT_EQ(a->endAngle(), -90);
    // The offset (50, 10) lies at about 11.3 degrees, and the nearest multiple of 15 is 15.
    a->moveCornerToConstrain(1, {150, 110}, true);
    EXPECT_FLOAT_EQ(a->startAngle(), 15);
    // The centre follows the mouse; the arc keeps passing through its middle point.
    auto b = arc(0, 90);
    // The middle of a sweep from 0 to 90 is at 45 degrees, given here in radians, which puts the
    // point near (135.36, 135.36).
    const kit::Point mid{100 + 50 * std::cos(0.785398f), 100 + 50 * std::sin(0.785398f)};
    b->moveCornerToConstrain(3, {90, 90}, false);
    EXPECT_EQ(b->bounds().origin.x + b->radius(), 90);
    // The new radius is the distance from the moved centre to the old middle point: 45.36 each way
    // gives about 64.1.
    EXPECT_NEAR(b->radius(), std::hypot(mid.x - 90, mid.y - 90), 1e-3);
    b->updateRadiusCenter(b->radius(), 90, 90);
    EXPECT_EQ(b->drawRect(), b->bounds());
}

// Alternate pressed after the knob was taken: the main window's current event snaps the
// angle; in another window it does not.
TEST_F(ArcTest, AlternateDuringAKnobDragSnaps) {
    kit::Application& application = kit::Application::shared();
    // The main window is shared by the whole process, so it is saved here and put back at the end.
    // The checks in between are EXPECTs, which do not leave the test before it is restored.
    kit::Window* saved = application.mainWindow();
    struct Case {
        bool canvasIsMain;
        float end;
    };
    // Both angles come from the release at (110, 130), not from the drag before it. The offset
    // (10, 30) lies at 71.565 degrees, which snaps to 75 when the canvas holds the main window and
    // stays as it is otherwise.
    for (const Case& c : {Case{true, 75}, Case{false, 71.565f}}) {
        application.setMainWindow(c.canvasIsMain ? canvas.window.get() : nullptr);
        auto a = arc(0, 90);
        a->select();
        event(EventType::LeftMouseDragged, {110, 140}, kit::AlternateKeyMask);
        event(EventType::LeftMouseUp, {110, 130}, kit::AlternateKeyMask);
        // The press carries no flags, so a snap can come only from Alternate on the later events.
        a->resizeByIn(down({100, 150}), 2, &canvas);
        EXPECT_NEAR(a->endAngle(), c.end, 1e-3) << c.canvasIsMain;
    }
    application.setMainWindow(saved);
}

// The two-stage gesture: press and drag out the radius and start, then press and sweep.
TEST_F(ArcTest, CreationGestures) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        kit::Point first, sweep;
        bool closed, arcn;
        float start, end;
    };
    // The angles are those of the first release and the last one about the press at (100, 100). In
    // the Alternate row (50, 8) lies at 9.1 degrees and snaps to 15, and (3, 50) lies at 86.6 and
    // snaps to 90. The clockwise row swaps the two points of the wedge.
    const Case cases[] = {
        {"wedge, counterclockwise", 0, {150, 100}, {100, 150}, true, false, 0, 90},
        {"shift: open", kit::ShiftKeyMask, {150, 100}, {100, 150}, false, false, 0, 90},
        {"clockwise", 0, {100, 150}, {150, 100}, true, true, 90, 0},
        {"alternate: 15 degrees", kit::AlternateKeyMask, {150, 108}, {103, 150}, true, false, 15, 90},
    };
    for (const Case& c : cases) {
        auto a = Graphic::newGraphic<Arc>();
        // The first release fixes the radius line. The second press at the same place starts the
        // sweep, which the last release ends, so this order must be kept.
        event(EventType::LeftMouseDragged, {120, 100}, c.flags);
        event(EventType::LeftMouseUp, c.first, c.flags);
        event(EventType::LeftMouseDown, c.first, c.flags);
        // The midpoint pushed out by (20, 20) lies near 45 degrees, between the two ends. It gives
        // the sweep a step through the short way round, counterclockwise from 0 to 90 or clockwise
        // from 90 to 0.
        const kit::Point between{(c.first.x + c.sweep.x) / 2 + 20, (c.first.y + c.sweep.y) / 2 + 20};
        event(EventType::LeftMouseDragged, between, c.flags);
        event(EventType::LeftMouseUp, c.sweep, c.flags);
        ASSERT_TRUE(a->createIn(down({100, 100}, c.flags), &canvas)) << c.name;
        EXPECT_EQ(a->closePath(), c.closed) << c.name;
        EXPECT_EQ(a->isArcn(), c.arcn) << c.name;
        EXPECT_NEAR(a->startAngle(), c.start, 1e-3) << c.name;
        EXPECT_NEAR(a->endAngle(), c.end, 1e-3) << c.name;
        EXPECT_TRUE(a->vFlip()) << c.name;
        EXPECT_EQ(a->bounds().origin.x + a->radius(), 100) << c.name;
        // Snapping turns the angle but leaves the length: the Alternate row keeps hypot(50, 8),
        // about 50.6, as its radius.
        EXPECT_NEAR(a->radius(), std::hypot(c.first.x - 100, c.first.y - 100), 1e-3) << c.name;
    }
    // A press in another window cancels the sweep; the press comes back to be handled there.
    auto other = kit::make<kit::Window>(kit::Rect(300, 0, 100, 100));
    auto a = Graphic::newGraphic<Arc>();
    event(EventType::LeftMouseUp, {150, 100});
    event(EventType::LeftMouseDown, {20, 20}, 0, other.get());
    EXPECT_FALSE(a->createIn(down({100, 100}), &canvas));
    // The foreign press must be back in the queue with its own window still attached, or that
    // window would lose the click.
    std::optional<kit::Event> back = canvas.window->nextEvent(kit::LeftMouseDownMask);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->window, other.get());
    // Too small: refused.
    auto tiny = Graphic::newGraphic<Arc>();
    // Both stages are completed, but the radius is only 3, so the finished arc is refused.
    event(EventType::LeftMouseUp, {103, 100});
    event(EventType::LeftMouseDown, {103, 100});
    event(EventType::LeftMouseUp, {100, 103});
    EXPECT_FALSE(tiny->createIn(down({100, 100}), &canvas));
}

// A document whose zoom accessory keeps what it is told to show.
struct Zoomer : ZoomAccessory {
    std::vector<std::string> shown;
    void setSelectedGraphicName(const std::string& name) override { shown.push_back(name); }
};
// The accessory is reached by two roads: creation finds it through the delegate of the canvas
// window, and knob drags through the main document. This one object can serve as both.
struct ZoomerDocument : kit::WindowDelegate, DocumentServices {
    Zoomer zoomer;
    std::string docName() const override { return "doc"; }
    ZoomAccessory* zoomAccessory() override { return &zoomer; }
};
struct MainDocumentApp : test::ZoomApp {
    // Not owned, and null until a test sets it. The document must outlive the time this object is
    // the shared one.
    DocumentServices* document = nullptr;
    DocumentServices* mainDocument() override { return document; }
};

TEST_F(ArcTest, TheZoomAccessoryFollowsTheGesture) {
    ZoomerDocument doc;
    auto a = arc(0, 90);
    a->talkToZoomerValueString(&doc.zoomer, 45, "Degrees");
    a->talkToZoomerValueString(&doc.zoomer, -10000, "Click & drag arc!");
    a->talkToZoomerValueString(&doc.zoomer, -7.4f, "Radius");
    a->talkToZoomerValueString(nullptr, 45, "Degrees");
    // The number is rounded to a whole one, signed and padded to three characters, so -7.4 shows
    // as " -7". The value -10000 leaves the number out and shows the text alone, and a call with
    // no accessory adds nothing.
    EXPECT_EQ(doc.zoomer.shown, (std::vector<std::string>{"+45 Degrees", "Click & drag arc!", " -7 Radius"}));

    // Creating: the angle of the radius line, the prompt, then the sweep.
    doc.zoomer.shown.clear();
    canvas.window->setDelegate(&doc);
    auto made = Graphic::newGraphic<Arc>();
    event(EventType::LeftMouseDragged, {120, 100});
    event(EventType::LeftMouseUp, {150, 100});
    event(EventType::LeftMouseDown, {150, 100});
    event(EventType::LeftMouseDragged, {130, 140});
    event(EventType::LeftMouseUp, {100, 150});
    ASSERT_TRUE(made->createIn(down({100, 100}), &canvas));
    canvas.window->setDelegate(nullptr);
    // Five events give three messages. The first drag shows the angle 0, the end of the first
    // stage shows the prompt, and the sweep drag to (130, 140) shows atan2(40, 30), about 53
    // degrees. The last release at 90 degrees shows nothing.
    ASSERT_EQ(doc.zoomer.shown.size(), 3u);
    EXPECT_EQ(doc.zoomer.shown[0], " +0 Degrees");
    EXPECT_EQ(doc.zoomer.shown[1], "Click & drag arc!");
    EXPECT_EQ(doc.zoomer.shown[2], "+53 Degrees");

    // Knob drags talk to the main window's accessory.
    MainDocumentApp main;
    main.document = &doc;
    AppServices::setShared(&main);
    doc.zoomer.shown.clear();
    a->moveCornerToConstrain(2, {100, 40}, false);
    a->moveCornerToConstrain(3, {90, 90}, false);
    // The fixture's services go back before the next ASSERT, which could otherwise leave the
    // shared pointer on a local object that is gone.
    AppServices::setShared(&app);
    ASSERT_EQ(doc.zoomer.shown.size(), 2u);
    EXPECT_EQ(doc.zoomer.shown[0], "-90 Degrees");
    // The number fills the first three characters. Cutting them off checks the label without
    // fixing the radius that the centre drag works out.
    EXPECT_EQ(doc.zoomer.shown[1].substr(3), " Radius");
}

TEST_F(ArcTest, OnScreenTheArcLiesInItsBox) {
    for (bool closed : {true, false}) {
        auto a = arc(0, 120);
        a->changeClosePath(closed);
        const kit::Rect ext = a->extendedBounds();
        // The picture reaches 60 beyond the extent on each side, so ink that strays has somewhere
        // to show. The ink count keeps a blank picture from passing.
        const test::Rendering r = test::render(*a, kit::insetRect(ext, -60, -60), true);
        EXPECT_GT(r.inkCount(), 50) << closed;
        EXPECT_FALSE(r.inkOutside(ext)) << closed;
    }
}

// Whichever way an arc turns and is flipped, past a half turn or a whole one, its ink lies
// within its extended bounds: the covered quadrants follow the sweep as drawn, and a
// closed narrow wedge's mitred centre is taken in.
TEST_F(ArcTest, EveryArcLiesInItsExtent) {
    const float angles[] = {-180, -100, 0, 12, 90, 170, 200, -200};
    const float w = 6;
    for (float s : angles)
        for (float e : angles) {
            // Equal angles make an invalid arc with no sweep, so the pair is skipped.
            if (s == e) continue;
            for (int arcn = 0; arcn < 2; ++arcn)
                for (int closed = 0; closed < 2; ++closed)
                    for (int flip = 0; flip < 4; ++flip) {
                        auto a = arc(s, e, arcn, 50);
                        a->changeClosePath(closed);
                        a->changeOutWidth(&w);
                        // The two low bits of flip are switches. flipV is set on a new arc, so bit
                        // 1 clears it, while bit 2 sets flipH; 0 leaves the usual state.
                        if (flip & 1) a->setG2Flags(a->g2Flags() ^ G2Flags::flipV);
                        if (flip & 2) a->setG2Flags(a->g2Flags() ^ G2Flags::flipH);
                        // Taken after the width, closing and flips are set, since each of them can
                        // change what the arc covers.
                        const kit::Rect ext = a->extendedBounds();
                        const test::Rendering r = test::render(*a, kit::insetRect(ext, -60, -60), true);
                        // An ASSERT ends the test at the first stray ink. With 56 pairs of angles
                        // and 16 variants of each, one mistake could otherwise give hundreds of
                        // failures.
                        ASSERT_FALSE(r.inkOutside(ext)) << s << " to " << e << (arcn ? " arcn" : "")
                                                        << (closed ? " closed" : "") << " flips " << flip;
                    }
        }
}

TEST_F(ArcTest, ArchiveRoundTripAndDamage) {
    auto a = arc(-30, 120, true, 40);
    a->changeClosePath(true);
    kit::Ref<kit::Object> o =
        kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(a.get()));
    // back points into the object that o holds, so o has to stay in place while back is read.
    auto* back = kit::cast<Arc>(o.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->startAngle(), -30);
    EXPECT_EQ(back->endAngle(), 120);
    EXPECT_EQ(back->radius(), 40);
    EXPECT_TRUE(back->isArcn());
    EXPECT_TRUE(back->closePath());
    EXPECT_TRUE(back->vFlip());
    EXPECT_EQ(back->bounds(), a->bounds());
    auto bad = arc(0, 90);
    bad->setStartAngle(std::nanf(""));
    try {
        kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(bad.get()));
        ADD_FAILURE() << "read";
    } catch (const kit::ArchiveError& e) {
        // An angle that is not a number must end in an ArchiveError whose text names the class, so
        // that a damaged document can be traced to the kind of graphic at fault.
        EXPECT_NE(std::string(e.what()).find("Arc"), std::string::npos) << e.what();
    }
}

TEST_F(ArcTest, PainterAndGhostscriptAgree) {
    struct Case {
        const char* name;
        float start, end;
        bool arcn, closed;
        int arrow;
    };
    // The rows come in pairs that use both directions. From 20, the ends 200 and -160 are the same
    // point, reached by a half turn either way. The open arcs run over the same 210 degrees from
    // opposite ends.
    const Case cases[] = {{"wedge", 20, 200, false, true, 0},
                          {"clockwise wedge", 20, -160, true, true, 0},
                          {"open arc with heads", -60, 150, false, false, 3},
                          {"open clockwise arc", 150, -60, true, false, 1}};
    for (const Case& c : cases) {
        auto a = arc(c.start, c.end, c.arcn, 60);
        a->changeClosePath(c.closed);
        a->setLineArrow(c.arrow);
        const float w = 3;
        a->changeOutWidth(&w);
        a->getReadyToDisplay();
        test::expectDrawnAlike(*a, c.name, 100);
    }
    // The sweep goes the right way on the page: a quarter from 0 to 90 counterclockwise
    // inks the upper right, clockwise everything else.
    for (bool arcn : {false, true}) {
        auto a = arc(0, 90, arcn, 60);
        a->changeClosePath(true);
        a->changeUseFill(true);
        a->deselect();
        const QImage img = test::renderPainter([&] { a->draw(kit::Rect()); });
        // Image rows count down from the top while page coordinates count up, so y is turned over.
        // Grey below 250 counts as ink, which lets almost white pixels pass as blank.
        auto inked = [&](int x, int y) { return qGray(img.pixel(x, test::kH - 1 - y)) < 250; };
        // (130, 130) and (70, 70) are both about 42 from the centre, well inside the radius of 60,
        // at 45 and 225 degrees. A filled quarter covers just the first, and the clockwise three
        // quarters just the second.
        EXPECT_EQ(inked(130, 130), !arcn) << arcn;
        EXPECT_EQ(inked(70, 70), arcn) << arcn;
    }
}

}  // namespace
}  // namespace pellum
