// The largest extent a document keeps: nudges, drags and resizes stop at it, so whatever
// the canvas leaves on a page reads back; a reader meeting a stored value a little past
// it brings the value back and says so once.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/changes/SelectorChange.h"
#include "model/Rectangle.h"
#include "paths/MBezier.h"
#include "paths/MCircle.h"
#include "paths/MRectangle.h"

namespace pellum {
namespace {

struct Extent : ::testing::Test {
    ChangeManager manager;
    kit::Ref<GraphicViewTamberDesign> page = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));

    Extent() { page->setChangeManager(&manager); }

    void place(const kit::Ref<Graphic>& g) {
        g->deselect();
        page->mutableGlist().push_front(g);
        page->deselectAll(page.get());
        g->select();
        page->getSelection();
    }
    static kit::Ref<Graphic> effectRectangle(kit::Rect r) {
        kit::Ref<MRectangle> g = Graphic::newGraphic<MRectangle>();
        g->setDrawRect(r);
        g->getReadyToDisplay();
        return g;
    }
    static kit::Ref<Graphic> plainRectangle(kit::Rect r) {
        auto g = Graphic::newGraphic<Rectangle>();
        g->setBounds(r);
        return g;
    }
    static kit::Ref<Graphic> bezier(kit::Rect r) {
        kit::Ref<MBezier> g = Graphic::newGraphic<MBezier>();
        g->setDrawRect({0, 0, r.size.width, r.size.height});
        g->getReadyToDisplay();
        kit::Point d{r.origin.x - g->bounds().origin.x, r.origin.y - g->bounds().origin.y};
        Graphic::ExactMoves exact;
        g->moveBy(&d);
        return g;
    }
    static kit::Ref<Graphic> reread(const Graphic* g) {
        kit::Unarchiver coder(kit::Archiver::archivedDataWithRootObject(g));
        kit::Ref<Graphic> back = coder.decodeObjectOfClass<Graphic>();
        EXPECT_EQ(coder.mendedCount(), 0);
        return back;
    }
};

void expectWithin(const Graphic* g) {
    const kit::Rect r = g->extentRect();
    EXPECT_LE(r.maxX(), kLargestExtent);
    EXPECT_GE(r.minX(), -kLargestExtent);
    EXPECT_LE(r.maxY(), kLargestExtent);
    EXPECT_GE(r.minY(), -kLargestExtent);
}

TEST_F(Extent, MovesAndSizesStopAtTheLargestExtentAndTheGraphicReadsBack) {
    using Make = kit::Ref<Graphic> (*)(kit::Rect);
    struct Maker {
        const char* name;
        Make make;
    } makers[] = {{"effect rectangle", &Extent::effectRectangle},
                  {"rectangle", &Extent::plainRectangle},
                  {"bezier", &Extent::bezier}};
    struct Edit {
        const char* name;
        std::function<void(Extent&)> run;
    } edits[] = {
        {"120 nudges right",
         [](Extent& t) {
             for (int i = 0; i < 120; ++i) {
                 t.page->moveRight();
                 t.page->moveGraphicsByAndDraw(t.page->pendingNudge(), true);
                 t.page->pendingNudge() = {0, 0};
             }
         }},
        {"a drag far left", [](Extent& t) { t.page->moveGraphicsByAndDraw({-3e7f, 0}, false); }},
        {"a drag up", [](Extent& t) { t.page->moveGraphicsByAndDraw({0, 5e6f}, false); }},
        {"a resize by 500", [](Extent& t) {
             kit::Point d{500, 500};
             t.page->graphicsPerformWith(&Graphic::changeSizeBy, static_cast<const kit::Point*>(&d));
         }},
        {"a width of 2e7", [](Extent& t) { t.page->selectedGraphic()->setWidthTo(2e7f); }},
    };
    for (const Maker& m : makers)
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(m.name) + ", " + e.name);
            page->mutableGlist().clear();
            kit::Ref<Graphic> g = m.make({9999900, 9000000, 60, 40});
            place(g);
            e.run(*this);
            expectWithin(g.get());
            kit::Ref<Graphic> back = reread(g.get());
            ASSERT_TRUE(back);
            EXPECT_EQ(back->bounds(), g->bounds());
        }
}

