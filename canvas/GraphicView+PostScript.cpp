// The page canvas's PostScript output: the procedure set and pattern procedures in the
// stages of a job, the print scaling, the EPS showpage; EPS and TIFF data of graphics.
#include <QBuffer>
#include <QDateTime>
#include <cmath>

#include "canvas/CanvasPrintable.h"
#include "canvas/EmbeddedGraphics.h"
#include "canvas/PatternLibrary.h"
#include "model/AppServices.h"
#include "model/BackgroundImage.h"
#include "model/Image.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/PSWriter.h"

namespace pellum {

// ---- The printed object ---------------------------------------------------------------------

bool CanvasPrintable::knowsPagesFirstLast(int* first, int* last) {
    // The answer is remembered because rectForPage depends on it, so this has to be asked before
    // any page rectangle.
    paginates_ = page_->knowsPagesFirstLast(first, last);
    return paginates_;
}

// A view that does not paginate prints as a single area, so its whole bounds are returned whatever
// the page number.
kit::Rect CanvasPrintable::rectForPage(int n) { return paginates_ ? page_->rectForPage(n) : page_->bounds(); }

void CanvasPrintable::endHeaderComments() {
    if (block_.empty()) return;
    // The block goes only to a context that writes PostScript text; with another kind of context
    // it is dropped, since it is cleared below either way.
    if (auto* w = dynamic_cast<kit::PSWriter*>(kit::PSContext::current())) w->writeTrustedCode(block_);
    block_.clear();  // the block belongs to this job alone
}

void CanvasPrintable::drawPageRect(const kit::Rect& r) { page_->drawPageInto(kit::PSContext::current(), r, false); }

// Without a hook the title is empty. The same hook supplies the name that drawSheetBorderWithSize
// prints on the sheet.
std::string CanvasPrintable::jobTitle() const {
    auto& hook = GraphicViewTamberDesign::printFileNameHook();
    return hook ? hook(page_) : std::string();
}

// ---- Stages of a job --------------------------------------------------------------------------

std::function<float(const GraphicViewTamberDesign*)>& GraphicViewTamberDesign::printScalingHook() {
    // The hook is empty until someone assigns it through the reference, and addToPageSetup then
    // prints at scale 1.
    static std::function<float(const GraphicViewTamberDesign*)> hook;
    return hook;
}

std::function<std::string(const GraphicViewTamberDesign*)>& GraphicViewTamberDesign::printFileNameHook() {
    static std::function<std::string(const GraphicViewTamberDesign*)> hook;
    return hook;
}

// One flag shared by all pages of the process, set and read through the returned reference.
bool& GraphicViewTamberDesign::inPrint() {
    static bool flag = false;
    return flag;
}

// The prologue comes before any page, so the procedures sent here are defined by the time the
// drawing code uses them.
void GraphicViewTamberDesign::endPrologue() { blastOutDefs(); }

void GraphicViewTamberDesign::addToPageSetup() {
    auto& hook = printScalingHook();
    float s = hook ? hook(this) : 1.0f;
    kit::PSContext* ctx = kit::PSContext::current();
    // Zero, negative and non-finite factors are ignored, because a zero scale would leave a matrix
    // that cannot be inverted. A factor of 1 needs no operator, and 0.5 prints at half size.
    if (ctx && std::isfinite(s) && s > 0 && s != 1) ctx->scale(s, s);
}

void GraphicViewTamberDesign::endPageSetup() { outputPatternProcs(glist_); }

void GraphicViewTamberDesign::beginTrailer() { doShowPage(); }

void GraphicViewTamberDesign::blastOutDefs() {
    // The general procedures go out before the pattern procedures.
    if (kit::PSContext* ctx = kit::PSContext::current()) ctx->PSInit();
    outputPatternProcs(glist_);
}

// Gathers the patterns used by the list and has the library define each one in the current output.
// Without a library nothing is sent.
void GraphicViewTamberDesign::outputPatternProcs(const GraphicList& list) {
    PatternLibrary* library = PatternLibrary::shared();
    if (!library) return;
    auto patterns = kit::make<kit::Array>();
    getPatternListOfInto(list, *patterns);
    // The index is tested before it is lowered, which suits an unsigned type: a count of 3 visits
    // 2, 1, 0, and an empty array ends the loop at once.
    for (std::size_t i = patterns->count(); i-- > 0;) library->initProcInServer(patterns->objectAt(i));
}

void GraphicViewTamberDesign::doShowPage() {
    kit::PSContext* ctx = kit::PSContext::current();
    kit::PrintOperation* op = kit::PrintOperation::currentOperation();
    // All four conditions must hold: a context, not the screen, a running operation, and that
    // operation producing EPS. Ordinary print jobs get no showpage from here.
    if (!ctx || ctx->isDrawingToScreen() || !op || !op->isEPSOperation()) return;
    if (auto* w = dynamic_cast<kit::PSWriter*>(ctx)) w->writeTrustedCode("showpage");
}

// Sends the pattern of a single graphic, without gathering a list first. A name the library does
// not know gives no pattern and is passed over.
void GraphicViewTamberDesign::emitPatternIn(Graphic* graphic) {
    PatternLibrary* library = PatternLibrary::shared();
    if (!graphic || !library || !graphic->usePattern()) return;
    kit::Ref<kit::Object> pattern = library->patternForName(graphic->patternName());
    if (pattern) library->initProcInServer(pattern.get());
}

void GraphicViewTamberDesign::emitPatternsInList(const GraphicList& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) emitPatternIn(it->get());
}

