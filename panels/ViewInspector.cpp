/*
 * Shows and edits the settings of a page: its title and color, its grid and the opacity of its
 * background image. Values flow in through loadInspectorIn, which fills the controls from a
 * canvas, and out through the change methods, which set them on the canvas inside a ChangeBracket.
 * For each color the well holds the value that is applied, while the gray slider and gray buttons
 * write to it and are set from it. makeLayout has to run before finalInit and the rest, which use
 * its widgets.
 */
#include "panels/ViewInspector.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "app/AppTamberDesign.h"
#include "canvas/changes/GridChange.h"
#include "canvas/changes/ViewColorChange.h"
#include "canvas/changes/ViewNameChange.h"
#include "model/BackgroundImageAttributes.h"
#include "model/DefaultsAccess.h"
#include "panels/BackgroundOpacityChange.h"
#include "panels/FieldFormat.h"
#include "panels/PaneWidgets.h"
#include "platform/appkit/ColorWell.h"

namespace pellum {

KIT_DEFINE_CLASS(ViewInspector, InspectorGV, 0)

float sliderLevel(const QSlider* s) { return s ? static_cast<float>(s->value()) / 1000.0f : 0; }

// The counterpart of sliderLevel: a level of 0.5 is position 500, and one third rounds to 333.
// Signals are blocked because valueChanged would otherwise run the change methods, and merely
// showing a page would record a change to it.
void setSliderLevel(QSlider* s, float level) {
    if (!s) return;
    QSignalBlocker quiet(s);
    s->setValue(static_cast<int>(std::lround(level * 1000)));
}

namespace {

QSlider* makeLevelSlider(QBoxLayout* into, const char* title) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(paneText(title)));
    auto* s = new QSlider(Qt::Horizontal);
    // The range has to match the factor of 1000 in sliderLevel and setSliderLevel, so that the
    // full travel covers levels 0 to 1.
    s->setRange(0, 1000);
    s->setAccessibleName(paneText(title));
    row->addWidget(s, 1);
    into->addLayout(row);
    return s;
}

}  // namespace

