// GraphicView: the canvas of one page. It owns the page's graphics list (index 0 is the
// front-most graphic) and the selection, redraws areas through an offscreen cache of the
// whole page, places, adds and removes graphics, applies operations to the selection,
// and keeps the grid. Coordinates are page points, origin at the lower left.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/CanvasServices.h"
#include "model/Graphic.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"

namespace kit {
class Pasteboard;
class DataLink;
class DraggingInfo;
}

namespace pellum {

class ChangeManager;
class SelectorChange;
class GraphicsChange;
class Layer;

using GraphicList = std::deque<kit::Ref<Graphic>>;

// A new Group of the graphics with the box as its bounds.
kit::Ref<Graphic> makeGroupOfList(const GraphicList& list, const kit::Rect& box);

class GraphicView : public kit::Object, public kit::Coding, public GraphicCanvas {
    KIT_CLASS(GraphicView)
public:
    GraphicView();
    explicit GraphicView(const kit::Rect& frame);
    ~GraphicView() override;

    // ---- View geometry ---------------------------------------------------------------------
    kit::Rect frame() const { return frame_; }
    kit::Rect bounds() const override { return {0, 0, frame_.size.width, frame_.size.height}; }
    virtual void setFrameSize(kit::Size size);

    // ---- Document --------------------------------------------------------------------------
    // The undo manager of the document that owns this page (not owned).
    virtual ChangeManager* changeManager() const { return changeManager_; }
    void setChangeManager(ChangeManager* manager) { changeManager_ = manager; }
    // Marks the document edited without an undo record.
    void dirty();
    bool isDirty() const;

    // ---- Accessors ---------------------------------------------------------------------------
    const GraphicList& glist() const { return glist_; }
    const GraphicList& graphics() const { return glist_; }
    void forgetGlist() { glist_.clear(); }
    const GraphicList& selectedGraphics() const { return slist_; }
    Graphic* selectedGraphic() const { return slist_.size() == 1 ? slist_.front().get() : nullptr; }
    bool isEmpty() const { return glist_.empty(); }
    bool hasEmptySelection() const { return slist_.empty(); }
    float zoom() const override { return zoom_; }
    virtual bool hasGuides() const { return hasGuides_; }
    void setHasGuides(bool flag) { hasGuides_ = flag; }
    const std::optional<std::string>& pageTitle() const { return pageTitle_; }
    void setPageTitle(const std::optional<std::string>& title);
    void setGroupInSlist(bool flag) { groupInSlist_ = flag; }
    bool groupInSlist() const { return groupInSlist_; }
    bool isLocked() const { return locked_; }
    bool selectAllFlag() const { return selectAll_; }
    bool isCacheing() const { return cacheing_; }

    // Direct edits of the lists for the undo records; nothing is redrawn.
    GraphicList& mutableGlist() { return glist_; }
    GraphicList& mutableSlist() { return slist_; }

    // ---- Selection ---------------------------------------------------------------------------
    void getSelection();
    void selectGraphicAndDraw(Graphic* graphic, bool draw);
    void selectGraphic(Graphic* graphic) { selectGraphicAndDraw(graphic, true); }
    virtual void selectAll(const void* sender = nullptr);
    void deselectAll(const void* sender = nullptr);
    bool deselectSlist(kit::Rect* box);
    static bool isGroupLike(const Graphic* graphic);
    void resetGroupInSlist();
    void resetLockedFlag();
    virtual bool isDragSelectable(const Graphic* graphic) const { (void)graphic; return true; }

    // ---- Adding and removing -----------------------------------------------------------------
    virtual void insertGraphic(Graphic* graphic);
    void insertGraphicWithDeselectOthers(Graphic* graphic);
    Graphic* placeGraphicAtMove(Graphic* graphic, kit::Point p, bool move);
    Graphic* placeGraphicAt(Graphic* graphic, kit::Point p) { return placeGraphicAtMove(graphic, p, true); }
    Graphic* placeGraphic(Graphic* graphic) { return placeGraphicAtMove(graphic, {0, 0}, false); }
    // Answers false when the user cancels (the graphic is not to be placed).
    virtual bool scaleGraphicAsNeeded(Graphic* graphic);
    void removeGraphic(Graphic* graphic);
    void removeGraphics(const GraphicList& list);
    void addGraphicsReverseOrder(const GraphicList& list, bool reverse);
    void addGraphics(const GraphicList& list) { addGraphicsReverseOrder(list, true); }
    void addGraphicsToCenter(const GraphicList& list);

