// What graphics ask of the page canvas, its link manager and the canvas class.
// The canvas passes itself to the graphics it drives; its class-wide services are
// registered at start-up (CanvasServices::setShared).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"

namespace kit {
class View;
}

namespace pellum {

class Graphic;
class LinkManager;
class DocumentServices;

// The selection that describes a graphic in an object link: its description data.
class DataLinkSelection : public kit::Object {
    KIT_CLASS(DataLinkSelection)
public:
    // Nothing, the whole page, or described by its data.
    enum Kind : std::uint8_t { Empty = 0, All = 1, Described = 2 };
    DataLinkSelection() = default;
    explicit DataLinkSelection(std::vector<std::uint8_t> data) : data_(std::move(data)), kind_(Described) {}
    static kit::Ref<DataLinkSelection> emptySelection() { return kit::make<DataLinkSelection>(); }
    static kit::Ref<DataLinkSelection> allSelection() {
        auto s = kit::make<DataLinkSelection>();
        s->kind_ = All;
        return s;
    }
    Kind kind() const { return kind_; }
    const std::vector<std::uint8_t>& descriptionData() const { return data_; }
    bool isEqual(const kit::Object* other) const override;

private:
    std::vector<std::uint8_t> data_;
    Kind kind_ = Empty;
};

// A data link that another document holds to a graphic.
class DataLink : public kit::Object {
    KIT_CLASS(DataLink)
public:
    enum : int { Broken = 3 };
    virtual int disposition() const = 0;
    // Leaves the link broken (disposition 3).
    virtual void breakLink() = 0;
    // The link rectangle, for link outlines.
    virtual kit::Rect linkRect() const { return {}; }
    // Update modes; a link in mode Never never reads its source again.
    enum : int { UpdateNever = 4 };
    virtual void setUpdateMode(int mode) { (void)mode; }
    virtual int updateMode() const { return 0; }
    // The source file the link reads; empty when it has none.
    virtual std::string sourceFilename() const { return {}; }
    // Opens the source (through the application's opener); false when it could not.
    virtual bool openSource() { return false; }
    // The manager that holds the link; null when none.
    virtual LinkManager* manager() const { return nullptr; }
};

// The document's data-link manager.
class LinkManager {
public:
    virtual ~LinkManager() = default;
    // A destination link for the selection; null when none can be made.
    virtual kit::Ref<DataLink> destinationLinkWithSelection(const DataLinkSelection& selection) = 0;
    // Adds the link that the pasteboard held at the old selection at the new selection.
    virtual kit::Ref<DataLink> addLinkPreviouslyAt(const DataLinkSelection& oldSelection,
                                                   kit::Object* pasteboard,
                                                   const DataLinkSelection& selection) = 0;
    // Registers a broken link again at the selection.
    virtual void addLink(DataLink* link, const DataLinkSelection& selection) = 0;
    // A new link that reads the file; null when none can be made.
    virtual kit::Ref<DataLink> linkToFile(const std::string& path) { (void)path; return nullptr; }
    // Takes a new link for the selection; false when it is refused.
    virtual bool addLinkAt(DataLink* link, const DataLinkSelection& selection) {
        addLink(link, selection);
        return true;
    }
    // The document that holds the links; null when none.
    virtual DocumentServices* delegate() const { return nullptr; }
    virtual bool areLinkOutlinesVisible() const { return false; }
    virtual void setLinkOutlinesVisible(bool flag) { (void)flag; }
};

// One page canvas, as the graphics it holds see it.
class GraphicCanvas {
public:
    virtual ~GraphicCanvas() = default;
    // The page rectangle.
    virtual kit::Rect bounds() const = 0;
    virtual float zoom() const { return 1.0f; }
    // The page colour; null for white.
    virtual kit::Color* bgColor() const { return nullptr; }
    // The point snapped to the grid; changes nothing.
    virtual kit::Point grid(kit::Point p) const { return p; }
    // The point snapped for placing graphics (guides, then grid).
    virtual kit::Point gridOrGuide(kit::Point p) const { return grid(p); }
    virtual float gridSpacing() const { return 1.0f; }
    virtual bool canScroll() const { return false; }
    // Repaints a rectangle of the page (and tells links in it when the flag is on).
    virtual void cacheAndUpdateLinks(const kit::Rect& r, bool updateLinks) { (void)r; (void)updateLinks; }
    virtual void drawRect(const kit::Rect& r) { (void)r; }
    virtual void updateTrackedLinks(const kit::Rect& r) { (void)r; }
    // The document's link manager; null when there is none.
    virtual LinkManager* linkManager() { return nullptr; }
    // Shows page n (from 1) and the graphic whose web record has the anchor.
    virtual void seekPageAnchor(int page, const std::string& anchor) = 0;
    // Opens the address in a browser; answers whether that succeeded.
    virtual bool openTheURL(const std::string& url) = 0;

