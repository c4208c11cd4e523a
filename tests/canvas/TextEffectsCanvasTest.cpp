// The document page canvas's text-effects commands: Bind Text and its split, Copy and Paste
// Effects, effect files and their drop, addresses, anchors and older canvases.
#include <gtest/gtest.h>

#include <unistd.h>

#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewVellix.h"
#include "model/HTMLRecord.h"
#include "model/Rectangle.h"
#include "paths/MPolyBez.h"
#include "paths/MRectangle.h"
#include "paths/PathText.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/Opener.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {
namespace {

// Drives a page canvas through its commands and checks the graphics list, the undo menu title, the
// alerts raised and the addresses handed to the opener. The front of the list is the front-most
// graphic, and the add helpers push to the back, so a graphic added later lies behind the earlier
// ones and nothing is recorded for undo. Alerts never wait for a user: a hook stores each request
// and returns the current answer. That hook, the opener hook and the copied effects outlive a
// single test, so the destructor clears them, along with the test's own folder.
struct TextEffectsCanvas : ::testing::Test {
    ChangeManager manager;
    kit::Ref<GraphicViewVellix> page = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 612, 792));
    std::vector<kit::AlertRequest> alerts;
    std::string dir;

    TextEffectsCanvas() {
        page->setChangeManager(&manager);
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return answer;
        });
        // mkdtemp writes the final name over the six X's, so the template has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/pellum-fx-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~TextEffectsCanvas() override {
        kit::setAlertHook(nullptr);
        kit::setOpenerHook(nullptr);
        GraphicViewVellix::copiedEffects() = nullptr;
        kit::removePath(dir);
    }
    // What the alert hook returns for the next alert. A test changes it before a call to play the
    // user's choice.
    int answer = kit::AlertDefaultReturn;

    template <class G>
    kit::Ref<G> add(kit::Rect r) {
        auto g = Graphic::newGraphic<G>();
        g->setBounds(r);
        // Graphics start deselected, so a test's selection holds just what it passes to select.
        g->deselect();
        page->mutableGlist().push_back(g);
        return g;
    }
    kit::Ref<VXGraphic> addText(const std::string& s, kit::Point at) {
        auto t = Graphic::newGraphic<VXGraphic>();
        t->setFont(kit::Font::fontWithName("Times-Roman", 12).get());
        t->setStringValue(s);
        // The rectangle is worked out from the font and string first, because the move that
        // follows places its upper left corner.
        t->getDrawRectFromScratch();
        t->moveUpperLeftTo(&at);
        t->deselect();
        page->mutableGlist().push_back(t);
        return t;
    }
    kit::Ref<MPolyBez> addPath() {
        // Each operator takes three x,y pairs, six floats, with the point on the path in the
        // middle pair. The moveto is at (0, 0) and the lineto ends at (200, 0). The length passed
        // below is 1 because it leaves out the moveto, and the origin puts the line at (100, 300).
        std::vector<float> pts = {0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 200, 0};
        std::vector<std::uint8_t> ops = {MPoly::OpMoveto, MPoly::OpLineto};
        auto p = Graphic::newGraphic<MPolyBez>();
        p->initWithPointsOpsLengthOrigin(pts, ops, 1, 100, 300);
        p->changeClosePath(false);
        p->deselect();
        page->mutableGlist().push_back(p);
        return p;
    }
    // The graphics are marked one by one without going through the page, so getSelection has to
    // come last for the page to gather them. The order of the arguments does not change the order
    // in the page's list.
    void select(std::initializer_list<Graphic*> which) {
        page->deselectAll(page.get());
        for (Graphic* g : which) g->select();
        page->getSelection();
    }
    // The change manager writes the title into the string it is given. With nothing left to undo
    // the title is plain "Undo", which tests use to show that a single step was recorded.
    std::string undoTitle() const {
        std::string t;
        manager.validateMenuItem("undoChange:", t);
        return t;
    }
    // Only the yes or no answer matters here; the title and tag that validation may fill in are
    // dropped.
    bool enabled(const char* action) const {
        std::string t;
        int tag = 0;
        return page->validateCommand(action, t, tag);
    }
};

