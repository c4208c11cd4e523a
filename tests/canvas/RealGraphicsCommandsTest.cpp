// The group and path commands with the program's own graphic classes, each one Undo step.
#include <gtest/gtest.h>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/BoxGroup.h"
#include "platform/foundation/Array.h"
#include "model/ClipGroup.h"
#include "model/Group.h"
#include "model/Rectangle.h"
#include "paths/MBezier.h"
#include "paths/MRectangle.h"

namespace pellum {
namespace {

// Runs the page's commands on real graphics and checks both the result and what Undo and Redo make
// of it. The fixture puts two rectangles on a page tied to a change manager; a test selects
// graphics, calls a command, then steps the manager back or forward. Results are compared as
// graphics in the list or as the bytes of the saved page. A derived fixture adds fractional
// positions and an uncached effect rectangle for the byte comparisons, and one test covers the
// background picture.
struct RealGraphicsCommands : ::testing::Test {
    // Declared before the page, which is given its address, and so destroyed after it.
    ChangeManager manager;
    kit::Ref<GraphicViewTamberDesign> page = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
    kit::Ref<Graphic> a = rect({100, 100, 50, 40}), b = rect({300, 200, 30, 60});

    RealGraphicsCommands() {
        page->setChangeManager(&manager);
        // Each push goes to the front, so b is added first to leave a at index 0 and b at index 1.
        page->mutableGlist().push_front(b);
        page->mutableGlist().push_front(a);
    }
    static kit::Ref<Graphic> rect(kit::Rect r) {
        auto g = Graphic::newGraphic<Rectangle>();
        g->setBounds(r);
        g->deselect();
        return g;
    }
    // The flags are set on the graphics themselves, so getSelection has to follow for the page to
    // gather them. What was selected before is dropped first.
    void select(std::initializer_list<Graphic*> which) {
        page->deselectAll(page.get());
        for (Graphic* g : which) g->select();
        page->getSelection();
    }
    void selectBoth() { select({a.get(), b.get()}); }
    // The saved form of the page, with nothing selected: what an Undo must give back.
    kit::Bytes savedPage() const {
        auto list = kit::Array::array();
        std::vector<Graphic*> selected;
        for (const auto& g : page->glist()) {
            list->addObject(g);
            if (g->isSelected()) selected.push_back(g.get());
            // Selection is cleared before archiving so that it cannot make two otherwise equal
            // pages differ. It is put back afterwards, which lets a test call this between
            // selecting and running a command.
            g->deselect();
        }
        kit::Bytes data = kit::Archiver::archivedDataWithRootObject(list.get());
        for (Graphic* g : selected) g->select();
        return data;
    }
};

using Command = void (GraphicViewTamberDesign::*)(const void*);
struct GroupCase {
    const char* name;
    Command command;
    const char* className;
    bool maskBounds;  // a mask group takes the front member's bounds
};

TEST_F(RealGraphicsCommands, GroupKindsMakeTheirClassAndUndoRestoresThePage) {
    const GroupCase cases[] = {
        {"group", &GraphicViewTamberDesign::group, "Group", false},
        {"box group", &GraphicViewTamberDesign::boxGroup, "BoxGroup", false},
        {"mask group", &GraphicViewTamberDesign::clipGroup, "ClipGroup", true},
    };
    // The cases share one page, so each Undo must bring back both rectangles for the next case to
    // start from.
    for (const GroupCase& c : cases) {
        selectBoth();
        (page.get()->*c.command)(page.get());
        ASSERT_EQ(page->glist().size(), 1u) << c.name;
        Graphic* made = page->glist().front().get();
        EXPECT_EQ(made->className(), c.className) << c.name;
        EXPECT_EQ(made->subGraphics().size(), 2u) << c.name;
        const kit::Rect m = made->bounds();
        // A mask group has exactly the bounds of a, the front member. The other kinds must reach
        // around both members, from 100, 100 to 330, 260, and may be larger.
        if (c.maskBounds)
            EXPECT_EQ(m, (kit::Rect{100, 100, 50, 40})) << c.name;
        else
            EXPECT_TRUE(m.minX() <= 100 && m.minY() <= 100 && m.maxX() >= 330 && m.maxY() >= 260) << c.name;
        manager.undoChange();
        ASSERT_EQ(page->glist().size(), 2u) << c.name;
        // Pointers are compared, so Undo has to bring back the same objects and not copies.
        EXPECT_EQ(page->glist()[0].get(), a.get()) << c.name;
        EXPECT_EQ(page->glist()[1].get(), b.get()) << c.name;
        EXPECT_EQ(a->bounds(), (kit::Rect{100, 100, 50, 40})) << c.name;
    }
}

TEST_F(RealGraphicsCommands, UngroupPutsTheMembersBackInPlace) {
    selectBoth();
    page->group(page.get());
    ASSERT_EQ(page->glist().size(), 1u);
    page->ungroup(page.get());
    ASSERT_EQ(page->glist().size(), 2u);
    EXPECT_EQ(page->glist()[0]->bounds(), (kit::Rect{100, 100, 50, 40}));
    EXPECT_EQ(page->glist()[1]->bounds(), (kit::Rect{300, 200, 30, 60}));
    // Takes back the ungrouping alone; the grouping before it is a step of its own, so the group
    // is there again.
    manager.undoChange();
    ASSERT_EQ(page->glist().size(), 1u);
    EXPECT_EQ(page->glist().front()->className(), "Group");
}

TEST_F(RealGraphicsCommands, RedoOfUngroupCachesTheMembersAgain) {
    // Effect shapes are cached on the page and not inside a group.
    DefaultsTB::sharedInstance();
    page->mutableGlist().clear();
    kit::Ref<Graphic> shapes[2];
    for (int i = 0; i < 2; ++i) {
        auto m = Graphic::newGraphic<MRectangle>();
        // The shapes start at x 100 and 180, so with a width of 50 they stand 30 apart.
        m->setDrawRect({100.0f + 80 * i, 100, 50, 40});
        m->getReadyToDisplay();
        m->deselect();
        page->mutableGlist().push_front(m);
        shapes[i] = m;
    }
    select({shapes[0].get(), shapes[1].get()});
    page->group(page.get());
    page->ungroup(page.get());
    ASSERT_EQ(page->glist().size(), 2u);
    for (auto& g : page->glist()) ASSERT_TRUE(g->isCacheable()) << "after ungroup";
    // Undo puts the group back and Redo takes it apart again. That second way out of the group
    // must make the members cacheable too, as the command itself did.
    manager.undoChange();
    manager.redoChange();
    ASSERT_EQ(page->glist().size(), 2u);
    for (auto& g : page->glist()) EXPECT_TRUE(g->isCacheable()) << "after redo";
}

TEST_F(RealGraphicsCommands, MakeSplineTurnsAnEffectRectangleIntoABezierPath) {
    kit::Ref<MRectangle> r = Graphic::newGraphic<MRectangle>();
    r->setDrawRect({50, 500, 80, 40});
    r->getReadyToDisplay();
    r->deselect();
    page->mutableGlist().push_front(r);
    select({r.get()});
    page->makeSpline(page.get());
    // Still three graphics: the path takes the rectangle's place at the front and is not added
    // beside it.
    ASSERT_EQ(page->glist().size(), 3u);
    Graphic* path = page->glist().front().get();
    EXPECT_TRUE(dynamic_cast<MBezier*>(path)) << path->className();
    // The test holds its own reference to the rectangle, so it can still be measured after leaving
    // the page.
    EXPECT_NEAR(path->bounds().midX(), r->bounds().midX(), 2);
    manager.undoChange();
    EXPECT_EQ(page->glist().front().get(), r.get());
}

}  // namespace
}  // namespace pellum

