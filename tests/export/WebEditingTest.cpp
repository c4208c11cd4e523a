// Editing web documents: the URL and Text Link panes through their controls, the web
// settings panels, addresses and files dropped on pages and on edited text, links that
// travel through copy and paste, and the page canvas of web documents.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "app/DrawSpellText.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/PageHtmlManager.h"
#include "canvas/WebAddress.h"
#include "export/ExportStartup.h"
#include "export/HTMLExportAccessory.h"
#include "export/HTMLPreferences.h"
#include "export/TBHTMLInspector.h"
#include "export/TextUrlInspector.h"
#include "export/TextViewLinks.h"
#include "model/DefaultsAccess.h"
#include "model/HTMLRecord.h"
#include "model/Image.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageRep.h"
#include "model/RotImage.h"
#include "model/Rectangle.h"
#include "model/TextGraphic.h"
#include "model/TextLinkRecord.h"
#include "panels/VellixController.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/ColorWell.h"
#include "platform/appkit/Dragging.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/Window.h"

namespace pellum {
namespace {

// A document window with the application's inspector controller.
struct WebDoc : ::testing::Test {
    // Fixture for tests that work on a document through its panes. Here alerts collects the
    // message texts, not the titles.
    void SetUp() override {
        DefaultsTB::sharedInstance();
        // Makes an application only when none exists yet; one that is already there is used as it
        // is, and app stays empty.
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        controller = kit::make<VellixController>();
        controller->initInTimeMonitorDone(nullptr, nullptr);
        // The inspector is handed over as a plain pointer. The controller member keeps it alive,
        // and TearDown takes it back from the application before that member goes.
        AppVellix::shared()->setInspector(controller.get());
        exportModule = registerExport();
        doc = DocumentVellix::newDocument();
        canvas = dynamic_cast<GraphicViewVellix*>(doc->canvas());
        // A fatal failure in SetUp skips the test body but TearDown still runs, which is why
        // TearDown checks doc before closing its window.
        ASSERT_TRUE(canvas);
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r.message);
            return kit::AlertDefaultReturn;
        });
    }
    void TearDown() override {
        kit::setAlertHook(nullptr);
        AppVellix::shared()->setInspector(nullptr);
        if (doc) doc->closeWindowNow();
        exportModule = nullptr;
    }
    // The box is unselected when it goes in, so a test selects it explicitly. The pointer stays
    // valid as long as the canvas's list holds the graphic.
    Graphic* addBox(kit::Rect r) {
        auto g = kit::make<Rectangle>();
        g->init();
        g->setBounds(r);
        g->deselect();
        canvas->insertGraphic(g.get());
        return g.get();
    }
    void selectOnly(Graphic* g) {
        canvas->deselectAll(canvas);
        canvas->selectGraphicAndDraw(g, false);
        // Loads the inspectors by hand after the selection changes, so the panes have the selected
        // graphics and their canvas to work on.
        controller->loadInspectorsIn(canvas->selectedGraphics(), canvas);
    }
    std::string undoTitle() const {
        std::string t;
        // The qualified name calls ChangeManager's own version without virtual dispatch; it writes
        // the Undo item's current title into t.
        doc->ChangeManager::validateMenuItem("undoChange:", t);
        return t;
    }
    TBHTMLInspector* urlPane() { return dynamic_cast<TBHTMLInspector*>(controller->htmlInspector()); }

    kit::Ref<AppVellix> app;
    kit::Ref<kit::Object> exportModule;
    kit::Ref<VellixController> controller;
    kit::Ref<DocumentVellix> doc;
    GraphicViewVellix* canvas = nullptr;
    std::vector<std::string> alerts;
};

// ---- URL pane -------------------------------------------------------------------------------

TEST_F(WebDoc, URLPaneIsTheRealClassUnderItsName) {
    // urlPane() casts to the concrete class, so a controller that built some other pane under this
    // name would give null here.
    ASSERT_TRUE(urlPane());
    EXPECT_EQ(urlPane()->inspectorName(), "URL Inspector");
    EXPECT_TRUE(dynamic_cast<TextUrlInspector*>(controller->textLinkInspector()));
}

