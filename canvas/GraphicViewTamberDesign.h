// GraphicViewTamberDesign: the page canvas of documents. It draws the page (page colour,
// grid, guides, graphics) through the page cache or, above "FastZoomAbove", straight to
// the screen; it zooms; and it runs the mouse: creating with the current tool,
// selecting, moving, resizing and the rubber band, in modal loops over the window's
// events. The canvas is shown in a window through its host view, a kit::View whose
// bounds are the page in points and whose frame is the page times the zoom.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "canvas/Guide.h"
#include "canvas/GraphicView.h"
#include "model/BackgroundImageAttributes.h"
#include "platform/appkit/Dragging.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/View.h"

namespace kit {
class TextView;
class Window;
class PainterContext;
}  // namespace kit

namespace pellum {

class Change;
class PageHtmlRecord;
class GraphicViewTamberDesign;

// The view that puts the canvas in a window: drawing, events and actions go to it.
class CanvasHostView : public kit::View, public kit::DraggingDestination {
    KIT_CLASS(CanvasHostView)
public:
    explicit CanvasHostView(GraphicViewTamberDesign* canvas = nullptr);
    GraphicViewTamberDesign* canvas() const { return canvas_; }
    void drawRect(const kit::Rect& rect) override;
    void mouseDown(const kit::Event& e) override;
    void mouseMoved(const kit::Event& e) override;
    bool acceptsFirstResponder() const override { return true; }
    bool isOpaque() const override { return true; }
    bool validateMenuItem(kit::MenuItem* item) override;
    void keyDown(const kit::Event& e) override;
    // Drops go to the canvas.
    std::vector<std::string> registeredDraggedTypes() const override;
    int draggingEntered(kit::DraggingInfo& info) override;
    int draggingUpdated(kit::DraggingInfo& info) override;
    bool performDragOperation(kit::DraggingInfo& info) override;

private:
    friend class GraphicViewTamberDesign;
    GraphicViewTamberDesign* canvas_ = nullptr;  // owns this view
};



class GraphicViewTamberDesign : public GraphicView, public BackgroundImageHost {
    KIT_CLASS(GraphicViewTamberDesign)
public:
    using HostView = CanvasHostView;

    GraphicViewTamberDesign();
    explicit GraphicViewTamberDesign(const kit::Rect& frame);
    ~GraphicViewTamberDesign() override;
    // The page's background picture, for the page pane; null without one.
    DissolveAttributes* backgroundImage() const override;

    HostView* hostView() const { return host_.get(); }
    kit::Window* window() const;
    kit::View* canvasView() const override;
    kit::Rect visibleRect() const override;
    void scrollRectToVisible(const kit::Rect& r);
    void scrollPointToVisible(kit::Point p) override;
    void scrollPointToCenter(kit::Point p);
    bool canScroll() const override;
    bool canDraw() const;
    // Whether a text editor is open on the page (the host view holds it).
    bool isEditing() const;
    // While editing, the editor is its window's first responder; otherwise the canvas.
    void adjustFirstResponderIfNecessary();
    // Sent when editing of a text starts or ends (the document resets its cursor).
    static std::function<void(GraphicViewTamberDesign*)>& editingChangedHook();
    void endChange(kit::Object* change) override;
    void flushWindow() override;
    bool commandKeyDown() const override;
    // Window coordinates to page points.
    kit::Point convertFromWindow(kit::Point p) const;

    // ---- Drawing and caching -------------------------------------------------------------
    bool dontCache() const override;
    virtual bool alwaysCache() const { return false; }
    bool tooBigToCache() const { return tooBigToCache_; }
    void setTooBigToCache(bool flag) { tooBigToCache_ = flag; }
    void drawRect(const kit::Rect& r) override;
    void cacheAndUpdateLinks(const kit::Rect& r, bool updateLinks) override;
    // Copies an area of the page cache (or draws it, without a cache) onto the screen.
    void displayRect(const kit::Rect& r) override;
    void displayAnyway();
    void redrawVisibleRect();
    void setDisplayDisabled(bool flag);
    bool displayDisabled() const { return displayDisabled_; }
    void tellGraphicsToRedisplay();
    void tellAllGraphicsToRedisplay();
    virtual void drawBackgroundGraphicsAndFill(const kit::Rect& r, bool fill);
    virtual void drawAdditionalGraphics(const kit::Rect& r);
    virtual void drawPageBorder(const kit::Rect& r);
    virtual float leftMargin() const { return 0; }
    virtual float topMargin() const { return 0; }
    // Whether the page would print the background (the default "PrintBackground").
    static bool printsBackground();
    // The drawing of a page area into a context (the cache, the screen or a printer).
    void drawPageInto(kit::PSContext* ctx, const kit::Rect& r, bool onScreen);
    // The screen's page under the graphics: background colour, grid and border, in r.
    void drawScreenBackground(kit::PSContext* ctx, const kit::Rect& r);
    // Renders the area of the page cache in bands of rows drawn at once on worker threads;
    // NO (and nothing drawn) when the area is too small to share out.
    bool drawPageInBands(const kit::Rect& r);

