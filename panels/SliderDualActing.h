// SliderDualActing: a horizontal float slider over a SliderCellFine, coupled to a text
// field. Its action is sent at each step of a drag; its up action once when the user
// lets go, steps with increment/decrement or types a value into the field (Return).
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "panels/Inspector.h"
#include "panels/SliderCellFine.h"

class QLineEdit;

namespace pellum {

class SliderDualActing : public QWidget, public FinalInitControl {
public:
    explicit SliderDualActing(QWidget* parent = nullptr);
    ~SliderDualActing() override;

    // Passes the field to the cell, sets up the cell and couples the field.
    void finalInit() override;

    SliderCellFine& cell() { return *cell_; }
    const SliderCellFine& cell() const { return *cell_; }
    QLineEdit* textPal() const { return textPal_; }
    void setTextPal(QLineEdit* field);

    float floatValue() const { return cell_->floatValue(); }
    int intValue() const { return static_cast<int>(cell_->floatValue()); }
    // Through the cell's checkValue; the field shows the result.
    void setFloatValue(float v);
    void setIntValue(int v) { setFloatValue(static_cast<float>(v)); }
    bool isDecimal() const { return cell_->isDecimal(); }

    void setMaxAllowHigherMinAllowLower(float max, bool higher, float min, bool lower) {
        cell_->setMaxAllowHigherMinAllowLower(max, higher, min, lower);
    }
    void setDefault(float v) { cell_->setDefault(v); }
    void setAcceptor(std::function<bool(float)> accepts) { cell_->setAcceptor(std::move(accepts)); }
    void setAltStepWholeDefault(float step, bool whole, float def);
    void setFormatLeftRight(bool autoRange, int left, int right);

    void setAction(std::function<void(SliderDualActing*)> a) { action_ = std::move(a); }
    void setUpAction(std::function<void(SliderDualActing*)> a) { upAction_ = std::move(a); }
    void setUpTargetActionIsContinuous(std::function<void(SliderDualActing*)> a, bool continuous) {
        upAction_ = std::move(a);
        cell_->setAlwaysSendUpAction(continuous);
    }
    void setUndoTargPosition(kit::Object* target, int position) {
        undoTarget_ = target;
        undoPosition_ = position;
    }

    // The field's text as a value, then the up action.
    void sendTextAction();
    void increment();
    void decrement();
    // Tag 0 decrements, any other tag increments.
    void incrementDecrement(int tag) { tag == 0 ? decrement() : increment(); }
    void displayAndSend();
    void displayAll();
    void setLastThing(int position) {
        (void)position;
        lastValue_ = cell_->floatValue();
    }
    // Swaps the value with the one kept by setLastThing.
    void undo();
    bool isTracking() const { return tracking_; }

    QSize sizeHint() const override { return {140, 22}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    float valueAt(int x) const;
    void trackTo(QMouseEvent* e);
    void sendUp() {
        if (upAction_) upAction_(this);
    }

    kit::Ref<SliderCellFine> cell_;
    QPointer<QLineEdit> textPal_;
    std::function<void(SliderDualActing*)> action_, upAction_;
    kit::Object* undoTarget_ = nullptr;
    int undoPosition_ = 0;
    double lastValue_ = 0;
    bool tracking_ = false;
};

SliderModifiers modifiersOf(Qt::KeyboardModifiers m);

}  // namespace pellum
