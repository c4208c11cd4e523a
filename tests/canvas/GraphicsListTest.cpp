// Graphics-list data: [patterns, graphics] roots, the older list roots, and the files.
#include <gtest/gtest.h>

#include "PatternTestGraphic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "canvas/GraphicView.h"
#include "panels/Pattern.h"
#include "platform/foundation/List.h"

namespace pellum {

namespace {

// An empty pattern name stands for a graphic that uses no pattern. Graphics in a list are told
// apart by x.
kit::Ref<Graphic> graphicAt(float x, const std::string& pattern = {}) {
    auto g = kit::make<PatternTestGraphic>();
    g->init();
    g->setBounds({x, 0, 10, 10});
    g->setPatternName(pattern);
    return g;
}

// One value serves as both the x and y step, which lets a test tell two patterns of the same name
// apart.
kit::Ref<Pattern> patternNamed(const std::string& name, float step) {
    float box[4] = {0, 0, 10, 10};
    auto p = kit::make<Pattern>();
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics(name, box, 1, step, step, kit::Array::array());
    return p;
}

// Builds a kit::List, the container of the older roots, where the current format uses kit::Array.
kit::Ref<kit::List> listOf(std::vector<kit::Ref<kit::Object>> items) {
    auto l = kit::make<kit::List>();
    for (auto& o : items) l->addObject(o);
    return l;
}

// Fixture for list reading and writing. It swaps the static group maker for one that records what
// it was given, so grouping can be checked without building a real group. Patterns added by a test
// are not removed in TearDown, so each test uses pattern names of its own.
class GraphicsList : public ::testing::Test {
protected:
    void SetUp() override {
        Pattern::registerLibrary();
        savedMaker = GraphicView::groupMakerHook();
        // The lambda captures this fixture, so TearDown must put the saved maker back before the
        // fixture is destroyed.
        GraphicView::groupMakerHook() = [this](const GraphicList& list, const kit::Rect& box) {
            grouped = list;
            groupBox = box;
            return graphicAt(-1);
        };
    }
    void TearDown() override { GraphicView::groupMakerHook() = savedMaker; }
    GraphicView::GroupMaker savedMaker;
    GraphicList grouped;
    kit::Rect groupBox;
};

}  // namespace

TEST_F(GraphicsList, RoundTripCarriesThePatternsUsed) {
    ASSERT_TRUE(Pattern::addPattern(patternNamed("ListTestHatch", 5).get()));
    GraphicList list{graphicAt(1, "ListTestHatch"), graphicAt(2), graphicAt(3, "ListTestHatch")};
    kit::Bytes data;
    ASSERT_TRUE(GraphicView::writePellumListToDataForView(list, data, nullptr));

    // Decoded generically first, to check the stored layout itself; the same data then goes
    // through coreRead below.
    kit::Ref<kit::Object> root = kit::Unarchiver::unarchiveObjectWithData(data);
    auto* array = kit::cast<kit::Array>(root);
    ASSERT_TRUE(array);
    ASSERT_EQ(array->count(), 2u);
    EXPECT_EQ(kit::cast<kit::Array>(array->objectAt(0))->count(), 1u);  // each name once
    EXPECT_EQ(kit::cast<kit::Array>(array->objectAt(1))->count(), 3u);

    kit::Unarchiver u(data);
    GraphicList back = GraphicView::coreRead(u);
    ASSERT_EQ(back.size(), 3u);
    // Compared index by index, so the order of the list has to survive as well as its contents.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(back[i]->isEqual(list[i].get())) << i;
}

TEST_F(GraphicsList, OlderListRoots) {
    GraphicList list{graphicAt(1), graphicAt(2)};
    std::vector<kit::Ref<kit::Object>> items(list.begin(), list.end());
    // The reader has to tell what the first root is from what it holds. In the first case it is
    // already the graphics. In the second it is empty, so the graphics have to come from the next
    // root.
    struct Case {
        const char* name;
        std::vector<kit::Ref<kit::Object>> roots;
    } cases[] = {
        {"graphics alone", {listOf(items)}},
        {"empty pattern list, then graphics", {listOf({}), listOf(items)}},
        {"pattern list, then graphics", {listOf({patternNamed("ListTestOldRoot", 3)}), listOf(items)}},
    };
    for (auto& k : cases) {
        kit::Archiver c;
        // Roots are written one after another into a single archive, not wrapped in an outer
        // array.
        for (auto& r : k.roots) c.encodeRootObject(r.get());
        kit::Unarchiver u(c.archiverData());
        GraphicList back = GraphicView::coreRead(u);
        ASSERT_EQ(back.size(), 2u) << k.name;
        EXPECT_TRUE(back[1]->isEqual(list[1].get())) << k.name;
    }
    // Comes from the last case: reading a list also adds patterns the library lacks.
    EXPECT_TRUE(Pattern::patternExists("ListTestOldRoot"));
}

TEST_F(GraphicsList, KnownPatternNamesResolveToTheLibrary) {
    auto mine1 = patternNamed("ListTestKnownA", 7);
    auto mine2 = patternNamed("ListTestKnownB", 7);
    ASSERT_TRUE(Pattern::addPattern(mine1.get()));
    ASSERT_TRUE(Pattern::addPattern(mine2.get()));
    auto root = kit::Array::array();
    // The archived patterns carry known names but a step of 50, against 7 in the library. Reading
    // must keep the library's own objects, so the pointers are compared as well as the step. B is
    // in the archive though no graphic uses it.
    root->addObject(kit::make<kit::Array>(std::vector<kit::Ref<kit::Object>>{patternNamed("ListTestKnownA", 50),
                                                                          patternNamed("ListTestKnownB", 50)}));
    root->addObject(kit::make<kit::Array>(std::vector<kit::Ref<kit::Object>>{graphicAt(0, "ListTestKnownA")}));
    kit::Unarchiver u(kit::Archiver::archivedDataWithRootObject(root.get()));
    EXPECT_EQ(GraphicView::coreRead(u).size(), 1u);
    EXPECT_EQ(Pattern::patternForName("ListTestKnownA"), mine1.get());
    EXPECT_EQ(Pattern::patternForName("ListTestKnownB"), mine2.get());
    EXPECT_FLOAT_EQ(Pattern::patternForName("ListTestKnownA")->xStep(), 7);
}

TEST_F(GraphicsList, GraphicFromList) {
    EXPECT_FALSE(GraphicView::graphicFromList({}));
    auto locked = graphicAt(4);
    locked->lockGraphic();
    auto one = GraphicView::graphicFromList({locked});
    // A single graphic is returned as the same object, not a copy or a group, and is unlocked in
    // place.
    EXPECT_EQ(one.get(), locked.get());
    EXPECT_FALSE(one->isLocked());

    GraphicList three{graphicAt(0), graphicAt(20), graphicAt(40)};
    auto group = GraphicView::graphicFromList(three);
    ASSERT_TRUE(group);
    // Three graphics go through the group maker, which receives the whole list and the box that
    // encloses it.
    EXPECT_EQ(grouped.size(), 3u);
    EXPECT_EQ(groupBox, GraphicView::classGetBBoxOfArray(three));
}

TEST_F(GraphicsList, FilesAndDamagedData) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("art.pellumImage").toStdString();
    ASSERT_TRUE(GraphicView::writePellumListToFileForView({graphicAt(3)}, path, nullptr));
    auto g = GraphicView::graphicFromFile(path);
    ASSERT_TRUE(g);

