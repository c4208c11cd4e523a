// The page colour change: undo and redo give the page its colour before and after the edit.
#include <gtest/gtest.h>

#include "CanvasFixture.h"
#include "canvas/changes/ViewColorChange.h"

namespace pellum {
namespace {

TEST(ViewColorChange, UndoAndRedoRestoreThePageColor) {
    test::Page page;
    GraphicView& v = page.view;
    v.setBgColor(kit::Color::white().get());
    auto c = kit::make<ViewColorChange>(&v);
    c->startChange();
    v.setBgColor(kit::Color::yellow().get());
    c->endChange();
    ASSERT_TRUE(page.manager.canUndo());
    EXPECT_EQ(page.undoTitle(), "Undo Page Color");

    page.manager.undoChange();
    EXPECT_TRUE(v.bgColor()->isEqual(kit::Color::white().get()));
    page.manager.redoChange();
    EXPECT_TRUE(v.bgColor()->isEqual(kit::Color::yellow().get()));
    page.manager.undoChange();
    EXPECT_TRUE(v.bgColor()->isEqual(kit::Color::white().get()));
}

}  // namespace
}  // namespace pellum
