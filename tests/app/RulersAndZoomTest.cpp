// The document window's rulers and zoom pop-up: the scroll view's layout around them, the
// units button, guides dragged out of the rulers, the View menu item, and the pop-up's
// custom zooms kept in "ExtraZooms".
#include <QComboBox>
#include <QLineEdit>

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "DocumentWindowFixture.h"
#include "app/ZoomMultiPageAccessory.h"
#include "platform/appkit/Alert.h"
#include "app/MainMenu.h"
#include "canvas/RulerView.h"
#include "canvas/changes/CreateGraphicsChange.h"
#include "canvas/TiledScrollView.h"
#include "canvas/WidgetView.h"
#include "canvas/ZoomScrollerAccessory.h"
#include "model/Rectangle.h"
#include "model/TextGraphic.h"
#include "paths/VXGraphic.h"
#include "app/AppVellix.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {
namespace {

struct Rulers : testing_support::DocumentWindowFixture {
    TiledScrollView* scroll() const { return doc->scrollView(); }
    void showBoth() {
        // hideRuler() is a toggle, so it is called only when a ruler is missing. With one ruler
        // shown it adds the other, so both starting states end with both.
        if (!scroll()->bothRulersAreVisible()) doc->hideRuler(doc.get());
        // A failed ASSERT in a helper leaves only the helper; the test that called it goes on.
        ASSERT_TRUE(scroll()->bothRulersAreVisible());
    }
    // A drag out of the ruler through window points, read by its tracking loop.
    void scriptedDrag(RulerView* ruler, kit::Point fromPage, kit::Point toPage) {
        kit::Window* w = doc->window();
        // Page points become window points here, since a null view stands for the window.
        auto win = [&](kit::Point p) { return canvas->hostView()->convertPointToView(p, nullptr); };
        // All events are queued before the press, because mouseDown() runs the tracking loop
        // itself and returns only after it has read the release.
        auto source = std::make_unique<kit::ScriptedEventSource>();
        for (int i = 1; i <= 3; ++i) {
            // Three equal steps, the last on the release point: a drag from x -10 to x 200 passes
            // 60, 130 and 200.
            kit::Point p{fromPage.x + (toPage.x - fromPage.x) * i / 3, fromPage.y + (toPage.y - fromPage.y) * i / 3};
            source->append(kit::Event::mouse(kit::EventType::LeftMouseDragged, win(p), 0.01 * i, 0, w));
        }
        source->append(kit::Event::mouse(kit::EventType::LeftMouseUp, win(toPage), 0.05, 0, w));
        w->setEventSource(std::move(source));
        ruler->mouseDown(kit::Event::mouse(kit::EventType::LeftMouseDown, win(fromPage), 0, 0, w, 1));
        // Takes the scripted source away, so later events reach the window in the ordinary way.
        w->setEventSource(nullptr);
    }
};

TEST_F(Rulers, ShowingBothTakesStripsOffTheContentAndPutsTheCornerBetweenThem) {
    const kit::Rect before = scroll()->contentView()->frame();
    EXPECT_FALSE(scroll()->eitherRulerIsVisible());
    showBoth();
    const kit::Rect after = scroll()->contentView()->frame();
    // Each ruler takes a strip 19 points thick, the vertical one at the left and the horizontal
    // one at the top. The left edge therefore moves by 19 while the lower edge stays.
    EXPECT_EQ(after.size.width, before.size.width - 19);
    EXPECT_EQ(after.size.height, before.size.height - 19);
    EXPECT_EQ(after.minX(), before.minX() + 19);
    EXPECT_EQ(after.minY(), before.minY());  // the strip is taken at the top
    const kit::Rect corner = scroll()->cornerView()->frame();
    EXPECT_EQ(corner.size.width, 19);
    EXPECT_EQ(corner.size.height, 18);
    EXPECT_EQ(corner.minX(), 0);
    EXPECT_EQ(scroll()->cornerView()->superview(), scroll());
    // Both rulers run the page's length; the horizontal one with its lead-in.
    const kit::Size page = canvas->hostView()->frame().size;
    // The 19 extra points are the lead-in over the vertical ruler's strip, so the horizontal
    // ruler's zero still stands at the page's left edge.
    EXPECT_EQ(scroll()->horizontalRuler()->frame().size.width, page.width + 19);
    EXPECT_EQ(scroll()->verticalRuler()->frame().size.height, page.height);
    EXPECT_TRUE(scroll()->verticalRuler()->flipped());
    EXPECT_FALSE(scroll()->horizontalRuler()->flipped());
    // Hiding gives the room back.
    doc->hideRuler(doc.get());
    EXPECT_FALSE(scroll()->eitherRulerIsVisible());
    // The whole frame is compared, so a strip given back at the wrong side would show even if the
    // size were right.
    EXPECT_EQ(scroll()->contentView()->frame(), before);
    EXPECT_EQ(scroll()->cornerView()->superview(), nullptr);
}

TEST_F(Rulers, TheCornerStaysDrawnWhenTheRulersRedraw) {
    showBoth();
    // Draws everything once, so that the corner is in the window's picture before the rulers
    // redraw next to it.
    doc->window()->display();
    scroll()->cornerViewAction();  // both rulers redraw in the new units
    scroll()->horizontalRuler()->redraw();
    const QImage& backing = doc->window()->backingImage();
    // The backing image is in pixels and the views are in points; every coordinate is multiplied
    // by this before a pixel is read.
    const double k = doc->window()->backingScale();
    const kit::Rect corner = scroll()->cornerView()->convertRectToView(scroll()->cornerView()->bounds(), nullptr);
    // The picture's upright stroke: 2 points wide, 4 points in from the left, down its middle.
    const kit::Point mid{corner.minX() + 4.5f, corner.minY() + corner.size.height / 2};
    // Window y runs upward and image rows run downward, so the row is measured from the top: with
    // a content height of 700, y 690 and a scale of 2 it is (700 - 690) * 2 = 20.
    const QRgb p = backing.pixel(int(mid.x * k), int((doc->window()->contentSize().height - mid.y) * k));
    // Gray runs from 0 for black to 255 for white, so below 60 means the dark stroke is still
    // there and no ruler has painted over it.
    EXPECT_LT(qGray(p), 60);
}

TEST_F(Rulers, OneRulerAtATime) {
    // The frame for a content size counts the shown rulers only.
    EXPECT_TRUE(scroll()->showRulerIsHorizontal(true, false));
    // The same request again changes nothing and says so by returning false.
    EXPECT_FALSE(scroll()->showRulerIsHorizontal(true, false));
    kit::Size s = scroll()->frameSizeForContentSizeWithRulers({100, 100});
    kit::Size plain = TiledScrollView::frameSizeForContentSize({100, 100});
    // The second argument chose the vertical ruler, so only the width grows by 19; the height is
    // that of a frame without rulers.
    EXPECT_EQ(s.width, plain.width + 19);
    EXPECT_EQ(s.height, plain.height);
    // Toggling with one shown shows the other and keeps the first.
    RulerView* vertical = scroll()->verticalRuler();
    scroll()->showHideRulers();
    EXPECT_TRUE(scroll()->bothRulersAreVisible());
    // The same object as before: showing the missing ruler must not rebuild the one already there,
    // or pointers held to it would go stale.
    EXPECT_EQ(scroll()->verticalRuler(), vertical);
    // With both shown, the toggle hides both. From one ruler it therefore takes two calls to reach
    // none.
    scroll()->showHideRulers();
    EXPECT_FALSE(scroll()->eitherRulerIsVisible());
}

TEST_F(Rulers, NoRulerClassShowsNothingAndABadOriginIsRefused) {
    scroll()->setRulerClass(nullptr);
    // Without a class there is nothing to make a ruler from, so the request reports no change and
    // leaves the layout alone.
    EXPECT_FALSE(scroll()->showRulerIsHorizontal(true, true));
    EXPECT_FALSE(scroll()->eitherRulerIsVisible());
    scroll()->setRulerOrigin(5);
    // The value 5 is turned down without a word, and the origin still reads 2.
    EXPECT_EQ(scroll()->rulerOrigin(), 2);
}

TEST_F(Rulers, TheRulersScrollWithThePageAlongTheirOwnAxis) {
    // Enlarged first, so that the page has room to scroll in both directions.
    canvas->setZoom(2.0f);
    showBoth();
    const kit::Point h0 = scroll()->horizontalRuler()->frame().origin, v0 = scroll()->verticalRuler()->frame().origin;
    scroll()->scrollBy(100, 50);
    const kit::Point h1 = scroll()->horizontalRuler()->frame().origin, v1 = scroll()->verticalRuler()->frame().origin;
    // Scrolling by (100, 50) moves the horizontal ruler 100 to the left and the vertical one 50
    // up. Neither moves across its own strip, or it would slide off its edge of the window.
    EXPECT_EQ(h1.x, h0.x - 100);
    EXPECT_EQ(h1.y, h0.y);
    EXPECT_EQ(v1.y, v0.y + 50);
    EXPECT_EQ(v1.x, v0.x);
}

TEST_F(Rulers, TheCornerCyclesTheUnitsOfRulersAndPage) {
    showBoth();
    // The starting unit is read and not assumed, since it may differ from one setup to another.
    const int start = canvas->units();
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        scroll()->cornerViewAction();
        seen.push_back(canvas->units());
        // Page and rulers must agree after every single step, not only once the round is complete.
        EXPECT_EQ(scroll()->horizontalRuler()->metric(), canvas->units());
        EXPECT_EQ(scroll()->verticalRuler()->metric(), canvas->units());
    }
    // Four units in a ring: from a start of 1 the clicks give 2, 3, 0 and 1 again.
    EXPECT_EQ(seen, (std::vector<int>{(start + 1) % 4, (start + 2) % 4, (start + 3) % 4, start}));
}

