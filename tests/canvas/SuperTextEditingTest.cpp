// The text-effects tool: a click makes the graphic and opens the field editor over it;
// typing and ending the edit hand the text back; an emptied text goes, and undo brings it
// back. Text turned into outlines.
#include <gtest/gtest.h>

#include <memory>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "paths/MPolyBez.h"
#include "paths/VXGraphic.h"
#include "platform/graphics/PainterContext.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Archiver.h"

namespace pellum {
namespace {

using kit::Event;
using kit::EventType;

// Fixes the tool to VXGraphic, so a mouseDown makes one without a tool palette behind it.
class ToolCanvas : public GraphicViewTamberDesign {
public:
    using GraphicViewTamberDesign::GraphicViewTamberDesign;
    const kit::Class* currentGraphic() const override { return &VXGraphic::classObject(); }
};

struct SuperTextEditing : ::testing::Test {
    // Declared first, so destroyed last: the canvas is given a bare pointer to it.
    ChangeManager manager;
    kit::Ref<kit::Window> window;
    kit::Ref<TiledScrollView> scroll;
    kit::Ref<ToolCanvas> canvas;
    // Not owned. The window takes over the source in the constructor, and this pointer stays good
    // only as long as the window keeps it.
    kit::ScriptedEventSource* source = nullptr;

