/*
 * Lets a scroll view take patterns dropped on it on behalf of the document it shows. An entering
 * drag is matched against the type the document's delegate takes; a drop is read through the
 * shared PatternServices and passed on with its drag image. The delegate is looked up through the
 * document view on each call, so changing that view changes who receives drops.
 */
#include "canvas/AcceptingScrollView.h"

#include "canvas/PasteboardTypes.h"
#include "model/PatternServices.h"
#include "platform/appkit/Pasteboard.h"

namespace pellum {

KIT_DEFINE_CLASS(AcceptingScrollView, TiledScrollView, 0)

AcceptingScrollView::AcceptingScrollView() = default;

AcceptingScrollView::AcceptingScrollView(const kit::Rect& frame) : TiledScrollView(frame) {}

kit::Ref<AcceptingScrollView> AcceptingScrollView::initFrom(TiledScrollView* old) {
    if (!old) return nullptr;
    kit::Ref<TiledScrollView> keep(old);
    auto view = kit::make<AcceptingScrollView>(old->frame());
    // Held here because the old view lets go of the document before the new one takes it.
    kit::Ref<kit::View> document(old->documentView());
    old->setDocumentView(nullptr);
    view->setDocumentView(document.get());
    if (kit::View* super = old->superview()) {
        old->removeFromSuperview();
        super->addSubview(view.get());
    }
    return view;
}

PatternDropDelegate* AcceptingScrollView::documentDelegate() const {
    // Null both when there is no document view and when it is not a holder.
    auto* holder = dynamic_cast<PatternDropDelegateHolder*>(documentView());
    return holder ? holder->delegate() : nullptr;
}

std::vector<std::string> AcceptingScrollView::registeredDraggedTypes() const { return {NEW_PATTERN_DRAG_PBTYPE}; }

int AcceptingScrollView::draggingEntered(kit::DraggingInfo& info) {
    PatternDropDelegate* d = documentDelegate();
    return d && IncludesType(info.draggingPasteboard()->types(), d->pasteboardType()) ? kit::DragOperationCopy
                                                                                       : kit::DragOperationNone;
}

int AcceptingScrollView::draggingUpdated(kit::DraggingInfo& info) {
    (void)info;
    return kit::DragOperationCopy;
}

bool AcceptingScrollView::performDragOperation(kit::DraggingInfo& info) {
    PatternServices* patterns = PatternServices::shared();
    kit::Ref<kit::Object> pattern = patterns ? patterns->readPatternFromPasteboard(*info.draggingPasteboard()) : nullptr;
    // Without pattern services or a readable pattern the drop is refused before the delegate is
    // looked up.
    if (!pattern) return false;
    if (PatternDropDelegate* d = documentDelegate()) d->addPatternImage(pattern.get(), info.draggedImage());
    return true;
}

}  // namespace pellum
