/*
 * Gathers effect files from three folders into fxArray_ and shows a thumbnail of each in a grid.
 * The index in fxArray_ is also the cell's tag and its place counted row by row, so pathForTag
 * leads from a dragged cell back to its file. loadFXPanel makes the panel and reads the folders on
 * its first call. A dropped file goes through copyFXFile, which writes it into the personal folder
 * and has updateForFile append it, so the tags of earlier cells stay valid.
 */
#include "panels/FXManager.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "app/AppTamberDesign.h"
#include "canvas/GraphicView.h"
#include "canvas/GraphicViewVellix.h"
#include "model/DefaultsAccess.h"
#include "panels/FXMatrix.h"
#include "panels/Pattern.h"
#include "paths/MetaGraphic.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Resources.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

KIT_DEFINE_CLASS(FXManager, kit::Object, 0)

namespace {

std::string extensionOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).suffix().toStdString(); }
std::string baseNameOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
}

}  // namespace

FXManager::FXManager() = default;
FXManager::~FXManager() = default;

FXManager* FXManager::fxManager() {
    static FXManager* shared = [] {
        kit::Ref<FXManager> made = kit::make<FXManager>();
        made->retain();  // kept for the process
        return made.get();
    }();
    return shared;
}

std::string FXManager::personalSaveDirectory() {
    // Worked out once, and an empty result is kept too, so callers have to test for it. A folder
    // that cannot be made is logged and its path still returned.
    static std::string dir = [] {
        std::string lib = AppTamberDesign::libraryDirectory();
        if (lib.empty()) return std::string();
        std::string d = lib + "/PellumFXs";
        if (!QDir().mkpath(QString::fromStdString(d))) std::fprintf(stderr, "Couldn't create %s\n", d.c_str());
        return d;
    }();
    return dir;
}

void FXManager::loadFXFileFromDirectory(const std::string& folder) {
    if (folder.empty() || !QFileInfo(QString::fromStdString(folder)).isDir()) return;
    QDir dir(QString::fromStdString(folder));
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Unsorted))
        if (info.isFile() && info.suffix().compare("pellumFX", Qt::CaseInsensitive) == 0)
            fxArray_.push_back(info.absoluteFilePath().toStdString());
}

void FXManager::buildListOfFXs() {
    fxArray_.clear();
    fxArray_.reserve(20);
    // The order of these calls is the order in the grid: personal, then group, then shipped. The
    // reserve above is a head start, not a limit.
    loadFXFileFromDirectory(personalSaveDirectory());
    loadFXFileFromDirectory(TBGetDefaultStringValue("GroupFXDirectory"));
    loadFXFileFromDirectory(kit::resourcePath("PellumFXs"));
}

// Ten units are kept free beside the text. At 6 per character and a width of 80, 12 characters
// need 82 and lose one, while 11 need 76 and fit. A title of 10 characters or fewer stays whole
// even when it is too wide.
std::string FXManager::fitTitle(const std::string& title, int width, const QFontMetrics& metrics) {
    QString t = QString::fromStdString(title);
    if (t.isEmpty() || width <= 0) return title;
    while (t.size() >= 11 && metrics.horizontalAdvance(t) + 10 > width) t.chop(1);
    return t.toStdString();
}

