// SizeLocInspector: the position and size pane ("SizeLoc", titled "Nudge"): four fields
// in ruler units (Y measured from the top of the page to the top of the graphic) and two
// four-arrow matrices that nudge the selection's size or position by a small step.
#pragma once

#include "panels/InspectorGV.h"

class QButtonGroup;
class QBoxLayout;
class QLineEdit;

namespace pellum {

class SizeLocInspector : public InspectorGV {
    KIT_CLASS(SizeLocInspector)
public:
    std::string inspectorName() const override { return "Nudge"; }
    void finalInit() override;
    void loadValuesIntoVXG(Graphic* graphic) override { (void)graphic; }
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadInspectorIn(const GraphicList& slist, GraphicView* view) override;
    void loadBoundsOfIn(Graphic* graphic, GraphicView* view);
    void loadBounds(const kit::Rect& r) override;
    // Points of a typed value; +infinity (invalid) for a value that is no finite number
    // or lies past the largest extent.
    static float floatForString(const QString& s);
    static bool isValid(float points);
    // The nudge step in points for the Alternate key's state.
    static float nudgeStep(bool alternate);
    static kit::Point nudgeVector(int tag, float step);

    void nudgeSize(int tag);
    void nudgeLoc(int tag);
    void setDimension();
    void setWidthDimension();
    void setHeightDimension();
    void setXOrigin();
    void setYOrigin();
    void setOrigin();

    QLineEdit* originX() const { return originX_; }
    QLineEdit* originY() const { return originY_; }
    QLineEdit* sizeW() const { return sizeW_; }
    QLineEdit* sizeH() const { return sizeH_; }
    QButtonGroup* sizeNudger() const { return sizeNudger_; }
    QButtonGroup* locNudger() const { return locNudger_; }
    const kit::Rect& oldBounds() const { return oldBounds_; }

protected:
    QWidget* makeLayout() override;
    // The four fields, for this pane and the scale pane.
    void addBoundsFields(QWidget* view, QBoxLayout* column);
    float pageHeight() const;
    // Whether the field holds another value than the one it would show for points.
    static bool differsFromShown(QLineEdit* field, float points);
    // Width, height, x and the distance from the top of a page of height h, in units.
    void showBoundsOnPage(const kit::Rect& b, float h);
    Graphic* firstSelected() const;

    kit::Rect oldBounds_;
    QLineEdit* originX_ = nullptr;
    QLineEdit* originY_ = nullptr;
    QLineEdit* sizeW_ = nullptr;
    QLineEdit* sizeH_ = nullptr;
    QButtonGroup* sizeNudger_ = nullptr;
    QButtonGroup* locNudger_ = nullptr;
};

}  // namespace pellum