TEST_F(TextEffectsCanvas, BindTextMakesAPathTextAndUngroupSplitsItEachOneUndoStep) {
    auto text = addText("Bound", {100, 400});
    auto path = addPath();
    // Binding has to work whichever of the two was selected first. The second pass reuses the same
    // text and path, so it depends on the first pass's undo having put both back.
    for (bool pathFirst : {false, true}) {
        if (pathFirst) select({path.get(), text.get()});
        else select({text.get(), path.get()});
        EXPECT_TRUE(enabled("bindText:"));
        page->bindText(nullptr);
        ASSERT_EQ(page->glist().size(), 1u);
        auto* bound = kit::cast<PathText>(page->glist().front().get());
        ASSERT_TRUE(bound);
        EXPECT_EQ(bound->string(), "Bound");
        EXPECT_EQ(undoTitle(), "Undo Bind Text");
        manager.undoChange();
        ASSERT_EQ(page->glist().size(), 2u);
        // Undo must return the same objects in the same order, not equal copies.
        EXPECT_EQ(page->glist()[0].get(), text.get());
        EXPECT_EQ(page->glist()[1].get(), path.get());
    }

    select({text.get(), path.get()});
    page->bindText(nullptr);
    // The Ref keeps the bound graphic alive after the split takes it off the list, so its address
    // can still be compared once undo brings it back.
    kit::Ref<Graphic> bound = page->glist().front();
    const kit::Rect where = bound->bounds();
    EXPECT_TRUE(enabled("ungroup:"));
    page->ungroup(nullptr);
    ASSERT_EQ(page->glist().size(), 2u);
    // The split puts the text in front and the path behind it. Only their kind and content are
    // checked, not whether they are the objects that were bound.
    auto* t = kit::cast<VXGraphic>(page->glist()[0].get());
    auto* p = kit::cast<MPolyBez>(page->glist()[1].get());
    ASSERT_TRUE(t && p);
    EXPECT_EQ(t->string(), "Bound");
    EXPECT_EQ(t->font()->name(), "Times-Roman");
    EXPECT_EQ(p->length(), 1);
    EXPECT_EQ(undoTitle(), "Undo Ungroup");
    manager.undoChange();
    // One undo gives back the bound graphic and not the two originals, so the split and the
    // binding before it are separate steps.
    ASSERT_EQ(page->glist().size(), 1u);
    EXPECT_EQ(page->glist().front().get(), bound.get());
    EXPECT_EQ(bound->bounds(), where);
    manager.redoChange();
    EXPECT_EQ(page->glist().size(), 2u);
}

TEST_F(TextEffectsCanvas, PasteEffectsOnThreeGraphicsIsOneUndoableStep) {
    auto source = add<MRectangle>({0, 0, 50, 50});
    source->changeUseShadow(true);
    const float off = 7;
    // The offset is passed by address, which is why it needs a named variable.
    source->changeShadOff(&off);
    auto a = add<MRectangle>({100, 0, 50, 50});
    auto b = add<MRectangle>({200, 0, 50, 50});
    // A text among the rectangles shows that pasting works across kinds of graphic.
    auto c = addText("Effects", {300, 100});
    // Nothing is selected and nothing has been copied yet.
    EXPECT_FALSE(enabled("pasteEffects:"));
    select({source.get(), a.get()});
    EXPECT_FALSE(enabled("copyEffects:"));
    // Calling the command directly, past the disabled menu item, must still copy nothing when two
    // graphics are selected.
    page->copyEffects(nullptr);
    EXPECT_FALSE(GraphicViewVellix::copiedEffects());
    select({source.get()});
    EXPECT_TRUE(enabled("copyEffects:"));
    page->copyEffects(nullptr);
    EXPECT_EQ(manager.numberOfDoneChanges(), 0);  // copying records nothing
    select({a.get(), b.get(), c.get()});
    EXPECT_TRUE(enabled("pasteEffects:"));
    page->pasteEffects(nullptr);
    for (Graphic* g : std::initializer_list<Graphic*>{a.get(), b.get(), c.get()}) {
        EXPECT_TRUE(g->useShadow());
        EXPECT_EQ(g->shadOff(), 7);
    }
    EXPECT_EQ(undoTitle(), "Undo Paste Effects");
    manager.undoChange();
    for (Graphic* g : std::initializer_list<Graphic*>{a.get(), b.get(), c.get()}) EXPECT_FALSE(g->useShadow());
    // The plain title after one undo proves that the three graphics shared one step.
    EXPECT_EQ(undoTitle(), "Undo");
}