    // The answer to "The image is too large to fit. Scale it to fit?".
    enum class ScaleAnswer { Scale, DontScale, Cancel };
    using ScaleQuestion = std::function<ScaleAnswer(Graphic*)>;
    // Replaces the question (the alert panel of the application); null restores it.
    static void setScaleQuestion(ScaleQuestion question);
    static const ScaleQuestion& scaleQuestionSet();

    // ---- Acting on the selection -------------------------------------------------------------
    void graphicsPerformAndDraw(const std::function<void(Graphic&)>& op, bool draw);
    void graphicsPerform(const std::function<void(Graphic&)>& op) { graphicsPerformAndDraw(op, true); }
    template <class A>
    void graphicsPerformWithAndDraw(void (Graphic::*op)(A), A argument, bool draw) {
        graphicsPerformAndDraw([&](Graphic& g) { (g.*op)(argument); }, draw);
    }
    template <class A>
    void graphicsPerformWith(void (Graphic::*op)(A), A argument) {
        graphicsPerformWithAndDraw(op, argument, true);
    }
    void moveGraphicsByAndDraw(kit::Point vector, bool draw);
    // The redraw bracket of undo and redo: measures, lets the change perform, measures
    // again and redraws the union.
    void redrawGraphicsAfterChangeAgentPerforms(const GraphicList& graphics, GraphicsChange* agent,
                                                void (GraphicsChange::*performs)());

    virtual void updateInspector();
    // After the selection was cleared from outside the mouse: the window names no
    // selection and the inspector shows the page's pane.
    void showSelectionCleared();

    // The font manager shows the font of the selected texts (several different: multiple).
    void updateFontManager();

    // ---- In-place editing (GraphicView+Editing.cpp) ------------------------------------------
    void insertGraphicOnCanvas(Graphic* g) override;
    void insertCreatedGraphic(Graphic* g) override;
    void removeGraphicFromCanvas(Graphic* g) override;
    void removeFromSelection(Graphic* g) override;
    void disableChanges() override;
    void enableChanges() override;
    kit::Ref<kit::Object> startEditingChange(Graphic* g, short type) override;
    kit::Ref<kit::Object> endEditingChange(Graphic* g, short type) override;
    void endChange(kit::Object* change) override;

    // Shows the window's changed area; a no-op without a window.
    virtual void flushWindow() {}

    // ---- Caches ------------------------------------------------------------------------------
    const QImage& cacheImage() const { return cacheImage_; }
    QImage createCacheWithSize(kit::Size size) const;
    QImage createCacheImage(QImage* image) const;
    QImage& selectionCache();
    void cacheSelection();
    bool isCacheingSelection() const { return isCacheingSelection_; }
    void cacheListIntoWithTransparentBackgroundTight(const GraphicList& list, QImage& image, bool transparent,
                                                     bool tight);
    // The colour a rendered picture is painted on; null for white (or transparent).
    virtual kit::Ref<kit::Color> pictureBackground(bool transparent) const { (void)transparent; return nullptr; }
    void cacheListIntoWithTransparentBackground(const GraphicList& list, QImage& image, bool transparent) {
        cacheListIntoWithTransparentBackgroundTight(list, image, transparent, false);
    }
    void cacheListInto(const GraphicList& list, QImage& image) {
        cacheListIntoWithTransparentBackground(list, image, true);
    }
    void cacheGraphic(Graphic* graphic);

    // Redraws an area of the page into the cache and onto the screen; the document
    // canvas draws, the base class does nothing.
    void cacheAndUpdateLinks(const kit::Rect& r, bool updateLinks) override { (void)r; (void)updateLinks; }
    void cache(const kit::Rect& r) { cacheAndUpdateLinks(r, true); }
    void cacheAndFlush(const kit::Rect& r) { cache(r); flushWindow(); }
    void cleanUpDirt() { cache(bounds()); flushWindow(); }
    void recacheSelection(bool updateLinks);
    void recacheSelection() { recacheSelection(true); }
    virtual bool dontCache() const { return false; }
    void drawRect(const kit::Rect& r) override;
    virtual void displayRect(const kit::Rect& r) { (void)r; }

