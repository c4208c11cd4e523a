// DocumentVellix: the product's document. Its canvas is the current page of a page list;
// it keeps the current tool of its window.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/DocumentPackage.h"
#include "app/DocumentTamberDesign.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/PageHtmlManager.h"
#include "canvas/WebDocument.h"

namespace pellum {

class HTMLRecord;
class PageNumText;
class PageLinkManager;

class DocumentVellix : public DocumentTamberDesign, public PageHtmlDocument, public WebDocument {
    KIT_CLASS(DocumentVellix)
public:
    DocumentVellix();
    ~DocumentVellix() override;

    // A new untitled document: placed, cascaded, key and in front.
    static kit::Ref<DocumentVellix> newDocument();
    // Restarts the cascade of new windows (tests).
    static void resetCascade();
    // Places a new window, cascaded from the last, key and in front.
    void placeNewWindow();

    kit::Ref<GraphicViewTamberDesign> makeView(const kit::Rect& frame) override;
    void initThings() override;
    bool releaseWhenClosed() const override { return true; }
    TiledScrollView::AccessoryFactory zoomClass() const override;

    const std::vector<kit::Ref<GraphicViewVellix>>& pageList() const { return pageList_; }
    std::string titleForPage(int n) const override;

    const kit::Class* currentGraphic() const { return currentGraphic_; }
    void setCurrentGraphic(const kit::Class* graphicClass);
    // ---- Web settings (DocumentVellix+Web.cpp) -------------------------------------------------
    bool isHTML() const override { return isHTML_; }
    void setIsHTML(bool flag) { isHTML_ = flag; }
    bool showTables() const override { return showTables_; }
    void setShowTables(bool flag) { showTables_ = flag; }
    // The document's web manager, made on first use with the document's master record.
    PageHtmlManager* pageHtmlManager() override;
    // The folder the web export writes to: "HTMLDestinationDirectory" when set and not
    // empty, else the folder holding the document.
    std::string destinationDirectory() const override;
    // The source anchors of page n (from 1); none outside the pages.
    std::vector<std::string> anchorsForPage(int n) const;
    // An export starts: every page-number marker shows its own page, the export's page is 1.
    void startHTMLProduction();
    void setCurrentHTMLPageNumber(int n) { currentHTMLPage_ = n; }
    int currentHTMLPageNumber() const { return currentHTMLPage_; }
    // The link targets of the pages while a site is written (none afterwards).
    void setWebPageHREFs(std::vector<std::string> hrefs) { webPageHREFs_ = std::move(hrefs); }
    std::string webPageHREF(int n) const override {
        return n >= 0 && std::size_t(n) < webPageHREFs_.size() ? webPageHREFs_[std::size_t(n)] : std::string();
    }
    // HTML mode on or off: the document is edited and the page redrawn.
    void changeIsHTML(kit::Object* sender);
    // The table grid shown or hidden over the pages; the document is not edited.
    void changeShowTables(kit::Object* sender);
    // Commands of the modules above the documents (the web export's): each is registered
    // on every document window made after it was added.
    using WindowAction = std::function<void(DocumentVellix* doc, kit::Object* sender)>;
    static void addWindowAction(const std::string& name, WindowAction action);
    static void removeWindowAction(const std::string& name);
    // "Title-2" for the second page titled "Title": the page title made unique against the
    // pages before it.
    static std::string stringForHits(const std::string& title, int hits);
    // PageHtmlDocument
    int pageCount() const override { return numberPages(); }
    GraphicView* pageAt(int index) const override;
    PageHtmlRecord* pageHtmlRecordOf(const GraphicView* page) const override;
    void setPageHtmlRecordOf(GraphicView* page, PageHtmlRecord* record) override;