// Creates the widgets from top to bottom and then connects them. The connections use view as their
// context, so Qt drops them when the view is destroyed. The color wells get their actions later,
// in finalInit.
QWidget* ViewInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("ViewInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(3);
    pageTitleField_ = makeNumberField(column, "Page Title", {}, 170);

    QBoxLayout* page = nullptr;
    makeGroup(column, "Page Color", &page);
    auto* wellRow = new QHBoxLayout;
    page->addLayout(wellRow);
    bgColorWell_ = new kit::ColorWell;
    bgColorWell_->setAccessibleName(paneText("Page Color"));
    wellRow->addWidget(bgColorWell_);
    bgGrayMatrix_ = makeGrayMatrix(view, wellRow);
    bgGraySlider_ = makeLevelSlider(page, "Gray");

    QBoxLayout* grid = nullptr;
    makeGroup(column, "Grid", &grid);
    auto* switches = new QHBoxLayout;
    grid->addLayout(switches);
    gridVisibleSwitch_ = makeSwitch(switches, "Show Grid");
    gridSnapSwitch_ = makeSwitch(switches, "Snap to Grid");
    auto* spacing = new QHBoxLayout;
    grid->addLayout(spacing);
    gridSizeField_ = makeNumberField(spacing, "Spacing", unitName(), 56);
    decrease_ = new QPushButton("-");
    increase_ = new QPushButton("+");
    decrease_->setAccessibleName(paneText("Smaller Grid"));
    increase_->setAccessibleName(paneText("Larger Grid"));
    for (QPushButton* b : {decrease_, increase_}) {
        b->setFixedWidth(26);
        spacing->addWidget(b);
    }
    auto* gridWellRow = new QHBoxLayout;
    grid->addLayout(gridWellRow);
    gridWellRow->addWidget(new QLabel(paneText("Grid Color")));
    gridColorWell_ = new kit::ColorWell;
    gridColorWell_->setAccessibleName(paneText("Grid Color"));
    gridWellRow->addWidget(gridColorWell_);
    gridWellRow->addStretch(1);
    gridGraySlider_ = makeLevelSlider(grid, "Gray");

    dissolveSlider_ = makeLevelSlider(column, "Background Opacity");
    loadBackground_ = new QPushButton(paneText("Background Image..."));
    column->addWidget(loadBackground_);
    column->addStretch(1);
    QObject::connect(loadBackground_, &QPushButton::clicked, view, [this] { loadTemplateImage(); });

    // The text fields apply on Return, so a half-typed title or spacing does not reach the page
    // from here.
    QObject::connect(pageTitleField_, &QLineEdit::returnPressed, view,
                     [this] { changePageTitle(); });
    QObject::connect(gridSnapSwitch_, &QCheckBox::clicked, view, [this] { changeSnapTo(); });
    QObject::connect(gridVisibleSwitch_, &QCheckBox::clicked, view,
                     [this] { changeGridVisibleTo(); });
    QObject::connect(gridSizeField_, &QLineEdit::returnPressed, view,
                     [this] { changeGridSpacing(); });
    QObject::connect(increase_, &QPushButton::clicked, view, [this] { increaseGrid(); });
    QObject::connect(decrease_, &QPushButton::clicked, view, [this] { decreaseGrid(); });
    // Only a click on a gray button arrives here; checking one from code to match the well does
    // not, so the two cannot call each other in a circle.
    QObject::connect(bgGrayMatrix_, &QButtonGroup::idClicked, view,
                     [this](int) { changeBgGrayWithMatrix(); });
    // A slider applies when let go or clicked; while dragged only the well follows.
    QObject::connect(gridGraySlider_, &QSlider::valueChanged, view,
                     [this](int) { changeGridGray(gridGraySlider_->isSliderDown()); });
    // Letting go does not change the value, so valueChanged is not sent again. Without this
    // connection a drag would end with the new gray in the well but not on the page.
    QObject::connect(gridGraySlider_, &QSlider::sliderReleased, view,
                     [this] { changeGridGray(false); });
    // While the handle is held only the well is recolored, which keeps one drag from recording a
    // change for each position passed.
    QObject::connect(bgGraySlider_, &QSlider::valueChanged, view, [this](int) {
        if (bgGraySlider_->isSliderDown())
            bgColorWell_->setColor(
                kit::Color::colorWithCalibratedWhite(sliderLevel(bgGraySlider_)).get());
        else
            changeBgGray();
    });
    QObject::connect(bgGraySlider_, &QSlider::sliderReleased, view, [this] { changeBgGray(); });
    // The opacity applies when the slider is let go or clicked.
    QObject::connect(dissolveSlider_, &QSlider::valueChanged, view, [this](int) {
        if (!dissolveSlider_->isSliderDown()) changeDissolve();
    });
    QObject::connect(dissolveSlider_, &QSlider::sliderReleased, view, [this] { changeDissolve(); });
    return view;
}

// Needs the widgets of makeLayout. The opacity slider starts disabled and is enabled by
// loadInspectorIn when the page has a background image.
void ViewInspector::finalInit() {
    bgGrayMatrix_->setExclusive(true);
    // Three decimals: one would round a spacing in inches to the same text at every step.
    setFieldFormat(gridSizeField_, true, 3, 3);
    bgColorWell_->setAction([this](kit::ColorWell*) { changeBgColor(); });
    gridColorWell_->setAction([this](kit::ColorWell*) { changeGridColor(); });
    dissolveSlider_->setEnabled(false);
}

namespace {
// Gives null for a null view, for a view that is no BackgroundImageHost and for a host without an
// image, so callers need a single test.
DissolveAttributes* backgroundImageOf(GraphicView* view) {
    auto* host = dynamic_cast<BackgroundImageHost*>(view);
    return host ? host->backgroundImage() : nullptr;
}
}  // namespace

void ViewInspector::changeDissolve() {
    GraphicView* v = graphicView();
    DissolveAttributes* image = backgroundImageOf(v);
    if (!image) return;
    // Done before the change is made, so that whatever a field does on losing the focus is not
    // caught inside this bracket.
    if (QWidget* focus = dissolveSlider_->window()->focusWidget())
        focus->clearFocus();  // ends field editing
    // A change of its own, that gives the background image its opacity back on undo.
    auto change = kit::make<BackgroundOpacityChange>(v, dynamic_cast<BackgroundImageHost*>(v));
    {
        // The change is made before the new opacity is set, and the inner block closes the bracket
        // before cleanUpDirt runs. The level is also written to the defaults.
        ChangeBracket bracket(change.get());
        float opacity = sliderLevel(dissolveSlider_);
        TBWriteDefaultFloatValue("TIFFLockedPercent", opacity);
        image->setDissolve(opacity);
    }
    v->cleanUpDirt();
}