// The background picture prints from its own printing rendering over the page colour.
void GraphicViewTamberDesign::beforePrinting() {
    // The print map fetched here is given back in afterPrinting, which repeats the same two tests.
    // Visibility and the default must therefore stay the same between the two calls, or the pair
    // does not match.
    if (!backgroundImageVisible() || !TBGetDefaultBoolValue("PrintBackground")) return;
    if (auto* background = dynamic_cast<BackgroundImage*>(templateImage_.get())) background->getPrintMap();
}

void GraphicViewTamberDesign::afterPrinting() {
    if (!backgroundImageVisible() || !TBGetDefaultBoolValue("PrintBackground")) return;
    if (auto* background = dynamic_cast<BackgroundImage*>(templateImage_.get())) background->releasePrintMap();
}

void GraphicViewTamberDesign::drawSheetBorderWithSize(kit::Size size) {
    (void)size;
    if (!TBGetDefaultBoolValue("PrintFileNameAndDate")) return;
    auto& hook = printFileNameHook();
    if (!hook) return;
    std::string name = hook(this);
    // An empty name is passed on as null, which makes outputFileAndDate print nothing, not even
    // the date.
    outputFileAndDate(name.empty() ? nullptr : &name);
}

// Prints the name and the current time on one line near the lower left corner, in black 8 point
// Courier. The graphics state is saved around it, so font and gray do not leak into later drawing.
void GraphicViewTamberDesign::outputFileAndDate(const std::string* name) {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!name || !ctx) return;
    ctx->gsave();
    ctx->setgray(0);
    ctx->setfont(kit::Font::fontWithName("Courier", 8));
    ctx->moveto(20, 28);
    ctx->show(*name);
    float x = 0, y = 0;
    // After show, the current point lies at the end of the name, so the date follows a name of any
    // length. Twelve Courier characters at 4.8 units each end at 20 + 57.6 = 77.6, and the date
    // starts at 87.6.
    ctx->currentpoint(&x, &y);
    ctx->moveto(x + 10, y);
    ctx->show(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss t").toStdString());
    ctx->grestore();
}

// ---- EPS and TIFF data ------------------------------------------------------------------------------

namespace {

// Puts a list in place of the page's graphics for one rendering.
struct ListInPlace {
    // The old list is copied into saved_ before the body overwrites the page's list. The
    // destructor puts it back even when rendering throws, so the page never keeps the borrowed
    // graphics.
    ListInPlace(GraphicList& glist, const GraphicList& list) : glist_(glist), saved_(glist) { glist_ = list; }
    ~ListInPlace() { glist_ = saved_; }
    // This is the page's own list and not a copy, so the object must not outlive the page.
    GraphicList& glist_;
    GraphicList saved_;
};

// Runs restoreZoom when it ends, whatever happens between.
struct ZoomSaved {
    explicit ZoomSaved(GraphicViewTamberDesign* page) : page_(page) { page_->saveZoom(); }
    ~ZoomSaved() { page_->restoreZoom(); }
    GraphicViewTamberDesign* page_;
};

}  // namespace

// Makes EPS from whatever glist_ holds, which is why the variant that takes a list only has to
// swap it in. An empty page gives empty bytes.
kit::Bytes GraphicViewTamberDesign::dataForPS() {
    if (glist_.empty()) return {};
    // A lone picture shown at its natural size hands out its own EPS as it is.
    if (auto* image = glist_.size() == 1 ? dynamic_cast<Image*>(glist_.front().get()) : nullptr;
        image && image->canEmitEPS())
        if (std::optional<kit::Bytes> own = image->dataForEPS()) return *own;
    // The zoom is saved before the box is measured, and it is restored only after the EPS has been
    // made, on every way out.
    ZoomSaved zoomed(this);
    kit::Rect b = getOutputBBoxOfArray(glist_);
    // Leaves a unit of room below and to the right so that edge strokes are not clipped. A box at
    // (10, 20) of 100 by 50 becomes one at (10, 19) of 101 by 51; its top stays at 70.
    b = kit::Rect(b.origin.x, b.origin.y - 1, b.size.width + 1, b.size.height + 1);
    return dataWithEPSInsideRect(b);
}

