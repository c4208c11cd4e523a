/*
 * Builds a document with its window, routes the window's commands to it, and takes it down again.
 * A new document gets its zone and print settings first, then its view, page list and command
 * handlers, and is placed on screen last. From then on the current tool and the menu states depend
 * on the same few members: the page list, the shown view and the HTML flags. Closing first
 * detaches the layers panel and the link manager, then drops the pages, and hands over to the base
 * class at the end.
 */
#include "app/DocumentVellix.h"
#include "panels/DataLinkPanel.h"

#include "app/ToolStripProvider.h"
#include "panels/LayerInspector.h"
#include "platform/appkit/MenuItem.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(DocumentVellix, DocumentTamberDesign, 0)

namespace {
// How many windows were placed since the cascade last restarted; shared by all documents.
int cascadeCounter = 0;
}

void DocumentVellix::resetCascade() { cascadeCounter = 0; }

kit::Ref<DocumentVellix> DocumentVellix::newDocument() {
    kit::Ref<DocumentVellix> doc = kit::make<DocumentVellix>();
    doc->zone_ = newZone();
    doc->getPI();
    doc->initThings();
    doc->finishInitializing();
    // Has to come last, since it uses the window and scrolls the view that the steps above set up.
    doc->placeNewWindow();
    return doc;
}

kit::Ref<DocumentVellix> DocumentVellix::newNoWindow() {
    kit::Ref<DocumentVellix> doc = kit::make<DocumentVellix>();
    doc->zone_ = newZone();
    doc->getPI();
    return doc;
}

void DocumentVellix::placeNewWindow() {
    kit::Window* w = window();
    w->setFrameUsingName("Document");
    AppTamberDesign* app = AppTamberDesign::shared();
    // With at most one layout open there is nothing to step away from, so the cascade starts over.
    if (!app || app->layoutCount() <= 1) cascadeCounter = 0;
    if (cascadeCounter > 0) {
        kit::Rect f = w->frame();
        // The offset is taken from the stored frame loaded above. With the counter at 2, an origin
        // of (100, 500) becomes (140, 460).
        w->setFrameOrigin({f.origin.x + 20 * cascadeCounter, f.origin.y - 20 * cascadeCounter});
    }
    ++cascadeCounter;
    w->setFrameAutosaveName("Document");
    w->makeKeyAndOrderFront(nullptr);
    scrollToTop();
    updateInspector();
}

kit::Ref<GraphicViewTamberDesign> DocumentVellix::makeView(const kit::Rect& frame) {
    kit::Ref<GraphicViewVellix> page = kit::make<GraphicViewVellix>(frame);
    // The returned reference is taken while page still holds the view, so the view outlives the
    // local.
    return kit::Ref<GraphicViewTamberDesign>(page.get());
}

void DocumentVellix::initThings() {
    // The base class goes first because the code below uses view_, window_ and scrollView_.
    DocumentTamberDesign::initThings();
    pageList_.clear();
    // The base class's view becomes page 1. This comes before attachLinkManager, which gives the
    // manager to the pages in the list.
    if (auto* page = dynamic_cast<GraphicViewVellix*>(view_.get())) pageList_.push_back(kit::Ref<GraphicViewVellix>(page));
    isHTML_ = true;
    attachLinkManager();
    registerOutputActions();
    registerSaveToActions();
    registerImportAction();
    registerPageActions();
    registerWebActions();
    window_->registerAction("loadLayerInspector:", [this](kit::Object* s) { loadLayerInspector(s); });
    window_->registerAction("saveLink:", [this](kit::Object* s) { saveLink(s); });
    window_->registerAction("changeLayout:", [this](kit::Object* s) { changeLayout(s); });
    window_->registerAction("orderFrontDataLinkPanel:", [this](kit::Object* s) {
        DataLinkPanel::instance()->makeKeyAndOrderFront(s);
        if (view_) view_->updateLinksPanel();
    });
    // The tool strip above the scroll view; its choice goes to the window's document.
    if (ToolStripProvider* strips = ToolStripProvider::shared()) {
        kit::Window* w = window_.get();
        // The handler keeps the window, not the document, and asks for the delegate at each
        // choice. If that is not a DocumentVellix, the choice is ignored.
        strips->addToolsInWindowScrollView(w, scrollView_.get(), [w](const kit::Class* graphicClass) {
            if (auto* doc = dynamic_cast<DocumentVellix*>(w->delegate())) doc->setCurrentGraphic(graphicClass);
        });
    }
}


