// Styles of selected texts: the font panel's and the Font menu's change reach every kind of
// text graphic through the page, and each style change is one undo step that gives back
// the text's runs exactly; a change or an edit that changes nothing records nothing.
#include <gtest/gtest.h>

#include <functional>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "model/TextGraphic.h"
#include "paths/PathText.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/FontManager.h"
#include "platform/appkit/RTFReader.h"
#include "platform/appkit/RTFWriter.h"
#include "platform/appkit/Window.h"

namespace pellum {
namespace {

// Puts a canvas inside a scroll view and a window, sends it style changes and compares a text's
// runs before the change, after it, after undo and after redo. Font changes take the route of the
// real panel: the shared font manager is told the change, then changeFont: is sent to the canvas's
// host view, which applies it to the selected graphics. Colour and alignment are set on the canvas
// directly. The text must be inserted and selected before a change is sent, and the font manager's
// pending change must be cleared between tests because it is shared.
struct StyledPage : testing::Test {
    ChangeManager manager;
    kit::Ref<kit::Window> window = kit::make<kit::Window>(kit::Rect(0, 0, 612, 792));
    kit::Ref<TiledScrollView> scroll = kit::make<TiledScrollView>(kit::Rect(0, 0, 612, 792));
    kit::Ref<GraphicViewTamberDesign> canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));

    void SetUp() override {
        // The result is dropped; the call is there to have the shared defaults in place before the
        // canvas is used.
        DefaultsTB::sharedInstance();
        canvas->setChangeManager(&manager);
        scroll->setDocumentView(canvas->hostView());
        window->setContentView(scroll.get());
        window->makeFirstResponder(canvas->hostView());
    }
    void TearDown() override { kit::FontManager::sharedFontManager().setChange(kit::FontManager::Change::None); }

    // "plain " in Helvetica 12, "red " in red, "bold" in Helvetica-Bold 20.
    kit::Ref<TextGraphic> threeRuns() {
        kit::TextStorage s;
        kit::TextAttributes a;
        s.appendUtf8("plain ", a);
        kit::TextAttributes red = a;
        red.color = {255, 0, 0};
        s.appendUtf8("red ", red);
        kit::TextAttributes bold = a;
        bold.fontName = "Helvetica-Bold";
        bold.fontSize = 20;
        s.appendUtf8("bold", bold);
        auto t = kit::make<TextGraphic>();
        t->init();
        // The text takes its content as RTF, so the runs are written out and read in again. Tests
        // therefore compare against the runs read back from the graphic, not against this storage.
        std::string rtf = kit::RTFWriter::write(s);
        t->doInitFromData(&rtf);
        t->setBounds({100, 400, 200, 40});
        canvas->insertGraphic(t.get());
        select(t.get());
        return t;
    }
    void select(Graphic* g) {
        canvas->deselectAll(canvas.get());
        g->select();
        canvas->getSelection();
    }
    // Decodes the text's RTF so that runs are compared rather than raw bytes. A text without data
    // gives an empty list.
    static std::vector<kit::TextRun> runs(const TextGraphic& t) {
        return t.richTextData() ? kit::RTFReader::read(*t.richTextData()).runs() : std::vector<kit::TextRun>{};
    }
    // A failed assertion in here returns from this helper only; the test that called it goes on.
    void sendFontChange() { ASSERT_TRUE(canvas->hostView()->tryToPerform("changeFont:", nullptr)); }
    std::string undoTitle() const {
        std::string t;
        manager.validateMenuItem("undoChange:", t);
        return t;
    }
};

