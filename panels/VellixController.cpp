/*
 * Runs the inspector panel: builds its buttons and switches, makes the standard panes and decides
 * which one the bay shows. A selection change enters at loadInspectorsIn, which picks a pane from
 * the first selected graphic and hands it to addInspectorTo; that method swaps the pane, sets the
 * title and buttons and loads the values. The constructor only builds the controls, so
 * initInTimeMonitorDone has to follow before there is a panel or a standard pane. The choosing
 * methods share graphicView_, the canvas last reported, and inspectorInBayOne_, the pane now
 * shown.
 */
#include "panels/VellixController.h"

#include <algorithm>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "model/DefaultsAccess.h"
#include "model/TimeMonitor.h"
#include "panels/LayerInspector.h"
#include "panels/NullInspector.h"
#include "panels/TBDragButton.h"
#include "canvas/GraphicView.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/Panel.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(VellixController, InspectorContGV, 0)

namespace {

// A window delegate that saves the panel frame on every move.
class InspectorPanelDelegate : public kit::WindowDelegate {
public:
    // Holds a plain pointer and owns nothing, so the delegate must be off the panel before the
    // controller is destroyed.
    explicit InspectorPanelDelegate(VellixController* c) : c_(c) {}
    void windowDidMove(kit::Window* window) override { (void)window; c_->windowDidMove(); }
    void windowDidResize(kit::Window* window) override { (void)window; c_->windowDidResize(); }

private:
    VellixController* c_;
};

// The pane's name doubles as the key for the localized title. A null pane gives a single space
// instead of being dereferenced.
std::string paneTitle(const InspectorGV* pane) {
    return pane ? kit::localized("Pellum", pane->inspectorName()) : std::string(" ");
}

}  // namespace

// Needs bayOne_ from the base class constructor, because buildPanel puts it into the column at
// once. No panel exists yet at this point; the controls get theirs in initInTimeMonitorDone.
VellixController::VellixController() { buildPanel(); }

VellixController::~VellixController() {
    // The delegate is a static in initInTimeMonitorDone and outlives this object, so a later move
    // of the panel would otherwise reach a destroyed controller through it.
    if (inspectorPanel_) inspectorPanel_->setDelegate(nullptr);
    // A QWidget deletes its children along with itself. The shown pane's view therefore leaves the
    // bay first, and the bay then leaves controls_, which as a member of this class is destroyed
    // before the members of the base class.
    if (inspectorInBayOne_ && inspectorInBayOne_->isViewLoaded()) inspectorInBayOne_->view()->setParent(nullptr);
    inspectorInBayOne_ = nullptr;
    bayOne_->setParent(nullptr);  // the bay belongs to the base class
}

// Returned by reference so that callers can both test and set it. It starts false, so the first
// empty selection only arms it and the next one brings up the page pane.
bool& VellixController::secondTime() {
    static bool flag = false;
    return flag;
}

