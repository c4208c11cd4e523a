// The document canvas's page-wide extras: stray graphics, the layer last chosen, fitting
// large graphics, and the selection's name.
#include <gtest/gtest.h>

#include "CanvasFixture.h"
#include "app/DefaultsTB.h"
#include "canvas/GraphicViewVellix.h"
#include "model/DefaultsAccess.h"
#include "model/Group.h"
#include "model/Layer.h"
#include "model/Rectangle.h"
#include "paths/MLine.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {
namespace {

// Deselected, so that a page's selection holds only what a test selects itself.
kit::Ref<Graphic> rect(float x, float y, float w, float h) {
    auto g = kit::make<Rectangle>();
    g->init();
    g->setBounds({x, y, w, h});
    g->deselect();
    return g;
}

// Alerts are answered at once with the default button and kept for checking. The hook captures
// this fixture, so the destructor has to take it away before the fixture is gone.
struct PageExtras : ::testing::Test {
    ChangeManager manager;
    kit::Ref<GraphicViewVellix> page = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 612, 792));
    std::vector<kit::AlertRequest> alerts;

    PageExtras() {
        DefaultsTB::sharedInstance();
        page->setChangeManager(&manager);
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return int(kit::AlertDefaultReturn);
        });
    }
    ~PageExtras() override {
        kit::setAlertHook(nullptr);
        // The defaults are shared by the whole process, so a value left here would reach the tests
        // that run afterwards.
        kit::UserDefaults::standardUserDefaults().removeObjectForKey("ScaleImages");
    }
    // Goes straight into the page's list, at the back. This adds no undo entry, and the lists
    // expected below are simply in the order of the add() calls.
    void add(const kit::Ref<Graphic>& g) { page->mutableGlist().push_back(g); }
    // The change manager writes the menu item's title into t, which names the step that would be
    // undone.
    std::string undoTitle() const {
        std::string t;
        manager.validateMenuItem("undoChange:", t);
        return t;
    }
};

TEST_F(PageExtras, StrayGraphicsByTheirBounds) {
    auto line = kit::make<MLine>();
    line->init();
    line->setBounds({10, 10, 100, 0.5f});
    auto flatLine = kit::make<MLine>();
    flatLine->init();
    // The page is 792 high, so this line has no height and only touches the page's border. It
    // still counts as being on the page.
    flatLine->setBounds({0, 792, 100, 0});  // lying on the top edge
    struct Case {
        const char* what;
        kit::Ref<Graphic> graphic;
        bool stray;
    };
    // Size alone does not decide: 100 by 0.5 is stray as a rectangle but not as a line. Position
    // counts only when nothing is left on the page: x 700 is past the width of 612 and -60 + 50
    // ends below 0, while 600 to 650 still crosses the edge.
    const Case cases[] = {
        {"a dot", rect(10, 10, 1, 1), true},
        {"a thin rectangle", rect(10, 10, 100, 0.5f), true},
        {"a thin line", line, false},
        {"a flat line on the edge", flatLine, false},
        {"off the page", rect(700, 10, 50, 50), true},
        {"below the page", rect(10, -60, 50, 50), true},
        {"partly on the page", rect(600, 10, 50, 50), false},
        {"an ordinary rectangle", rect(10, 10, 50, 50), false},
    };
    for (const Case& c : cases) EXPECT_EQ(page->isGremlin(c.graphic.get()), c.stray) << c.what;
}

