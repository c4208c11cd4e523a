// Seeking a page and an anchor in a document window: a text link's anchor opens its text
// for editing with the linked characters selected; an anchor no graphic holds changes
// nothing but the page.
#include "DocumentWindowFixture.h"
#include "canvas/GraphicViewVellix.h"
#include "model/HTMLRecord.h"
#include "model/TextGraphic.h"
#include "model/TextLinkRecord.h"
#include "platform/appkit/TextView.h"

namespace pellum {
namespace {

struct AnchorSeek : testing_support::DocumentWindowFixture {};

TEST_F(AnchorSeek, ATextLinksAnchorOpensItsTextWithTheLinkedCharactersSelected) {
    doc->addPages(1);
    ASSERT_EQ(doc->numberPages(), 2);
    GraphicViewVellix* second = doc->pageList()[1].get();
    auto text = kit::make<TextGraphic>();
    text->init();
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 Go there now}";
    text->doInitFromData(&rtf);
    text->setBounds({100, 300, 200, 40});
    text->deselect();
    auto record = kit::make<HTMLRecord>();
    text->setHtmlRecord(record.get());
    for (const auto& [anchor, start, length] : {std::tuple{"other", 0, 2}, std::tuple{"there", 3, 5}}) {
        auto link = kit::make<TextLinkRecord>();
        link->initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor(
            std::nullopt, std::nullopt, start, unsigned(length), true, 2, anchor, std::nullopt);
        text->htmlRecord()->addTextLink(link);
    }
    second->insertGraphic(text.get());
    doc->goToPage(1);

    auto* first = dynamic_cast<GraphicViewVellix*>(doc->canvas());
    ASSERT_TRUE(first && first != second);
    first->seekPageAnchor(2, "there");
    EXPECT_EQ(doc->currentPageNumber(), 2);
    ASSERT_TRUE(text->isEditing());
    kit::TextView* editor = text->fieldEditorInUse();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->selectedRange().location, 3u);
    EXPECT_EQ(editor->selectedRange().length, 5u);
    doc->clearEditor();

    // An anchor nobody holds: page 1 shown, nothing selected or edited.
    second->seekPageAnchor(1, "nowhere");
    EXPECT_EQ(doc->currentPageNumber(), 1);
    EXPECT_FALSE(text->isEditing());
    EXPECT_TRUE(doc->canvas()->hasEmptySelection());
}

}  // namespace
}  // namespace pellum
