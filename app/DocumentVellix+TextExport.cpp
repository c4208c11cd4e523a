/*
 * Collects text from the document into one string and writes it to a file in a single step. The
 * source is chosen first: text graphics taken from the selection, directly or out of groups, and
 * the pages only when that yields none. Rich text passes through one text view, while plain text
 * is appended straight to the string.
 */
#include "app/DocumentVellix.h"

#include "canvas/GraphicViewVellix.h"
#include "model/TextGraphic.h"
#include "platform/appkit/TextView.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {

bool DocumentVellix::saveRTForAsciiToFile(bool rich, const std::string& path) {
    GraphicViewTamberDesign* canvas = view();
    std::string data;
    bool any = false;
    // The selection's text graphics when any has text; else every page's.
    // (a selected group gives its text graphics in reading order)
    std::vector<kit::Ref<TextGraphic>> selected;
    if (canvas) {
        // If no class is registered under "Group", groups in the selection are skipped and only
        // directly selected text graphics are taken.
        const kit::Class* groupClass = kit::Class::named("Group");
        auto test = [groupClass](Graphic* g) {
            return GraphicViewTamberDesign::hasText(g) || (groupClass && g->isKindOfClass(*groupClass));
        };
        for (const auto& g : canvas->selectedGraphics()) {
            if (auto* t = dynamic_cast<TextGraphic*>(g.get())) {
                selected.push_back(kit::Ref<TextGraphic>(t));
            } else if (groupClass && g->isKindOfClass(*groupClass)) {
                GraphicList members;
                canvas->groupSortIntoUsingGraphicTestAndListTest({g}, members, test, GraphicViewTamberDesign::textGraphicIn);
                for (const auto& m : members)
                    if (auto* t = dynamic_cast<TextGraphic*>(m.get())) selected.push_back(kit::Ref<TextGraphic>(t));
            }
        }
    }
    if (!selected.empty()) {
        any = true;
        if (rich) {
            // All graphics write into the same view and its RTF is read once at the end, which
            // gives one rich text document, not several strung together.
            kit::TextView text(kit::Rect(0, 0, 400, 100));
            for (const auto& t : selected) t->writeRTFToText(&text);
            data = text.RTF();
        } else {
            for (const auto& t : selected) t->writeASCIIToData(data);
        }
    } else {
        kit::TextView text(kit::Rect(0, 0, 400, 100));
        for (const auto& page : pageList()) {
            if (page->textGraphicsInReadingOrder().empty()) continue;
            any = true;
            if (rich)
                page->writeRTFToText(&text);
            else
                page->appendASCIIToData(data);
        }
        if (rich) data = text.RTF();
    }
    // Returns before the file is touched, so an existing file at the path survives an export that
    // found nothing.
    if (!any) return false;
    try {
        kit::writeFileAtomically(path, kit::Bytes(data.begin(), data.end()));
    } catch (const kit::FileError&) {
        return false;
    }
    return true;
}

}  // namespace pellum