    // ---- Bounding boxes ----------------------------------------------------------------------
    kit::Rect getBBoxOfArrayExtended(const GraphicList& list, bool extended) const;
    kit::Rect getBBoxOfArray(const GraphicList& list) const { return getBBoxOfArrayExtended(list, true); }
    kit::Rect getBestBBoxOfArray(const GraphicList& list) const;
    // The box of EPS and TIFF output: every graphic's outputBounds, holding all its ink.
    kit::Rect getOutputBBoxOfArray(const GraphicList& list) const;
    // The union of the extended bounds, never made integral.
    static kit::Rect classGetBBoxOfArray(const GraphicList& list);
    static bool needsExtendedBounds(const Graphic* graphic);

    // ---- Grid --------------------------------------------------------------------------------
    float gridSpacing() const override;
    float gridSpacingRegardless() const { return gridSpacing_; }
    float gridSpacingIfRequired() const { return gridDisabled_ ? 1.0f : gridSpacing_; }
    bool gridIsVisible() const { return showGrid_; }
    bool gridIsEnabled() const { return !gridDisabled_; }
    bool snapToGrid() const { return !gridDisabled_; }
    kit::Color* gridColor() const { return gridColor_.get(); }
    void setGridSpacing(float spacing);
    void setGridVisible(bool flag);
    void setGridEnabled(bool flag);
    void setSnapToGrid(bool flag) { setGridEnabled(!flag); }
    void setGridColor(const kit::Color* color);
    void setGridSpacingAndColor(float spacing, const kit::Color* color);
    void resetGUP();
    kit::Point grid(kit::Point p) const override;
    kit::Point gridOrGuide(kit::Point p) const override { return grid(p); }
    // Whether the Command key is down in the window's current event.
    virtual bool commandKeyDown() const { return false; }
    const std::vector<float>& gupCoords() const { return gupCoords_; }
    const std::vector<std::uint8_t>& gupOps() const { return gupOps_; }
    int gupLength() const { return static_cast<int>(gupCoords_.size()); }
    const std::array<float, 4>& gupBBox() const { return gupBBox_; }

    // ---- Page settings -----------------------------------------------------------------------
    // The page colour (the document canvas draws it).
    kit::Color* bgColor() const override { return bgColor_.get(); }
    virtual void setBgColor(const kit::Color* color);
    // Sets the zoom factor, inside a ZoomChange; resizes the cache.
    virtual void setZoom(float zoom);
    // The zoom factors a page takes (zoom commands and custom zooms keep to them), its
    // largest side in points and the most pixels its cache may hold.
    static constexpr float kMinZoom = 1.0f / 64, kMaxZoom = 64;
    static constexpr float kMaxPageSide = 14400;
    static constexpr double kMaxCachePixels = double(1 << 25);
    static constexpr int kMaxCacheSide = 32767;
    // The zoom within the limits (1 for a value that is no number).
    static float boundedZoom(float zoom);
    // Whether a cache of the page at the zoom stays within the limits.
    static bool cacheFits(kit::Size page, float zoom);
    // The bounded zoom, lowered where needed until the page's cache fits.
    static float zoomThatFits(kit::Size page, float zoom);

    // ---- Scrolling -----------------------------------------------------------------------------
    bool canScroll() const override { return false; }
    void scrollGraphicToVisible(Graphic* graphic) { (void)graphic; }

    // ---- GraphicCanvas -------------------------------------------------------------------------
    void seekPageAnchor(int page, const std::string& anchor) override { (void)page; (void)anchor; }
    bool openTheURL(const std::string& url) override { (void)url; return false; }

