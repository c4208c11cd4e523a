// RotSliderView: a dial for angles from -180 to 180 degrees. A ball runs round the
// dial's face; dragging it sets the angle (one degree steps toward the mouse with
// Alternate), Command on release resets to 0. A coupled field shows the value and the up
// action is sent on release, on steps and on a typed value.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "panels/Inspector.h"

class QLineEdit;

namespace pellum {

class RotSliderView : public QWidget, public FinalInitControl {
public:
    explicit RotSliderView(QWidget* parent = nullptr);

    void finalInit() override;
    void setTextPal(QLineEdit* field);
    QLineEdit* textPal() const { return textPal_; }
    void setFloatValue(float v);
    float floatValue() const { return value_; }
    int intValue() const { return static_cast<int>(value_); }
    bool isDecimal() const { return decimal_; }
    void setUpAction(std::function<void(RotSliderView*)> a) { upAction_ = std::move(a); }
    void setAltStepWholeDefault(float step, bool whole, float def);
    void setMaxAllowHigherMinAllowLower(float max, bool higher, float min, bool lower);
    void setDefault(float v) { defaultValue_ = v; }
    void sendTextAction();
    void increment();
    void decrement();
    void incrementDecrement(int tag) { tag == 0 ? decrement() : increment(); }
    void displayAll();

    // The angle in degrees of a point relative to the centre (y up).
    static float angleOf(float dx, float dy);
    // Where the ball's lower-left corner goes for the value, in y-up coordinates.
    static QPointF ballOrigin(float value, float w, float h);
    // The images, fetched when the view is made; null when missing.
    const QImage& dialImage() const { return dial_; }
    const QImage& ballImage() const { return ball_; }

    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void dragTo(QMouseEvent* e);
    void showValue();
    void sendUp() {
        if (upAction_) upAction_(this);
    }

    bool whole_ = true, decimal_ = false, allowHigher_ = false, allowLower_ = false;
    QImage dial_, ball_;
    QPointer<QLineEdit> textPal_;
    std::function<void(RotSliderView*)> upAction_;
    float value_ = 0, altStep_ = 1, defaultValue_ = 0, defaultMax_ = 180, defaultMin_ = -180;
    QPointF last_;
    bool tracking_ = false;
};

// A control picture from the resources, by name; a missing one is logged by name and
// answered empty.
QImage controlImage(const char* name);

}  // namespace pellum
