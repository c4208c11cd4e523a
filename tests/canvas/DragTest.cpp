// Drop decisions of a page: the colour slot a graphic names, effect files as copy or
// generic by the modifiers, and what a drag offers when the page keeps links.
#include <gtest/gtest.h>

#include "CanvasFixture.h"
#include "canvas/PageLinks.h"
#include "canvas/changes/SelectorChange.h"
#include "platform/appkit/Dragging.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/Pasteboard.h"

namespace pellum {
namespace {

// A graphic whose colour slot the test chooses.
class SlotGraphic : public Graphic {
public:
    // The tests set this before asking the page for a change, so the answer depends on the slot
    // code alone and not on the point passed in.
    int slot = 4;
    int whatWillBeColoredAt(kit::Point) const override { return slot; }
};

// A page that takes effect files.
class EffectPage : public test::RecordingView {
public:
    using RecordingView::RecordingView;
    // The path may be null, and then `applied` keeps its earlier value. The flags are overwritten
    // on each call, so after a drag they hold those of the latest call.
    bool acceptsEffectAtPointModifiers(const std::string* path, kit::Point, std::uint32_t flags) override {
        if (path) applied = *path;
        modifiers = flags;
        return true;
    }
    std::string applied;
    std::uint32_t modifiers = 0;
};

TEST(Drag, ColourSlotsNameTheirChange) {
    test::RecordingView page(kit::Rect(0, 0, 612, 792));
    SlotGraphic g;
    kit::Point p{1, 1};
    // The order is the slot numbering, since the title is looked up at code - 1: slot 1 gives
    // "Shadow Color" and slot 8 gives "Fill End Color".
    const char* titles[] = {"Shadow Color", "Neon Color", "Outline Color", "Basic Color",
                            "Multiple End Color", "Multiple Start Color", "Fill Start Color", "Fill End Color"};
    for (int code = 1; code <= 8; ++code) {
        g.slot = code;
        kit::Ref<SelectorChange> change = page.colorChangeForGraphicAt(&g, &p);
        ASSERT_TRUE(change) << code;
        EXPECT_EQ(change->name(), titles[code - 1]);
        EXPECT_EQ(change->type(), 4);
    }
    // The values next to either end of 1 to 8, and a negative one, must yield a null change.
    for (int code : {0, 9, -1}) {
        g.slot = code;
        EXPECT_FALSE(page.colorChangeForGraphicAt(&g, &p)) << code;
    }
}

TEST(Drag, EffectFilesCopyWithAModifierAndAreGenericWithout) {
    EffectPage page(kit::Rect(0, 0, 612, 792));
    kit::Pasteboard* pb = kit::Pasteboard::named("drag test");
    const std::string list = "file:///tmp/glow.pellumFX\r\nfile:///tmp/other.png\r\n";
    pb->setForeignData({{kit::FilenamesPboardType, kit::Bytes(list.begin(), list.end())}});
    kit::DraggingInfo plain(pb, {10, 10}, kit::DragOperationCopy | kit::DragOperationGeneric, 0);
    // The source allows both copy and generic here, so the missing modifier decides the result.
    EXPECT_EQ(page.draggingEntered(plain), kit::DragOperationGeneric);
    kit::DraggingInfo command(pb, {10, 10}, kit::DragOperationCopy, kit::CommandKeyMask);
    EXPECT_EQ(page.draggingUpdated(command), kit::DragOperationCopy);
    EXPECT_TRUE(page.performDragOperation(command));
    EXPECT_EQ(page.applied, "/tmp/glow.pellumFX");
    EXPECT_EQ(page.modifiers, kit::CommandKeyMask);  // the drop's own modifiers
}

TEST(Drag, LinkOfferedOnlyWithALinkManager) {
    test::RecordingView page(kit::Rect(0, 0, 612, 792));
    kit::Pasteboard* pb = kit::Pasteboard::named("drag test");
    const std::string list = "file:///tmp/picture.png\n";
    pb->setForeignData({{kit::FilenamesPboardType, kit::Bytes(list.begin(), list.end())}});
    // The source permits nothing but a link, so a page without a manager has no other operation to
    // fall back on and answers none.
    kit::DraggingInfo linkOnly(pb, {10, 10}, kit::DragOperationLink, 0);
    EXPECT_EQ(page.draggingEntered(linkOnly), kit::DragOperationNone);
    // The callback captures the page by reference, so the page has to be declared before the
    // manager.
    PageLinkManager manager{[&] { return std::vector<GraphicView*>{&page}; }, nullptr, {}};
    page.setLinkManager(&manager);
    EXPECT_EQ(page.draggingEntered(linkOnly), kit::DragOperationLink);
    // With the manager still set, copy wins over link when the source allows both.
    kit::DraggingInfo copy(pb, {10, 10}, kit::DragOperationCopy | kit::DragOperationLink, 0);
    EXPECT_EQ(page.draggingEntered(copy), kit::DragOperationCopy);
}

TEST(Drag, OnlyLocalFilesAreNamed) {
    // The list mixes CRLF and LF endings and its last entry has none. The comment, the http
    // address, the file on another host and the plain text are dropped, while %20 is decoded to a
    // space.
    EXPECT_EQ(kit::filenamesFromURIList("# comment\r\nfile:///tmp/a%20b.png\r\nhttp://example.com/x.png\r\n"
                                        "file://otherhost/etc/passwd\nnot a url\nfile:///tmp/c.rtf"),
              (std::vector<std::string>{"/tmp/a b.png", "/tmp/c.rtf"}));
}

}  // namespace
}  // namespace pellum
