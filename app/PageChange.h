// PageChange and its subclasses: the undo records of a document's page list and of page
// switches. A page taken out of the list by a change stays alive in that change.
#pragma once

#include <vector>

#include "canvas/changes/Change.h"
#include "canvas/GraphicViewVellix.h"

namespace pellum {

class DocumentVellix;

class PageChange : public Change {
    KIT_CLASS(PageChange)
public:
    PageChange() = default;
    PageChange* initDocument(DocumentVellix* document);
    // The shown page of the document: its manager is the document.
    GraphicView* editedView() const override;

protected:
    DocumentVellix* document_ = nullptr;  // not owned
};

class PageReorderChange : public PageChange {
    KIT_CLASS(PageReorderChange)
public:
    std::string changeName() const override;
    void saveBeforeChange() override;
    void undoChange() override;
    void redoChange() override;

private:
    std::vector<kit::Ref<GraphicViewVellix>> newList_, oldList_;
};

class GoToPageChange : public PageChange {
    KIT_CLASS(GoToPageChange)
public:
    GoToPageChange* initDocumentFrom(DocumentVellix* document, int pageNumber);
    std::string changeName() const override;
    void undoChange() override;
    void redoChange() override;

private:
    int oldPageNum_ = 0;
    int newPageNum_ = 0;
};

class AddPageChange : public PageChange {
    KIT_CLASS(AddPageChange)
public:
    AddPageChange* noteViewAt(GraphicViewVellix* view, int position);
    std::string changeName() const override;
    void undoChange() override;
    void redoChange() override;
    GraphicViewVellix* view() const { return view_.get(); }
    int position() const { return position_; }

private:
    kit::Ref<GraphicViewVellix> view_;
    int position_ = 0;
};

class DuplicatePageChange : public AddPageChange {
    KIT_CLASS(DuplicatePageChange)
public:
    std::string changeName() const override;
};

class PastePageChange : public AddPageChange {
    KIT_CLASS(PastePageChange)
public:
    std::string changeName() const override;
};

class RemovePageChange : public PageChange {
    KIT_CLASS(RemovePageChange)
public:
    RemovePageChange* noteViewAt(GraphicViewVellix* view, int position);
    std::string changeName() const override;
    void undoChange() override;
    void redoChange() override;

private:
    kit::Ref<GraphicViewVellix> view_;
    int position_ = 0;
};

}  // namespace pellum
