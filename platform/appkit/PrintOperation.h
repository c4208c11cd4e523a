// Print operations: the pages of a printed object sent to a printer or a PDF file (drawn by
// the painter on a QPrinter), written as EPS, or written as a PostScript job to a file.
// The job runs in stages (header comments, prologue, page set-up, pages, sheet border,
// trailer); the printed object adds to each stage through the hooks of Printable, drawing
// into the current context.
#pragma once

#include <functional>
#include <string>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"

class QPrinter;
class QWidget;

namespace kit {

class Printable {
public:
    virtual ~Printable() = default;
    // YES with the page range when the object paginates itself; else it prints one page.
    virtual bool knowsPagesFirstLast(int* first, int* last) { (void)first; (void)last; return false; }
    // The area of page n (1-based) in the object's coordinates.
    virtual Rect rectForPage(int n) = 0;
    // Points of the sheet per unit of the page's rectangle.
    virtual float scaleForPage(int n) { (void)n; return 1; }
    // After the header comments, before the prologue.
    virtual void endHeaderComments() {}
    virtual void endPrologue() {}
    virtual void addToPageSetup() {}
    virtual void endPageSetup() {}
    // Draws the area (the page's rectangle) into the current context.
    virtual void drawPageRect(const Rect& r) = 0;
    // After the page, on the sheet: the sheet's size in points.
    virtual void drawSheetBorderWithSize(Size size) { (void)size; }
    virtual void beginTrailer() {}
    virtual std::string jobTitle() const { return {}; }
};

class PrintOperation : public Object {
    KIT_CLASS(PrintOperation)
public:
    enum class Kind { Standard, EPS, SaveJob };

    // Prints to a printer chosen in the print panel (or the default printer without it).
    static Ref<PrintOperation> printOperationWithView(Printable* view);
    // The EPS of the area of the view; its text is postScript() after the run.
    static Ref<PrintOperation> EPSOperationWithViewInsideRect(Printable* view, const Rect& rect);
    // Writes the PostScript job to the file at the path (atomically), with no panel.
    static Ref<PrintOperation> printOperationWithViewToFile(Printable* view, const std::string& path);

    Kind kind() const { return kind_; }
    bool isEPSOperation() const { return kind_ == Kind::EPS; }
    void setShowPanels(bool flag) { showPanels_ = flag; }
    bool showPanels() const { return showPanels_; }
    // A standard operation prints into a PDF file at the path, with no panel.
    void setPDFOutputPath(const std::string& path) { pdfPath_ = path; }

    // Runs the job. NO when it failed (error() names destination and reason) or was
    // cancelled (wasCancelled(), error() empty).
    bool runOperation();
    bool wasCancelled() const { return cancelled_; }
    const std::string& error() const { return error_; }
    // The PostScript written by an EPS or save-job operation.
    const std::string& postScript() const { return ps_; }
    // The destination: the file's path, the printer's name or "EPS".
    std::string destination() const;

    // The operation running now; null outside a run.
    static PrintOperation* currentOperation();
    // The number of the sheet being printed, from 1; 0 outside the pages.
    int currentPage() const { return currentPage_; }

    // The extra page of the print panel (the application's settings), kept by its maker
    // and given back after the panel; null: none.
    static std::function<QWidget*()>& accessoryViewFactory();
    // Tests: answers the print panel in its place (NO cancels); empty shows the panel.
    static std::function<bool(QPrinter&)>& printPanelHookForTesting();

private:
    int currentPage_ = 0;
    bool writePostScript();
    bool printWithPainter();
    void pageRange(int* first, int* last) const;

    Kind kind_ = Kind::Standard;
    Printable* view_ = nullptr;  // not owned
    Rect epsRect_;
    std::string path_, pdfPath_, printerName_;
    bool showPanels_ = true;
    bool cancelled_ = false;
    std::string error_;
    std::string ps_;
};

}  // namespace kit
