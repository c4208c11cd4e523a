/*
 * Offers three ways to see and set a line width. LineView draws a sample line whose width it reads
 * from its slider, and tells its pane when the slider moves. LineWidthView keeps a width of its
 * own, picked by dragging over a strip of ever thicker samples, and runs its action on release. A
 * double click there opens the shared LineWidthCustom panel, which runs modally and gives back a
 * typed number.
 */
#include "panels/LineView.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "panels/FieldFormat.h"
#include "panels/InspectorGV.h"
#include "panels/SliderDualActing.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Panel.h"
#include "platform/foundation/Localized.h"

namespace pellum {

// ---- LineView ---------------------------------------------------------------------------------

LineView::LineView(QWidget* parent) : QWidget(parent) { setMinimumSize(40, 14); }

// Needs slider_ to be set already, else it does nothing. The slider starts at 0.15 with a range of
// 0 to 12; setMax later replaces only the upper end and passes the other limits unchanged.
void LineView::finalInit() {
    if (!slider_) return;
    slider_->setFloatValue(0.15f);
    slider_->setFormatLeftRight(true, 2, 1);
    slider_->setUpAction([this](SliderDualActing*) { setLineWidthAndDisplay(); });
    slider_->setAltStepWholeDefault(0.1f, false, 0.15f);
    slider_->setMaxAllowHigherMinAllowLower(12, true, 0, false);
    display();
}

void LineView::setMax(float max) {
    if (slider_) slider_->setMaxAllowHigherMinAllowLower(max, true, 0, false);
}

float LineView::lineWidth() const { return slider_ ? slider_->floatValue() : 0; }

void LineView::setFloatValue(float v) {
    // The slider holds the only copy of the width, so without one the value is dropped and
    // lineWidth() stays 0.
    if (slider_) slider_->setFloatValue(v);
    display();
}

// Runs as the slider's action: the sample is refreshed first, then the pane, if there is one, is
// told to load the value.
void LineView::setLineWidthAndDisplay() {
    display();
    if (myTarg_) myTarg_->loadValueOf(nullptr);
}

void LineView::setUndoTargPositionAutoChange(InspectorGV* pane, int position, bool autoChange) {
    myTarg_ = pane;
    undoPosition_ = position;
    autoChange_ = autoChange;
    // The slider gets the same pane and position, so it has to be in place before this call to
    // learn them.
    if (slider_) slider_->setUndoTargPosition(pane, position);
}

void LineView::display() {
    if (slider_) slider_->displayAll();
    update();
}

void LineView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QPen pen(Qt::black);
    // QPen takes no negative width. At 0 it draws a one-pixel cosmetic line, so the sample stays
    // visible.
    pen.setWidthF(std::max(0.0f, lineWidth()));
    // Flat caps keep a thick line within its 3-pixel margins; square or round ones would add half
    // the width at each end.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setRenderHint(QPainter::Antialiasing);
    double y = height() / 2.0;
    p.drawLine(QPointF(3, y), QPointF(width() - 3, y));
}

// ---- LineWidthView ----------------------------------------------------------------------------

LineWidthView::LineWidthView(QWidget* parent) : QWidget(parent) {
    setFrameSize(125, 24);
    setMinimumHeight(20);
}

// The layout is worked out here as well as in resizeEvent because Qt holds back the resize event
// of a widget that is not shown yet. At 125 by 24 there are 25 steps of 5 pixels and the line runs
// at y 12; at a width of 200 there are 50 steps of 4. A width of exactly 135 still has 25.
void LineWidthView::setFrameSize(int width, int height) {
    resize(width, height);
    doubleUp_ = width > 135;
    step_ = static_cast<float>(width) / (doubleUp_ ? 50 : 25);
    yPosition_ = std::floor(height / 2.0f);
}

void LineWidthView::resizeEvent(QResizeEvent*) {
    doubleUp_ = width() > 135;
    step_ = static_cast<float>(width()) / (doubleUp_ ? 50 : 25);
    yPosition_ = std::floor(height() / 2.0f);
}

void LineWidthView::setValue(QPointF p) {
    float n = static_cast<float>(sampleCount());
    float v =
        width() > 0 ? std::floor(static_cast<float>(p.x()) / static_cast<float>(width()) * n) : 0;
    value_ = v < 0.15f ? 0.15f : v;
}

float LineWidthView::labelX() const {
    // From 10 on the label has one digit more, so it starts 7 pixels further left: at 86 instead
    // of 93 in a strip 125 wide.
    return static_cast<float>(width()) - (value_ >= 10 ? 39 : 32);
}