// Builds the three rows of controls with the bay below them, and connects the signals last. It
// runs once, from the constructor, and leaves the view button without its drop handling, which
// finalInit adds.
void VellixController::buildPanel() {
    controls_ = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(controls_.get());
    // Effect panes on the first row, the other panes on the second.
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    auto* otherButtons = new QHBoxLayout;
    column->addLayout(otherButtons);

    modeMatrix_ = new QButtonGroup(controls_.get());
    // The position in this array becomes the button's id. The same numbers 0 to 4 appear in the
    // idClicked switch below and in hiliteRightButton, so a new or moved entry has to be changed
    // in all three places.
    const char* modes[] = {"Outline", "Fill", "Multiple", "Skew", "Shadow"};
    for (int tag = 0; tag < 5; ++tag) {
        auto* b = new QPushButton(QString::fromStdString(kit::localized("Pellum", modes[tag])));
        b->setCheckable(true);
        modeMatrix_->addButton(b, tag);
        buttons->addWidget(b);
    }
    tagLineRotMatrix_ = new QButtonGroup(controls_.get());
    // These ids follow the same rule: 0, 1 and 2 here must agree with the second switch below and
    // with the second half of hiliteRightButton.
    const char* others[] = {"Super Text", "Graphic", "Scale"};
    for (int tag = 0; tag < 3; ++tag) {
        auto* b = new QPushButton(QString::fromStdString(kit::localized("Pellum", others[tag])));
        b->setCheckable(true);
        tagLineRotMatrix_->addButton(b, tag);
        otherButtons->addWidget(b);
    }
    auto* first = new QPushButton(QString::fromStdString(kit::localized("Pellum", "First")));
    first->setCheckable(true);
    firstInspectorButton_ = first;
    auto* view = new TBDragButton(QString::fromStdString(kit::localized("Pellum", "View")));
    view->setCheckable(true);
    viewButton_ = view;
    otherButtons->addWidget(first);
    otherButtons->addWidget(view);

    auto* switches = new QHBoxLayout;
    column->addLayout(switches);
    auto makeSwitch = [&](const char* title) {
        auto* s = new QCheckBox(QString::fromStdString(kit::localized("Pellum", title)));
        switches->addWidget(s);
        return s;
    };
    outlineSwitch_ = makeSwitch("Outline");
    useFillSwitch_ = makeSwitch("Fill");
    useMultipleSwitch_ = makeSwitch("Multiple");
    useSkewSwitch_ = makeSwitch("Skew");
    useShadowSwitch_ = makeSwitch("Shadow");
    auto* reset = new QPushButton(QString::fromStdString(kit::localized("Pellum", "Reset")));
    switches->addWidget(reset);

    // Parenting the bay to controls_ makes Qt treat it as a child to delete, though it is owned
    // elsewhere; the destructor undoes this parenting for that reason.
    bayOne_->setParent(controls_.get());
    bayOne_->setMinimumSize(260, 300);
    // The stretch factor of 1 gives spare height to the bay, so the button rows keep their height
    // when the panel grows.
    column->addWidget(bayOne_.get(), 1);

    // The matrices start with no selected cell.
    for (QButtonGroup* m : {modeMatrix_, tagLineRotMatrix_}) Inspector::selectCellWithTagInMatrix(-1, m);

    // idClicked, like clicked on the buttons below, answers clicks and not setChecked.
    // hiliteRightButton can therefore change the checked buttons without loading a pane again.
    QObject::connect(modeMatrix_, &QButtonGroup::idClicked, [this](int tag) {
        switch (tag) {
        case 0: loadOutlineInspector(); break;
        case 1: loadFillInspector(); break;
        case 2: loadMultipleInspector(); break;
        case 3: loadSkewInspector(); break;
        case 4: loadShadowInspector(); break;
        }
    });
    QObject::connect(tagLineRotMatrix_, &QButtonGroup::idClicked, [this](int tag) {
        switch (tag) {
        case 0: hideShowFontKern(); break;
        case 1: hideShowGraphics(); break;
        case 2: hideShowScaleRot(); break;
        }
    });
    QObject::connect(first, &QPushButton::clicked, [this] { defaultInspector(); });
    QObject::connect(view, &QPushButton::clicked, [this] { showViewInspector(); });
    QObject::connect(outlineSwitch_, &QCheckBox::clicked, [this] { hideShowOutline(); });
    QObject::connect(useFillSwitch_, &QCheckBox::clicked, [this] { hideShowFill(); });
    QObject::connect(useMultipleSwitch_, &QCheckBox::clicked, [this] { hideShowMultiple(); });
    QObject::connect(useSkewSwitch_, &QCheckBox::clicked, [this] { hideShowSkew(); });
    QObject::connect(useShadowSwitch_, &QCheckBox::clicked, [this] { hideShowShadow(); });
    QObject::connect(reset, &QPushButton::clicked, [this] { resetDefaultsAndDisplay(true); });
}

// The order matters: the panel has to exist before the controls move into it, and the controls
// must be in place before they are measured. The panes are made after that, and finalInit comes
// last. Returns this, so the call can be chained.
VellixController* VellixController::initInTimeMonitorDone(TimeMonitor* monitor, float* done) {
    init();
    auto panel = kit::make<kit::Panel>(kit::Rect(100, 100, 300, 420), kit::localized("Pellum", "Inspector"));
    inspectorPanel_ = panel;
    controls_->setParent(panel->widget());
    controls_->show();
    // The frame is restored under the same name that windowDidMove saves it under; the two strings
    // must stay equal or the panel forgets its place.
    panel->setFrameUsingName("Inspector_Frame");
    // The panel is never narrower or lower than its controls.
    QSize need = controls_->sizeHint();
    // Measured after the frame is restored, because a saved frame may be too small for the present
    // controls. Each side is raised on its own: content of 300 by 420 with controls needing 340 by
    // 400 becomes 340 by 420.
    kit::Size content = panel->contentSize();
    if (content.width < need.width() || content.height < need.height())
        panel->setContentSize({std::max(content.width, float(need.width())), std::max(content.height, float(need.height()))});
    // Called by hand because the delegate is not attached yet, so the size set above would not
    // reach the controls otherwise. It also saves the corrected frame.
    windowDidResize();
    panel->setFloatingPanel(!TBGetDefaultBoolValue("DontFloatPanels"));
    // One delegate serves the whole process. Starting up again deletes the former one, so a panel
    // that still refers to it must not be used afterwards.
    static InspectorPanelDelegate* delegate = nullptr;
    delete delegate;
    delegate = new InspectorPanelDelegate(this);
    panel->setDelegate(delegate);
    panel->setBecomesKeyOnlyIfNeeded(true);
    CanvasInspector::setShared(this);
    getNibsInTimeMonitorDone(monitor, done);
    finalInit();
    return this;
}