TEST_F(TextEffectsCanvas, EffectFilesSaveLoadAndDrop) {
    auto back = addText("Back", {100, 200});
    auto front = add<MRectangle>({50, 150, 300, 100});
    // The helper has already put the rectangle at the back, so pushing it to the front lists it
    // twice until pop_back drops the rear entry. The list is then the plain rectangle, the text
    // and the MRectangle.
    page->mutableGlist().push_front(add<Rectangle>({80, 160, 40, 40}));  // a plain graphic in front
    page->mutableGlist().pop_back();
    front->changeUseMultiple(true);
    front->changeNumber(4);
    const std::string fx = dir + "/copies.pellumFX";
    select({front.get()});
    ASSERT_TRUE(page->saveFXFile(fx));
    select({back.get(), front.get()});
    EXPECT_FALSE(page->saveFXFile(dir + "/two.pellumFX"));  // only one graphic

    // Loading puts the effects on the selection.
    select({back.get()});
    ASSERT_TRUE(page->loadEffectsFile(fx));
    EXPECT_TRUE(back->useMultiple());
    EXPECT_EQ(back->number(), 4);
    EXPECT_EQ(undoTitle(), "Undo Paste Effects");
    manager.undoChange();
    EXPECT_FALSE(back->useMultiple());

    // A drop without modifiers goes to the front-most path or text graphic under the point.
    page->deselectAll(page.get());
    // Turning the copies off first makes sure that their return below comes from the drop.
    front->changeUseMultiple(false);
    // With no file the call only answers whether a drop at that point would be taken. The point
    // (100, 180) lies in the plain rectangle (80 to 120 across, 160 to 200 up) and in the
    // MRectangle, and the plain one is passed over.
    EXPECT_TRUE(page->acceptsEffectAtPointModifiers(nullptr, {100, 180}, 0));
    EXPECT_FALSE(page->acceptsEffectAtPointModifiers(nullptr, {500, 700}, 0));
    ASSERT_TRUE(page->acceptsEffectAtPointModifiers(&fx, {100, 180}, 0));
    EXPECT_TRUE(front->useMultiple());
    EXPECT_TRUE(front->isSelected());
    EXPECT_FALSE(page->acceptsEffectAtPointModifiers(&fx, {500, 700}, 0));
    // With Alternate the file's graphic is placed at the point.
    const std::size_t before = page->glist().size();
    EXPECT_TRUE(page->acceptsEffectAtPointModifiers(&fx, {300, 400}, kit::AlternateKeyMask));
    ASSERT_EQ(page->glist().size(), before + 1);
    EXPECT_TRUE(kit::cast<MRectangle>(page->glist().front().get()));
    EXPECT_NEAR(page->glist().front()->bounds().midX(), 300, 1);
    // The refused save and the refused drops above were silent; alerts are kept for files that
    // cannot be read or written.
    EXPECT_TRUE(alerts.empty());
}

