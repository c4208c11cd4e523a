// Text typed in place on the document canvas: the text tool's box, keys into the field
// editor, the end of editing and its undo records, event by event.
#include <gtest/gtest.h>

#include <memory>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/changes/PerformTextGraphicsChange.h"
#include "canvas/TiledScrollView.h"
#include "model/AddressGraphic.h"
#include "model/HTMLRecord.h"
#include "model/TextGraphic.h"
#include "model/TextLinkRecord.h"
#include "platform/appkit/FontManager.h"
#include "platform/appkit/RTFReader.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Array.h"
#include "platform/graphics/PainterContext.h"

#include <Qt>

namespace pellum {
namespace {

using kit::Event;
using kit::EventType;

struct EditedPage {
    // Declared before the window and canvas, so it outlives them: the canvas is given its address.
    ChangeManager manager;
    kit::Ref<kit::Window> window = kit::make<kit::Window>(kit::Rect(0, 0, 612, 792));
    kit::Ref<TiledScrollView> scroll = kit::make<TiledScrollView>(kit::Rect(0, 0, 612, 792));
    kit::Ref<GraphicViewTamberDesign> canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
    // Owned by the window once the constructor has handed it over.
    kit::ScriptedEventSource* source = nullptr;
    // The clock the events carry. Each press moves it on by one second, and the drag and release
    // that belong to the press follow within 0.05.
    double now = 1;

    EditedPage() {
        DefaultsTB::sharedInstance();
        // New text takes the font panel's font: none chosen, as at start-up.
        kit::FontManager::sharedFontManager().setSelectedFont(nullptr, false);
        canvas->setChangeManager(&manager);
        scroll->setDocumentView(canvas->hostView());
        window->setContentView(scroll.get());
        auto s = std::make_unique<kit::ScriptedEventSource>();
        // Taken before the move below, which leaves s empty.
        source = s.get();
        source->setWindow(window.get());
        window->setEventSource(std::move(s));
        window->makeFirstResponder(canvas->hostView());
        useTextTool(true);
    }
    // The tool hook and the font manager are shared by the whole process, so they are put back
    // here; otherwise the next test would start with this one's tool.
    ~EditedPage() {
        GraphicViewTamberDesign::currentGraphicHook() = nullptr;
        kit::FontManager::sharedFontManager().setSelectedFont(nullptr, false);
    }