TEST_F(Rulers, ZoomingDoublesTheRulersAndSelectsItsItem) {
    showBoth();
    // The lead-in is taken off first, because it keeps its 19 points at every zoom: a page 600
    // wide has a ruler of 619, and at 200% one of 1219, which is not twice 619.
    const float h = scroll()->horizontalRuler()->frame().size.width - 19;
    const float v = scroll()->verticalRuler()->frame().size.height;
    canvas->setZoom(2.0f);
    EXPECT_EQ(scroll()->horizontalRuler()->frame().size.width - 19, 2 * h);
    EXPECT_EQ(scroll()->verticalRuler()->frame().size.height, 2 * v);
    EXPECT_EQ(scroll()->horizontalRuler()->zoom(), 2.0f);
    // Nobody touched the pop-up; setting the canvas zoom has to select the matching item by
    // itself.
    EXPECT_EQ(scroll()->zoomAccessory()->selectedTitle(), "200%");
}

TEST_F(Rulers, AGuideDraggedOutComesWhereTheMouseIsReleasedInsideThePage) {
    showBoth();
    const kit::Rect page = canvas->bounds();
    struct Case {
        bool vertical;
        kit::Point release;
        bool made;
    };
    const Case cases[] = {
        {true, {200, 300}, true},
        {true, {-4, 300}, false},               // left of the page, though within its height
        {true, {page.size.width + 4, 300}, false},
        {false, {200, 410}, true},
        {false, {200, page.size.height + 3}, false},  // above the page, though within its width
        {false, {200, -2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.vertical ? "vertical " : "horizontal ") << c.release.x << "," << c.release.y);
        // Counted afresh for each case, since guides made by earlier cases stay on the page.
        const std::size_t n = canvas->guideList().size();
        RulerView* ruler = c.vertical ? scroll()->verticalRuler() : scroll()->horizontalRuler();
        // The press lies 8 points outside the visible page, to the left for the vertical ruler and
        // above for the horizontal one, which is within the 19-point strip.
        kit::Point from = c.vertical ? kit::Point{vis.minX() - 8, 300} : kit::Point{200, vis.maxY() + 8};
        scriptedDrag(ruler, from, c.release);
        ASSERT_EQ(canvas->guideList().size(), n + (c.made ? 1 : 0));
        if (c.made) {
            // A new guide is added at the end of the list, so the last entry is the one just
            // dragged out.
            Guide* g = canvas->guideList().back().get();
            EXPECT_EQ(g->isVertical(), c.vertical);
            // A vertical guide is placed by its x and a horizontal one by its y. Half a point of
            // slack allows for the conversion to window points and back.
            EXPECT_NEAR(g->location(), c.vertical ? c.release.x : c.release.y, 0.5);
        }
    }
}