    // Tracking: what the mouse loops of graphics use.
    // The view that shows the page: its window serves the loop's events and its focus
    // takes the loop's drawing; null when the canvas is not on screen.
    virtual kit::View* canvasView() const { return nullptr; }
    // Shows the rectangle's position markers in the rulers (updateRulers:); null hides them.
    virtual void updateRulers(const kit::Rect* r) { (void)r; }
    // Scrolls the point into view.
    virtual void scrollPointToVisible(kit::Point p) { (void)p; }
    // The part of the page that is visible.
    virtual kit::Rect visibleRect() const { return bounds(); }

    // In-place editing: the view that holds field editors (the canvas's own view), the
    // list changes an edit makes, and its undo records.
    virtual kit::View* editView() const { return canvasView(); }
    virtual void insertGraphicOnCanvas(Graphic* g) { (void)g; }
    // A graphic that places itself on the page, as one undoable creation.
    virtual void insertCreatedGraphic(Graphic* g) { insertGraphicOnCanvas(g); }
    virtual void removeGraphicFromCanvas(Graphic* g) { (void)g; }
    virtual void removeFromSelection(Graphic* g) { (void)g; }
    // The outline paths of one character: ordered with the holes filled white, then put at
    // the front of the page from the last to the first, selected and not redrawn.
    virtual void addOutlinePaths(std::vector<kit::Ref<Graphic>>& paths) {
        for (auto it = paths.rbegin(); it != paths.rend(); ++it) insertGraphicOnCanvas(it->get());
    }
    virtual void disableChanges() {}
    virtual void enableChanges() {}
    // The Begin Editing and End Editing records of the graphic, made and started; null
    // when the canvas records no changes.
    virtual kit::Ref<kit::Object> startEditingChange(Graphic* g, short type) { (void)g; (void)type; return nullptr; }
    virtual kit::Ref<kit::Object> endEditingChange(Graphic* g, short type) { (void)g; (void)type; return nullptr; }
    virtual void endChange(kit::Object* change) { (void)change; }
};

// Rectangles between the canvas and an edit view (the same coordinates when the edit
// view is the canvas's own view).
kit::Rect canvasToEditView(GraphicCanvas* canvas, kit::View* edit, const kit::Rect& r);
kit::Rect editViewToCanvas(GraphicCanvas* canvas, kit::View* edit, const kit::Rect& r);

// Class-wide services of the canvas class.
class CanvasServices {
public:
    virtual ~CanvasServices() = default;
    static CanvasServices& shared();
    static void setShared(CanvasServices* services);
    // The pasteboard type of the program's own graphics-list data.
    virtual std::string VellixPBType() const { return "TamberDesign Graphic ListType"; }
    // PostScript (EPS) for the graphics of a "pellumImage" file, or of graphics-list data,
    // made without touching the user's clipboard; none, with *error set, when it cannot.
    virtual std::optional<std::vector<std::uint8_t>> postScriptForImageFile(const std::string& path,
                                                                         std::string* error) const {
        (void)path;
        if (error) *error = "the program's own pictures cannot be read here";
        return std::nullopt;
    }
    virtual std::optional<std::vector<std::uint8_t>> postScriptForGraphicsListData(
        const std::vector<std::uint8_t>& data, std::string* error) const {
        (void)data;
        if (error) *error = "the program's own graphics cannot be read here";
        return std::nullopt;
    }
};

}  // namespace pellum
