/*
 * Decides which pane goes into bay one for a canvas and its selected graphic, making named panes
 * when they are first asked for. The load methods end in addInspectorTo, which reads graphicView_,
 * so those that are handed a canvas store it before they load. Panes loaded through loadInspector
 * are also recorded on the selected graphic, while the nudge, grid and align panes bypass that
 * step. New graphics take the opposite path: they are seeded from panes that already exist.
 */
#include "panels/InspectorContGV.h"

#include "platform/appkit/Panel.h"

namespace pellum {

KIT_DEFINE_CLASS(InspectorContGV, InspectorController, 0)

InspectorContGV::InspectorContGV() = default;
InspectorContGV::~InspectorContGV() = default;

// Looks the class up by name at run time, so the caller needs no header for it. A null graphic or
// an unregistered name answers false.
bool InspectorContGV::isKindNamed(const Graphic* graphic, std::string_view className) {
    const kit::Class* cls = kit::Class::named(className);
    return graphic && cls && graphic->isKindOfClass(*cls);
}

// A registered class wins: "Skew" first tries "SkewInspector". Failing that, "Transfer" and
// "Screen" give null, and other names get a plain InspectorGV set up in the same way, so callers
// of those two must allow for null.
kit::Ref<InspectorGV> InspectorContGV::makePane(const std::string& name, int bay) {
    if (kit::Ref<InspectorGV> pane = allocInspectorChildBay(name, bay)) return pane;
    if (name == "Transfer" || name == "Screen") return nullptr;
    auto pane = kit::make<InspectorGV>();
    pane->init();
    pane->setBayNumber(bay);
    pane->setInspectorName(name);
    pane->setInspector(this);
    return pane;
}

// The field is the cache, and its reference keeps the pane alive. A null result leaves the field
// empty, so the next request tries makePane again.
InspectorGV* InspectorContGV::named(kit::Ref<InspectorGV>& field, const char* name, int bay) {
    if (!field) field = makePane(name, bay);
    return field.get();
}

// The last argument is only stored on the pane and does not pick where it appears: loadInspector
// puts Outline (0) and Skew (1) alike into bayOne_.
InspectorGV* InspectorContGV::fontKern() { return named(fontKern_, "FontKern", 0); }
InspectorGV* InspectorContGV::outline() { return named(outline_, "Outline", 0); }
InspectorGV* InspectorContGV::fillObj() { return named(fill_, "Fill", 1); }
InspectorGV* InspectorContGV::multiple() { return named(multiple_, "Multiple", 0); }
InspectorGV* InspectorContGV::skew() { return named(skew_, "Skew", 1); }
InspectorGV* InspectorContGV::shadow() { return named(shadow_, "Shadow", 0); }
InspectorGV* InspectorContGV::roseObj() { return named(roseObj_, "Rose", 1); }
InspectorGV* InspectorContGV::radiusObj() { return named(radiusObj_, "Radius", 1); }
InspectorGV* InspectorContGV::objectRadiusPane() { return named(objectRadius_, "ObjectRadius", 1); }
InspectorGV* InspectorContGV::alignInspector() { return named(alignInspector_, "Align", 1); }
InspectorGV* InspectorContGV::sizeLocInspector() { return named(sizeLocInspector_, "SizeLoc", 1); }
InspectorGV* InspectorContGV::boxGraphicInspector() { return named(boxGraphicInspector_, "BoxGraphic", 1); }
InspectorGV* InspectorContGV::textInspector() { return named(textInspector_, "TextGraphic", 1); }
InspectorGV* InspectorContGV::dateInspector() { return named(dateInspector_, "DateText", 0); }
InspectorGV* InspectorContGV::transfer() { return named(transfer_, "Transfer", 0); }
InspectorGV* InspectorContGV::screen() { return named(screen_, "Screen", 1); }

// The selection is read again here because selectedGraphic_ may be left from an earlier call. With
// a null pane the bay shows the placeholder, but the graphic is still handed the null.
void InspectorContGV::loadInspector(InspectorGV* pane) {
    selectedGraphic_ = graphicView_ ? graphicView_->selectedGraphic() : nullptr;
    addInspectorTo(pane, bayOne_.get());
    if (wantsSticky() && selectedGraphic_) selectedGraphic_->setLastFirstInspector(pane);
}

// Panes run in the order line, first, second, so a later one can overwrite what an earlier one
// set. The line pane may also be the graphic's first or second pane; the comparisons keep it from
// running twice.
InspectorContGV* InspectorContGV::initializeGraphic(Graphic* graphic) {
    if (!graphic || isKindNamed(graphic, "MetaGraphic")) return this;
    auto* first = dynamic_cast<Inspector*>(graphic->firstInspector());
    auto* second = dynamic_cast<Inspector*>(graphic->secondInspector());
    Inspector* line = graphicInspector_.get();
    if (line) line->initializeGraphic(graphic);
    if (first && first != line) first->initializeGraphic(graphic);
    if (second && second != line) second->initializeGraphic(graphic);
    return this;
}

void InspectorContGV::loadGraphic(Graphic* graphic) {
    selectedGraphic_ = graphic;
    if (graphic) takeValuesFromVXG(graphic);
    if (inspectorInBayOne_) inspectorInBayOne_->loadGraphicIn(graphic, graphicView_);
}

// Both fields must be set before the call, since loadAppropriateInspectors takes no arguments and
// an override can learn the graphic and canvas only from them.
void InspectorContGV::setCurrVXGIn(Graphic* graphic, GraphicView* view) {
    selectedGraphic_ = graphic;
    graphicView_ = view;
    loadAppropriateInspectors();
}

void InspectorContGV::loadNudgeInspectorIn(GraphicView* view) {
    graphicView_ = view;
    selectedGraphic_ = view ? view->selectedGraphic() : nullptr;
    addInspectorTo(sizeLocInspector(), bayOne_.get());
    orderFront(nullptr);
}

void InspectorContGV::loadGridInspectorForView(GraphicView* view) {
    graphicView_ = view;
    addInspectorTo(viewInspector_.get(), bayOne_.get());
    orderFront(nullptr);
}

// Reloads values only while the grid pane is in the bay, and leaves graphicView_ as it was.
void InspectorContGV::updateGridInspectorForView(GraphicView* view) {
    if (viewInspector_ && inspectorInBayOne_ == viewInspector_.get()) viewInspector_->loadInspectorIn({}, view);
}

void InspectorContGV::loadAlignInspector(GraphicView* view) {
    graphicView_ = view;
    addInspectorTo(alignInspector(), bayOne_.get());
    orderFront(nullptr);
}

// Compares with the fields rather than calling sizeLocInspector(), so that asking does not create
// a pane.
InspectorPane* InspectorContGV::nudger() {
    InspectorGV* shown = inspectorInBayOne_;
    if (shown && (shown == sizeLocInspector_.get() || shown == scaleRotInspector_.get())) return shown;
    return nullptr;
}

// Makes the pane if it does not exist yet, so the size reaches it even before it is first shown.
void InspectorContGV::updateFontSize(float size) {
    if (InspectorGV* p = fontKern()) p->updateFontSize(size);
}

kit::Ref<kit::Font> InspectorContGV::font() {
    selectedGraphic_ = graphicView_ ? graphicView_->selectedGraphic() : nullptr;
    return selectedGraphic_ ? selectedGraphic_->font() : kit::Ref<kit::Font>();
}

void InspectorContGV::showNow() {
    if (graphicView_) graphicView_->cleanUpDirt();
}

// Reverts nothing itself: it loads the panes again from the canvas's present selection, so they
// show the values left after an undo.
void InspectorContGV::undo() {
    if (graphicView_) loadInspectorsIn(graphicView_->selectedGraphics(), graphicView_);
}

void InspectorContGV::flushInspectors() {
    // empty() clears the canvas and the selected graphic and shows the placeholder.
    empty();
}

}  // namespace pellum