    // ---- Commands (GraphicView+Commands.cpp) ---------------------------------------------
    // Each takes its sender; the group commands do not flush when the sender is the canvas.
    virtual void delete_(const void* sender = nullptr);
    void bringToFront(const void* sender = nullptr);
    void sendToBack(const void* sender = nullptr);
    void bringCloser(const void* sender = nullptr);
    void sendFurther(const void* sender = nullptr);
    virtual void group(const void* sender = nullptr);
    virtual void ungroup(const void* sender = nullptr);
    void joinPaths(const void* sender = nullptr);
    void lock(const void* sender = nullptr);
    void unlock(const void* sender = nullptr);
    void changeAspectRatio(const void* sender = nullptr);
    void alignToGrid(const void* sender = nullptr);
    void sizeToGrid(const void* sender = nullptr);
    void alignLeftEdges(const void* sender = nullptr);
    void alignRightEdges(const void* sender = nullptr);
    void alignBottomEdges(const void* sender = nullptr);
    void alignTopEdges(const void* sender = nullptr);
    void alignVerticalCenters(const void* sender = nullptr);
    void alignHorizontalCenters(const void* sender = nullptr);
    void enableGrid(const void* sender = nullptr);
    void hideGrid(const void* sender = nullptr);
    void takeRadiusValueFrom(float value);
    void takeRotationValueFrom(float value);
    void tighten(const void* sender = nullptr);
    void loosen(const void* sender = nullptr);
    void collapse(const void* sender = nullptr);
    void defaultInspector(const void* sender = nullptr);
    // Link outlines shown for a non-zero tag of the sender (the menu item), else hidden.
    void showLinks(int tag);
    bool canGroupSelection() const;
    // The nudge step: the grid, 1 or 0.25 with "Extra_Precise", 4 grids with Alternate.
    float nudgeStep(bool alternate) const;
    virtual bool firstChanceInNudge() { return true; }
    virtual void lastChanceInNudge() {}
    // Validation of a menu item by its action: answers whether it is enabled; a retitled
    // item gets its title and tag (0 the first title of its pair, 1 the second).
    virtual bool validateCommand(std::string_view action, std::string& title, int& tag) const;
    // Reordering without record or redraw: the graphics end front-most (back-most) in the
    // order given.
    void bringGraphicsToFront(const GraphicList& graphics);
    void sendGraphicsToBack(const GraphicList& graphics);
    // Each graphic one place towards the front (closer) or the back, in the order the
    // commands take them; answers whether any moved.
    bool stepGraphics(const GraphicList& graphics, bool closer);
    // Takes the graphics out of the list, keeping the order of the others.
    static void removeFromList(GraphicList& list, const GraphicList& graphics);
    static bool graphicIsKindNamed(const Graphic* graphic, const char* className);

    // The subclass hook: a canvas whose creations are not recorded.
    virtual bool disallowUndo() const { return false; }

    // ---- Archive and graphics-list data (GraphicView+Archive.cpp) ----------------------------
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;
    void writeGViewFlags(kit::Archiver& coder) const;
    void readGViewFlags(kit::Unarchiver& coder);
    void writeThemOtherFlags(kit::Archiver& coder) const;
    void readThemOtherFlags(kit::Unarchiver& coder);
    void writePatternsOfTo(const GraphicList& list, kit::Archiver& coder) const;
    void readPatternsOfFrom(const GraphicList& list, kit::Unarchiver& coder);
    // Appends the patterns the graphics use, each name once.
    static void getPatternListOfInto(const GraphicList& list, kit::Array& patterns);
    static void checkAndLoadPatterns(kit::Array& patterns);
    // While deferred, patterns of read pages and data wait instead of entering the
    // library; ending the deferral loads them (load set) or drops them.
    static void beginDeferringPatternLoads();
    static void endDeferringPatternLoads(bool load);
    // Ends the deferral and answers the waiting patterns without loading them.
    static kit::Ref<kit::Array> endDeferringPatternLoadsKeeping();
    static void coreWriteListView(kit::Archiver& coder, const GraphicList& list, const GraphicView* view);
    // The graphics of one graphics-list root; throws kit::ArchiveError on damaged data.
    static GraphicList coreRead(kit::Unarchiver& coder);
    static kit::Ref<Graphic> graphicFromList(const GraphicList& list);
    static kit::Ref<Graphic> loadPellumListFromData(const kit::Bytes& data);
    static kit::Ref<Graphic> graphicFromFile(const std::string& path);
    static bool loadPellumListFromFileForView(const std::string& path, GraphicView* view);
    static bool writePellumListToDataForView(const GraphicList& list, kit::Bytes& data, const GraphicView* view);
    static bool writePellumListToFileForView(const GraphicList& list, const std::string& path,
                                             const GraphicView* view);
    // Makes the group of several graphics (a Group unless a test sets another maker).
    using GroupMaker = std::function<kit::Ref<Graphic>(const GraphicList&, const kit::Rect&)>;
    static GroupMaker& groupMakerHook();
    // Tells the application the zoom of a page read from an older archive.
    static std::function<void(float)>& loadZoomHook();
    kit::Array* layerList() const { return layerList_.get(); }
    void setLayerList(kit::Ref<kit::Array> layers);
    bool hasLayers() const { return hasLayers_; }
    int nextLayerNumber() const { return nextLayerNumber_; }
    kit::Dictionary* ivarDictionary() const { return ivarDictionary_.get(); }
    void setIvarDictionary(kit::Ref<kit::Dictionary> d) { ivarDictionary_ = std::move(d); }
    // Called at the end of initWithCoder: a subclass that reads fields of its own after
    // these finishes its page there.
    virtual void didReadArchive() {}
    // Pictures and groups placed from data (GraphicView+Images.cpp).
    // Places the graphics of a pasted or dropped list: one as it stands, several as a group.
    void readNewImageList(const GraphicList& list);
    // An image graphic of the picture data placed at the point; false when none was made.
    bool loadImageFromDataAtAllowAlpha(const kit::Bytes& data, kit::Point p, bool allowAlpha, std::string* error = nullptr);