    // A write that cannot succeed is reported.
    EXPECT_FALSE(GraphicView::writePellumListToFileForView({graphicAt(3)}, dir.filePath("no/such/dir/x").toStdString(), nullptr));

    EXPECT_FALSE(GraphicView::graphicFromFile(dir.filePath("missing").toStdString()));
    kit::Bytes data;
    GraphicView::writePellumListToDataForView({graphicAt(3)}, data, nullptr);
    // Half an archive has to be turned down as a whole, without a partial list. The next line does
    // the same for data that starts with a GIF signature.
    kit::Bytes truncated(data.begin(), data.begin() + static_cast<long>(data.size() / 2));
    EXPECT_FALSE(GraphicView::loadPellumListFromData(truncated));
    EXPECT_FALSE(GraphicView::loadPellumListFromData(kit::Bytes{'G', 'I', 'F', '8', '9', 'a'}));

    auto page = kit::make<GraphicView>();
    // A failed load must leave the page as it was, here empty, so the later count of 1 comes from
    // the good file alone.
    EXPECT_FALSE(GraphicView::loadPellumListFromFileForView(dir.filePath("missing").toStdString(), page.get()));
    EXPECT_TRUE(page->isEmpty());
    EXPECT_TRUE(GraphicView::loadPellumListFromFileForView(path, page.get()));
    EXPECT_EQ(page->glist().size(), 1u);
}

}  // namespace pellum