TEST_F(TextEffectsCanvas, UnreadableEffectFilesChangeNothingAndAlert) {
    auto g = add<MRectangle>({0, 0, 50, 50});
    select({g.get()});
    EXPECT_FALSE(GraphicViewVellix::graphicFromFXFile(""));
    const std::string notFx = dir + "/rect.pellumFX";
    // This archive is well formed, but its root is a plain Rectangle, so it fails on the kind of
    // graphic and not on reading.
    kit::writeFileAtomically(notFx, kit::Archiver::archivedDataWithRootObject(add<Rectangle>({0, 0, 5, 5}).get()));
    const std::string junk = dir + "/junk.pellumFX";
    kit::writeFileAtomically(junk, kit::Bytes{'n', 'o', 't', ' ', 'o', 'n', 'e'});
    // Four ways to fail: the wrong kind of graphic, bytes that are no archive, a missing file and
    // a folder.
    for (const std::string& path : {notFx, junk, dir + "/missing.pellumFX", dir}) {
        alerts.clear();
        EXPECT_FALSE(page->loadEffectsFile(path)) << path;
        EXPECT_FALSE(page->acceptsEffectAtPointModifiers(&path, {500, 500}, kit::ShiftKeyMask)) << path;
        // Loading and dropping raise one alert each. The assertion also guards the index on the
        // next line.
        ASSERT_EQ(alerts.size(), 2u) << path;
        EXPECT_NE(alerts[0].message.find(path), std::string::npos) << alerts[0].message;
    }
    // The alerts are still those of the last pass, where the path was the folder itself.
    EXPECT_NE(alerts[0].message.find("folder"), std::string::npos) << alerts[0].message;
    EXPECT_EQ(manager.numberOfDoneChanges(), 0);
    // A write that fails alerts with the path.
    alerts.clear();
    EXPECT_FALSE(page->saveFXFile(dir + "/no/such/folder/x.pellumFX"));
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(TextEffectsCanvas, AddressesFromDocumentsOpenAtOnceOnlyForTheWebAndMail) {
    std::vector<std::vector<std::string>> runs;
    // The hook records the command instead of starting a program. It holds runs by reference, and
    // is replaced further down before runs goes out of scope.
    kit::setOpenerHook([&](const std::vector<std::string>& args) {
        runs.push_back(args);
        return true;
    });
    EXPECT_TRUE(page->openTheURL("https://example.org/a"));
    EXPECT_TRUE(page->openTheURL("mailto:someone@example.org"));
    EXPECT_TRUE(alerts.empty());
    const std::string file = dir + "/note.txt";
    kit::writeFileAtomically(file, kit::Bytes{'h', 'i'});
    answer = kit::AlertDefaultReturn;  // Cancel
    EXPECT_FALSE(page->openTheURL(file));
    EXPECT_EQ(alerts.size(), 1u);
    answer = kit::AlertAlternateReturn;  // Open
    EXPECT_TRUE(page->openTheURL(file));
    // Web, mail and the confirmed file make three runs; the cancelled attempt added none.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{"xdg-open", "https://example.org/a"}));
    EXPECT_EQ(runs[2], (std::vector<std::string>{"xdg-open", file}));
    // Now the opener itself fails. The answer is still Open, so the call gets past any question
    // and ends in the message on standard error, which must be captured before the call.
    kit::setOpenerHook([](const std::vector<std::string>&) { return false; });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(page->openTheURL("relative-name"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not open URL:relative-name"), std::string::npos);
}

TEST_F(TextEffectsCanvas, AnchorsAreFoundFromTheBackmostGraphic) {
    EXPECT_TRUE(page->anchors().empty());
    auto a = add<Rectangle>({0, 0, 10, 10});
    auto b = add<Rectangle>({20, 0, 10, 10});
    auto c = add<Rectangle>({40, 0, 10, 10});
    a->setHtmlRecord(kit::Ref<HTMLRecord>(kit::make<HTMLRecord>()->initForSourceAnchor(std::string("top"))).get());
    // An anchor with an empty name is left out of the list and cannot be looked up.
    b->setHtmlRecord(kit::Ref<HTMLRecord>(kit::make<HTMLRecord>()->initForSourceAnchor(std::string(""))).get());
    c->setHtmlRecord(kit::Ref<HTMLRecord>(kit::make<HTMLRecord>()->initForSourceAnchor(std::string("top"))).get());
    EXPECT_EQ(page->anchors(), (std::vector<std::string>{"top", "top"}));
    // Both a and c are named "top". The search starts at the back of the list, so c, added last,
    // is found, while the list of names above keeps the duplicate.
    EXPECT_EQ(page->graphicWithSourceAnchorRange("top"), c.get());
    EXPECT_EQ(page->graphicWithSourceAnchorRange(""), nullptr);
    EXPECT_EQ(page->graphicWithSourceAnchorRange("none"), nullptr);
}

TEST_F(TextEffectsCanvas, AnOlderCanvasHandsOverItsGraphicsAndGrid) {
    auto old = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 400, 300));
    auto a = Graphic::newGraphic<Rectangle>(), b = Graphic::newGraphic<Rectangle>();
    old->mutableGlist().push_back(a);
    old->mutableGlist().push_back(b);
    old->setGridSpacing(12);
    old->setGridVisible(true);
    old->setGridColor(kit::Color::colorWithCalibratedRGB(1, 0, 0).get());
    kit::Ref<GraphicViewVellix> made = GraphicViewVellix::newFromGraphicView(old.get());
    ASSERT_TRUE(made);
    // The graphics are moved, not copied: the old list ends up empty and the new one holds the
    // same objects in the same order.
    EXPECT_TRUE(old->glist().empty());
    ASSERT_EQ(made->glist().size(), 2u);
    EXPECT_EQ(made->glist()[0].get(), a.get());
    EXPECT_EQ(made->glist()[1].get(), b.get());
    EXPECT_EQ(made->frame(), old->frame());
    EXPECT_EQ(made->gridSpacingRegardless(), 12);
    // The test never sets this one, so it is compared with whatever the old canvas has.
    EXPECT_EQ(made->gridIsEnabled(), old->gridIsEnabled());
    EXPECT_TRUE(made->gridIsVisible());
    EXPECT_TRUE(made->gridColor()->isEqual(old->gridColor()));
}

}  // namespace
}  // namespace pellum
