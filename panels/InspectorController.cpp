/*
 * Swaps pane views in a single bay and keeps the shown pane filled from the canvas's selection.
 * Showing runs from loadInspector to addInspectorTo, which puts in a placeholder for null, calls
 * reallyAddInspectorTo if the pane changes, and then reloads values. Edits run the other way,
 * through graphicsPerformWithAndDraw to the canvas. The canvas and selected graphic are borrowed
 * raw pointers; panes are held by reference and own their views, although Qt parents the shown
 * view to the bay.
 */
#include "panels/InspectorController.h"

#include "app/DocumentTamberDesign.h"

#include <QWidget>

#include "panels/NullInspector.h"
#include "platform/appkit/Panel.h"

namespace pellum {

KIT_DEFINE_CLASS(InspectorController, kit::Object, 0)

InspectorController::InspectorController() : bayOne_(std::make_unique<QWidget>()) {}

InspectorController::~InspectorController() {
    // Only the controller that is currently shared clears the shared pointer; the end of another
    // one leaves it alone.
    if (CanvasInspector* shared = &CanvasInspector::shared(); shared == this) CanvasInspector::setShared(nullptr);
    // The panes keep their views; the bay lets go of the shown one without deleting it.
    if (inspectorInBayOne_ && inspectorInBayOne_->isViewLoaded()) inspectorInBayOne_->view()->setParent(nullptr);
}

InspectorController* InspectorController::init() {
    numberBays_ = 1;
    return this;
}

// The class must be registered, creatable and derived from InspectorGV, or the answer is null.
// init() runs before the bay, name and controller are set, so an override of it cannot use
// controller() yet. The caller holds the only reference made here.
kit::Ref<InspectorGV> InspectorController::allocInspectorChildBay(const std::string& name, int bay) {
    const kit::Class* cls = kit::Class::named(name + "Inspector");
    if (!cls || !cls->canCreate() || !cls->isSubclassOf(InspectorGV::classObject())) return nullptr;
    kit::Ref<InspectorGV> pane(kit::cast<InspectorGV>(cls->create()));
    if (!pane) return nullptr;
    pane->init();
    pane->setBayNumber(bay);
    pane->setInspectorName(name);
    pane->setInspector(this);
    return pane;
}

// The raw pointer returned stays valid because childPanes_ holds a reference for the controller's
// life.
InspectorPane* InspectorController::allocInspectorChild(const std::string& name, int bay) {
    kit::Ref<InspectorGV> pane = allocInspectorChildBay(name, bay);
    if (pane) childPanes_.push_back(pane);
    return pane.get();
}

// Cached by name alone: a second call with another bay number returns the first pane. A null
// result is cached too, so a name that failed is not tried again.
InspectorPane* InspectorController::toolInspector(const std::string& name, int bay) {
    auto at = toolPanes_.find(name);
    if (at != toolPanes_.end()) return at->second;
    auto* pane = dynamic_cast<InspectorGV*>(allocInspectorChild(name, bay));
    toolPanes_[name] = pane;
    return pane;
}

GraphicList InspectorController::selectionOf(GraphicView* view) const {
    return view ? view->selectedGraphics() : GraphicList{};
}

void InspectorController::loadInspectorsIn(const GraphicList& slist, GraphicView* view) {
    (void)slist;
    graphicView_ = view;
    loadInspector(scaleRotInspector_.get());
}

// The canvas is cleared before the bay is emptied, so the placeholder is loaded with no view and
// an empty selection.
void InspectorController::empty() {
    selectedGraphic_ = nullptr;
    graphicView_ = nullptr;
    emptyBay(bayOne_.get());
}

void InspectorController::emptyBay(QWidget* bay) {
    addInspectorTo(bay == bayOne_.get() ? null1_.get() : null2_.get(), bay);
}

void InspectorController::loadInspector(InspectorGV* pane) {
    selectedGraphic_ = graphicView_ ? graphicView_->selectedGraphic() : nullptr;
    addInspectorTo(pane, bayOne_.get());
}

// Passing the pane already shown skips the swap but still reloads its values, which is how a
// changed selection reaches it. A bay other than bayOne_ gets no view swap, only the load and a
// repaint.
void InspectorController::addInspectorTo(InspectorGV* pane, QWidget* bay) {
    if (inspectorPanel_) inspectorPanel_->disableFlushWindow();
    if (bay == bayOne_.get() && (!pane || pane != inspectorInBayOne_)) {
        if (!pane) pane = null1_.get();
        if (pane != inspectorInBayOne_) reallyAddInspectorTo(pane, bay);
    }
    if (pane) pane->loadInspectorIn(selectionOf(graphicView_), graphicView_);
    if (bay) bay->update();
    if (inspectorPanel_) {
        inspectorPanel_->enableFlushWindow();
        inspectorPanel_->flushWindow();
    }
}

// A null pane or bay leaves the present pane in place. The new view is fetched first, which builds
// its layout on first use.
void InspectorController::reallyAddInspectorTo(InspectorGV* pane, QWidget* bay) {
    if (!pane || !bay) return;
    QWidget* v = pane->view();
    // findChildren returns a separate list, so unparenting inside the loop does not disturb the
    // iteration.
    for (QWidget* old : bay->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);  // the old pane keeps its view for a later return
    }
    // The outgoing pane is unloaded and its wells disconnected before shownPane_ changes below,
    // because that assignment may drop the last reference to it.
    if (InspectorGV* old = inspectorInBayOne_) {
        old->unload();
        old->deactivateAllWells();
    }
    inspectorInBayOne_ = pane;
    shownPane_ = pane;
    if (v) {
        // Qt hides a widget when its parent changes, so show() has to follow setParent().
        v->setParent(bay);
        v->move(0, 0);
        v->show();
    }
}

void InspectorController::removeInspector(InspectorGV* pane) {
    if (pane && pane == inspectorInBayOne_) addInspectorTo(null1_.get(), bayOne_.get());
}

void InspectorController::makeKeyAndOrderFront(kit::Object* sender) {
    if (inspectorPanel_) inspectorPanel_->makeKeyAndOrderFront(sender);
}
void InspectorController::orderOut(kit::Object* sender) {
    if (inspectorPanel_) inspectorPanel_->orderOut(sender);
}
// The panel receives the controller as sender, not the caller's object.
void InspectorController::orderFront(kit::Object* sender) {
    (void)sender;
    if (inspectorPanel_) inspectorPanel_->orderFront(this);
}

// With draw false the edit is still applied and the document still told, but the window is not
// flushed here. A change manager of another class makes the cast null and skips the document.
void InspectorController::graphicsPerformWithAndDraw(const std::function<void(Graphic&)>& op, bool draw) {
    if (!graphicView_) return;
    graphicView_->graphicsPerformAndDraw(op, draw);
    // The document hears of the edit; such edits mark nothing.
    if (auto* doc = dynamic_cast<DocumentTamberDesign*>(graphicView_->changeManager())) doc->attributesChanged();
    if (draw) graphicView_->flushWindow();
}

// Reloads the shown pane for the given canvas without swapping panes or touching selectedGraphic_.
void InspectorController::updateForView(GraphicView* view) {
    graphicView_ = view;
    if (inspectorInBayOne_) inspectorInBayOne_->loadInspectorIn(selectionOf(view), view);
}

void InspectorController::setTitle(const std::string& title) {
    title_ = title;
    if (inspectorPanel_) inspectorPanel_->setTitle(title);
}

}  // namespace pellum