    // Files placed on the page (GraphicView+Import.cpp).
    // The extensions of pictures the canvas reads (compared exactly).
    static const std::vector<std::string>& imageFileTypes();
    static bool isImageFileType(const std::string& extension);
    static bool isImageFile(const std::string& path);
    static bool isPlainTextFile(const std::string& path);
    // The graphic of a picture file; null, with *error telling why, when it cannot be read.
    // A graphic for a file that is to be linked: its contents, its icon or a link button,
    // as the user answers; null when cancelled or unreadable.
    kit::Ref<Graphic> linkedGraphicForFile(const std::string& path, const std::string& extension,
                                           std::string* error = nullptr);
    virtual kit::Ref<Graphic> graphicForImageFileIsLink(const std::string& path, bool isLink, std::string* error = nullptr);
    // The text art of a "VXimage" file centred on the point; null with the reason in *error.
    kit::Ref<Graphic> graphicForVellixImageFileAt(const std::string& path, kit::Point p, std::string* error = nullptr);
    // The graphic of a file by its extension: a graphics-list file, a picture, rich text or
    // text art.
    kit::Ref<Graphic> graphicForFile(const std::string& path, const std::string& extension, bool isLink,
                                     std::string* error = nullptr);
    // Places the file's graphic centred at p as one undoable step; false (and *error) when
    // the file gave none or it could not be placed.
    bool loadFileExtensionDoLinkAt(const std::string& path, const std::string& extension, bool doLink, kit::Point p,
                                   std::string* error = nullptr);

    // The page's background picture (GraphicView+TemplateImage.cpp).
    void loadTemplateImage(kit::Object* sender = nullptr);
    // Loads a new background picture; false, with the alert, when the file cannot be used
    // (the previous picture and path stay).
    bool initTemplateFromFile(const std::string& path);
    // Reloads the picture of a page read from a document, asking for a moved file.
    bool reinitTemplateFromFile(const std::string& path);
    bool findTemplate(const std::string& path);
    kit::Ref<Graphic> imageFromPellumFile(const std::string& path);
    void removeTemplateImage(kit::Object* sender = nullptr);
    void unlinkTemplate();
    void hideShowBgImage(kit::Object* sender = nullptr);
    bool backgroundImageVisible() const { return hasImage_ && imageVisible_ && templateImage_; }
    // Whether the web export makes a GIF of the graphic (null: the page) rather than a
    // JPEG: the "useGifs" default; with it off, on a page showing a background image, every
    // graphic but an opaque picture, which hides the background anyway.
    bool useGiffer(const Graphic* graphic) const;
    bool hasImage() const { return hasImage_; }
    bool imageVisible() const { return imageVisible_; }
    Graphic* templateImage() const { return templateImage_.get(); }
    const std::string& templateImagePath() const { return templateImagePath_; }