// Ends in windowDidMove because a resize changes the saved frame as well. Does nothing while the
// panel or the controls are missing.
void VellixController::windowDidResize() {
    if (!inspectorPanel_ || !controls_) return;
    kit::Size s = inspectorPanel_->contentSize();
    controls_->resize(int(s.width), int(s.height));
    windowDidMove();
}

void VellixController::windowDidMove() {
    if (inspectorPanel_) inspectorPanel_->saveFrameUsingName("Inspector_Frame");
}

// Walks a table of steps; each step announces its title with the current fraction and then makes
// its panes. The controller's pane members are filled here, so the methods that read them
// directly, such as hideShowGraphics, rely on this having run.
void VellixController::getNibsInTimeMonitorDone(TimeMonitor* monitor, float* done) {
    float local = 0;
    // Without a progress variable from the caller the loop counts in a local one, so the code
    // below never tests for null. The caller's own value is not reset and goes on from where it
    // stood.
    float* fraction = done ? done : &local;
    // Pairs the address of a pane member with the two arguments for makePane, so a single loop can
    // fill different members.
    struct Step {
        const char* title;
        std::vector<std::pair<kit::Ref<InspectorGV>*, std::pair<const char*, int>>> panes;
    };
    const Step steps[] = {
        {"Loading Size Inspector...", {{&sizeLocInspector_, {"SizeLoc", 1}}, {&null1_, {"Null", 0}}, {&null2_, {"Null", 1}}}},
        {"Finalizing Init...", {{&graphicInspector_, {"Graphic", 0}}}},
        {"Loading View Inspector...", {{&viewInspector_, {"View", 0}}}},
        {"Loading Text Inspector...", {{&fontKern_, {"FontKern", 0}}}},
        {"Loading Outline Inspector...", {{&outline_, {"Outline", 0}}}},
        {"Loading Fill Inspector...", {{&fill_, {"Fill", 1}}}},
        {"Loading Multiple Inspector...", {{&multiple_, {"Multiple", 0}}}},
        {"Loading Skew Inspector...", {{&skew_, {"Skew", 1}}}},
        {"Loading Shadow Inspector...", {{&shadow_, {"Shadow", 0}}}},
        {"Loading Rose Inspector...", {{&roseObj_, {"Rose", 1}}}},
        {"Loading Radius Inspector...", {{&radiusObj_, {"Radius", 1}}}},
        {"Loading Box Inspector...", {{&objectRadius_, {"ObjectRadius", 1}}}},
        {"Loading Scale Inspector...", {{&scaleRotInspector_, {"ScaleRot", 1}}}},
    };
    const std::size_t n = sizeof steps / sizeof steps[0];
    for (std::size_t i = 0; i < n; ++i) {
        if (monitor) monitor->nextStepTitle(*fraction, kit::localized("Pellum", steps[i].title));
        for (auto& [field, spec] : steps[i].panes) *field = makePane(spec.first, spec.second);
        // The last step adds nothing, so thirteen steps advance the fraction by 12 times 0.05,
        // which is 0.6. Adding a step moves the end value too.
        if (i + 1 < n) *fraction += 0.05f;
    }
}

// The title may still carry the name of a pane, so it goes back to the general one once the base
// class has done its part.
void VellixController::empty() {
    InspectorController::empty();
    setTitle(kit::localized("Pellum", "Inspector"));
}