    // ---- Page settings --------------------------------------------------------------------
    void setBgColor(const kit::Color* color) override;
    static bool colorIsWhite(const kit::Color* color);
    int units() const { return units_; }
    void setUnits(int units) { units_ = units & 3; }
    int alignToWhat() const { return alignToWhat_; }
    void setAlignToWhat(int v) { alignToWhat_ = v & 1; }
    int alignTopBottom() const { return alignTopBottom_; }
    void setAlignTopBottom(int v) { alignTopBottom_ = v & 3; }
    int alignLeftRight() const { return alignLeftRight_; }
    void setAlignLeftRight(int v) { alignLeftRight_ = v & 3; }
    void clean();
    int highestIdentifier() const;
    void insertGraphicNoDraw(Graphic* graphic);
    void insertGraphicAndDeselect(Graphic* graphic);
    void insertGraphicAtBottom(Graphic* graphic);
    virtual bool eitherRulerIsVisible() const;
    // Marks the rectangle in the rulers of the scroll view; null hides the marks.
    void updateRulers(const kit::Rect* r) override;
    void tryToSynch();
    void setFrameSize(kit::Size size) override;

    // ---- Archive (GraphicViewTamberDesign+Archive.cpp) -------------------------------------
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;
    PageHtmlRecord* pageHtmlRecord() const;
    void setPageHtmlRecord(PageHtmlRecord* record);

    // ---- Guides ---------------------------------------------------------------------------
    const std::vector<kit::Ref<Guide>>& guideList() const { return guideList_; }
    bool hasGuides() const { return !guideList_.empty(); }
    void insertGuide(Guide* guide);
    void removeGuide(Guide* guide);
    Guide* guideHit(kit::Point p) const;

    Guide* verticalGuideNear(kit::Point p) const;
    Guide* horizontalGuideNear(kit::Point p) const;
    // Commands and keyboard (GraphicViewTamberDesign+Commands.cpp).
    void guideInsertedAtIsVertical(float location, bool isVertical);
    // Drags a guide until the mouse goes up; off the page the guide is removed.
    void moveGuide(const kit::Event& event, Guide* guide);
    kit::Point gridOrGuide(kit::Point p) const override;

    // ---- Keyboard and commands (GraphicViewTamberDesign+Commands.cpp) ----------------------
    // The keys keyDown acts on: arrows, Delete and BackSpace.
    static bool takesKey(int keyCode);
    void keyDown(const kit::Event& event);
    void moveLeft() { pendingNudge().x -= 1; }
    void moveRight() { pendingNudge().x += 1; }
    void moveUp() { pendingNudge().y += 1; }
    void moveDown() { pendingNudge().y -= 1; }
    static kit::Point& pendingNudge();
    void animate(const void* sender = nullptr);
    void align(const void* sender = nullptr);
    void gridAlignVertHorz(int topBottom, int leftRight);
    void distribute(const void* sender = nullptr);
    void sortXList(GraphicList& list) const;
    void sortYList(GraphicList& list) const;
    void getDxDyOfLeftRightBottomTopCount(float* dx, float* dy, const kit::Rect* left, const kit::Rect* right,
                                          const kit::Rect* bottom, const kit::Rect* top, int n) const;
    virtual void selectNext(const void* sender = nullptr);
    virtual void selectPrev(const void* sender = nullptr);
    void selectGraphicAtNext(int index, bool forward);
    Graphic* nextGraphicFromNext(int index, bool forward) const;
    // The page's commands that change the selection, then the inspector.
    void delete_(const void* sender = nullptr) override;
    void selectAll(const void* sender = nullptr) override;
    void group(const void* sender = nullptr) override;
    void ungroup(const void* sender = nullptr) override;
    void selectAllOfType(const void* sender = nullptr);
    void selectAllOfClass(const kit::Class* cls);
    void boxGroup(const void* sender = nullptr);
    void clipGroup(const void* sender = nullptr);
    void bindText(const void* sender = nullptr);
    void makeSpline(const void* sender = nullptr);
    GraphicViewTamberDesign* makeOutline(Graphic* graphic);
    void processAddList(GraphicList& list);
    void addOutlinePaths(std::vector<kit::Ref<Graphic>>& paths) override;
    static void putBiggestLast(GraphicList& list);
    void splitPath(const void* sender = nullptr);
    void addPoint(const void* sender = nullptr);
    void deletePoint(const void* sender = nullptr);
    void reversePath(const void* sender = nullptr);
    bool canMakeSpline() const;
    void flipH(const void* sender = nullptr);
    void flipV(const void* sender = nullptr);
    void setTextAlignment(int alignment);
    void setTextBorder(int border);
    void setTextColor(const kit::Color* color);
    // The font panel's change, applied to the selected texts while the canvas is its
    // window's first responder (a text being edited takes it otherwise); a null font
    // converts each text's fonts through the font manager.
    void changeFont(const kit::Font* font);
    int textAlignment() const;
    int textBorder() const;
    kit::Ref<kit::Color> textColor() const;
    kit::Ref<kit::Color> textBgColor() const;
    // The grey level of the selection's text (background); -1/3 when they differ.
    float textGray() const;
    float textBgGray() const;
    bool validateCommand(std::string_view action, std::string& title, int& tag) const override;
    // Registers the commands as actions of the host view.
    void registerCommands();

