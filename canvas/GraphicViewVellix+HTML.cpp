// The page canvas in web documents: the margin frame and the layout table's grid, the
// table region redrawn after edits, the page colour passed to the page's web settings,
// JPEG and GIF files read through the export, and web addresses dropped on the page.
#include <filesystem>

#include "canvas/GraphicViewVellix.h"
#include "canvas/PageHtmlManager.h"
#include "canvas/PasteboardTypes.h"
#include "canvas/WebAddress.h"
#include "canvas/WebDocument.h"
#include "canvas/changes/SelectorChange.h"
#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "model/HTMLRecord.h"
#include "model/InspectorServices.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Dragging.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"

namespace pellum {

namespace {

std::string extensionOf(const std::string& path) {
    // The dot is dropped and the case kept: "a/b.JPG" gives "JPG", and a name without an extension
    // gives an empty string.
    std::string ext = std::filesystem::path(path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

// The bounding box of all graphics, remembered from beforeResize to afterResize.
kit::Rect& boxBeforeResize() {
    // There is one box for all pages, so each afterResize must follow the beforeResize of the same
    // page, with no other page's in between.
    static kit::Rect box;
    return box;
}

}  // namespace

// Null when the page has no window or the window's delegate is no web document. Callers then fall
// back to zero margins or the base class's behaviour.
WebDocument* GraphicViewVellix::webDocument() const {
    kit::Window* w = window();
    return w ? dynamic_cast<WebDocument*>(w->delegate()) : nullptr;
}

// This decides whether move, delete_ and insertGraphic redraw the whole table region or leave the
// work to the base class.
bool GraphicViewVellix::tableDisplayOn() const {
    WebDocument* doc = webDocument();
    return doc && doc->isHTML() && doc->showTables();
}

PageHtmlRecord* GraphicViewVellix::pageRecord() const {
    WebDocument* doc = webDocument();
    PageHtmlManager* manager = doc ? doc->pageHtmlManager() : nullptr;
    return manager ? manager->recordForView(this) : nullptr;
}

float GraphicViewVellix::leftMargin() const {
    const PageHtmlRecord* r = pageRecord();
    return r ? float(r->leftMargin()) : 0;
}

float GraphicViewVellix::topMargin() const {
    const PageHtmlRecord* r = pageRecord();
    return r ? float(r->topMargin()) : 0;
}

void GraphicViewVellix::drawPageBorder(const kit::Rect& r) {
    // The additional graphics are drawn in every document, before the test that ends the method
    // for those that aren't web documents.
    drawAdditionalGraphics(r);
    WebDocument* doc = webDocument();
    if (!doc) return;
    kit::PSContext* ctx = kit::PSContext::current();
    if (ctx && AppServices::shared().drawsPageBorder()) {
        const kit::Rect b = bounds();
        const float left = leftMargin(), top = topMargin();
        ctx->gsave();
        kit::Ref<kit::Color> colour = AppServices::shared().pageBorderColor();
        ctx->setColor(colour.get());
        // In PostScript a width of 0 means the thinnest line the device can draw, whatever the
        // scale.
        ctx->setlinewidth(0);
        // Each margin is taken off both of its sides. On a 600 by 800 page at the origin, a left
        // margin of 50 and a top margin of 40 give a frame at 50, 40 that is 500 wide and 720
        // high.
        ctx->rectstroke(b.origin.x + left, top, b.size.width - 2 * left, b.size.height - 2 * top);
        ctx->grestore();
    }
    if (doc->showTables()) showTablesForInRect(pageRecord(), r);
}

void GraphicViewVellix::showTablesForInRect(PageHtmlRecord* record, const kit::Rect& r) {
    (void)record;
    (void)r;
    // The record is looked up again: the page may have been given its own since.
    PageHtmlRecord* current = pageRecord();
    if (!current || !tableGridHook()) return;
    // The grid's top is handed over as a height above the bottom edge: 800 less a top margin of 40
    // gives 760, rounded to a whole number.
    const float top = std::round(bounds().size.height - float(current->topMargin()));
    tableGridHook()(*this, current, top, float(current->leftMargin()));
}

GraphicViewVellix::TableGridDrawer& GraphicViewVellix::tableGridHook() {
    static TableGridDrawer hook;
    return hook;
}

// Widens the rectangle to take in the corner where the margins meet, so a redraw reaches from the
// graphics to the table's starting corner. With margins 50 and 40 on a page 800 high, the added
// square runs from 48, 760 to 50, 762. Without a record the page's own margins are used.
kit::Rect GraphicViewVellix::containingRectPRecord(const kit::Rect& r, const PageHtmlRecord* record) const {
    const float left = record ? float(record->leftMargin()) : leftMargin();
    const float top = record ? float(record->topMargin()) : topMargin();
    const kit::Rect square{left - 2, bounds().size.height - top, 2, 2};
    return kit::unionRect(r, square);
}

void GraphicViewVellix::redrawTableRegion(const kit::Rect& before) {
    cache(before);
    flushWindow();
}

bool GraphicViewVellix::move(const kit::Event& event) {
    if (!tableDisplayOn()) return GraphicViewTamberDesign::move(event);
    // The box is measured before the base class moves anything, since afterwards the old positions
    // are gone.
    const kit::Rect before = containingRectPRecord(getBBoxOfArray(glist_), pageRecord());
    const bool moved = GraphicViewTamberDesign::move(event);
    // The region covers both where the graphics were and where they are now, with 2 units more on
    // each side of the new box. If nothing moved, nothing is redrawn.
    if (moved) redrawTableRegion(kit::unionRect(before, kit::insetRect(getBBoxOfArray(glist_), -2, -2)));
    return moved;
}

void GraphicViewVellix::delete_(const void* sender) {
    if (!tableDisplayOn()) return GraphicViewTamberDesign::delete_(sender);
    // Measured while the doomed graphics are still in glist_. The box of those that remain can't
    // be larger, so no second measurement is needed.
    const kit::Rect before = containingRectPRecord(getBBoxOfArray(glist_), pageRecord());
    GraphicViewTamberDesign::delete_(sender);
    redrawTableRegion(before);
}

void GraphicViewVellix::lastChanceInNudge() {
    if (tableDisplayOn()) redrawTableRegion(containingRectPRecord(getBBoxOfArray(glist_), pageRecord()));
    // This calls the base class's version on purpose of scope: the layer lookup and zoomer update
    // of this class's own updateInspector don't run here.
    GraphicViewTamberDesign::updateInspector();
}

// Stored even when the grid is off; afterResize makes that test itself.
void GraphicViewVellix::beforeResize() { boxBeforeResize() = getBBoxOfArray(glist_); }

void GraphicViewVellix::afterResize() {
    if (!tableDisplayOn()) return;
    kit::Rect r = containingRectPRecord(boxBeforeResize(), pageRecord());
    // The old box of all graphics is joined with the new box of the selected ones, grown by 2 on
    // each side.
    r = kit::unionRect(r, kit::insetRect(getBBoxOfArray(slist_), -2, -2));
    redrawTableRegion(r);
}

void GraphicViewVellix::insertGraphic(Graphic* graphic) {
    if (!graphic) return;
    if (!tableDisplayOn()) return GraphicViewTamberDesign::insertGraphic(graphic);
    // With the grid on, the base class isn't called, so this branch must do all the list keeping
    // itself. The reference holds the graphic during that work.
    kit::Ref<Graphic> keep(graphic);
    // A graphic that arrives selected must be in slist_ as well as glist_, or its own state and
    // the page's selection would disagree.
    if (graphic->isSelected()) slist_.push_front(keep);
    glist_.push_front(keep);
    graphic->wasAddedTo(this);
    // This comes after the graphic has entered glist_, so the box includes it.
    cache(containingRectPRecord(getBBoxOfArray(glist_), pageRecord()));
    if (isGroupLike(graphic)) groupInSlist_ = true;
    flushWindow();
    updateInspector();
}

void GraphicViewVellix::setBgColor(const kit::Color* color) {
    WebDocument* doc = webDocument();
    PageHtmlManager* manager = doc && doc->isHTML() ? doc->pageHtmlManager() : nullptr;
    // The web record takes the colour only if it is the page's own and follows the page's colour.
    // The page itself gets the colour in every case, null included, through the base class below.
    if (manager && color) {
        PageHtmlRecord* record = manager->recordForView(this);
        // A page that uses the master record changes no web settings.
        if (record && record != manager->masterRecord() && record->bgColorFromView()) record->setBGColor(color);
    }
    GraphicViewTamberDesign::setBgColor(color);
}

kit::Ref<kit::Color> GraphicViewVellix::pictureBackground(bool transparent) const {
    const AppServices& app = AppServices::shared();
    const bool gif = app.isMakingGIF();
    // Null means that no background is to be supplied. A GIF needs one only when it is to be
    // transparent, a JPEG always, since that format has no transparency.
    if (!((gif && transparent) || app.isMakingJPEG())) return nullptr;
    // A transparent GIF gets this fixed colour whatever the page's own colour is.
    if (gif) return kit::Color::colorWithCalibratedRGB(0.5f, 0, 0.5f);
    if (app.isExportingHTML()) {
        auto* doc = dynamic_cast<WebDocument*>(AppServices::shared().mainDocument());
        PageHtmlManager* manager = doc && doc->isHTML() ? doc->pageHtmlManager() : nullptr;
        const PageHtmlRecord* record = manager ? manager->recordForView(this) : nullptr;
        // During a web export, a colour set in the record wins over the page's, but only when the
        // record doesn't follow the page. Otherwise the page's colour is used, and white if there
        // is none.
        if (record && !record->bgColorFromView() && record->bgColor()) return kit::Ref<kit::Color>(record->bgColor());
    }
    if (bgColor()) return kit::Ref<kit::Color>(bgColor());
    return kit::Color::colorWithCalibratedWhite(1);
}

// ---- Pictures ----------------------------------------------------------------------------------

bool GraphicViewVellix::canImportOtherImageType(const std::string& extension) {
    // The comparison is exact, so only these spellings match; "Jpg" is left to the base class.
    for (const char* e : {"jpg", "JPEG", "JPG", "jpeg", "gif", "GIF"})
        if (extension == e) return true;
    return false;
}

GraphicViewVellix::OtherImageReader& GraphicViewVellix::otherImageReaderHook() {
    static OtherImageReader hook;
    return hook;
}

kit::Ref<Graphic> GraphicViewVellix::importOtherImageType(const std::string& path, std::string* error) {
    if (!otherImageReaderHook()) return nullptr;
    float gamma = TBGetDefaultFloatValue("JpegGamma");
    // Only values above 0 and up to 10 are used. The negated test also turns a NaN into 1, which a
    // plain "gamma <= 0" would let through.
    if (!(gamma > 0) || gamma > 10) gamma = 1;
    return otherImageReaderHook()(path, gamma, error);
}

kit::Ref<Graphic> GraphicViewVellix::graphicForImageFileIsLink(const std::string& path, bool isLink, std::string* error) {
    // Without a reader set, even a JPEG or GIF goes to the base class.
    if (!canImportOtherImageType(extensionOf(path)) || !otherImageReaderHook())
        return GraphicViewTamberDesign::graphicForImageFileIsLink(path, isLink, error);
    std::string why;
    kit::Ref<Graphic> g = importOtherImageType(path, &why);
    // On failure the caller gets both null and the reader's reason, and the user has already seen
    // an alert.
    if (!g) {
        if (error) *error = why;
        char message[4096];
        std::snprintf(message, sizeof message, kit::localized("Pellum", "Could not read the picture %s.").c_str(),
                      path.c_str());
        kit::runAlert(kit::localized("Pellum", "Import"), message, kit::localized("tamberLib", "OK"));
    }
    return g;
}

// ---- Dropped addresses -------------------------------------------------------------------------

std::vector<std::string> GraphicViewVellix::registeredDraggedTypes() const {
    std::vector<std::string> t = GraphicViewTamberDesign::registeredDraggedTypes();
    // The base class's types keep their order, and an address type already among them isn't added
    // twice.
    for (const std::string& w : webAddressTypes())
        if (std::find(t.begin(), t.end(), w) == t.end()) t.push_back(w);
    return t;
}

bool GraphicViewVellix::weShallHandleIt(const std::vector<std::string>& types) {
    // Image types win: a picture dragged together with its address is refused here and handled as
    // a picture.
    for (const std::string& t : imagePasteboardTypes())
        if (IncludesType(types, t)) return false;
    return IncludesType(types, W3URIPboardType) || IncludesType(types, W3URITitlePboardType) ||
           IncludesType(types, kit::StringPboardType);
}

namespace {
// An address drag: the types say so and the data holds one that is no local file.
bool isAddressDrag(kit::DraggingInfo& info) {
    kit::Pasteboard* pb = info.draggingPasteboard();
    // Plain text passes the type test too, so the data itself must yield an address. Dragged files
    // are excluded and take the file route.
    return pb && GraphicViewVellix::weShallHandleIt(pb->types()) && info.filenames().empty() &&
           webAddressFromPasteboard(*pb).has_value();
}
}  // namespace

int GraphicViewVellix::draggingEntered(kit::DraggingInfo& info) {
    if (!isAddressDrag(info)) return GraphicViewTamberDesign::draggingEntered(info);
    return kit::DragOperationCopy;
}

int GraphicViewVellix::draggingUpdated(kit::DraggingInfo& info) {
    if (!isAddressDrag(info)) return GraphicViewTamberDesign::draggingUpdated(info);
    const kit::Point p = canvasPointOfDrag(info);
    // The empty address makes this a mere question. The answer, 2 over a graphic and 1 over bare
    // page, is returned as the drag operation, and the page isn't changed.
    return acceptsURLTitleAtPoint("", "", &p);
}

bool GraphicViewVellix::concludeDragOperationAt(kit::DraggingInfo& info) {
    const kit::Point p = canvasPointOfDrag(info);
    if (isAddressDrag(info)) {
        std::optional<WebAddress> a = webAddressFromPasteboard(*info.draggingPasteboard());
        return a && !a->address.empty() && acceptsURLTitleAtPoint(a->address, a->title, &p) != 0;
    }
    const std::vector<std::string> files = info.filenames();
    if (files.size() == 1) {
        const std::string ext = extensionOf(files.front());
        // A single web page file, or any single file dropped with the Alternate key, is handled
        // here. Several files at once go to the base class.
        const bool special = ext == "html" || ext == "htm" || (info.modifierFlags() & kit::AlternateKeyMask);
        if (special) return loadFileExtensionDoLinkAtIcon(files.front(), ext, false, p, info.modifierFlags());
    }
    return GraphicViewTamberDesign::concludeDragOperationAt(info);
}

// Returns 2 when the address goes to graphics under the point, 1 when it becomes a new text, and 0
// when it can't be placed. An empty address only asks which of these would apply.
int GraphicViewVellix::acceptsURLTitleAtPoint(const std::string& url, const std::string& title, const kit::Point* p) {
    if (!p) return 0;
    std::vector<Graphic*> targets;
    // The targets are gathered first, because the loop below changes the selection and the
    // graphics. Every graphic whose bounds hold the point gets the address, not just the front
    // one.
    for (const auto& g : glist_)
        if (kit::pointInRect(*p, g->bounds())) targets.push_back(g.get());
    if (!targets.empty()) {
        if (url.empty()) return 2;
        for (Graphic* g : targets) {
            kit::Ref<Graphic> hold(g);
            auto record = kit::make<HTMLRecord>();
            record->initForHREFAndCommentAndChapter(url, title, nullptr);
            if (kit::Window* w = window()) w->makeKeyAndOrderFront();
            deselectAll(this);
            // Each target is selected alone before its change is made, so the last one stays
            // selected.
            selectGraphicAndDraw(g, false);
            kit::Ref<SelectorChange> change = SelectorChange::htmlRecordChange(this, "URL change");
            change->startChange();
            // The record is set between startChange and endChange, so that the change spans
            // exactly this edit. Each target has its own record and its own change.
            g->setHtmlRecord(record.get());
            change->endChange();
            cache(g->extendedBounds());
            flushWindow();
            afterDrop();
        }
        return 2;
    }
    if (url.empty()) return 1;
    kit::Ref<VXGraphic> text = Graphic::newGraphic<VXGraphic>();
    if (!text) return 0;
    kit::Ref<kit::Font> font = AppServices::shared().currentFont();
    if (font) text->setFont(font.get());
    // A single space counts as no title, so a title of " " makes the text show the address.
    const bool titled = !title.empty() && title != " ";
    text->setStringValue(titled ? title : url);
    auto record = kit::make<HTMLRecord>();
    record->initForHREFAndCommentAndChapter(url, title, nullptr);
    // The record is attached before placing, so the text already carries its address when it
    // reaches the page.
    text->setHtmlRecord(record.get());
    if (!placeGraphicAt(text.get(), *p)) return 0;
    afterDrop();
    return 1;
}

void GraphicViewVellix::afterDrop() {
    // The window comes forward and active, also over the program the drag came from.
    if (kit::Window* w = window()) w->makeKeyAndOrderFront();
    if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->loadHtmlInspector();
    updateInspector();
}

bool GraphicViewVellix::loadFileExtensionDoLinkAtIcon(const std::string& path, const std::string& extension,
                                                      bool doLink, kit::Point p, std::uint32_t modifiers) {
    if (extension == "html" || extension == "htm") {
        kit::Window* w = window();
        auto* doc = w ? dynamic_cast<PageHtmlDocument*>(w->delegate()) : nullptr;
        // A web page file is treated as an address relative to the document, with no title. On a
        // graphic it becomes a link; on bare page, a text that shows the relative path.
        const std::string relative = PageHtmlManager::relativePathForDoc(path, doc);
        return acceptsURLTitleAtPoint(relative, "", &p) != 0;
    }
    // With the Alternate key and no link wanted, the file is opened as a template instead of being
    // placed at the point.
    if ((modifiers & kit::AlternateKeyMask) && !doLink) return initTemplateFromFile(path);
    std::string error;
    return loadFileExtensionDoLinkAt(path, extension, doLink, p, &error);
}

}  // namespace pellum