    // On makes the canvas see TextGraphic as the current tool, off leaves no hook at all. Tests
    // for other graphics set the hook themselves, and the destructor clears it either way.
    void useTextTool(bool on) {
        if (on) GraphicViewTamberDesign::currentGraphicHook() = [] { return &TextGraphic::classObject(); };
        else GraphicViewTamberDesign::currentGraphicHook() = nullptr;
    }
    // A press at the page point and a release there, or at the end of a drag to (x1, y1),
    // sent as the window sends them.
    void click(float x, float y, int clicks = 1) { drag(x, y, x, y, clicks); }
    // The drag and release are queued first and the press is sent last, because handling the press
    // may draw the rest of the gesture from the source before sendEvent returns.
    void drag(float x, float y, float x1, float y1, int clicks) {
        kit::Point p = canvas->hostView()->convertPointToView({x, y}, nullptr);
        kit::Point q = canvas->hostView()->convertPointToView({x1, y1}, nullptr);
        now += 1;
        source->setNow(now);
        // Start and end at the same point make a plain click, which gets no dragged event.
        if (!(p == q)) source->append(Event::mouse(EventType::LeftMouseDragged, q, now + 0.02, 0, window.get(), clicks));
        source->append(Event::mouse(EventType::LeftMouseUp, q, now + 0.05, 0, window.get(), clicks));
        window->sendEvent(Event::mouse(EventType::LeftMouseDown, p, now, 0, window.get(), clicks));
    }
    // All the characters go in one key event. The key code matters only for keys such as Return
    // and Tab.
    void type(const std::string& chars, int keyCode = 0) {
        window->sendEvent(Event::key(EventType::KeyDown, chars, keyCode, now, 0, window.get()));
    }
    // A text graphic of the RTF in the rectangle, on the page.
    kit::Ref<TextGraphic> place(const std::string& rtf, const kit::Rect& r) {
        // Puts the graphic on the page without a change record: after this the count of done
        // changes is still 0, which the tests of undo rely on.
        auto t = kit::make<TextGraphic>();
        t->init();
        t->doInitFromData(&rtf);
        t->setBounds(r);
        canvas->insertGraphic(t.get());
        return t;
    }
    // The newest graphic is at the front of the list. Null on an empty page, or when the front one
    // is not a text.
    TextGraphic* text() const {
        return canvas->glist().empty() ? nullptr : kit::cast<TextGraphic>(canvas->glist().front().get());
    }
    // Null when no edit is open, as the first responder is then the host view and not a text view.
    kit::TextView* editor() const { return dynamic_cast<kit::TextView*>(window->firstResponder()); }
};

TEST(TextEditing, TextToolClickGivesANarrowBoxThatWidensWhileTyping) {
    EditedPage page;
    page.click(100, 400);
    TextGraphic* t = page.text();
    ASSERT_TRUE(t);
    kit::TextView* fe = page.editor();
    ASSERT_TRUE(fe);
    EXPECT_TRUE(t->isEditing());
    EXPECT_FALSE(t->isSelected());
    EXPECT_TRUE(page.canvas->selectedGraphics().empty());
    // 5 wide, as high as the font (Helvetica 14), its origin half the size below the click.
    EXPECT_EQ(fe->frame(), kit::Rect(100, 393, 5, 14));

    page.type("H");
    page.type("i");
    float narrow = fe->frame().size.width;
    EXPECT_GT(narrow, 5);
    page.type(" there, a longer line");
    EXPECT_GT(fe->frame().size.width, narrow);
    // 393 + 14 = 407 at the click, and the sum has to hold as the box widens.
    EXPECT_FLOAT_EQ(fe->frame().origin.y + fe->frame().size.height, 407);  // the top stays
    // While the editor shows the text, the graphic draws nothing.
    t->setRichTextData(std::string("{\\rtf1 Hidden}"));
    // The graphic now holds text that would show if it were drawn, so a white image proves that
    // drawing is held back during the edit.
    QImage image(612, 792, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        kit::PainterContext ctx(&image);
        kit::ScopedContext scope(&ctx);
        t->draw();
    }
    QImage white(612, 792, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(image, white);
    float oneLine = fe->frame().size.height;
    // Return arrives as a carriage return and is kept as a newline, as the string below shows.
    page.type("\r", Qt::Key_Return);
    page.type("\t", Qt::Key_Tab);
    page.type("x");
    EXPECT_GT(fe->frame().size.height, oneLine);
    EXPECT_EQ(fe->string(), "Hi there, a longer line\n\tx");

    // A click elsewhere ends the edit: the text is kept as RTF and shows as the graphic.
    page.useTextTool(false);
    // The tool is off by now, so this click only ends the edit and does not start another text.
    page.click(500, 100);
    EXPECT_FALSE(t->isEditing());
    EXPECT_EQ(page.window->firstResponder(), page.canvas->hostView());
    ASSERT_TRUE(t->richTextData());
    // The kept text comes from the editor: the "Hidden" put into the graphic above is gone.
    EXPECT_EQ(kit::RTFReader::read(*t->richTextData()).utf8(), "Hi there, a longer line\n\tx");
    EXPECT_EQ(t->bounds().origin.x, 100);
    EXPECT_EQ(t->font()->name(), "Helvetica");
}

// A drag sets the box: the text starts at its top left, wraps at its width and grows down.
TEST(TextEditing, TextToolDragGivesABoxTheTextWrapsIn) {
    struct Case { float x0, y0, x1, y1; };
    const Case cases[] = {{100, 500, 220, 440}, {220, 440, 100, 500}};  // either way across
    for (const auto& c : cases) {
        EditedPage page;
        page.drag(c.x0, c.y0, c.x1, c.y1, 1);
        TextGraphic* t = page.text();
        ASSERT_TRUE(t);
        kit::TextView* fe = page.editor();
        ASSERT_TRUE(fe);
        // Both directions give the same box: the lower x and y, 100 and 440, then 220 - 100 = 120
        // wide and 500 - 440 = 60 high.
        EXPECT_EQ(fe->frame(), kit::Rect(100, 440, 120, 60));
        page.type("A line of words long enough to wrap more than once inside the box");
        // Unlike a clicked box, a dragged one holds its width; only the height changes, with the
        // top kept at 440 + 60 = 500.
        EXPECT_EQ(fe->frame().size.width, 120);
        EXPECT_GT(fe->frame().size.height, 60);
        EXPECT_FLOAT_EQ(fe->frame().origin.y + fe->frame().size.height, 500);  // the top stays
        page.useTextTool(false);
        page.click(500, 100);
        EXPECT_EQ(t->bounds().origin.x, 100);
        EXPECT_EQ(t->bounds().size.width, 120);
    }
}

TEST(TextEditing, AnAddressBlockStartsAFixedWidthAndGrowsWithItsLines) {
    EditedPage page;
    // Set directly, since useTextTool knows only TextGraphic; the page's destructor clears it.
    GraphicViewTamberDesign::currentGraphicHook() = [] { return &AddressGraphic::classObject(); };
    page.click(100, 400);
    ASSERT_TRUE(page.canvas->glist().size() == 1u);
    auto* a = kit::cast<AddressGraphic>(page.canvas->glist().front().get());
    kit::TextView* fe = page.editor();
    ASSERT_TRUE(a && fe);
    // The block starts with no height, so its origin is its top edge at 400. As lines are added
    // the origin drops and the height grows by the same amount.
    EXPECT_EQ(fe->frame(), kit::Rect(100, 400, 175, 0));
    page.type("Jane");
    page.type("\r", Qt::Key_Return);
    page.type("Main Street");
    EXPECT_EQ(fe->frame().size.width, 175);
    EXPECT_GT(fe->frame().size.height, 20);
    EXPECT_FLOAT_EQ(fe->frame().origin.y + fe->frame().size.height, 400);
}

// A drag marks where the block goes: its lines start at the dragged box's top left,
// whichever way the drag went, as a text's do.
TEST(TextEditing, AnAddressBlockDraggedStartsAtTheTopLeftOfTheDrag) {
    // The same rectangle drawn from three different corners.
    const struct {
        float x0, y0, x1, y1;
    } drags[] = {{100, 500, 300, 400}, {300, 400, 100, 500}, {300, 500, 100, 400}};
    for (const auto& d : drags) {
        EditedPage page;
        GraphicViewTamberDesign::currentGraphicHook() = [] { return &AddressGraphic::classObject(); };
        page.drag(d.x0, d.y0, d.x1, d.y1, 1);
        ASSERT_EQ(page.canvas->glist().size(), 1u);
        kit::TextView* fe = page.editor();
        ASSERT_TRUE(fe);
        // The top left is the smaller x and the larger y, 100 and 500. The dragged size of 200 by
        // 100 is not used: the width is 175 here too.
        EXPECT_EQ(fe->frame(), kit::Rect(100, 500, 175, 0)) << d.x0 << "," << d.y0;
    }
}

TEST(TextEditing, ExistingTextKeepsItsWidthAndGrowsDown) {
    EditedPage page;
    page.useTextTool(false);
    // The RTF gives sizes in half points, so fs24 is 12-point type, and one line fits the height
    // of 20.
    auto t = page.place("{\\rtf1{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 Some words}", {50, 600, 80, 20});
    page.click(60, 610, 2);  // a double click edits
    kit::TextView* fe = page.editor();
    ASSERT_TRUE(fe);
    ASSERT_TRUE(t->isEditing());
    EXPECT_EQ(fe->string(), "Some words");
    page.type(" and more words that wrap", Qt::Key_End);
    // An empty range at the end of the storage is an insertion point after the last character, so
    // the next text is appended.
    fe->setSelectedRange({fe->textStorage().length(), 0});
    page.type(" and more words that wrap");
    EXPECT_EQ(fe->frame().size.width, 80);
    EXPECT_GT(fe->frame().size.height, 20);
    // The top was at 600 + 20 = 620 before the edit and stays there while the box grows down.
    EXPECT_FLOAT_EQ(fe->frame().origin.y + fe->frame().size.height, 620);
    page.click(400, 100, 1);
    EXPECT_FALSE(t->isEditing());
    // Once the edit ends, the graphic takes over the editor's new height and keeps its width.
    EXPECT_EQ(t->bounds().size.width, 80);
    EXPECT_GT(t->bounds().size.height, 20);
}

TEST(TextEditing, TheOpeningClickPlacesTheInsertionPointAndADragSelects) {
    EditedPage page;
    page.useTextTool(false);
    auto t = page.place("{\\rtf1{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 Some words}", {50, 600, 200, 20});
    // x 240 is still inside the box, which runs from 50 to 250, but past the end of the words.
    // "Some words" has ten characters, so the insertion point is at 10.
    page.click(240, 610, 2);  // right of the text: after its last character
    ASSERT_TRUE(page.editor());
    EXPECT_EQ(page.editor()->selectedRange().location, 10u);
    page.click(400, 100);
    // Pressed just inside the left edge and released right of the text: the same gesture opens the
    // editor and selects from 0 through all ten characters.
    page.drag(51, 610, 240, 610, 2);
    ASSERT_TRUE(page.editor());
    EXPECT_EQ(page.editor()->selectedRange().location, 0u);
    EXPECT_EQ(page.editor()->selectedRange().length, 10u);
    // Typed over the selection, so the one letter replaces the whole text.
    page.type("X");
    EXPECT_EQ(page.editor()->string(), "X");
}

TEST(TextEditing, TheTextToolOnATextEditsItAndTheSelectionShowsItsFont) {
    EditedPage page;
    page.useTextTool(false);
    auto a = page.place("{\\rtf1{\\fonttbl\\f0 Times;}\\f0\\fs24 Times}", {50, 600, 100, 20});
    auto b = page.place("{\\rtf1{\\fonttbl\\f0 Courier;}\\f0\\fs24 Courier}", {50, 500, 100, 20});
    a->select();
    b->select();
    // The selection is gathered again after each select or deselect, before the font manager is
    // told of it.
    page.canvas->getSelection();
    page.canvas->updateFontManager();
    kit::FontManager& m = kit::FontManager::sharedFontManager();
    ASSERT_TRUE(m.selectedFont());
    // Times and Courier are both selected, so the manager reports more than one font. With only
    // the first left it reports that one, under the name Times-Roman.
    EXPECT_TRUE(m.isMultiple());
    b->deselect();
    page.canvas->getSelection();
    page.canvas->updateFontManager();
    EXPECT_EQ(m.selectedFont()->name(), "Times-Roman");
    EXPECT_FALSE(m.isMultiple());

    page.useTextTool(true);
    // The first text covers y 600 to 620, so the tool lands on it and opens it.
    page.click(60, 605);
    EXPECT_EQ(page.canvas->glist().size(), 2u);  // no new text
    EXPECT_TRUE(a->isEditing());
    m.setSelectedFont(nullptr, false);
}

TEST(TextEditing, BeginAndEndEditingUndoAndRedo) {
    EditedPage page;
    page.click(100, 400);
    TextGraphic* t = page.text();
    ASSERT_TRUE(t);
    // Two records come out of this: the creation, with the start of its edit, and the end of the
    // edit. The undos and redos below step through them.
    page.type("A");
    page.useTextTool(false);
    page.click(400, 100);
    ASSERT_FALSE(t->isEditing());
    // Undoing the creation takes the graphic off the page, and t is used after that.
    kit::Ref<TextGraphic> keep(t);

    // Undo the end: editing resumes with the text.
    page.manager.undoChange();
    EXPECT_TRUE(t->isEditing());
    ASSERT_TRUE(page.editor());
    EXPECT_EQ(page.editor()->string(), "A");
    // Redo: editing ends again, the text kept.
    page.manager.redoChange();
    EXPECT_FALSE(t->isEditing());
    EXPECT_EQ(t->string(), "A");
    // Undo the end and the creation (with its Begin Editing): the graphic goes.
    page.manager.undoChange();
    // The second undo takes back the creation, and the open editor goes with the graphic.
    page.manager.undoChange();
    EXPECT_FALSE(t->isEditing());
    EXPECT_TRUE(page.canvas->glist().empty());
    // One redo brings back the graphic and its open editor together, as they were recorded
    // together.
    page.manager.redoChange();
    EXPECT_EQ(page.text(), t);
    EXPECT_TRUE(t->isEditing());
}

// Opening a text and leaving it as it was records nothing; an edit that changes it is
// its two steps, as before.
TEST(TextEditing, AnEditThatChangesNothingRecordsNothing) {
    EditedPage page;
    page.useTextTool(false);
    auto t = page.place("{\\rtf1 words}", {50, 600, 200, 20});
    // A second round shows that reopening the same text leaves no record behind either.
    for (int round = 0; round < 2; ++round) {
        page.click(60, 610, 2);
        ASSERT_TRUE(t->isEditing());
        page.click(400, 100);
        ASSERT_FALSE(t->isEditing());
        EXPECT_EQ(page.manager.numberOfDoneChanges(), 0);
    }
    page.click(60, 610, 2);
    ASSERT_TRUE(page.editor());
    page.type("x");
    page.click(400, 100);
    // One typed letter is enough for both records, the start and the end. Each undo below takes
    // back one, so the editor is open in between.
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 2);
    page.manager.undoChange();
    EXPECT_TRUE(t->isEditing());
    page.manager.undoChange();
    EXPECT_FALSE(t->isEditing());
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 0);
}

TEST(TextEditing, AnEmptiedTextGoesAndUndoBringsItBackEditing) {
    EditedPage page;
    page.click(100, 400);
    TextGraphic* t = page.text();
    ASSERT_TRUE(t);
    // The emptied text is about to leave the page, and t is read while it is off it.
    kit::Ref<TextGraphic> keep(t);
    page.useTextTool(false);
    page.click(400, 100);  // nothing typed
    EXPECT_TRUE(page.canvas->glist().empty());
    EXPECT_TRUE(t->isEmpty());
    // Brings the graphic back with its editor open, so the next typing goes into it and it stays
    // on the page this time.
    page.manager.undoChange();
    EXPECT_EQ(page.text(), t);
    EXPECT_TRUE(t->isEditing());
    page.type("B");
    page.click(400, 100);
    EXPECT_EQ(page.text(), t);
    EXPECT_EQ(t->string(), "B");
}

TEST(TextEditing, LinksSurviveAnEditAndAnArchive) {
    EditedPage page;
    page.useTextTool(false);
    auto t = page.place("{\\rtf1 0123456789}", {50, 600, 200, 20});
    auto record = kit::make<HTMLRecord>();
    auto link = kit::make<TextLinkRecord>();
    // The link starts at character 3 and is 4 long, so it covers "3456".
    link->initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor(
        std::string("https://example.org"), std::nullopt, 3, 4, false, 0, std::nullopt, std::nullopt);
    auto list = kit::Array::array();
    list->addObject(link);
    t->setHtmlRecord(record.get());
    ASSERT_TRUE(t->htmlRecord());
    // Attached through the graphic's accessor and not through record, so the test holds whether or
    // not the graphic keeps that same object.
    t->htmlRecord()->setChapterList(list);
    page.click(60, 610, 2);
    kit::TextView* fe = page.editor();
    ASSERT_TRUE(fe);
    // The opening click set the insertion point somewhere in the text; the letters have to go in
    // before the link.
    fe->setSelectedRange({0, 0});
    page.type("ab");  // the link moves two characters on
    page.click(400, 100);
    ASSERT_TRUE(t->htmlRecord()->chapterList());
    ASSERT_EQ(t->htmlRecord()->chapterList()->count(), 1u);
    auto* r = kit::cast<TextLinkRecord>(t->htmlRecord()->chapterList()->objectAt(0));
    ASSERT_TRUE(r);
    // Two characters ahead of it move the start from 3 to 5, and the length stays 4.
    EXPECT_EQ(r->start(), 5);
    EXPECT_EQ(r->length(), 4u);

    // o holds the object that was read back, and back only points into it, so o has to stay alive
    // through the checks.
    kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(t.get()));
    auto* back = kit::cast<TextGraphic>(o);
    ASSERT_TRUE(back && back->htmlRecord() && back->htmlRecord()->chapterList());
    auto* r2 = kit::cast<TextLinkRecord>(back->htmlRecord()->chapterList()->objectAt(0));
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->start(), 5);
    EXPECT_EQ(r2->HREF(), "https://example.org");
}

