// GraphicViewVellix: the page canvas that documents make. It steps the selection with a
// beep on an empty page and resets scaled text-effects graphics; its other operations
// come with the text-effects canvas.
#pragma once

#include "canvas/GraphicViewTamberDesign.h"

namespace pellum {

// The characters of a text that an anchor names.
struct AnchorRange {
    int start = 0;
    unsigned length = 0;
};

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

    // ---- Effects (GraphicViewVellix+Effects.cpp) -----------------------------------------------
    // The effects of the last Copy Effects, shared by every canvas; null before the first.
    static kit::Ref<Graphic>& copiedEffects();
    void copyEffects(const void* sender = nullptr);
    void pasteEffects(const void* sender = nullptr);
    // Every selected graphic takes over the graphic's effects, as one "Paste Effects".
    void pasteEffectsWithGraphic(const Graphic* graphic);
    // Effect files: one path or text-effects graphic archived whole. Reading raises
    // kit::ArchiveError for data that is not one.
    static kit::Ref<Graphic> graphicFromFXData(const kit::Bytes& data);
    // Null for an empty path or a file that cannot be read (the reason in *error).
    static kit::Ref<Graphic> graphicFromFXFile(const std::string& path, std::string* error = nullptr);
    // Written atomically; false with the reason in *error.
    static bool saveGraphicToFXFile(const Graphic* graphic, const std::string& path, std::string* error = nullptr);
    // The one selected path or text-effects graphic to the file; a failed write alerts.
    bool saveFXFile(const std::string& path);
    // The file's effects onto the selection; an unreadable file alerts and changes nothing.
    bool loadEffectsFile(const std::string& path);
    // The drop of an effect file at the point (null: whether a drop would be taken).
    // Without Shift, Control or Alternate the front-most path or text graphic under the
    // point takes the effects; with one of them the file's graphic is placed there.
    bool acceptsEffectAtPoint(const std::string* path, kit::Point p);
    // The same with the modifier flags of the drop.
    bool acceptsEffectAtPointModifiers(const std::string* path, kit::Point p, std::uint32_t flags);

    // A canvas of this class that takes over an older canvas's graphics and grid.
    static kit::Ref<GraphicViewVellix> newFromGraphicView(GraphicView* old);
    void doNewStuff(GraphicView* old);

    // Web and mail addresses open at once, anything else after the user confirms;
    // answers whether it opened.
    bool openTheURL(const std::string& url) override;
    // Shows page n of the document and the graphic holding the anchor.
    void seekPageAnchor(int page, const std::string& anchor) override;
    Graphic* graphicWithSourceAnchorRange(const std::string& anchor, AnchorRange* range = nullptr) const;
    // The page's non-empty source anchors, from the back-most graphic's.
    std::vector<std::string> anchors() const;

private:
    void registerVellixCommands();
    template <class Step>
    void stepSelection(Step step);

    float savedZoom_ = 1.0f;
};

}  // namespace pellum
