/*
 * Adds page and selection controls to the scroller strip and keeps them in step with the document.
 * A click or a typed number becomes a call on the document, which is looked up through the view's
 * window at each use, and updateButtons copies its page count and current page back into the
 * controls. Without a document they show page 1 of 1. After an action the keyboard goes back to
 * the canvas.
 */
#include "app/ZoomMultiPageAccessory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "app/DocumentVellix.h"
#include "app/DataWellProvider.h"
#include "canvas/TiledScrollView.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(ZoomMultiPageAccessory, ZoomScrollerAccessory, 0)

namespace {

// Each value takes the first "%d" still left, so the order of the arguments is the order in the
// text. With 8 and 3 the page question reads "There is no page 8 - add or duplicate 3 extra
// pages?". Placeholders missing from a translation are passed over.
std::string fill(std::string format, int a, int b) {
    for (int v : {a, b})
        if (auto at = format.find("%d"); at != std::string::npos) format.replace(at, 2, std::to_string(v));
    return format;
}

}  // namespace

ZoomMultiPageAccessory::ZoomMultiPageAccessory() = default;
ZoomMultiPageAccessory::~ZoomMultiPageAccessory() = default;

kit::Ref<ZoomScrollerAccessory> ZoomMultiPageAccessory::newForView(TiledScrollView* view) {
    auto a = kit::make<ZoomMultiPageAccessory>();
    a->getStuffFor(view);
    return kit::Ref<ZoomScrollerAccessory>(a.get());
}

void ZoomMultiPageAccessory::getStuffFor(TiledScrollView* view) {
    // The base class goes first, because its strip, layout and view are used from here on.
    ZoomScrollerAccessory::getStuffFor(view);
    QWidget* s = strip();
    QHBoxLayout* row = stripLayout();
    // Each call appends to the row, so the order of the calls is the order on the strip. Without
    // focus, a click does not take the keyboard from the page. The strip is the parent and deletes
    // the buttons.
    auto button = [&](const char* name, Qt::ArrowType arrow) {
        auto* b = new QToolButton(s);
        b->setObjectName(name);
        b->setArrowType(arrow);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        return b;
    };
    previous_ = button("previousPage", Qt::LeftArrow);
    pageNumberField_ = new QLineEdit(s);
    pageNumberField_->setObjectName("pageNumberField");
    pageNumberField_->setFixedWidth(36);
    // Out of the Tab chain: Tab stays a key of the page.
    pageNumberField_->setFocusPolicy(Qt::ClickFocus);
    pageNumberField_->setAlignment(Qt::AlignRight);
    row->addWidget(pageNumberField_);
    totalPagesField_ = new QLabel(s);
    totalPagesField_->setObjectName("totalPagesField");
    row->addWidget(totalPagesField_);
    next_ = button("nextPage", Qt::RightArrow);
    graphicNameField_ = new QLineEdit(s);
    graphicNameField_->setObjectName("graphicNameField");
    graphicNameField_->setReadOnly(true);
    graphicNameField_->setFocusPolicy(Qt::NoFocus);
    // The stretch of 1 gives the name field the spare width of the strip.
    row->addWidget(graphicNameField_, 1);
    QToolButton* selectPrevButton = button("selectPrev", Qt::UpArrow);
    QToolButton* selectNextButton = button("selectNext", Qt::DownArrow);
    // Without a provider there is no export well, hence the tests of dataWell_ elsewhere. The well
    // gets a function instead of a pointer, so the document is looked up when it is needed.
    if (DataWellProvider* wells = DataWellProvider::shared()) {
        dataWell_ = wells->makeExportWell(s, [this] { return document(); });
        row->addWidget(dataWell_->formatPopup());
        row->addWidget(dataWell_->wellWidget());
    }
    QObject::connect(previous_, &QToolButton::clicked, [this] { decrementPage(nullptr); });
    QObject::connect(next_, &QToolButton::clicked, [this] { incrementPage(nullptr); });
    QObject::connect(selectPrevButton, &QToolButton::clicked, [this] { selectPrev(nullptr); });
    QObject::connect(selectNextButton, &QToolButton::clicked, [this] { selectNext(nullptr); });
    // Return goes to the page; leaving the field otherwise (Tab) does not.
    QObject::connect(pageNumberField_, &QLineEdit::returnPressed, [this] { goDirectlyToPage(nullptr); });
    if (dataWell_) dataWell_->attachList();
    updateButtons();
}

void ZoomMultiPageAccessory::attachList() {
    ZoomScrollerAccessory::attachList();
    if (dataWell_) dataWell_->attachList();
}

