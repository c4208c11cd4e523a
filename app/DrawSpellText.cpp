/*
 * Carries the links of a text graphic through copy and paste as a second pasteboard type beside
 * the text. Copying collects the links of the selection, writes the text and then adds the
 * archived links. Pasting lets the text view insert the text first, measures how much arrived, and
 * puts the links back only if every range fits in it. The spelling actions are passed on to the
 * shown page.
 */
#include "app/DrawSpellText.h"

#include <algorithm>

#include "app/DocumentTamberDesign.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/WebAddress.h"
#include "model/TextGraphic.h"
#include "model/TextLinkRecord.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/Window.h"

namespace pellum {

KIT_DEFINE_CLASS(DrawSpellText, kit::TextView, 0)

DrawSpellText::DrawSpellText(const kit::Rect& frame) : kit::TextView(frame) {
    fieldEditor = true;
    editable = selectable = true;
    richText = true;
    // The page is looked up at each call, and without one the action does nothing.
    registerAction("checkSpelling:", [this](kit::Object* s) {
        if (GraphicViewVellix* page = shownPage()) page->checkSpelling(s);
    });
    registerAction("ignoreSpelling:", [this](kit::Object* s) {
        if (GraphicViewVellix* page = shownPage()) page->ignoreSpelling(s);
    });
}

namespace {
// Null when the delegate is not a text graphic; copy and paste then handle the text alone.
TextGraphic* graphicOf(kit::TextView* view) { return view ? dynamic_cast<TextGraphic*>(view->delegate()) : nullptr; }
}  // namespace

void DrawSpellText::copy(kit::Object* sender) {
    (void)sender;
    copyToPasteboard(kit::Pasteboard::general());
}

void DrawSpellText::paste(kit::Object* sender) {
    (void)sender;
    pasteFromPasteboard(kit::Pasteboard::general());
}

// Checked against the length of the last paste, which is 0 before the first one, so until then
// every list is refused.
kit::Ref<kit::Array> DrawSpellText::getLinksFromPB() {
    kit::Pasteboard* pb = kit::Pasteboard::general();
    const std::vector<std::string> types = pb->types();
    if (std::find(types.begin(), types.end(), TamberLinkPBoardType) == types.end()) return nullptr;
    std::optional<kit::Bytes> data = pb->dataForType(TamberLinkPBoardType);
    return data ? unarchiveLinks(*data, pastedLength_) : nullptr;
}

kit::Bytes DrawSpellText::archiveLinks(kit::Array* links) {
    if (!links || !links->count()) return {};
    return kit::Archiver::archivedDataWithRootObject(links);
}

// All or nothing: one bad record refuses the whole list, and data that cannot be read gives null
// instead of an exception.
kit::Ref<kit::Array> DrawSpellText::unarchiveLinks(const kit::Bytes& data, std::size_t textLength) {
    kit::Ref<kit::Object> root;
    try {
        root = kit::Unarchiver::unarchiveObjectWithData(data);
    } catch (const std::exception&) {
        return nullptr;
    }
    auto* list = kit::cast<kit::Array>(root.get());
    if (!list || !list->count()) return nullptr;
    for (std::size_t i = 0; i < list->count(); ++i) {
        auto* r = kit::cast<TextLinkRecord>(list->objectAt(i));
        if (!r || r->start() < 0 || r->length() == 0) return nullptr;
        // Subtracting avoids the overflow that start + length could have. With a text of 10, start
        // 8 and length 3 fail because only 2 characters remain.
        if (std::size_t(r->start()) > textLength || r->length() > textLength - std::size_t(r->start())) return nullptr;
    }
    return kit::Ref<kit::Array>(list);
}

void DrawSpellText::copyToPasteboard(kit::Pasteboard* pasteboard) {
    kit::TextView* view = this;
    if (!pasteboard) return;
    kit::Ref<kit::Array> links;
    if (graphicOf(view)) {
        const kit::TextRange r = view->selectedRange();
        links = TextGraphic::linkListInRangeInStorage(r, view->textStorage());
    }
    if (!view->writeSelectionTo(pasteboard)) return;
    if (!links) return;
    pasteboard->addTypesOwner({TamberLinkPBoardType}, nullptr);
    pasteboard->setDataForType(archiveLinks(links.get()), TamberLinkPBoardType);
}

void DrawSpellText::pasteFromPasteboard(kit::Pasteboard* pasteboard) {
    kit::TextView* view = this;
    if (!pasteboard) return;
    // Both values are taken before the paste, which replaces the selection.
    const size_t at = view->selectedRange().location;
    // The characters that survive the paste. With 20 characters and 5 selected this is 15; if the
    // text then has 22, 7 were pasted.
    const size_t before = view->textStorage().length() - view->selectedRange().length;
    if (!view->readSelectionFrom(pasteboard)) return;
    if (!graphicOf(view)) return;
    const std::vector<std::string> types = pasteboard->types();
    if (std::find(types.begin(), types.end(), TamberLinkPBoardType) == types.end()) return;
    std::optional<kit::Bytes> data = pasteboard->dataForType(TamberLinkPBoardType);
    if (!data) return;
    // Only links inside the pasted characters are taken.
    const size_t pasted = view->textStorage().length() - before;
    pastedLength_ = pasted;
    kit::Ref<kit::Array> links = unarchiveLinks(*data, pasted);
    if (!links) return;
    // Record ranges count from the start of the pasted text, so they are shifted by the insertion
    // point.
    TextGraphic::insertLinksIntoOffset(links.get(), view->textStorage(), at);
    view->didChangeText();
    if (TextGraphic* g = graphicOf(view)) g->selectionChanged(view);
}


GraphicViewVellix* DrawSpellText::shownPage() const {
    kit::Window* w = window();
    auto* doc = w ? dynamic_cast<DocumentTamberDesign*>(w->delegate()) : nullptr;
    return doc ? dynamic_cast<GraphicViewVellix*>(doc->view()) : nullptr;
}

}  // namespace pellum
