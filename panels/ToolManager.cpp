/*
 * Scans a folder for bundles, keeps each principal class beside its bundle, and puts buttons for
 * the classes into a given ToolMatrix. The first sharedInstance call does the scan, and later
 * strips reuse the lists. Up to three plug-ins extend the matrix's first row; more go to a second
 * row inside a scroll area. A button carries the class name, by which a click later finds the
 * class.
 */
#include "panels/ToolManager.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <cstdio>
#include <dirent.h>
#include <filesystem>

#include "panels/ToolMatrix.h"
#include "platform/graphics/Bitmap.h"

namespace pellum {

KIT_DEFINE_CLASS(ToolManager, kit::Object, 0)

namespace {
std::string& testingFolder() {
    static std::string folder;
    return folder;
}
ToolManager*& instance() {
    static ToolManager* m = nullptr;
    return m;
}
}  // namespace

ToolManager::ToolManager() { classList_.reserve(4); }
ToolManager::~ToolManager() = default;

ToolManager& ToolManager::sharedInstance() {
    if (!instance()) {
        // The pointer is stored before loadClasses runs, so a sharedInstance call made while the
        // plug-ins load gets this manager instead of making a second one.
        instance() = new ToolManager;  // lives for the process
        instance()->retain();
        instance()->loadClasses();
    }
    return *instance();
}

bool ToolManager::exists() { return instance() != nullptr; }

void ToolManager::setToolsFolderForTesting(const std::string& folder) { testingFolder() = folder; }

std::string ToolManager::toolsFolder() {
    if (!testingFolder().empty()) return testingFolder();
    namespace fs = std::filesystem;
    std::error_code ec;
    // A program at /opt/p/bin/pellum gives /opt/p/lib/pellum/Tools. If the link cannot be read the
    // result is empty, and loadClasses then loads nothing.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (exe.parent_path() / ".." / "lib" / "pellum" / "Tools").lexically_normal().string();
}

void ToolManager::loadClasses() {
    std::string folder = toolsFolder();
    if (folder.empty()) return;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    // Directory order, as the file system returns it.
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (std::filesystem::path(name).extension() != ".bundle") continue;
        auto bundle = kit::make<kit::Bundle>(folder + "/" + name);
        kit::Class* cls = bundle->principalClass();
        if (!cls) {
            std::fprintf(stderr, "Pellum: skipping tool %s: %s\n", name.c_str(), bundle->lastError().c_str());
            continue;
        }
        // Both lists grow together, after the null check, because imageForClass uses one index for
        // both.
        classList_.push_back(cls);
        bundles_.push_back(bundle);
    }
    closedir(dir);
}

QPixmap ToolManager::imageForClass(const kit::Class* cls) const {
    for (std::size_t i = 0; i < classList_.size(); ++i) {
        if (classList_[i] != cls) continue;
        // Through the program's own readers: Qt has no TIFF reader of its own here.
        for (const char* type : {"tiff", "png"}) {
            std::string p = bundles_[i]->pathForResourceOfType(cls->name(), type);
            if (p.empty()) continue;
            std::string error;
            if (kit::Ref<kit::Bitmap> b = kit::Bitmap::bitmapWithContentsOfFile(p, &error); b && !b->image().isNull())
                return QPixmap::fromImage(b->image());
        }
    }
    // No picture: the first letter of the class in a frame.
    QPixmap pix(24, 24);
    // A new pixmap has undefined contents, so it is filled first. Its 24 pixels match the buttons'
    // icon size, 28 - 4.
    pix.fill(Qt::white);
    QPainter painter(&pix);
    painter.drawRect(2, 2, 19, 19);
    if (cls && !cls->name().empty()) painter.drawText(pix.rect(), Qt::AlignCenter, QString(QChar(cls->name()[0])));
    return pix;
}

void ToolManager::addToolsToToolbar(ToolMatrix* matrix) {
    int n = static_cast<int>(classList_.size());
    if (n == 0 || !matrix) return;
    // With 16 built-in buttons, two plug-ins take columns 16 and 17 of row 0. Four take columns 0
    // to 3 of row 1, and the cells after them stay blank; in the strip, clicking a blank one falls
    // back to the pointer.
    if (n > 3) {
        stickMatrixInScrollview(matrix);
        for (int i = 0; i < n && i < matrix->numberOfColumns(); ++i)
            matrix->setCell(1, i, classList_[i]->name(), imageForClass(classList_[i]));
    } else {
        for (int i = 0; i < n; ++i) {
            matrix->addColumn();
            matrix->setCell(0, matrix->numberOfColumns() - 1, classList_[i]->name(), imageForClass(classList_[i]));
        }
    }
    matrix->sizeToCells();
}

void ToolManager::stickMatrixInScrollview(ToolMatrix* matrix) {
    QWidget* m = matrix->widget();
    QWidget* s = m->parentWidget();
    int c = matrix->cellCount();
    QRect frame = m->geometry();
    // A 1 by 16 matrix becomes 2 by 16, so row 0 keeps its buttons and row 1 starts blank.
    // sizeToCells has to follow before the scroll area's width is computed from the widget's new
    // width.
    matrix->renewRowsCols(2, c);
    matrix->sizeToCells();
    auto* scroll = new QScrollArea(s);
    scroll->setObjectName("toolScroll");
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFrameShape(QFrame::Box);
    scroll->setLineWidth(1);
    int width = m->width() + scroll->verticalScrollBar()->sizeHint().width() + 2 * scroll->frameWidth();
    int height = s ? s->height() : frame.height();
    scroll->setWidget(m);
    scroll->setGeometry(frame.x(), 0, width, height);
    scroll->show();
}

}  // namespace pellum
