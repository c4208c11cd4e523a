/*
 * Draws a slider and feeds mouse, key and text input to its cell, which decides the value. A drag
 * maps the mouse position to a value, lets the cell adjust it and sends the action at each step,
 * then the up action on release. Keys and Return in the field send the up action directly. The
 * cell and this widget both hold the text field, so it has to be set through setTextPal here to
 * keep the two in step.
 */
#include "panels/SliderDualActing.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "panels/FieldFormat.h"

namespace pellum {

// Meta fills control, so the cell's quarter step needs Alt, Shift and Meta together.
SliderModifiers modifiersOf(Qt::KeyboardModifiers m) {
    SliderModifiers s;
    s.command = m & Qt::ControlModifier;
    s.alternate = m & Qt::AltModifier;
    s.shift = m & Qt::ShiftModifier;
    s.control = m & Qt::MetaModifier;
    return s;
}

namespace {
constexpr int kKnob = 10;  // knob width in pixels
}

SliderDualActing::SliderDualActing(QWidget* parent)
    : QWidget(parent), cell_(kit::make<SliderCellFine>()) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(60, 18);
}

SliderDualActing::~SliderDualActing() = default;

void SliderDualActing::setTextPal(QLineEdit* field) {
    textPal_ = field;
    cell_->setTextPal(field);
}

// The cell's finalInit resets limits, step, default and value, so settings made before this call
// are lost.
void SliderDualActing::finalInit() {
    cell_->setTextPal(textPal_);
    cell_->finalInit();
    if (textPal_) {
        setFieldFormat(textPal_, false, 4, 0);
        showFloat(textPal_, 0);
        // Dropping the earlier connection first keeps a repeated finalInit from sending the text
        // action twice for one Return.
        QObject::disconnect(textPal_, &QLineEdit::returnPressed, this, nullptr);
        QObject::connect(textPal_, &QLineEdit::returnPressed, this, [this] { sendTextAction(); });
    }
}

// The field is rewritten even when the cell refuses the value, which replaces rejected text with
// the value still in force.
void SliderDualActing::setFloatValue(float v) {
    cell_->setFloatValue(cell_->checkValue(v));
    showFloat(textPal_, cell_->floatValue());
    update();
}

void SliderDualActing::setAltStepWholeDefault(float step, bool whole, float def) {
    cell_->setAltStepWholeDefault(step, whole, def);
    lastValue_ = def;
    update();
}

void SliderDualActing::setFormatLeftRight(bool autoRange, int left, int right) {
    setFieldFormat(textPal_, autoRange, left, right);
}

void SliderDualActing::sendTextAction() {
    if (!textPal_) return;
    const float typed = fieldFloat(textPal_);
    const float before = cell_->floatValue();
    setFloatValue(typed);
    // A refused value: the field shows the old one again and nothing is sent.
    if (cell_->floatValue() != typed && cell_->floatValue() == before) return;
    // Typing the current value again also gets here, because the cell then equals the typed
    // number.
    sendUp();
}

// The up action is sent even when the cell refuses the step.
void SliderDualActing::increment() {
    cell_->increment();
    displayAndSend();
}

void SliderDualActing::decrement() {
    cell_->decrement();
    displayAndSend();
}

void SliderDualActing::displayAndSend() {
    update();
    sendUp();
}

void SliderDualActing::displayAll() {
    update();
    if (textPal_) textPal_->update();
}

// Keeping the replaced value makes a second undo act as a redo, as long as the cell accepts both
// values.
void SliderDualActing::undo() {
    double keep = cell_->floatValue();
    setFloatValue(static_cast<float>(lastValue_));
    lastValue_ = keep;
}

// Half a knob is taken off so that the knob's centre follows the mouse. At width 140 the span is
// 130, so x = 70 gives 65 / 130 = 0.5, which is 50 for limits 0 to 100. Positions beyond the ends
// clamp to the limits.
float SliderDualActing::valueAt(int x) const {
    float span = static_cast<float>(width() - kKnob);
    float t = span > 0 ? (static_cast<float>(x) - kKnob / 2.0f) / span : 0;
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    return cell_->minValue() + t * (cell_->maxValue() - cell_->minValue());
}

void SliderDualActing::trackTo(QMouseEvent* e) {
    cell_->continueTracking(valueAt(static_cast<int>(e->position().x())),
                            modifiersOf(e->modifiers()));
    update();
    if (action_) action_(this);
}

void SliderDualActing::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    tracking_ = true;
    // Must come before trackTo, which may already round to Alternate steps from the saved start.
    cell_->startTracking();
    trackTo(e);
}

void SliderDualActing::mouseMoveEvent(QMouseEvent* e) {
    if (tracking_ && (e->buttons() & Qt::LeftButton)) trackTo(e);
}

void SliderDualActing::mouseReleaseEvent(QMouseEvent* e) {
    if (!tracking_ || e->button() != Qt::LeftButton) return;
    tracking_ = false;
    sendUp();
}

void SliderDualActing::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Right || e->key() == Qt::Key_Up)
        increment();
    else if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Down)
        decrement();
    else
        QWidget::keyPressEvent(e);
}

// The inverse of valueAt: the value's share of the range becomes the knob's left edge, from 0 to
// width minus knob. The share is clamped because a default can be set outside the limits, and an
// empty range puts the knob at the left.
void SliderDualActing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    int mid = height() / 2;
    QRect track(kKnob / 2, mid - 2, width() - kKnob, 4);
    p.fillRect(track, palette().dark());
    float range = cell_->maxValue() - cell_->minValue();
    float t = range > 0 ? (cell_->floatValue() - cell_->minValue()) / range : 0;
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    int x = static_cast<int>(t * static_cast<float>(width() - kKnob));
    QRect knob(x, 1, kKnob, height() - 2);
    p.fillRect(knob, hasFocus() ? palette().highlight() : palette().button());
    p.setPen(palette().shadow().color());
    // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle's width and
    // height, hence the reduction.
    p.drawRect(knob.adjusted(0, 0, -1, -1));
}

}  // namespace pellum