TEST_F(Rulers, APostedDragMakesAGuideThatANewRectangleSnapsTo) {
    showBoth();
    // Out of the horizontal ruler above the page's top, down to y 500.
    kit::Point from{300, vis.maxY() + 9}, to{300, 500};
    drag(from, to, 4);
    ASSERT_EQ(canvas->guideList().size(), 1u);
    EXPECT_NEAR(canvas->guideList().front()->location(), 500, 0.5);
    // Chooses the rectangle as the tool, so the next drag on the page draws one.
    AppVellix::shared()->setCurrentGraphic(&Rectangle::classObject());
    // The drag starts at y 504, 4 points from the guide at 500. The lower edge has to be drawn to
    // 500; without snapping it would stay at 504.
    drag({100, 504}, {180, 560});
    ASSERT_EQ(canvas->glist().size(), 1u);
    EXPECT_NEAR(canvas->glist().front()->bounds().minY(), 500, 0.5);
}

TEST_F(Rulers, TheMarksFollowTheMouseAndGoAtAPageSwitch) {
    showBoth();
    doc->window()->makeKeyAndOrderFront();
    // A precondition, checked so that a window that failed to become main is not mistaken for
    // marks that do not follow the mouse.
    ASSERT_TRUE(doc->window()->isMainWindow());
    kit::Point at = canvas->hostView()->convertPointToView({200, 300}, nullptr);
    canvas->hostView()->mouseMoved(kit::Event::mouse(kit::EventType::MouseMoved, at, 0, 0, doc->window()));
    RulerView* h = scroll()->horizontalRuler();
    RulerView* v = scroll()->verticalRuler();
    ASSERT_TRUE(h->positionShown());
    ASSERT_TRUE(v->positionShown());
    // Ruler positions include each ruler's own offset: x 200 is at 219 behind the 19-point
    // lead-in, and y 300 is at 299 on the vertical ruler.
    EXPECT_EQ(h->lastLowPosition(), 200 + 19);
    EXPECT_EQ(v->lastLowPosition(), 300 - 1);
    // The new page becomes the current one, and a mark left from the old page would point at a
    // place where the mouse has not been.
    doc->addPage();
    EXPECT_FALSE(h->positionShown());
    EXPECT_FALSE(v->positionShown());
}