TEST(TextEditing, AnOffScreenTextEditUndoesAndRedoes) {
    EditedPage page;
    page.useTextTool(false);
    auto t = page.place("{\\rtf1 Some text}", {50, 600, 200, 20});
    // The last argument is the name the change has in the menu, read back at the end as "Undo
    // Center".
    auto change = kit::make<PerformTextGraphicsChange>(t.get(), page.canvas.get(), "Center");
    {
        // The bracket spans loading, editing and unloading, so one undo takes back all three. It
        // is ended before the undo below.
        ChangeBracket bracket(change.get());
        // Loads the graphic's text into the shared editor that editText() returns. The alignment
        // is changed there, and unloadGraphic carries the result back; without that call the
        // graphic would keep its old text.
        change->loadGraphic();
        PerformTextGraphicsChange::editText()->setAlignment(kit::CenterTextAlignment);
        change->unloadGraphic();
        bracket.end();
    }
    EXPECT_EQ(t->textAlignment(), kit::CenterTextAlignment);
    EXPECT_EQ(t->string(), "Some text");
    page.manager.undoChange();
    // Undo restores the left alignment and leaves the characters alone, so the formatting alone
    // was changed.
    EXPECT_EQ(t->textAlignment(), kit::LeftTextAlignment);
    EXPECT_EQ(t->string(), "Some text");
    page.manager.redoChange();
    EXPECT_EQ(t->textAlignment(), kit::CenterTextAlignment);
    std::string title;
    // The title comes back through the string passed in, which starts empty.
    page.manager.validateMenuItem("undoChange:", title);
    EXPECT_EQ(title, "Undo Center");
}

}  // namespace
}  // namespace pellum