    // ---- Pasteboard (GraphicView+Pasteboard.cpp) -----------------------------------------
    void cut(const void* sender = nullptr);
    void copy(const void* sender = nullptr);
    void copyAll(const void* sender = nullptr);
    void paste(const void* sender = nullptr);
    // Writes the selection (own type, then PostScript and TIFF when wanted or when no list
    // is given); null when nothing is selected.
    GraphicView* copyToPasteboardTypes(kit::Pasteboard* pasteboard, const std::vector<std::string>* types);
    GraphicView* copyToPasteboard(kit::Pasteboard* pasteboard) { return copyToPasteboardTypes(pasteboard, nullptr); }
    // The graphics-list data of the selection; empty when nothing is selected.
    std::optional<std::vector<std::uint8_t>> copySelection() const;
    // The pasted graphics for the own type; nothing otherwise (foreign data or damaged data).
    std::optional<GraphicList> pasteFromPasteboardAndLinkAt(kit::Pasteboard* pasteboard, int linkMode, kit::Point p);
    std::optional<GraphicList> pasteFromPasteboard(kit::Pasteboard* pasteboard) {
        return pasteFromPasteboardAndLinkAt(pasteboard, 0, {0, 0});
    }
    // Places foreign data (a picture, else text) at the point; false when nothing was placed.
    virtual bool pasteForeignDataFromPasteboardAndLinkAt(kit::Pasteboard* pasteboard, int linkMode, kit::Point p);
    void pasteAndLink(const void* sender, int linkMode);
    // Inserts the own-type contents of the general pasteboard without undo.
    bool pasteAll(const void* sender = nullptr);
    // Whether a pasted graphic may come onto this canvas; a subclass may also adjust it.
    virtual bool allowPasteOf(Graphic* graphic) { (void)graphic; return true; }
    void moveSlistIntoBounds();
    void decrementPasteCount() { --lastPastedChangeCount_; }
    int consecutivePastes() const { return consecutivePastes_; }
    // Lazy PostScript and TIFF of own-type data on a pasteboard.
    static void pasteboardProvideDataForType(kit::Pasteboard& pasteboard, const std::string& type);
    // Puts the PostScript of a graphics-list file on a pasteboard that declares it; false
    // when the file cannot be read.
    static bool convertFileToPasteboard(const std::string& path, kit::Pasteboard& pasteboard);
    // The process name, as its bytes, as the application-info data.
    static void writeUBXSourceApplicationToPasteboard(kit::Pasteboard& pasteboard);
    virtual std::optional<std::vector<std::uint8_t>> dataForUBXUsingList(const GraphicList& list);
    // Makes the image graphic of foreign image data (the image classes register it).
    using ImagePaster = std::function<kit::Ref<Graphic>(kit::Pasteboard&, const std::string& type)>;
    static ImagePaster& imagePasterHook();
    // Renders a graphics list as PostScript or TIFF data (the output code registers them).
    using ListRenderer = std::function<std::optional<std::vector<std::uint8_t>>(GraphicView&, const GraphicList&)>;
    static ListRenderer& psRendererHook();
    static ListRenderer& tiffRendererHook();
    static ListRenderer& pngRendererHook();
    static ListRenderer& textRendererHook();

