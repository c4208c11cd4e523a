/*
 * Produces the HTML for one cell of an exported page table and writes the picture file it refers
 * to. A graphic's cell takes the first form that works: the graphic's own code, converted text, an
 * alternate image, or a rendered GIF or JPEG. Page thumbnails use the same rendering method, and a
 * third path writes a bare image to a given file without any HTML. The names object, when given,
 * hands out the file names, and pictures for a cell go to the export folder's "images" directory.
 * GIF conversions share one working TIFF and flags on the application object, so they have to run
 * one after another. The initializers for graphics and thumbnails return null when no cell could
 * be made.
 */
#include "export/TableData.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "app/PageOrder.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/PageHtmlRecord.h"
#include "export/Giffer.h"
#include "export/Jpegger.h"
#include "export/TextToHTML.h"
#include "export/WebFileNames.h"
#include "export/WebText.h"
#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/HTMLRecord.h"
#include "model/Image.h"
#include "model/TextGraphic.h"
#include "platform/foundation/FileAccess.h"
#include "platform/graphics/BitmapImageRep.h"

namespace pellum {

KIT_DEFINE_CLASS(TableData, kit::Object, 0)

namespace {

bool nonEmpty(const std::optional<std::string>& s) { return s && !s->empty(); }

// Clears the application's picture flags however the rendering ends.
struct PictureFlagsGuard {
    // Being a destructor, it also runs on an exception. The setWantsAlpha() value is not undone
    // here.
    ~PictureFlagsGuard() {
        if (AppVellix* app = AppVellix::shared()) {
            app->setIsMakingJPEG(false);
            app->setIsMakingGIF(false);
        }
    }
};

// A single fixed path: each conversion replaces the TIFF of the one before it, so two must not
// overlap.
std::string workingTIFFPath() { return AppServices::shared().temporaryDirectory() + "/a.tiff"; }

// A failure, such as a file that does not exist, is ignored; the write that follows reports its
// own errors.
void removeQuietly(const std::string& path) {
    try {
        kit::removePath(path);
    } catch (const std::exception&) {
    }
}

// The index counts from 0. A missing document or a view that is not among its pages also gives 0,
// so the result does not prove that the view was found.
int pageIndexOf(DocumentVellix* doc, GraphicViewTamberDesign* view) {
    if (!doc) return 0;
    const auto& pages = doc->pageList();
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].get() == view) return int(i);
    return 0;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

}  // namespace

TableData* TableData::initForGraphicForForViewPRecord(Graphic* g, DocumentVellix* doc, GraphicViewTamberDesign* view,
                                                      PageHtmlRecord* record) {
    (void)doc;
    g_ = g;
    graphicView_ = view;
    pRecord_ = record;
    if (view) viewRect_ = view->bounds();
    // With a view, the box comes from the view's own measure for the graphic; without one, the
    // plain bounds have to do. This box later gives the size of an alternate image's tag.
    if (g && view) gRect_ = view->getBestBBoxOfArray(GraphicList{kit::Ref<Graphic>(g)});
    else if (g) gRect_ = g->bounds();
    return this;
}