TEST_F(Rulers, TheViewMenuItemNamesWhatItWillDo) {
    kit::MenuItem item("Show Ruler", "hideRuler:");
    // Validation rewrites the title from the present state, so it has to run again after each
    // toggle before the title is read.
    doc->validateMenuItem(&item);
    EXPECT_EQ(item.title(), "Show Ruler");
    // No target is given, so the action has to find its way to the document by itself, as it does
    // from the menu.
    EXPECT_TRUE(kit::Application::shared().sendAction("hideRuler:", nullptr, &item));
    EXPECT_TRUE(scroll()->bothRulersAreVisible());
    doc->validateMenuItem(&item);
    EXPECT_EQ(item.title(), "Hide Ruler");
}

// Opening and ending an edit in place leaves the page's rulers as they were.
TEST_F(Rulers, EndingATextEditKeepsTheRulersAsTheyAre) {
    auto t = kit::make<TextGraphic>();
    t->init();
    const std::string rtf = "{\\rtf1 words}";
    t->doInitFromData(&rtf);
    t->setBounds({50, 600, 200, 20});
    canvas->insertGraphic(t.get());
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "rulers shown" : "rulers hidden");
        // The toggle is used only when the present state differs from the wanted one; a call
        // without this test would turn the second round back.
        if (scroll()->eitherRulerIsVisible() != shown) doc->hideRuler(nullptr);
        ASSERT_EQ(scroll()->eitherRulerIsVisible(), shown);
        // Has to succeed, since with no edit open the clearEditor() below would have nothing to
        // end and the test would pass for no reason.
        ASSERT_TRUE(t->editIn(canvas));
        doc->clearEditor();
        EXPECT_FALSE(t->isEditing());
        EXPECT_EQ(scroll()->eitherRulerIsVisible(), shown);
    }
}

// Stands outside the Rulers fixture because the default must be set before the document is made; a
// document from the fixture would already be open.
TEST(RulersAtStart, StartWithRulersShowsThemInEveryNewDocument) {
    DefaultsTB::sharedInstance();
    kit::Ref<AppVellix> app;
    // Made only if no application object exists yet, and held until the end of the test so that
    // the document has one throughout.
    if (!AppVellix::shared()) app = kit::make<AppVellix>();
    kit::UserDefaults::standardUserDefaults().setBoolForKey(true, "StartWithRulers");
    kit::Ref<DocumentVellix> doc = DocumentVellix::newDocument();
    // Removed before the first ASSERT, so that a failure cannot leave the default set for the
    // tests that follow.
    kit::UserDefaults::standardUserDefaults().removeObjectForKey("StartWithRulers");
    ASSERT_TRUE(doc && doc->scrollView());
    EXPECT_TRUE(doc->scrollView()->bothRulersAreVisible());
    // Without these events the window would not report plain mouse movement, and the marks on the
    // rulers would have nothing to follow.
    EXPECT_TRUE(doc->window()->acceptsMouseMovedEvents());
    doc->closeWindowNow();
}

