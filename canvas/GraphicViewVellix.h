// GraphicViewVellix: the page canvas that documents make. It steps the selection with a
// beep on an empty page and resets scaled text-effects graphics; its other operations
// come with the text-effects canvas.
#pragma once

#include "canvas/GraphicViewTamberDesign.h"

namespace pellum {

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