TEST_F(Extent, ATurnedPathGrowsOnlyAsFarAsTheExtentLets) {
    // A path keeps its turned box as its bounds, which grow by more than the size asked.
    for (const kit::Point d : {kit::Point{2e7f, 2e7f}, kit::Point{2e7f, 0}, kit::Point{0, 2e7f}}) {
        SCOPED_TRACE(std::to_string(d.x) + ", " + std::to_string(d.y));
        page->mutableGlist().clear();
        place(effectRectangle({-5000000, -3000000, 600, 40}));
        page->makeSpline(page.get());
        kit::Ref<Graphic> g(page->selectedGraphic());
        ASSERT_TRUE(g && g->className() == "MBezier");
        float angle = -82.4f;
        g->changeRotation(&angle);
        page->graphicsPerformWith(&Graphic::changeSizeBy, static_cast<const kit::Point*>(&d));
        expectWithin(g.get());
        EXPECT_GT(std::max(g->bounds().size.width, g->bounds().size.height), 1e5f) << "it still grew";
        ASSERT_TRUE(reread(g.get()));
    }
    // Within the extent it takes the size asked.
    page->mutableGlist().clear();
    place(effectRectangle({100, 100, 60, 40}));
    page->makeSpline(page.get());
    Graphic* g = page->selectedGraphic();
    float angle = 30;
    g->changeRotation(&angle);
    const kit::Size before = g->sizingState();
    const kit::Point d{50, 10};
    page->graphicsPerformWith(&Graphic::changeSizeBy, static_cast<const kit::Point*>(&d));
    EXPECT_NE(g->sizingState(), before);
}

// A long thin graphic near the edge of the extent: a turn that would put its corners past
// it is refused, one that keeps them inside is made; either way the graphic reads back.
TEST_F(Extent, TurnsStopAtTheLargestExtentAndTheGraphicReadsBack) {
    using Make = kit::Ref<Graphic> (*)(kit::Rect);
    struct Case {
        const char* what;
        Make make;
        kit::Rect r;
        float angle;
        bool turns;
    } cases[] = {
        {"effect rectangle far inside", effectRectangle, {-1250000, 0, 2500000, 10}, 90, true},
        {"effect rectangle near the top", effectRectangle, {7000000, 9900000, 2500000, 10}, 90, false},
        {"effect rectangle near the top, a small turn", effectRectangle, {7000000, 9900000, 2500000, 10}, 0.001f,
         true},
        {"plain rectangle near the top", plainRectangle, {7000000, 9900000, 2500000, 10}, 60, false},
        {"bezier far inside", bezier, {0, 0, 10, 2500000}, -45, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page->mutableGlist().clear();
        kit::Ref<Graphic> g = c.make(c.r);
        place(g);
        const float was = g->rotation();
        // As the Scale & Rotation pane turns the selection: one change of the rotation.
        auto change = kit::make<SelectorChange>(page.get(), "rotationPtr", "changeRotation:", 2, "Rotation");
        change->startChange();
        page->graphicsPerform([&](Graphic& x) {
            float a = c.angle;
            x.changeRotation(&a);
        });
        change->endChange();
        EXPECT_EQ(g->rotation(), c.turns ? c.angle : was);
        g->getReadyToDisplay();
        expectWithin(g.get());
        kit::Ref<Graphic> back = reread(g.get());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->rotation(), g->rotation());
        // The canvas's own rotation command is bounded alike.
        page->takeRotationValueFrom(c.angle);
        EXPECT_EQ(g->rotation(), c.turns ? c.angle : was);
        ASSERT_TRUE(reread(g.get()));
    }
}

TEST_F(Extent, AResizeThatCannotGrowAtTheExtentLeavesTheGraphicAsItWas) {
    // Turned, a rectangle of effects grows about its centre: sized back to the size it had,
    // it would not stand where it stood.
    for (const float angle : {0.0f, 30.0f, -82.4f}) {
        SCOPED_TRACE(angle);
        page->mutableGlist().clear();
        kit::Ref<Graphic> g = effectRectangle({100, 100, 178, 157});
        place(g);
        float a = angle, w = 11;
        g->changeRotation(&a);
        g->changeOutWidth(&w);
        g->changeUseShadow(true);
        g->getReadyToDisplay();  // drawn, as the window does after each edit
        page->moveGraphicsByAndDraw({-3e7f, 0}, false);
        g->getReadyToDisplay();
        const kit::Rect draw = static_cast<MRectangle*>(g.get())->drawRect(), bounds = g->bounds();
        const kit::Point d{-18, 63};
        page->graphicsPerformWith(&Graphic::changeSizeBy, static_cast<const kit::Point*>(&d));
        expectWithin(g.get());
        EXPECT_GE(static_cast<MRectangle*>(g.get())->drawRect().origin.x, draw.origin.x);
        EXPECT_GE(g->bounds().origin.x, bounds.origin.x);
        ASSERT_TRUE(reread(g.get()));
    }
}