// Ignores the selection, because the pane describes the page itself. Without a canvas or a loaded
// view the controls keep their contents. setChecked and setText do not send clicked or
// returnPressed, so filling these controls does not edit the page.
void ViewInspector::loadInspectorIn(const GraphicList& slist, GraphicView* view) {
    (void)slist;
    if (!view || !isViewLoaded()) return;
    const auto& title = view->pageTitle();
    pageTitleField_->setText(title ? QString::fromStdString(*title) : QString());
    pageTitleField_->update();
    gridVisibleSwitch_->setChecked(view->gridIsVisible());
    gridSnapSwitch_->setChecked(view->gridIsEnabled());
    showFloat(gridSizeField_, fconvertToUnits(view->gridSpacingRegardless()));
    gridColorWell_->setColor(view->gridColor());
    // The well is set first, as the slider is worked out from its color. The null stands for the
    // gray buttons, which the grid does not have.
    setSliderAndMatrixWithColorWell(gridGraySlider_, nullptr, gridColorWell_);
    bgColorWell_->setColor(view->bgColor());
    setSliderAndMatrixWithColorWell(bgGraySlider_, bgGrayMatrix_, bgColorWell_);
    DissolveAttributes* image = backgroundImageOf(view);
    // Without an image the slider is disabled and keeps its former position, as there is no
    // opacity to show.
    dissolveSlider_->setEnabled(image != nullptr);
    if (image) setSliderLevel(dissolveSlider_, image->dissolve());
}

void ViewInspector::loadTemplateImage() {
    // The page chooses the picture.
    if (GraphicView* v = graphicView()) v->loadTemplateImage(nullptr);
}

void ViewInspector::changePageTitle() {
    GraphicView* v = graphicView();
    if (!v) return;
    auto change = kit::make<ViewNameChange>(v);
    ChangeBracket bracket(change.get());
    // An empty field means no title at all, which is different from a title of no characters;
    // loadInspectorIn shows a missing title as an empty field.
    std::optional<std::string> title;
    if (!pageTitleField_->text().isEmpty()) title = pageTitleField_->text().toStdString();
    v->setPageTitle(title);
}

void ViewInspector::changeSnapTo() {
    GraphicView* v = graphicView();
    if (!v) return;
    auto change = kit::make<GridChange>(v);
    {
        ChangeBracket bracket(change.get());
        v->setGridEnabled(gridSnapSwitch_->isChecked());
    }
    // The spacing is read back from the canvas after the bracket has closed, so the field shows
    // what the canvas now holds, and any unapplied typing is replaced.
    showFloat(gridSizeField_, fconvertToUnits(v->gridSpacingRegardless()));
}

void ViewInspector::changeGridVisibleTo() {
    GraphicView* v = graphicView();
    if (!v) return;
    auto change = kit::make<GridChange>(v);
    ChangeBracket bracket(change.get());
    v->setGridVisible(gridVisibleSwitch_->isChecked());
}

// The field is in the user's unit and the canvas in points, and the limit of 1 applies to the
// points. At 72 points to the inch, 0.01 inch is 0.72 points and is refused, and the field goes
// back to the canvas's spacing.
void ViewInspector::changeGridSpacing() {
    GraphicView* v = graphicView();
    if (!v) return;
    float units = fieldFloat(gridSizeField_);
    float points = fconvertToPoints(units);
    // A spacing that is no finite number, or none at all, is refused.
    if (!isTypedValueAcceptable(units) || !isTypedValueAcceptable(points) || points < 1) {
        showFloat(gridSizeField_, fconvertToUnits(v->gridSpacingRegardless()));
        return;
    }
    auto change = kit::make<GridChange>(v);
    ChangeBracket bracket(change.get());
    v->setGridSpacing(points);
}

// Takes points, unlike the field, and writes both the field and the canvas so that the two agree
// without a reload.
void ViewInspector::setGridTo(int points) {
    GraphicView* v = graphicView();
    if (!v) return;
    auto change = kit::make<GridChange>(v);
    ChangeBracket bracket(change.get());
    showFloat(gridSizeField_, convertToUnits(static_cast<float>(points)));
    v->setGridSpacing(static_cast<float>(points));
}