// ---- The zoom pop-up --------------------------------------------------------------------------

struct ZoomPopup : testing_support::DocumentWindowFixture {
    // The stored zooms go first and the fixture is set up after, because a pop-up reads them when
    // it is made.
    void SetUp() override {
        kit::UserDefaults::standardUserDefaults().removeObjectForKey("ExtraZooms");
        DocumentWindowFixture::SetUp();
    }
    // The hook goes first, since it refers to variables of the finished test. The stored zooms go
    // last, so that whatever closing the document does cannot leave some behind.
    void TearDown() override {
        kit::Application::shared().setModalTestHook({});
        DocumentWindowFixture::TearDown();
        kit::UserDefaults::standardUserDefaults().removeObjectForKey("ExtraZooms");
    }
    ZoomScrollerAccessory* popup() const { return doc->scrollView()->zoomAccessory(); }
    std::vector<std::string> extra() const {
        return kit::UserDefaults::standardUserDefaults().stringArrayForKey("ExtraZooms");
    }
    // Answers the custom panel with the text: OK, or Cancel with an empty text.
    int answerPanelWith(const std::string& text, bool ok = true) {
        int runs = 0;
        kit::Application::shared().setModalTestHook([&, text, ok](kit::Window*) {
            ++runs;
            popup()->scaleField()->setText(QString::fromStdString(text));
            if (ok) popup()->ok();
            else popup()->cancel();
        });
        return runs;
    }
};

TEST_F(ZoomPopup, ACanvasZoomGetsItsItemInOrderAndIsKeptOnce) {
    canvas->setZoom(1.35f);
    // Kept for comparison further down, where choosing the same zoom again must leave the list
    // exactly as it is.
    std::vector<std::string> t = popup()->titles();
    auto at = std::find(t.begin(), t.end(), "135%");
    // Must stop the test if the item is missing, because the lines below read its neighbors
    // through this position.
    ASSERT_NE(at, t.end());
    EXPECT_EQ(*(at - 1), "125%");
    EXPECT_EQ(*(at + 1), "150%");
    EXPECT_EQ(popup()->selectedTitle(), "135%");
    // The default holds the bare number; the percent sign is added only for the item's title.
    EXPECT_EQ(extra(), std::vector<std::string>{"135"});
    canvas->setZoom(1.0f);
    // 135% has its item by now, so neither the list nor the default may gain a second one.
    canvas->setZoom(1.35f);
    EXPECT_EQ(popup()->titles(), t);
    EXPECT_EQ(extra(), std::vector<std::string>{"135"});
    // A third of the size rounds to 33 percent.
    canvas->setZoom(0.333f);
    EXPECT_EQ(popup()->selectedTitle(), "33%");
    EXPECT_EQ(popup()->titles().front(), "25%");
    // 0.333 makes 33.3 percent, shown as 33 and sorted in by value between 25% and 50%.
    EXPECT_EQ(popup()->titles()[1], "33%");
    // "Set..." is no percentage and stays last, whatever is inserted before it.
    EXPECT_EQ(popup()->titles().back(), "Set...");
}

TEST_F(ZoomPopup, ANewPopUpReadsTheCustomZoomsAndSkipsDamagedOnes) {
    // Of these eight only 77 and 310 add items. 150 is one of the standard zooms already, and the
    // others are dropped: no number, not above zero, trailing letters, or too large.
    kit::UserDefaults::standardUserDefaults().setStringArrayForKey({"77", "x", "-5", "0", "150", "12abc", "99999", "310"},
                                                                  "ExtraZooms");
    // The document's own pop-up was made before the default was written, so a new one is needed to
    // see it read.
    kit::Ref<ZoomScrollerAccessory> fresh = ZoomScrollerAccessory::newForView(doc->scrollView());
    std::vector<std::string> t = fresh->titles();
    EXPECT_EQ(t, (std::vector<std::string>{"25%", "50%", "75%", "77%", "100%", "125%", "150%", "200%", "300%", "310%",
                                           "400%", "800%", "Set..."}));
    EXPECT_EQ(fresh->selectedTitle(), "100%");
    // Something other than an array counts as none.
    kit::UserDefaults::standardUserDefaults().setStringForKey("", "ExtraZooms");
    // Eleven is the ten standard percentages and "Set...".
    EXPECT_EQ(ZoomScrollerAccessory::newForView(doc->scrollView())->titles().size(), 11u);
}