TEST_F(PageExtras, RemoveStrayGraphicsIsOneUndoableStep) {
    auto keep = rect(100, 100, 100, 100), dot = rect(300, 300, 1, 1), far = rect(900, 100, 10, 10);
    auto big = rect(10, 500, 100, 100), small = rect(400, 700, 1, 1);
    kit::Ref<Graphic> group = makeGroupOfList(GraphicList{big, small}, page->getBBoxOfArray(GraphicList{big, small}));
    auto lonely = rect(50, 50, 0.5f, 0.5f);
    // The group is given bounds of 20 by 20, large enough to stay by itself. It goes only because
    // its single member is stray and nothing would be left in it.
    kit::Ref<Graphic> emptied = makeGroupOfList(GraphicList{lonely}, kit::Rect(40, 40, 20, 20));
    for (auto& g : {keep, dot, group, far, emptied}) {
        g->deselect();
        add(g);
    }
    // One selected graphic will be removed and one will stay, so the check of the selection covers
    // both outcomes.
    dot->select();
    keep->select();
    page->getSelection();

    // The dot, the far one, the small member, the lonely member and its emptied group.
    EXPECT_EQ(page->removeGremlins(), 5);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Stray Graphics Removed");
    EXPECT_EQ(alerts[0].message, "5 stray graphics were removed");
    EXPECT_EQ(page->glist(), (GraphicList{keep, group}));
    EXPECT_EQ(page->selectedGraphics(), GraphicList{keep});  // removed graphics leave the selection
    EXPECT_FALSE(dot->isSelected());
    EXPECT_EQ(group->subGraphics(), (std::vector<kit::Ref<Graphic>>{big}));
    EXPECT_EQ(undoTitle(), "Undo Remove Stray Graphics");

    manager.undoChange();
    // Removed graphics return to their old positions in the list, not to its end. Members return
    // to their groups as well.
    EXPECT_EQ(page->glist(), (GraphicList{keep, dot, group, far, emptied}));
    EXPECT_EQ(group->subGraphics(), (std::vector<kit::Ref<Graphic>>{big, small}));
    EXPECT_EQ(emptied->subGraphics(), (std::vector<kit::Ref<Graphic>>{lonely}));
    manager.redoChange();
    EXPECT_EQ(page->glist(), (GraphicList{keep, group}));
    EXPECT_EQ(group->subGraphics(), (std::vector<kit::Ref<Graphic>>{big}));

    // Nothing left to remove: the other alert, and no entry in the undo list.
    manager.reset();
    // Forgets the alert of the first run, so that the count below is that of the second run alone.
    alerts.clear();
    EXPECT_EQ(page->removeGremlins(), 0);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Stray Graphics");
    EXPECT_EQ(alerts[0].message, "No stray graphics were removed");
    EXPECT_EQ(manager.numberOfDoneChanges(), 0);
}

// A member's place on the page decides, not its place inside the group.
TEST_F(PageExtras, GroupMembersAreJudgedWhereTheyAreOnThePage) {
    // The page is 612 wide, so b, at 650 to 750, is off it from the start. Both a and c begin on
    // the page.
    auto a = rect(0, 0, 100, 100), b = rect(650, 0, 100, 100), c = rect(300, 300, 50, 50);
    kit::Ref<Graphic> wide = makeGroupOfList(GraphicList{a, c}, page->getBBoxOfArray(GraphicList{a, c}));
    kit::Point by{250, 0};
    wide->moveBy(&by);  // c now lies at 550..600, still on the page
    add(wide);
    // This group spans 500 to 750 and so crosses the page's edge, which keeps the group itself.
    // Measured from the group's left side b would start at 150 and wrongly seem to be on the page.
    kit::Ref<Graphic> half = makeGroupOfList(GraphicList{rect(500, 0, 50, 50), b}, kit::Rect(500, 0, 250, 100));
    add(half);
    EXPECT_EQ(page->removeGremlins(), 1);  // only b, off the page's right edge
    EXPECT_EQ(wide->subGraphics().size(), 2u);
    EXPECT_EQ(half->subGraphics().size(), 1u);
}

TEST_F(PageExtras, LastLayerSelected) {
    page->layerListMade();
    page->addLayerWith("Top", {});
    // In spite of its name, nextLayerNumber() gives the number of the layer just added.
    const int top = page->nextLayerNumber();
    auto a = rect(0, 0, 10, 10), b = rect(20, 0, 10, 10);
    add(a);
    add(b);
    page->setLastLayerSelected(42);  // no such layer
    EXPECT_EQ(page->lastLayerSelected(), 0);
    page->setLastLayerSelected(top);
    EXPECT_EQ(page->getLastLayerSelected(), top);  // nothing selected: the stored one
    // a is now in the new layer and b still in layer 0, so the selection made next spans two
    // layers.
    a->setLayerNumber(top);
    a->select();
    b->select();
    page->getSelection();
    page->setLastLayerSelected(0);
    EXPECT_EQ(page->getLastLayerSelected(), -2);  // two layers: nothing stored
    EXPECT_EQ(page->lastLayerSelected(), 0);
    EXPECT_EQ(page->getLastLayerSelectedFromScratch(), 0);
    b->setLayerNumber(top);
    // Set back to 0 first, so that finding top afterwards can only come from updateInspector().
    page->setLastLayerSelected(0);
    page->updateInspector();  // the selection's one layer is stored for the layers panel
    EXPECT_EQ(page->lastLayerSelected(), top);
}