kit::Bytes GraphicViewTamberDesign::dataForPSUsingList(const GraphicList& list) {
    ListInPlace swap(glist_, list);
    return dataForPS();
}

namespace {
// Holds for every page in the process, not just for the one being written.
bool noEmbedding = false;
}

void GraphicViewTamberDesign::setShouldNotEmbed(bool flag) { noEmbedding = flag; }
bool GraphicViewTamberDesign::shouldNotEmbed() { return noEmbedding; }

// Archives glist_, not slist_. When called under dataForPSUsingList, glist_ is the list swapped
// in, so the block matches the graphics drawn. A failed archive gives an empty string and so no
// block.
std::string GraphicViewTamberDesign::encodeSelection() const {
    kit::Bytes archive;
    if (!writePellumListToDataForView(glist_, archive, this)) return {};
    return encodeEmbedded(archive);
}

// The reverse of encodeSelection: the archive is taken out of the file and its graphics are
// loaded. A file without a block gives null.
kit::Ref<Graphic> GraphicViewTamberDesign::graphicForEmbeddedFile(const std::string& path) {
    kit::Bytes archive;
    try {
        if (!decodeEmbedded(kit::readFile(path), &archive)) return nullptr;
        return loadPellumListFromData(archive);
    } catch (const std::exception&) {
        return nullptr;  // an unreadable file or a damaged archive: no graphics from the block
    }
}

kit::Bytes GraphicViewTamberDesign::dataWithEPSInsideRect(const kit::Rect& r) {
    // The operation below is handed this object's address, so it is declared first and thereby
    // outlives the operation.
    CanvasPrintable printable(this);
    if (TBGetDefaultBoolValue("EmbedPellumObjectsInEPS") && !shouldNotEmbed()) printable.setEmbeddedBlock(encodeSelection());
    kit::Ref<kit::PrintOperation> op = kit::PrintOperation::EPSOperationWithViewInsideRect(&printable, r);
    if (!op->runOperation()) {
        // The reason is kept because empty bytes alone tell the caller nothing;
        // writeEPSOrTIFFToFileIsTiffJustSelection shows it to the user.
        lastOutputError_ = op->error();
        return {};
    }
    const std::string& ps = op->postScript();
    return kit::Bytes(ps.begin(), ps.end());
}

kit::Bytes GraphicViewTamberDesign::copySelectionAsPS() {
    if (slist_.empty()) return {};
    // Rendering works from a copy, so it does not depend on slist_ staying unchanged meanwhile.
    GraphicList selection = slist_;
    return dataForPSUsingList(selection);
}

void GraphicViewTamberDesign::setDepthOfCacheTo(kit::Window* window, int depth) {
    (void)window;
    for (auto& g : glist_) g->useCacheWithDepth(depth);
}

bool GraphicViewTamberDesign::noAlpha() { return TBGetDefaultIntValue("TiffNoAlpha") > 0; }

