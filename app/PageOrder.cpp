/*
 * Shows a document's pages as thumbnails in a modal panel and turns the arrangement the user
 * leaves into a new page list. runModalForViewListAndDocument builds the panel, fills the grid,
 * runs the modal loop and, when that ends with RunStopped, reads the grid back. A cell's tag is
 * the index of its page in shownList_, which is how reorderList gets from a cell to its page, so
 * that list must stay unchanged while the panel runs. A new order is set between startChange and
 * endChange of a PageReorderChange.
 */
#include "app/PageOrder.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/DocumentVellix.h"
#include "app/PageChange.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "panels/Nifty2DMatrix.h"
#include "platform/appkit/Application.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

KIT_DEFINE_CLASS(PageOrder, EditorController, 0)

namespace {

// Three columns of 108, each a 104 cell with 4 of spacing, and 40 over: 364 in all.
constexpr int kPanelWidth = 3 * 108 + 40;

QColor qtColor(const kit::Color* c) {
    if (!c) return Qt::white;
    float r, g, b, a;
    c->getRGB(&r, &g, &b, &a);
    return QColor::fromRgbF(r, g, b, a);
}

}  // namespace

PageOrder::PageOrder() = default;
PageOrder::~PageOrder() = default;

PageOrder* PageOrder::shared() {
    static kit::Ref<PageOrder> panel;
    if (!panel) {
        panel = kit::make<PageOrder>();
        panel->loadNib();
    }
    return panel.get();
}

void PageOrder::loadNib() {
    // Both shared and the modal run call this, so a second call must not build the panel again.
    if (window_) return;
    window_ = kit::make<kit::Panel>(kit::Rect(300, 300, kPanelWidth, 420), kit::localized("Pellum", "Page Order"));
    window_->setDelegate(this);
    controls_ = new QWidget(window_->widget());
    auto* column = new QVBoxLayout(controls_);
    scroll_ = new QScrollArea(controls_);
    scroll_->setObjectName("pageScroll");
    pageMatrix_ = new Nifty2DMatrix(1, kColumns, QSize(104, 104));
    pageMatrix_->setObjectName("pageMatrix");
    pageMatrix_->setIntercellSpacing(QSize(4, 4));
    // Thumbnails slide by default and move without a modifier key.
    pageMatrix_->setShiftCells(true);
    pageMatrix_->setDoesntNeedControl(true);
    pageMatrix_->placeIn(scroll_);
    column->addWidget(scroll_, 1);
    auto* choice = new QHBoxLayout();
    slide_ = new QRadioButton(QString::fromStdString(kit::localized("Pellum", "Slide")), controls_);
    swap_ = new QRadioButton(QString::fromStdString(kit::localized("Pellum", "Swap")), controls_);
    slide_->setChecked(true);
    auto* group = new QButtonGroup(controls_);
    // The button ids arrive in changeSwapOrSlide as its tag, so Slide has to keep 1.
    group->addButton(slide_, 1);
    group->addButton(swap_, 0);
    QObject::connect(group, &QButtonGroup::idClicked, [this](int id) { changeSwapOrSlide(id); });
    choice->addWidget(slide_);
    choice->addWidget(swap_);
    choice->addStretch();
    column->addLayout(choice);
    auto* buttons = new QHBoxLayout();
    revertButton_ = new QPushButton(QString::fromStdString(kit::localized("Pellum", "Revert")), controls_);
    okButton_ = new QPushButton(QString::fromStdString(kit::localized("tamberLib", "OK")), controls_);
    okButton_->setDefault(true);
    QObject::connect(okButton_, &QPushButton::clicked, [this] { ok(nullptr); });
    QObject::connect(revertButton_, &QPushButton::clicked, [this] { revert(nullptr); });
    buttons->addStretch();
    buttons->addWidget(revertButton_);
    buttons->addWidget(okButton_);
    column->addLayout(buttons);
    controls_->setGeometry(0, 0, kPanelWidth, 420);
    controls_->show();
}

// Holds the width at what the window has and lets only the height change. With a content width of
// 364, a request for 500 by 150 becomes 364 by 200.
std::optional<kit::Size> PageOrder::windowWillResizeToSize(kit::Window* window, kit::Size size) {
    const float width = window ? window->contentSize().width : size.width;
    return kit::Size{width, std::max(kMinimumHeight, size.height)};
}

void PageOrder::windowDidResize(kit::Window* window) {
    if (controls_ && window) controls_->resize(int(window->contentSize().width), int(window->contentSize().height));
}

void PageOrder::changeSwapOrSlide(int tag) {
    if (pageMatrix_) pageMatrix_->setShiftCells(tag == 1);
}

void PageOrder::prepareMatrixFromList(const PageList& list) {
    shownList_ = list;
    const int n = int(list.size());
    // Rounds up to whole rows: 7 pages give (7 - 1) / 3 + 1 = 3. An empty list still gets one row,
    // made of fillers.
    const int rows = n > 0 ? (n - 1) / kColumns + 1 : 1;
    pageMatrix_->renewRowsColumns(rows, kColumns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const int at = r * kColumns + c;
            NiftyMatrix::Cell cell;
            if (at < n) {
                QImage thumbnail = getImageFromView(list[std::size_t(at)].get());
                {
                    // Each page cell is bordered.
                    QPainter frame(&thumbnail);
                    frame.setPen(QColor(85, 85, 85));
                    frame.drawRect(0, 0, thumbnail.width() - 1, thumbnail.height() - 1);
                }
                // The frame's painter ended with its block, so nothing is painting on the image
                // when it is converted.
                cell.image = QPixmap::fromImage(thumbnail);
                cell.enabled = true;
                cell.tag = at;
            } else {
                // Fillers after the last page carry no page.
                cell.enabled = false;
                cell.tag = -1;
            }
            pageMatrix_->putCell(r, c, std::move(cell));
        }
    // With two pages sliding and swapping give the same result, so the choice opens from three
    // pages on.
    const bool choice = n > 2;
    slide_->setEnabled(choice);
    swap_->setEnabled(choice);
    pageMatrix_->sizeToCells();
    pageMatrix_->update();
}

