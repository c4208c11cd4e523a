/*
 * Undo records that replay page operations on a document: setting the whole page list, switching
 * the shown page, or adding and removing one view at a position. The caller gives the document
 * first and, for add and remove, also the view and its position. Undo and redo alter the document,
 * then call the base class; with a null document or view only the base class call is made.
 */
#include "app/PageChange.h"

#include "app/DocumentVellix.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(PageChange, Change, 0)
KIT_DEFINE_CLASS(PageReorderChange, PageChange, 0)
KIT_DEFINE_CLASS(GoToPageChange, PageChange, 0)
KIT_DEFINE_CLASS(AddPageChange, PageChange, 0)
KIT_DEFINE_CLASS(DuplicatePageChange, AddPageChange, 0)
KIT_DEFINE_CLASS(PastePageChange, AddPageChange, 0)
KIT_DEFINE_CLASS(RemovePageChange, PageChange, 0)

PageChange* PageChange::initDocument(DocumentVellix* document) {
    document_ = document;
    return this;
}

GraphicView* PageChange::editedView() const { return document_ ? document_->canvas() : nullptr; }

// ---- Reorder ------------------------------------------------------------------------------

std::string PageReorderChange::changeName() const { return kit::localized("Pellum", "Page Order"); }

// Must run while the document still has the old order, so before the new list is set.
void PageReorderChange::saveBeforeChange() {
    if (document_) oldList_ = document_->pageList();
}

// The list for redo is read from the document at the moment of undo, so redoChange has nothing to
// restore until an undo has run.
void PageReorderChange::undoChange() {
    if (document_) {
        newList_ = document_->pageList();
        document_->setPageList(oldList_);
    }
    PageChange::undoChange();
}

void PageReorderChange::redoChange() {
    if (document_) document_->setPageList(newList_);
    PageChange::redoChange();
}

// ---- Page switch ----------------------------------------------------------------------------

GoToPageChange* GoToPageChange::initDocumentFrom(DocumentVellix* document, int pageNumber) {
    initDocument(document);
    oldPageNum_ = pageNumber;
    return this;
}

std::string GoToPageChange::changeName() const { return kit::localized("Pellum", "Page Change"); }

// The page to return to comes from the caller, the one to redo from the document. A change made
// with page 2 and undone while page 5 shows goes to 2, and its redo goes back to 5.
void GoToPageChange::undoChange() {
    if (document_) {
        newPageNum_ = document_->currentPageNumber();  // where the user was at the undo
        document_->goToPage(oldPageNum_);
    }
    PageChange::undoChange();
}

void GoToPageChange::redoChange() {
    if (document_) document_->goToPage(newPageNum_);
    PageChange::redoChange();
}

// ---- Add, duplicate, paste ------------------------------------------------------------------

AddPageChange* AddPageChange::noteViewAt(GraphicViewVellix* view, int position) {
    view_ = view;
    // Undo and redo both use this one position, so it fits only while the page list is as this
    // change left it.
    position_ = position;
    return this;
}

std::string AddPageChange::changeName() const { return kit::localized("Pellum", "Add Page"); }
// Duplicate and paste differ from a plain add in their names alone; their undo and redo are those
// of AddPageChange.
std::string DuplicatePageChange::changeName() const { return kit::localized("Pellum", "Duplicate Page"); }
std::string PastePageChange::changeName() const { return kit::localized("Pellum", "Paste Page"); }

void AddPageChange::undoChange() {
    if (document_ && view_) document_->removeViewAt(view_.get(), position_);
    PageChange::undoChange();
}

void AddPageChange::redoChange() {
    if (document_ && view_) document_->addViewAt(view_.get(), position_);
    PageChange::redoChange();
}

// ---- Remove -----------------------------------------------------------------------------------

RemovePageChange* RemovePageChange::noteViewAt(GraphicViewVellix* view, int position) {
    view_ = view;
    position_ = position;
    return this;
}

std::string RemovePageChange::changeName() const { return kit::localized("Pellum", "Remove Page"); }

// The mirror of AddPageChange: undo inserts the view and redo takes it out.
void RemovePageChange::undoChange() {
    if (document_ && view_) document_->addViewAt(view_.get(), position_);
    PageChange::undoChange();
}

void RemovePageChange::redoChange() {
    if (document_ && view_) document_->removeViewAt(view_.get(), position_);
    PageChange::redoChange();
}

}  // namespace pellum
