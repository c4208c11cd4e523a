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
class PageHtmlRecord;
class SelectorChange;
class WebDocument;
class RemoveGremlinsChange;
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
    // The canvas's own additional drawing, then a loaded bundle's (the animation frame
    // box) through the hook; a null hook draws nothing more.
    using AdditionalGraphicsHook = std::function<void(GraphicViewVellix*, const kit::Rect&)>;
    static AdditionalGraphicsHook& additionalGraphicsHook();
    void drawAdditionalGraphics(const kit::Rect& r) override;

    // ---- Extras (GraphicViewVellix+Extras.cpp) ----------------------------------------------
    // A graphic larger than the page: "ScaleImages" 2 scales it to fit, 0 asks, others
    // keep it; false when the user cancels.
    bool scaleGraphicAsNeeded(Graphic* graphic) override;
    void updateInspector() override;
    // Ending an edit may select what was edited: the list and the name field follow.
    void endChange(kit::Object* change) override;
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
    // point takes the effects; with one of them the file's graphic is placed there. The
    // flags are the drop's modifiers.
    bool acceptsEffectAtPointModifiers(const std::string* path, kit::Point p, std::uint32_t flags) override;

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

    // ---- Web documents (GraphicViewVellix+HTML.cpp) ------------------------------------------
    // The window's document as a web document; null when it is none.
    WebDocument* webDocument() const;
    // The document is an HTML document and shows its table.
    bool tableDisplayOn() const;
    // The page's web record in force; null outside a web document.
    PageHtmlRecord* pageRecord() const;
    void drawPageBorder(const kit::Rect& r) override;
    void showTablesForInRect(PageHtmlRecord* record, const kit::Rect& r);
    // The rectangle joined with the 2-point square at the table's top-left corner.
    kit::Rect containingRectPRecord(const kit::Rect& r, const PageHtmlRecord* record) const;
    float leftMargin() const override;
    float topMargin() const override;
    bool move(const kit::Event& event) override;
    void delete_(const void* sender = nullptr) override;
    void lastChanceInNudge() override;
    void beforeResize() override;
    void afterResize() override;
    void insertGraphic(Graphic* graphic) override;
    void setBgColor(const kit::Color* color) override;
    // While a GIF with transparency is made: purple (the colour the GIF writer makes
    // transparent); while a JPEG is made: the web background of a page record that does not
    // follow the page during a web export, else the page colour.
    kit::Ref<kit::Color> pictureBackground(bool transparent) const override;
    // JPEG and GIF files come through the export's reader ("JpegGamma").
    static bool canImportOtherImageType(const std::string& extension);
    kit::Ref<Graphic> importOtherImageType(const std::string& path, std::string* error = nullptr);
    kit::Ref<Graphic> graphicForImageFileIsLink(const std::string& path, bool isLink, std::string* error = nullptr) override;
    // The layout table of a page drawn with its top-left corner; registered by the export.
    using TableGridDrawer = std::function<void(GraphicViewVellix& view, PageHtmlRecord* record, float top, float left)>;
    static TableGridDrawer& tableGridHook();
    // Reads a JPEG or GIF file with the gamma; null, with *error, when it cannot be read.
    using OtherImageReader = std::function<kit::Ref<Graphic>(const std::string& path, float gamma, std::string* error)>;
    static OtherImageReader& otherImageReaderHook();

    // Dropped addresses.
    std::vector<std::string> registeredDraggedTypes() const override;
    // An address drag that no picture comes with.
    static bool weShallHandleIt(const std::vector<std::string>& types);
    int draggingEntered(kit::DraggingInfo& info) override;
    int draggingUpdated(kit::DraggingInfo& info) override;
    bool concludeDragOperationAt(kit::DraggingInfo& info) override;
    // 0 without a point, 2 over graphics (each takes the link as its own "URL change"),
    // 1 elsewhere (a new text of the title, else the address); an empty address only tests.
    int acceptsURLTitleAtPoint(const std::string& url, const std::string& title, const kit::Point* p);
    void afterDrop();
    // A dropped file: an HTML file becomes a link relative to the export folder, another
    // file with Alternate the page's background picture, else the plain file drop.
    bool loadFileExtensionDoLinkAtIcon(const std::string& path, const std::string& extension, bool doLink,
                                       kit::Point p, std::uint32_t modifiers);

private:
    void redrawTableRegion(const kit::Rect& before);
    void registerVellixCommands();
    template <class Step>
    void stepSelection(Step step);

    float savedZoom_ = 1.0f;
};

}  // namespace pellum
