// PatternView: the pattern editor's canvas. The user draws one tile's graphics with the
// ordinary tools and sets the tile box by dragging its four edge lines; every edit that
// reaches the inspector rebuilds the editor's pattern. Pictures are refused.
#pragma once

#include <functional>

#include "canvas/GraphicViewTamberDesign.h"
#include "platform/foundation/Array.h"

namespace pellum {

class PatternView : public GraphicViewTamberDesign {
    KIT_CLASS(PatternView)
public:
    PatternView();
    explicit PatternView(const kit::Rect& frame);

    // Rebuilds the editor's pattern (the editor's ok:).
    std::function<void()> controller;
    // The class a mouse-down creates (the editor's tool); null selects.
    std::function<const kit::Class*()> toolClass;
    // Shows a pattern for editing (the window delegate's editPattern:).
    std::function<void(class Pattern*)> editPattern;

    // Reads the pattern file and shows it for editing; false when it gives none.
    bool loadPatternFile(const std::string& path);

    void updateBBox(const kit::Rect& r) { bbox_ = r; }
    const kit::Rect& bboxRect() const { return bbox_; }
    void setShowPattern(bool flag);
    bool dontUpdate() const { return dontUpdate_; }

    // Deep copies of the graphics, in list order, moved to the tile box's corner.
    kit::Ref<kit::Array> allGraphicsCopied() const;
    // Deep copies of the tile graphics placed in the box; the undo list starts afresh.
    void setGraphics(const kit::Array* graphics);

    static bool withinTolLine(float tolerance, float a, float b) { return a >= b - tolerance && a <= b + tolerance; }
    // Which box edges a point hits at the zoom: bit 1 left, 2 right, 4 bottom, 8 top.
    int edgesHitAt(kit::Point p) const;
    // The box after its edges were dragged to the point.
    static kit::Rect draggedBox(const kit::Rect& box, int edges, kit::Point p, bool extraPrecise);

    // ---- The canvas's own behaviour ----------------------------------------------------------
    bool alwaysCache() const override { return true; }
    void updateInspector() override;
    void insertGraphic(Graphic* graphic) override;
    void mouseDown(const kit::Event& event) override;
    void drawPageBorder(const kit::Rect& r) override;
    void drawAdditionalGraphics(const kit::Rect& r) override;
    const kit::Class* currentGraphic() const override { return toolClass ? toolClass() : nullptr; }
    // Pictures, and groups holding one, are refused with an alert.
    bool allowPasteOf(Graphic* graphic) override;
    // Foreign picture data is refused with the same alert; text still pastes.
    bool pasteForeignDataFromPasteboardAndLinkAt(kit::Pasteboard* pasteboard, int linkMode, kit::Point p) override;
    void setZoom(float z) override;
    // Patterns and pattern files dropped here are shown for editing; colours go to the
    // graphic under the pointer.
    int draggingEntered(kit::DraggingInfo& info) override;
    int draggingUpdated(kit::DraggingInfo& info) override;
    bool performDragOperation(kit::DraggingInfo& info) override;
    bool concludeDragOperationAt(kit::DraggingInfo& info) override;

private:
    kit::Rect bbox_;
    bool showPattern_ = false;
    bool dontUpdate_ = false;
    void trackEdges(const kit::Event& event, int edges);
};

}  // namespace pellum
