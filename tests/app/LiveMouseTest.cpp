// The document window driven through Qt's own mouse events, as a user drives it.
#include "DocumentWindowFixture.h"
#include "model/Rectangle.h"

namespace pellum {
namespace {

struct LiveMouse : testing_support::DocumentWindowFixture {};

TEST_F(LiveMouse, MoveFollowsTheMouseToTheRelease) {
    AppVellix::shared()->setCurrentGraphic(&Rectangle::classObject());
    drag(page(40, 40), page(140, 100), 3);
    AppVellix::shared()->setCurrentGraphic(nullptr);
    ASSERT_EQ(canvas->glist().size(), 1u);
    Graphic* g = canvas->glist().front().get();
    kit::Rect before = g->bounds();

    // Press on the left edge and move 100 to the right in five steps.
    drag(page(40, 70), page(140, 70), 5);
    EXPECT_NEAR(g->bounds().minX(), before.minX() + 100, 1);
    EXPECT_NEAR(g->bounds().minY(), before.minY(), 1);

    // Events that come one by one, as from a real mouse, after a click that selects.
    timedDrag(page(140, 70), page(140, 70), 0);
    timedDrag(page(140, 70), page(40, 70), 5);
    EXPECT_NEAR(g->bounds().minX(), before.minX(), 1);
    EXPECT_NEAR(g->bounds().minY(), before.minY(), 1);
}

}  // namespace
}  // namespace pellum
