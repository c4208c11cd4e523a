// Line width controls: LineView, a stroke preview driven by a two-speed slider;
// LineWidthView, a strip of sample strokes of growing width picked by clicking or
// dragging; LineWidthCustom, the small modal panel for typing an exact width.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/foundation/Object.h"

class QLineEdit;
class QPushButton;
class QGroupBox;

namespace kit {
class Panel;
}

namespace pellum {

class InspectorGV;
class SliderDualActing;

class LineView : public QWidget {
public:
    explicit LineView(QWidget* parent = nullptr);
    void setSlider(SliderDualActing* slider) { slider_ = slider; }
    SliderDualActing* slider() const { return slider_; }
    void setMyTarg(InspectorGV* pane) { myTarg_ = pane; }
    void finalInit();
    void setMax(float max);
    float lineWidth() const;
    float floatValue() const { return lineWidth(); }
    void setFloatValue(float v);
    void resetLineWidth(float v) { setFloatValue(v); }
    // The slider's up action: shows the width and tells the pane.
    void setLineWidthAndDisplay();
    void setLineWidth() { display(); }
    void setUndoTargPositionAutoChange(InspectorGV* pane, int position, bool autoChange);
    void display();
    QSize sizeHint() const override { return {120, 20}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPointer<SliderDualActing> slider_;
    InspectorGV* myTarg_ = nullptr;
    int undoPosition_ = 0;
    bool autoChange_ = false;
};

class LineWidthView : public QWidget {
public:
    explicit LineWidthView(QWidget* parent = nullptr);
    // The frame decides the number of samples: 50 when wider than 135 points, else 25.
    void setFrameSize(int width, int height);
    int sampleCount() const { return doubleUp_ ? 50 : 25; }
    float step() const { return step_; }
    float floatValue() const { return value_; }
    void setFloatValue(float v) {
        value_ = v;
        update();
    }
    // The width picked at a point of the strip (x from the left).
    void setValue(QPointF p);
    void setAction(std::function<void(LineWidthView*)> a) { action_ = std::move(a); }
    // The custom panel over the current value; answers YES.
    bool handleDoubleClick();
    // Where the value's label is written (x from the left).
    float labelX() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    std::function<void(LineWidthView*)> action_;
    float value_ = 0.15f;
    float step_ = 1;
    float yPosition_ = 0;
    bool doubleUp_ = false;
    bool tracking_ = false;
};

class LineWidthCustom {
public:
    // The single instance, made with its panel on first use.
    static LineWidthCustom& shared();
    // Runs the panel over the value; NO when the user cancelled.
    bool runModalForValue(float value);
    // The typed width; a negative one answers 0.
    float floatValue() const;
    bool hasAcceptableValue() const;
    void ok();
    void cancel();
    // Return in the field acts as OK.
    void controlTextDidEndEditing();

    QLineEdit* field() const { return field_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    kit::Panel* window() const { return window_.get(); }

private:
    LineWidthCustom();
    kit::Ref<kit::Panel> window_;
    QGroupBox* box1_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace pellum
