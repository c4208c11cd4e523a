// Printing a document: every page on its own sheet (one page directly, several through
// BogonView), the visible part of a zoomed page, or the job written to a file; and the
// page's EPS and TIFF saved from the File menu.
#include <filesystem>

#include "app/BogonView.h"
#include "app/DocumentVellix.h"
#include "canvas/CanvasPrintable.h"
#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "panels/TBPanelAccessory.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/SavePanel.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {

namespace {

DocumentVellix* printing = nullptr;

// The document a page belongs to: the one printing, else the document window showing
// or holding it.
DocumentVellix* documentOfPage(const GraphicViewTamberDesign* page) {
    auto holds = [page](DocumentVellix* doc) {
        if (!doc) return false;
        for (auto& p : doc->pageList())
            if (p.get() == page) return true;
        return doc->canvas() == page;
    };
    if (holds(printing)) return printing;
    for (kit::Window* w : AppTamberDesign::windowsLastFirst())
        if (auto* doc = dynamic_cast<DocumentVellix*>(AppTamberDesign::documentInWindow(w)); holds(doc)) return doc;
    return nullptr;
}

// A page's print scaling and sheet name come from its own document.
const bool hooksInstalled = [] {
    GraphicViewTamberDesign::printScalingHook() = [](const GraphicViewTamberDesign* page) {
        DocumentVellix* doc = documentOfPage(page);
        return doc && doc->printInfo() ? doc->printInfo()->scale : 1.0f;
    };
    GraphicViewTamberDesign::printFileNameHook() = [](const GraphicViewTamberDesign* page) {
        DocumentVellix* doc = documentOfPage(page);
        return doc ? doc->filename() : std::string();
    };
    // The print panel's switch for the file name and date on every sheet.
    kit::PrintOperation::accessoryViewFactory() = [] { return PrintPanelAccessory::instance()->accessoryView(); };
    return true;
}();

// Sets a flag for a scope and puts the old value back at its end.
struct FlagSet {
    explicit FlagSet(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagSet() { flag_ = old_; }
    bool& flag_;
    bool old_;
};

// The document printing for a scope.
struct Printing {
    explicit Printing(DocumentVellix* doc) : old_(printing) { printing = doc; }
    ~Printing() { printing = old_; }
    DocumentVellix* old_;
};

// The pages' printing renderings of their background pictures for a scope.
struct PrintMaps {
    explicit PrintMaps(const std::vector<GraphicViewVellix*>& pages) : pages_(pages) {
        for (auto* p : pages_) p->beforePrinting();
    }
    ~PrintMaps() {
        for (auto* p : pages_) p->afterPrinting();
    }
    std::vector<GraphicViewVellix*> pages_;
};

// Every page prepared for output (background, zoom 1) for a scope, whatever ends it.
struct PagesForOutput {
    explicit PagesForOutput(const std::vector<GraphicViewVellix*>& pages) : maps_(pages) {
        for (auto* p : maps_.pages_) p->saveZoom();
    }
    ~PagesForOutput() {
        for (auto* p : maps_.pages_) p->restoreZoom();
    }
    PrintMaps maps_;
};

}  // namespace

DocumentVellix* DocumentVellix::printingDocument() { return printing; }

void DocumentVellix::printDocument(kit::Object* sender) {
    auto* shown = dynamic_cast<GraphicViewVellix*>(view_.get());
    if (shown && shown->zoom() > 1 && TBGetDefaultBoolValue("PrintVisibleWhenZoomed")) printZoomed();
    else printGutsToFile(sender, nullptr);
}

namespace {

bool runWithAlert(kit::PrintOperation* op, std::string& error) {
    error.clear();
    if (op->runOperation()) return true;
    if (op->wasCancelled()) return false;
    error = op->error();
    kit::runAlert(kit::localized("Pellum", "Print"), kit::localized("Pellum", "Cannot print:") + " " + error);
    return false;
}

}  // namespace

bool DocumentVellix::printGutsToFile(kit::Object* sender, const std::string* path) {
    (void)sender;
    if (pageList_.empty()) return false;
    AppServices::shared().endEditMode();
    FlagSet inPrint(GraphicViewTamberDesign::inPrint());
    Printing current(this);
    std::vector<GraphicViewVellix*> pages;
    for (auto& p : pageList_) pages.push_back(p.get());
    PagesForOutput prepared(pages);
    std::unique_ptr<kit::Printable> printed;
    if (pages.size() == 1) printed = std::make_unique<CanvasPrintable>(pages.front());
    else printed = std::make_unique<BogonView>(pageList_, this);
    kit::Ref<kit::PrintOperation> op = path ? kit::PrintOperation::printOperationWithViewToFile(printed.get(), *path)
                                            : kit::PrintOperation::printOperationWithView(printed.get());
    return runWithAlert(op.get(), lastPrintError_);
}

bool DocumentVellix::printZoomed() {
    auto* shown = dynamic_cast<GraphicViewVellix*>(view_.get());
    if (!shown) return false;
    FlagSet inPrint(GraphicViewTamberDesign::inPrint());
    Printing current(this);
    AppServices::shared().endEditMode();
    shown->getZoomRect();
    PrintMaps maps({shown});
    CanvasPrintable printed(shown);
    kit::Ref<kit::PrintOperation> op = kit::PrintOperation::printOperationWithView(&printed);
    return runWithAlert(op.get(), lastPrintError_);
}

void DocumentVellix::registerOutputActions() {
    kit::Window* w = window_.get();
    if (!w) return;
    w->registerAction("printDocument:", [this](kit::Object* s) { printDocument(s); });
    auto saveTo = [this](bool tiff) {
        if (!view_) return;
        kit::Ref<kit::SavePanel> panel = kit::SavePanel::savePanel();
        panel->setTitle(kit::localized("Pellum", tiff ? "Save To TIFF" : "Save To EPS"));
        panel->setRequiredFileType(tiff ? "tiff" : "eps");
        std::string base = std::filesystem::path(name_.empty() ? "UNTITLED" : name_).stem().string();
        if (panel->runModalForDirectoryFile(directory_, base) != kit::PanelOKButton) return;
        view_->writeEPSOrTIFFToFileIsTiffJustSelection(panel->filename(), tiff, false);
    };
    w->registerAction("saveToEPS:", [saveTo](kit::Object*) { saveTo(false); });
    w->registerAction("saveToTIFF:", [saveTo](kit::Object*) { saveTo(true); });
}

}  // namespace pellum
