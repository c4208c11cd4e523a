#include <gtest/gtest.h>

#include "CanvasFixture.h"
#include "model/Layer.h"

namespace pellum {
namespace {

using test::Page;
using test::box;

// A page with graphics a (layer 0), b and c (layer 1), d (layer 2); b and d selected.
struct LayeredPage : Page {
    kit::Ref<Graphic> a = box(0, 0), b = box(30, 0), c = box(60, 0), d = box(90, 0);
    LayeredPage() {
        for (auto& g : {d, c, b, a}) view.insertGraphic(g.get());
        view.addLayerWith("Layer", {b, c});
        view.addLayerWith("Layer", {d});
        view.deselectAll(&view);
        view.selectGraphicAndDraw(b.get(), false);
        view.selectGraphicAndDraw(d.get(), false);
        manager.clean();
    }
};

TEST(Layers, NumbersNamesAndTheDefaultLayer) {
    Page p;
    kit::Array* list = p.view.layerListMade();
    ASSERT_EQ(list->count(), 1u);
    EXPECT_EQ(p.view.nameOfLayer(0), "Default layer");
    EXPECT_FALSE(p.view.layerListHasWritables());

    p.view.addLayerWith("Layer", {});
    p.view.addLayerWith("Layer", {});
    EXPECT_EQ(p.view.nameOfLayer(2), "Layer 2");
    EXPECT_TRUE(p.view.hasLayers());
    p.view.deleteLayerAndGraphics(2, false);
    p.view.addLayerWith("Layer", {});
    EXPECT_EQ(p.view.nextLayerNumber(), 3);  // numbers are not reused while layers remain
    EXPECT_TRUE(p.view.hasLayers());
    p.view.deleteLayerAndGraphics(1, false);
    p.view.deleteLayerAndGraphics(3, false);
    p.view.deleteLayerAndGraphics(0, false);  // layer 0 stays
    EXPECT_FALSE(p.view.hasLayers());
    EXPECT_EQ(p.view.layerListMade()->count(), 1u);
    p.view.addLayerWith("Layer", {});
    EXPECT_EQ(p.view.nextLayerNumber(), 1);

    p.view.changeNameOfLayer("", 1);
    p.view.changeNameOfLayer("Ink", 7);
    EXPECT_EQ(p.view.nameOfLayer(1), "Layer 1");
    p.view.changeNameOfLayer("Ink", 1);
    EXPECT_EQ(p.view.nameOfLayer(1), "Ink");
    EXPECT_FALSE(p.view.nameOfLayer(7));
    EXPECT_TRUE(p.view.isDirty());
}

TEST(Layers, HideShowLockAndSelect) {
    LayeredPage p;
    p.view.hideLayer(1);
    EXPECT_TRUE(p.view.selectedGraphics().empty());  // d of layer 2 too
    EXPECT_FALSE(p.b->isVisible());
    EXPECT_FALSE(p.c->isVisible());
    EXPECT_TRUE(p.d->isVisible());
    EXPECT_TRUE(p.view.isDirty());

    // Graphics moved into a hidden layer are hidden and deselected.
    p.view.selectGraphicAndDraw(p.a.get(), false);
    p.view.addGraphicsToLayer({p.a}, 1);
    EXPECT_FALSE(p.a->isVisible());
    EXPECT_TRUE(p.view.selectedGraphics().empty());

    p.view.showLayer(1);
    EXPECT_TRUE(p.a->isVisible() && p.b->isVisible() && p.c->isVisible());

    p.view.lockLayer(2);
    EXPECT_TRUE(p.d->isLocked());
    EXPECT_TRUE(p.view.isLocked());
    p.view.selectLayer(1);
    EXPECT_EQ(test::indexesOf(p.view.selectedGraphics(), {p.a, p.b, p.c, p.d}), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(p.view.isLocked());  // d is still locked
    p.view.unlockLayer(2);
    EXPECT_FALSE(p.d->isLocked());
    EXPECT_FALSE(p.view.isLocked());
}

TEST(Layers, DeletingWithoutGraphicsKeepsTheirVisibility) {
    LayeredPage p;
    p.view.hideLayer(1);
    p.view.deleteLayerAndGraphics(1, false);
    EXPECT_EQ(p.b->layerNumber(), 0);
    EXPECT_EQ(p.c->layerNumber(), 0);
    EXPECT_FALSE(p.b->isVisible());
    EXPECT_EQ(p.view.glist().size(), 4u);
    EXPECT_FALSE(p.view.layerForNum(1));
}

// The layer's graphics are deleted as one Undo step; the selection is what remains of it
// on the page, never a deleted graphic.
TEST(Layers, DeletingWithGraphicsIsUndoable) {
    LayeredPage p;
    p.view.deleteLayerAndGraphics(1, true);
    EXPECT_EQ(test::indexesOf(p.view.glist(), {p.a, p.b, p.c, p.d}), (std::vector<int>{0, 3}));
    EXPECT_EQ(test::indexesOf(p.view.selectedGraphics(), {p.a, p.b, p.c, p.d}), (std::vector<int>{3}));
    EXPECT_FALSE(p.view.layerForNum(1));
    EXPECT_TRUE(p.view.hasLayers());
    EXPECT_TRUE(p.view.isDirty());
    EXPECT_EQ(p.manager.numberOfDoneChanges(), 1);
    p.manager.undoChange();
    EXPECT_EQ(test::indexesOf(p.view.glist(), {p.a, p.b, p.c, p.d}), (std::vector<int>{0, 1, 2, 3}));
    // The layer comes back with its graphics, which are in it again.
    ASSERT_TRUE(p.view.layerForNum(1));
    EXPECT_EQ(p.b->layerNumber(), 1);
    EXPECT_EQ(p.view.listOfLayer(1).size(), 2u);
    p.manager.redoChange();
    EXPECT_FALSE(p.view.layerForNum(1));
    EXPECT_EQ(test::indexesOf(p.view.glist(), {p.a, p.b, p.c, p.d}), (std::vector<int>{0, 3}));
}

}  // namespace
}  // namespace pellum
