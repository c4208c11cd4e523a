// InspectorController: owns the inspector panel and the pane shown in its bay. It makes
// panes by name, swaps the shown pane's view in and out of the bay, keeps the canvas the
// inspector serves and relays every pane edit to that canvas's selection.
#pragma once

#include <map>
#include <vector>

#include <functional>
#include <memory>
#include <string>

#include "canvas/CanvasInspector.h"
#include "canvas/GraphicView.h"
#include "model/InspectorServices.h"
#include "panels/InspectorGV.h"

class QWidget;

namespace kit {
class Panel;
}

namespace pellum {

class InspectorController : public kit::Object, public InspectorServices, public CanvasInspector {
    KIT_CLASS(InspectorController)
public:
    InspectorController();
    ~InspectorController() override;

    virtual InspectorController* init();
    // A new pane of the class "<name>Inspector" with its bay, name and controller set;
    // null when no such class is registered.
    kit::Ref<InspectorGV> allocInspectorChildBay(const std::string& name, int bay);
    // The same, kept by the controller for its life.
    InspectorPane* allocInspectorChild(const std::string& name, int bay) override;
    InspectorPane* toolInspector(const std::string& name, int bay) override;
    virtual void getNibs() {}

    // The scale-and-rotation pane, and the line-and-fill pane.
    InspectorPane* graphicInspector() override { return scaleRotInspector_.get(); }
    InspectorPane* graphicInspector2() override { return graphicInspector_.get(); }
    bool appliesTo(InspectorPane* pane, Graphic* graphic) override { (void)pane; return graphic != nullptr; }

    // The canvas reports its selection.
    void loadInspectorsIn(const GraphicList& slist, GraphicView* view) override;
    virtual void empty();
    void emptyBay(QWidget* bay);
    bool notLoadedYet(const Inspector* pane) const { return pane != inspectorInBayOne_; }
    virtual void loadInspector(InspectorGV* pane);
    virtual void addInspectorTo(InspectorGV* pane, QWidget* bay);
    void reallyAddInspectorTo(InspectorGV* pane, QWidget* bay);
    void removeInspector(InspectorGV* pane);

    kit::Panel* inspectorPanel() const { return inspectorPanel_.get(); }
    void makeKeyAndOrderFront(kit::Object* sender = nullptr);
    void orderOut(kit::Object* sender = nullptr);
    void orderFront(kit::Object* sender = nullptr) override;

    // Relaying edits to the canvas's selection; nothing happens without a canvas.
    void graphicsPerformWithAndDraw(const std::function<void(Graphic&)>& op, bool draw);
    void graphicsPerformAndDraw(const std::function<void(Graphic&)>& op, bool draw) {
        graphicsPerformWithAndDraw(op, draw);
    }
    virtual void graphicsPerform(const std::function<void(Graphic&)>& op) { graphicsPerformWithAndDraw(op, true); }
    template <class A, class V>
    void graphicsPerformWith(void (Graphic::*op)(A), V argument) {
        graphicsPerform([op, argument](Graphic& g) { (g.*op)(argument); });
    }

    // Tells the delegate of the canvas's window (its document) that the selection was edited.
    void attributesChanged();

    void setGraphicView(GraphicView* view) { graphicView_ = view; }
    GraphicView* graphicView() const { return graphicView_; }
    Graphic* selectedGraphic() const { return selectedGraphic_; }
    void updateForView(GraphicView* view);
    bool wantsSticky() const { return true; }

    // The shown pane and the bay.
    InspectorGV* inspectorInBayOne() const { return inspectorInBayOne_; }
    QWidget* bayOne() const { return bayOne_.get(); }
    int numberBays() const { return numberBays_; }
    // The panel title shown now.
    const std::string& panelTitle() const { return title_; }
    InspectorGV* null1() const { return null1_.get(); }
    InspectorGV* null2() const { return null2_.get(); }
    InspectorGV* viewInspector() const { return viewInspector_.get(); }
    InspectorGV* sizeLocInspectorField() const { return sizeLocInspector_.get(); }

protected:
    // The selection list of the canvas, empty without one.
    GraphicList selectionOf(GraphicView* view) const;
    void setTitle(const std::string& title);

    kit::Ref<kit::Panel> inspectorPanel_;
    GraphicView* graphicView_ = nullptr;
    Graphic* selectedGraphic_ = nullptr;
    kit::Ref<InspectorGV> graphicInspector_;
    kit::Ref<InspectorGV> scaleRotInspector_;
    kit::Ref<InspectorGV> viewInspector_;
    kit::Ref<InspectorGV> sizeLocInspector_;
    kit::Ref<InspectorGV> null1_;
    kit::Ref<InspectorGV> null2_;
    int numberBays_ = 1;
    InspectorGV* inspectorInBayOne_ = nullptr;
    kit::Ref<InspectorGV> shownPane_;  // keeps the pane in the bay alive
    std::vector<kit::Ref<InspectorGV>> childPanes_;
    std::map<std::string, InspectorGV*> toolPanes_;
    InspectorGV* inspectorInBayTwo_ = nullptr;
    std::unique_ptr<QWidget> bayOne_;
    std::string title_;
};

}  // namespace pellum