void VellixController::finalInit() {
    // viewButton_ is declared as a plain QAbstractButton, so the cast is needed to reach the drop
    // settings; a button of another class is simply left without them.
    if (auto* button = dynamic_cast<TBDragButton*>(viewButton_)) {
        button->setAcceptableTypes({kit::FilenamesPboardType});
        button->setDragAction([this](const std::string& path) { loadABGImage(path); });
    }
}

void VellixController::loadABGImage(const std::string& path) {
    GraphicView* view = graphicView();
    // Without a canvas, or when the canvas does not take the file, the shown pane stays as it is.
    if (!view || !view->initTemplateFromFile(path)) return;
    loadGridInspectorForView(view);
}

// The layer inspector is not one of the panes in the bay, so it has to be emptied separately from
// the base class's panes.
void VellixController::flushInspectors() {
    InspectorContGV::flushInspectors();
    LayerInspector::instance()->empty(this);
}

// ---- Showing panes ----------------------------------------------------------------------------

void VellixController::addInspectorTo(InspectorGV* pane, QWidget* bay) {
    // Holds back flushing until the pane, title, buttons and values are all in place, so the panel
    // does not appear half changed. The enable call at the end balances it, so an early return
    // added between the two would leave flushing off.
    if (inspectorPanel_) inspectorPanel_->disableFlushWindow();
    // A pane already in the bay skips the swap but is still reloaded below, which is how a new
    // selection refreshes it. A null pane stands for the empty pane null1_, and if that is already
    // shown nothing is swapped.
    if (bay == bayOne_.get() && (!pane || pane != inspectorInBayOne_)) {
        if (!pane) pane = null1_.get();
        if (pane && pane != inspectorInBayOne_) {
            reallyAddInspectorTo(pane, bay);
            setTitle(paneTitle(pane));
            hiliteRightButton(pane);
        }
    }
    // Runs after the swap, once the pane is in the bay. After a null request pane now points to
    // null1_, so that one gets the call.
    if (pane) pane->loadInspectorIn(selectionOf(graphicView_), graphicView_);
    if (bay) bay->update();
    if (inspectorPanel_) {
        inspectorPanel_->enableFlushWindow();
        inspectorPanel_->flushWindow();
    }
}

// Works out one id per button group, with -1 for no button, so that at most one button of the
// panel is lit. For fill_ this gives 1 in the first group, -1 in the second, and both single
// buttons off.
void VellixController::hiliteRightButton(InspectorGV* pane) {
    int mode = -1;
    if (pane && pane == outline_.get()) mode = 0;
    else if (pane && pane == fill_.get()) mode = 1;
    else if (pane && pane == multiple_.get()) mode = 2;
    else if (pane && pane == skew_.get()) mode = 3;
    else if (pane && pane == shadow_.get()) mode = 4;
    Inspector::selectCellWithTagInMatrix(mode, modeMatrix_);
    int other = -1;
    if (pane && pane == fontKern_.get()) other = 0;
    else if (pane && pane == graphicInspector_.get()) other = 1;
    else if (pane && pane == scaleRotInspector_.get()) other = 2;
    Inspector::selectCellWithTagInMatrix(other, tagLineRotMatrix_);
    bool isView = pane && pane == viewInspector_.get();
    viewButton_->setChecked(isView);
    // The First button stands for a graphic's own pane: it is lit for a pane that no other button
    // claims and that is not the size, HTML or text link pane. The rose and radius panes light it,
    // for example.
    bool own = mode < 0 && other < 0 && !isView && pane != sizeLocInspector_.get() &&
               !(htmlInspector_ && pane == htmlInspector_.get()) &&
               !(textLinkInspector_ && pane == textLinkInspector_.get());
    firstInspectorButton_->setChecked(own);
}

// The canvas is stored before anything else, since the pane loading further down reads
// graphicView_ instead of the parameter. With several graphics selected, the first in the list
// alone decides the pane.
void VellixController::loadInspectorsIn(const GraphicList& slist, GraphicView* view) {
    graphicView_ = view;
    // The layer list follows the canvas only while it is visible. A null canvas is passed on with
    // the tag -1.
    if (LayerInspector* layers = LayerInspector::instance(); layers->isVisible())
        layers->loadLayersOfViewAndSelectTag(view, view ? view->lastLayerSelected() : -1);
    if (!slist.empty()) {
        loadAppropriateInspectorFor(slist.front().get());
        loadAppropriateInspectors();
        return;
    }
    // Editing text in place is not reported by the canvas yet: the text link pane waits
    // for the web panes.
    if (secondTime()) {
        // An empty selection shows the page pane every other time: the first call arms the flag
        // and leaves the old pane up, the second clears it and switches. A selection with graphics
        // in it returns earlier and leaves the flag alone.
        secondTime() = false;
        loadViewInspectors();
    } else {
        secondTime() = true;
    }
}