TEST_F(Extent, MakeSplineMakesNoPathPastWhatADocumentHolds) {
    // A circle turned after being scaled far up in one direction: its own values read
    // back, but its path would lie far past the extent.
    auto circle = Graphic::newGraphic<MCircle>();
    circle->setDrawRect({0, 0, 1000, 10000});
    circle->getReadyToDisplay();
    circle->changeXscaleAndYscale(2336, 27866);
    float angle = 104.7f;
    circle->changeRotation(&angle);
    circle->getReadyToDisplay();
    place(circle);
    ASSERT_TRUE(reread(circle.get()));
    page->makeSpline(page.get());
    ASSERT_EQ(page->glist().size(), 1u);
    EXPECT_TRUE(reread(page->glist().front().get()));
    // Within the extent the circle becomes a path.
    page->mutableGlist().clear();
    place(effectRectangle({100, 100, 60, 40}));
    page->makeSpline(page.get());
    EXPECT_EQ(page->glist().front()->className(), "MBezier");
}

TEST_F(Extent, AMoveThatHasNothingLeftToDoRecordsNothing) {
    kit::Ref<Graphic> g = plainRectangle({kLargestExtent - 100, 0, 50, 40});
    place(g);
    page->moveGraphicsByAndDraw({100, 0}, true);
    const float stop = g->bounds().origin.x;
    EXPECT_GT(stop, kLargestExtent - 100);
    EXPECT_LE(stop + 50, kLargestExtent);
    manager.undoChange();
    page->moveGraphicsByAndDraw({100, 0}, true);
    EXPECT_EQ(g->bounds().origin.x, stop);
    manager.undoChange();
    manager.redoChange();
    page->moveGraphicsByAndDraw({10, 0}, true);
    EXPECT_EQ(g->bounds().origin.x, stop);
    manager.undoChange();
    EXPECT_EQ(g->bounds().origin.x, kLargestExtent - 100);
    EXPECT_FALSE(manager.canUndo());
    // The selection moves together: the other graphic stops where the first one does.
    kit::Ref<Graphic> h = plainRectangle({100, 100, 10, 10});
    h->deselect();
    page->mutableGlist().push_back(h);
    h->select();
    page->getSelection();
    page->moveGraphicsByAndDraw({-10, 5}, true);
    EXPECT_EQ(h->bounds().origin.x, 90);
    page->moveGraphicsByAndDraw({200, 0}, true);
    EXPECT_EQ(g->bounds().origin.x, stop);
    EXPECT_EQ(h->bounds().origin.x, 90 + (stop - (kLargestExtent - 110)));
}

TEST_F(Extent, AReaderBringsAValueALittlePastTheExtentBackAndSaysSoOnce) {
    // What an older build left after nudging: an effect rectangle past the extent.
    kit::Ref<MRectangle> g = Graphic::newGraphic<MRectangle>();
    g->setDrawRect({kLargestExtent + 100, 5, 60, 40});
    g->getReadyToDisplay();
    g->setBounds({kLargestExtent + 100, 5, 60, 40});
    testing::internal::CaptureStderr();
    kit::Unarchiver coder(kit::Archiver::archivedDataWithRootObject(g.get()));
    kit::Ref<Graphic> back = coder.decodeObjectOfClass<Graphic>();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(back);
    EXPECT_EQ(static_cast<MRectangle*>(back.get())->drawRect().origin.x, kLargestExtent);
    EXPECT_EQ(coder.mendedCount(), 1);
    EXPECT_NE(said.find("brought back"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;

    // Values no graphic could have are damage: the read fails.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        g->setBounds({bad, 5, 60, 40});
        EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(g.get())),
                     kit::ArchiveError);
    }

    // Line widths likewise, where they are read and where they are set.
    kit::Ref<Graphic> r = plainRectangle({0, 0, 10, 10});
    *r->lineWidthPtr() = 5e34f;
    EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(r.get())),
                 kit::ArchiveError);
    *r->lineWidthPtr() = 1.5f * kLargestExtent;  // as an older build could set it
    kit::Ref<Graphic> wide = kit::cast<Graphic>(
        kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(r.get())));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->lineWidth(), 1.5f * kLargestExtent);
    for (float w : {5e34f, std::numeric_limits<float>::quiet_NaN()}) {
        wide->setLineWidth(&w);
        EXPECT_EQ(wide->lineWidth(), kLargestLineWidth);
    }
}

}  // namespace
}  // namespace pellum
