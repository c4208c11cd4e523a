/*
 * Writes the document's page or selection to a temporary file in the format picked in the pop-up,
 * for TBDataWell to drag out. A left press runs dragOut, whose base-class mouseDown calls back
 * into copyDataTo; that picks a writer by dataMode_, and writeNameToPboard then puts the file's
 * name on the pasteboard. The link between the last two is tempName_, set each time a unique name
 * is made, so the name of the finished file must be the last one requested. The format's number
 * serves as table row, menu index, icon index and stored default alike.
 */
#include "export/PLDataWell.h"

#include <QComboBox>
#include <QIcon>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QUrl>
#include <algorithm>
#include <cstdio>

#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "export/Giffer.h"
#include "export/Jpegger.h"
#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Beep.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Resources.h"
#include "platform/graphics/Bitmap.h"

namespace pellum {

namespace {

// A null title and icon mark a type that the pop-up does not offer; its base name is still valid.
struct TypeInfo {
    const char* title;
    const char* icon;
    const char* base;
};
// Indexed by PLDataWell::Type, so rows must stay in the order of that enum.
const TypeInfo kTypes[PLDataWell::TypeCount] = {
    {"EPS", "EPSsmall.tiff", "pellum.eps"},
    {"TIFF", "TIFFsmall.tiff", "pellum.tiff"},
    {"Pellum", "smallPellum.tiff", "pellum.pellumImage"},
    {"PS", "PSsmall.tiff", "pellum.ps"},
    {"Ascii", "ASCIIsmall.tiff", "pellum.asci"},
    {"RTF", "RTFsmall.tiff", "pellum.rtf"},
    {"JPEG", "JPEGsmall.tiff", "pellum.jpg"},
    {"GIF", "GIFsmall.tiff", "pellum.gif"},
    {nullptr, nullptr, "pellum.png"},
    {nullptr, nullptr, "pellum.pict"},
};
// The pop-up shows the first eight rows, which keeps a menu index equal to its type. A new menu
// type has to go before PNG in both the enum and the table.
constexpr int kMenuTypes = 8;

}  // namespace

PLDataWell::PLDataWell(QWidget* parent, std::function<DocumentVellix*()> document)
    : TBDataWell(parent), document_(std::move(document)) {
    setObjectName("dataWell");
    // A child of the parent and not of the well, so it can be laid out separately beside it.
    popupList_ = new QComboBox(parent);
    popupList_->setObjectName("dataWellFormat");
    // Choosing a format must not take the keyboard from the canvas.
    popupList_->setFocusPolicy(Qt::NoFocus);
    // The activated signal comes only from the user's choice, not from setCurrentIndex, so
    // attachList can select an item without writing the default back.
    QObject::connect(popupList_, QOverload<int>::of(&QComboBox::activated), popupList_,
                     [this](int index) { changeType(index); });
    // switchToDataType accepts only types that have an icon, so the list has to be filled before
    // the first change of type.
    getIcons();
    // As tall as the strip's pop-up, the icon drawn to fit.
    const int h = std::max(popupList_->sizeHint().height(), 20);
    setFixedSize(h + 8, h);
}

// Null outside the table, and also for PNG and PICT, which have no title.
const char* PLDataWell::title(int type) { return type >= 0 && type < TypeCount ? kTypes[type].title : nullptr; }
const char* PLDataWell::baseName(int type) { return type >= 0 && type < TypeCount ? kTypes[type].base : nullptr; }

void PLDataWell::getIcons() {
    // Read once for every window's well.
    static const std::vector<QImage> icons = [] {
        std::vector<QImage> list;
        for (int i = 0; i < kMenuTypes; ++i) {
            kit::Ref<kit::Bitmap> bitmap =
                kit::Bitmap::bitmapWithTIFFFile(kit::resourcePath(std::string("images/") + kTypes[i].icon));
            // An icon that cannot be read still takes its place as an empty image; leaving it out
            // would shift the later icons to the wrong types.
            list.push_back(bitmap ? bitmap->image() : QImage());
        }
        return list;
    }();
    imageList_.clear();
    // The images are shared by all wells, but each well builds its own pixmaps from them.
    for (const QImage& icon : icons) imageList_.push_back(QPixmap::fromImage(icon));
}

void PLDataWell::attachList() {
    popupList_->clear();
    for (int i = 0; i < kMenuTypes; ++i) popupList_->addItem(QString::fromUtf8(kTypes[i].title));
    dataMode_ = TBGetDefaultIntValue("ExportType");
    // A stored 8 or 9 names a type outside the pop-up and falls back to 0, EPS. A negative value
    // is kept and means no type, in which case mouseDown starts no drag.
    if (dataMode_ >= kMenuTypes) dataMode_ = 0;
    if (dataMode_ >= 0) popupList_->setCurrentIndex(dataMode_);
    update();
}

void PLDataWell::changeType(int index) {
    switchToDataType(index);
    TBWriteDefaultIntValue("ExportType", index);
    // The canvas gets the keyboard back after the pop-up was used.
    if (DocumentVellix* d = document(); d && d->window() && d->view())
        d->window()->makeFirstResponder(d->view()->hostView());
}

GraphicViewTamberDesign* PLDataWell::view() const {
    DocumentVellix* d = document();
    return d ? d->view() : nullptr;
}

// Puts the bare name into the temporary folder and lets the base class number it: "pellum.eps"
// becomes pellum_1.eps there, or pellum_2.eps if that exists. The base also records the result in
// tempName_.
std::string PLDataWell::nextUniqueNameUsing(const std::string& name) {
    return TBDataWell::nextUniqueNameUsing(AppServices::shared().temporaryDirectory() + "/" + name);
}

// The type must be inside the table, since baseName answers null for others and a string cannot be
// built from null.
std::string PLDataWell::tempFileNameForType(int type) { return nextUniqueNameUsing(baseName(type)); }

// ---- The writers -----------------------------------------------------------------------------

namespace {
// The selection, or every graphic of the page when nothing is selected.
GraphicList selectionOrPage(GraphicViewTamberDesign* v) {
    return v->selectedGraphics().empty() ? v->glist() : v->selectedGraphics();
}
}  // namespace

// Like the other writers, answers the path on success and an empty string on failure, which
// copyDataTo turns into a beep.
std::string PLDataWell::copyEPSToPasteBoard() {
    GraphicViewTamberDesign* v = view();
    if (!v) return {};
    const std::string path = tempFileNameForType(EPS);
    return v->writeEPSOrTIFFToFileIsTiffJustSelection(path, false, true) ? path : std::string();
}

// Differs from copyEPSToPasteBoard only in the type of the name and in the first flag, which asks
// the same canvas method for TIFF.
std::string PLDataWell::copyTIFFToPasteBoard() {
    GraphicViewTamberDesign* v = view();
    if (!v) return {};
    const std::string path = tempFileNameForType(TIFF);
    return v->writeEPSOrTIFFToFileIsTiffJustSelection(path, true, true) ? path : std::string();
}

std::string PLDataWell::copyPellumToPasteBoard() {
    GraphicViewTamberDesign* v = view();
    if (!v) return {};
    GraphicList list = selectionOrPage(v);
    // Checked before a name is made, so an empty page leaves tempName_ as it was.
    if (list.empty()) return {};
    const std::string path = tempFileNameForType(PellumList);
    return GraphicView::writePellumListToFileForView(list, path, v) ? path : std::string();
}

std::string PLDataWell::copyPSToPasteBoard() {
    DocumentVellix* d = document();
    if (!d) return {};
    const std::string path = tempFileNameForType(PS);
    return d->printGutsToFile(nullptr, &path) ? path : std::string();
}

std::string PLDataWell::copyAsciiToPasteBoard() {
    DocumentVellix* d = document();
    if (!d) return {};
    const std::string path = tempFileNameForType(Ascii);
    return d->saveRTForAsciiToFile(false, path) ? path : std::string();
}

std::string PLDataWell::copyRTFToPasteBoard() {
    DocumentVellix* d = document();
    if (!d) return {};
    const std::string path = tempFileNameForType(RTF);
    return d->saveRTForAsciiToFile(true, path) ? path : std::string();
}

std::string PLDataWell::copyJPEGToPasteBoard() {
    GraphicViewTamberDesign* v = view();
    if (!v) return {};
    GraphicList list = selectionOrPage(v);
    if (list.empty()) return {};
    const std::string path = tempFileNameForType(JPEG);
    // The converter reports the picture's size here; the well has no use for it.
    float w = 0, h = 0;
    return Jpegger::shared()->writeListForViewToJPEGFileWidthHeightWithAlphaCompressionFactor(
               list, v, path, &w, &h, TBGetDefaultBoolValue("TIFFHasAlpha"), TBGetDefaultIntValue("JPEG_Compression"))
               ? path
               : std::string();
}

std::string PLDataWell::copyGIFToPasteBoard() {
    GraphicViewTamberDesign* v = view();
    if (!v) return {};
    const bool alpha = TBGetDefaultBoolValue("TIFFHasAlpha");
    AppVellix* app = AppVellix::shared();
    // Lowers the making-GIF flag on each way out, including the early return when the TIFF fails.
    struct Flag {
        AppVellix* app;
        ~Flag() {
            if (app) app->setIsMakingGIF(false);
        }
    } flag{app};
    // Set before the TIFF is written, so that the canvas renders with both settings in place.
    if (app) {
        app->setIsMakingGIF(true);
        app->setWantsAlpha(alpha);
    }
    // The GIF is made from an intermediate TIFF, so two names are used. The GIF's has to come
    // second: writeNameToPboard reads tempName_ and would otherwise offer the TIFF.
    const std::string tiff = tempFileNameForType(TIFF);
    if (!v->writeEPSOrTIFFToFileIsTiffJustSelection(tiff, true, true)) return {};
    const std::string path = tempFileNameForType(GIF);
    return Giffer::shared()->convertTiffToGifFileWidthHeightWithAlpha(tiff, path, nullptr, nullptr, alpha)
               ? path
               : std::string();
}

bool PLDataWell::copyDataTo(kit::Pasteboard& pasteboard) {
    std::string path;
    switch (dataMode_) {
    case TIFF: path = copyTIFFToPasteBoard(); break;
    case PellumList: path = copyPellumToPasteBoard(); break;
    case PS: path = copyPSToPasteBoard(); break;
    case Ascii: path = copyAsciiToPasteBoard(); break;
    case RTF: path = copyRTFToPasteBoard(); break;
    case JPEG: path = copyJPEGToPasteBoard(); break;
    case GIF: path = copyGIFToPasteBoard(); break;
    // The PNG and PICT writers answer an empty path, so these types end in the beep below.
    case PNG: path = copyPNGToPasteBoard(); break;
    case PICT: path = copyPICTToPasteBoard(); break;
    default: path = copyEPSToPasteBoard(); break;
    }
    // The path only tells whether a file was written; the name that goes on the pasteboard comes
    // from tempName_.
    if (path.empty() || !writeNameToPboard(pasteboard)) {
        kit::beep();
        return false;
    }
    return true;
}

bool PLDataWell::writeNameToPboard(kit::Pasteboard& pasteboard) {
    if (tempName_.empty()) return false;
    pasteboard.declareTypesOwner({kit::FilenamesPboardType}, nullptr);
    // Encoding turns a space into %20 and leaves no raw line break in the name. That matters
    // because mouseDown splits the pasteboard text at line ends and parses each line as a URL.
    const QByteArray url = QUrl::fromLocalFile(QString::fromStdString(tempName_)).toEncoded();
    return pasteboard.setStringForType(url.toStdString() + "\r\n", kit::FilenamesPboardType);
}

QPixmap PLDataWell::currentImage() {
    // The desktop's icon for the file's type; the well's own when the theme has none.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(tempName_));
    // Tries the exact type's icon, then that of its general family; if the theme has neither, the
    // next line uses the well's own.
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    dragImage_ = icon.isNull() ? TBDataWell::currentImage() : icon.pixmap(32, 32);
    return dragImage_;
}

Qt::DropActions PLDataWell::draggingSourceOperationMaskForLocal(bool local) const {
    // mouseDown asks with false, so drags from this well offer both copy and link.
    return local ? Qt::DropActions(Qt::CopyAction) : Qt::DropActions(Qt::CopyAction | Qt::LinkAction);
}

bool PLDataWell::loadTheFile(const std::string& path) {
    std::fprintf(stderr, "Loading %s...\n", path.c_str());
    // The well only exports: it logs the path and, unlike the base class, does not ask a master.
    return false;
}

void PLDataWell::dragOut() {
    mouseDown();
    // The drag picture belongs to one drag, so it is dropped once mouseDown returns.
    dragImage_ = QPixmap();
    if (DocumentVellix* d = document(); d && d->window() && d->view())
        d->window()->makeFirstResponder(d->view()->hostView());
}

void PLDataWell::mousePressEvent(QMouseEvent* event) {
    // Only a plain left press drags. Control-click and the other buttons go to the base class,
    // where Control-click steps to the next type.
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ControlModifier)) {
        dragOut();
        return;
    }
    TBDataWell::mousePressEvent(event);
}

}  // namespace pellum