void ViewInspector::changeGridColor() {
    GraphicView* v = graphicView();
    if (!v) return;
    auto change = kit::make<GridChange>(v);
    ChangeBracket bracket(change.get());
    // Brings the slider into line with the well; the slider's signals have to stay quiet here, or
    // changeGridGray would start a second change.
    setSliderAndMatrixWithColorWell(gridGraySlider_, nullptr, gridColorWell_);
    v->setGridColor(gridColorWell_->color());
}

// The well follows every movement, but a dragging call stops before the canvas is touched, so a
// whole drag becomes a single change when the slider is let go.
void ViewInspector::changeGridGray(bool dragging) {
    kit::Ref<kit::Color> c = kit::Color::colorWithCalibratedWhite(sliderLevel(gridGraySlider_), 1);
    gridColorWell_->setColor(c.get());
    if (dragging) return;
    GraphicView* v = graphicView();
    if (!v) return;
    auto change = kit::make<GridChange>(v);
    ChangeBracket bracket(change.get());
    v->setGridColor(c.get());
}

void ViewInspector::changeBgColor() {
    GraphicView* v = graphicView();
    if (!v) return;
    auto change = kit::make<ViewColorChange>(v);
    ChangeBracket bracket(change.get());
    setSliderAndMatrixWithColorWell(bgGraySlider_, bgGrayMatrix_, bgColorWell_);
    v->setBgColor(bgColorWell_->color());
}

// Goes through the well: changeBgColor reads its color from there, so the well must be set before
// the call. That call also brings the gray buttons into line with the slider.
void ViewInspector::changeBgGray() {
    bgColorWell_->setColor(
        kit::Color::colorWithCalibratedWhite(sliderLevel(bgGraySlider_), 1).get());
    changeBgColor();
}

void ViewInspector::changeBgGrayWithMatrix() {
    int tag = selectedTag(bgGrayMatrix_);
    // A negative tag means that no gray button is selected, and the page color is left alone.
    if (tag < 0) return;
    // The tag counts thirds of full white, so tag 0 is black, tag 2 is about 0.667 and tag 3 is
    // white.
    bgColorWell_->setColor(
        kit::Color::colorWithCalibratedWhite(static_cast<float>(tag) / 3.0f, 1).get());
    changeBgColor();
}

// Uses the same thirds as changeBgGrayWithMatrix but moves the slider only: tag 1 puts it at 333,
// and neither the well nor the page changes.
void ViewInspector::setBgGraySliderValue() {
    int tag = selectedTag(bgGrayMatrix_);
    if (tag >= 0) setSliderLevel(bgGraySlider_, static_cast<float>(tag) / 3.0f);
}

int ViewInspector::nextGridSize(int spacing, bool up) {
    // Each row holds a spacing, the next smaller one and the next larger one. From 12 the grid
    // goes down to 9 or up to 14. The ends repeat themselves, so 1 stays at 1 going down and 255
    // stays at 255 going up.
    static const int table[][3] = {{1, 1, 2},     {2, 1, 4},      {4, 1, 6},       {6, 4, 8},
                                   {8, 6, 9},     {9, 8, 12},     {12, 9, 14},     {14, 12, 18},
                                   {18, 14, 24},  {24, 18, 28},   {28, 24, 36},    {36, 28, 72},
                                   {72, 36, 108}, {108, 72, 144}, {144, 108, 255}, {255, 144, 255}};
    for (const auto& row : table)
        if (row[0] == spacing) return up ? row[2] : row[1];
    // A spacing outside the table moves by one point until it meets a row: 10 goes up to 11, then
    // to 12, and from there to 14.
    return up ? spacing + 1 : spacing - 1;
}

// Starts from the number in the field, not from the canvas's spacing, so a value typed but not yet
// applied counts. Text that gives no acceptable number changes nothing.
void ViewInspector::findNextGridSizeGoing(bool up) {
    float units = fieldFloat(gridSizeField_);
    if (!isTypedValueAcceptable(units)) return;
    // The cast drops any fraction, since the table is searched by whole points; 12.7 points would
    // be looked up as 12.
    int points = static_cast<int>(convertToPoints(units));
    int next = nextGridSize(points, up);
    // Keeps the grid at one point or more: a field holding 0 would step down to -1, which becomes
    // 1 here.
    if (next < 1) next = 1;
    setGridTo(next);
}

}  // namespace pellum