TEST_F(ZoomPopup, ChoosingAnItemZoomsThePage) {
    QComboBox* box = popup()->zoomPopup();
    box->setCurrentIndex(box->findText("300%"));
    // Choosing the index only moves the selection; this call is what applies it to the page, as a
    // user's choice would.
    popup()->zoomFromPopUp();
    EXPECT_FLOAT_EQ(canvas->zoom(), 3.0f);
    // Stepping: in from 300 goes to 400, out twice to 200.
    popup()->zoomIn();
    // Stepping follows the items of the list and not a fixed factor: 300% goes to 400%, then back
    // through 300% to 200%.
    EXPECT_FLOAT_EQ(canvas->zoom(), 4.0f);
    popup()->zoomOut();
    popup()->zoomOut();
    EXPECT_FLOAT_EQ(canvas->zoom(), 2.0f);
}

TEST_F(ZoomPopup, SteppingPastEitherEndAsksForACustomZoom) {
    QComboBox* box = popup()->zoomPopup();
    int runs = 0;
    kit::Application::shared().setModalTestHook([&](kit::Window*) {
        ++runs;
        popup()->cancel();
    });
    // The last item is "Set...", so the one before it is the largest zoom. A step in from there
    // lands on "Set..." and opens the panel.
    box->setCurrentIndex(box->count() - 2);
    popup()->zoomIn();
    box->setCurrentIndex(0);
    // Nothing comes before the smallest zoom, so a step out also asks for a custom one.
    popup()->zoomOut();
    EXPECT_EQ(runs, 2);
    // Cancel leaves the zoom and shows its item again.
    EXPECT_FLOAT_EQ(canvas->zoom(), 1.0f);
    // The box stood at its first item while the page stayed at 100%, so cancelling must select the
    // item anew from the page's zoom.
    EXPECT_EQ(popup()->selectedTitle(), "100%");
}

TEST_F(ZoomPopup, TheCustomPanelTakesPositivePercentagesOnly) {
    struct Case {
        const char* typed;
        bool seventyFive;
        float zoom;
        const char* item;  // the item it adds, or none
    };
    const Case cases[] = {
        {"40", true, 0.4f, "40%"},
        {"40", false, 1.0f, nullptr},  // without "75%" nothing below 100 is taken
        {"260", true, 2.6f, "260%"},
        {"0", true, 1.0f, nullptr},
        {"-50", true, 1.0f, nullptr},
        {"abc", true, 1.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared before the document is made; otherwise the new pop-up would already list the 40%
        // or 260% stored by an earlier case and the counts below would be off.
        kit::UserDefaults::standardUserDefaults().removeObjectForKey("ExtraZooms");
        kit::Ref<DocumentVellix> d = DocumentVellix::newDocument();
        ZoomScrollerAccessory* p = d->scrollView()->zoomAccessory();
        // Comes before the items are counted, so that the missing "75%" is not taken for a change
        // made by the panel.
        if (!c.seventyFive) p->removeSeventyFive();
        const std::size_t items = p->titles().size();
        // The hook answers in place of a user while the panel runs. It refers to this round's
        // pop-up and case, so each round installs its own.
        kit::Application::shared().setModalTestHook([&](kit::Window*) {
            p->scaleField()->setText(c.typed);
            p->ok();
        });
        p->runCustomZoomPanel();
        EXPECT_FLOAT_EQ(d->canvas()->zoom(), c.zoom);
        // A zoom that is taken adds exactly one item and one stored number. A refused one adds
        // neither and leaves 100% selected, so a failed entry does not come back in later pop-ups.
        if (c.item) {
            EXPECT_EQ(p->selectedTitle(), c.item);
            EXPECT_EQ(p->titles().size(), items + 1);
            EXPECT_EQ(extra().size(), 1u);
        } else {
            EXPECT_EQ(p->titles().size(), items);
            EXPECT_TRUE(extra().empty());
            EXPECT_EQ(p->selectedTitle(), "100%");
        }
        d->closeWindowNow();
    }
}

TEST_F(ZoomPopup, ResettingForgetsTheCustomZoomsForNewPopUps) {
    canvas->setZoom(1.35f);
    ASSERT_FALSE(extra().empty());
    popup()->removeDwites();
    EXPECT_TRUE(extra().empty());
    EXPECT_EQ(popup()->selectedTitle(), "135%");  // the open pop-up keeps its items
    // Only the stored list was emptied, so a pop-up made from now on is back to the eleven
    // standard items.
    EXPECT_EQ(ZoomScrollerAccessory::newForView(doc->scrollView())->titles().size(), 11u);
}

}  // namespace
}  // namespace pellum