QPixmap FXManager::imageForPath(const std::string& path) {
    if (path.empty()) return {};
    std::string why;
    kit::Ref<Graphic> g = GraphicViewVellix::graphicFromFXFile(path, &why);
    if (!g) {
        // Loaded on the first failure and shared by later ones; a null pixmap when the picture
        // itself cannot be loaded, and FXMatrix then draws no image.
        static const QPixmap unreadable = [] {
            kit::Ref<kit::Bitmap> b = kit::Bitmap::bitmapWithTIFFFile(kit::resourcePath("images/effects.tiff"));
            return b ? QPixmap::fromImage(b->image()) : QPixmap();
        }();
        return unreadable;
    }
    // 160 x 100 pixels for 80 x 50 points; the 2.0 given to the context makes up the difference.
    QImage image(cellWidth * 2, imageHeight * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    g->centerAt({cellWidth / 2.0f, imageHeight / 2.0f});
    g->setCacheable(false);
    g->deselect();  // no knobs in the picture
    // A pattern fill is sent again into this picture.
    Pattern* pattern = g->usePattern() ? Pattern::patternForName(g->patternName()) : nullptr;
    // The pattern is looked up by name and may be in use elsewhere, so its flag is cleared for
    // this drawing and put back afterwards.
    const bool wasInitialized = pattern && pattern->initialized();
    if (pattern) pattern->setInitialized(false);
    {
        kit::PainterContext ctx(&image, 2.0, true, 1.0);
        kit::ScopedContext focus(&ctx);
        ctx.PSInit();
        const kit::Rect b = g->extendedBounds();
        ctx.gsave();
        // An empty width or height would divide by zero below, so such a graphic is drawn
        // unscaled.
        if (b.size.width > 0 && b.size.height > 0) {
            // Points meet these steps in reverse: the middle of the bounds goes to the origin, is
            // scaled, then moves to the middle of the picture. The two scales are independent, so
            // bounds of 160 x 25 get 0.5 and 2 and fill the picture without keeping their
            // proportions.
            ctx.translate(cellWidth / 2.0f, imageHeight / 2.0f);
            ctx.scale(cellWidth / b.size.width, imageHeight / b.size.height);
            ctx.translate(-b.midX(), -b.midY());
        }
        g->draw(b);
        ctx.grestore();
        ctx.end();
    }
    if (pattern) pattern->setInitialized(wasInitialized);
    image.setDevicePixelRatio(2.0);  // once drawn: the context does the scaling
    return QPixmap::fromImage(image);
}

void FXManager::fillCellWithPathAt(NiftyMatrix::Cell& cell, const std::string* path, int index) const {
    std::string title = path ? baseNameOf(*path) : std::string();
    if (!title.empty() && matrix_) title = fitTitle(title, matrix_->cellSize().width(), QFontMetrics(matrix_->font()));
    cell.title = title;
    cell.image = path ? imageForPath(*path) : QPixmap();
    cell.tag = index;
    // Cells past the end of the list are blank and disabled, yet they carry a tag, which
    // pathForTag refuses.
    cell.enabled = path != nullptr;
}

void FXManager::fillCell(int index) {
    const int c = matrix_->numberOfColumns();
    NiftyMatrix::Cell cell;
    const std::string* path = std::size_t(index) < fxArray_.size() ? &fxArray_[std::size_t(index)] : nullptr;
    fillCellWithPathAt(cell, path, index);
    matrix_->putCell(index / c, index % c, cell);
}

void FXManager::reallyLoadMatrix() {
    const int n = int(fxArray_.size()), c = matrix_->numberOfColumns();
    // Rounds up: 7 files in 3 columns give 9 / 3 = 3 rows, and no files give 0, raised to 1. The
    // loop below also fills the leftover cells, as blanks.
    const int rows = std::max(1, (n + c - 1) / c);
    matrix_->renewRowsColumns(rows, c);
    for (int i = 0; i < rows * c; ++i) fillCell(i);
    matrix_->sizeToCells();
    matrix_->selectCellAt(-1, -1);
    matrix_->update();
}

void FXManager::loadFXPanel() {
    if (!panel_) {
        panel_ = kit::make<kit::Panel>(kit::Rect(120, 200, 265, 300), kit::localized("Pellum", "Effects"));
        panel_->setFloatingPanel(!TBGetDefaultBoolValue("DontFloatPanels"));
        panel_->setBecomesKeyOnlyIfNeeded(true);
        container_ = new QWidget(panel_->widget());
        auto* column = new QVBoxLayout(container_);
        column->setContentsMargins(0, 0, 0, 0);
        scroll_ = new QScrollArea;
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column->addWidget(scroll_);
        matrix_ = new FXMatrix(1, columns, {cellWidth, cellHeight}, this);
        matrix_->placeIn(scroll_);
        panel_->setDelegate(this);
        container_->resize(265, 300);
        container_->show();
        buildListOfFXs();
        reallyLoadMatrix();
        // When setFrameAutosaveName returns false, the handler is called by hand, which fits the
        // container to the panel and saves the frame.
        if (!panel_->setFrameAutosaveName("FX_WINDOW")) windowDidResize(panel_.get());
    }
    panel_->orderFront();
}

std::optional<std::string> FXManager::pathForTag(int tag) const {
    if (tag < 0 || std::size_t(tag) >= fxArray_.size()) return std::nullopt;
    return fxArray_[std::size_t(tag)];
}

void FXManager::updateForFile(const std::string& path) {
    // Without a matrix only the list grows; the first loadFXPanel clears it and reads the folders
    // afresh.
    fxArray_.push_back(path);
    if (!matrix_) return;
    const int n = int(fxArray_.size()), c = matrix_->numberOfColumns();
    const int rows = (n + c - 1) / c;
    // The 7th file in 3 columns takes the rows from 2 to 3: cell 6 gets the file, 7 and 8 become
    // blanks. The 8th only fills cell 7. Earlier cells are not filled again, so renewRowsColumns
    // has to leave them as they are.
    const bool grew = rows != matrix_->numberOfRows();
    if (grew) matrix_->renewRowsColumns(rows, c);
    fillCell(n - 1);
    if (grew)
        for (int i = n; i < rows * c; ++i) fillCell(i);
    matrix_->sizeToCells();
    matrix_->scrollCellToVisible(rows - 1, 0);
    matrix_->update();
}

std::string FXManager::uniquePersonalFXPath(const std::string& baseName) {
    const std::string dir = personalSaveDirectory();
    // exists() follows links and is false for one whose target is gone; isSymLink counts that name
    // as taken too.
    auto exists = [](const std::string& p) { return QFileInfo::exists(QString::fromStdString(p)) || QFileInfo(QString::fromStdString(p)).isSymLink(); };
    std::string path = dir + "/" + baseName + ".pellumFX";
    // Tries Star.pellumFX, then Star_1.pellumFX, Star_2.pellumFX and so on until a name is free.
    for (int n = 1; exists(path); ++n) path = dir + "/" + baseName + "_" + std::to_string(n) + ".pellumFX";
    return path;
}

std::optional<std::string> FXManager::copyTheFXFile(const std::string& path) {
    try {
        const kit::Bytes data = kit::readFile(path, std::size_t(64) << 20);
        const std::string to = uniquePersonalFXPath(baseNameOf(path));
        kit::writeFileAtomically(to, data);
        return to;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return std::nullopt;
    }
}

bool FXManager::copyFXFile(const std::string& path) {
    const std::string ext = extensionOf(path);
    // Tested first, because uniquePersonalFXPath puts the folder before the name without checking;
    // an empty one would give a path at the root.
    if (personalSaveDirectory().empty()) return false;
    std::optional<std::string> made;
    if (ext == "pellumFX") {
        // Only a readable effect file is taken.
        if (!GraphicViewVellix::graphicFromFXFile(path)) return false;
        made = copyTheFXFile(path);
    } else if (ext == "pellumImage") {
        kit::Ref<Graphic> g = GraphicView::graphicFromFile(path);
        if (!dynamic_cast<MetaGraphic*>(g.get())) return false;
        const std::string to = uniquePersonalFXPath(baseNameOf(path));
        std::string why;
        if (GraphicViewVellix::saveGraphicToFXFile(g.get(), to, &why)) made = to;
        else std::fprintf(stderr, "%s: %s\n", to.c_str(), why.c_str());
    }
    if (!made) return false;
    updateForFile(*made);
    return true;
}

std::string FXManager::pasteboardType() const { return kit::FilenamesPboardType; }

bool FXManager::fillPasteboardForCell(kit::Pasteboard& pasteboard, const NiftyMatrix::Cell& cell) {
    std::optional<std::string> path = pathForTag(cell.tag);
    if (!path || path->empty()) return false;
    // The list is text with CR LF after the address, and toEncoded escapes the path: My
    // Star.pellumFX ends up as My%20Star.pellumFX.
    const QByteArray list = QUrl::fromLocalFile(QString::fromStdString(*path)).toEncoded() + "\r\n";
    pasteboard.setDataForType(kit::Bytes(list.begin(), list.end()), kit::FilenamesPboardType);
    return true;
}

std::optional<kit::Size> FXManager::windowWillResizeToSize(kit::Window*, kit::Size size) {
    // The width stays at the 265 the panel is made with; an asked height of 40 becomes 90.
    return kit::Size{265, std::max(size.height, 90.0f)};
}

void FXManager::windowDidResize(kit::Window* window) {
    if (container_ && window)
        container_->resize(int(window->contentSize().width), int(window->contentSize().height));
    if (window) window->saveFrameUsingName("FX_WINDOW");
}

void FXManager::windowDidMove(kit::Window* window) {
    if (window) window->saveFrameUsingName("FX_WINDOW");
}

}  // namespace pellum