// Tries the forms in order and stops at the first that gives code. Null means that there was no
// graphic or that its picture could not be made, and the caller gets no cell.
TableData* TableData::initForGraphicInForForViewPRecordNoGraphics(Graphic* g, const std::string& folder,
                                                                  DocumentVellix* doc, GraphicViewTamberDesign* view,
                                                                  PageHtmlRecord* record, bool noGraphics,
                                                                  WebFileNames* names) {
    initForGraphicForForViewPRecord(g, doc, view, record);
    names_ = names;
    if (!g) return nullptr;
    std::optional<std::string> own;
    {
        // A graphic that copies files names them in this export's names.
        WebFileNames::Current current(names);
        own = g->htmlCodeInPath(folder);
    }
    // An empty string still counts as the graphic's own answer; just a missing value moves on to
    // the next form.
    if (own) {
        htmlCode_ = *own;
        return this;
    }
    if (auto* text = dynamic_cast<TextGraphic*>(g)) {
        htmlCode_ = TextToHTML::HTMLForTextGraphicInPRecordForForView(text, folder, record, doc, view);
        return this;
    }
    HTMLRecord* web = g->htmlRecord();
    // Empty strings stand for no link and no anchor in the methods that build the tags.
    std::string href = web ? web->HREFForDoc(doc).value_or(std::string()) : std::string();
    std::string anchor = web ? web->sourceAnchor() : std::string();
    if (web && nonEmpty(web->altImageURL())) {
        // An alternate image that can't be read or copied is no failure of the cell: control falls
        // through and the graphic itself is rendered.
        if (auto src = processAltImageToDestPath(*web->altImageURL(), folder)) {
            altImageHTML(href, anchor, *src);
            return this;
        }
    }
    if (!outputGraphicPathForWithTitleAndHREFImagePageNumberPRecordViewNoGraphicsSourceAnchor(
            g, folder, doc, std::string(), href, nullptr, pageIndexOf(doc, view), record, view, noGraphics, anchor)) {
        std::fprintf(stderr, "Could not convert graphic to gif\n");
        return nullptr;
    }
    return this;
}

// Expects src ready for use in an attribute, as processAltImageToDestPath() returns it, and
// escapes the other two itself. With both an anchor and a link, the named element is closed before
// the link opens, since A elements must not nest. Sizes lose their fraction: a box of 120.9 by
// 80.2 gives WIDTH=120 HEIGHT=80.
void TableData::altImageHTML(const std::string& href, const std::string& anchor, const std::string& src) {
    int w = int(std::trunc(gRect_.size.width)), h = int(std::trunc(gRect_.size.height));
    std::string size = "WIDTH=" + std::to_string(w) + " HEIGHT=" + std::to_string(h);
    std::string a = escapeHTML(anchor), r = escapeHTML(href);
    if (!anchor.empty() && !href.empty())
        htmlCode_ = "<A NAME=\"" + a + "\"></A><A HREF=\"" + r + "\"><IMG SRC=\"" + src + "\" BORDER=0 " + size + "></A>";
    else if (!anchor.empty())
        htmlCode_ = "<A NAME=\"" + a + "\"><IMG SRC=\"" + src + "\" BORDER=0  " + size + "></A>";
    else if (!href.empty())
        htmlCode_ = "<A HREF=\"" + r + "\"><IMG SRC=\"" + src + "\" BORDER=0 " + size + "></A>";
    else
        htmlCode_ = "<IMG SRC=\"" + src + "\" BORDER=0  " + size + ">";
}

// Answers the SRC value for the alternate image. A path that does not begin with "/" is taken as
// an address and just escaped, with nothing copied. An absolute path is copied into the images
// directory, and any failure on the way gives no value.
std::optional<std::string> TableData::processAltImageToDestPath(const std::string& altImage,
                                                                const std::string& folder) {
    if (!isAbsolute(altImage)) return escapeHTML(altImage);
    std::string name = kit::baseOf(altImage);
    // The claimed name may differ from the file's own, so the destination and the returned path
    // are both built from it afterwards.
    if (names_) name = names_->claim(name);
    std::string dest = folder + "/images/" + name;
    try {
        // Only a regular file that reads as a picture is copied.
        kit::Bytes data = kit::readFile(altImage);
        std::string error;
        if (kit::Image::imageRepsWithData(data, &error).empty()) {
            std::fprintf(stderr, "%s: %s\n", altImage.c_str(), error.empty() ? "not a picture" : error.c_str());
            return std::nullopt;
        }
        // The data goes to a temporary file in the destination directory first. If that write
        // throws, the commit is not reached and a file already at dest stays as it was.
        std::string temporary =
            kit::writeTemporaryFile(folder + "/images", name, data, kit::modeForReplacing(dest));
        kit::commitTemporaryFile(temporary, dest);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Can't copy %s to %s.\n", altImage.c_str(), dest.c_str());
        std::fprintf(stderr, "%s\n", e.what());
        return std::nullopt;
    }
    // Encoding is for the HTML alone; the file on disk keeps the plain name.
    return percentEncodePath("images/" + name);
}

