/*
 * Turns the pointer's place around a widget's centre into an angle, draws a ball on the dial at
 * that angle and keeps a coupled text field in step. A press only notes where the pointer is;
 * moves go through dragTo, which changes the value without telling the owner. The release works
 * the value out once more and then calls the up action, as do the step methods and an accepted
 * typed value. Mouse points are flipped to y-up before angleOf sees them, and paintEvent flips the
 * ball's place back.
 */
#include "panels/RotSliderView.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdio>

#include "panels/FieldFormat.h"
#include "panels/SliderDualActing.h"
#include "platform/foundation/Resources.h"
#include "platform/graphics/Bitmap.h"

namespace pellum {

QImage controlImage(const char* name) {
    std::string error;
    kit::Ref<kit::Bitmap> b = kit::Bitmap::bitmapWithContentsOfFile(
        kit::resourcePath(std::string("images/") + name), &error);
    if (!b) {
        std::printf("missing control image %s\n", name);
        return {};
    }
    return b->image();
}

RotSliderView::RotSliderView(QWidget* parent)
    : QWidget(parent),
      dial_(controlImage("RotationBitMap.tiff")),
      ball_(controlImage("RotSliderBall.tiff")) {
    setMinimumSize(48, 48);
}

void RotSliderView::finalInit() {
    setFieldFormat(textPal_, false, 4, 0);
    showFloat(textPal_, 0);
}

void RotSliderView::setTextPal(QLineEdit* field) {
    textPal_ = field;
    if (field)
        QObject::connect(field, &QLineEdit::returnPressed, this, [this] { sendTextAction(); });
}

void RotSliderView::showValue() { showFloat(textPal_, value_); }

void RotSliderView::setFloatValue(float v) {
    value_ = v;
    showValue();
    update();
}

void RotSliderView::setAltStepWholeDefault(float step, bool whole, float def) {
    (void)step;
    whole_ = whole;
    decimal_ = false;
    altStep_ = 1;
    defaultValue_ = def;
}

void RotSliderView::setMaxAllowHigherMinAllowLower(float max, bool higher, float min, bool lower) {
    defaultMax_ = max;
    allowHigher_ = higher;
    defaultMin_ = min;
    allowLower_ = lower;
}

void RotSliderView::sendTextAction() {
    if (!textPal_) return;
    float v = fieldFloat(textPal_);
    // An angle that is no finite number is refused: the field shows the old value.
    if (!isTypedValueAcceptable(v)) {
        showValue();
        return;
    }
    setFloatValue(v);
    sendUp();
}

// Wraps at the end of the range: 178 becomes 179, but 179 goes to -180, which is the same
// direction as 180. decrement mirrors this, with -179 going to 180.
void RotSliderView::increment() {
    if (value_ < 179)
        value_ += 1;
    else
        value_ = -180;
    showValue();
    update();
    sendUp();
}

void RotSliderView::decrement() {
    if (value_ > -179)
        value_ -= 1;
    else
        value_ = 180;
    showValue();
    update();
    sendUp();
}

void RotSliderView::displayAll() {
    update();
    if (textPal_) textPal_->update();
}

// The arc tangent covers only the right half of the dial, so points on the left are moved by half
// a turn: (-1, 1) gives -45 + 180 = 135, and (-1, -1) gives 45 - 180 = -135. A zero dx is handled
// apart to avoid the division; the centre itself counts as -90.
float RotSliderView::angleOf(float dx, float dy) {
    double a;
    if (dx == 0)
        a = dy > 0 ? M_PI / 2 : -M_PI / 2;
    else {
        a = std::atan(dy / dx);
        if (dx < 0) a += dy < 0 ? -M_PI : M_PI;
    }
    return static_cast<float>(a * 57.29578);
}

// The ball is 12 across, so the 6 both keeps its path inside the edge and moves from its centre to
// its corner. Value 0 on a 48 by 48 dial gives 1 * 18 - 6 + 24 = 36 across and 18 up, so the ball
// ends exactly at the right edge.
QPointF RotSliderView::ballOrigin(float value, float w, float h) {
    double a = value * 0.017453292519444445;
    return {std::floor(std::cos(a) * (w / 2 - 6) - 6 + w / 2),
            std::floor(std::sin(a) * (h / 2 - 6) - 6 + h / 2)};
}

void RotSliderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!dial_.isNull()) p.drawImage(QRectF(0, 0, width(), height()), dial_);
    QPointF o = ballOrigin(value_, width(), height());
    // y-up to widget coordinates: the ball is 12 high.
    QRectF ball(o.x(), height() - o.y() - 12, 12, 12);
    if (!ball_.isNull())
        p.drawImage(ball, ball_);
    else {
        p.setBrush(Qt::black);
        p.drawEllipse(ball);
    }
}

void RotSliderView::dragTo(QMouseEvent* e) {
    float dx = static_cast<float>(e->position().x()) - std::floor(width() / 2.0f);
    float dy = std::floor(height() / 2.0f) - static_cast<float>(e->position().y());
    QPointF now(dx, dy);
    // An event at an unchanged point must not count, or Alternate would take a further step
    // without any movement.
    if (now == last_) return;
    last_ = now;
    float d = angleOf(dx, dy);
    SliderModifiers m = modifiersOf(e->modifiers());
    if (m.alternate) {
        float step = altStep_;
        // Shift refines the Alternate step of 1 to 0.5, or 0.25 with Command. decimal_ then stays
        // set for later drags until a release with Command clears it.
        if (m.shift) {
            setFieldFormat(textPal_, true, 3, 2);
            decimal_ = true;
            step = m.command ? step / 4 : step / 2;
        }
        // Here the angle only picks the direction: from 10 with the pointer at 40 the value
        // becomes 11. An equal angle steps down.
        value_ = d <= value_ ? value_ - step : value_ + step;
    } else {
        value_ = d;
    }
    update();
    // Rounds downward, not toward zero: 12.7 becomes 12 and -0.5 becomes -1.
    if (!decimal_) value_ = std::floor(value_);
    showValue();
}

void RotSliderView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    tracking_ = true;
    last_ = QPointF(e->position().x() - std::floor(width() / 2.0f),
                    std::floor(height() / 2.0f) - e->position().y());
}

void RotSliderView::mouseMoveEvent(QMouseEvent* e) {
    if (tracking_ && (e->buttons() & Qt::LeftButton)) dragTo(e);
}

void RotSliderView::mouseReleaseEvent(QMouseEvent* e) {
    if (!tracking_ || e->button() != Qt::LeftButton) return;
    tracking_ = false;
    SliderModifiers m = modifiersOf(e->modifiers());
    // Command is tested before Alternate, so a quarter-step drag let go with Command still held
    // ends at 0, not at the dragged value.
    if (m.command) {
        value_ = 0;
        setFieldFormat(textPal_, false, 4, 0);
        decimal_ = false;
    } else {
        float dx = static_cast<float>(e->position().x()) - width() / 2.0f;
        float dy = height() / 2.0f - static_cast<float>(e->position().y());
        float d = angleOf(dx, dy);
        if (m.alternate)
            value_ = d <= value_ ? value_ - 1 : value_ + 1;
        else
            value_ = d;
    }
    update();
    showValue();
    sendUp();
}

}  // namespace pellum
