// Inspector: the base of every pane of the inspector panel. A pane is one long-lived
// object made by name by the inspector controller; its layout is built in code by its
// class the first time its view is asked for, and then moves in and out of the panel's
// bay. The pane protocol (what the controllers drive) is the set of virtuals below.
#pragma once

#include <memory>
#include <string>

#include "model/InspectorServices.h"
#include "platform/foundation/Object.h"

class QWidget;
class QButtonGroup;
class QLineEdit;
class QSlider;

namespace kit {
class ColorWell;
class TextView;
}

namespace pellum {

class Graphic;
class GraphicView;
class InspectorController;

// A colour well of a pane layout: deactivateAllWells disconnects it from the colour panel.
class WellControl {
public:
    virtual ~WellControl() = default;
    virtual void deactivate() = 0;
};

// A two-speed slider of a pane layout: set up once the layout is built.
class FinalInitControl {
public:
    virtual ~FinalInitControl() = default;
    virtual void finalInit() = 0;
};

class Inspector : public kit::Object, public InspectorPane {
    KIT_CLASS(Inspector)
public:
    Inspector();
    ~Inspector() override;

    virtual Inspector* init() { return this; }
    // Whether the pane suits the graphic; YES here.
    virtual bool canInspect(Graphic* graphic) { (void)graphic; return true; }
    void deactivateAllWells();
    // Run once, right after the layout is built.
    virtual void finalInit() {}
    // Run when the pane leaves its bay.
    virtual void unload() {}

    void setInspectorName(const std::string& name) { inspectorName_ = name; }
    // The title key; the controller looks it up in the table "Pellum".
    virtual std::string inspectorName() const { return inspectorName_; }
    std::string paneName() const override { return inspectorName_; }
    void setInspector(InspectorController* c) { controller_ = c; }
    void setController(InspectorController* c) { controller_ = c; }
    InspectorController* controller() const { return controller_; }
    int bayNumber() const { return bayNumber_; }
    void setBayNumber(int n) { bayNumber_ = n; }
    // The canvas the controller serves.
    GraphicView* graphicView() const;

    // The pane's view, its layout built first when there is none yet.
    QWidget* view();
    bool isViewLoaded() const { return contentView_ != nullptr; }
    void loadNib();
    static void finalInitSliders(QWidget* view);

    // Seeds a new graphic when the pane's view has been loaded; answers the pane or null.
    virtual Inspector* initializeGraphic(Graphic* graphic);
    virtual void loadValuesIntoVXG(Graphic* graphic) { (void)graphic; }
    virtual void takeValuesFromVXG(Graphic* graphic) { (void)graphic; }

    // Hooks the main controller sends to some panes; neutral here.
    virtual void resetDefaults() {}
    virtual void hideShowFillTop(bool flag) { (void)flag; }
    virtual void hideShowTopOnly(bool flag) { (void)flag; }
    virtual void resetKernArray(InspectorController* c) { (void)c; }
    virtual void updateFontSize(float size) { (void)size; }
    // The text-effects pane: the tag of its mode matrix's selected cell and its text.
    virtual int modeTag() const { return 0; }
    virtual void selectModeTag(int tag) { (void)tag; }
    virtual std::string text() const { return {}; }
    virtual void setText(const std::string& s) { (void)s; }
    // The text link pane: the link at the selection of the edited text.
    virtual void showTextLinkNumberInText(const std::string* link, int number, kit::TextView* text) {
        (void)link;
        (void)number;
        (void)text;
    }

    // Control helpers. A matrix is a group of buttons whose ids are the cell tags; -1
    // and 10000 are "no single value".
    static void adjustMatrixTo(QButtonGroup* matrix, float gray);
    static void selectCellWithTagInMatrix(int tag, QButtonGroup* matrix);
    static void setIntValueInField(int value, QLineEdit* field);
    // The well's white level goes to the slider (0 to 1 in thousandths) and the matrix
    // given; either may be null.
    static void setSliderAndMatrixWithColorWell(QSlider* slider, QButtonGroup* matrix, const kit::ColorWell* well);

protected:
    // Builds the pane's layout; an empty pane here.
    virtual QWidget* makeLayout();

    InspectorController* controller_ = nullptr;
    std::unique_ptr<QWidget> contentView_;
    std::string inspectorName_;
    int bayNumber_ = 0;
};

// Deactivates every colour well in the view tree (last subview first); a well's own
// subviews are not visited.
void deactivateAllWells(QWidget* view);
// a and b within 0.0011 of each other (strictly).
bool isNear(float a, float b);

}  // namespace pellum
