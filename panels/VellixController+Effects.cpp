// VellixController: the five effect switches, seeding new graphics with the panel's
// settings, and new text effects.
#include <QCheckBox>
#include <cstdio>
#include <cstdlib>

#include "canvas/changes/SelectorChange.h"
#include "panels/VellixController.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/Panel.h"

namespace pellum {

namespace {
bool isTextEffects(const Graphic* g) { return InspectorContGV::isKindNamed(g, "VXGraphic"); }
bool on(const QCheckBox* s) { return s && s->isChecked(); }

// Display stays off for a scope and is then put back as it was.
struct DisplayOff {
    // Saving the old value lets scopes nest: an inner one entered with the flag already set puts
    // back true, not false. The destructor also restores it on an early return.
    explicit DisplayOff(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~DisplayOff() { flag_ = saved_; }
    bool& flag_;
    bool saved_;
};
}  // namespace

// Works in the opposite direction to loadValuesIntoVXG: the panel's controls take the graphic's
// state. The font pane is involved only for text effects.
void VellixController::takeValuesFromVXG(Graphic* graphic) {
    if (!graphic) return;
    DisplayOff off(displayDisabled_);
    if (scaleRotInspector_) scaleRotInspector_->takeValuesFromVXG(graphic);
    if (isTextEffects(graphic)) fontKern()->takeValuesFromVXG(graphic);
    outlineSwitch_->setChecked(graphic->useOutline());
    useFillSwitch_->setChecked(graphic->useFill());
    useMultipleSwitch_->setChecked(graphic->useMultiple());
    useSkewSwitch_->setChecked(graphic->useSkew());
    useShadowSwitch_->setChecked(graphic->useShadow());
}

void VellixController::loadValuesIntoVXG(Graphic* graphic) {
    if (!graphic) return;
    if (graphicInspector_) graphicInspector_->initializeGraphic(graphic);
    if (isTextEffects(graphic)) {
        int tag = fontKern()->modeTag();
        fontKern()->initializeGraphic(graphic);
        // Mode tag 1 loads the rose pane, 2 to 4 the radius pane, and another value, such as 0,
        // neither.
        if (tag == 1) roseObj()->loadValuesIntoVXG(graphic);
        else if (tag >= 2 && tag <= 4) radiusObj()->loadValuesIntoVXG(graphic);
    }
    struct Part {
        QCheckBox* sw;
        void (Graphic::*setter)(bool);
        InspectorGV* pane;
    };
    const Part parts[] = {
        {outlineSwitch_, &Graphic::changeUseOutline, outline()},
        {useFillSwitch_, &Graphic::changeUseFill, fillObj()},
        {useMultipleSwitch_, &Graphic::changeUseMultiple, multiple()},
        {useSkewSwitch_, &Graphic::changeUseSkew, skew()},
        {useShadowSwitch_, &Graphic::changeUseShadow, shadow()},
    };
    // Each setter runs whether its switch is on or off, so a flag already set in the graphic is
    // switched off too. The pane's settings follow only for a switch that is on: with just Fill
    // on, five setters run and one of these panes is loaded.
    for (const Part& p : parts) {
        (graphic->*p.setter)(on(p.sw));
        if (on(p.sw) && p.pane) p.pane->loadValuesIntoVXG(graphic);
    }
    // A new rounded box takes the corner radius pane's radius once that pane was shown.
    if (isKindNamed(graphic, "MRoundBox") && objectRadius_) objectRadius_->initializeGraphic(graphic);
}

void VellixController::loadValues() {
    selectedGraphic_ = graphicView_ ? graphicView_->selectedGraphic() : nullptr;
    if (selectedGraphic_) loadValuesIntoVXG(selectedGraphic_);
}

void VellixController::loadAllValues() {
    loadValues();
    Graphic* g = selectedGraphic_;
    if (!g) return;
    // loadValues passed over the panes whose switch is off or whose mode is not chosen; the
    // opposite tests here load those. For a text effect with tag 3 the radius pane is done
    // already, so the rose pane is loaded now; with tag 0 both are.
    int tag = fontKern()->modeTag();
    if (tag != 1) roseObj()->loadValuesIntoVXG(g);
    if (tag < 2 || tag > 4) radiusObj()->loadValuesIntoVXG(g);
    const std::pair<QCheckBox*, InspectorGV*> parts[] = {
        {outlineSwitch_, outline()}, {useFillSwitch_, fillObj()}, {useMultipleSwitch_, multiple()},
        {useSkewSwitch_, skew()},    {useShadowSwitch_, shadow()},
    };
    for (auto& [sw, pane] : parts)
        if (!on(sw) && pane) pane->loadValuesIntoVXG(g);
}

void VellixController::loadAttributesOf(InspectorGV* pane) {
    if (!graphicView_ || !pane || graphicView_->hasEmptySelection()) return;
    DisplayOff off(displayDisabled_);
    // The list is walked from its last graphic to its first, and those that are no MetaGraphic are
    // passed over.
    GraphicList slist = graphicView_->selectedGraphics();
    for (auto it = slist.rbegin(); it != slist.rend(); ++it)
        if (isKindNamed(it->get(), "MetaGraphic")) pane->loadValuesIntoVXG(it->get());
}

// getter and setterName must name the same property as setter: the change object is given the
// names, while the graphics are changed through the pointer.
void VellixController::hideShow(QCheckBox* sw, void (Graphic::*setter)(bool), const char* getter,
                                const char* setterName, const char* title, InspectorGV* pane) {
    bool state = on(sw);
    {
        auto change = kit::make<SelectorChange>(graphicView_, getter, setterName, 3, title);
        // The inner block ends the bracket before a pane is shown or removed, so only the change
        // to the graphics lies inside it.
        ChangeBracket bracket(change.get());
        graphicsPerformWith(setter, state);
    }
    if (state) loadInspector(pane);
    else removeInspector(pane);
}

void VellixController::hideShowOutline() {
    hideShow(outlineSwitch_, &Graphic::changeUseOutline, "useOutline", "changeUseOutline:", "Use Outline", outline());
}

void VellixController::hideShowFill() {
    hideShow(useFillSwitch_, &Graphic::changeUseFill, "useFill", "changeUseFill:", "Use Fill", fillObj());
    // Tested after hideShow, so it sees what bay one holds once the fill pane has been removed.
    if (!on(useFillSwitch_) && inspectorInBayOne_ == outline()) outline()->hideShowFillTop(true);
}

void VellixController::hideShowMultiple() {
    hideShow(useMultipleSwitch_, &Graphic::changeUseMultiple, "useMultiple", "changeUseMultiple:", "Use Multiple",
             multiple());
    // Only the pane now in bay one is adjusted; if that is neither the outline nor the fill pane,
    // nothing more happens.
    if (!on(useMultipleSwitch_)) {
        if (inspectorInBayOne_ == outline()) outline()->hideShowTopOnly(false);
        else if (inspectorInBayOne_ == fillObj()) fillObj()->hideShowTopOnly(false);
    }
}

void VellixController::hideShowSkew() {
    hideShow(useSkewSwitch_, &Graphic::changeUseSkew, "useSkew", "changeUseSkew:", "Use Skew", skew());
}

void VellixController::hideShowShadow() {
    hideShow(useShadowSwitch_, &Graphic::changeUseShadow, "useShadow", "changeUseShadow:", "Use Shadow", shadow());
}

VellixController* VellixController::resetSwitches() {
    for (QCheckBox* s : {outlineSwitch_, useFillSwitch_, useMultipleSwitch_, useSkewSwitch_, useShadowSwitch_})
        s->setChecked(false);
    return this;
}

void VellixController::resetDefaults() {
    // Order matters: the switches, panes and mode tag are put back before loadValues, because that
    // copies the panel's settings into the selected graphic. The panel's flushing is disabled
    // meanwhile and it is flushed once at the end.
    displayDisabled_ = true;
    if (inspectorPanel_) inspectorPanel_->disableFlushWindow();
    resetSwitches();
    if (selectedGraphic_) selectedGraphic_->setEffect(0);
    for (InspectorGV* p : {scaleRotInspector_.get(), skew(), shadow()})
        if (p) p->resetDefaults();
    fontKern()->selectModeTag(0);
    loadValues();
    fontKern()->resetKernArray(this);
    if (inspectorPanel_) {
        inspectorPanel_->enableFlushWindow();
        inspectorPanel_->flushWindow();
    }
    displayDisabled_ = false;
}

void VellixController::resetDefaultsAndDisplay(bool display) {
    resetDefaults();
    if (display && graphicView_) {
        // Caches are freed so that the graphics are drawn from the reset values, not from an
        // earlier rendering.
        graphicView_->graphicsPerformAndDraw([](Graphic& g) { g.freeCache(); }, true);
        graphicView_->flushWindow();
    }
}

Graphic* VellixController::newVXG() {
    if (!graphicView_) {
        std::printf("no view to make new one in...\n");
        std::fflush(stdout);
        return nullptr;
    }
    // Made like every effect graphic: it takes the panel's settings as it is made.
    kit::Ref<VXGraphic> g = Graphic::newGraphic<VXGraphic>();
    g->setStringValue(fontKern()->text());
    fontKern()->loadValuesIntoVXG(g.get());
    // If this fails, the local Ref lets go of the graphic and the inspectors are left as they
    // were.
    if (!g->autoCreateIn(graphicView_)) return nullptr;
    setInspectorsOf(g.get());
    loadAppropriateInspectorFor(g.get());
    return g.get();
}

bool VellixController::createNewTextEffectWithIn(const char* effect, const char* text, GraphicView* view) {
    if (!effect || !text) return false;
    graphicView_ = view;
    hideShowFontKern();
    // Text and mode have to be in the font pane before newVXG, which takes them from there. The
    // mode is the number at the start of effect: "3" gives 3, and a string that starts with no
    // number gives 0.
    fontKern()->setText(text);
    fontKern()->selectModeTag(static_cast<int>(std::strtol(effect, nullptr, 10)));
    newVXG();
    return true;
}

}  // namespace pellum