    // ---- Object links (GraphicView+Links.cpp) ---------------------------------------------
    // The selection as a link selection: empty, all, a rubber-band rectangle (form 0) or
    // the selected graphics (form 2).
    kit::Ref<DataLinkSelection> currentSelection();
    // The rubber-band rectangle of the last drag-selection; null when none.
    virtual const kit::Rect* linkDragRect() const { return nullptr; }
    static bool getRectForSelection(kit::Rect* r, const DataLinkSelection& selection);
    Graphic* findGraphicInSelection(const DataLinkSelection& selection) const;
    GraphicList findGraphicsInSelection(const DataLinkSelection& selection) const;
    void writeLinkToPasteboardTypes(kit::Pasteboard* pasteboard, const std::vector<std::string>* types);
    bool copyToPasteboardAtCheapCopyAllowed(kit::Pasteboard* pasteboard, const DataLinkSelection& selection,
                                            bool cheapCopyAllowed);
    void startTrackingLink(kit::DataLink* link);
    void stopTrackingLink(kit::DataLink* link);
    void updateTrackedLinks(const kit::Rect& r) override;
    const std::vector<kit::Ref<kit::Object>>& linkTrackingRects() const { return linkTrackingRects_; }
    bool showSelection(const DataLinkSelection& selection);
    // Places a linked graphic; update 0 never updates, 1 updates, -1 fetches the data now
    // into an empty graphic of the link's kind.
    bool addLinkToGraphicAtUpdate(DataLink* link, kit::Ref<Graphic> graphic, kit::Point p, int update);
    bool pasteFromPasteboardAt(kit::Pasteboard* pasteboard, const DataLinkSelection& selection);
    bool importFileAt(const std::string& path, const DataLinkSelection& selection);
    void breakLinkAndRedrawOutlines(DataLink* link);
    // The linked graphic of the selection for the links panel.
    void updateLinksPanel();
    // Taken once; later managers change nothing.
    void setLinkManager(LinkManager* manager);
    LinkManager* linkManager() override { return linkManager_; }
    // The document's manager is gone (the page may outlive it on a pasteboard).
    void forgetLinkManager() { linkManager_ = nullptr; linkTrackingRects_.clear(); }
    void pasteAndLink(const void* sender = nullptr) { pasteAndLink(sender, 1); }
    void link(const void* sender = nullptr) { pasteAndLink(sender, -1); }
    // Shows or hides the outlines of linked graphics.
    void showLinks(const void* sender = nullptr);
    // What updateLinksPanel tells the links panel (registered by the panel).
    using LinksPanelHook = std::function<void(DataLink* link, LinkManager* manager, bool multiple)>;
    static LinksPanelHook& linksPanelHook();

    // ---- Drag and drop (GraphicView+Drag.cpp) ---------------------------------------------
    virtual std::vector<std::string> registeredDraggedTypes() const;
    virtual int draggingEntered(kit::DraggingInfo& info);
    virtual int draggingUpdated(kit::DraggingInfo& info);
    virtual bool performDragOperation(kit::DraggingInfo& info);
    // Places the dropped files (or the drag's foreign data); whether anything was placed.
    virtual bool concludeDragOperationAt(kit::DraggingInfo& info);
    // With no colour only tests whether a graphic at the point takes one.
    bool acceptsColorAtPoint(const kit::Color* color, kit::Point p);
    // The front-most graphic at the point that takes patterns gets the pattern, through
    // the library (a new pattern joins it first), as one change; null only tests.
    bool acceptsPatternAtPoint(kit::Object* pattern, kit::Point p);
    // The document canvas applies effect files; a null path only tests. The flags are the
    // modifiers held over the drop.
    virtual bool acceptsEffectAtPointModifiers(const std::string* path, kit::Point p, std::uint32_t flags) {
        (void)path, (void)p, (void)flags;
        return false;
    }
    kit::Ref<SelectorChange> colorChangeForGraphicAt(Graphic* graphic, kit::Point* p);
    static std::optional<kit::Ref<kit::Color>> colorFromPasteboard(kit::Pasteboard& pasteboard);
    bool createGraphicForDraggedFileAtAndLink(const std::string& path, kit::Point p, bool link);
    // 1 placed, 0 without a link manager, -1 failed (after the alert).
    int createGraphicForDraggedLinkAt(const std::string& path, kit::Point p);
    kit::Point canvasPointOfDrag(const kit::DraggingInfo& info) const;

    // ---- Services (GraphicView+Services.cpp) ----------------------------------------------
    // Whether the page takes part in a service that takes and returns those types (an
    // empty type: none); other pairs go to the view's inherited answer.
    bool isValidRequestorForSendTypeReturnType(const std::string& sendType, const std::string& returnType) const;
    bool writeSelectionToPasteboardTypes(kit::Pasteboard* pasteboard, const std::vector<std::string>& types);
    // A service's result replaces the selection it was sent, as one step; always true.
    bool readSelectionFromPasteboard(kit::Pasteboard* pasteboard);