// A null class stands for the pointer. The strip is then set to it as well, as the call need not
// have come from the strip. The cursor is reset last, after the new tool is stored.
void DocumentVellix::setCurrentGraphic(const kit::Class* graphicClass) {
    if (window_ && view_) window_->makeFirstResponder(view_->hostView());
    currentGraphic_ = graphicClass;
    if (!graphicClass)
        if (ToolStripProvider* strips = ToolStripProvider::shared()) strips->selectPointerInWindow(window_.get());
    resetCursor();
}

// Besides answering whether the item is enabled, this rewrites the titles of the toggling items,
// and only when the text differs. Actions not listed here are decided by the base class.
bool DocumentVellix::validateMenuItem(kit::MenuItem* item) {
    if (!item) return false;
    const std::string& a = item->action();
    if (a == "saveTemplate:" || a == "save:" || a == "printDocument:") return true;
    if (a == "saveHTML:") return isHTML_;
    if (a == "changeShowTables:") {
        // The title names what the command will do next, so visible tables give "Hide Table
        // Preview".
        std::string want = kit::localized("Pellum", showTables_ ? "Hide Table Preview" : "Show Table Preview");
        if (item->title() != want) item->setTitle(want);
        return view_ && !view_->isEmpty() && isHTML_;
    }
    if (a == "changeIsHTML:") {
        std::string want = kit::localized("Pellum", isHTML_ ? "Forget HTML" : "Make Doc HTML");
        if (item->title() != want) item->setTitle(want);
        return true;
    }
    if (a == "alignToTable:") return isHTML_ && view_ && !view_->isEmpty();
    if (a == "showOrHideTools:") {
        std::string want = kit::localized("Pellum", toolsHidden_ ? "Show Tools" : "Hide Tools");
        if (item->title() != want) item->setTitle(want);
        return true;
    }
    if (a == "saveImage:") return view_ && !view_->hasEmptySelection();
    if (a == "saveFX:") return canSaveFX();
    if (a == "saveAs:") return haveSavedDocument_ || (view_ && !view_->isEmpty());
    if (a == "saveTo:" || a == "saveToEPS:" || a == "saveToTIFF:") return view_ && !view_->isEmpty();
    // With three pages, the forward commands are off on page 3 and the backward ones on page 1;
    // with a single page all four are off.
    if (a == "nextPage:" || a == "lastPage:") return currentPageNumber() < numberPages();
    if (a == "previousPage:" || a == "firstPage:") return currentPageNumber() > 1;
    if (a == "reorderPages:" || a == "animatePages:" || a == "removeCurrentPage:") return pageList_.size() > 1;
    if (a == "addPage:" || a == "duplicatePage:" || a == "copyPage:") return view_ != nullptr;
    if (a == "pastePage:") return pasteboardHasGraphics();
    if (a == "prepareForMailing:") return hasLinks();
    if (a == "insertPageNum:") return canUsePageNumMarker();
    return DocumentTamberDesign::validateMenuItem(item);
}

void DocumentVellix::loadLayerInspector(kit::Object* sender) {
    (void)sender;
    LayerInspector* layers = LayerInspector::instance();
    layers->orderFront(this);
    layers->loadLayersOfView(view_.get());
}

void DocumentVellix::windowDidBecomeMain(kit::Window* window) {
    DocumentTamberDesign::windowDidBecomeMain(window);
    LayerInspector* layers = LayerInspector::instance();
    // A hidden panel is left alone. A visible one switches to this document's view and gets back
    // the layer last selected there.
    if (view_ && layers->isVisible()) layers->loadLayersOfViewAndSelectTag(view_.get(), view_->lastLayerSelected());
}

void DocumentVellix::closeDocument() {
    // The layers panel lets go of this document's page.
    LayerInspector* layers = LayerInspector::instance();
    // The panel is shared, so it is emptied only while it shows this document's view; otherwise
    // another document's layers would vanish from it. The test needs view_, so it runs before the
    // base class closes the document.
    if (view_ && layers->view() == view_.get()) layers->empty(this);
    forgetLinkManager();
    pageList_.clear();
    DocumentTamberDesign::closeDocument();
}

}  // namespace pellum