// Prefers to leave the present pane up, so that the panel does not jump about as the user selects.
// Otherwise the graphic's firstInspector is taken, and a null result makes addInspectorTo show the
// empty pane.
void VellixController::loadAppropriateInspectorFor(Graphic* graphic) {
    InspectorGV* shown = inspectorInBayOne_;
    InspectorGV* chosen = nullptr;
    // These panes stay whatever is selected, even for a null graphic. The align and HTML members
    // are tested first because they may not have been made, and a null member must not match.
    bool keep = shown && (shown == scaleRotInspector_.get() || shown == graphicInspector_.get() ||
                          shown == sizeLocInspector_.get() || (alignInspector_ && shown == alignInspector_.get()) ||
                          (htmlInspector_ && shown == htmlInspector_.get()));
    if (!keep && shown && shown->canInspect(graphic) && appliesTo(shown, graphic)) keep = true;
    if (keep) chosen = shown;
    else if (graphic) chosen = dynamic_cast<InspectorGV*>(graphic->firstInspector());
    addInspectorTo(chosen, bayOne_.get());
}

// Copies the values of the one graphic the canvas names as selected into the controls. Without
// such a graphic the controls keep what they show.
void VellixController::loadAppropriateInspectors() {
    selectedGraphic_ = graphicView_ ? graphicView_->selectedGraphic() : nullptr;
    if (selectedGraphic_) takeValuesFromVXG(selectedGraphic_);
}

namespace {
bool isTextEffects(const Graphic* g) { return InspectorContGV::isKindNamed(g, "VXGraphic"); }
// Effects 2, 3 and 4 share the radius pane; effect 1 is tested apart and belongs to the rose pane.
bool isRadial(const Graphic* g) { return g && g->effect() >= 2 && g->effect() <= 4; }
}  // namespace

// The order of the tests is the order of precedence. A graphic with both fill and outline gets the
// fill pane, and skew or scaling count only when none of the tests here match.
InspectorPane* VellixController::findFirstAppropriateInspectorFor(Graphic* graphic) {
    if (!graphic) return nullptr;
    if (isKindNamed(graphic, "Image")) return graphic->defaultInspector();
    if (isTextEffects(graphic) && graphic->effect() == 1) return roseObj();
    if (isTextEffects(graphic) && isRadial(graphic)) return radiusObj();
    if (graphic->useFill()) return fillObj();
    if (graphic->useMultiple()) return multiple();
    if (graphic->useOutline()) return outline();
    if (graphic->useShadow()) return shadow();
    return findSecondAppropriateInspectorFor(graphic);
}

// The effect tests are repeated because this method can be called by itself, not just as the tail
// of the first one. A graphic with no skew, no rotation and both scales at exactly 1 gets null.
InspectorPane* VellixController::findSecondAppropriateInspectorFor(Graphic* graphic) {
    if (!graphic) return nullptr;
    if (isTextEffects(graphic) && graphic->effect() == 1) return roseObj();
    if (isTextEffects(graphic) && isRadial(graphic)) return radiusObj();
    if (graphic->useSkew()) return skew();
    if (graphic->rotation() != 0 || graphic->xscale() != 1.0f || graphic->yscale() != 1.0f)
        return scaleRotInspector_.get();
    return nullptr;
}