TEST_F(StyledPage, EachStyleChangeIsOneStepThatGivesBackEveryRun) {
    using C = kit::FontManager::Change;
    kit::FontManager& fm = kit::FontManager::sharedFontManager();
    struct Case {
        const char* name;
        std::function<void(StyledPage&)> change;
        const char* undo;
        // True where the change sets a fixed result, such as a face or a colour. Bigger is the
        // exception, since each use enlarges the text again.
        bool again = true;  // the same change once more changes nothing
    } cases[] = {
        {"a face from the font panel", [](StyledPage& p) {
             kit::FontManager::sharedFontManager().chooseFace("Times-Roman", 18);
             p.sendFontChange();
         }, "Undo Font Change"},
        {"Bold from the Font menu", [](StyledPage& p) {
             kit::FontManager::sharedFontManager().setChange(C::AddBold);
             p.sendFontChange();
         }, "Undo Font Change"},
        {"Bigger", [](StyledPage& p) {
             kit::FontManager::sharedFontManager().setChange(C::Bigger);
             p.sendFontChange();
         }, "Undo Font Change", false},
        {"a text colour", [](StyledPage& p) {
             p.canvas->setTextColor(kit::Color::colorWithCalibratedRGB(0, 0, 1).get());
         }, "Undo Text Color"},
        {"centring", [](StyledPage& p) { p.canvas->setTextAlignment(kit::CenterTextAlignment); },
         "Undo Text Alignment"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts with an empty history, no pending font change and an empty page, so
        // nothing carries over from the case before.
        manager.reset();
        fm.setChange(C::None);
        while (!canvas->glist().empty()) canvas->removeGraphic(canvas->glist().front().get());
        kit::Ref<TextGraphic> t = threeRuns();
        const std::vector<kit::TextRun> before = runs(*t);
        // Three differing runs are the point of the test: an undo that restored one font or colour
        // for the whole text would fail.
        ASSERT_EQ(before.size(), 3u);
        k.change(*this);
        const std::vector<kit::TextRun> after = runs(*t);
        // Without a visible change the undo check below would pass for nothing.
        EXPECT_NE(after, before);
        // The count began at zero before the old text was removed and the new one inserted, so
        // neither of those is recorded.
        EXPECT_EQ(manager.numberOfDoneChanges(), 1);
        EXPECT_EQ(undoTitle(), k.undo);
        manager.undoChange();
        EXPECT_EQ(runs(*t), before);
        manager.redoChange();
        EXPECT_EQ(runs(*t), after);
        // The same change again leaves the text as it is and records nothing.
        if (!k.again) continue;
        k.change(*this);
        EXPECT_EQ(runs(*t), after);
        EXPECT_EQ(manager.numberOfDoneChanges(), 1);
    }
}

TEST_F(StyledPage, SuperTextAndPathTextTakeTheFontPanelsFaceAndGiveItBack) {
    auto vx = Graphic::newGraphic<VXGraphic>();
    vx->setFont(kit::Font::fontWithName("Helvetica", 24).get());
    vx->setStringValue("Super");
    vx->getDrawRectFromScratch();
    canvas->insertGraphic(vx.get());
    auto onPath = Graphic::newGraphic<PathText>();
    // Unlike the other graphic this one gets no string, so the new face has to reach the graphic's
    // own font.
    onPath->setFont(kit::Font::fontWithName("Helvetica", 24).get());
    canvas->insertGraphic(onPath.get());
    // The casts give both elements one type, which the braced list needs.
    for (Graphic* g : {static_cast<Graphic*>(vx.get()), static_cast<Graphic*>(onPath.get())}) {
        SCOPED_TRACE(g->isKindOfClass(VXGraphic::classObject()) ? "Super Text" : "path text");
        // Clearing the history makes the title checked below belong to this graphic's change.
        manager.reset();
        select(g);
        kit::FontManager::sharedFontManager().chooseFace("Times-Bold", 30);
        sendFontChange();
        ASSERT_TRUE(g->font());
        EXPECT_EQ(g->font()->name(), "Times-Bold");
        EXPECT_EQ(g->fontSize(), 30);
        EXPECT_EQ(undoTitle(), "Undo Font Change");
        // One undo returns both parts of the change, from Times-Bold 30 to Helvetica 24.
        manager.undoChange();
        EXPECT_EQ(g->font()->name(), "Helvetica");
        EXPECT_EQ(g->fontSize(), 24);
    }
}

}  // namespace
}  // namespace pellum
