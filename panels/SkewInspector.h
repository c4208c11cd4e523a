// SkewInspector: the skew pane ("Skew"): the skew's matrix terms on the pad or in two
// fields, the reflect buttons, reset (0, 1) and mirror (0, -1).
#pragma once

#include "panels/ShearInspector.h"

namespace pellum {

class SkewView;

class SkewInspector : public ShearInspector {
    KIT_CLASS(SkewInspector)
public:
    std::string inspectorName() const override { return "Skew"; }
    void finalInit() override;
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override;
    EffectInspector* displayChangesAfterBlit() override;
    void resetDefaults() override { reset(); }

    // One term negated, as a change of that term alone.
    void setXReflect();
    void setYReflect();
    void reset();
    void mirrorPlain();

    SkewView* skewView() const { return skewView_; }

protected:
    QWidget* makeLayout() override;
    void padShows(float x, float y) override;
    SelectorFunctions pair() const override;
    const char* pairTitle() const override { return "Skew"; }
    void setPair(MetaGraphic& g, const kit::Point* p) const override;

private:
    void reflect(QLineEdit* field, bool x);
    SkewView* skewView_ = nullptr;
};

}  // namespace pellum