TEST_F(WebDoc, URLPaneEditsAsOneUndoableURLInfoEach) {
    Graphic* g = addBox({100, 100, 50, 40});
    selectOnly(g);
    TBHTMLInspector* p = urlPane();
    ASSERT_TRUE(p);
    // Fills the pane from the graphic first, so that updateHTMLRecord later works on this graphic.
    p->takeValuesFromVXG(g);
    // The rows run in order on one graphic and build on each other: the second removes the record
    // made by the first, the third makes a new one, and the fourth replaces it.
    struct Case {
        const char* what;
        bool on;
        int kind;  // 0 this document, 1 URL
        const char* url;
        const char* page;
        const char* anchor;
        bool hasRecord;
        const char* href;
        bool local;
        // The page text counts only with the switch on: the first row has "1" in the field and 0
        // in the record, while 3 and 2 are stored, the latter even for a URL.
        int pageNumber;
        bool anchorOnly;
    } cases[] = {
        {"anchor only", false, 0, "", "1", "top", true, "", false, 0, true},
        {"no anchor removes", false, 0, "", "1", "", false, "", false, 0, false},
        {"this document", true, 0, "", "3", "", true, "This document", true, 3, false},
        {"address keeps page", true, 1, "https://example.org/a b", "2", "here", true, "https://example.org/a b", false, 2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because the graphic's record changes below and the undo check compares contents
        // with isEqual, not pointers.
        const kit::Ref<HTMLRecord> before = g->htmlRecord() ? g->htmlRecord()->copy() : nullptr;
        p->hasHTMLRecordSwitch()->setChecked(c.on);
        // setChecked emits no clicked signal, so choosing a kind here changes only the buttons;
        // updateHTMLRecord then reads all the controls together.
        p->thisDocOrURLMatrix()->button(c.kind)->setChecked(true);
        p->urlField()->setEditText(c.url);
        p->pageNumField()->setText(c.page);
        p->anchorNameField()->setText(c.anchor);
        p->updateHTMLRecord();
        const HTMLRecord* r = g->htmlRecord();
        ASSERT_EQ(r != nullptr, c.hasRecord);
        if (r) {
            // HREF is optional: a record with only an anchor has none and reads as the empty
            // string here.
            EXPECT_EQ(r->HREF().value_or(""), c.href);
            EXPECT_EQ(r->linksToThisDoc(), c.local);
            EXPECT_EQ(r->pageNumber(), c.pageNumber);
            EXPECT_EQ(r->hasSourceAnchorOnly(), c.anchorOnly);
            EXPECT_EQ(r->sourceAnchor(), c.anchor);
        }
        // Each row is one step of its own, including the second, where the edit takes the record
        // away.
        EXPECT_EQ(undoTitle(), "Undo URL Info");
        // Undo gives back exactly the record before; redo the edit again.
        kit::Ref<HTMLRecord> after = r ? r->copy() : nullptr;
        doc->undoChange();
        // A null copy stands for no record, so undoing the first row must leave the graphic
        // without one, not with an empty one. After this undo r is not read again.
        EXPECT_TRUE(before ? (g->htmlRecord() && g->htmlRecord()->isEqual(before.get())) : !g->htmlRecord());
        doc->redoChange();
        EXPECT_TRUE(after ? (g->htmlRecord() && g->htmlRecord()->isEqual(after.get())) : !g->htmlRecord());
    }
    // Shown again: a URL link has the anchor pop-up disabled even with the switch on.
    p->takeValuesFromVXG(g);
    EXPECT_TRUE(p->hasHTMLRecordSwitch()->isChecked());
    EXPECT_EQ(p->thisDocOrURLMatrix()->checkedId(), 1);
    EXPECT_FALSE(p->destAnchorPopup()->isEnabled());
    EXPECT_FALSE(p->pageNumField()->isEnabled());
    EXPECT_TRUE(p->urlField()->isEnabled());
}

TEST_F(WebDoc, URLPaneShowsRecords) {
    Graphic* g = addBox({100, 100, 50, 40});
    TBHTMLInspector* p = urlPane();
    auto anchorOnly = kit::make<HTMLRecord>();
    anchorOnly->initForSourceAnchor("intro");
    g->setHtmlRecord(anchorOnly.get());
    p->takeValuesFromVXG(g);
    // An anchor alone makes no link: the switch stays off and the comment field is disabled,
    // although the graphic has a record and its anchor is shown.
    EXPECT_FALSE(p->hasHTMLRecordSwitch()->isChecked());
    EXPECT_EQ(p->anchorNameField()->text(), "intro");
    EXPECT_FALSE(p->commentField()->isEnabled());
    auto page0 = kit::make<HTMLRecord>();
    // Page number 0 in a record for this document is shown as page 1. The comment argument, "alt",
    // is what the pane's comment field must show.
    page0->initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor("This document", "alt", true, 0, "", "");
    g->setHtmlRecord(page0.get());
    p->takeValuesFromVXG(g);
    EXPECT_EQ(p->pageNumField()->text(), "1");
    EXPECT_EQ(p->commentField()->text(), "alt");
    EXPECT_TRUE(p->pageNumField()->isEnabled());
    EXPECT_FALSE(p->urlField()->isEnabled());
    // Without a record the pane must empty its fields; otherwise values of the record shown before
    // would stay and could be saved to this graphic.
    g->setHtmlRecord(nullptr);
    p->takeValuesFromVXG(g);
    EXPECT_FALSE(p->hasHTMLRecordSwitch()->isChecked());
    EXPECT_EQ(p->anchorNameField()->text(), "");
}

TEST_F(WebDoc, URLPaneAlternateImageThroughThePanel) {
    struct Chooser : AlternateImagePanel {
        // Returns the prepared path at once in place of a modal file panel. The empty string, its
        // first value, means the user cancelled.
        std::string runForImage(const std::string&) override { return answer; }
        std::string answer;
    } chooser;
    // The shared panel is global and the chooser is a local object, so the one in use before is
    // kept and put back before the chooser goes out of scope.
    AlternateImagePanel* kept = AlternateImagePanel::shared();
    AlternateImagePanel::setShared(&chooser);
    Graphic* g = addBox({100, 100, 50, 40});
    selectOnly(g);
    TBHTMLInspector* p = urlPane();
    p->takeValuesFromVXG(g);
    p->loadImagePath();  // cancelled: nothing
    EXPECT_FALSE(g->htmlRecord());
    chooser.answer = "/pictures/alt.gif";
    p->loadImagePath();
    ASSERT_TRUE(g->htmlRecord());
    EXPECT_EQ(g->htmlRecord()->altImageURL().value_or(""), "/pictures/alt.gif");
    // Choosing an alternate image for a graphic without a record makes one and turns the switch
    // on.
    EXPECT_TRUE(p->hasHTMLRecordSwitch()->isChecked());
    AlternateImagePanel::setShared(kept);
}

// ---- Text links -------------------------------------------------------------------------------

struct EditedText : WebDoc {
    void SetUp() override {
        WebDoc::SetUp();
        text = kit::make<TextGraphic>();
        text->init();
        text->setBounds({100, 300, 200, 40});
        canvas->insertGraphic(text.get());
        fe = kit::make<DrawSpellText>();
        fe->setString("one two three");
        // The delegate is what ties this view to a text graphic. Without it a paste drops the
        // links, as the plain view in the paste test shows.
        fe->setDelegate(text.get());
    }
    std::string linkAt(size_t i) {
        // s and n receive the start and length of the run that holds position i; the search may
        // span the whole text. An unlinked position gives the empty string.
        size_t s = 0, n = 0;
        return fe->textStorage().namedAt("TBTextLink", i, 0, fe->textStorage().length(), &s, &n);
    }
    bool underlinedAt(size_t i) { return fe->textStorage().attributesAt(i).underline; }
    kit::Ref<TextGraphic> text;
    kit::Ref<DrawSpellText> fe;
};

TEST_F(EditedText, AddressOnCaretSelectionAndLink) {
    // A caret: the title is inserted, linked and followed by a plain blank.
    fe->setSelectedRange({4, 0});
    EXPECT_TRUE(textlinks::urlFromURI(fe.get(), "https://a.example", std::string("Site"), false, 1, std::nullopt,
                                      std::nullopt));
    EXPECT_EQ(fe->string(), "one Site two three");
    // "Site" takes positions 4 to 7 and the added blank position 8, so the caret ends at 9. The
    // blank carries neither link nor underline, which keeps text typed after it out of the link.
    EXPECT_EQ(linkAt(4), "https://a.example");
    EXPECT_TRUE(underlinedAt(7));
    EXPECT_EQ(linkAt(8), "");
    EXPECT_FALSE(underlinedAt(8));
    EXPECT_EQ(fe->selectedRange().location, 9u);
    // Linking part of the text also gives the text graphic itself a record.
    EXPECT_TRUE(text->htmlRecord());
    // A selection: linked without changing the text; a link replaced keeps one underline.
    fe->setSelectedRange({0, 3});
    EXPECT_TRUE(textlinks::urlFromURI(fe.get(), "https://b.example", std::nullopt, false, 1, std::nullopt,
                                      std::nullopt));
    // No title was given, and the selected word "one" stays as the link's text.
    EXPECT_EQ(fe->string(), "one Site two three");
    EXPECT_EQ(linkAt(1), "https://b.example");
    fe->setSelectedRange({4, 4});
    EXPECT_TRUE(textlinks::urlFromURI(fe.get(), "https://c.example", std::nullopt, false, 1, std::nullopt,
                                      std::nullopt));
    EXPECT_EQ(linkAt(5), "https://c.example");
    // A file onto a caret makes no link.
    fe->setSelectedRange({10, 0});
    EXPECT_FALSE(textlinks::urlFromFile(fe.get(), "/tmp/page.html"));
    EXPECT_EQ(linkAt(10), "");
}

TEST_F(EditedText, LinkedWordPastesWithItsLinkOnlyIntoTextGraphics) {
    kit::Pasteboard* pb = kit::Pasteboard::named("WebEditingCopy");
    fe->textStorage().setNamed("TBTextLink", "https://w.example", 4, 3);
    fe->setSelectedRange({4, 3});
    // Copies "two", positions 4 to 6, with its link. Pasted at 0 it takes positions 0 to 2, so
    // position 3, the old first letter, must stay unlinked.
    fe->copyToPasteboard(pb);
    fe->setSelectedRange({0, 0});
    fe->pasteFromPasteboard(pb);
    EXPECT_EQ(fe->string(), "twoone two three");
    EXPECT_EQ(linkAt(0), "https://w.example");
    EXPECT_EQ(linkAt(3), "");
    // A field that edits no text graphic pastes plain text.
    auto plain = kit::make<DrawSpellText>();
    plain->setString("x");
    plain->setSelectedRange({1, 0});
    // This view has no text graphic as its delegate. The same pasteboard gives it the characters
    // alone, so the pasted "t" at position 1 has no link.
    plain->pasteFromPasteboard(pb);
    EXPECT_EQ(plain->string(), "xtwo");
    size_t s = 0, n = 0;
    EXPECT_EQ(plain->textStorage().namedAt("TBTextLink", 1, 0, 4, &s, &n), "");
}

TEST_F(EditedText, ForgedOrDamagedLinkDataPastesPlain) {
    kit::Pasteboard* pb = kit::Pasteboard::named("WebEditingForged");
    auto outside = kit::make<TextLinkRecord>();
    // This record claims 50 characters from 0, while the text pasted with it, "pasted", has 6. The
    // range must be refused rather than applied past the end.
    outside->initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor("https://x", "", 0, 50, false, 1,
                                                                                        "", "");
    // A well-formed archive holding the wrong kind of record: HTMLRecord where TextLinkRecord is
    // expected.
    auto notLinks = kit::make<HTMLRecord>();
    notLinks->initForHREFAndCommentAndChapter("https://y", "", nullptr);
    std::vector<kit::Bytes> forged;
    for (kit::Object* o : {static_cast<kit::Object*>(outside.get()), static_cast<kit::Object*>(notLinks.get())}) {
        auto list = kit::Array::array();
        list->addObject(kit::Ref<kit::Object>(o));
        forged.push_back(kit::Archiver::archivedDataWithRootObject(list.get()));
    }
    forged.push_back(kit::Bytes{1, 2, 3, 4, 5});
    for (const kit::Bytes& data : forged) {
        fe->setString("abc");
        // Both types are offered, so the paste finds link data first to judge. When it cannot use
        // that data it must still insert the string.
        pb->declareTypesOwner({kit::StringPboardType, TamberLinkPBoardType}, nullptr);
        pb->setStringForType("pasted", kit::StringPboardType);
        pb->setDataForType(data, TamberLinkPBoardType);
        fe->setSelectedRange({3, 0});
        fe->pasteFromPasteboard(pb);
        // Three characters plus six make nine, so the loop below looks at positions 0 to 8, the
        // typed text as well as the pasted.
        EXPECT_EQ(fe->string(), "abcpasted");
        for (size_t i = 0; i < 9; ++i) EXPECT_EQ(linkAt(i), "") << i;
    }
    // The same archive is accepted for a text of 50 characters, where 0 + 50 just fits. So it was
    // the range that was refused above, not the archive.
    EXPECT_FALSE(DrawSpellText::unarchiveLinks(forged[0], 50) == nullptr);
}

TEST_F(EditedText, TextLinkPaneShowsEditsAndDeletes) {
    auto* pane = dynamic_cast<TextUrlInspector*>(controller->textLinkInspector());
    ASSERT_TRUE(pane);
    // The link covers positions 4 to 12, "two three". The later selections lie inside that run, so
    // edits must find its ends by themselves.
    fe->textStorage().setNamed("TBTextLink", "https://r.example", 4, 9);
    fe->textStorage().modify(4, 9, [](kit::TextAttributes& a) { a.underline = true; });
    fe->setSelectedRange({5, 2});
    pane->showTextLinkNumberInText(nullptr, 0, fe.get());
    EXPECT_EQ(pane->thisDocOrURLMatrix()->checkedId(), 1);
    EXPECT_EQ(pane->urlField()->currentText(), "https://r.example");
    // A new address rewrites the whole run, not only the selection.
    pane->urlField()->setEditText("https://s.example");
    pane->updateLink();
    EXPECT_EQ(linkAt(4), "https://s.example");
    EXPECT_EQ(linkAt(12), "https://s.example");
    // Only a source anchor: no link kind, the anchor shown.
    fe->textStorage().setNamed("TBTextLink", "\nmark", 0, 3);
    // The link stored over the first word has nothing before its newline, so it holds no address;
    // the part after the newline is its source anchor.
    fe->setSelectedRange({1, 0});
    pane->showTextLinkNumberInText(nullptr, 0, fe.get());
    // Button 0 is this document and 1 a URL; 2 is the state with no link at all.
    EXPECT_EQ(pane->thisDocOrURLMatrix()->checkedId(), 2);
    EXPECT_EQ(pane->urlField()->currentText(), "");
    EXPECT_EQ(pane->anchorNameField()->text(), "mark");
    // The caret at the very end empties the pane.
    fe->setSelectedRange({fe->textStorage().length(), 0});
    // Position length() lies behind the last character, so there is no attribute to read and the
    // pane must show no link.
    pane->showTextLinkNumberInText(nullptr, 0, fe.get());
    EXPECT_EQ(pane->thisDocOrURLMatrix()->checkedId(), 2);
    EXPECT_FALSE(pane->openButton()->isEnabled());
    // Delete: link and underline go over the run, the selection stays.
    fe->setSelectedRange({6, 1});
    pane->showTextLinkNumberInText(nullptr, 0, fe.get());
    // The selection is one character, but the whole run from 4 to 12 loses link and underline, and
    // both ends are checked.
    pane->deleteLink();
    EXPECT_EQ(linkAt(4), "");
    EXPECT_FALSE(underlinedAt(4));
    EXPECT_FALSE(underlinedAt(12));
    EXPECT_EQ(fe->selectedRange().location, 6u);
    EXPECT_EQ(fe->selectedRange().length, 1u);
    // Typing in the page field makes it a link into this document.
    pane->controlTextDidBeginEditing(pane->pageNumField());
    EXPECT_EQ(pane->thisDocOrURLMatrix()->checkedId(), 0);
    pane->controlTextDidBeginEditing(pane->urlField());
    EXPECT_EQ(pane->thisDocOrURLMatrix()->checkedId(), 1);
}

TEST_F(EditedText, DropsOnTheTextFollowTheDragTable) {
    kit::TextDropHandler* drops = textlinks::dropHandler();
    kit::Pasteboard* pb = kit::Pasteboard::named("WebEditingTextDrag");
    // Builds a fresh drag that offers both copy and link, so the answer depends on the text's
    // selection and not on what the source allows.
    auto info = [&] { return kit::DraggingInfo(pb, {0, 0}, kit::DragOperationCopy | kit::DragOperationLink, 0); };
    pb->declareTypesOwner({W3URIPboardType, kit::StringPboardType}, nullptr);
    // A URI list ends its lines with CR LF. The link made from it must not carry those characters
    // along.
    pb->setStringForType("https://d.example/\r\n", W3URIPboardType);
    pb->setStringForType("https://d.example/", kit::StringPboardType);
    fe->setSelectedRange({0, 0});
    auto a = info();
    // On a caret the address would be inserted as new text, so the answer is copy; over a
    // selection the existing text is linked, so it is link.
    EXPECT_EQ(drops->draggingEntered(*fe, a), kit::DragOperationCopy);
    fe->setSelectedRange({0, 3});
    EXPECT_EQ(drops->draggingEntered(*fe, a), kit::DragOperationLink);
    EXPECT_TRUE(drops->performDragOperation(*fe, a));
    drops->concludeDragOperation(*fe, a);
    EXPECT_EQ(linkAt(0), "https://d.example/");
    // A colour: generic over a selection, refused on a caret; the selection takes it.
    pb->declareTypesOwner({kit::ColorPboardType}, nullptr);
    pb->setStringForType("#ff0000", kit::ColorPboardType);
    auto c = info();
    fe->setSelectedRange({4, 0});
    // A caret has no characters to colour, so the drag is refused both on entering and on
    // performing.
    EXPECT_EQ(drops->draggingEntered(*fe, c), kit::DragOperationNone);
    EXPECT_FALSE(drops->performDragOperation(*fe, c));
    fe->setSelectedRange({4, 3});
    EXPECT_EQ(drops->draggingEntered(*fe, c), kit::DragOperationGeneric);
    // performDragOperation is not called for this selection: concludeDragOperation alone reads the
    // pasteboard and applies the colour.
    drops->concludeDragOperation(*fe, c);
    EXPECT_EQ(fe->textStorage().attributesAt(5).color, (kit::RGBColor{255, 0, 0}));
    EXPECT_EQ(fe->textStorage().attributesAt(0).color, (kit::RGBColor{0, 0, 0}));
}

TEST_F(EditedText, CutTakesTheSelectionAndPasteGivesItBack) {
    // The range takes the word with the blank after it, four characters, so the cut leaves no
    // double blank and the paste at 0 puts the caret at 4.
    fe->setSelectedRange({4, 4});
    fe->cut();
    EXPECT_EQ(fe->string(), "one three");
    fe->setSelectedRange({0, 0});
    fe->paste();
    EXPECT_EQ(fe->string(), "two one three");
    EXPECT_EQ(fe->selectedRange().location, 4u);
}

TEST_F(EditedText, CaretMovesReachThePaneForPlainTextGraphicsOnly) {
    // Stands in for the inspector and records each text view it is told about; the other answers
    // are empty, so nothing else reacts.
    struct Probe : InspectorServices {
        InspectorPane* graphicInspector() override { return nullptr; }
        InspectorPane* graphicInspector2() override { return nullptr; }
        bool appliesTo(InspectorPane*, Graphic*) override { return false; }
        void showTextLinkNumberInText(const std::string*, int, kit::TextView* t) override { shown.push_back(t); }
        std::vector<kit::TextView*> shown;
    } probe;
    AppVellix::shared()->setInspector(&probe);
    text->editIn(canvas);
    kit::TextView* editor = text->fieldEditorInUse();
    ASSERT_TRUE(editor);
    // Starting to edit may itself report a selection. The list is cleared so that the count of one
    // belongs to the caret move alone.
    probe.shown.clear();
    editor->setSelectedRange({0, 0});
    EXPECT_EQ(probe.shown.size(), 1u);
    text->textDidEndEditing(editor);
    auto date = kit::cast<TextGraphic>(kit::Class::named("DateText")->create());
    ASSERT_TRUE(date);
    probe.shown.clear();
    // DateText is a text graphic too, but its text may not be linked this way, so the same editor
    // reported through it must not reach the pane.
    date->selectionChanged(editor);
    EXPECT_TRUE(probe.shown.empty());
    // The probe is a local object, so the controller goes back in before the probe is destroyed.
    AppVellix::shared()->setInspector(controller.get());
}

// ---- Drops on the page --------------------------------------------------------------------------

struct PageDrops : WebDoc {
    // Drags are built on a pasteboard of their own. offer() must be called before the drop,
    // because the drop reads the pasteboard's contents at that time.
    kit::Pasteboard* pb = kit::Pasteboard::named("WebEditingDrag");
    // The drag's data in the types of a browser.
    void offer(const std::string& url, const std::optional<std::u16string>& title) {
        std::vector<std::string> types{W3URIPboardType, kit::StringPboardType};
        // Without a title the type is not declared at all, which is what a drag that knows no
        // title looks like.
        if (title) types.push_back(W3URITitlePboardType);
        pb->declareTypesOwner(types, nullptr);
        pb->setStringForType(url + "\r\n", W3URIPboardType);
        pb->setStringForType(url, kit::StringPboardType);
        if (title) {
            std::u16string moz = kit::utf8ToUtf16(url) + u"\n" + *title;
            kit::Bytes b;
            // Each UTF-16 unit is written low byte first. The text is the address, a newline and
            // then the title.
            for (char16_t c : moz) b.push_back(std::uint8_t(c & 0xff)), b.push_back(std::uint8_t(c >> 8));
            pb->setDataForType(b, W3URITitlePboardType);
        }
    }
    kit::DraggingInfo at(kit::Point p) {
        kit::View* v = canvas->canvasView();
        // A drag reports its place in window coordinates, so the page point is converted from the
        // canvas view; a null view means the window.
        return kit::DraggingInfo(pb, v->convertPointToView(p, nullptr), kit::DragOperationCopy | kit::DragOperationLink, 0);
    }
};

TEST_F(PageDrops, AddressOverGraphicsLinksEachAsItsOwnStep) {
    Graphic* back = addBox({100, 100, 80, 80});
    Graphic* front = addBox({120, 120, 80, 80});
    offer("https://example.org/x?a=1&b=2#top", u"Example");
    // The boxes cover 100 to 180 and 120 to 200 both ways, so 150, 150 lies in both, while 400,
    // 600 below lies in neither.
    auto over = at({150, 150});
    EXPECT_EQ(canvas->draggingUpdated(over), kit::DragOperationLink);
    auto empty = at({400, 600});
    EXPECT_EQ(canvas->draggingUpdated(empty), kit::DragOperationCopy);
    EXPECT_TRUE(canvas->concludeDragOperationAt(over));
    for (Graphic* g : {back, front}) {
        ASSERT_TRUE(g->htmlRecord());
        // Stored as given; the export escapes it.
        EXPECT_EQ(g->htmlRecord()->HREF().value_or(""), "https://example.org/x?a=1&b=2#top");
        EXPECT_EQ(g->htmlRecord()->comment(), "Example");
    }
    // The front graphic is linked first and the back one last. The back one therefore ends up
    // selected, and the first undo takes its link away while the front keeps its own.
    EXPECT_EQ(canvas->selectedGraphic(), back);
    EXPECT_EQ(undoTitle(), "Undo URL change");
    doc->undoChange();
    EXPECT_FALSE(back->htmlRecord());
    EXPECT_TRUE(front->htmlRecord());
    doc->undoChange();
    EXPECT_FALSE(front->htmlRecord());
}

TEST_F(PageDrops, AddressOnEmptyPageMakesTextOfTitleOrAddress) {
    struct Case {
        std::optional<std::u16string> title;
        const char* shown;
    } cases[] = {{u"A Title", "A Title"}, {std::nullopt, "https://t.example/"}, {u" ", "https://t.example/"}};
    float y = 150;
    for (const Case& c : cases) {
        offer("https://t.example/", c.title);
        const size_t n = canvas->glist().size();
        // y grows before it is used, so the drops land at 300, 450 and 600. Each finds empty page;
        // a drop on the text made before would link that text instead of adding new.
        auto info = at({300, y += 150});
        EXPECT_TRUE(canvas->concludeDragOperationAt(info));
        ASSERT_EQ(canvas->glist().size(), n + 1);
        auto* vx = dynamic_cast<VXGraphic*>(canvas->glist().front().get());
        ASSERT_TRUE(vx);
        // A missing title and a blank one both fall back to the address, so the new text is never
        // invisible.
        EXPECT_EQ(vx->string(), c.shown);
        ASSERT_TRUE(vx->htmlRecord());
        EXPECT_EQ(vx->htmlRecord()->HREF().value_or(""), "https://t.example/");
    }
}

TEST_F(PageDrops, PictureDragsAndFilesGoElsewhere) {
    // A picture drag often carries an address as well. With a TIFF among the types it is left to
    // the picture import; an address alone is taken.
    pb->declareTypesOwner({kit::TIFFPboardType, W3URIPboardType}, nullptr);
    EXPECT_FALSE(GraphicViewVellix::weShallHandleIt(pb->types()));
    EXPECT_TRUE(GraphicViewVellix::weShallHandleIt({W3URIPboardType}));
    // An HTML file of the export folder becomes a link relative to it.
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    TBWriteDefaultStringValue("HTMLDestinationDirectory", folder);
    // Only the folders are made, not page.html: a link needs the file's path, not its contents.
    std::filesystem::create_directories(folder + "/site");
    const std::string file = folder + "/site/page.html";
    Graphic* g = addBox({100, 100, 80, 80});
    EXPECT_TRUE(canvas->loadFileExtensionDoLinkAtIcon(file, "html", false, {120, 120}, 0));
    ASSERT_TRUE(g->htmlRecord());
    EXPECT_EQ(g->htmlRecord()->HREF().value_or(""), PageHtmlManager::relativePathForDoc(file, doc.get()));
    // Checked apart from the line above, which would also pass if relativePathForDoc returned the
    // full path unchanged.
    EXPECT_NE(g->htmlRecord()->HREF().value_or(""), file);
    // Defaults outlive the test, so the folder is cleared before the temporary directory
    // disappears.
    TBWriteDefaultStringValue("HTMLDestinationDirectory", "");
}

TEST_F(PageDrops, AlternateMakesAPictureThePageBackground) {
    const std::string tiff = PELLUM_SOURCE_DIR "/../shared/corpus/tiff/rgb8-lzw.tif";
    const size_t n = canvas->glist().size();
    // With Alternate held the file becomes the page's template image and the list of graphics does
    // not grow. The same file at the same point without the key adds one graphic.
    EXPECT_TRUE(canvas->loadFileExtensionDoLinkAtIcon(tiff, "tif", false, {200, 200}, kit::AlternateKeyMask));
    EXPECT_TRUE(canvas->templateImage());
    EXPECT_EQ(canvas->glist().size(), n);
    EXPECT_TRUE(canvas->loadFileExtensionDoLinkAtIcon(tiff, "tif", false, {200, 200}, 0));
    EXPECT_EQ(canvas->glist().size(), n + 1);
}

// ---- Canvas ------------------------------------------------------------------------------------

TEST_F(WebDoc, PageColourReachesOnlyOwnRecordsThatFollowThePage) {
    doc->setIsHTML(true);
    PageHtmlManager* m = doc->pageHtmlManager();
    ASSERT_TRUE(m);
    // The master is set to follow the page, yet setBgColor must leave it alone; its colour is
    // noted as a string before the change for comparison.
    m->masterRecord()->setBgColorFromView(true);
    const std::string masterColour = colorStringFor(m->masterRecord()->bgColor());
    kit::Ref<kit::Color> red = kit::Color::colorWithCalibratedRGB(1, 0, 0);
    canvas->setBgColor(red.get());
    EXPECT_EQ(colorStringFor(m->masterRecord()->bgColor()), masterColour);
    auto own = kit::make<PageHtmlRecord>();
    own->setBgColorFromView(true);
    // Pages count from 0 here. Now that the first page has a record of its own, setting the same
    // red again must reach that record.
    m->setRecordForPage(own.get(), 0);
    canvas->setBgColor(red.get());
    EXPECT_EQ(colorStringFor(own->bgColor()), "#FF0000");
}

TEST_F(WebDoc, TheGridIsDrawnWhenTheDocumentShowsTables) {
    // The hook is global and the new one writes to a local vector, so the previous hook is kept
    // and put back at the end.
    auto kept = GraphicViewVellix::tableGridHook();
    struct Drawn {
        float top, left;
    };
    std::vector<Drawn> drawn;
    GraphicViewVellix::tableGridHook() = [&](GraphicViewVellix&, PageHtmlRecord*, float top, float left) {
        drawn.push_back({top, left});
    };
    addBox({100, 100, 50, 40});
    PageHtmlRecord* master = doc->pageHtmlManager()->masterRecord();
    master->setLeftMargin(12);
    master->setTopMargin(20);
    struct Case {
        bool html, tables;
        bool grid;
    } cases[] = {{false, false, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        doc->setIsHTML(c.html);
        doc->setShowTables(c.tables);
        // Changing the modes may already have drawn the page, so earlier calls are dropped and the
        // check covers the cache call alone.
        drawn.clear();
        canvas->cache(canvas->bounds());
        ASSERT_EQ(!drawn.empty(), c.grid) << c.html << c.tables;
        if (c.grid) {
            // The top is measured from the page's bottom edge: a page 792 high with a top margin
            // of 20 gives 772. The last call is read, since the page may be drawn more than once.
            EXPECT_FLOAT_EQ(drawn.back().top, std::round(canvas->bounds().size.height - 20));
            EXPECT_FLOAT_EQ(drawn.back().left, 12);
        }
    }
    GraphicViewVellix::tableGridHook() = kept;
}

TEST_F(WebDoc, TableRegionHoldsTheMarginSquare) {
    auto r = kit::make<PageHtmlRecord>();
    r->setLeftMargin(20);
    r->setTopMargin(30);
    const kit::Rect got = canvas->containingRectPRecord({100, 100, 10, 10}, r.get());
    const float h = canvas->bounds().size.height;
    // The region starts 2 points outside the margin corner: 20 - 2 = 18 on the left, and at the
    // top h - 30 + 2, unless the given rectangle, which ends at 110, reaches higher.
    EXPECT_FLOAT_EQ(got.minX(), 18);
    EXPECT_FLOAT_EQ(got.maxY(), std::max(110.0f, h - 30 + 2));
    EXPECT_TRUE(GraphicViewVellix::canImportOtherImageType("JPG"));
    // The spelling is matched as it stands, so a mixed-case extension is not accepted even though
    // the capital one is.
    EXPECT_FALSE(GraphicViewVellix::canImportOtherImageType("Jpg"));
}

TEST_F(WebDoc, UnreadableJpegAlertsAndPlacesNothing) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/broken.jpg";
    // The extension says JPEG while the contents are plain words, so the file is opened and fails
    // only when it is decoded.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("not a picture", f);
    std::fclose(f);
    const size_t n = canvas->glist().size();
    std::string error;
    EXPECT_FALSE(canvas->loadFileExtensionDoLinkAt(path, "jpg", false, {200, 200}, &error));
    EXPECT_EQ(canvas->glist().size(), n);
    ASSERT_FALSE(alerts.empty());
    EXPECT_NE(alerts.front().find("broken.jpg"), std::string::npos);
}

TEST_F(WebDoc, PicturesPaintedOnTheirWebBackground) {
    doc->setIsHTML(true);
    PageHtmlRecord* master = doc->pageHtmlManager()->masterRecord();
    // The web colour, blue, is kept apart from the page colour, green, so the result shows which
    // of the two was used.
    master->setBgColorFromView(false);
    kit::Ref<kit::Color> web = kit::Color::colorWithCalibratedRGB(0, 0, 1);
    master->setBGColor(web.get());
    kit::Ref<kit::Color> page = kit::Color::colorWithCalibratedRGB(0, 1, 0);
    canvas->setBgColor(page.get());
    AppVellix* a = AppVellix::shared();
    struct Case {
        bool gif, jpeg, exporting, transparent;
        const char* colour;  // none: the plain rendering
    } cases[] = {
        {false, false, false, true, nullptr},       {true, false, false, false, nullptr},
        {true, false, false, true, "#7F007F"},      {false, true, true, false, "#0000FF"},
        {false, true, false, false, "#00FF00"},
    };
    // A JPEG takes the web blue during an HTML export and the page's green otherwise. A GIF gets a
    // colour only when it is transparent, and that colour is neither of the two.
    for (const Case& c : cases) {
        a->setIsMakingGIF(c.gif);
        a->setIsMakingJPEG(c.jpeg);
        a->setIsExportingHTML(c.exporting);
        kit::Ref<kit::Color> got = canvas->pictureBackground(c.transparent);
        EXPECT_EQ(got ? colorStringFor(got.get()) : std::string("plain"), c.colour ? c.colour : "plain");
    }
    // The flags live on the shared application, so they are reset for the tests that follow.
    a->setIsMakingGIF(false);
    a->setIsMakingJPEG(false);
    a->setIsExportingHTML(false);
}

TEST_F(WebDoc, AnImageOffItsNaturalSizeNeverPassesItsTIFF) {
    auto image = kit::make<Image>();
    std::string why;
    ASSERT_TRUE(image->initWithFile(PELLUM_SOURCE_DIR "/../shared/corpus/tiff/rgb8-lzw.tif", &why)) << why;
    const kit::Size natural = image->originalSize();
    // The alpha default is set to what the picture really has, so a mismatch there cannot be the
    // reason for a refusal; size and the JPEG flag are left to decide.
    kit::UserDefaults::standardUserDefaults().setObjectForKey(image->image()->bestRepresentation()->hasAlpha(),
                                                              "TIFFHasAlpha");
    EXPECT_TRUE(image->canEmitTIFF());
    image->sizeTo({natural.width * 0.99f, natural.height * 0.99f});
    EXPECT_FALSE(image->canEmitTIFF());
    // Back at the natural size, so the next refusal can be due only to the JPEG flag.
    image->sizeTo(natural);
    AppVellix::shared()->setIsMakingJPEG(true);
    EXPECT_FALSE(image->canEmitTIFF());
    AppVellix::shared()->setIsMakingJPEG(false);
    kit::UserDefaults::standardUserDefaults().removeObjectForKey("TIFFHasAlpha");
}

// ---- Web settings panels ------------------------------------------------------------------------

// Ends the next modal run by a button, Escape or the title bar.
void endModalBy(std::function<void(kit::Window*)> how) {
    // Must be called before the modal run starts, because that run does not return until something
    // ends it. It serves one run and then removes itself.
    kit::Application::shared().setModalTestHook([how](kit::Window* w) {
        // The hook goes before it acts: keep what it is to do.
        const std::function<void(kit::Window*)> act = how;
        // Clearing the hook may destroy the running lambda together with its captured how, so from
        // here on only the local copy is used.
        kit::Application::shared().setModalTestHook(nullptr);
        act(w);
    });
}

TEST_F(WebDoc, PreferencesSaveWhatTheControlsShow) {
    HTMLPreferences* p = HTMLPreferences::new_();
    ASSERT_TRUE(p->window());
    // Typing an address turns the switch on; with the switch off none is saved.
    p->urlField()->setText("bg.gif");
    p->changeURLString();
    EXPECT_TRUE(p->useURLSwitch()->isChecked());
    EXPECT_EQ(p->imageURL(), "bg.gif");
    p->useURLSwitch()->setChecked(false);
    EXPECT_EQ(p->imageURL(), "");
    p->gridSizeField()->setText("x");
    // Text that is not a number counts as 0.
    EXPECT_EQ(p->gridSize(), 0);
    p->gridSizeField()->setText("12");
    p->headerField()->setPlainText("<b>head</b>");
    endModalBy([](kit::Window*) { kit::Application::shared().stopModal(); });
    p->runModalPreferences();
    EXPECT_EQ(TBGetDefaultStringValue("HTMLHeader"), "<b>head</b>");
    // The field still holds "bg.gif", but the switch was turned off above, so the empty string is
    // saved.
    EXPECT_EQ(TBGetDefaultStringValue("HTMLBackgroundImageURL"), "");
    EXPECT_EQ(TBGetDefaultIntValue("HTMLTableCoalesce"), 12);
    // The body field untouched: new documents compute their BODY tag.
    EXPECT_EQ(TBGetDefaultStringValue("HTMLBodyString"), "");
    // Cancel, Escape and the title bar save nothing.
    for (auto how : std::vector<std::function<void(kit::Window*)>>{
             [](kit::Window*) { kit::Application::shared().abortModal(); },
             [](kit::Window* w) { kit::Application::shared().cancelModalSessionsOf(w); }}) {
        // Typed again for each way out, so each run has an unsaved change to drop; the header
        // saved by OK must still be there afterwards.
        p->headerField()->setPlainText("changed");
        endModalBy(how);
        p->runModalPreferences();
        EXPECT_EQ(TBGetDefaultStringValue("HTMLHeader"), "<b>head</b>");
        EXPECT_FALSE(p->window()->isVisible());
    }
    // The saved values would reach documents made by later tests, so they are put back.
    TBWriteDefaultStringValue("HTMLHeader", "");
    TBWriteDefaultIntValue("HTMLTableCoalesce", 0);
}

TEST_F(WebDoc, TheExportPanelsOptionsButtonOpensThePageSettingsOfItsDocument) {
    doc->setIsHTML(true);
    doc->addPages(1);
    HTMLExportAccessory* a = HTMLExportAccessory::newFor(doc.get());
    ASSERT_TRUE(a->optionsButton() && a->optionsButton()->isEnabled());
    // The -1 remains if the click opens no panel, and it can never equal a page count plus one.
    int shown = -1;
    endModalBy([&shown](kit::Window*) {
        // Asked for while the panel runs, so new_() has to give the instance on screen, already
        // filled for this document.
        shown = PageHTMLOptions::new_()->popupList()->count();
        kit::Application::shared().stopModal();
    });
    a->optionsButton()->click();
    EXPECT_EQ(shown, doc->numberPages() + 1);
}

TEST_F(WebDoc, PageOptionsGiveAPageItsOwnRecordOnOK) {
    doc->setIsHTML(true);
    doc->addPages(1);
    ASSERT_GE(doc->numberPages(), 2);
    PageHtmlManager* m = doc->pageHtmlManager();
    PageHTMLOptions* p = PageHTMLOptions::new_();
    // The chooser lists the document and each page.
    endModalBy([](kit::Window*) { kit::Application::shared().stopModal(); });
    p->runModalForDoc(doc.get());
    ASSERT_EQ(p->popupList()->count(), doc->numberPages() + 1);
    EXPECT_EQ(p->popupList()->itemText(2), "Page 2 HTML");
    // Cancel leaves page 2 deferring to the master.
    endModalBy([](kit::Window*) { kit::Application::shared().abortModal(); });
    // The chooser counts pages from 1, with 0 for the document, while records count from 0: item 2
    // is recordForPage(1). A page without a record of its own gets the master's.
    p->editSettings(2);
    EXPECT_EQ(m->recordForPage(1), m->masterRecord());
    // The page shows the master's values; OK gives it a record of its own.
    m->masterRecord()->setLeftMargin(7);
    endModalBy([p](kit::Window*) {
        EXPECT_EQ(p->leftMarginField()->text(), "7");
        EXPECT_TRUE(p->useDefaultOrCustomMatrix()->button(0)->isEnabled());
        p->useDefaultOrCustomMatrix()->button(1)->setChecked(true);
        // setChecked does not send the click, so the action is called by hand; it is what enables
        // the fields for the page's own values.
        p->changeUseMaster();
        EXPECT_TRUE(p->leftMarginField()->isEnabled());
        p->leftMarginField()->setText("9");
        kit::Application::shared().stopModal();
    });
    p->editSettings(2);
    ASSERT_NE(m->recordForPage(1), m->masterRecord());
    EXPECT_EQ(m->recordForPage(1)->leftMargin(), 9);
    // The 9 typed for the page must go into the new record and not through to the master.
    EXPECT_EQ(m->masterRecord()->leftMargin(), 7);
    EXPECT_TRUE(m->recordForPage(1)->gifsHaveAlpha());
    // The document item: the use-master matrix disabled, every control enabled.
    endModalBy([p](kit::Window*) {
        EXPECT_FALSE(p->useDefaultOrCustomMatrix()->button(0)->isEnabled());
        EXPECT_TRUE(p->gridSizeField()->isEnabled());
        // Ends the panel as the title bar would, which saves nothing, so the master keeps its 7.
        kit::Application::shared().cancelModalSessionsOf(p->window());
    });
    p->editSettings(0);
    EXPECT_EQ(m->masterRecord()->leftMargin(), 7);
}

// ---- The address readers ------------------------------------------------------------------------

TEST(WebAddresses, TakenFromTheTypesBrowsersDragThem) {
    struct Case {
        const char* list;
        std::optional<std::string> address;
    } lists[] = {{"# comment\r\nhttps://a.example/p\r\n", "https://a.example/p"},
                 {"file:///home/u/page.html\r\n", std::nullopt},
                 {"", std::nullopt},
                 {"not an address", std::nullopt}};
    // A comment line in a URI list is skipped and the line end removed. A file address, an empty
    // list and plain words all give no address.
    for (const Case& c : lists) EXPECT_EQ(addressFromURIList(c.list), c.address) << c.list;
    EXPECT_EQ(addressFromText("mailto:someone@example.org"), "mailto:someone@example.org");
    EXPECT_EQ(addressFromText("two words"), std::nullopt);
    // Ten characters over the limit, so the text is refused outright and not cut down to fit.
    EXPECT_EQ(addressFromText(std::string(kMaxAddressLength + 10, 'a')), std::nullopt);
    const std::u16string moz = u"https://a.example/\nTitle \u00e9";
    std::vector<unsigned char> le;
    // Units are split low byte first, as browsers drag this type. The accented letter must come
    // back as its two UTF-8 bytes.
    for (char16_t c : moz) le.push_back(c & 0xff), le.push_back(c >> 8);
    EXPECT_EQ(titleFromMozURL(le), std::string("Title \xc3\xa9"));
    // A single byte is half a UTF-16 unit, so there is no title to read.
    EXPECT_EQ(titleFromMozURL({0x41}), std::nullopt);
}

}  // namespace
}  // namespace pellum
