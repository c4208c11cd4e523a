// The page as a requestor of other programs' services: its selection sent as PostScript,
// TIFF or graphics-list data, and a service's result taken back as one undoable step.
#include <cmath>

#include "canvas/GraphicView.h"
#include "canvas/PasteboardTypes.h"
#include "canvas/changes/MultipleChange.h"
#include "platform/appkit/Pasteboard.h"

namespace pellum {

// Tells which types the page can send and take back, copies the selection out, and puts a
// service's result in its place. An empty type asks for nothing and passes. A successful send sets
// serviceActsOnSelection_; the next read then deletes the selection, pastes where it stood and
// clears the flag. Without the flag the read only pastes, with p at 0, 0.
bool GraphicView::isValidRequestorForSendTypeReturnType(const std::string& sendType, const std::string& returnType) const {
    const bool sendOk = sendType.empty() ||
                        ((sendType == kit::PostScriptPboardType || sendType == kit::TIFFPboardType || sendType == VellixPBType) &&
                         !slist_.empty());
    const bool returnOk = returnType.empty() || returnType == VellixPBType || IncludesType(imagePasteboardTypes(), returnType);
    return sendOk && returnOk;
}

bool GraphicView::writeSelectionToPasteboardTypes(kit::Pasteboard* pasteboard, const std::vector<std::string>& types) {
    if (!IncludesType(types, kit::PostScriptPboardType) && !IncludesType(types, kit::TIFFPboardType) &&
        !IncludesType(types, VellixPBType))
        return false;
    if (copyToPasteboardTypes(pasteboard, &types) != this) return false;
    serviceActsOnSelection_ = true;
    return true;
}

bool GraphicView::readSelectionFromPasteboard(kit::Pasteboard* pasteboard) {
    kit::Ref<Change> change = MultipleChange::initChangeName(operationTitle("Service Call"));
    ChangeBracket bracket(change.get(), this);
    kit::Point p{0, 0};
    const bool replaced = serviceActsOnSelection_;
    if (serviceActsOnSelection_) {
        kit::Rect box = getBBoxOfArrayExtended(slist_, false);
        // The half size is rounded to a whole unit: a box at x 10, 25 wide, gives 10 + floor(13.0)
        // = 23.
        p = {box.origin.x + std::floor(box.size.width / 2 + 0.5f), box.origin.y + std::floor(box.size.height / 2 + 0.5f)};
        delete_(this);
        serviceActsOnSelection_ = false;
    }
    // Counted after the delete, so a difference can only come from the paste. A deletion alone
    // still keeps the change, or it could not be undone.
    const std::size_t before = glist_.size();
    pasteFromPasteboardAndLinkAt(pasteboard, 0, p);
    // A call that places nothing records nothing.
    if (glist_.size() == before && !replaced) {
        change->disable();
        return false;
    }
    return true;
}

}  // namespace pellum