// Each test can only rule a pane out. A pane that none of them names, such as sizeLocInspector_,
// therefore applies to any graphic, and a new specialised pane needs a test of its own here.
bool VellixController::appliesTo(InspectorPane* paneBase, Graphic* graphic) {
    auto* pane = dynamic_cast<InspectorGV*>(paneBase);
    if (!pane || !graphic) return false;
    // Requires the member to be set, so a pane that has not been made is not matched.
    auto is = [&](const kit::Ref<InspectorGV>& field) { return field && pane == field.get(); };
    if (is(boxGraphicInspector_) && !isKindNamed(graphic, "BoxGraphic") && !isKindNamed(graphic, "BoxGroup"))
        return false;
    if (is(dateInspector_) && !isKindNamed(graphic, "DateText")) return false;
    if (is(arcInspector_) && !isKindNamed(graphic, "Arc")) return false;
    if (is(textInspector_) && !isKindNamed(graphic, "TextGraphic")) return false;
    if (is(objectRadius_) && !isKindNamed(graphic, "MRoundBox")) return false;
    if (is(fontKern_) && !isTextEffects(graphic)) return false;
    if (is(null1_) || is(null2_) || is(viewInspector_)) return false;
    if (is(multiple_) && !graphic->useMultiple()) return false;
    if (is(radiusObj_) && !(isTextEffects(graphic) && isRadial(graphic))) return false;
    if (is(roseObj_) && !(isTextEffects(graphic) && graphic->effect() == 1)) return false;
    if (is(outline_) && !graphic->useOutline()) return false;
    if (is(skew_) && !graphic->useSkew()) return false;
    if (is(shadow_) && !graphic->useShadow()) return false;
    if (is(fill_) && !graphic->useFill()) return false;
    if ((is(tiffInspector_) || is(epsInspector_)) && !isKindNamed(graphic, "Image")) return false;
    // An image offers the bitmap pane as its own exactly when its picture is a bitmap.
    if (is(tiffInspector_) && graphic->defaultInspector() != pane) return false;
    return true;
}

// Remembers the shown pane on the graphic. The empty pane is not recorded, since it would replace
// a useful choice with a blank one.
void VellixController::setInspectorsOf(Graphic* graphic) {
    if (graphic && inspectorInBayOne_ && inspectorInBayOne_ != null1_.get())
        graphic->setLastFirstInspector(inspectorInBayOne_);
}

void VellixController::defaultInspector() {
    selectedGraphic_ = graphicView_ ? graphicView_->selectedGraphic() : nullptr;
    if (selectedGraphic_) {
        loadInspector(dynamic_cast<InspectorGV*>(selectedGraphic_->defaultInspector()));
    } else if (graphicView_ && graphicView_->hasEmptySelection()) {
        loadViewInspectors();
    }
}

// The second load passes an empty list on purpose: addInspectorTo loads with the canvas's
// selection, while this pane describes the page.
void VellixController::loadViewInspectors() {
    addInspectorTo(viewInspector_.get(), bayOne_.get());
    if (viewInspector_) viewInspector_->loadInspectorIn({}, graphicView_);
}

// The canvas must be set first, because loadViewInspectors takes it from graphicView_.
void VellixController::loadViewInspectorForView(GraphicView* view) {
    graphicView_ = view;
    loadViewInspectors();
}

void VellixController::showViewInspector() {
    // Without a canvas the page pane is shown for none; the document's canvas is found
    // through the application once documents register theirs.
    loadViewInspectors();
}

void VellixController::loadInspectorForClass(const kit::Class* cls) {
    const kit::Class* vxg = kit::Class::named("VXGraphic");
    // Compares the class itself, so a subclass of VXGraphic does not count; the test of vxg covers
    // a class that is not registered.
    if (cls && vxg && cls == vxg) hideShowFontKern();
}

void VellixController::loadHtmlInspector() {
    loadInspector(htmlInspector());
    orderFront(nullptr);
}

void VellixController::showTextLinkNumberInText(const std::string* link, int number, kit::TextView* text) {
    InspectorGV* pane = textLinkInspector();
    if (!pane) return;
    // The pane is brought in first, and only if needed, so that the link is shown after any
    // loading that addInspectorTo does.
    if (inspectorInBayOne_ != pane) addInspectorTo(pane, bayOne_.get());
    pane->showTextLinkNumberInText(link, number, text);
}

// ---- Relaying edits -------------------------------------------------------------------------------

void VellixController::graphicsPerform(const std::function<void(Graphic&)>& op) {
    if (!graphicView_) return;
    // With display off the operation still reaches the graphics, but nothing is drawn or flushed
    // and attributesChanged is not called. Turning display on again through setDisplay does the
    // drawing that was left out.
    if (displayDisabled_) {
        graphicView_->graphicsPerformAndDraw(op, false);
        return;
    }
    graphicView_->graphicsPerformAndDraw(op, true);
    attributesChanged();
    graphicView_->flushWindow();
}

void VellixController::setDisplay(bool switchOn) {
    if (switchOn) {
        setCanDisplay(false);
        return;
    }
    // Display has to be on before the update, which asks for drawing in the same call.
    setCanDisplay(true);
    if (graphicView_) {
        graphicView_->graphicsPerformAndDraw([](Graphic& g) { g.update(); }, true);
        graphicView_->flushWindow();
    }
}

}  // namespace pellum