// ScaleImages 2 scales without asking, 1 keeps the size without asking, and 0 asks. The graphic is
// 1224 wide, twice the page, so fitting it halves both sides to 612 by 306. Cancel returns false
// and leaves the size as it was.
TEST_F(PageExtras, LargeGraphicsFitThePageAsScaleImagesSays) {
    struct Case {
        int scaleImages;
        int button;  // answered to the question, when it is asked
        bool placed;
        kit::Size size;
        std::size_t questions;
    };
    const Case cases[] = {
        {2, 0, true, {612, 306}, 0},
        {1, 0, true, {1224, 612}, 0},
        {0, kit::AlertDefaultReturn, true, {612, 306}, 1},
        {0, kit::AlertAlternateReturn, true, {1224, 612}, 1},
        {0, kit::AlertOtherReturn, false, {1224, 612}, 1},
    };
    for (const Case& c : cases) {
        // Names the failing case by one number: the setting times ten plus the button.
        SCOPED_TRACE(c.scaleImages * 10 + c.button);
        TBWriteDefaultIntValue("ScaleImages", c.scaleImages);
        std::size_t asked = 0;
        // Replaces the fixture's hook and refers to this round's variables, so it must not be
        // called after the round ends. The next round sets a new one, and the destructor clears
        // the last.
        kit::setAlertHook([&](const kit::AlertRequest& r) {
            ++asked;
            EXPECT_EQ(r.title, "Load Image");
            EXPECT_EQ(r.message, "The image is too large to fit. Scale it to fit?");
            EXPECT_EQ(r.otherButton, "Cancel");
            return c.button;
        });
        auto g = rect(0, 0, 1224, 612);
        EXPECT_EQ(page->scaleGraphicAsNeeded(g.get()), c.placed);
        EXPECT_EQ(g->bounds().size, c.size);
        EXPECT_EQ(asked, c.questions);
    }
}

TEST_F(PageExtras, TheSelectionIsNamedForTheZoomAccessory) {
    std::string shown;
    // The hook is shared by all pages and refers to the local string shown, so it has to be
    // cleared before the test returns.
    GraphicViewVellix::selectionNameHook() = [&](GraphicViewVellix*, const std::string& name) { shown = name; };
    auto a = rect(0, 0, 10, 10), b = rect(20, 0, 10, 10);
    auto line = kit::make<MLine>();
    line->init();
    line->deselect();
    // The loop's list needs one element type, so the line is converted to a reference to Graphic
    // by hand.
    for (kit::Ref<Graphic> g : {a, b, kit::Ref<Graphic>(line)}) add(g);
    page->updateInspector();
    EXPECT_EQ(shown, "Nothing Selected");
    a->select();
    page->getSelection();
    page->updateInspector();
    EXPECT_EQ(shown, a->graphicName());
    b->select();
    page->getSelection();
    page->updateInspector();
    // One graphic is shown by its graphicName(), several of the same kind by their common title(),
    // and a mixture by a fixed text.
    EXPECT_EQ(shown, a->title());
    line->select();
    page->getSelection();
    page->updateInspector();
    EXPECT_EQ(shown, "Multiple Selection");
    // Undo and redo name what they leave selected.
    page->deselectAll(page.get());
    a->select();
    page->getSelection();
    page->boxGroup(nullptr);
    page->updateInspector();
    const std::string grouped = shown;
    // If the group had the same name as the rectangle, the checks after undo and redo could not
    // tell the two apart.
    ASSERT_NE(grouped, a->graphicName());
    // No updateInspector() call follows here: undoing and redoing must report the new name
    // themselves.
    manager.undoChange();
    EXPECT_EQ(shown, a->graphicName());
    manager.redoChange();
    EXPECT_EQ(shown, grouped);
    GraphicViewVellix::selectionNameHook() = nullptr;
}

}  // namespace
}  // namespace pellum