// Draws glist_ into a bitmap at zoom 1 and encodes it, whatever zoom the screen shows. An empty
// page gives empty bytes.
kit::Bytes GraphicViewTamberDesign::dataForTIFF() {
    if (glist_.empty()) return {};
    AppServices& app = AppServices::shared();
    const float savedZoom = zoom_;
    // A lone picture that can hand out its own TIFF does so, at zoom 1.
    if (auto* image = glist_.size() == 1 ? dynamic_cast<Image*>(glist_.front().get()) : nullptr;
        image && image->canEmitTIFF()) {
        // The new zoom is the first argument and the old one the second. At zoom 2 the picture
        // goes from 2 to 1, hands out its data, and returns from 1 to 2.
        const float one = 1;
        if (savedZoom != 1) image->zoomGraphicToFrom(&one, &savedZoom);
        kit::Bytes data = image->dataForTIFF();
        if (savedZoom != 1) image->zoomGraphicToFrom(&savedZoom, &one);
        return data;
    }
    const bool alpha = app.wantsAlpha() && !noAlpha();
    // A nonzero bit depth also counts as a change, so the caches are rebuilt for the file even at
    // zoom 1.
    const bool changed = savedZoom != 1 || app.bitDepth() != 0;
    // Back to the zoom and caches of the screen, whatever happens.
    struct Restore {
        GraphicViewTamberDesign* page;
        float zoom;
        bool changed;
        ~Restore() {
            // Mirrors the setup below. The caches made for the file are freed, so that the screen
            // does not go on using them. The object exists before anything is altered, so an
            // exception halfway is undone as well.
            if (!changed) return;
            page->zoom_ = zoom;
            for (auto& g : page->glist_) {
                g->freeCache();
                g->setIsSavingTiff(false);
            }
        }
    } restore{this, savedZoom, changed};
    if (changed) {
        zoom_ = 1;
        for (auto& g : glist_) {
            g->freeCache();
            g->setIsSavingTiff(true);
        }
    }
    // Measured after the zoom was set to 1, so the bitmap has the natural size of the graphics.
    kit::Rect b = getOutputBBoxOfArray(glist_);
    // Partial pixels round up so that no edge is cut off, and each side has at least one pixel:
    // 120.3 by 0, as for a flat line, gives 121 by 1. A QImage with a zero side would be null.
    int w = std::max(1, int(std::ceil(b.size.width))), h = std::max(1, int(std::ceil(b.size.height)));
    QImage image(w, h, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Without alpha, the areas no graphic covers come out white; with alpha they stay transparent.
    image.fill(alpha ? Qt::transparent : Qt::white);
    cacheListIntoWithTransparentBackgroundTight(glist_, image, alpha, true);
    if (!alpha) image = image.convertToFormat(QImage::Format_RGB32);
    kit::Bitmap bitmap(image);
    std::string why;
    kit::Bytes data = bitmap.TIFFRepresentationUsingCompressionFactor(
        TBGetDefaultIntValue("TIFFCompressionMethod"), TBGetDefaultFloatValue("TIFFCompressionFactor"), &why);
    if (data.empty()) lastOutputError_ = why;
    return data;
}

kit::Bytes GraphicViewTamberDesign::dataForTIFFUsingList(const GraphicList& list) {
    ListInPlace swap(glist_, list);
    return dataForTIFF();
}

// Goes through the TIFF, so zoom, transparency and size are settled in one place. A failure in
// drawing, decoding or encoding gives empty bytes.
kit::Bytes GraphicViewTamberDesign::dataForPNGUsingList(const GraphicList& list) {
    const kit::Bytes tiff = dataForTIFFUsingList(list);
    std::string why;
    kit::Ref<kit::Bitmap> bitmap = tiff.empty() ? nullptr : kit::BitmapImageRep::decodeTIFF(tiff, &why);
    if (!bitmap) return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!bitmap->image().save(&buffer, "PNG")) return {};
    return kit::Bytes(png.begin(), png.end());
}

kit::Bytes GraphicViewTamberDesign::textUsingList(const GraphicList& list) {
    // appendASCIIToData is given no list, so the graphics are swapped into the page for the call.
    ListInPlace swap(glist_, list);
    std::string text;
    appendASCIIToData(text);
    return kit::Bytes(text.begin(), text.end());
}

kit::Bytes GraphicViewTamberDesign::copySelectionAsTIFF() {
    if (slist_.empty()) return {};
    GraphicList selection = slist_;
    return dataForTIFFUsingList(selection);
}

// Writes the selection only when asked to and when there is one; otherwise the whole page goes
// out. A false result comes with an alert, except when there is nothing to write.
bool GraphicViewTamberDesign::writeEPSOrTIFFToFileIsTiffJustSelection(const std::string& path, bool isTiff,
                                                                      bool justSelection) {
    // Cleared first, so that a message left by earlier output is not reported for this file.
    lastOutputError_.clear();
    GraphicList list = justSelection && !slist_.empty() ? slist_ : glist_;
    if (list.empty()) return false;
    kit::Bytes data = isTiff ? dataForTIFFUsingList(list) : dataForPSUsingList(list);
    // The renderer's reason is taken as a start; if data was made but the writing fails, the file
    // error replaces it.
    std::string why = lastOutputError_;
    if (!data.empty()) {
        try {
            kit::writeFileAtomically(path, data);
            return true;
        } catch (const kit::FileError& e) {
            why = e.reason();
        }
    }
    // Some ways of getting empty data set no reason, and the alert should still say something.
    if (why.empty()) why = kit::localized("Pellum", "nothing could be drawn");
    lastOutputError_ = path + ": " + why;
    kit::runAlert(kit::localized("Pellum", isTiff ? "Save TIFF" : "Save EPS"),
                  kit::localized("Pellum", "Cannot write") + " " + path + ": " + why);
    return false;
}

}  // namespace pellum