    // ---- Zoom -----------------------------------------------------------------------------
    void setZoomAndScrollToSelectedNoCacheAbove(float z, bool scroll, float limit);
    void setZoom(float z) override;
    static float zoomInStep(float z);
    static float zoomOutStep(float z);
    void zoomIn(kit::Object* sender = nullptr);
    void zoomOut(kit::Object* sender = nullptr);
    void zoomFromTag(int tag) { setZoom(float(tag) / 100.0f); }
    GraphicViewTamberDesign* zoomToRect(const kit::Rect* r);
    GraphicViewTamberDesign* zoomInWith(const kit::Event& event);
    void changeCacheFrom(float oldZoom);
    virtual void modifyWindowSizeForOldZoom(float oldZoom) { (void)oldZoom; }

    // ---- Output: print and EPS stages, EPS and TIFF data (GraphicView+PostScript.cpp) ------
    void endPrologue();
    void addToPageSetup();
    void endPageSetup();
    void beginTrailer();
    void blastOutDefs();
    static void outputPatternProcs(const GraphicList& list);
    void doShowPage();
    void emitPatternIn(Graphic* graphic);
    void emitPatternsInList(const GraphicList& list);
    virtual void beforePrinting();
    virtual void afterPrinting();
    void drawSheetBorderWithSize(kit::Size size);
    static void outputFileAndDate(const std::string* name);
    // The page's own pagination for printing; NO lets the job print the page whole.
    virtual bool knowsPagesFirstLast(int* first, int* last) { (void)first; (void)last; return false; }
    virtual kit::Rect rectForPage(int n) { return n == 1 ? bounds() : kit::Rect(); }
    // Sent around output; the document page renders at zoom 1 through them.
    virtual void saveZoom() {}
    virtual void restoreZoom() {}
    // The print scaling of the page's own document (registered by the application).
    static std::function<float(const GraphicViewTamberDesign*)>& printScalingHook();
    // The file name the page's sheets show ("PrintFileNameAndDate").
    static std::function<std::string(const GraphicViewTamberDesign*)>& printFileNameHook();
    // YES while a document print operation runs.
    static bool& inPrint();
    kit::Bytes dataForPS();
    kit::Bytes dataForPSUsingList(const GraphicList& list);
    virtual kit::Bytes dataWithEPSInsideRect(const kit::Rect& r);
    kit::Bytes copySelectionAsPS();
    kit::Bytes dataForTIFF();
    kit::Bytes dataForTIFFUsingList(const GraphicList& list);
    // The same picture as PNG, which most desktop programs read.
    kit::Bytes dataForPNGUsingList(const GraphicList& list);
    // The text of the list's text graphics in reading order, as plain UTF-8.
    kit::Bytes textUsingList(const GraphicList& list);
    kit::Bytes copySelectionAsTIFF();
    // Writes atomically; on failure an alert names the path and the reason.
    bool writeEPSOrTIFFToFileIsTiffJustSelection(const std::string& path, bool isTiff, bool justSelection);
    static bool noAlpha();
    // Caches of the window's graphics are made for the depth (Qt windows have one depth:
    // only the graphics are told).
    void setDepthOfCacheTo(kit::Window* window, int depth);
    // The embedded graphics block (GraphicView+PostScript.cpp): the page's graphics in the
    // block of an EPS when "EmbedPellumObjectsInEPS" is on and embedding is not suppressed.
    static void setShouldNotEmbed(bool flag);
    static bool shouldNotEmbed();
    std::string encodeSelection() const;
    // The graphic rebuilt from the block of a file; null when it has none or it is damaged.
    static kit::Ref<Graphic> graphicForEmbeddedFile(const std::string& path);
    // PostScript files with a block give its graphics; others are read as pictures.
    kit::Ref<Graphic> graphicForImageFileIsLink(const std::string& path, bool isLink,
                                                std::string* error = nullptr) override;
    const std::string& lastOutputError() const { return lastOutputError_; }

