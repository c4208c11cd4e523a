// ShearInspector: the pair of matrix terms that the shadow and the skew panes edit, typed
// into two fields or dragged on the pane's pad. Each edit of the pair is one change.
#pragma once

#include "panels/EffectInspector.h"

class QLineEdit;

class QBoxLayout;

namespace pellum {

class ShearInspector : public EffectInspector {
    KIT_CLASS(ShearInspector)
public:
    // The fields show the pair; nothing is recorded (the pad sends it while dragged).
    void setShear(float x, float y);
    // The pair recorded, the fields following (the pad's release, the resets).
    void setShearAndDisplay(float x, float y);
    // The pair recorded, the pad following (typed values).
    void setShearAndView(float x, float y);
    // The values of both fields, whichever was edited; a value a document could not
    // read back is refused and the old one shown again.
    void setXShear();
    void setYShear() { setXShear(); }
    // The pad shows the fields' values.
    void updateView();

    QLineEdit* xOffsetText() const { return xOffsetText_; }
    QLineEdit* yOffsetText() const { return yOffsetText_; }

protected:
    // What differs between the two panes.
    virtual void padShows(float x, float y) { (void)x; (void)y; }
    virtual SelectorFunctions pair() const { return {}; }
    virtual const char* pairTitle() const { return ""; }
    virtual void setPair(MetaGraphic& g, const kit::Point* p) const { (void)g; (void)p; }
    // The two fields in a row, with the pane as their target.
    void makeFields(QBoxLayout* into, const char* xTitle, const char* yTitle);
    void recordShear(float x, float y, const std::function<void()>& followUp);

    QLineEdit* xOffsetText_ = nullptr;
    QLineEdit* yOffsetText_ = nullptr;
    kit::Point shown_;
};

}  // namespace pellum
