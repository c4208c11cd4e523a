// Seeded random commands on a document canvas, each undone and redone, then runs of up
// to the undo list's length: the page comes back exactly (graphics, order, bounds) at
// zooms 0.75 to 2 with "Extra_Precise" on and off.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "CanvasFixture.h"
#include "CommandTestGraphics.h"
#include "app/DefaultsTB.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/AppServices.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {
namespace {

class ZoomedApp : public AppServices {
public:
    float z = 1;
    float zoom() const override { return z; }
};

// The page as text: every graphic (group members indented) with identity and bounds.
void describe(std::ostream& out, const Graphic* g, int depth) {
    kit::Rect b = g->bounds();
    // The address is part of the line, so two snapshots match only when the page holds the very
    // same objects, not equal copies. Members of a group are printed with the bounds they hold
    // inside it.
    out << std::string(depth * 2, ' ') << g << ' ' << b.origin.x << ',' << b.origin.y << ' ' << b.size.width << 'x'
        << b.size.height << (g->isLocked() ? " locked" : "") << (g->hFlip() ? " flipped" : "") << '\n';
    if (auto* group = dynamic_cast<const test::TestGroup*>(g))
        for (auto& m : group->members) describe(out, m.get(), depth + 1);
}

std::string snapshot(const GraphicView& view) {
    std::ostringstream out;
    for (auto& g : view.glist()) describe(out, g.get(), 0);
    return out.str();
}

struct RoundTrip : ::testing::Test {
    ChangeManager manager;
    test::TestMakers makers;
    ZoomedApp app;
    kit::Ref<GraphicViewTamberDesign> canvas;
    // One fixed seed feeds every random choice, and gtest builds a fresh fixture for each test, so
    // a failing step comes back on the next run. An added or reordered draw changes those that
    // follow it.
    std::mt19937 random{20261226};

    RoundTrip() {
        DefaultsTB::sharedInstance();
        AppServices::setShared(&app);
        canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        canvas->setChangeManager(&manager);
        std::uniform_real_distribution<float> pos(0, 500), size(5, 80);
        // Indexes 0, 3, 6, 9 and 12 become paths, the other nine plain graphics. Origins land on
        // quarter points (123.37 gives 493 / 4 = 123.25); sizes keep their full fraction.
        for (int i = 0; i < 14; ++i) {
            kit::Ref<Graphic> g;
            if (i % 3 == 0) g = kit::make<test::TestPath>();
            else g = kit::make<Graphic>();
            g->setBounds({std::round(pos(random) * 4) / 4, std::round(pos(random) * 4) / 4, size(random), size(random)});
            g->deselect();
            canvas->mutableGlist().push_back(g);
        }
    }
    ~RoundTrip() override {
        // app is a member of this fixture, so the shared pointer must be cleared before it goes.
        // The default is removed too, or the last random setting would reach later tests.
        AppServices::setShared(nullptr);
        kit::UserDefaults::standardUserDefaults().removeObjectForKey("Extra_Precise");
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    void randomSelection() {
        canvas->deselectAll(canvas.get());
        if (canvas->glist().empty()) return;
        // One to four draws. The same graphic can come up twice and a locked one is passed over,
        // so the selection may be smaller than want, or empty.
        int want = 1 + pick(4);
        for (int i = 0; i < want; ++i) {
            const GraphicList& list = canvas->glist();
            Graphic* g = list[pick(static_cast<int>(list.size()))].get();
            if (!g->isLocked()) g->select();
        }
        canvas->getSelection();
    }

    // One command on a random selection, at a random zoom and precision.
    std::string randomCommand() {
        static const float zooms[] = {0.75f, 1.0f, 1.25f, 1.5f, 2.0f};
        app.z = zooms[pick(5)];
        kit::UserDefaults::standardUserDefaults().setObjectForKey(pick(2) == 0, "Extra_Precise");
        randomSelection();
        GraphicViewTamberDesign& c = *canvas;
        switch (pick(16)) {
        case 0: {
            // Quarter steps from -5 to 5: a draw of 30 gives 30 / 4 - 5 = 2.5.
            float dx = pick(41) / 4.0f - 5, dy = pick(41) / 4.0f - 5;
            c.moveGraphicsByAndDraw({dx, dy}, true);
            return "move";
        }
        case 1:
            // At most four graphics are selected, so a page of seven keeps three. When the delete
            // is skipped the page is unchanged, which the caller takes for a refused command.
            if (c.glist().size() > 6) c.delete_(nullptr);  // the page keeps graphics to work on
            return "delete";
        case 2: c.bringToFront(nullptr); return "front";
        case 3: c.sendToBack(nullptr); return "back";
        case 4: c.group(nullptr); return "group";
        case 5: {
            for (auto& g : c.glist())
                if (GraphicView::isGroupLike(g.get())) g->select();
            c.getSelection();
            c.ungroup(nullptr);
            return "ungroup";
        }
        case 6: c.lock(nullptr); return "lock";
        case 7: c.unlock(nullptr); return "unlock";
        case 8:
            c.setAlignTopBottom(pick(4));
            c.setAlignLeftRight(pick(4));
            c.align(nullptr);
            return "align";
        case 9:
            c.setAlignTopBottom(pick(4));
            c.setAlignLeftRight(pick(4));
            c.distribute(nullptr);
            return "distribute";
        case 10: c.flipH(nullptr); return "flip";
        case 11: c.splitPath(nullptr); return "split";
        case 12: c.joinPaths(nullptr); return "join";
        case 13: c.makeSpline(nullptr); return "spline";
        case 14: c.boxGroup(nullptr); return "box group";
        default: c.clipGroup(nullptr); return "mask group";
        }
    }
};

TEST_F(RoundTrip, EveryCommandUndoesAndRedoesExactly) {
    int checked = 0;
    for (int step = 0; step < 200; ++step) {
        std::string before = snapshot(*canvas);
        Change* last = manager.lastChange();
        std::string what = randomCommand();
        SCOPED_TRACE(std::to_string(step) + " " + what);
        std::string after = snapshot(*canvas);
        if (manager.lastChange() == last) {
            // Refused (or merged into the last move): nothing to take back on its own.
            if (what != "move") EXPECT_EQ(after, before);
            continue;
        }
        ++checked;
        manager.undoChange();
        ASSERT_EQ(snapshot(*canvas), before);
        manager.redoChange();
        // The page stays in its redone state, so each step builds on the ones before it. A
        // mismatch ends the test here, as later steps would start from a wrong page.
        ASSERT_EQ(snapshot(*canvas), after);
    }
    // Without this floor the test would pass even if nearly all 200 commands were refused.
    EXPECT_GT(checked, 60);
}

TEST_F(RoundTrip, RunsUpToTheUndoListLengthComeBack) {
    for (int run = 0; run < 12; ++run) {
        // With an empty list, every entry found at the end belongs to this run.
        manager.reset();
        std::string start = snapshot(*canvas);
        int length = 1 + pick(ChangeManager::maxChanges);
        for (int i = 0; i < length; ++i) randomCommand();
        std::string end = snapshot(*canvas);
        // Refused commands and merged moves leave no entry, so the loops count entries rather than
        // commands. They run at the zoom and precision the last command set, while earlier
        // commands may have run under others.
        int done = manager.numberOfDoneChanges();
        for (int i = 0; i < done; ++i) manager.undoChange();
        ASSERT_EQ(snapshot(*canvas), start) << run;
        for (int i = 0; i < done; ++i) manager.redoChange();
        ASSERT_EQ(snapshot(*canvas), end) << run;
    }
}

}  // namespace
}  // namespace pellum
