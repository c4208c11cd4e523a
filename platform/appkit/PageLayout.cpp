/*
 * Builds the page-layout dialog once and moves values between it and a PageSetup.
 * runModalWithSetup fills the controls, runs the dialog or the test hook, and writes back only on
 * OK. Setups hold points, while the margin cells hold text in the units picked, so each transfer
 * goes through factorForUnits. The paper size is kept in customPaper rather than in the pop-up, so
 * sizes that match no entry survive a round trip.
 */
#include "platform/appkit/PageLayout.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/foundation/Localized.h"

namespace kit {

namespace {

QString text(const char* key) { return QString::fromStdString(localized("tamberLib", key)); }

// The order here is the order of the pop-up; "Other" is appended after these, and readPrintInfo
// relies on it being last.
const QPageSize::PageSizeId papers[] = {QPageSize::Letter, QPageSize::Legal,  QPageSize::A4,
                                         QPageSize::A3,     QPageSize::A5,     QPageSize::B5,
                                         QPageSize::Tabloid, QPageSize::Executive};

// A margin or size as a cell shows it.
QString cellText(float v) { return QString::number(double(v), 'g', 6); }

float cellValue(const QLineEdit* cell) {
    bool ok = false;
    // Text set by code does not pass the cell's validator, so the range is enforced here too: "-3"
    // gives 0, "1e7" gives 100000, and empty or non-numeric text gives 0.
    double v = cell->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return 0;
    return float(std::clamp(v, 0.0, 1e5));
}

}  // namespace

struct PageLayout::Impl {
    // Owns the widgets below through Qt parenting; the other pointers are only shortcuts to them.
    std::unique_ptr<QDialog> dialog;
    QComboBox* paper = nullptr;
    QComboBox* units = nullptr;
    QRadioButton* portrait = nullptr;
    QRadioButton* landscape = nullptr;
    QLineEdit* cells[4] = {};
    QVBoxLayout* column = nullptr;
    QWidget* accessory = nullptr;
    // The units in which the cells' text is written now; it trails the pop-up until the change is
    // handled.
    int shownUnits = 0;
    // The paper in points, as last read, picked or turned.
    Size customPaper{612, 792};
};

std::function<int(PageLayout&)>& PageLayout::modalHookForTesting() {
    static std::function<int(PageLayout&)> hook;
    return hook;
}

PageLayout::PageLayout() : d(std::make_unique<Impl>()) {
    d->dialog = std::make_unique<QDialog>();
    d->dialog->setWindowTitle(text("Page Layout"));
    d->dialog->setModal(true);
    d->column = new QVBoxLayout(d->dialog.get());
    auto* form = new QFormLayout;
    d->paper = new QComboBox;
    for (QPageSize::PageSizeId id : papers) d->paper->addItem(QPageSize::name(id), int(id));
    d->paper->addItem(text("Other"), -1);
    form->addRow(text("Paper"), d->paper);
    auto* orientation = new QWidget;
    auto* row = new QHBoxLayout(orientation);
    row->setContentsMargins(0, 0, 0, 0);
    d->portrait = new QRadioButton(text("Portrait"));
    d->landscape = new QRadioButton(text("Landscape"));
    row->addWidget(d->portrait);
    row->addWidget(d->landscape);
    row->addStretch();
    form->addRow(text("Orientation"), orientation);
    d->units = new QComboBox;
    d->units->setObjectName(QStringLiteral("units"));
    d->units->setProperty("tag", int(UnitsTag));
    for (const char* u : {"Inches", "Centimeters", "Points", "Picas"}) d->units->addItem(text(u));
    form->addRow(text("Units"), d->units);
    d->column->addLayout(form);
    auto* margins = new QGridLayout;
    const char* names[4] = {"Left", "Right", "Top", "Bottom"};
    for (int i = 0; i < 4; ++i) {
        d->cells[i] = new QLineEdit;
        d->cells[i]->setObjectName(QString::fromLatin1(names[i]));
        // The tags run from 3 to 6 in the order of names, and marginCell turns a tag back into an
        // index by subtraction.
        d->cells[i]->setProperty("tag", LeftMarginTag + i);
        d->cells[i]->setValidator(new QDoubleValidator(0, 1e5, 4, d->cells[i]));
        d->cells[i]->setMaximumWidth(80);
        // Two label and cell pairs per row: i = 3 puts the label at row 1, column 2 and the cell
        // at column 3.
        margins->addWidget(new QLabel(text(names[i])), i / 2, (i % 2) * 2);
        margins->addWidget(d->cells[i], i / 2, (i % 2) * 2 + 1);
    }
    auto* marginBox = new QWidget;
    auto* marginColumn = new QVBoxLayout(marginBox);
    marginColumn->setContentsMargins(0, 0, 0, 0);
    marginColumn->addWidget(new QLabel(text("Margins")));
    marginColumn->addLayout(margins);
    d->column->addWidget(marginBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    d->column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d->dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d->dialog.get(), &QDialog::reject);
    // Connected after the entries are added, so filling the pop-up converts nothing. The signal
    // carries just the new index, so the previous one comes from shownUnits.
    QObject::connect(d->units, qOverload<int>(&QComboBox::currentIndexChanged), [this](int index) {
        int previous = d->shownUnits;
        d->shownUnits = index;
        if (index != previous) pickedUnits(previous, index);
    });
    // Changing the orientation turns the paper.
    QObject::connect(d->landscape, &QRadioButton::toggled, [this](bool) {
        // Either radio button toggles landscape, so this one connection covers both directions:
        // 612 x 792 becomes 792 x 612 when landscape goes on.
        Size s = d->customPaper;
        bool wide = s.width > s.height;
        if (wide != d->landscape->isChecked()) d->customPaper = Size(s.height, s.width);
    });
    // activated fires for the user's choice but not for setCurrentIndex, so readPrintInfo can
    // select an entry without replacing the exact paper size by the nominal one.
    QObject::connect(d->paper, qOverload<int>(&QComboBox::activated), [this](int index) {
        int id = d->paper->itemData(index).toInt();
        // "Other" carries -1 and keeps the paper as it is.
        if (id < 0) return;
        QSizeF pts = QPageSize(QPageSize::PageSizeId(id)).size(QPageSize::Point);
        Size s(float(pts.width()), float(pts.height()));
        d->customPaper = d->landscape->isChecked() ? Size(s.height, s.width) : s;
    });
}

PageLayout::~PageLayout() = default;

QDialog* PageLayout::dialog() const { return d->dialog.get(); }
QComboBox* PageLayout::unitsPopUp() const { return d->units; }
QComboBox* PageLayout::paperPopUp() const { return d->paper; }
QRadioButton* PageLayout::landscapeButton() const { return d->landscape; }
QRadioButton* PageLayout::portraitButton() const { return d->portrait; }

QLineEdit* PageLayout::marginCell(int tag) const {
    if (tag < LeftMarginTag || tag > BottomMarginTag) return nullptr;
    return d->cells[tag - LeftMarginTag];
}

void PageLayout::setAccessoryView(QWidget* view) {
    if (d->accessory) d->accessory->deleteLater();
    d->accessory = view;
    // The button box is the last item of the column, so the accessory goes in just above it.
    if (view) d->column->insertWidget(d->column->count() - 1, view);
}

void PageLayout::ok() { d->dialog->accept(); }
void PageLayout::cancel() { d->dialog->reject(); }

// Multiply points by the factor to get units, divide units by it to get points: 72 points are 1
// inch or 6 picas. An index outside the pop-up gives 0, which callers must test before dividing.
float PageLayout::factorForUnits(int index) {
    switch (index) {
        case 0: return 1.0f / 72;
        case 1: return 1.0f / 28.346457f;
        case 2: return 1.0f;
        case 3: return 1.0f / 12;
        default: return 0;
    }
}

int PageLayout::currentUnits() const { return d->units->currentIndex(); }

void PageLayout::setPopupTitle(int index) {
    if (index < 0 || index >= d->units->count()) return;
    // Selects the units without converting the cells; with the signal blocked, shownUnits has to
    // be updated by hand.
    QSignalBlocker block(d->units);
    d->units->setCurrentIndex(index);
    d->shownUnits = index;
}

void PageLayout::convertOldFactorNewFactor(float* oldFactor, float* newFactor) const {
    if (oldFactor) *oldFactor = factorForUnits(d->shownUnits);
    if (newFactor) *newFactor = factorForUnits(d->units->currentIndex());
}

void PageLayout::pickedUnits(int previous, int index) {
    float from = factorForUnits(previous), to = factorForUnits(index);
    if (from == 0) return;
    // Through points and on to the new units: 1 inch to points is 1 * 1 / (1/72) = 72.
    for (QLineEdit* c : d->cells) c->setText(cellText(cellValue(c) * to / from));
}

void PageLayout::readPrintInfo(const PageSetup& setup) {
    d->customPaper = setup.paperSize;
    // Keeps the toggled handler from turning the paper size just stored.
    QSignalBlocker block(d->landscape);
    d->landscape->setChecked(setup.landscape);
    // Qt does not let the checked button of an exclusive pair be unchecked directly; checking
    // portrait is what clears landscape.
    d->portrait->setChecked(!setup.landscape);
    // The paper entry whose size matches, either way round; "Other" otherwise.
    int match = d->paper->count() - 1;
    for (int i = 0; i < d->paper->count() - 1; ++i) {
        QSizeF pts = QPageSize(QPageSize::PageSizeId(d->paper->itemData(i).toInt())).size(QPageSize::Point);
        // The tolerance absorbs rounding: a setup of 595.28 x 841.89 still matches A4 at 595 x
        // 842.
        auto near = [](double a, float b) { return std::fabs(a - double(b)) < 1.5; };
        if ((near(pts.width(), setup.paperSize.width) && near(pts.height(), setup.paperSize.height)) ||
            (near(pts.width(), setup.paperSize.height) && near(pts.height(), setup.paperSize.width))) {
            match = i;
            break;
        }
    }
    d->paper->setCurrentIndex(match);
    float f = factorForUnits(currentUnits());
    const float margins[4] = {setup.leftMargin, setup.rightMargin, setup.topMargin, setup.bottomMargin};
    for (int i = 0; i < 4; ++i) d->cells[i]->setText(cellText(margins[i] * f));
}

void PageLayout::writePrintInfo(PageSetup& setup) {
    setup.landscape = d->landscape->isChecked();
    Size s = d->customPaper;
    // The orientation button decides; a size that disagrees with it is turned before it is stored.
    if ((s.width > s.height) != setup.landscape) s = Size(s.height, s.width);
    setup.paperSize = s;
    float f = factorForUnits(currentUnits());
    if (f == 0) return;  // margins unchanged
    float* margins[4] = {&setup.leftMargin, &setup.rightMargin, &setup.topMargin, &setup.bottomMargin};
    for (int i = 0; i < 4; ++i) *margins[i] = cellValue(d->cells[i]) / f;
}

int PageLayout::runModalWithSetup(PageSetup& setup) {
    readPrintInfo(setup);
    int result;
    // Both ways of running see a filled panel, and on Cancel the setup stays unchanged.
    if (auto& hook = modalHookForTesting()) result = hook(*this);
    else result = d->dialog->exec() == QDialog::Accepted ? OK : Cancel;
    if (result == OK) writePrintInfo(setup);
    return result;
}

}  // namespace kit