    SuperTextEditing() {
        DefaultsTB::sharedInstance();
        window = kit::make<kit::Window>(kit::Rect(0, 0, 612, 792));
        scroll = kit::make<TiledScrollView>(kit::Rect(0, 0, 612, 792));
        canvas = kit::make<ToolCanvas>(kit::Rect(0, 0, 612, 792));
        canvas->setChangeManager(&manager);
        scroll->setDocumentView(canvas->hostView());
        window->setContentView(scroll.get());
        auto s = std::make_unique<kit::ScriptedEventSource>();
        // Taken before the move below, which leaves s empty.
        source = s.get();
        source->setWindow(window.get());
        source->setNow(10);
        window->setEventSource(std::move(s));
        window->makeFirstResponder(canvas->hostView());
    }
    // The point is given in the host view's coordinates and converted to the window's, which is
    // what the nullptr view stands for.
    Event mouse(EventType t, float x, float y) const {
        return Event::mouse(t, canvas->hostView()->convertPointToView({x, y}, nullptr), 1, 0, window.get(), 1);
    }
    // A click of the tool at (x, y): the graphic made, with its editor open.
    VXGraphic* click(float x, float y) {
        // The release is queued before the press is handed over, so that a mouseDown which waits
        // for the end of the click finds it there.
        source->append(mouse(EventType::LeftMouseUp, x, y));
        canvas->mouseDown(mouse(EventType::LeftMouseDown, x, y));
        // Null when the click made nothing. Otherwise the new graphic is the first in the list,
        // where the front of the page is.
        if (canvas->glist().empty()) return nullptr;
        return kit::cast<VXGraphic>(canvas->glist().front().get());
    }
};

TEST_F(SuperTextEditing, ClickTypeEndAndEmptiedTextGoesWithUndo) {
    VXGraphic* g = click(100, 200);
    ASSERT_TRUE(g);
    kit::TextView* fe = g->fieldEditorInUse();
    ASSERT_TRUE(fe);
    EXPECT_EQ(fe->superview(), canvas->editView());
    fe->insertText("Super");
    g->textDidEndEditing(fe);
    EXPECT_FALSE(g->fieldEditorInUse());
    EXPECT_EQ(g->string(), "Super");
    // The text grows from the clicked point: its origin stays while its width goes past 20.
    EXPECT_EQ(g->bounds().origin, (kit::Point{100, 200}));
    EXPECT_GT(g->bounds().size.width, 20);
    ASSERT_EQ(canvas->glist().size(), 1u);

    // Opened again and emptied: removed inside the end-of-editing change, which undo reverses.
    kit::Ref<VXGraphic> keep(g);
    // keep holds the graphic from here on. The emptied text leaves the page's list, and g is still
    // used after that.
    g->editIn(canvas.get());
    ASSERT_TRUE(g->fieldEditorInUse());
    g->fieldEditorInUse()->setString("");
    g->textDidEndEditing(g->fieldEditorInUse());
    EXPECT_TRUE(canvas->glist().empty());
    // One undo brings the graphic back and reopens its editor, with the text from before the
    // emptying.
    manager.undoChange();
    ASSERT_EQ(canvas->glist().size(), 1u);
    // The very same object returns, not a copy, so pointers held to it still match.
    EXPECT_EQ(canvas->glist().front().get(), g);
    ASSERT_TRUE(g->fieldEditorInUse());
    EXPECT_EQ(g->fieldEditorInUse()->string(), "Super");
    g->textDidEndEditing(g->fieldEditorInUse());
    EXPECT_EQ(g->string(), "Super");
}

// Typing more into a text at the drawing cost bound cuts its counts as the edit ends: it
// reopens as saved, and when undo has the text back as it was, the counts come back too.
TEST_F(SuperTextEditing, TypingPastTheDrawingCostCutsTheCountsUntilUndone) {
    // The count is set to the highest that the bound allows for 40 letters. Two more letters
    // lengthen the path by about a twentieth, so the same count no longer fits.
    auto g = Graphic::newGraphic<VXGraphic>();
    auto f = kit::Font::fontWithName("Helvetica", 24);
    g->setFont(f.get());
    g->setBounds({100, 300, 0, 0});
    const std::string typed(40, 'W');
    g->setStringValue(typed);
    // With fill steps and neon outlines at 1, the number of copies is the only factor left to
    // reckon with in the division below.
    g->changeNumFillSteps(1);
    g->changeOutlineNeonNumber(1);
    // Rounded down to a whole number: this many copies stay within the bound, and one more would
    // pass it.
    const int copies = int(MetaGraphic::kMaxDrawingCost / g->pathElementCount());
    g->changeNumber(copies);
    // Shows that the setter took the count uncut; otherwise the later drop would prove nothing.
    ASSERT_EQ(g->number(), copies);
    canvas->mutableGlist().push_front(g);
    // Comparing whole archives covers each archived value at once, not just the counts named in
    // this test.
    auto archived = [&] {
        const kit::Bytes b = kit::Archiver::archivedDataWithRootObject(g.get());
        return std::string(b.begin(), b.end());
    };
    const std::string before = archived();

    g->editIn(canvas.get());
    ASSERT_TRUE(g->fieldEditorInUse());
    // Stands for typing: the editor now holds 42 letters, but the graphic takes them over only
    // when the edit ends.
    g->fieldEditorInUse()->setString(typed + "WW");
    g->textDidEndEditing(g->fieldEditorInUse());
    EXPECT_EQ(g->string(), typed + "WW");
    EXPECT_LT(g->number(), copies);
    const std::string after = archived();
    kit::Unarchiver coder(kit::Bytes(after.begin(), after.end()));
    kit::Ref<Graphic> back(kit::cast<Graphic>(coder.decodeObject()));
    ASSERT_TRUE(back);
    // Zero means the reader had nothing to correct, so the counts were already cut when the text
    // was saved.
    EXPECT_EQ(coder.mendedCount(), 0);

    manager.undoChange();  // the end: the editor opens again on what was typed
    ASSERT_TRUE(g->fieldEditorInUse());
    g->fieldEditorInUse()->setString(typed);  // the editor's own undo of the typing
    manager.undoChange();  // the start
    EXPECT_FALSE(g->fieldEditorInUse());
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two binary
    // strings.
    EXPECT_TRUE(archived() == before) << "undo differs";
}

// Small type has the editor start a little left of the text: 4 points at size 12, 2 at size 30,
// none at 60. Effect 1 moves it right by half the graphic's width.
TEST_F(SuperTextEditing, EditorSitsByPointSizeAndLayout) {
    struct Case {
        float size;
        int effect;
        float dx;  // editor left edge from the graphic's
    } cases[] = {{12, 0, -4}, {30, 0, -2}, {60, 0, 0}, {60, 1, 0}};
    for (const Case& c : cases) {
        auto g = Graphic::newGraphic<VXGraphic>();
        auto f = kit::Font::fontWithName("Helvetica", c.size);
        g->setFont(f.get());
        g->setBounds({100, 300, 0, 0});
        g->setStringValue("Edit");
        g->setEffect(c.effect);
        g->getReadyToDisplay();
        canvas->mutableGlist().push_front(g);
        g->editIn(canvas.get());
        kit::TextView* fe = g->fieldEditorInUse();
        ASSERT_TRUE(fe);
        const kit::Rect b = g->bounds();
        // The editor's frame is in its superview's coordinates; converted to the host view's, it
        // can be compared with the graphic's bounds.
        const kit::Rect r = canvas->hostView()->convertRectFromView(fe->frame(), fe->superview());
        // For a graphic 80 wide at x 100, effect 1 expects the editor at 100 + 0 + 40 = 140.
        const float rose = c.effect == 1 ? b.size.width / 2 : 0;
        EXPECT_FLOAT_EQ(r.origin.x, b.origin.x + c.dx + rose) << c.size << " " << c.effect;
        EXPECT_FLOAT_EQ(fe->minSize.height, c.size);
        EXPECT_EQ(fe->string(), "Edit");
        // The edit ends before the list is cleared, so the next size starts with no editor open.
        g->textDidEndEditing(fe);
        canvas->mutableGlist().clear();
    }
}

// A deselected text placed by its origin alone: the size is given as 0 by 0. The caller holds the
// reference.
kit::Ref<VXGraphic> effectText(const std::string& s, float size = 40) {
    auto g = Graphic::newGraphic<VXGraphic>();
    auto f = kit::Font::fontWithName("Helvetica", size);
    g->setFont(f.get());
    g->setBounds({100, 300, 0, 0});
    g->setStringValue(s);
    g->deselect();
    return g;
}

// The outline paths on the page, back to front.
std::vector<MPolyBez*> outlinesOf(ToolCanvas& canvas, VXGraphic* g) {
    // Starts from an empty page, so what is found afterwards came from g. The returned pointers
    // belong to the canvas and last only until the next call clears the list; g has to be held by
    // the caller.
    canvas.mutableGlist().clear();
    canvas.mutableSlist().clear();
    canvas.mutableGlist().push_front(kit::Ref<Graphic>(g));
    canvas.makeOutline(g);
    std::vector<MPolyBez*> out;
    // The page list runs from front to back, so it is walked in reverse. Whatever is not an
    // MPolyBez is passed over.
    for (auto it = canvas.glist().rbegin(); it != canvas.glist().rend(); ++it)
        if (auto* p = kit::cast<MPolyBez>(it->get())) out.push_back(p);
    return out;
}

// Where the anchors of the paths lie (the handles of the open ends reach further).
kit::Rect unionOf(const std::vector<MPolyBez*>& paths) {
    // Starts from the first path's own rectangle, so no empty one at the origin is drawn into the
    // union. With no paths the result is an empty rectangle.
    kit::Rect r = paths.empty() ? kit::Rect() : paths[0]->getEndPointsRect();
    for (MPolyBez* p : paths) r = kit::unionRect(r, p->getEndPointsRect());
    return r;
}

TEST_F(SuperTextEditing, OutlinesHolesSpacesAndKerning) {
    auto o = effectText("O");
    auto paths = outlinesOf(*canvas, o.get());
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(canvas->glist().size(), 2u);  // the text is gone
    // The outer contour behind, the hole in front of it, filled white.
    EXPECT_GT(paths[0]->bounds().size.width, paths[1]->bounds().size.width);
    EXPECT_TRUE(paths[1]->color() && paths[1]->color()->isEqual(kit::Color::white().get()));

    // Gives the left edge of each letter's path, back to front, after kerning character i by
    // kern[i]. The edges are copied out before the next call clears the canvas.
    auto lefts = [&](const std::string& s, std::vector<float> kern) {
        auto g = effectText(s);
        for (std::size_t i = 0; i < kern.size(); ++i) {
            // First and last are the same index, so each range covers one character.
            KernRange r{int(i), int(i), kern[i]};
            g->kernBy(&r);
        }
        std::vector<float> x;
        for (MPolyBez* p : outlinesOf(*canvas, g.get())) x.push_back(p->bounds().origin.x);
        return x;
    };
    const std::vector<float> plain = lefts("lll", {}), kerned = lefts("lll", {2, 0, 3});
    ASSERT_EQ(plain.size(), 3u);
    ASSERT_EQ(kerned.size(), 3u);
    // Kerning moves the text's start too; relative to the first character: 0, 2 - 2... as drawn.
    const float shift[] = {2, 2, 5};
    // Kerning adds up along the line: 2, 2 + 0 and 2 + 0 + 3 give 2, 2 and 5. Taken from the first
    // letter, the moves are 0, 0 and 3, which is what both sides are reduced to.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(kerned[std::size_t(i)] - plain[std::size_t(i)] - (kerned[0] - plain[0]), shift[i] - 2, 0.51) << i;
    // A space makes no path and still advances.
    const std::vector<float> spaced = lefts("l l", {});
    ASSERT_EQ(spaced.size(), 2u);
    const float space = kit::Font::fontWithName("Helvetica", 40)->advance(" ").x;
    // The gap in "l l" less the gap in "lll" leaves just the space's advance, whatever the
    // letter's own width.
    EXPECT_NEAR((spaced[1] - spaced[0]) - (plain[1] - plain[0]), space, 0.51);
}

// Draws the text into an image, measures its ink, then turns the same graphic into outlines and
// compares the two boxes. Each case applies one transformation before the drawing.
TEST_F(SuperTextEditing, OutlinesCoverTheDrawnGlyphs) {
    const std::vector<std::pair<const char*, std::function<void(VXGraphic&)>>> cases = {
        {"plain", [](VXGraphic&) {}},
        {"rotated", [](VXGraphic& g) { g.setRotation(30); }},
        {"scaled", [](VXGraphic& g) { float s = 2; g.changeXscale(&s); }},
        {"flipped", [](VXGraphic& g) { g.flipH(); }},
        {"skewed", [](VXGraphic& g) { g.changeUseSkew(true); float x = 0.5f; g.changeXShear(&x); }},
    };
    for (const auto& [name, apply] : cases) {
        auto g = effectText("lIl");
        apply(*g);
        g->getReadyToDisplay();
        // The ink of the drawn text.
        const kit::Rect area = kit::insetRect(g->bounds(), -60, -60);
        QImage img(int(area.size.width), int(area.size.height), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            kit::PainterContext ctx(&img, 1, false);
            kit::ScopedContext focus(&ctx);
            // Brings the area's lower left corner to the image's, so pixel columns count from
            // area.origin.x.
            ctx.translate(-area.origin.x, -area.origin.y);
            g->draw(kit::Rect());
            ctx.end();
        }
        int x0 = img.width(), x1 = -1, y0 = img.height(), y1 = -1;
        // A pixel counts as ink when it is more than about half covered, which keeps the soft edge
        // of the letters from widening the box.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 128) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        // x1 is still -1 if no ink was found, and the box below would then mean nothing.
        ASSERT_GE(x1, 0) << name;
        // Image rows count down and page coordinates up, so the lowest ink row gives the bottom
        // edge. In an image 160 high with ink in rows 70 to 99, the bottom is 160 - 1 - 99 = 60
        // above the area's origin and the height is 30.
        const kit::Rect ink{area.origin.x + x0, area.origin.y + (img.height() - 1 - y1), float(x1 - x0 + 1),
                            float(y1 - y0 + 1)};
        // Done last, since making the outlines takes the text off the page.
        const kit::Rect paths = unionOf(outlinesOf(*canvas, g.get()));
        EXPECT_NEAR(paths.minX(), ink.minX(), 2) << name;
        EXPECT_NEAR(paths.maxX(), ink.maxX(), 2) << name;
        EXPECT_NEAR(paths.minY(), ink.minY(), 2) << name;
        EXPECT_NEAR(paths.maxY(), ink.maxY(), 2) << name;
    }
}

}  // namespace
}  // namespace pellum