    // ---- Layers (GraphicView+Layers.cpp) ---------------------------------------------------
    // Every edit marks the document edited; only deleting a layer's graphics is recorded.
    // The page's layers, made on first use with layer 0 "Default layer".
    kit::Array* layerListMade();
    bool layerListHasWritables() const;
    // The layer taken out of the list, or put back at its place (undo of a deleted layer).
    void removeLayer(Layer* layer);
    void insertLayerAt(Layer* layer, std::size_t index);
    Layer* layerForNum(int number) const;
    std::optional<std::string> nameOfLayer(int number) const;
    // An empty name or a missing layer changes nothing.
    void changeNameOfLayer(const std::string& name, int number);
    // The graphics of a layer, the back-most first.
    GraphicList listOfLayer(int number) const;
    void addLayerWith(const std::string& baseName, const GraphicList& graphics);
    void addGraphicsToLayer(const GraphicList& graphics, int number);
    // Without the flag the graphics go to layer 0; with it they are deleted (undoably).
    void deleteLayerAndGraphics(int number, bool andGraphics);
    void lockLayer(int number);
    void unlockLayer(int number);
    void showLayer(int number);
    void hideLayer(int number);
    void selectLayer(int number);
    // The layer the layers panel last chose, -2 for several, -1 for none.
    virtual void setLastLayerSelected(int number) { lastLayerSelected_ = number; }
    virtual int lastLayerSelected() const { return lastLayerSelected_; }

protected:
    void initCanvas();
    bool onCanvas(const Graphic* graphic) const;
    void reselectAndRedraw();

    // Pasteboard state: not archived.
    int consecutivePastes_ = 0;
    int lastPastedChangeCount_ = 0;
    int lastCopiedChangeCount_ = 0;
    int lastCutChangeCount_ = 0;
    kit::Ref<Graphic> originalPaste_;
    // The paste items' validation, taken again when the pasteboard's change count moves.
    mutable int validatedChangeCount_ = -1;
    mutable bool canPaste_ = false;
    mutable bool canLink_ = false;
    // Object links: not archived.
    LinkManager* linkManager_ = nullptr;
    std::vector<kit::Ref<kit::Object>> linkTrackingRects_;
    std::optional<kit::Rect> invalidRect_;
    // The drag in progress.
    bool dragCopyOk_ = false;
    bool dragLinkOk_ = false;
    bool hasFXFile_ = false;
    bool serviceActsOnSelection_ = false;
    int dragOperation(int sourceMask) const;

    GraphicList glist_;
    GraphicList slist_;
    QImage cacheImage_;
    float gridSpacing_ = 10;
    // gvFlags
    bool groupInSlist_ = false;
    bool cacheing_ = false;
    bool suspendLinkUpdate_ = false;
    bool showGrid_ = false;
    bool locked_ = false;
    bool gridDisabled_ = true;
    // gv2Flags
    bool selectAll_ = false;
    bool isZooming_ = false;
    bool isCacheingSelection_ = false;
    // Set on archives whose subclass appends a block of its own after these fields.
    mutable bool readAnotherFlag_ = false;
    // The page's background image, as archived.
    bool hasImage_ = false;
    bool imageVisible_ = false;
    kit::Ref<Graphic> templateImage_;
    std::string templateImagePath_;
    // gv3Flags
    bool hasGuides_ = false;
    bool hasLayers_ = false;
    int nextLayerNumber_ = 0;
    int lastLayerSelected_ = 0;
    std::vector<float> gupCoords_;
    std::vector<std::uint8_t> gupOps_;
    std::array<float, 4> gupBBox_{};
    kit::Ref<kit::Color> gridColor_;
    kit::Ref<kit::Color> bgColor_;
    std::optional<std::string> pageTitle_;
    int spellDocTag_ = 0;
    float zoom_ = 1.0f;
    kit::Ref<kit::Array> layerList_;
    kit::Ref<kit::Array> patternList_;
    kit::Ref<kit::Dictionary> ivarDictionary_;

private:
    kit::Rect frame_;
    ChangeManager* changeManager_ = nullptr;
    // The start of an edit of a text already on the page: recorded with its end only when
    // the edit changed the text.
    kit::Ref<kit::Object> pendingEditStart_;
};

}  // namespace pellum