namespace pellum {
namespace {

TEST_F(RealGraphicsCommands, TheBackgroundPictureComesAndGoesThroughTheViewActions) {
    std::string title;
    int tag = 0;
    EXPECT_FALSE(page->validateCommand("removeTemplateImage:", title, tag));
    ASSERT_TRUE(page->initTemplateFromFile(PELLUM_SOURCE_DIR "/../shared/corpus/jpeg/baseline.jpg"));
    ASSERT_TRUE(page->backgroundImage());
    EXPECT_TRUE(page->validateCommand("removeTemplateImage:", title, tag));
    // The action is sent by name through the host view, and the command must be refused again once
    // the picture is gone.
    EXPECT_TRUE(page->hostView()->tryToPerform("removeTemplateImage:", nullptr));
    EXPECT_FALSE(page->backgroundImage());
    EXPECT_FALSE(page->validateCommand("removeTemplateImage:", title, tag));
}

}  // namespace
}  // namespace pellum

namespace pellum {
namespace {

// Off whole points, with an effect rectangle that keeps no cache among them (as made at a
// high zoom: that is saved with it). Its shape lies in its settings, not only its bounds.
struct RealGraphicsUndo : RealGraphicsCommands {
    kit::Ref<MRectangle> m = Graphic::newGraphic<MRectangle>();
    RealGraphicsUndo() {
        // Quarters, halves and eighths are exact in a float, so the starting positions themselves
        // carry no rounding.
        a->setBounds({100.25f, 100.5f, 50, 40});
        b->setBounds({300.75f, 200.125f, 30, 60});
        m->setDrawRect({50.5f, 500.25f, 80, 40});
        m->getReadyToDisplay();
        m->setCacheable(false);
        m->deselect();
        // Goes behind the two rectangles, so the order is a, b, m.
        page->mutableGlist().push_back(m);
    }
};

// Undo of each kind of group gives back the saved page byte for byte, and Redo then Undo
// again does too.
TEST_F(RealGraphicsUndo, UndoOfAGroupGivesBackTheSavedPage) {
    const GroupCase cases[] = {
        {"group", &GraphicViewTamberDesign::group, "Group", false},
        {"box group", &GraphicViewTamberDesign::boxGroup, "BoxGroup", false},
        {"mask group", &GraphicViewTamberDesign::clipGroup, "ClipGroup", true},
    };
    for (const GroupCase& c : cases) {
        page->selectAll(page.get());
        // Taken after selecting, which does no harm as the saved form leaves the selection out.
        const kit::Bytes before = savedPage();
        (page.get()->*c.command)(page.get());
        ASSERT_EQ(page->glist().size(), 1u) << c.name;
        manager.undoChange();
        EXPECT_EQ(savedPage(), before) << c.name;
        // The second Undo works on a group that Redo made, which has to lead back to the same
        // bytes as the first.
        manager.redoChange();
        manager.undoChange();
        EXPECT_EQ(savedPage(), before) << c.name << " after redo";
    }
}

}  // namespace
}  // namespace pellum