namespace {

// The working TIFF; NO (with the reason logged) when there is none or it cannot be written.
bool writeWorkingTIFF(const kit::Bytes& tiff, const std::string& path) {
    // Empty data means that rendering gave nothing, and no file is written for it.
    if (tiff.empty()) return false;
    try {
        kit::writeFileAtomically(path, tiff);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    return true;
}

}  // namespace

bool TableData::writeTIFFTo(kit::Image* image, const std::string& path) {
    kit::Ref<kit::Bitmap> bitmap = image ? image->getBitmap(true) : nullptr;
    // A null image or a failed conversion to a bitmap gives false before the bitmap is used.
    return bitmap && writeWorkingTIFF(bitmap->TIFFRepresentationUsingCompressionFactor(1, 0), path);
}

bool TableData::writeGraphicToByFree(Graphic* g, const std::string& path, GraphicViewTamberDesign* view) {
    // The tests come first so that the view is not used when it or the graphic is null.
    return g && view && writeWorkingTIFF(view->dataForTIFFUsingList(GraphicList{kit::Ref<Graphic>(g)}), path);
}

// Makes the picture file for a graphic or a ready image, then the HTML that shows it. At least one
// of the two is required. On false, htmlCode_ is left unchanged.
bool TableData::outputGraphicPathForWithTitleAndHREFImagePageNumberPRecordViewNoGraphicsSourceAnchor(
    Graphic* g, const std::string& folder, DocumentVellix* doc, const std::string& title, const std::string& href,
    kit::Image* image, int pageNumber, PageHtmlRecord* record, GraphicViewTamberDesign* view, bool noGraphics,
    const std::string& sourceAnchor) {
    if (!g && !image) return false;
    std::string tiffPath = workingTIFFPath();
    // The same answer picks the extension and the encoder, so the two agree. Without a view the
    // picture is a JPEG.
    bool gif = view ? view->useGiffer(g) : false;
    std::string alt;
    if (g) {
        HTMLRecord* web = g->htmlRecord();
        // A graphic without a comment gets a single space, so its ALT text is not empty.
        alt = web && !web->comment().empty() ? web->comment() : " ";
    } else {
        // The page number counts from 1 here while the title lookup counts from 0: page 3 gives "3
        // : " and the title for 2.
        alt = std::to_string(pageNumber) + " : " +
              HTMLRecord::titleForCountNameDoc(pageNumber - 1, doc ? doc->docName() : std::string(), doc);
    }
    // A given title is used whole and must bring its extension. When g is null a title is
    // required, because the other branch asks g for its name.
    std::string fileName = !title.empty() ? title
                                          : addUnderscores(g->graphicNameForDocPage(doc, pageNumber)) +
                                                (gif ? ".gif" : ".jpg");
    // Claimed before the paths are built, so the file written and the SRC in the tag carry the
    // same name.
    if (names_) fileName = names_->claim(fileName);
    std::string relative = "images/" + fileName;
    std::string file = folder + "/" + relative;

    float w = 0, h = 0;
    bool made = false;
    {
        // The guard ends with this block, so the flags are down again before the HTML is put
        // together.
        PictureFlagsGuard guard;
        AppVellix* app = AppVellix::shared();
        try {
            if (noGraphics) {
                // Not rendered again: the IMG takes the cell's box.
                kit::Size size = image ? image->size() : gRect_.size;
                w = size.width;
                h = size.height;
                made = true;
            } else if (gif) {
                // Without a page record, GIFs are made with alpha.
                bool alpha = record ? record->gifsHaveAlpha() : true;
                if (app) {
                    app->setIsMakingGIF(true);
                    app->setWantsAlpha(alpha);
                }
                // The working path may still hold the previous picture, which must not be mistaken
                // for this one.
                removeQuietly(tiffPath);
                std::string source = tiffPath;
                bool haveTIFF = false;
                // A ready image comes first in this branch, so g is used below just when image is
                // null, and the check at the top then makes sure that it is set.
                if (image) {
                    haveTIFF = writeTIFFTo(image, tiffPath);
                } else if (g->link() && g->canEmitTIFF() && g->link()->sourceFilename().ends_with(".tiff")) {
                    // A linked TIFF is converted as it stands.
                    source = g->link()->sourceFilename();
                    haveTIFF = true;
                } else {
                    haveTIFF = writeGraphicToByFree(g, tiffPath, view);
                }
                // The converter runs only if there is a TIFF to read. It receives w and h by
                // pointer, and the tag below is sized from them.
                made = haveTIFF && Giffer::shared()->convertTiffToGifFileWidthHeightWithAlpha(source, file, &w, &h, alpha);
            } else {
                // The JPEG writer takes a list of graphics, so a bare image is wrapped in an Image
                // graphic. If the wrapping fails, the list stays empty and nothing is made.
                GraphicList list;
                if (g) {
                    list.push_back(kit::Ref<Graphic>(g));
                } else {
                    auto picture = kit::make<Image>();
                    if (picture->initWithImage(image)) list.push_back(picture);
                }
                // JPEG has no transparency.
                if (app) app->setWantsAlpha(false);
                made = !list.empty() &&
                       Jpegger::shared()->writeListForViewToJPEGFileWidthHeightWithAlphaCompressionFactor(
                           list, view, file, &w, &h, false, record ? record->compressionFactor() : 75);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            // An exception counts as an ordinary failure, so callers have just the return value to
            // test.
            made = false;
        }
    }
    if (!made) return false;

    std::string size = "WIDTH=" + std::to_string(int(std::trunc(w))) + " HEIGHT=" + std::to_string(int(std::trunc(h)));
    std::string src = percentEncodePath(relative), a = escapeHTML(sourceAnchor), r = escapeHTML(href);
    std::string altText = " BORDER=0 ALT=\"" + escapeHTML(alt) + "\">";
    // The same four cases as in altImageHTML(), here with a line break after the picture. altText
    // already closes the IMG tag, so what follows it starts a new one.
    if (!sourceAnchor.empty() && !href.empty())
        htmlCode_ = "<A NAME=\"" + a + "\"></A><A HREF=\"" + r + "\"><IMG SRC=\"" + src + "\"  " + size + altText + "</A><BR>";
    else if (!sourceAnchor.empty())
        htmlCode_ = "<A NAME=\"" + a + "\"><IMG SRC=\"" + src + "\" " + size + altText + "</A><BR>";
    else if (!href.empty())
        htmlCode_ = "<A HREF=\"" + r + "\"><IMG SRC=\"" + src + "\"  " + size + altText + "</A><BR>";
    else
        htmlCode_ = "<IMG SRC=\"" + src + "\" " + size + altText + "<BR>";
    return true;
}

// Makes the cell of a page thumbnail that links to href. Its box is that of the small picture, not
// of the page. Null is returned without a page, without a picture or when the file can't be made.
TableData* TableData::initForGraphicViewInHrefForNumberPRecord(GraphicViewTamberDesign* page,
                                                               const std::string& folder, const std::string& href,
                                                               DocumentVellix* doc, int number,
                                                               PageHtmlRecord* record, WebFileNames* names) {
    graphicView_ = page;
    pRecord_ = record;
    names_ = names;
    if (!page) return nullptr;
    viewRect_ = page->bounds();
    // Passing no graphic here matches the call in the output method, which also gets a null
    // graphic, so extension and format agree. Page 3 becomes "Mini_3.gif" or "Mini_3.jpg".
    std::string title = "Mini_" + std::to_string(number) + (page->useGiffer(nullptr) ? ".gif" : ".jpg");
    QImage picture;
    try {
        picture = PageOrder::getImageFromViewWidthHeight(page, 160, 160);
    } catch (const std::exception&) {
        // An exception is turned into a null picture, so the test below handles both kinds of
        // failure.
        picture = QImage();
    }
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0) {
        std::fprintf(stderr, "Could not get view's image - you might try a text TOC\n");
        return nullptr;
    }
    auto image = kit::make<kit::Image>(kit::Size{float(picture.width()), float(picture.height())});
    image->addRepresentation(kit::make<kit::BitmapImageRep>(kit::Bitmap::bitmapWithImage(picture)));
    gRect_ = {0, 0, image->size().width, image->size().height};
    href_ = href;
    if (!outputGraphicPathForWithTitleAndHREFImagePageNumberPRecordViewNoGraphicsSourceAnchor(
            nullptr, folder, doc, title, href, image.get(), number, record, page, false, std::string())) {
        std::fprintf(stderr, "Could not convert graphic to gif\n");
        return nullptr;
    }
    return this;
}

// The cell comes back even when writing failed; success is the sign to go by.
kit::Ref<TableData> TableData::outputImagePathUseGifferPRecordForView(kit::Image* image, const std::string& path,
                                                                     bool useGiffer, PageHtmlRecord* record,
                                                                     GraphicViewTamberDesign* view, bool* success) {
    auto cell = kit::make<TableData>();
    cell->initImagePathUseGifferPRecordForView(image, path, useGiffer, record, view, success);
    return cell;
}

// Writes the image straight to path and makes no HTML. A null image counts as a failure, and
// success may be null when the caller does not care.
TableData* TableData::initImagePathUseGifferPRecordForView(kit::Image* image, const std::string& path,
                                                           bool useGiffer, PageHtmlRecord* record,
                                                           GraphicViewTamberDesign* view, bool* success) {
    graphicView_ = view;
    pRecord_ = record;
    bool ok = false;
    if (image) {
        if (useGiffer) {
            PictureFlagsGuard guard;
            std::string tiffPath = workingTIFFPath();
            if (AppVellix* app = AppVellix::shared()) {
                app->setIsMakingGIF(true);
                app->setWantsAlpha(false);
            }
            removeQuietly(tiffPath);
            // The sizes are passed as null because no tag needs them.
            ok = writeTIFFTo(image, tiffPath) &&
                 Giffer::shared()->convertTiffToGifFileWidthHeightWithAlpha(tiffPath, path, nullptr, nullptr, false);
            if (!ok) std::fprintf(stderr, "couldn't save dissolved image... in gif conversion\n");
        } else {
            kit::Ref<kit::Bitmap> bitmap = image->getBitmap(true);
            if (bitmap) {
                // Set before the write, since writeJpgImage() takes no factor as an argument.
                setJpgFactor(record ? record->compressionFactor() : 75);
                ok = writeJpgImage(*bitmap, path);
            }
        }
    }
    if (success) *success = ok;
    return this;
}

bool TableData::usesRowAndCol(int r, int c) const {
    // Both ranges exclude their end: a cell at row 2 with a row span of 3 covers rows 2, 3 and 4
    // but not 5. A span of 0 covers nothing.
    return row_ <= r && r < row_ + rowSpan_ && col_ <= c && c < col_ + colSpan_;
}

std::string TableData::description() const {
    // Large enough: the fixed text takes 36 characters and four 32-bit numbers at most 11 each, 80
    // in all.
    char buf[128];
    std::snprintf(buf, sizeof buf, "ROW = %d\tCOL = %d\tRow Span = %d\tCol Span=%d\n", row_, col_, rowSpan_, colSpan_);
    return buf;
}

}  // namespace pellum