    // ---- Settings for every page (DocumentVellix+Layout.cpp) --------------------------------
    // Every page's graphics cache their drawing or not; when caching is turned on while
    // the shown page is zoomed past "FastZoomAbove", nothing changes.
    void updateUseCache(bool flag);
    // Every page and the rulers take the units; the document is edited only when the
    // shown page's units change.
    void updateUnits(int units);
    // File > Page Layout...: the panel on the document's print settings; on OK every page
    // takes the new page size (paper less margins) and the picked units, its graphics
    // keep their distance from the top of the page. One Undo step; nothing when nothing
    // changes.
    void changeLayout(kit::Object* sender = nullptr);
    // Every page, last to first: the size, the units, and all graphics moved by (0, dy).
    void doLayoutChangesAndUnitsMoveBy(kit::Size size, int units, float dy);
    // The page size the print settings give: the paper less the margins (at least 1 x 1).
    static kit::Size pageSizeOf(const PrintInfo& info);

    bool validateMenuItem(kit::MenuItem* item) override;
    void closeDocument() override;

    // ---- Package, saving and reverting (DocumentVellix+Archive.cpp) -------------------------
    // The document of the file at the path (a package, its archive or a plain file), in a
    // window of its own; null after the alert that names the file and says why.
    static kit::Ref<DocumentVellix> newFromFile(const std::string& path);
    // The document of archive contents read from the title's file, in a window of its
    // own; null after the alert when the contents are not a document's.
    static kit::Ref<DocumentVellix> newFromStreamTitle(DocumentContents& contents, const std::string& title);
    static kit::Ref<DocumentVellix> newNoWindow();
    // Takes the contents into this document (made by newNoWindow) and makes its window;
    // null when refused.
    DocumentVellix* newFromStreamReplaceTitle(DocumentContents& contents, bool replace, const std::string& title);
    void initThingForLoadingWithTitle(const std::string& title) override;
    // Writes the document to filename(); the save handler of documents (installSaving).
    bool saveDocument();
    static void installSaving();
    // Save As: asks for a name in the Save As panel and saves there; the previous name
    // comes back when the save fails. False when cancelled or not written.
    bool saveAs(kit::Object* sender = nullptr);
    // Reads the file again in place of the edited pages, when the user confirms.
    void revertToSaved(kit::Object* sender = nullptr);
    // Forgets name, folder and file (a template opened as a new document).
    void noLongerHaveSaved();
    // What the archive holds of this document.
    DocumentContents archiveContents() const;
    // Shows the pages read from a file (decoded whole beforehand).
    void takeContents(DocumentContents& contents);
    // ---- Data links (DocumentVellix+Links.cpp) -------------------------------------------------
    // The document's link manager, made on first use.
    PageLinkManager* pageLinkManager();
    // Gives the manager to every page that has none yet.
    void attachLinkManager();
    // The links kept in the package at the path; false (and the links left as they were)
    // for a damaged links file.
    bool readLinks(const std::string& documentPath);
    bool writeLinks(const std::string& documentPath);
    // After a save: the links file, and the documents linked to this one are told.
    void documentWasSaved();
    void forgetLinkManager();
    // A link file for the selection, saved beside the document; false when none was written.
    bool saveLink(kit::Object* sender = nullptr);
    // Lets links read the sources of documents that are not open.
    static void installLinkReader();

    // ---- Printing (DocumentVellix+Print.cpp) -------------------------------------------------
    // Print: the visible part when zoomed in with "PrintVisibleWhenZoomed", else every page.
    void printDocument(kit::Object* sender = nullptr);
    bool printGuts(kit::Object* sender = nullptr) { return printGutsToFile(sender, nullptr); }
    // Prints every page, or writes the job to the file at the path (no panel). NO when it
    // failed (after an alert naming destination and reason) or was cancelled.
    bool printGutsToFile(kit::Object* sender, const std::string* path);
    bool printZoomed();
    const std::string& lastPrintError() const { return lastPrintError_; }
    // The document whose pages are printing; null outside a print.
    static DocumentVellix* printingDocument();

    // ---- Text export (DocumentVellix+TextExport.cpp) ---------------------------------------
    // The text of the selected text graphics, or of every page's in reading order, as rich
    // text or plain text, written whole to the path. NO when nothing has text or the file
    // could not be written.
    bool saveRTForAsciiToFile(bool rich, const std::string& path);

