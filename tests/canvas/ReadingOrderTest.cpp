// Reading order of a page's graphics for its text export.
#include <gtest/gtest.h>

#include "canvas/GraphicViewTamberDesign.h"
#include "tests/canvas/CanvasFixture.h"

namespace pellum {
namespace {

// Checks the order in which a page's graphics are read: from the highest top edge down, then from
// left to right, with equal ones left as they were. Y grows upward, so a top is y plus height.
// Results are compared as indexes into the original list.
TEST(ReadingOrder, TopDownThenLeftToRightKeepingTies) {
    using test::box;
    using test::indexesOf;
    struct Case {
        const char* name;
        std::vector<kit::Rect> bounds;
        // Indexes into bounds, in the order expected. In the third case both tops are 20, from 10
        // + 10 and 15 + 5, so the left edge decides and 5 goes before 40.
        std::vector<int> order;
    } cases[] = {
        {"one graphic stays", {{10, 10, 5, 5}}, {0}},
        {"higher top first", {{0, 0, 10, 10}, {50, 50, 10, 10}}, {1, 0}},
        {"equal tops by left edge", {{40, 10, 10, 10}, {5, 15, 10, 5}}, {1, 0}},
        {"equal tops and lefts keep their order", {{5, 5, 10, 10}, {5, 10, 20, 5}}, {0, 1}},
        {"rows of two", {{60, 0, 10, 10}, {0, 0, 10, 10}, {60, 50, 10, 10}, {0, 50, 10, 10}}, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<kit::Ref<Graphic>> known;
        GraphicList list;
        for (const auto& r : c.bounds) {
            known.push_back(box(r.origin.x, r.origin.y, r.size.width, r.size.height));
            list.push_back(known.back());
        }
        GraphicViewTamberDesign::sort(list);
        EXPECT_EQ(indexesOf(list, known), c.order) << c.name;
    }
}

TEST(ReadingOrder, GroupSortTakesOnlyWhatPassesAtTheFront) {
    using test::box;
    GraphicViewTamberDesign page(kit::Rect(0, 0, 200, 200));
    std::vector<kit::Ref<Graphic>> known = {box(0, 0, 10, 10), box(0, 100, 10, 10), box(50, 100, 10, 10)};
    GraphicList list(known.begin(), known.end());
    kit::Ref<Graphic> earlier = box(0, 150, 5, 5);
    GraphicList destination = {earlier};
    auto notFirst = [&](Graphic* g) { return g != known[0].get(); };
    page.groupSortIntoUsingGraphicTestAndListTest(list, destination, notFirst,
                                                  [](const GraphicList&) { return nullptr; });
    known.push_back(earlier);
    // The refused first box is left out. The other two go ahead of the graphic already there,
    // although its top of 155 is above their 110: the destination is not sorted anew.
    EXPECT_EQ(test::indexesOf(destination, known), (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace pellum
