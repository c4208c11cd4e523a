// Page-number markers across the pages of a document, the web links that follow pages
// after a reorder, and the slide show.
#include <algorithm>
#include <cmath>

#include "app/DocumentVellix.h"
#include "app/PageChange.h"
#include "app/PageNumText.h"
#include "canvas/changes/CreateGraphicsChange.h"
#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "model/HTMLRecord.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Array.h"
#include "platform/graphics/Color.h"

namespace pellum {

// Keeps page-number markers alike across a document: missing ones are inserted after the model of
// the first, and an edit to one is passed on to the others. After the page list changes, markers
// are renumbered by position, and web links are remapped by finding the page they used to point at
// in the new list. The slide show steps through the pages inside a single change. Page numbers
// count from 1 throughout, positions in the page list from 0.
PageNumText* DocumentVellix::pageMarkerFor(const GraphicViewVellix* page) {
    return page ? PageNumText::pageMarkerIn(page->glist()) : nullptr;
}

// Searches the open documents for the page holding this very marker object. The page number is
// written only when the marker is found, so a caller's variable keeps its value otherwise.
DocumentVellix* DocumentVellix::documentOfMarker(const PageNumText* marker, int* pageNumber) {
    if (!marker) return nullptr;
    for (DocumentTamberDesign* d : allDocuments()) {
        auto* doc = dynamic_cast<DocumentVellix*>(d);
        if (!doc || doc->isClosed()) continue;
        for (std::size_t i = 0; i < doc->pageList_.size(); ++i)
            if (pageMarkerFor(doc->pageList_[i].get()) == marker) {
                if (pageNumber) *pageNumber = int(i) + 1;
                return doc;
            }
    }
    return nullptr;
}

// True as soon as one page lacks a marker; an empty page list gives false.
bool DocumentVellix::canUsePageNumMarker() const {
    return std::any_of(pageList_.begin(), pageList_.end(), [](const auto& p) { return noPageMarkerIn(p.get()); });
}

// The first marker in page order is the model for new ones, and a null result tells addPage and
// addPages that the document uses no markers.
PageNumText* DocumentVellix::firstPageMarker() const {
    for (const auto& p : pageList_)
        if (PageNumText* m = pageMarkerFor(p.get())) return m;
    return nullptr;
}

// Fills only the pages that have no marker, so it can be called again after pages are added
// without doubling the existing ones.
void DocumentVellix::insertPageNum(kit::Object* sender) {
    (void)sender;
    if (!view_) return;
    kit::Ref<kit::Font> font = AppServices::shared().currentFont();
    kit::Ref<kit::Color> color = kit::Color::black();
    int alignment = 2;  // centred
    clearEditor();
    kit::Rect frame;
    if (PageNumText* first = firstPageMarker()) {
        // New markers copy the place and look of the first one. Its colour and font may be null,
        // and then the defaults set above stay.
        frame = first->bounds();
        alignment = first->textAlignment();
        if (first->textColor()) color = first->textColor();
        if (first->font()) font = first->font();
    } else {
        // Room for twice the width of two digits' placeholder, centred on the page. If "##" is
        // 13.2 wide in a 12 point font, w is 27 and h is 18; on a page 595 wide, x is 284 before
        // the grid is applied.
        const float w = std::ceil(2 * font->advance("##").x), h = std::ceil(1.5f * font->pointSize());
        const float x = std::floor((view_->bounds().size.width - w) / 2);
        kit::Point origin = view_->grid({x, 24});
        frame = kit::Rect(origin.x, origin.y, w, h);
    }
    for (const auto& page : pageList_) {
        if (!noPageMarkerIn(page.get())) continue;
        auto marker = kit::make<PageNumText>();
        marker->initFrameInFontAlignmentColor(frame, page.get(), font.get(), alignment, color.get());
        kit::Ref<CreateGraphicsChange> change = CreateGraphicsChange::make(page.get(), marker.get());
        {
            ChangeBracket bracket(change.get(), page.get());
            page->insertGraphic(marker.get());
            bracket.end();
        }
        page->deselectAll(this);
    }
    updateInspector();
}

namespace {

// Every marker of the document but the given one, from the last page to the first.
template <class F>
void forOtherMarkers(const std::vector<kit::Ref<GraphicViewVellix>>& pages, PageNumText* except, F&& f) {
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
        PageNumText* m = DocumentVellix::pageMarkerFor(it->get());
        if (m && m != except) {
            // Taken before the edit, so that the redrawn area covers both the old and the new
            // place. A marker spanning 10 to 30 that moves by 15 redraws 10 to 45; without the old
            // bounds its former image would stay.
            const kit::Rect before = m->extendedBounds();
            f(*m);
            (*it)->cache(kit::unionRect(before, m->extendedBounds()));
        }
    }
}

}  // namespace

// The marker given is left out because the caller deals with it; a null marker would include them
// all.
void DocumentVellix::movePageNumsBy(PageNumText* marker, kit::Point delta) {
    forOtherMarkers(pageList_, marker, [&](PageNumText& m) { m.moveBy(&delta); });
}

