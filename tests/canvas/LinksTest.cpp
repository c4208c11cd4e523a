// Object links of a page: selection forms, finding graphics, tracking, breaking links.
#include <gtest/gtest.h>

#include "../support/SeedCorpus.h"
#include "CanvasFixture.h"
#include "canvas/PageLinks.h"
#include "model/Group.h"
#include "model/Image.h"
#include "platform/appkit/DataLink.h"

namespace pellum {
namespace {

// A plain graphic with an identifier of its own.
kit::Ref<Graphic> box(float x, float y) {
    auto g = test::box(x, y);
    g->resetIdentifier();
    return g;
}

// A page whose rubber-band rectangle the test sets.
class DragPage : public test::RecordingView {
public:
    using RecordingView::RecordingView;
    // The pointer leads into the page's own optional, so it holds until the test changes drag.
    // Null means that no rubber band is being drawn.
    const kit::Rect* linkDragRect() const override { return drag ? &*drag : nullptr; }
    std::optional<kit::Rect> drag;
};

// Drops one closing zero byte if the data has one, so that tests can compare with plain strings.
// Empty data gives an empty string.
std::string text(const DataLinkSelection& s) {
    std::string t(s.descriptionData().begin(), s.descriptionData().end());
    if (!t.empty() && t.back() == '\0') t.pop_back();
    return t;
}

// The bytes go in without a closing zero, so the reader has to manage with the length of the data
// alone.
kit::Ref<DataLinkSelection> sel(const std::string& t) {
    return kit::make<DataLinkSelection>(std::vector<std::uint8_t>(t.begin(), t.end()));
}

// The manager's callbacks reach page and edits through this. Members are destroyed in reverse
// order, so page outlives manager. The page does not know the manager until a test calls
// setLinkManager().
struct Links : ::testing::Test {
    ChangeManager changes;
    DragPage page{kit::Rect(0, 0, 612, 792)};
    PageLinkManager manager{[this] { return std::vector<GraphicView*>{&page}; }, nullptr, [this] { ++edits; }};
    int edits = 0;
    Links() { page.setChangeManager(&changes); }
    kit::Ref<Graphic> add(float x, float y) {
        auto g = box(x, y);
        page.insertGraphic(g.get());
        return g;
    }
};

TEST_F(Links, SelectionForms) {
    auto a = add(10, 10), b = add(50, 50);
    page.selectAll();
    EXPECT_EQ(page.currentSelection()->kind(), DataLinkSelection::All);
    page.deselectAll();
    EXPECT_EQ(page.currentSelection()->kind(), DataLinkSelection::Empty);
    page.selectAll();
    a->deselect();
    // a was deselected directly, not through the page, so the page has to collect its selection
    // again before it can describe it.
    page.getSelection();
    // The all-selection ends once a graphic is deselected.
    EXPECT_EQ(text(*page.currentSelection()), "2 1 " + b->identifierString());
    // The rubber band wins over b, which is still selected. Its origin is cut down and its size
    // rounded to the nearest whole number: 3.7 and 4.2 give 3 and 4, 100.4 gives 100 and 50.5
    // gives 51.
    page.drag = kit::Rect(3.7f, 4.2f, 100.4f, 50.5f);
    EXPECT_EQ(text(*page.currentSelection()), "0 3 4 100 51");
}

// The number after the form counts the selected graphics, not the identifiers. The group and other
// make 2, yet four identifiers follow, because the group's two members are written as well.
TEST_F(Links, GroupDescribedWithItsMembers) {
    auto m1 = box(0, 0), m2 = box(30, 0);
    auto group = kit::make<Group>();
    group->initListBounds({m1, m2}, kit::Rect(0, 0, 50, 10));
    page.insertGraphic(group.get());
    auto other = add(200, 200);
    auto third = add(400, 400);
    group->resetIdentifier();
    page.selectAll();
    // With everything selected the page would answer with the all-selection, which lists no
    // identifiers. Leaving one graphic out forces the listing form.
    third->deselect();
    page.getSelection();
    const std::string t = text(*page.currentSelection());
    std::vector<std::string> parts;
    std::size_t at = 0;
    // Cuts the text at each space. The piece after the last space has no space to end it, so it is
    // added after the loop.
    for (std::size_t next; (next = t.find(' ', at)) != std::string::npos; at = next + 1) parts.push_back(t.substr(at, next - at));
    parts.push_back(t.substr(at));
    ASSERT_EQ(parts.size(), 6u) << t;  // "2 2" and four identifiers
    EXPECT_EQ(parts[0], "2");
    EXPECT_EQ(parts[1], "2");
    // The reader looks at the first two identifiers only: the last one names nothing
    // found when the others are dropped.
    const std::string firstTwo = "2 2 " + parts[2] + " " + parts[3] + " " + third->identifierString();
    GraphicList found = page.findGraphicsInSelection(*sel(firstTwo));
    for (auto& g : found) EXPECT_NE(g.get(), third.get()) << firstTwo;
    EXPECT_FALSE(found.empty());
}

// The first number picks the form: 0 is a rectangle, 1 a single graphic, 2 a count followed by
// identifiers. Damaged text gives an empty list or the part that could be read. The width 1e39 is
// beyond what a float can hold and finds nothing.
TEST_F(Links, ReadingSelections) {
    auto a = add(10, 10), b = add(100, 100);
    const std::string ida = a->identifierString(), idb = b->identifierString();
    struct Case {
        std::string text;
        std::vector<Graphic*> found;
    } cases[] = {
        {"2 2 " + ida + " " + idb, {b.get(), a.get()}},
        {"2 2 " + ida, {a.get()}},                   // fewer identifiers than announced
        {"2 1 " + ida + " " + idb, {a.get()}},       // only n identifiers count
        {"2 2 x1 " + idb, {b.get()}},                 // unreadable numbers find nothing
        {"2 -3 " + ida, {}},
        {"0 0 0 15 15", {a.get()}},
        {"0 29.95 19.95 5 5", {a.get()}},             // bounds grown by 0.1
        {"0 0 0 1e39 5", {}},
        {"1 " + idb, {b.get()}},
        {"", {}},
        {"2", {}},
    };
    // Pointers are compared in order. The first case names a before b but expects b first, so the
    // result does not follow the order of the text.
    for (const auto& c : cases) {
        GraphicList got = page.findGraphicsInSelection(*sel(c.text));
        std::vector<Graphic*> ptrs;
        for (auto& g : got) ptrs.push_back(g.get());
        EXPECT_EQ(ptrs, c.found) << c.text;
    }
    EXPECT_EQ(page.findGraphicInSelection(*sel("1 " + ida)), a.get());
    EXPECT_EQ(page.findGraphicInSelection(*sel("1 99999")), nullptr);
    // One letter after the digits spoils the whole identifier; it is not read as the number in
    // front of it.
    EXPECT_EQ(page.findGraphicInSelection(*sel("1 " + ida + "z")), nullptr);
}

TEST_F(Links, TrackedRegions) {
    auto a = add(10, 10);
    // The page must have its manager before the links are made, because the tracking checked below
    // is set up while they are being made.
    page.setLinkManager(&manager);
    manager.platformManager().setDocumentPath("/tmp/source.pellum");
    auto& m = manager.platformManager();
    auto region = kit::DataLink::linkedToSourceSelection(toKitSelection(*sel("0 0 0 50 50")), &m, 0, {});
    auto one = kit::DataLink::linkedToSourceSelection(toKitSelection(*sel("2 1 " + a->identifierString())), &m, 0, {});
    ASSERT_TRUE(region && one);
    ASSERT_EQ(page.linkTrackingRects().size(), 2u);
    // Entries stand in the order in which their links were made: 0 is the rectangle, 1 the
    // graphic. The cast is unchecked, so it relies on the list holding LinkRectObjects.
    auto entry = [&](int i) { return static_cast<LinkRectObject*>(page.linkTrackingRects()[std::size_t(i)].get()); };
    EXPECT_TRUE(entry(0)->dragged());
    EXPECT_EQ(entry(1)->linkRect(), page.getBBoxOfArray({a}));
    // An edit inside the rubber band keeps its region; a graphic that moved is followed.
    kit::Point by{100, 0};
    // Moving the graphic directly does not update its tracking; the next call does. The rectangle
    // passed there runs from x 5 to 205, which takes in the old place at 10 and the new one at
    // 110, and also overlaps the dragged region.
    a->moveBy(&by);
    page.updateTrackedLinks(kit::Rect(5, 5, 200, 30));
    EXPECT_EQ(entry(0)->linkRect(), kit::Rect(0, 0, 50, 50));
    EXPECT_EQ(entry(1)->linkRect(), page.getBBoxOfArray({a}));
    // Shows that the rectangle really went along, since the graphic started at x 10 and moved by
    // 100.
    EXPECT_GT(entry(1)->linkRect().origin.x, 100);
    // A new copy of the same selection replaces the old link and its tracking.
    kit::DataLink::linkedToSourceSelection(toKitSelection(*sel("2 1 " + a->identifierString())), &m, 0, {});
    EXPECT_EQ(page.linkTrackingRects().size(), 2u);
    // Three links have been made by now, but the third took the place of the second, so two
    // remain.
    EXPECT_EQ(m.sourceLinks().size(), 2u);
    // A selection naming nothing is not tracked.
    kit::DataLink::linkedToSourceSelection(toKitSelection(*sel("2 1 424242")), &m, 0, {});
    EXPECT_EQ(page.linkTrackingRects().size(), 2u);
}

kit::Ref<Image> linkedImage(float x, float y) {
    auto image = kit::make<Image>();
    image->initEmpty();
    image->setBounds({x, y, 20, 20});
    image->deselect();
    return image;
}

// lb is broken first, while both graphics are on the page, to show that an ordinary broken link
// leaves its graphic alone. Only then is la broken, whose mode is UpdateNever, and its graphic
// goes.
TEST_F(Links, BreakingNeverUpdatingLinksRemovesTheirGraphics) {
    auto a = linkedImage(10, 10), b = linkedImage(100, 100);
    page.insertGraphic(a.get());
    page.insertGraphic(b.get());
    page.setLinkManager(&manager);
    auto la = manager.linkToFile("/tmp/a.png"), lb = manager.linkToFile("/tmp/b.png");
    // A link is tied to its image from two sides: the manager files it under the image's
    // selection, and setLink() below gives it to the image.
    ASSERT_TRUE(manager.addLinkAt(la.get(), *a->selection()));
    ASSERT_TRUE(manager.addLinkAt(lb.get(), *b->selection()));
    a->setLink(la.get());
    b->setLink(lb.get());
    la->setUpdateMode(DataLink::UpdateNever);
    lb->breakLink();
    EXPECT_EQ(page.glist().size(), 2u);
    EXPECT_EQ(lb->disposition(), DataLink::Broken);
    la->breakLink();
    ASSERT_EQ(page.glist().size(), 1u);
    EXPECT_EQ(page.glist().front().get(), b.get());
    // Both links leave the manager's list, whether or not their graphic stayed on the page.
    EXPECT_TRUE(manager.platformManager().destinationLinks().empty());
    EXPECT_GT(edits, 0);
}

// The first manager stays; a later call with another one changes nothing.
TEST_F(Links, ManagerTakenOnce) {
    PageLinkManager other{[] { return std::vector<GraphicView*>{}; }, nullptr, {}};
    page.setLinkManager(&manager);
    page.setLinkManager(&other);
    EXPECT_EQ(page.linkManager(), &manager);
}

TEST(LinkData, DamagedOrForeignDataIsRefused) {
    auto good = kit::DataLink::linkedToFile("/tmp/picture.png");
    ASSERT_TRUE(good);
    kit::Bytes data = good->data();
    std::string error;
    writeSeed("link_selection", "file-link", data);
    kit::DataLinkManager seeds(nullptr);
    // A copy decoded from the bytes goes into the list, so good itself is never handed to a
    // manager. The selection here does end with a zero byte, unlike those made by sel().
    seeds.addLinkAt(kit::DataLink::fromData(data).get(), kit::Selection::described({'1', ' ', '1', 0}));
    writeSeed("link_selection", "link-list", seeds.archivedLinks());
    for (const char* t : {"0 3 4 100 51", "2 2 1 2", "2 3 5 1 2 3", "1 4"})
        writeSeed("link_selection", std::string("selection-") + t, kit::Bytes(t, t + std::strlen(t)));
    auto back = kit::DataLink::fromData(data, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(back->isEqual(good.get()));
    // Nothing at all, the first half, and everything but the last byte: even one missing byte must
    // be noticed.
    for (std::size_t cut : {std::size_t(0), data.size() / 2, data.size() - 1}) {
        kit::Bytes part(data.begin(), data.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(kit::DataLink::fromData(part, &error)) << cut;
        EXPECT_FALSE(error.empty());
    }
    // A link whose source is not an absolute, plain path is refused.
    EXPECT_FALSE(kit::DataLink::linkedToFile(std::string("a\0b", 3)));
    std::string bad(data.begin(), data.end());
    auto at = bad.find("/tmp/picture.png");
    ASSERT_NE(at, std::string::npos);
    // Both paths are 16 characters long, so the data keeps its size and layout, and only the path
    // itself can be the reason for the refusal.
    bad.replace(at, 16, "/tmp/../etc/pass");
    EXPECT_FALSE(kit::DataLink::fromData(kit::Bytes(bad.begin(), bad.end()), &error));
}

}  // namespace
}  // namespace pellum
