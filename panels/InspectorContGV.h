// InspectorContGV: the controller of panes that inspect a canvas's graphics: the named
// panes made on first request, the pane remembered on a graphic (sticky panes), the
// seeding of new plain graphics, reloading after undo, and the entry points through
// which documents, canvases and graphics ask for a pane.
#pragma once

#include "panels/InspectorController.h"

namespace pellum {

class InspectorContGV : public InspectorController {
    KIT_CLASS(InspectorContGV)
public:
    InspectorContGV();
    ~InspectorContGV() override;

    // ---- Named panes, made on first request -------------------------------------------------
    InspectorGV* fontKern();
    InspectorGV* outline();
    InspectorGV* fillObj();
    InspectorGV* multiple();
    InspectorGV* skew();
    InspectorGV* shadow();
    InspectorGV* roseObj();
    InspectorGV* radiusObj();
    InspectorPane* objectRadiusInspector() override { return objectRadiusPane(); }
    InspectorGV* objectRadiusPane();
    InspectorGV* alignInspector();
    InspectorGV* sizeLocInspector();
    InspectorGV* boxGraphicInspector();
    InspectorGV* textInspector();
    InspectorGV* addressInspector() { return textInspector(); }
    InspectorGV* dateInspector();
    InspectorGV* transfer();
    InspectorGV* screen();
    InspectorGV* generalTextInspector() const { return generalTextInspector_.get(); }
    InspectorGV* lineInspector() const { return graphicInspector_.get(); }
    InspectorGV* scaleRotInspector() const { return scaleRotInspector_.get(); }

    // ---- Operations ------------------------------------------------------------------------------
    // The main controller's: show one graphic's settings, and take the selected graphic's.
    virtual void takeValuesFromVXG(Graphic* graphic) { (void)graphic; }
    virtual void loadAppropriateInspectors() {}
    void loadInspector(InspectorGV* pane) override;
    // Seeds a new graphic that is no effect graphic from the panes already shown.
    InspectorContGV* initializeGraphic(Graphic* graphic) override;
    void loadGraphic(Graphic* graphic) override;
    void setCurrVXG(Graphic* graphic) override { selectedGraphic_ = graphic; }
    void setCurrVXGIn(Graphic* graphic, GraphicView* view);
    Graphic* currVXG() const { return graphicView_ ? graphicView_->selectedGraphic() : nullptr; }
    void loadNudgeInspectorIn(GraphicView* view);
    void loadGridInspectorForView(GraphicView* view);
    void updateGridInspectorForView(GraphicView* view);
    void loadAlignInspector(GraphicView* view);
    void loadTransferInspector() { loadInspector(transfer()); }
    void loadScreenInspector() { loadInspector(screen()); }
    InspectorPane* nudger() override;
    void updateFontSize(float size);
    kit::Ref<kit::Font> font();
    bool isRadialEffect() const { return selectedGraphic_ && selectedGraphic_->effect() >= 2 && selectedGraphic_->effect() <= 4; }
    void setCanDisplay(bool flag) { displayDisabled_ = !flag; }
    bool displayDisabled() const { return displayDisabled_; }
    void showNow();
    void graphicComplete(Graphic* graphic) override { (void)graphic; }
    void undo();
    bool hasUndo() const { return false; }
    // Clears the canvas and the selected graphic and empties the panel.
    virtual void flushInspectors();

    // What the controller needs of an effect graphic's class hierarchy: the class of
    // that name exists and the graphic is an instance of it.
    static bool isKindNamed(const Graphic* graphic, std::string_view className);

    // Subclasses answer pane values they make themselves; "Transfer" and "Screen" answer
    // nil. The rest are made as stand-in empty panes while no pane class of the name
    // exists, so every named pane has an identity.
    kit::Ref<InspectorGV> makePane(const std::string& name, int bay);

protected:
    InspectorGV* named(kit::Ref<InspectorGV>& field, const char* name, int bay);

    bool lastUndoWasDelete_ = false;
    bool displayDisabled_ = false;
    kit::Ref<InspectorGV> generalTextInspector_;
    kit::Ref<InspectorGV> alignInspector_, textInspector_, fontKern_, multiple_, outline_, fill_, shadow_,
        radiusObj_, objectRadius_, roseObj_, skew_, boxGraphicInspector_, transfer_, screen_, dateInspector_;
};

}  // namespace pellum
