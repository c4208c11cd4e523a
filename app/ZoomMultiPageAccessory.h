// ZoomMultiPageAccessory: the strip beside the horizontal scroller of a product document
// window: the zoom pop-up, then the page number and count, previous and next, the name of
// the selected graphic with select next and previous, and the export data well.
#pragma once

#include <memory>
#include <string>

#include "canvas/ZoomScrollerAccessory.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace pellum {

class DocumentVellix;
class ExportWell;

class ZoomMultiPageAccessory : public ZoomScrollerAccessory {
    KIT_CLASS(ZoomMultiPageAccessory)
public:
    ZoomMultiPageAccessory();
    ~ZoomMultiPageAccessory() override;

    static kit::Ref<ZoomScrollerAccessory> newForView(TiledScrollView* view);
    void getStuffFor(TiledScrollView* view) override;
    void attachList() override;

    // The document of the window the strip is in; null before it has one.
    DocumentVellix* document() const;

    void updateButtons();
    void updatePageNumber(int n);
    void decrementPage(kit::Object* sender = nullptr);
    void incrementPage(kit::Object* sender = nullptr);
    // Goes to the page typed in the field, offering to make missing pages.
    void goDirectlyToPage(kit::Object* sender = nullptr);
    int validatedPageNumber(int n) const;
    bool showsGraphicName() const override { return true; }
    void setSelectedGraphicName(const std::string& name) override;
    void selectNext(kit::Object* sender = nullptr);
    void selectPrev(kit::Object* sender = nullptr);

    QLineEdit* pageNumberField() const { return pageNumberField_; }
    QLabel* totalPagesField() const { return totalPagesField_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QLineEdit* graphicNameField() const { return graphicNameField_; }
    // The export well (null when no module provides one); a child of the strip.
    ExportWell* dataWell() const { return dataWell_; }

protected:
    float stripWidth() const override { return 470; }

private:
    QLineEdit* pageNumberField_ = nullptr;
    QLabel* totalPagesField_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLineEdit* graphicNameField_ = nullptr;
    ExportWell* dataWell_ = nullptr;
};

}  // namespace pellum
