// The text-effects tool: a click makes the graphic and opens the field editor over it;
// typing and ending the edit hand the text back; an emptied text goes, and undo brings it back.
#include <gtest/gtest.h>

#include <memory>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Window.h"

namespace pellum {
namespace {

using kit::Event;
using kit::EventType;

class ToolCanvas : public GraphicViewTamberDesign {
public:
    using GraphicViewTamberDesign::GraphicViewTamberDesign;
    const kit::Class* currentGraphic() const override { return &VXGraphic::classObject(); }
};

struct SuperTextEditing : ::testing::Test {
    ChangeManager manager;
    kit::Ref<kit::Window> window;
    kit::Ref<TiledScrollView> scroll;
    kit::Ref<ToolCanvas> canvas;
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
        source = s.get();
        source->setWindow(window.get());
        source->setNow(10);
        window->setEventSource(std::move(s));
        window->makeFirstResponder(canvas->hostView());
    }
    Event mouse(EventType t, float x, float y) const {
        return Event::mouse(t, canvas->hostView()->convertPointToView({x, y}, nullptr), 1, 0, window.get(), 1);
    }
    // A click of the tool at (x, y): the graphic made, with its editor open.
    VXGraphic* click(float x, float y) {
        source->append(mouse(EventType::LeftMouseUp, x, y));
        canvas->mouseDown(mouse(EventType::LeftMouseDown, x, y));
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
    EXPECT_EQ(g->bounds().origin, (kit::Point{100, 200}));
    EXPECT_GT(g->bounds().size.width, 20);
    ASSERT_EQ(canvas->glist().size(), 1u);

    // Opened again and emptied: removed inside the end-of-editing change, which undo reverses.
    kit::Ref<VXGraphic> keep(g);
    g->editIn(canvas.get());
    ASSERT_TRUE(g->fieldEditorInUse());
    g->fieldEditorInUse()->setString("");
    g->textDidEndEditing(g->fieldEditorInUse());
    EXPECT_TRUE(canvas->glist().empty());
    manager.undoChange();
    ASSERT_EQ(canvas->glist().size(), 1u);
    EXPECT_EQ(canvas->glist().front().get(), g);
    ASSERT_TRUE(g->fieldEditorInUse());
    EXPECT_EQ(g->fieldEditorInUse()->string(), "Super");
    g->textDidEndEditing(g->fieldEditorInUse());
    EXPECT_EQ(g->string(), "Super");
}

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
        const kit::Rect r = canvas->hostView()->convertRectFromView(fe->frame(), fe->superview());
        const float rose = c.effect == 1 ? b.size.width / 2 : 0;
        EXPECT_FLOAT_EQ(r.origin.x, b.origin.x + c.dx + rose) << c.size << " " << c.effect;
        EXPECT_FLOAT_EQ(fe->minSize.height, c.size);
        EXPECT_EQ(fe->string(), "Edit");
        g->textDidEndEditing(fe);
        canvas->mutableGlist().clear();
    }
}

}  // namespace
}  // namespace pellum