    // ---- Text export in reading order (GraphicView+TextExport.cpp) ------------------------
    // From the top of the page down and, along one top edge, from left to right.
    static void sort(GraphicList& list);
    using GraphicTest = std::function<bool(Graphic*)>;
    using ListTest = std::function<Graphic*(const GraphicList&)>;
    void groupSortIntoUsingGraphicTestAndListTest(const GraphicList& list, GraphicList& destination,
                                                  const GraphicTest& graphicTest, const ListTest& listTest) const;
    static bool hasText(Graphic* graphic) { return graphic && graphic->hasText(); }
    static Graphic* textGraphicIn(const GraphicList& list);
    // The page's text graphics in reading order.
    GraphicList textGraphicsInReadingOrder() const;
    bool writeRTFToText(kit::TextView* text) const;
    void appendRTFToData(std::string& data) const;
    void appendASCIIToData(std::string& data) const;

    // ---- The mouse ------------------------------------------------------------------------
    // The document canvas's click: zoom shortcuts, guides, then the tracking below.
    virtual void mouseDown(const kit::Event& event);
    void mouseMoved(const kit::Event& event);
    // The inherited click handling: create, select, resize, move, rubber band.
    void trackMouseDown(const kit::Event& event);
    virtual bool move(const kit::Event& event);
    void dragSelect(const kit::Event& event);
    using RectSelector = std::function<bool(const kit::Rect*)>;
    bool dragSelectSelector(const kit::Event& event, const RectSelector& selector);
    GraphicViewTamberDesign* dragSelectThisRect(const kit::Rect* r);
    bool handleDoubleClick(const kit::Event& event);
    bool tryToEditTextWith(const kit::Point* p, const kit::Event& event);
    kit::Ref<Change> resizeChangeFor(Graphic* graphic);
    // The graphic class of the current tool (the application's); null for the arrow.
    virtual const kit::Class* currentGraphic() const;
    // Where the canvas learns the current tool: the application sets it at start-up.
    static std::function<const kit::Class*()>& currentGraphicHook();
    const std::optional<kit::Rect>& dragRect() const { return dragRect_; }
    const kit::Rect* linkDragRect() const override { return dragRect_ ? &*dragRect_ : nullptr; }

    // Hooks of the tracking.
    virtual bool handleCommandClickAtPoint(const kit::Event& event, kit::Point* p) { (void)event; (void)p; return false; }
    virtual bool graphicIsUBXAt(Graphic* g, kit::Point p) { (void)g; (void)p; return false; }
    virtual bool firstChanceInMove() { return true; }
    virtual void lastChanceInMove() {}
    virtual void validateOffset(float* dx, float* dy, float ox, float oy);
    virtual void beforeResize() {}
    virtual void afterResize() {}

    // How a new graphic follows the mouse; answers whether it is valid. The graphic's
    // own create tracking when it has one, else a drag of its bounds between corners.
    bool createGraphicIn(Graphic* graphic, const kit::Event& event);
    // How a graphic follows a drag of one of its knobs.
    void resizeGraphicBy(Graphic* graphic, const kit::Event& event, int knob);

    // Draws the picture of the moving selection at the rectangle (from the selection
    // cache) over the page.
    void moveDrawing(const kit::Rect& r);

protected:
    void initDocumentCanvas();
    void updateHostGeometry();

    kit::Ref<HostView> host_;
    std::string lastOutputError_;
    std::vector<kit::Ref<Guide>> guideList_;
    bool useBgColor_ = false;
    bool displayDisabled_ = false;
    bool tooBigToCache_ = false;
    int units_ = 0;
    int alignToWhat_ = 0;
    int alignTopBottom_ = 0;
    int alignLeftRight_ = 0;
    std::optional<kit::Rect> dragRect_;
    kit::Rect selectionCacheBox_;
    kit::Ref<kit::Object> pageHtmlRecord_;  // a PageHtmlRecord
};

}  // namespace pellum