// Null when the view, its window or a delegate of the right class is missing; callers then count
// one page.
DocumentVellix* ZoomMultiPageAccessory::document() const {
    kit::Window* w = view() ? view()->window() : nullptr;
    return w ? dynamic_cast<DocumentVellix*>(w->delegate()) : nullptr;
}

void ZoomMultiPageAccessory::updateButtons() {
    DocumentVellix* d = document();
    // On page 1 of 3 this turns the previous button off and the next button on, and the label
    // reads "of 3".
    const int count = d ? d->numberPages() : 1, current = d ? d->currentPageNumber() : 1;
    if (previous_) previous_->setEnabled(current > 1);
    if (next_) next_->setEnabled(current < count);
    if (totalPagesField_) totalPagesField_->setText(QString::fromStdString(kit::localized("Pellum", "of") + " " + std::to_string(count)));
    updatePageNumber(current);
}

void ZoomMultiPageAccessory::updatePageNumber(int n) {
    if (!pageNumberField_) return;
    pageNumberField_->setText(QString::number(n));
    // Paints at once instead of waiting for the event loop, so the new number is visible before a
    // page change that takes time.
    pageNumberField_->repaint();
}

int ZoomMultiPageAccessory::validatedPageNumber(int n) const {
    DocumentVellix* d = document();
    const int count = d ? d->numberPages() : 1;
    // The inner max keeps the upper bound from falling below 1, for which std::clamp is undefined.
    // With 5 pages, 0 gives 1 and 9 gives 5.
    return std::clamp(n, 1, std::max(1, count));
}

void ZoomMultiPageAccessory::decrementPage(kit::Object* sender) {
    (void)sender;
    // Text that is not a number reads as 0, so the field then shows 1. The number changes before
    // the document is asked to turn the page.
    updatePageNumber(std::max(pageNumberField_->text().toInt() - 1, 1));
    if (DocumentVellix* d = document()) d->previousPage(nullptr);
    makeCanvasFirstResponder();
}

void ZoomMultiPageAccessory::incrementPage(kit::Object* sender) {
    (void)sender;
    DocumentVellix* d = document();
    const int count = d ? d->numberPages() : 1, shown = pageNumberField_->text().toInt();
    // Stops at the last page: with 5 pages, 4 becomes 5 and 5 stays.
    updatePageNumber(shown < count ? shown + 1 : count);
    if (d) d->nextPage(nullptr);
    makeCanvasFirstResponder();
}

void ZoomMultiPageAccessory::goDirectlyToPage(kit::Object* sender) {
    (void)sender;
    DocumentVellix* d = document();
    if (!d) return;
    bool ok = false;
    // Read as 64 bits and limited before it is narrowed to int: 250000 becomes 100000, while 0,
    // negative numbers and text without a number go to page 1.
    long long typed = pageNumberField_->text().trimmed().toLongLong(&ok);
    // A number too large for a page count is refused like a missing page beyond the last.
    const int n = int(std::clamp<long long>(ok ? typed : 1, 1, 100000));
    const int c = d->numberPages();
    if (n <= c) {
        d->setCurrentPageNumber(n);
        updateButtons();
    } else {
        const std::string message =
            fill(kit::localized("Pellum", "There is no page %d - add or duplicate %d extra pages?"), n, n - c);
        const int answer = kit::runAlert(kit::localized("Pellum", "Page Range"), message, kit::localized("Pellum", "Add"),
                                         kit::localized("Pellum", "Duplicate"), kit::localized("tamberLib", "Cancel"));
        // Adds or copies just as many pages as are missing: page 8 of 5 asks for 3. Cancel changes
        // nothing.
        if (answer == kit::AlertDefaultReturn) d->addPages(n - c);
        else if (answer == kit::AlertAlternateReturn) d->duplicatePages(n - c);
        // Also after Cancel, so that the refused number in the field gives way to the current
        // page.
        updateButtons();
    }
    makeCanvasFirstResponder();
}

void ZoomMultiPageAccessory::setSelectedGraphicName(const std::string& name) {
    if (graphicNameField_) graphicNameField_->setText(QString::fromStdString(name));
}

void ZoomMultiPageAccessory::selectNext(kit::Object* sender) {
    (void)sender;
    // Without a canvas nothing is selected.
    if (GraphicViewTamberDesign* c = canvas()) c->selectNext(nullptr);
    makeCanvasFirstResponder();
}

void ZoomMultiPageAccessory::selectPrev(kit::Object* sender) {
    (void)sender;
    if (GraphicViewTamberDesign* c = canvas()) c->selectPrev(nullptr);
    makeCanvasFirstResponder();
}

}  // namespace pellum