namespace pellum {
namespace {

// Align and distribute move graphics by their own moves; Undo and Redo put each one back
// the same way, so the saved page comes back byte for byte.
TEST_F(RealGraphicsUndo, UndoOfAlignAndDistributeGivesBackTheSavedPage) {
    const struct {
        const char* name;
        Command command;
    } cases[] = {
        {"align", &GraphicViewTamberDesign::align},
        {"distribute", &GraphicViewTamberDesign::distribute},
    };
    page->setAlignTopBottom(1);
    page->setAlignLeftRight(2);
    for (const auto& c : cases) {
        page->selectAll(page.get());
        const kit::Bytes before = savedPage();
        (page.get()->*c.command)(page.get());
        const kit::Bytes done = savedPage();
        // A command that moved nothing would pass the Undo checks below without testing them.
        ASSERT_NE(done, before) << c.name;
        manager.undoChange();
        EXPECT_EQ(savedPage(), before) << c.name;
        // Redo is held to the bytes the command produced, not merely to a change from the start.
        manager.redoChange();
        EXPECT_EQ(savedPage(), done) << c.name << " redone";
        // Also leaves the page as it was, so the next command starts from the same positions.
        manager.undoChange();
        EXPECT_EQ(savedPage(), before) << c.name << " undone again";
    }
}

}  // namespace
}  // namespace pellum