    // ---- Pages (DocumentVellix+Pages.cpp) -----------------------------------------------------
    // Page numbers count from 1, list positions from 0.
    int numberPages() const { return int(pageList_.size()); }
    int currentPageNumber() const;
    // Shows page n without a record; out of range or already shown: nothing.
    void goToPage(int n);
    // One undoable switch to page n.
    void setCurrentPageNumber(int n) override;
    void nextPage(kit::Object* sender = nullptr);
    void previousPage(kit::Object* sender = nullptr);
    void firstPage(kit::Object* sender = nullptr);
    void lastPage(kit::Object* sender = nullptr);
    // The page strip shows the page number and count.
    void updatePages();
    void tellPagesToDeselect();
    // Asks Append or Insert unless the last page is shown.
    void addPage(kit::Object* sender = nullptr);
    // A new empty page at the position (-1: at the end), as one change.
    void addAPage(int position);
    void addPages(int count);
    void duplicatePage(kit::Object* = nullptr) { duplicatePages(1); }
    void duplicatePages(int count);
    // A page read from archived page data, inserted at the position as one change; false
    // when the data is not a page.
    bool duplicateAPageAt(const kit::Bytes& data, int position);
    // All graphics of the shown page onto the general pasteboard.
    void copyPage(kit::Object* sender = nullptr);
    // A new last page from the pasteboard's graphics, shown, as one change; nothing when
    // the pasteboard holds none of the program's graphics.
    void pastePage(kit::Object* sender = nullptr);
    // Removes the shown page after confirmation.
    void removeCurrentPage(kit::Object* sender = nullptr);
    void setPageList(const std::vector<kit::Ref<GraphicViewVellix>>& list);
    // The page-order panel; its confirmed order is one change.
    void reorderPages(kit::Object* sender = nullptr);
    // Undo and redo: insert and show it, or take it out and show the page before.
    void addViewAt(GraphicViewVellix* page, int position);
    void removeViewAt(GraphicViewVellix* page, int position);
    DocumentVellix* initView(GraphicViewVellix* page);
    void afterDuplicationAt(GraphicViewVellix* page, int position);

    // ---- Save variants and mailing (DocumentVellix+SaveTo.cpp) ------------------------------
    // Save To: the Save To panel's format decides (EPS, TIFF, a package copy, a
    // pellumImage file); other extensions write nothing.
    void saveTo(kit::Object* sender = nullptr);
    // The selection (with the flag) or the shown page's graphics as EPS or TIFF, written
    // atomically; false after an alert naming the path and the reason.
    bool saveToUsingSelection(const std::string& path, bool tiff, bool selection);
    // A copy of the package at the path; name, folder, title and edited mark stay.
    bool saveToFile(const std::string& path);
    // Save To Template: a package copy in the template folder the accessory chooses.
    void saveTemplate(kit::Object* sender = nullptr);
    // Save Image: the selection as a pellumImage file, added to the user's art menu when
    // asked and written.
    void saveImage(kit::Object* sender = nullptr);
    bool writeImageTo(const std::string& path);
    void openImage(kit::Object* sender = nullptr);
    bool readImage(const std::string& path);
    void saveSelectionTo(kit::Object* sender = nullptr);
    // A self-contained copy in the private temporary folder, opened, its links broken and
    // saved; mailed when the user agrees. Answers the copy, null when it failed.
    DocumentVellix* prepareForMailing(kit::Object* sender = nullptr);
    // The file attached to a new mail by xdg-email; false after an alert with its error.
    bool mailFile(const std::string& path);
    // The program that mails (tests put a stand-in here).
    static std::string& mailProgram();
    // Runs the mail program with the arguments; NO with the reason when it could not be
    // started, did not finish or ended with a non-zero status.
    static bool runMailProgram(const std::vector<std::string>& arguments, std::string* why);
    bool hasLinks() const;
    void breakAllLinks();