void PageOrder::reorderList(PageList& list) const {
    const int n = int(shownList_.size());
    if (n == 0 || !pageMatrix_) return;
    const int rows = (n - 1) / kColumns + 1;
    PageList ordered;
    for (int r = 0; r < rows; ++r) {
        // The last row is read only as far as it was filled: 7 pages give (7 - 1) % 3 + 1 = 1
        // column there, while 6 pages give 3.
        const int columns = r == rows - 1 ? (n - 1) % kColumns + 1 : kColumns;
        for (int c = 0; c < columns; ++c) {
            const NiftyMatrix::Cell* cell = pageMatrix_->cellAt(r, c);
            // Fillers have the tag -1, and any tag outside shownList_ must not be used as an index
            // into it.
            if (!cell || cell->tag < 0 || cell->tag >= n) continue;
            GraphicViewVellix* page = shownList_[std::size_t(cell->tag)].get();
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == page; });
            // A page that has left the list since the grid was filled is skipped, not put back.
            if (it == list.end()) continue;
            // Erasing invalidates the iterator and drops the list's reference, so the page is held
            // here until it is in the new list. Taking it out also means no entry is placed twice.
            kit::Ref<GraphicViewVellix> keep = *it;
            list.erase(it);
            ordered.push_back(keep);
        }
    }
    // Pages the grid does not show keep their order after the others.
    ordered.insert(ordered.end(), list.begin(), list.end());
    list = std::move(ordered);
}

void PageOrder::freeImagesInMatrix() {
    if (!pageMatrix_) return;
    for (int r = 0; r < pageMatrix_->numberOfRows(); ++r)
        for (int c = 0; c < pageMatrix_->numberOfColumns(); ++c)
            if (NiftyMatrix::Cell* cell = pageMatrix_->cellAt(r, c)) cell->image = QPixmap();
}

bool PageOrder::runModalForViewListAndDocument(const PageList& list, DocumentVellix* document) {
    if (!document || list.empty()) return false;
    loadNib();
    document_ = document;
    prepareMatrixFromList(list);
    window_->display();
    const int result = kit::Application::shared().runModalForWindow(window_.get());
    bool confirmed = false;
    // Taken from the document after the modal loop, so the new order is built from the pages it
    // has now and can be compared with them below.
    PageList pages = document->pageList();
    if (result == kit::Application::RunStopped) reorderList(pages);
    // OK with the order as it was changes nothing and records nothing.
    if (result == kit::Application::RunStopped && pages != document->pageList()) {
        kit::Ref<PageReorderChange> change = kit::make<PageReorderChange>();
        change->initDocument(document);
        change->startChange();
        document->setPageList(pages);
        change->endChange();
        confirmed = true;
    }
    freeImagesInMatrix();
    // The shared panel lives on after the run; without this its list would keep pages alive that
    // the document has since given up.
    shownList_.clear();
    document_ = nullptr;
    window_->orderOut();
    return confirmed;
}

// ---- Thumbnails -------------------------------------------------------------------------------

QImage PageOrder::getImageFromViewWidthHeight(GraphicViewTamberDesign* page, float a, float b) {
    // Written as negated comparisons so that a NaN size is turned away along with zero and
    // negative ones.
    if (!page || !(a > 0) || !(b > 0)) return {};
    const kit::Rect bounds = page->bounds();
    const double W = bounds.size.width, H = bounds.size.height;
    if (!(W > 0) || !(H > 0)) return {};
    // s is page units per pixel, k how many times too tall the scaled page is. For a 100 by 100
    // thumbnail, an 800 by 600 page gets s = 8 and becomes 100 by 75; 600 by 800 also gets s = 8
    // and becomes 75 by 100. A 200 by 600 page gets s = 2 and k = 3: it is drawn 100 by 300 and
    // cut to 100 rows.
    double s = 1, k = 1;
    if (H <= W) {
        s = W / a;
    } else if (H > 2 * W) {
        s = W / a;
        k = (H / s) / b;
    } else {
        s = H / b;
    }
    // A very flat page could round down to no rows, so each side is at least one pixel: 5000 by 20
    // at s = 50 gives 100 by 1.
    const int w = std::max(1, int(std::floor(W / s))), h = std::max(1, int(std::floor(H / s)));
    // A very tall page shows the part of height h / k at its top.
    const int shown = k != 1 ? std::max(1, int(std::floor(h / k))) : h;
    const QColor background = qtColor(page->bgColor());
    // The page drawn at the thumbnail's scale, without the embedded graphics block.
    QImage whole(w, h, QImage::Format_ARGB32_Premultiplied);
    whole.fill(background);
    // This switch is static and so applies to every page, not just this one; it has to be turned
    // off again once the drawing is done.
    GraphicViewTamberDesign::setShouldNotEmbed(true);
    {
        kit::PainterContext ctx(&whole, 1.0 / s);
        page->drawPageInto(&ctx, bounds, false);
        // Drawing must be finished before the image is read as the source of the thumbnail below.
        ctx.end();
    }
    GraphicViewTamberDesign::setShouldNotEmbed(false);
    QImage thumbnail(w, shown, QImage::Format_RGB32);
    thumbnail.fill(background);
    QPainter painter(&thumbnail);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Image rows run from the top of the page.
    painter.drawImage(QPoint(0, 0), whole, QRect(0, 0, w, shown));
    painter.end();
    return thumbnail;
}

}  // namespace pellum
