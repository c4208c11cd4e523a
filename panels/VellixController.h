// VellixController: the application's inspector controller. It builds the inspector
// panel, makes the standard panes at start-up, chooses the pane to show whenever a
// canvas's selection changes, keeps the panel's title and pane buttons in step with the
// shown pane, and carries the five effect switches that turn the outline, fill,
// multiple, skew and shadow parts of the selection on or off (VellixController+Effects).
#pragma once

#include <string>

#include "panels/InspectorContGV.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;

namespace pellum {

class TimeMonitor;

class VellixController : public InspectorContGV {
    KIT_CLASS(VellixController)
public:
    VellixController();
    ~VellixController() override;

    // ---- Start-up and panel -------------------------------------------------------------------
    // Builds the panel and the standard panes, registers the controller as the canvas's
    // inspector; the monitor (or null) shows the steps, done is the progress fraction.
    VellixController* initInTimeMonitorDone(TimeMonitor* monitor, float* done);
    void getNibsInTimeMonitorDone(TimeMonitor* monitor, float* done);
    // The view button takes dropped image files (loadABGImage).
    void finalInit();
    // The canvas takes the file as its background image; the page and grid pane shows.
    void loadABGImage(const std::string& path);
    void windowDidMove();
    // The controls follow the panel's size.
    void windowDidResize();
    void empty() override;
    void flushInspectors() override;

    // ---- Showing panes --------------------------------------------------------------------------
    void addInspectorTo(InspectorGV* pane, QWidget* bay) override;
    void hiliteRightButton(InspectorGV* pane);
    void loadInspectorsIn(const GraphicList& slist, GraphicView* view) override;
    void loadAppropriateInspectorFor(Graphic* graphic);
    void loadAppropriateInspectors() override;
    void shouldLoadViewInspectorNextTime() { secondTime() = true; }
    InspectorPane* findFirstAppropriateInspectorFor(Graphic* graphic) override;
    InspectorPane* findSecondAppropriateInspectorFor(Graphic* graphic) override;
    bool appliesTo(InspectorPane* pane, Graphic* graphic) override;
    void setInspectorsOf(Graphic* graphic) override;
    void defaultInspector();
    void loadViewInspectors();
    void loadViewInspectorForView(GraphicView* view);
    void showViewInspector();
    void loadOutlineInspector() { loadInspector(outline()); }
    void loadFillInspector() { loadInspector(fillObj()); }
    void loadMultipleInspector() { loadInspector(multiple()); }
    void loadSkewInspector() { loadInspector(skew()); }
    void loadShadowInspector() { loadInspector(shadow()); }
    void hideShowScaleRot() { loadInspector(scaleRotInspector_.get()); }
    void hideShowFontKern() { loadInspector(fontKern()); }
    void hideShowGraphics() { loadInspector(graphicInspector_.get()); }
    void loadInspectorForClass(const kit::Class* cls);
    void loadHtmlInspector() override;
    // The text link pane comes into the bay and shows the link at the text's selection.
    void showTextLinkNumberInText(const std::string* link, int number, kit::TextView* text) override;
    InspectorGV* fontKernInspector() { return fontKern(); }
    InspectorGV* arcInspector() { return named(arcInspector_, "Arc", 1); }
    InspectorGV* epsInspector() { return named(epsInspector_, "EPSImage", 1); }
    InspectorGV* tiffInspector() { return named(tiffInspector_, "TIFFImage", 1); }
    InspectorGV* htmlInspector() { return named(htmlInspector_, "TBHTML", 1); }
    InspectorGV* textLinkInspector() { return named(textLinkInspector_, "TextUrl", 1); }

    // ---- Relaying edits: display off performs without drawing -------------------------------
    void graphicsPerform(const std::function<void(Graphic&)>& op) override;
    // The display switch: on switches display off; off switches it on and updates the
    // selection.
    void setDisplay(bool switchOn);

    // ---- Effect switches and seeding (VellixController+Effects.cpp) -------------------------
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override;
    void loadValues();
    void loadAllValues();
    void loadAttributesOf(InspectorGV* pane);
    void hideShowOutline();
    void hideShowFill();
    void hideShowMultiple();
    void hideShowSkew();
    void hideShowShadow();
    VellixController* resetSwitches();
    void resetDefaults();
    void resetDefaultsAndDisplay(bool display);
    // A new text-effects graphic of the text-effects pane's text, placed on the canvas as
    // one undoable creation; null without a canvas.
    Graphic* newVXG();
    // The same from a service: the effect number and the text; NO for a missing string.
    bool createNewTextEffectWithIn(const char* effect, const char* text, GraphicView* view);

    // ---- Controls of the panel ----------------------------------------------------------------
    QCheckBox* outlineSwitch() const { return outlineSwitch_; }
    QCheckBox* useFillSwitch() const { return useFillSwitch_; }
    QCheckBox* useMultipleSwitch() const { return useMultipleSwitch_; }
    QCheckBox* useSkewSwitch() const { return useSkewSwitch_; }
    QCheckBox* useShadowSwitch() const { return useShadowSwitch_; }
    QButtonGroup* modeMatrix() const { return modeMatrix_; }
    QButtonGroup* tagLineRotMatrix() const { return tagLineRotMatrix_; }
    QAbstractButton* viewButton() const { return viewButton_; }
    QAbstractButton* firstInspectorButton() const { return firstInspectorButton_; }

    // Spaces out the page pane for an empty selection; process-wide.
    static bool& secondTime();

private:
    void buildPanel();
    // One effect switch row: the change, the flag on the selection, the pane.
    void hideShow(QCheckBox* sw, void (Graphic::*setter)(bool), const char* getter, const char* setterName,
                  const char* title, InspectorGV* pane);

    QAbstractButton* firstInspectorButton_ = nullptr;
    QAbstractButton* viewButton_ = nullptr;
    QButtonGroup* modeMatrix_ = nullptr;
    QButtonGroup* tagLineRotMatrix_ = nullptr;
    kit::Ref<InspectorGV> arcInspector_, tiffInspector_, epsInspector_, htmlInspector_, textLinkInspector_;
    QCheckBox* useFillSwitch_ = nullptr;
    QCheckBox* outlineSwitch_ = nullptr;
    QCheckBox* useMultipleSwitch_ = nullptr;
    QCheckBox* useSkewSwitch_ = nullptr;
    QCheckBox* useShadowSwitch_ = nullptr;
    std::unique_ptr<QWidget> controls_;
    bool autoAddImage_ = false;
};

}  // namespace pellum