void LineWidthView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    int n = sampleCount();
    // The fraction is cut off to find the marked sample: 0.15 marks sample 0 and a typed 2.5 marks
    // sample 2. A value beyond the last sample marks none.
    int current = static_cast<int>(value_);
    for (int i = 0; i < n; ++i) {
        QPointF a(i * step_, yPosition_), b((i + 1) * step_, yPosition_);
        if (i == current) {
            QPen white(Qt::white);
            // A line as thick as the widget is high fills the whole step. It is drawn before the
            // black sample, which would otherwise be covered.
            white.setWidthF(height());
            white.setCapStyle(Qt::FlatCap);
            p.setPen(white);
            p.drawLine(a, b);
        }
        QPen black(Qt::black);
        black.setWidthF(i);  // 0 is the thinnest line the device draws
        black.setCapStyle(Qt::FlatCap);
        p.setPen(black);
        p.drawLine(a, b);
    }
    static const QFont font = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPixelSize(12);
        return f;
    }();
    p.setFont(font);
    p.setPen(Qt::white);
    // Baseline at floor((h - 12) / 2) + 1 from the bottom.
    float base = static_cast<float>(height()) - (std::floor((height() - 12) / 2.0f) + 1);
    p.drawText(QPointF(labelX(), base), QString::asprintf("%.2f", static_cast<double>(value_)));
}

void LineWidthView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setFocus();
    // While tracking_ is set the value follows the mouse, but the action waits for the release, so
    // one drag reports once.
    tracking_ = true;
    setValue(e->position());
    update();
}

void LineWidthView::mouseMoveEvent(QMouseEvent* e) {
    if (!tracking_ || !(e->buttons() & Qt::LeftButton)) return;
    setValue(e->position());
    update();
}

void LineWidthView::mouseReleaseEvent(QMouseEvent* e) {
    if (!tracking_ || e->button() != Qt::LeftButton) return;
    tracking_ = false;
    setValue(e->position());
    update();
    if (action_) action_(this);
}

void LineWidthView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Qt sends a release after the double click too. With tracking_ off that release is ignored
    // and cannot overwrite the typed width. The first click of the pair has already set value_, so
    // the panel opens with that sample's width.
    tracking_ = false;
    handleDoubleClick();
}

bool LineWidthView::handleDoubleClick() {
    LineWidthCustom& custom = LineWidthCustom::shared();
    // A width that is no finite number, or past the largest extent, is refused.
    if (custom.runModalForValue(value_) && custom.hasAcceptableValue()) {
        // A typed width keeps its fraction and is not raised to 0.15 as in setValue. After Cancel
        // or a refused number the old value stays and no action runs.
        value_ = custom.floatValue();
        update();
        if (action_) action_(this);
    }
    return true;
}

// ---- LineWidthCustom --------------------------------------------------------------------------

LineWidthCustom& LineWidthCustom::shared() {
    // Made on first use and never deleted, so its widgets are not torn down after the Qt
    // application has gone.
    static LineWidthCustom* instance = new LineWidthCustom;
    return *instance;
}

LineWidthCustom::LineWidthCustom() {
    window_ = kit::make<kit::Panel>(kit::Rect(200, 300, 240, 110),
                                    kit::localized("Pellum", "Line Width"));
    QWidget* content = window_->widget();
    auto* column = new QVBoxLayout(content);
    box1_ = new QGroupBox(QString::fromStdString(kit::localized("Pellum", "Line Width")));
    auto* boxLayout = new QHBoxLayout(box1_);
    field_ = new QLineEdit;
    field_->setObjectName("field");
    boxLayout->addWidget(field_);
    column->addWidget(box1_);
    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(QString::fromStdString(kit::localized("tamberLib", "Cancel")));
    ok_ = new QPushButton(QString::fromStdString(kit::localized("tamberLib", "OK")));
    ok_->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);  // column 0
    buttons->addWidget(ok_);      // column 1
    column->addLayout(buttons);
    QObject::connect(ok_, &QPushButton::clicked, [this] { ok(); });
    QObject::connect(cancel_, &QPushButton::clicked, [this] { cancel(); });
    QObject::connect(field_, &QLineEdit::returnPressed, [this] { controlTextDidEndEditing(); });
}

// Fills the field anew each time, so text from a cancelled run does not come back. The call blocks
// until ok() or cancel() ends the modal loop, and the window is taken away in both cases. False
// means aborted.
bool LineWidthCustom::runModalForValue(float value) {
    setFieldFormat(field_, true, 3, 2);
    showFloat(field_, value);
    field_->selectAll();
    field_->setFocus();
    int result = kit::Application::shared().runModalForWindow(window_.get());
    window_->orderOut(nullptr);
    return result != kit::Application::RunAborted;
}

float LineWidthCustom::floatValue() const {
    float v = fieldFloat(field_);
    // A negative entry reads as 0, while hasAcceptableValue judges the number as it was typed.
    return v < 0 ? 0 : v;
}

bool LineWidthCustom::hasAcceptableValue() const {
    return isTypedValueAcceptable(fieldFloat(field_));
}

// stopModal and abortModal both end the loop that runModalForValue waits in; only the abort makes
// it return false.
void LineWidthCustom::ok() { kit::Application::shared().stopModal(); }
void LineWidthCustom::cancel() { kit::Application::shared().abortModal(); }
// Return goes through the button's click, so it takes the same path as the mouse and does nothing
// while OK is disabled.
void LineWidthCustom::controlTextDidEndEditing() { ok_->click(); }

}  // namespace pellum
