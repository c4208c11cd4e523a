/*
 * Builds the paragraph and date inspector panes and carries values both ways between their
 * controls and the selected graphics. Selecting a graphic fills the controls through
 * takeValuesFromVXG or loadInspectorIn; a click on a control runs a change method that reads the
 * control and applies its value to the selection. Colour and alignment edits go through
 * change-recording helpers, while date format and daily update go through performOnDates. Both
 * panes share changeTextAlignmentOf. The controls exist once makeLayout has run, so the methods
 * that fill them or read them into a graphic check isViewLoaded first.
 */
#include "panels/TextGraphicInspector.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/changes/SelectorChange.h"
#include "model/DateTextAttributes.h"
#include "panels/BoxGraphicInspector.h"
#include "panels/InspectorController.h"
#include "panels/PaneWidgets.h"
#include "platform/appkit/ColorWell.h"

namespace pellum {

KIT_DEFINE_CLASS(TextGraphicInspector, InspectorGV, 0)
KIT_DEFINE_CLASS(DateTextInspector, InspectorGV, 0)

namespace {

QButtonGroup* alignmentCells(QWidget* owner, QBoxLayout* into) {
    QBoxLayout* inner = nullptr;
    makeGroup(into, "Alignment", &inner);
    // The numbers are the cells' tags in the order of the titles, so Center is 2 and Right is 1.
    // These tags are passed unchanged to setTextAlignment.
    return makeMatrix(owner, inner, {0, 2, 1, 3}, {"Left", "Center", "Right", "Justified"});
}

}  // namespace

void changeTextAlignmentOf(InspectorGV* pane, int tag) {
    GraphicView* v = pane->graphicView();
    // A negative tag means that no alignment cell is selected.
    if (!v || tag < 0) return;
    Graphic* selected = v->selectedGraphic();
    // This kind of canvas applies the alignment itself, so no change object is made for it here.
    if (auto* page = dynamic_cast<GraphicViewTamberDesign*>(v)) {
        page->setTextAlignment(tag);
    } else {
        auto change =
            kit::make<SelectorChange>(v, "textAlignment", "setTextAlignment:", 1, "Text Alignment");
        // The bracket lasts until the end of this block and so has to be opened before the
        // graphics are altered.
        ChangeBracket bracket(change.get());
        v->graphicsPerformAndDraw([tag](Graphic& g) { g.setTextAlignment(tag); }, true);
        v->flushWindow();
    }
    // Reads the alignment back from the graphic, so the cells show what it now holds.
    if (selected) pane->takeValuesFromVXG(selected);
}

// ---- TextGraphicInspector ---------------------------------------------------------------------

QWidget* TextGraphicInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("TextGraphicInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    QBoxLayout* color = nullptr;
    makeGroup(column, "Text Color", &color);
    auto* row = new QHBoxLayout;
    color->addLayout(row);
    colorWell_ = new kit::ColorWell;
    colorWell_->setAccessibleName(paneText("Text Color"));
    row->addWidget(colorWell_);
    textGrayMatrix_ = makeGrayMatrix(view, row);
    alignmentMatrix_ = alignmentCells(view, column);
    overSampleSwitch_ = makeSwitch(column, "Anti-Alias");
    column->addStretch(1);
    colorWell_->setAction([this](kit::ColorWell*) { changeTheTextColor(); });
    // idClicked and clicked are emitted for clicks but not for setChecked, so filling the controls
    // from a graphic does not start an edit. Using view as context ends the connection when the
    // view is destroyed.
    QObject::connect(textGrayMatrix_, &QButtonGroup::idClicked, view,
                     [this](int) { changeTextGray(); });
    QObject::connect(alignmentMatrix_, &QButtonGroup::idClicked, view,
                     [this](int) { changeAlignment(); });
    QObject::connect(overSampleSwitch_, &QCheckBox::clicked, view,
                     [this](bool on) { changeUseOfOverSample(on); });
    return view;
}

void TextGraphicInspector::loadInspectorIn(const GraphicList& slist, GraphicView* view) {
    (void)slist;
    if (!view || !isViewLoaded()) return;
    // The canvas's text settings are those of its selected text.
    if (Graphic* g = view->selectedGraphic()) {
        colorWell_->setColor(g->textColor().get());
        // The grey cells are matched to the well's colour, so the well must be set first. The null
        // argument is the slider, which this pane does not have.
        setSliderAndMatrixWithColorWell(nullptr, textGrayMatrix_, colorWell_);
        selectCellWithTagInMatrix(g->textAlignment(), alignmentMatrix_);
    }
    if (!view->selectedGraphics().empty())
        overSampleSwitch_->setChecked(view->selectedGraphics().front()->overSample());
}

void TextGraphicInspector::takeValuesFromVXG(Graphic* g) {
    if (!g || !isViewLoaded()) return;
    selectCellWithTagInMatrix(g->textAlignment(), alignmentMatrix_);
    colorWell_->setColor(g->textColor().get());
    setSliderAndMatrixWithColorWell(nullptr, textGrayMatrix_, colorWell_);
    overSampleSwitch_->setChecked(g->overSample());
}

void TextGraphicInspector::loadValuesIntoVXG(Graphic* g) {
    // The colour alone is copied to the graphic; alignment and anti-aliasing are applied by the
    // handlers of their own controls.
    if (g && isViewLoaded()) g->changeTextColor(colorWell_->color());
}

void TextGraphicInspector::changeTheTextColor() {
    setSliderAndMatrixWithColorWell(nullptr, textGrayMatrix_, colorWell_);
    // The edit keeps its own copy of the colour, so later changes to the well's colour object
    // cannot alter it.
    kit::Ref<kit::Color> c = colorWell_->color()->copy();
    recordSelectorEdit("textColor", "changeTextColor:", 4, "Text Color",
                       [c](Graphic& g) { g.changeTextColor(c.get()); });
}

void TextGraphicInspector::changeTextGray() {
    if (int tag = selectedTag(textGrayMatrix_); tag >= 0) {
        // A grey click sets the well and then takes the same path as a colour picked in the well,
        // so both give the same kind of edit.
        colorWell_->setColor(grayCellColor(tag).get());
        changeTheTextColor();
    }
}

void TextGraphicInspector::changeAlignment() {
    changeTextAlignmentOf(this, selectedTag(alignmentMatrix_));
}

// ---- DateTextInspector ------------------------------------------------------------------------

QWidget* DateTextInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("DateTextInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    isFormattedSwitch_ = makeSwitch(column, "Formatted");
    QBoxLayout* formats = nullptr;
    makeGroup(column, "Date Format", &formats);
    auto* grid = new QGridLayout;
    formats->addLayout(grid);
    formatMatrix_ = new QButtonGroup(view);
    const char* titles[] = {"12/26/26",
                            "26.12.26",
                            "Dec 26, 2026",
                            "26 Dec 2026",
                            "December 26, 2026",
                            "26 December 2026",
                            "Saturday, December 26, 2026",
                            "2026-12-26",
                            "Sat Dec 26"};
    // The button ids are the date format codes, 1 to 9, one more than the title's index. Code 4,
    // "26 Dec 2026", lands in row 1, column 1 of the two-column grid.
    for (int code = 1; code <= 9; ++code) {
        auto* r = new QRadioButton(paneText(titles[code - 1]));
        formatMatrix_->addButton(r, code);
        grid->addWidget(r, (code - 1) / 2, (code - 1) % 2);
    }
    updatingFixedSwitch_ = makeSwitch(column, "Update Daily");
    alignMatrix_ = alignmentCells(view, column);
    column->addStretch(1);
    QObject::connect(isFormattedSwitch_, &QCheckBox::clicked, view,
                     [this] { changeIsFormatted(); });
    QObject::connect(formatMatrix_, &QButtonGroup::idClicked, view,
                     [this](int) { changeFormat(); });
    QObject::connect(updatingFixedSwitch_, &QCheckBox::clicked, view, [this] { setIsUpdating(); });
    QObject::connect(alignMatrix_, &QButtonGroup::idClicked, view,
                     [this](int) { changeAlignment(); });
    return view;
}

void DateTextInspector::takeValuesFromVXG(Graphic* g) {
    auto* date = dynamic_cast<DateTextAttributes*>(g);
    if (!date || !isViewLoaded()) return;
    // Must be stored before setMatrixes runs, which takes the cell to select from oldFormatTag_.
    oldFormatTag_ = date->dateFormatTag();
    updatingFixedSwitch_->setChecked(date->alwaysUpdate());
    selectCellWithTagInMatrix(g->textAlignment(), alignMatrix_);
    setMatrixes(oldFormatTag_);
}

// The code decides just between unformatted, -2, and formatted. In the formatted case the selected
// cell comes from oldFormatTag_, so that field has to be current.
void DateTextInspector::setMatrixes(int code) {
    if (code == -2) {
        selectCellWithTagInMatrix(-1, formatMatrix_);
        isFormattedSwitch_->setChecked(false);
    } else {
        selectCellWithTagInMatrix(oldFormatTag_, formatMatrix_);
        isFormattedSwitch_->setChecked(true);
    }
}

void DateTextInspector::loadValuesIntoVXG(Graphic* g) {
    auto* date = dynamic_cast<DateTextAttributes*>(g);
    if (!date || !isViewLoaded()) return;
    date->setAlwaysUpdate(updatingFixedSwitch_->isChecked());
    // With no cell selected the tag is negative; it is raised to 0, left alignment.
    g->setTextAlignment(std::max(0, selectedTag(alignMatrix_)));
    date->setDateFormat(isFormattedSwitch_->isChecked() ? selectedTag(formatMatrix_) : -2);
}

void DateTextInspector::performOnDates(const std::function<void(DateTextAttributes&)>& op) {
    GraphicView* v = graphicView();
    if (!v || !controller()) return;
    controller()->graphicsPerform([&op](Graphic& g) {
        // Other graphics in the selection are passed over, so a mixed selection is allowed.
        if (auto* date = dynamic_cast<DateTextAttributes*>(&g)) op(*date);
    });
    // Unrecorded, but the document has changed: closing asks before it is lost.
    v->dirty();
}

void DateTextInspector::setIsUpdating() {
    bool on = updatingFixedSwitch_->isChecked();
    performOnDates([on](DateTextAttributes& d) { d.setAlwaysUpdate(on); });
}

void DateTextInspector::changeFormat() {
    // Picking a format implies a formatted date. setChecked does not emit clicked, so
    // changeIsFormatted does not run and reset the format to 1.
    if (!isFormattedSwitch_->isChecked()) isFormattedSwitch_->setChecked(true);
    int tag = selectedTag(formatMatrix_);
    performOnDates([tag](DateTextAttributes& d) { d.setDateFormat(tag); });
}

void DateTextInspector::changeIsFormatted() {
    if (!isFormattedSwitch_->isChecked()) {
        // Switching off clears the format cell and stores -2, the value that setMatrixes shows as
        // unformatted.
        selectCellWithTagInMatrix(-1, formatMatrix_);
        performOnDates([](DateTextAttributes& d) { d.setDateFormat(-2); });
        return;
    }
    // Switching on starts from format 1, "12/26/26", whatever was chosen before. Checking the
    // button in code emits no idClicked, so the format is applied explicitly on the next line.
    formatMatrix_->button(1)->setChecked(true);
    performOnDates([](DateTextAttributes& d) { d.setDateFormat(1); });
}

void DateTextInspector::changeAlignment() {
    // Takes the path shared with the paragraph pane and not performOnDates, so the alignment is
    // not limited to date texts.
    changeTextAlignmentOf(this, selectedTag(alignMatrix_));
}

}  // namespace pellum
