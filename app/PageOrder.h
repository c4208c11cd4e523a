// PageOrder: the page-order panel. The pages of a document show as thumbnails in a grid of
// three columns; the user drags them into a new order (sliding the ones between, or
// swapping two) and confirms it with OK as one undoable change, or leaves it with Revert.
#pragma once

#include <QImage>
#include <optional>
#include <vector>

#include "app/EditorController.h"
#include "canvas/GraphicViewVellix.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace pellum {

class DocumentVellix;
class Nifty2DMatrix;

class PageOrder : public EditorController, public kit::WindowDelegate {
    KIT_CLASS(PageOrder)
public:
    using PageList = std::vector<kit::Ref<GraphicViewVellix>>;
    static constexpr int kColumns = 3;
    static constexpr float kThumbnailSide = 100;
    static constexpr float kMinimumHeight = 200;

    PageOrder();
    ~PageOrder() override;
    // The one panel, made on first use.
    static PageOrder* shared();
    void loadNib();

    // Runs the panel; YES when the user confirmed (then the new order is one change).
    bool runModalForViewListAndDocument(const PageList& list, DocumentVellix* document);
    void prepareMatrixFromList(const PageList& list);
    // Rewrites the list in the order of the grid.
    void reorderList(PageList& list) const;
    void freeImagesInMatrix();
    // 1 slides, 0 swaps.
    void changeSwapOrSlide(int tag);
    std::optional<kit::Size> windowWillResizeToSize(kit::Window* window, kit::Size size) override;
    void windowDidResize(kit::Window* window) override;

    // A thumbnail of the page at most width x height: very tall pages show their top.
    static QImage getImageFromViewWidthHeight(GraphicViewTamberDesign* page, float width, float height);
    static QImage getImageFromView(GraphicViewTamberDesign* page) {
        return getImageFromViewWidthHeight(page, kThumbnailSide, kThumbnailSide);
    }

    Nifty2DMatrix* pageMatrix() const { return pageMatrix_; }
    QRadioButton* slideButton() const { return slide_; }
    QRadioButton* swapButton() const { return swap_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* revertButton() const { return revertButton_; }

private:
    Nifty2DMatrix* pageMatrix_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QRadioButton* slide_ = nullptr;
    QRadioButton* swap_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* revertButton_ = nullptr;
    QWidget* controls_ = nullptr;
    DocumentVellix* document_ = nullptr;  // not owned; set while the panel runs
    PageList shownList_;
};

}  // namespace pellum
