// TextGraphic: web links on character ranges, between the web record and edited text.
#include "model/TextGraphic.h"
#include "model/TextLinkRecord.h"
#include "model/AppServices.h"
#include "model/InspectorServices.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/TextView.h"
#include "platform/foundation/Array.h"

namespace pellum {

namespace {
const std::string kLinkAttribute = "TBTextLink";
}

// Writes each link as a named attribute on its characters. Starts count from the beginning of the
// inserted text, so a link at 4 in a text placed at offset 10 goes to character 14. Entries of
// another type or with a negative start are skipped.
void TextGraphic::insertLinksIntoOffset(kit::Array* links, kit::TextStorage& storage, size_t offset) {
    if (!links || !links->count()) return;
    for (const auto& o : *links) {
        auto* r = kit::cast<TextLinkRecord>(o);
        if (!r || r->start() < 0) continue;
        std::string value = TextLinkRecord::HREFLinksToDocPageNumberSourceAnchorDestAnchor(
            r->HREF(), r->linksToThisDoc(), r->pageNumber(), r->sourceAnchor(), r->destinationAnchor());
        storage.setNamed(kLinkAttribute, value, static_cast<size_t>(r->start()) + offset, r->length());
    }
}

// The reverse of insertLinksIntoOffset(): walks the range and makes a record for each run of
// linked characters. The answer is null when there is no link.
kit::Ref<kit::Array> TextGraphic::linkListInRangeInStorage(const kit::TextRange& range, const kit::TextStorage& storage) {
    kit::Ref<kit::Array> list = kit::Array::array();
    size_t i = range.location;
    // Cut to what the storage holds: 5 characters from 8 in a text of 10 leave 2, and a start
    // beyond the end leaves none.
    size_t n = std::min(range.length, storage.length() > i ? storage.length() - i : 0);
    while (n > 0) {
        size_t effStart = i, effLength = 1;
        std::string value = storage.namedAt(kLinkAttribute, i, i, n, &effStart, &effLength);
        // No link on this character, so the search moves on by one.
        if (value.empty()) {
            ++i;
            --n;
            continue;
        }
        kit::Ref<TextLinkRecord> r = TextLinkRecord::textLinkRecordFromString(value);
        size_t end = effStart + effLength;
        if (r) {
            // Stored relative to the range, so the records stay right when the text is inserted
            // elsewhere.
            r->setStart(static_cast<int>(i - range.location));
            r->setLength(static_cast<unsigned>(effLength));
            list->addObject(r);
        }
        // Continues behind the run: at i 3 with n 10, a run of 4 ends at 7, which leaves n 6.
        n = (i + n) - end;
        i = end;
    }
    return list->count() ? list : nullptr;
}

TextGraphic* TextGraphic::initializeFieldEditor(kit::TextView* fe) {
    if (fe) fe->registerForDraggedTypes({kit::ColorPboardType, W3URIPboardType, W3URITitlePboardType, kit::StringPboardType});
    return this;
}

void TextGraphic::selectionChanged(kit::TextView* fe) {
    // Just the editor of this object counts, and the exact class is compared, so a subclass does
    // not update the link inspector here.
    if (!fe || fe != fe_ || !fe->window() || isa() != &TextGraphic::classObject()) return;
    if (InspectorServices* inspector = AppServices::shared().inspector())
        inspector->showTextLinkNumberInText(nullptr, 0, fe);
}

void TextGraphic::insertLinksIntoEditingText(kit::TextView* view) {
    if (!view || !htmlRecord_) return;
    insertLinksIntoOffset(htmlRecord_->chapterList(), view->textStorage(), 0);
}

void TextGraphic::retrieveLinksListFromText(kit::TextView* view) {
    if (!view || !htmlRecord_) return;
    // The old list is replaced even when no link is left; the record then gets null, which
    // insertLinksIntoOffset() accepts.
    htmlRecord_->setChapterList(linkListInRangeInStorage({0, view->textStorage().length()}, view->textStorage()));
}

}  // namespace pellum