    // ---- Page-number markers (DocumentVellix+PageNumbers.cpp) -------------------------------
    static PageNumText* pageMarkerFor(const GraphicViewVellix* page);
    static bool noPageMarkerIn(const GraphicViewVellix* page) { return !pageMarkerFor(page); }
    // The open document with the marker on one of its pages (its number into pageNumber).
    static DocumentVellix* documentOfMarker(const PageNumText* marker, int* pageNumber);
    bool canUsePageNumMarker() const;
    PageNumText* firstPageMarker() const;
    // A marker on every page that has none, each one undoable step.
    void insertPageNum(kit::Object* sender = nullptr);
    void movePageNumsBy(PageNumText* marker, kit::Point delta);
    void sizePageNumsBy(PageNumText* marker, kit::Size size);
    void changeFontPageNumsWith(PageNumText* marker, const kit::Font* font);
    void setColorPageNumsWith(PageNumText* marker, const kit::Color* color);
    void setAlignPageNumsWith(PageNumText* marker, int alignment);
    void updatePageNumTexts();
    void updatePageNumTextsNow();
    // Web links into the document follow their pages after a reorder.
    void updateAnchorsFromOldPageList(const std::vector<kit::Ref<GraphicViewVellix>>& oldList);
    void setPageNumOfRecordOldList(HTMLRecord* record, const std::vector<kit::Ref<GraphicViewVellix>>& oldList);
    // The slide show: every page in turn, "DemoTimeInterval" seconds each, until a click or
    // a key; one undoable page switch.
    void animatePages(kit::Object* sender = nullptr);
    void animatePagesWithTime(int seconds);

    PageHtmlRecord* masterRecord() const { return masterRecord_.get(); }
    void setMasterRecord(PageHtmlRecord* record) { masterRecord_ = record; }

    // Import: the chosen files placed at the centre of the shown part of the page, each as
    // one undoable step, copied into the document.
    void import(kit::Object* sender = nullptr);
    // The files placed in order; an alert names each one that gave nothing and why.
    // Answers how many were placed.
    int importFiles(const std::vector<std::string>& paths, bool link = false);
    // The extensions Import offers: the pictures, then "pellumImage", "ps", "VXimage", "rtf".
    static const std::vector<std::string>& openFileTypes();

    // Turns the pages of an older document into document pages sized to its paper; the
    // older product printed without margins.
    static void convertV1Contents(DocumentContents& contents);
    // A document of the older product: its pages become document pages without margins,
    // the shown page's graphics move by (15, 15), and it takes the name.
    static kit::Ref<DocumentVellix> newFromV1FileNewName(const std::string& path, const std::string& name);
    // Save Effects: the one selected path or text graphic's effects to a "pellumFX" file.
    void saveFX(kit::Object* sender = nullptr);
    bool canSaveFX() const;
    // Where Save Effects starts: the user's effects folder.
    static const std::string& effectsDirectory();

private:
    void moveForReplacing();
    std::vector<kit::Ref<GraphicViewVellix>> pageList_;
    std::unique_ptr<PageLinkManager> linkManager_;
    const kit::Class* currentGraphic_ = nullptr;
    bool toolsHidden_ = false;
    bool isHTML_ = false;
    bool showTables_ = false;
    int currentHTMLPage_ = 0;
    std::vector<std::string> webPageHREFs_;
    kit::Ref<PageHtmlManager> pageHtmlManager_;
    kit::Ref<PageHtmlRecord> masterRecord_;
    std::vector<kit::Ref<PageHtmlRecord>> pageRecords_;
    std::string lastPrintError_;
    void registerOutputActions();
    void registerSaveToActions();
    void registerImportAction();
    void registerPageActions();
    void registerWebActions();
    bool pasteboardHasGraphics();
    int pasteboardChangeCount_ = -1;
    bool pasteboardHasGraphics_ = false;
    void windowDidBecomeMain(kit::Window* window) override;
    // Shows the layers panel with this document's layers.
    void loadLayerInspector(kit::Object* sender);
};

// Posted after every page switch, with the document as the object.
inline constexpr const char* TBPageChangedNotification = "TBPageChangedNotification";

}  // namespace pellum