// The size goes to sizeTo as it stands; it is not added to each marker's own size as the delta of
// a move is.
void DocumentVellix::sizePageNumsBy(PageNumText* marker, kit::Size size) {
    forOtherMarkers(pageList_, marker, [&](PageNumText& m) { m.sizeTo(size); });
}

void DocumentVellix::changeFontPageNumsWith(PageNumText* marker, const kit::Font* font) {
    forOtherMarkers(pageList_, marker, [&](PageNumText& m) { m.changeFont(font); });
}

void DocumentVellix::setColorPageNumsWith(PageNumText* marker, const kit::Color* color) {
    forOtherMarkers(pageList_, marker, [&](PageNumText& m) { m.setTextColor(color); });
}

void DocumentVellix::setAlignPageNumsWith(PageNumText* marker, int alignment) {
    forOtherMarkers(pageList_, marker, [&](PageNumText& m) { m.setTextAlignment(alignment); });
}

void DocumentVellix::updatePageNumTexts() {
    for (auto it = pageList_.rbegin(); it != pageList_.rend(); ++it)
        if (PageNumText* m = pageMarkerFor(it->get())) m->resetPageNumber();
}

// Hands each marker its number from the list position, where updatePageNumTexts leaves it to the
// marker to find out.
void DocumentVellix::updatePageNumTextsNow() {
    for (int i = numberPages(); i >= 1; --i)
        if (PageNumText* m = pageMarkerFor(pageList_[std::size_t(i - 1)].get())) m->resetPageNumber(i);
}

// ---- Web links after a reorder ----------------------------------------------------------------

void DocumentVellix::setPageNumOfRecordOldList(HTMLRecord* record,
                                               const std::vector<kit::Ref<GraphicViewVellix>>& oldList) {
    if (!record) return;
    const int a = record->pageNumber();
    // A number outside the old list points at no page: it stays as it is.
    if (a < 1 || a > int(oldList.size())) return;
    // The page object, not its number, is what the link follows. With old pages A, B, C and new
    // order C, A, B, a link to 2 means B and becomes 3.
    const GraphicViewVellix* target = oldList[std::size_t(a - 1)].get();
    auto it = std::find_if(pageList_.begin(), pageList_.end(), [&](const auto& p) { return p.get() == target; });
    // The target is no longer in the document; the record keeps its old number.
    if (it == pageList_.end()) return;
    const int p = int(it - pageList_.begin());
    if (a != p + 1) record->setPageNumber(p + 1);
}

// Must run once per reorder, with the list as it was just before. A second run with the same old
// list would take the new numbers for old ones and move the links again.
void DocumentVellix::updateAnchorsFromOldPageList(const std::vector<kit::Ref<GraphicViewVellix>>& oldList) {
    for (auto page = pageList_.rbegin(); page != pageList_.rend(); ++page) {
        const auto& graphics = (*page)->glist();
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            HTMLRecord* record = (*g)->htmlRecord();
            if (!record) continue;
            // A text keeps its links in the chapter records, so those are renumbered and the
            // text's own record is left alone.
            if (kit::cast<TextGraphic>(g->get())) {
                kit::Array* chapters = record->chapterList();
                if (!chapters) continue;
                // Counts down with an unsigned index: the test comes before the decrement, so an
                // empty list is never entered.
                for (std::size_t i = chapters->count(); i-- > 0;) {
                    auto* r = kit::cast<HTMLRecord>(chapters->objectAt(i));
                    if (r && r->linksToThisDoc()) setPageNumOfRecordOldList(r, oldList);
                }
            } else if (record->linksToThisDoc()) {
                setPageNumOfRecordOldList(record, oldList);
            }
        }
    }
}

// ---- The slide show ----------------------------------------------------------------------------------

void DocumentVellix::animatePages(kit::Object* sender) {
    (void)sender;
    clearEditor();
    animatePagesWithTime(TBGetDefaultIntValue("DemoTimeInterval"));
}

void DocumentVellix::animatePagesWithTime(int seconds) {
    int i = currentPageNumber();
    const int count = numberPages();
    // One change spans the whole show and remembers the page it started from. The steps use
    // goToPage, since setCurrentPageNumber would record a change for each of them.
    kit::Ref<GoToPageChange> change = kit::make<GoToPageChange>();
    change->initDocumentFrom(this, i);
    change->startChange();
    tellPagesToDeselect();
    kit::Window* w = window_.get();
    if (seconds >= 0 && w) {
        // A pause is at most an hour: 5000 seconds becomes 3600. A negative time shows nothing.
        const double wait = std::min(seconds, 3600);
        for (;;) {
            // A click or a key ends the show at once; it is taken from the queue.
            if (w->nextEvent(kit::LeftMouseDownMask | kit::KeyDownMask, wait)) break;
            // After the last page the show goes round: from page 2 of 3 the order is 2, 3, 1, 2.
            if (i > count) i = 1;
            goToPage(i);
            ++i;
        }
    }
    change->endChange();
}

}  // namespace pellum
