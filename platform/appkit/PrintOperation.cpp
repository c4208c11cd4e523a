/*
 * Runs a view's print hooks either into PostScript text or onto a QPrinter. runOperation clears
 * the last result, marks the operation as the running one and picks the route: EPS and save jobs
 * go through writePostScript, standard jobs through printWithPainter. Both routes make their
 * drawing context current with ScopedContext, ask pageRange for the pages and share drawOnePage,
 * so a view draws the same way for each. Save jobs and PDFs reach their target path only after the
 * whole job has been produced.
 */
#include "platform/appkit/PrintOperation.h"

#include <QPointer>

#include <QDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>
#include <cstdio>
#include <unistd.h>

#include "platform/foundation/FileAccess.h"
#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"

namespace kit {

KIT_DEFINE_CLASS(PrintOperation, Object, 0)

namespace {

PrintOperation* running = nullptr;

// Marks the operation as the running one for the length of a run.
struct Running {
    // Remembers the previous operation, so one run started inside another gives the outer one back
    // when it ends.
    explicit Running(PrintOperation* op) : prev(running) { running = op; }
    ~Running() { running = prev; }
    PrintOperation* prev;
};

std::string num(double v) {
    char buf[32];
    // Infinities and NaN become 0, since neither would be a valid number in the PostScript text.
    std::snprintf(buf, sizeof buf, "%.6g", std::isfinite(v) ? v : 0.0);
    return buf;
}

std::string boxText(const Rect& r) {
    // Rounds outwards so that the integer box covers the whole rectangle: 10.2 to 99.7 becomes 10
    // to 100.
    return num(std::floor(r.minX())) + " " + num(std::floor(r.minY())) + " " + num(std::ceil(r.maxX())) + " " +
           num(std::ceil(r.maxY()));
}

Size sheetSize(const Rect& r, float scale) {
    return {std::ceil(r.size.width * scale), std::ceil(r.size.height * scale)};
}

// Zero, negative and non-finite scales fall back to 1, so a sheet cannot collapse or flip.
float checkedScale(float s) { return std::isfinite(s) && s > 0 ? s : 1; }

// One page through the hooks: the set-up and the page in the page's coordinates, the sheet
// border in the sheet's.
void drawOnePage(Printable* view, PSContext& ctx, const Rect& r, float scale, bool moveToSheet) {
    ctx.gsave();
    // Scaling is set before the translation, so points are moved first and then scaled: with
    // origin (100, 200) and scale 0.5, the point (300, 400) lands at (100, 100).
    if (scale != 1) ctx.scale(scale, scale);
    if (moveToSheet) ctx.translate(-r.origin.x, -r.origin.y);
    view->addToPageSetup();
    view->endPageSetup();
    // Structuring comments exist only in PostScript output; a painter context skips this.
    if (auto* w = dynamic_cast<PSWriter*>(&ctx)) w->dscComment("EndPageSetup");
    ctx.gsave();
    ctx.rectclip(r.origin.x, r.origin.y, r.size.width, r.size.height);
    view->drawPageRect(r);
    ctx.grestore();
    ctx.grestore();
    // Drawn after both grestores, so neither the page's clip nor its scale and offset applies to
    // the border.
    view->drawSheetBorderWithSize(sheetSize(r, scale));
}

}  // namespace

Ref<PrintOperation> PrintOperation::printOperationWithView(Printable* view) {
    auto op = make<PrintOperation>();
    op->view_ = view;
    return op;
}

Ref<PrintOperation> PrintOperation::EPSOperationWithViewInsideRect(Printable* view, const Rect& rect) {
    auto op = make<PrintOperation>();
    op->kind_ = Kind::EPS;
    op->view_ = view;
    op->epsRect_ = rect;
    op->showPanels_ = false;
    return op;
}

Ref<PrintOperation> PrintOperation::printOperationWithViewToFile(Printable* view, const std::string& path) {
    auto op = make<PrintOperation>();
    op->kind_ = Kind::SaveJob;
    op->view_ = view;
    op->path_ = path;
    op->showPanels_ = false;
    return op;
}

PrintOperation* PrintOperation::currentOperation() { return running; }

std::function<QWidget*()>& PrintOperation::accessoryViewFactory() {
    static std::function<QWidget*()> factory;
    return factory;
}

std::function<bool(QPrinter&)>& PrintOperation::printPanelHookForTesting() {
    static std::function<bool(QPrinter&)> hook;
    return hook;
}

std::string PrintOperation::destination() const {
    switch (kind_) {
    case Kind::EPS: return "EPS";
    case Kind::SaveJob: return path_;
    // A PDF path wins over the printer's name, which the run fills in after the panel closes.
    case Kind::Standard: return !pdfPath_.empty() ? pdfPath_ : printerName_.empty() ? "the printer" : printerName_;
    }
    return {};
}

void PrintOperation::pageRange(int* first, int* last) const {
    *first = *last = 1;
    // EPS is a single page whatever the view says. A reversed range such as 3 to 0 becomes 3 to 2,
    // which callers recognise as empty by last < first.
    if (kind_ != Kind::EPS && view_->knowsPagesFirstLast(first, last)) {
        if (*first < 1) *first = 1;
        if (*last < *first) *last = *first - 1;  // nothing to print
    }
}

bool PrintOperation::runOperation() {
    cancelled_ = false;
    error_.clear();
    ps_.clear();
    if (!view_) {
        error_ = "nothing to print";
        return false;
    }
    Running mark(this);
    if (kind_ == Kind::Standard) return printWithPainter();
    // The text is complete in ps_ before a save job touches its file, so a job without pages
    // leaves an existing file alone.
    if (!writePostScript()) return false;
    if (kind_ == Kind::SaveJob) {
        try {
            writeFileAtomically(path_, Bytes(ps_.begin(), ps_.end()));
        } catch (const FileError& e) {
            // An error about some other path gets the requested path in front, so the message
            // still tells which job failed.
            error_ = e.path() == path_ ? std::string(e.what()) : path_ + ": " + e.what();
            return false;
        }
    }
    return true;
}

bool PrintOperation::writePostScript() {
    PSWriter w;
    ScopedContext scope(&w);
    const bool eps = kind_ == Kind::EPS;
    int first = 1, last = 1;
    pageRange(&first, &last);
    if (last < first) {
        error_ = "there are no pages to print";
        return false;
    }
    // The structuring comments must keep this order: header, prolog, pages, trailer. Each view
    // hook is called at the point where its own output belongs.
    w.writeTrustedCode(eps ? "%!PS-Adobe-3.0 EPSF-3.0" : "%!PS-Adobe-3.0");
    if (eps) {
        w.dscComment("BoundingBox", boxText(epsRect_));
        w.dscComment("HiResBoundingBox", num(epsRect_.minX()) + " " + num(epsRect_.minY()) + " " +
                                             num(epsRect_.maxX()) + " " + num(epsRect_.maxY()));
    }
    w.dscComment("Creator", "Pellum");
    std::string title = view_->jobTitle();
    if (!title.empty()) w.dscComment("Title", title);
    w.dscComment("Pages", std::to_string(last - first + 1));
    w.dscComment("EndComments");
    view_->endHeaderComments();
    w.dscComment("BeginProlog");
    view_->endPrologue();
    w.dscComment("EndProlog");
    if (eps) {
        w.dscComment("Page", "1 1");
        w.dscComment("BeginPageSetup");
        currentPage_ = 1;
        // EPS keeps the view's own coordinates, because the bounding box above is given in them;
        // nothing is scaled or moved to the corner.
        drawOnePage(view_, w, epsRect_, 1, false);
        currentPage_ = 0;
    } else {
        for (int n = first; n <= last; ++n) {
            Rect r = view_->rectForPage(n);
            float scale = checkedScale(view_->scaleForPage(n));
            Size sheet = sheetSize(r, scale);
            // Pages are numbered by their place in the job: printing 3 to 5 writes 1 to 3, and
            // currentPage_ follows the same count.
            std::string index = std::to_string(n - first + 1);
            w.dscComment("Page", index + " " + index);
            w.dscComment("PageBoundingBox", "0 0 " + num(sheet.width) + " " + num(sheet.height));
            w.dscComment("BeginPageSetup");
            // Set before the save, because a restore also brings back the earlier page device and
            // would undo the sheet size before showpage.
            w.writeTrustedCode("<< /PageSize [" + num(sheet.width) + " " + num(sheet.height) + "] >> setpagedevice");
            w.vmsave("pellumPageSave");
            currentPage_ = n - first + 1;
            drawOnePage(view_, w, r, scale, true);
            currentPage_ = 0;
            // Drops what the page defined in memory, so pages do not depend on each other; marks
            // already painted stay for showpage.
            w.vmrestore("pellumPageSave");
            w.writeTrustedCode("showpage");
            w.dscComment("PageTrailer");
        }
    }
    w.dscComment("Trailer");
    view_->beginTrailer();
    w.dscComment("EOF");
    ps_ = w.takeText();
    return true;
}

bool PrintOperation::printWithPainter() {
    int first = 1, last = 1;
    pageRange(&first, &last);
    if (last < first) {
        error_ = "there are no pages to print";
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Full page and zero margins put the origin at the sheet's corner, where the page matrix below
    // expects it.
    printer.setFullPage(true);
    auto sheetOf = [](const Size& s) {
        // Sides are at least one point long, so an empty page rectangle still gives a valid size;
        // ExactMatch keeps Qt from swapping in a nearby standard paper.
        return QPageSize(QSizeF(std::max(1.0f, s.width), std::max(1.0f, s.height)), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    };
    Rect firstRect = view_->rectForPage(first);
    // The first sheet's size has to be set before the painter begins; later sheets get theirs
    // before newPage.
    printer.setPageSize(sheetOf(sheetSize(firstRect, checkedScale(view_->scaleForPage(first)))));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    std::string temporary;
    if (!pdfPath_.empty()) {
        // Written beside the target, then renamed into place.
        QFileInfo info(QString::fromStdString(pdfPath_));
        // The same folder means the same file system, which a rename needs: "/tmp/out.pdf" is
        // written as "/tmp/.out.pdf.XXXXXX", with the X's filled in by mkstemp.
        std::string templ = info.absolutePath().toStdString() + "/." + info.fileName().toStdString() + ".XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back(0);
        int fd = ::mkstemp(buf.data());
        if (fd < 0) {
            error_ = FileError(pdfPath_, "the folder cannot be written").what();
            return false;
        }
        ::close(fd);
        temporary = buf.data();
        // Set explicitly, since the temporary name does not end in ".pdf" for Qt to go by.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(temporary));
    } else if (showPanels_) {
        auto& hook = printPanelHookForTesting();
        bool accepted;
        if (hook) {
            accepted = hook(printer);
        } else {
            QPrintDialog dialog(&printer);
            QPointer<QWidget> extra;
            if (auto& factory = accessoryViewFactory())
                if ((extra = factory())) dialog.setOptionTabs({extra.data()});
            accepted = dialog.exec() == QDialog::Accepted;
            // The accessory is its maker's: it leaves with the dialog's end.
            if (extra) extra->setParent(nullptr);
        }
        if (!accepted) {
            // error_ stays empty here, which tells a cancelled job from a failed one.
            cancelled_ = true;
            return false;
        }
    }
    // Read after the panel, where the user may have picked another printer or a file.
    printerName_ = printer.outputFileName().isEmpty() ? printer.printerName().toStdString()
                                                      : printer.outputFileName().toStdString();
    auto fail = [&](const std::string& why) {
        error_ = destination() + ": " + why;
        if (!temporary.empty()) {
            // A failed removal is ignored so that error_ keeps the first cause.
            try {
                removePath(temporary);
            } catch (const FileError&) {
            }
        }
        return false;
    };
    QPainter painter;
    if (!painter.begin(&printer)) return fail("the printer could not be started");
    for (int n = first; n <= last; ++n) {
        Rect r = n == first ? firstRect : view_->rectForPage(n);
        float scale = checkedScale(view_->scaleForPage(n));
        Size sheet = sheetSize(r, scale);
        if (n != first) {
            printer.setPageSize(sheetOf(sheet));
            if (!printer.newPage()) {
                painter.end();
                return fail("the printer refused a new page");
            }
        }
        double s = printer.resolution() / 72.0;
        // Maps points with y upwards to device pixels with y downwards: at 600 dpi s is 8.333, so
        // on a sheet 792 points high y = 792 goes to 0 and y = 0 to 6600.
        PainterContext ctx(&painter, Matrix(s, 0, 0, -s, 0, sheet.height * s), false);
        ScopedContext scope(&ctx);
        view_->endPrologue();  // each sheet gets a fresh context
        currentPage_ = n - first + 1;
        drawOnePage(view_, ctx, r, scale, true);
        currentPage_ = 0;
    }
    view_->beginTrailer();
    // Ending the painter completes the output, so its result is checked before the temporary file
    // is moved to the target.
    if (!painter.end() || printer.printerState() == QPrinter::Error) return fail("the job could not be finished");
    if (!temporary.empty()) {
        try {
            commitTemporaryFile(temporary, pdfPath_);
        } catch (const FileError& e) {
            error_ = e.what();
            return false;
        }
    }
    return true;
}

}  // namespace kit
