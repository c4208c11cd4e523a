// DocumentVellix: opening from a file, saving into its package, and Revert to Saved.
#include <cstdio>

#include "app/DocumentVellix.h"
#include "canvas/ZoomScrollerAccessory.h"
#include "app/FileOpening.h"
#include "canvas/PageLinks.h"
#include "model/PSGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/Localized.h"

namespace pellum {

// Turns a document into the DocumentContents that its package is written from, and builds or
// refills a document from such contents. Saving passes archiveContents to the package writer.
// Opening decodes the file first, then newFromStreamReplaceTitle makes the window and hands the
// pages to takeContents. Reverting runs takeContents again in the existing window. Both loading
// paths check the class of each page before commitDocument, so refused contents never reach the
// document. Print settings cross through archivedPrintInfo and applyPrintInfo, which copy the same
// seven fields; a field added to one belongs in the other.
kit::Ref<PrintInfoArchive> archivedPrintInfo(const PrintInfo* info) {
    auto a = kit::make<PrintInfoArchive>();
    if (!info) return a;
    a->paperSize = info->paperSize;
    a->landscape = info->landscape;
    a->leftMargin = info->leftMargin;
    a->rightMargin = info->rightMargin;
    a->topMargin = info->topMargin;
    a->bottomMargin = info->bottomMargin;
    a->scale = info->scale;
    return a;
}

// Paper, orientation, margins and scale reach the document's print settings.
void applyPrintInfo(PrintInfo& info, const PrintInfoArchive* a) {
    // Contents without print settings leave the document's own as they are.
    if (!a) return;
    info.paperSize = a->paperSize;
    info.landscape = a->landscape;
    info.leftMargin = a->leftMargin;
    info.rightMargin = a->rightMargin;
    info.topMargin = a->topMargin;
    info.bottomMargin = a->bottomMargin;
    info.scale = a->scale;
}

namespace {

// Replaces the first "%@" only, and returns text without one unchanged. With the value "Plan", "%@
// has been edited." becomes "Plan has been edited."
std::string fill(std::string text, const std::string& value) {
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

DocumentContents DocumentVellix::archiveContents() const {
    DocumentContents c;
    c.printInfo = archivedPrintInfo(printInfo_.get());
    if (window_) {
        kit::Rect f = window_->frame();
        c.contentRect = f;
    }
    // The saved page number is the index of the page that is also view_. If none matches,
    // currentPage keeps its default.
    for (std::size_t i = 0; i < pageList_.size(); ++i) {
        c.pages.push_back(kit::Ref<GraphicView>(pageList_[i].get()));
        if (pageList_[i].get() == view_.get()) c.currentPage = static_cast<int>(i);
    }
    // A document that has a view but an empty page list still saves that view as its one page.
    if (c.pages.empty() && view_) c.pages.push_back(kit::Ref<GraphicView>(view_.get()));
    c.masterRecord = masterRecord_;
    c.identifierCounter = Graphic::currentGraphicIdentifier();
    return c;
}

// Replaces the page list, the shown page and the web records, and updates the print settings in
// place. It works with or without a window, since each step that needs one tests for it. Contents
// without a usable page return before the document changes.
void DocumentVellix::takeContents(DocumentContents& contents) {
    std::vector<kit::Ref<GraphicViewVellix>> pages;
    for (auto& p : contents.pages) {
        auto* page = kit::cast<GraphicViewVellix>(p);
        if (!page) continue;
        // The page's edits have to reach this document's undo records, whichever change manager
        // the page had before.
        page->setChangeManager(this);
        page->setFrameSize(page->frame().size);
        pages.push_back(kit::Ref<GraphicViewVellix>(page));
    }
    if (pages.empty()) return;
    // An index outside the list falls back to the first page. With 3 pages, 2 is kept and 3
    // becomes 0; -1 turns into a huge unsigned number and becomes 0 as well.
    const std::size_t current =
        static_cast<std::size_t>(contents.currentPage) < pages.size() ? static_cast<std::size_t>(contents.currentPage) : 0;
    pageList_ = std::move(pages);
    // Taken from pageList_ because pages has just been moved from. view_ must be one of the listed
    // pages, or archiveContents could not find the current one.
    view_ = kit::Ref<GraphicViewTamberDesign>(pageList_[current].get());
    if (printInfo_) applyPrintInfo(*printInfo_, contents.printInfo.get());
    // Contents without a master record keep the one the document has, while the page records are
    // replaced in any case.
    if (contents.masterRecord) masterRecord_ = contents.masterRecord;
    pageRecords_ = contents.pageRecords;
    // A version-5 archive keeps the pages' web records beside the page list.
    for (std::size_t i = 0; i < contents.pageRecords.size() && i < contents.pages.size(); ++i)
        if (auto* page = kit::cast<GraphicViewTamberDesign>(contents.pages[i]); page && contents.pageRecords[i])
            page->setPageHtmlRecord(contents.pageRecords[i].get());
    isHTML_ = true;
    // The page goes into the scroll view before it gets the keyboard focus and before the
    // scrollers are laid out around it.
    if (scrollView_) scrollView_->setDocumentView(view_->hostView());
    if (window_ && view_) window_->makeFirstResponder(view_->hostView());
    attachLinkManager();
    view_->getSelection();
    resetScrollers();
    // The page strip and the zoom pop-up show the saved page and zoom.
    if (scrollView_) {
        scrollView_->synchRulers(view_->zoom());
        if (ZoomScrollerAccessory* z = scrollView_->zoomAccessory()) z->synchToZoomAndDefaultsSaved(view_->zoom(), false);
    }
    updatePages();
    view_->displayAnyway();
}

kit::Ref<DocumentVellix> DocumentVellix::newFromFile(const std::string& path) {
    DocumentContents contents;
    PackagePaths paths;
    // Decoded whole first: a file that cannot be read, or is refused, changes nothing.
    if (!openDocumentFileWithAlert(path, contents, &paths, false)) return nullptr;
    return newFromStreamTitle(contents, paths.documentPath());
}

// The loader returns a plain pointer that is only tested here; the reference in doc is what
// carries ownership to the caller.
kit::Ref<DocumentVellix> DocumentVellix::newFromStreamTitle(DocumentContents& contents, const std::string& title) {
    kit::Ref<DocumentVellix> doc = newNoWindow();
    if (!doc->newFromStreamReplaceTitle(contents, false, title)) return nullptr;
    return doc;
}

// Loads decoded contents into this document, which comes from newNoWindow, and returns it, or null
// after an alert. The title labels the alerts and becomes the document's name. With replace set,
// the graphics are also shifted by moveForReplacing.
DocumentVellix* DocumentVellix::newFromStreamReplaceTitle(DocumentContents& contents, bool replace,
                                                          const std::string& title) {
    // Every page is tested before anything is committed or any window is made, so one wrong page
    // refuses the whole document.
    for (auto& p : contents.pages) {
        if (!kit::cast<GraphicViewVellix>(p)) {
            kit::runAlert(kit::localized("tamberLib", "Open"),
                          kit::localized("tamberLib", "Can't open file.") + "\n" + title + ": " +
                              "the page class " + p->className() + " is not a document page",
                          kit::localized("tamberLib", "OK"));
            return nullptr;
        }
    }
    commitDocument(contents);
    AppTamberDesign* app = AppTamberDesign::shared();
    // The flag stays set until initThingForLoadingWithTitle has run. A return added in between
    // would have to clear it, or the application would go on believing that a document is loading.
    if (app) app->setIsLoadingDocument(true);
    initThings();
    finishInitializing();
    placeNewWindow();
    readLinks(title);
    // Comes after the window steps, because takeContents skips the scroll view and the focus when
    // they do not exist yet.
    takeContents(contents);
    // The window goes where it was when the document was saved.
    const kit::Rect& r = contents.contentRect;
    // Only a frame with both sides from 1 to below 100000 is used. The empty frame of a document
    // saved without a window fails this test, as does a side that is not a number, and the window
    // stays where placeNewWindow put it.
    if (window_ && r.size.width >= 1 && r.size.height >= 1 && r.size.width < 1e5f && r.size.height < 1e5f) {
        window_->setFrame(r);
        // A window opened exactly over another document's moves down and right, so both show.
        for (int tries = 0; tries < 32; ++tries) {
            const kit::Point at = window_->frame().origin;
            bool covered = false;
            for (DocumentTamberDesign* d : allDocuments())
                if (d != this && d->window() && d->window() != window_.get() && d->window()->isVisible() &&
                    d->window()->frame().origin == at)
                    covered = true;
            if (!covered) break;
            window_->setFrameOrigin({at.x + 20, at.y - 20});
            if (window_->frame().origin == at) break;  // held at the screen's edge
        }
    }
    if (replace) moveForReplacing();
    std::string name = title;
    // The name is set before filename() is read for the link manager two lines below.
    setName(&name);
    setHaveSavedDocument(true);
    pageLinkManager()->platformManager().setDocumentPath(filename());
    // Follows takeContents and moveForReplacing, so that loading and shifting do not leave the new
    // document marked as edited.
    reset();
    cleanDocument();
    initThingForLoadingWithTitle(title);
    if (app) app->setIsLoadingDocument(false);
    // Old PostScript graphics that make no picture are kept; the user hears of them once.
    std::size_t placeholders = 0;
    for (auto& p : pageList())
        if (p) placeholders += countPostScriptPlaceholders(p->glist());
    if (placeholders)
        kit::runAlert(kit::localized("tamberLib", "Open"),
                      title + ": " +
                          kit::localized("Pellum", "PostScript graphics that could not be drawn are kept as placeholders "
                                                   "and saved as they were."),
                      kit::localized("tamberLib", "OK"));
    return this;
}

// Runs near the end of loading, once the name is set and the document is marked unedited, so the
// inspector shows the finished state.
void DocumentVellix::initThingForLoadingWithTitle(const std::string& title) {
    (void)title;
    updateInspector();
}

// Writes to the document's current file name and returns false at once if there is none. Otherwise
// haveSavedDocument_ follows the result, and the save handler uses that flag to choose between
// this method and saveAs.
bool DocumentVellix::saveDocument() {
    const std::string path = filename();
    if (path.empty()) return false;
    PackagePaths paths;
    bool ok = saveDocumentPackageWithAlerts(path, archiveContents(), &paths);
    haveSavedDocument_ = ok;
    if (ok) documentWasSaved();
    return ok;
}

// The handler is one for the whole program and receives the document as an argument, so it
// captures nothing. A document of another class is reported as not saved.
void DocumentVellix::installSaving() {
    // A document without a file asks for a name first.
    setSaveHandler([](DocumentTamberDesign* doc) {
        auto* vellix = kit::cast<DocumentVellix>(doc);
        if (!vellix) return false;
        return vellix->haveSavedDocument() ? vellix->saveDocument() : vellix->saveAs(nullptr);
    });
}

bool DocumentVellix::saveAs(kit::Object* sender) {
    (void)sender;
    const std::string previous = filename();
    kit::SavePanel* panel = FileOpening::saveAsPanel();
    // Cancelling leaves before the name is touched.
    if (panel->runModalForDirectoryFile(directory_, name_) != kit::PanelOKButton) return false;
    const std::string chosen = panel->filename();
    // saveDocument writes to filename(), so the chosen path must become the name first. If writing
    // fails, the earlier path is put back.
    setName(&chosen);
    if (!saveDocument()) {
        setName(&previous);
        return false;
    }
    haveSavedDocument_ = true;
    cleanDocument();
    return true;
}

void DocumentVellix::noLongerHaveSaved() {
    // An untitled name in the default folder: saving never proposes the original's place.
    name_.clear();
    directory_.clear();
    setNameAndDirectory(nullptr, nullptr);
    // With the flag cleared, the next save goes through saveAs, and Revert to Saved does nothing.
    haveSavedDocument_ = false;
}

// Reads the file again into the same window after asking. It does nothing for a document that was
// never saved or has no edits.
void DocumentVellix::revertToSaved(kit::Object* sender) {
    (void)sender;
    if (!haveSavedDocument_ || !isDirty()) return;
    std::string message = fill(kit::localized("tamberLib", "%@ has been edited.  Are you sure you want to undo changes?"), name_);
    std::string revert = kit::localized("tamberLib", "REVERT_BUTTON");
    // A text without a translation comes back as its own key, which must not appear on the button.
    if (revert == "REVERT_BUTTON") revert = "Revert";
    if (kit::runAlert(kit::localized("tamberLib", "Revert"), message, revert, kit::localized("tamberLib", "Cancel")) !=
        kit::AlertDefaultReturn)
        return;
    DocumentContents contents;
    if (!readDocumentFile(filename(), contents, false).ok) return;  // the document stays as it was
    // Empty contents or a single page of another class give up here, before commitDocument, so the
    // edited pages stay in place.
    bool pagesFit = !contents.pages.empty();
    for (auto& p : contents.pages) pagesFit = pagesFit && kit::cast<GraphicViewVellix>(p);
    if (!pagesFit) return;
    commitDocument(contents);
    // Read from the old view, because takeContents replaces view_; the new page is then scrolled
    // to the same area.
    kit::Rect visible = view_ ? view_->visibleRect() : kit::Rect();
    reset();
    takeContents(contents);
    view_->scrollRectToVisible(visible);
    // Repeated after the refill, so that putting the pages in does not itself count as an edit.
    reset();
    cleanDocument();
    updateInspector();
}

}  // namespace pellum