namespace pellum {
namespace {

// ---- The page strip ---------------------------------------------------------------------------

struct PageStrip : testing_support::DocumentWindowFixture {
    // Null when the scroll view carries a plain zoom pop-up without page controls, which is why
    // some tests check it before use.
    ZoomMultiPageAccessory* strip() const {
        return dynamic_cast<ZoomMultiPageAccessory*>(doc->scrollView()->zoomAccessory());
    }
    // A test's hook may refer to its local variables, which are gone by now, so it has to be
    // removed before the fixture closes the document.
    void TearDown() override {
        kit::setAlertHook({});
        DocumentWindowFixture::TearDown();
    }
    // Typing takes two steps: setting the text alone switches nothing, and goDirectlyToPage() then
    // reads the field.
    void type(const std::string& text) {
        strip()->pageNumberField()->setText(QString::fromStdString(text));
        strip()->goDirectlyToPage();
    }
};

TEST_F(PageStrip, TheNameFieldFollowsTheSelection) {
    ASSERT_NE(strip(), nullptr);
    auto r = Graphic::newGraphic<Rectangle>();
    r->setBounds({100, 100, 50, 40});
    canvas->insertGraphic(r.get());
    canvas->selectGraphic(r.get());
    // In this first part the update is asked for by hand; further down the commands have to do it
    // themselves.
    canvas->updateInspector();
    EXPECT_EQ(strip()->graphicNameField()->text().toStdString(), r->graphicName());
    canvas->deselectAll(nullptr);
    canvas->updateInspector();
    EXPECT_EQ(strip()->graphicNameField()->text(), "Nothing Selected");
    // Select All, Deselect All from the menu and Delete update what shows the selection
    // by themselves.
    canvas->selectAll(nullptr);
    EXPECT_EQ(strip()->graphicNameField()->text().toStdString(), r->graphicName());
    // The action below has no target and is looked up from the active window, so the window is
    // brought to the front first.
    doc->window()->makeKeyAndOrderFront();
    ASSERT_TRUE(kit::Application::shared().sendAction("deselectAll:", nullptr, nullptr));
    EXPECT_EQ(strip()->graphicNameField()->text(), "Nothing Selected");
    canvas->selectAll(nullptr);
    canvas->delete_(nullptr);
    EXPECT_EQ(strip()->graphicNameField()->text(), "Nothing Selected");

    // Undo and Redo of any kind of step, and a page change, name what they leave selected.
    auto made = Graphic::newGraphic<Rectangle>();
    made->setBounds({300, 100, 50, 40});
    {
        // The inner block ends the bracket, and so the recorded step, before undoChange() is
        // called further down.
        auto c = CreateGraphicsChange::make(canvas, made.get());
        ChangeBracket b(c.get());
        made->select();
        canvas->insertGraphicWithDeselectOthers(made.get());
    }
    canvas->updateInspector();
    EXPECT_EQ(strip()->graphicNameField()->text().toStdString(), made->graphicName());
    // Undo takes the new rectangle off the page, so nothing is left to name; Redo brings it back
    // selected.
    doc->undoChange();
    EXPECT_EQ(strip()->graphicNameField()->text(), "Nothing Selected");
    doc->redoChange();
    EXPECT_EQ(strip()->graphicNameField()->text().toStdString(), made->graphicName());
    doc->addPage();
    EXPECT_EQ(strip()->graphicNameField()->text(), "Nothing Selected");
    // Each page keeps its own selection: the added page had none, and page 1 still has the redone
    // rectangle selected.
    doc->setCurrentPageNumber(1);
    EXPECT_EQ(strip()->graphicNameField()->text().toStdString(), made->graphicName());
}

// Ending the typing of a new Super Text selects it: the name field says so at once.
TEST_F(PageStrip, TheNameFieldNamesASuperTextWhenItsTypingEnds) {
    AppVellix::shared()->setCurrentGraphic(&VXGraphic::classObject());
    // Start and end are the same point, which makes this a click; it opens a new text for typing.
    drag(page(100, 100), page(100, 100), 1);
    ASSERT_EQ(canvas->glist().size(), 1u);
    auto* g = kit::cast<VXGraphic>(canvas->glist().front().get());
    ASSERT_TRUE(g && g->fieldEditorInUse());
    g->fieldEditorInUse()->insertText("Super");
    // Reports the end of typing directly, with the same editor the text was typed into.
    g->textDidEndEditing(g->fieldEditorInUse());
    // The application object outlives this test, so the tool is put back before the checks that
    // could end the test.
    AppVellix::shared()->setCurrentGraphic(nullptr);
    ASSERT_TRUE(g->isSelected());
    EXPECT_EQ(strip()->graphicNameField()->text().toStdString(), g->graphicName());
}

TEST_F(PageStrip, TheArrowsFollowThePageAndItsCount) {
    ASSERT_NE(strip(), nullptr);
    // On a single page there is no way to go, so both arrows are off; at the last of several only
    // the next arrow is.
    EXPECT_FALSE(strip()->previousButton()->isEnabled());
    EXPECT_FALSE(strip()->nextButton()->isEnabled());
    EXPECT_EQ(strip()->pageNumberField()->text(), "1");
    doc->addPage();
    // Adding a page also moves to it, so the field now reads 2 of 2.
    EXPECT_EQ(strip()->pageNumberField()->text(), "2");
    EXPECT_TRUE(strip()->previousButton()->isEnabled());
    EXPECT_FALSE(strip()->nextButton()->isEnabled());
    strip()->decrementPage();
    EXPECT_EQ(doc->currentPageNumber(), 1);
    EXPECT_TRUE(strip()->nextButton()->isEnabled());
    // Only the end of the text is compared, since the count stands last in it.
    EXPECT_TRUE(strip()->totalPagesField()->text().endsWith("2"));
    strip()->incrementPage();
    EXPECT_EQ(doc->currentPageNumber(), 2);
}

TEST_F(PageStrip, ATypedPageIsShownAndMissingOnesAreOffered) {
    doc->addPages(3);
    // One page at the start and three more; the numbers asked for below are reckoned from these 4.
    ASSERT_EQ(doc->numberPages(), 4);
    doc->goToPage(2);
    // Numbers below 1 lead to page 1 and raise no question. Page 2 is shown beforehand, so the
    // first round really has to move.
    for (const char* low : {"0", "-3"}) {
        type(low);
        EXPECT_EQ(doc->currentPageNumber(), 1) << low;
    }
    std::vector<kit::AlertRequest> asked;
    // Add is the default button and Duplicate the alternate one, which leaves the third for
    // Cancel. The hook reads this variable when asked, so the later change takes effect.
    int answer = kit::AlertOtherReturn;
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        asked.push_back(r);
        return answer;
    });
    type("7");  // Cancel: nothing made, the shown number back
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Page Range");
    // The question gives the number of missing pages: 7 wanted less 4 present is 3.
    EXPECT_EQ(asked[0].message, "There is no page 7 - add or duplicate 3 extra pages?");
    EXPECT_EQ(asked[0].defaultButton, "Add");
    EXPECT_EQ(asked[0].alternateButton, "Duplicate");
    EXPECT_EQ(doc->numberPages(), 4);
    EXPECT_EQ(strip()->pageNumberField()->text(), "1");
    answer = kit::AlertDefaultReturn;
    type("7");
    EXPECT_EQ(doc->numberPages(), 7);
    // The document goes to the first of the added pages, 5, and not to the typed 7, and the field
    // follows.
    EXPECT_EQ(doc->currentPageNumber(), 5);
    EXPECT_EQ(strip()->pageNumberField()->text(), "5");
    EXPECT_TRUE(strip()->totalPagesField()->text().endsWith("7"));
    // One undoable switch for a page in range.
    type("3");
    EXPECT_EQ(undoTitle(), "Undo Page Change");
}

TEST_F(PageStrip, LeavingTheFieldWithTabDoesNotSwitch) {
    doc->addPages(2);
    // Adding pages may leave another page in front, so the start is set by hand.
    doc->goToPage(1);
    QLineEdit* field = strip()->pageNumberField();
    field->setText("3");
    // Tab leaves the field with its text but does not switch. The 3 is still there, and only
    // Return then goes to that page.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(doc->currentPageNumber(), 1);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(doc->currentPageNumber(), 3);
}

}  // namespace
}  // namespace pellum
