// NullInspector: the blank placeholder pane; its title is a single space.
#pragma once

#include "panels/InspectorGV.h"

namespace pellum {

class NullInspector : public InspectorGV {
    KIT_CLASS(NullInspector)
public:
    std::string inspectorName() const override { return " "; }
    void loadValuesIntoVXG(Graphic* graphic) override { (void)graphic; }
    bool isDirty() const { return false; }
    void setBlankButton(QWidget* button) { blankButton_ = button; }

private:
    QWidget* blankButton_ = nullptr;
};

}  // namespace pellum
