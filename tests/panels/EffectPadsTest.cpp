// The drag pads of the effect panes under scripted presses, drags and releases: the value
// each position gives, the pane's fields following while nothing is recorded, one change
// at the release, the Ctrl-click resets, and the pictures.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>

#include "InspectorFixture.h"
#include "app/DefaultsPL.h"
#include "panels/FieldFormat.h"
#include "panels/FillInspector.h"
#include "panels/FillOffsetView.h"
#include "panels/MultipleInspector.h"
#include "panels/MultipleView.h"
#include "panels/ShadowInspector.h"
#include "panels/ShadowView.h"
#include "panels/SkewInspector.h"
#include "panels/SkewView.h"
#include "paths/MRectangle.h"

namespace pellum {
namespace {

using test::InspectorPage;

// Pad points have the origin at the lower left.
void send(QWidget* pad, QEvent::Type type, float px, float py, Qt::KeyboardModifiers mods = {}) {
    // Qt counts y downwards from the top edge, so the pad's y is flipped here: on a pad 100 high,
    // py = 30 is sent at 70. A negative py lands below the bottom edge, which the highlight test
    // uses.
    const QPointF at(px, pad->height() - py);
    // Qt tells the button that caused an event from the buttons held during it. A move has no
    // causing button but keeps the left one held, and a release names the left button while
    // holding none; a handler that looks at either sees what a real mouse would send.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, pad->mapToGlobal(at), button, held, mods);
    QApplication::sendEvent(pad, &e);
}

// Two rectangles are put on the page so that the tests can see one pad gesture reach both
// graphics: they read one term from a and another from b. The defaults are set up before the first
// rectangle is made.
struct EffectPads : InspectorPage {
    MetaGraphic* a = nullptr;
    MetaGraphic* b = nullptr;
    EffectPads() {
        DefaultsPL::initialize();
        c->setGraphicView(&view());
        a = static_cast<MetaGraphic*>(put(Graphic::newGraphic<MRectangle>()));
        b = static_cast<MetaGraphic*>(put(Graphic::newGraphic<MRectangle>()));
    }
    template <class P>
    P* shown(InspectorGV* pane) {
        c->loadInspector(pane);
        return dynamic_cast<P*>(pane);
    }
    int done() const { return page.manager.numberOfDoneChanges(); }
    // A press at the first point, drags through the rest, the release at the last; after
    // each drag the check runs (nothing may be recorded while dragging).
    void drag(QWidget* pad, const std::vector<kit::Point>& points, const std::function<void(kit::Point)>& each = {}) {
        const int before = done();
        send(pad, QEvent::MouseButtonPress, points.front().x, points.front().y);
        // With a single point the loop does not run, so the press and the release fall on the same
        // spot, and that plain click must still record exactly one change.
        for (std::size_t i = 1; i < points.size(); ++i) {
            send(pad, QEvent::MouseMove, points[i].x, points[i].y);
            EXPECT_EQ(done(), before) << "recorded while dragging";
            if (each) each(points[i]);
        }
        send(pad, QEvent::MouseButtonRelease, points.back().x, points.back().y);
        EXPECT_EQ(done(), before + 1) << "one change at the release";
    }
};

TEST_F(EffectPads, ShadowPad) {
    auto* s = shown<ShadowInspector>(c->shadow());
    ShadowView* pad = s->shadowView();
    const float cx = pad->width() / 2.0f, cy = pad->height() / 2.0f;
    // A click without a drag reports the value under the click, the y term never 0.
    drag(pad, {{cx + 30, cy}});
    // The pad's origin is its centre and 30 pixels make one unit, with x running against the
    // mouse: 30 to the right gives -1. The click is level with the centre, so y would be 0 and
    // comes out as 0.01.
    EXPECT_FLOAT_EQ(a->shadX(), -1);
    EXPECT_FLOAT_EQ(a->shadY(), 0.01f);
    EXPECT_FLOAT_EQ(b->shadY(), 0.01f);
    EXPECT_NE(page.undoTitle().find(operationTitle("Shadow")), std::string::npos);
    // Dragging the sun: the fields follow, the release records where it ended.
    drag(pad, {{cx, cy}, {cx - 15, cy + 30}, {cx - 30, cy - 45}}, [&](kit::Point p) {
        // The x field shows one decimal, so the expected value is rounded to tenths: 15 left of
        // the centre gives 0.5 and 30 left gives 1.
        EXPECT_FLOAT_EQ(fieldFloat(s->xOffsetText()), std::round((cx - p.x) / 30 * 10) / 10);
        EXPECT_TRUE(pad->isTracking());
    });
    EXPECT_FALSE(pad->isTracking());
    // The last point is 30 left of the centre and 45 below it, hence 30/30 = 1 and 45/30 = 1.5.
    // The point in between, above the centre, must leave no trace in the graphics.
    EXPECT_FLOAT_EQ(a->shadX(), 1);
    EXPECT_FLOAT_EQ(a->shadY(), 1.5f);
    EXPECT_FLOAT_EQ(pad->xShear(), 1);
    page.manager.undoChange();
    // Undoing the drag goes back to the -1 of the first click, not to the rectangle's starting
    // shadow, so the two gestures are separate changes.
    EXPECT_FLOAT_EQ(a->shadX(), -1);
    // Ctrl-click puts (0, -1) back, as one change.
    const int before = done();
    // The spot is well away from the centre: read as a position, x would be about -1.67, so a
    // result of 0 can come from the reset alone.
    send(pad, QEvent::MouseButtonPress, cx + 50, cy + 10, Qt::ControlModifier);
    send(pad, QEvent::MouseButtonRelease, cx + 50, cy + 10, Qt::ControlModifier);
    EXPECT_EQ(done(), before + 1);
    EXPECT_FLOAT_EQ(a->shadX(), 0);
    EXPECT_FLOAT_EQ(a->shadY(), -1);
    EXPECT_FLOAT_EQ(pad->yShear(), -1);
    EXPECT_EQ(s->yOffsetText()->text(), "-1");
}

TEST_F(EffectPads, SkewPad) {
    auto* k = shown<SkewInspector>(c->skew());
    SkewView* pad = k->skewView();
    const float cx = pad->width() / 2.0f, cy = pad->height() / 2.0f;
    drag(pad, {{cx, cy}, {cx + 15, cy + 30}});
    // The skew pad uses the same 30 pixels to a unit, but both axes run with the mouse: 15 right
    // and 30 up give 0.5 and 1.
    EXPECT_FLOAT_EQ(a->xShear(), 0.5f);
    EXPECT_FLOAT_EQ(b->yShear(), 1);
    drag(pad, {{cx, cy}, {cx - 30, cy}});
    EXPECT_FLOAT_EQ(a->xShear(), -1);
    // A drag that ends level with the centre gives 0.01 for y here too, in place of 0.
    EXPECT_FLOAT_EQ(a->yShear(), 0.01f);
    const int before = done();
    send(pad, QEvent::MouseButtonPress, cx + 5, cy + 5, Qt::ControlModifier);
    send(pad, QEvent::MouseButtonRelease, cx + 5, cy + 5, Qt::ControlModifier);
    EXPECT_EQ(done(), before + 1);
    EXPECT_NE(page.undoTitle().find(operationTitle("Skew")), std::string::npos);
    // The skew resets to (0, 1), where the shadow resets to (0, -1). Tracked as a position, the
    // press 5 pixels off the centre would have given about 0.17 for both terms.
    EXPECT_FLOAT_EQ(a->xShear(), 0);
    EXPECT_FLOAT_EQ(a->yShear(), 1);
    EXPECT_EQ(k->xOffsetText()->text(), "0.0");
}

TEST_F(EffectPads, OffsetPadGivesWholePoints) {
    auto* m = shown<MultipleInspector>(c->multiple());
    MultipleView* pad = m->multipleView();
    const float cx = pad->width() / 2.0f, cy = pad->height() / 2.0f;
    // 7 points right of the centre is 2 (7/3 rounded), 8 points is 3.
    struct Step {
        float dx, dy, x, y;
    };
    // Three pixels make one point, rounded to the nearest whole one on both sides of 0: -4 is
    // -1.33 and gives -1, -5 is -1.67 and gives -2, while 1 pixel gives 0 and 2 pixels give 1.
    const Step steps[] = {{7, 0, 2, 0}, {8, -8, 3, -3}, {-4, 1, -1, 0}, {-5, 2, -2, 1}};
    std::vector<kit::Point> path{{cx, cy}};
    for (const Step& s : steps) path.push_back({cx + s.dx, cy + s.dy});
    std::size_t i = 0;
    drag(pad, path, [&](kit::Point) {
        // The path starts with the centre, which is the press and gets no check, so the first call
        // belongs to steps[0]. The index has already moved on when the messages print it, so they
        // count from 1.
        const Step& s = steps[i++];
        EXPECT_FLOAT_EQ(fieldFloat(m->xOffsetText()), s.x) << i;
        EXPECT_FLOAT_EQ(fieldFloat(m->yOffsetText()), s.y) << i;
    });
    EXPECT_NE(page.undoTitle().find(operationTitle("Multiple Offset")), std::string::npos);
    EXPECT_FLOAT_EQ(a->deltaX(), -2);
    EXPECT_FLOAT_EQ(b->deltaY(), 1);
    // Ctrl has no meaning here: it tracks like any press.
    send(pad, QEvent::MouseButtonPress, cx + 9, cy, Qt::ControlModifier);
    send(pad, QEvent::MouseButtonRelease, cx + 9, cy, Qt::ControlModifier);
    // The 9 pixels are read as 9/3 = 3 points; a reset of the kind the shadow and skew pads make
    // would not give 3.
    EXPECT_FLOAT_EQ(a->deltaX(), 3);
}

TEST_F(EffectPads, HighlightPadFollowsPastItsEdges) {
    auto* f = shown<FillInspector>(c->fillObj());
    FillOffsetView* pad = f->fillOffsetView();
    f->hideShowOffsetView(true);
    const float w = pad->width(), h = pad->height();
    // The last point lies half a width past the right edge and half a height below the bottom, to
    // show that the pad does not clamp: the highlight is a share of the pad's size, here 1.5
    // across and -0.5 up.
    drag(pad, {{w / 2, h / 2}, {w * 0.75f, h / 4}, {w * 1.5f, -h / 2}}, [&](kit::Point p) {
        EXPECT_FLOAT_EQ(pad->point().x, p.x / w);  // the point follows; nobody is told
    });
    EXPECT_GT(a->fillOffset()->x, 1);
    EXPECT_LT(b->fillOffset()->y, 0);
    EXPECT_NE(page.undoTitle().find(operationTitle("Fill Highlight")), std::string::npos);
    page.manager.undoChange();
    // Nothing else has changed a's highlight, so one undo must bring back what a newly made
    // rectangle has.
    EXPECT_FLOAT_EQ(a->fillOffset()->x, Graphic::newGraphic<MRectangle>()->fillOffset()->x);
}

// ---- Pictures -------------------------------------------------------------------------------

// Pixels within a step of 24 in every channel, at most 1% of them off.
void expectPicture(QWidget* pad, const char* name) {
    const QImage actual = pad->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString ref = QString(PELLUM_TEST_DATA) + "/effect_pads/" + name + ".png";
    // A reference that is missing or cannot be read gives a null image of size 0 by 0. The sizes
    // then differ, no pixel is compared, and the check fails with a count of 0 while the actual
    // picture is still saved.
    const QImage expected = QImage(ref).convertToFormat(QImage::Format_RGB32);
    int off = 0;
    if (expected.size() == actual.size()) {
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x) {
                const QRgb p = actual.pixel(x, y), q = expected.pixel(x, y);
                // One channel out of line is enough to count the pixel: a difference of 24 passes,
                // 25 counts.
                if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24 ||
                    std::abs(qBlue(p) - qBlue(q)) > 24)
                    ++off;
            }
    }
    // The division drops the remainder, so a pad of 9,950 pixels may have 99 of them off, not
    // 99.5.
    const bool same = expected.size() == actual.size() && off <= actual.width() * actual.height() / 100;
    if (!same) {
        // QImage::save does not create folders, so without this step a first failing run would
        // leave no picture to look at.
        QDir().mkpath(QString(PELLUM_BINARY_DIR) + "/tests/effect_pads");
        actual.save(QString(PELLUM_BINARY_DIR) + "/tests/effect_pads/" + name + ".png");
    }
    EXPECT_TRUE(same) << name << ": " << off << " pixels differ; the actual picture is in the build's tests/effect_pads";
}

TEST_F(EffectPads, Pictures) {
    auto* s = shown<ShadowInspector>(c->shadow());
    // The pictures are taken from values set straight on the pads, with no mouse events, so a
    // failure here concerns the drawing and not the tracking.
    s->shadowView()->setShear(1, -1);
    expectPicture(s->shadowView(), "shadow");
    auto* k = shown<SkewInspector>(c->skew());
    k->skewView()->setShear(0.5f, 1);
    expectPicture(k->skewView(), "skew");
    auto* m = shown<MultipleInspector>(c->multiple());
    m->multipleView()->setOffset(10, -6);
    expectPicture(m->multipleView(), "multiple");
    auto* f = shown<FillInspector>(c->fillObj());
    f->fillOffsetView()->setPoint({0.3f, 0.2f});
    expectPicture(f->fillOffsetView(), "highlight");
}

}  // namespace
}  // namespace pellum
