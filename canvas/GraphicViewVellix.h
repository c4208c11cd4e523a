// GraphicViewVellix: the page canvas that documents make. It steps the selection with a
// beep on an empty page and resets scaled text-effects graphics; its other operations
// come with the text-effects canvas.
#pragma once

#include <functional>
#include <string>

#include "canvas/GraphicViewTamberDesign.h"

namespace kit {
struct Matrix;
}

namespace pellum {

class Group;
class RemoveGremlinsChange;

class GraphicViewVellix : public GraphicViewTamberDesign {
    KIT_CLASS(GraphicViewVellix)
public:
    GraphicViewVellix();
    explicit GraphicViewVellix(const kit::Rect& frame);

    float savedZoom() const { return savedZoom_; }

    // Beeps on an empty page and deselects when everything is selected.
    void selectNext(const void* sender = nullptr) override;
    void selectPrev(const void* sender = nullptr) override;
    // Plain text graphics become text-effects graphics and the other way round; no undo
    // record of its own.
    void convertTextType(const void* sender = nullptr);
    // Every selected path graphic gets scale 1; no undo record.
    void unscaleObjects(const void* sender = nullptr);
    bool validateCommand(std::string_view action, std::string& title, int& tag) const override;
    // A pasted graphic of a layer this page lacks goes to layer 0.
    bool allowPasteOf(Graphic* graphic) override;

    // ---- Extras (GraphicViewVellix+Extras.cpp) ----------------------------------------------
    // A graphic larger than the page: "ScaleImages" 2 scales it to fit, 0 asks, others
    // keep it; false when the user cancels.
    bool scaleGraphicAsNeeded(Graphic* graphic) override;
    void updateInspector() override;
    // Names the selection in the document's zoom accessory (through the hook).
    void updateZoomer();
    std::string selectionName() const;
    static std::function<void(GraphicViewVellix*, const std::string&)>& selectionNameHook();
    // Stored only when the page has that layer.
    void setLastLayerSelected(int number) override;
    // The selection's one layer (stored), -2 for several, the stored one for none.
    int getLastLayerSelected();
    int getLastLayerSelectedFromScratch();
    void initWithCoder(kit::Unarchiver& coder) override;
    // A dropped linked image keeps its data in the document unless "CopyLinkLocally" is off.
    void linkedGraphicWasJustDropped(Graphic* graphic);
    // Stray graphics: at most 1 point both ways, thin one way (lines excepted) or off the
    // page; toPage maps a group member's bounds onto the page.
    bool isGremlinThrough(const Graphic* graphic, const kit::Matrix* toPage) const;
    bool isGremlin(const Graphic* graphic) const { return isGremlinThrough(graphic, nullptr); }
    // Removes them from the page (group null) or the group, members of groups too; a group
    // left empty goes as well. Answers how many went.
    int removeGremlinsIn(Group* group, const kit::Matrix* toPage, RemoveGremlinsChange* change);
    // As one undoable step, deselected, with the alert that counts them.
    int removeGremlins(const void* sender = nullptr);

    // ---- Spelling (GraphicViewVellix+Spelling.cpp) --------------------------------------------
    int spellDocumentTag();
    // The open editor from its selection on, then the following text graphics in reading
    // order; the first misspelled word is selected and shown in the spelling panel.
    void checkSpelling(kit::Object* sender = nullptr);
    // The spelling panel's word is right in this page from now on.
    void ignoreSpelling(kit::Object* sender);
    void showGuessPanel(kit::Object* sender = nullptr);
    // The first text graphic below the top edge (or on it and right of x) in reading order.
    Graphic* nextTextGraphicAfter(float top, float x) const;

    // Zoom for output (GraphicViewVellix+Printing.cpp): no undo record, scrolling or redraw.
    void setZoomForPrinting(float z);
    void saveZoom() override;
    void restoreZoom() override;
    // Prints the page at zoom 1 and returns to the zoom.
    bool doPrint(kit::Object* sender = nullptr);
    void getZoomRect();
    static kit::Rect& printRect();
    bool knowsPagesFirstLast(int* first, int* last) override;
    kit::Rect rectForPage(int n) override;

private:
    void registerVellixCommands();
    template <class Step>
    void stepSelection(Step step);

    float savedZoom_ = 1.0f;
};

}  // namespace pellum
