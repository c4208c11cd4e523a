/*
 * Writes links into edited text as an attribute over the selected characters. Both link makers,
 * for an address and for a file, first build a link string, which also underlines the selection,
 * and then hand it to linkSelection to be stored. The view's selection is the only state passed
 * between these steps and each step reads it anew, so it must cover the right characters before
 * the string is built. The drop handler at the end turns dragged addresses and files into calls to
 * the same two functions and colours the selection itself.
 */
#include "export/TextViewLinks.h"

#include "app/DocumentVellix.h"
#include "canvas/GraphicView.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/PageHtmlManager.h"
#include "canvas/WebAddress.h"
#include "model/HTMLRecord.h"
#include "model/TextGraphic.h"
#include "model/TextLinkRecord.h"
#include "panels/TextFinder.h"
#include "platform/appkit/Beep.h"
#include "platform/appkit/Dragging.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Window.h"

namespace pellum {

const char* const kTextLinkAttribute = "TBTextLink";

namespace textlinks {

namespace {

// Null both for a null view and for a view whose delegate is no TextGraphic, so callers need only
// one test.
TextGraphic* graphicOf(kit::TextView* view) { return view ? dynamic_cast<TextGraphic*>(view->delegate()) : nullptr; }

void updateInspector(kit::TextView* view) {
    if (TextGraphic* g = graphicOf(view)) g->selectionChanged(view);
}

// Links the selection with the string; a web record is made when the graphic has none.
bool linkSelection(kit::TextView* view, const std::optional<std::string>& link) {
    // No string means there was no view or nothing selected; leaving here keeps the storage
    // unchanged and sends no change notice.
    if (!link) return false;
    TextGraphic* g = graphicOf(view);
    // Only a missing record is made, because getHTMLRecord replaces whatever the graphic holds. It
    // comes before didChangeText so that the graphic already has its record when the change is
    // announced.
    if (g && !g->htmlRecord()) getHTMLRecord(view);
    const kit::TextRange r = view->selectedRange();
    view->textStorage().setNamed(kTextLinkAttribute, *link, r.location, r.length);
    view->didChangeText();
    return true;
}

}  // namespace

void jumpToSelection(kit::TextView* view) {
    if (view) view->display();
}

void doFindSelection(kit::TextView* view) {
    if (!view) return;
    const kit::TextRange r = view->selectedRange();
    if (r.length == 0) return kit::beep();
    // The range counts UTF-16 units, so a character outside the basic plane takes two.
    const std::u16string piece = view->textStorage().string().substr(r.location, r.length);
    TextFinder::sharedInstance()->setFindString(QString::fromStdU16String(piece));
}

// Replaces a record the graphic already has. The result is read back from the graphic and belongs
// to it; the local reference ends with this function.
HTMLRecord* getHTMLRecord(kit::TextView* view) {
    TextGraphic* g = graphicOf(view);
    if (!g) return nullptr;
    auto record = kit::make<HTMLRecord>();
    record->initForHREFAndCommentAndChapter("", "", nullptr);
    g->setHtmlRecord(record.get());
    return g->htmlRecord();
}

std::optional<std::string> textLinkRecordForHREF(kit::TextView* view, const std::string& href, bool linksToDoc,
                                                 int page, const std::optional<std::string>& sourceAnchor,
                                                 const std::optional<std::string>& destAnchor) {
    if (!view) return std::nullopt;
    const kit::TextRange r = view->selectedRange();
    if (r.length == 0) return std::nullopt;
    kit::TextStorage& storage = view->textStorage();
    size_t s = 0, n = 0;
    // Only the first selected character is tested. If it already carries a link, the underlining
    // of the whole selection stays as it is.
    if (storage.namedAt(kTextLinkAttribute, r.location, 0, storage.length(), &s, &n).empty())
        storage.modify(r.location, r.length, [](kit::TextAttributes& a) { a.underline = true; });
    return TextLinkRecord::HREFLinksToDocPageNumberSourceAnchorDestAnchor(href, linksToDoc, page, sourceAnchor,
                                                                           destAnchor);
}

// On a caret at 10 with the title "Home", the text goes in at 10 to 13, the selection becomes {10,
// 4} and is linked, a plain blank lands at 14 and the caret ends at 15. With characters already
// selected, the title is not used.
bool urlFromURI(kit::TextView* view, const std::string& uri, const std::optional<std::string>& title, bool linksToDoc,
                int page, const std::optional<std::string>& sourceAnchor, const std::optional<std::string>& destAnchor) {
    if (!graphicOf(view)) return false;
    const bool caret = view->selectedRange().length == 0;
    if (caret) {
        const size_t at = view->selectedRange().location;
        const std::string shown = title && !title->empty() ? *title : uri;
        view->insertText(shown);
        // The length is taken from how far the caret moved, not from the string's size, since a
        // non-ASCII character can be several bytes but one text unit.
        const size_t end = view->selectedRange().location;
        view->setSelectedRange({at, end - at});
    }
    const bool made = linkSelection(view, textLinkRecordForHREF(view, uri, linksToDoc, page, sourceAnchor, destAnchor));
    if (!caret) {
        updateInspector(view);
        return true;
    }
    // Typing after the link is no part of it.
    const kit::TextRange r = view->selectedRange();
    // The selection is collapsed to its end first; inserting while the link is still selected
    // would replace it.
    view->setSelectedRange({r.location + r.length, 0});
    view->insertText(" ");
    kit::TextStorage& storage = view->textStorage();
    const size_t blank = r.location + r.length;
    // The blank can take on the attributes of the linked character before it, so underline and
    // link are both removed from this one character.
    storage.modify(blank, 1, [](kit::TextAttributes& a) {
        a.underline = false;
        a.named.erase(kTextLinkAttribute);
    });
    view->didChangeText();
    view->setSelectedRange({blank + 1, 0});
    updateInspector(view);
    return made;
}

// Unlike urlFromURI it inserts no text: on a caret no link string is made and the result is false.
bool urlFromFile(kit::TextView* view, const std::string& path) {
    TextGraphic* g = graphicOf(view);
    if (!g) return false;
    kit::Window* w = nullptr;
    // The document stays null when the canvas is of another kind, has no window, or the window's
    // delegate is no web document; the path is then worked out with a null document.
    if (auto* canvas = dynamic_cast<GraphicViewTamberDesign*>(g->graphicView())) w = canvas->window();
    auto* doc = w ? dynamic_cast<PageHtmlDocument*>(w->delegate()) : nullptr;
    const std::string relative = PageHtmlManager::relativePathForDoc(path, doc);
    const bool made = linkSelection(view, textLinkRecordForHREF(view, relative, false, 1, std::nullopt, std::nullopt));
    if (made) updateInspector(view);
    return made;
}

namespace {

// A drop passes through three calls: draggingEntered picks the operation to show,
// performDragOperation only accepts or refuses, and concludeDragOperation changes the text.
class LinkDrops : public kit::TextDropHandler {
public:
    int draggingEntered(kit::TextView& view, kit::DraggingInfo& info) override {
        const size_t s = view.selectedRange().length;
        kit::Pasteboard* pb = info.draggingPasteboard();
        // An address is tested before colours and files and is the one kind that a caret accepts:
        // with five characters selected it gives Link, on a caret Copy.
        if (pb && webAddressFromPasteboard(*pb)) return s > 0 ? kit::DragOperationLink : kit::DragOperationCopy;
        if (offersColourOrFiles(info)) return s > 0 ? kit::DragOperationGeneric : kit::DragOperationNone;
        return kit::DragOperationNone;
    }
    bool performDragOperation(kit::TextView& view, kit::DraggingInfo& info) override {
        kit::Pasteboard* pb = info.draggingPasteboard();
        if (pb && webAddressFromPasteboard(*pb)) return true;
        return offersColourOrFiles(info) && view.selectedRange().length > 0;
    }
    void concludeDragOperation(kit::TextView& view, kit::DraggingInfo& info) override {
        kit::Pasteboard* pb = info.draggingPasteboard();
        if (!pb) return;
        bool made = false;
        if (std::optional<WebAddress> a = webAddressFromPasteboard(*pb)) {
            const std::optional<std::string> title = a->title.empty() ? std::nullopt : std::optional(a->title);
            made = urlFromURI(&view, a->address, title, false, 1, std::nullopt, std::nullopt);
        } else if (std::vector<std::string> files = info.filenames(); !files.empty()) {
            // The first file that yields a link ends the loop, so of three dropped files normally
            // only the first is used.
            for (const std::string& f : files)
                if ((made = urlFromFile(&view, f))) break;
        } else if (auto colour = colourOf(*pb)) {
            const kit::TextRange r = view.selectedRange();
            const kit::RGBColor c = kit::rgbOf(colour->get());
            view.textStorage().modify(r.location, r.length, [&](kit::TextAttributes& a) { a.color = c; });
            view.didChangeText();
        }
        // Only a new link brings the window forward; a dropped colour leaves made false.
        if (made)
            if (kit::Window* w = view.window()) w->makeKeyAndOrderFront();
    }

private:
    static bool offersColourOrFiles(kit::DraggingInfo& info) {
        kit::Pasteboard* pb = info.draggingPasteboard();
        if (!pb) return false;
        const std::vector<std::string> types = pb->types();
        return std::find(types.begin(), types.end(), kit::ColorPboardType) != types.end() || !info.filenames().empty();
    }
    static std::optional<kit::Ref<kit::Color>> colourOf(kit::Pasteboard& pb) {
        return GraphicView::colorFromPasteboard(pb);
    }
};

}  // namespace

// One handler without state serves every view; it lives as long as the program and must not be
// deleted by the caller.
kit::TextDropHandler* dropHandler() {
    static LinkDrops drops;
    return &drops;
}

}  // namespace textlinks
}  // namespace pellum
