/*
 * Runs the PostScript workbench: one output window, where code is drawn and printed, and the list
 * of open code windows. Documents enter windows_ when they are made or opened and leave it through
 * codeWindowClosed, which they call themselves while closing. One print settings object is shared
 * by the page layout panel, the size of the output view and printing.
 */
#include "app/YapControl.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/AppTamberDesign.h"
#include "app/DrawPageLayout.h"
#include "app/MainMenu.h"
#include "app/YapDocument.h"
#include "app/YapOutput.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/PrintOperation.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PSContext.h"

namespace pellum {

KIT_DEFINE_CLASS(YapControl, kit::Object, 0)

namespace {

// Filled by sharedInstance alone; the constructor does not touch it, so existing() can answer null
// without making a window.
YapControl*& sharedSlot() {
    static YapControl* shared = nullptr;
    return shared;
}

// The output's picture on one sheet of the paper, inside the margins, scaled to fit.
struct OutputPrintable : kit::Printable {
    kit::Size paper;
    float margin = 24;
    QImage picture;
    std::string title;
    kit::Rect rectForPage(int) override { return {0, 0, paper.width, paper.height}; }
    void drawPageRect(const kit::Rect&) override {
        if (picture.isNull()) return;
        const float w = std::max(1.0f, paper.width - 2 * margin), h = std::max(1.0f, paper.height - 2 * margin);
        // The cap of 1 keeps small pictures at their own size. On 612 by 792 paper with margin 24
        // the room is 564 by 744; a picture of 1128 by 744 gets scale 0.5 and is drawn 564 by 372
        // at y 396, and 396 + 372 leaves 24 to the paper's height.
        const float s = std::min({1.0f, w / float(picture.width()), h / float(picture.height())});
        const float pw = float(picture.width()) * s, ph = float(picture.height()) * s;
        kit::Ref<kit::Bitmap> bitmap = kit::Bitmap::bitmapWithImage(picture);
        kit::currentContext().drawImage(*bitmap, kit::Rect(margin, paper.height - margin - ph, pw, ph));
    }
    std::string jobTitle() const override { return title; }
};

}  // namespace

YapControl::YapControl() {
    AppTamberDesign* app = AppTamberDesign::shared();
    kit::Ref<PrintInfo> info = app ? app->defaultPrintInfo() : kit::make<PrintInfo>();
    info->leftMargin = info->rightMargin = info->topMargin = info->bottomMargin = 0;
    printInfo_ = info;

    auto* contents = new QWidget;
    auto* column = new QVBoxLayout(contents);
    column->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    stopButton_ = new QPushButton(QString::fromStdString(kit::localized("Pellum", "Stop")));
    stopButton_->setEnabled(false);
    row->addStretch();
    row->addWidget(stopButton_);
    column->addLayout(row);
    auto* scroll = new QScrollArea;
    outputView_ = new YapOutput;
    scroll->setWidget(outputView_);
    // The scroll area must not stretch the view, whose size comes from the paper in
    // setPageSizeFromPrintInfo.
    scroll->setWidgetResizable(false);
    column->addWidget(scroll, 1);
    outputWindow_ = kit::make<kit::Window>(kit::Rect(40, 120, 640, 720), kit::localized("Pellum", "PS Output Window"));
    contents->setParent(outputWindow_->widget());
    contents->resize(640, 720);
    contents->show();
    outputWindow_->setDelegate(this);
    outputWindow_->registerAction("changeLayout:", [this](kit::Object* s) { changeLayout(s); });
    outputWindow_->registerAction("printDocument:", [this](kit::Object* s) { doPrint(s); });
    MainMenu::installInWindow(outputWindow_.get());
    contents->move(0, outputWindow_->menuBarHeight());  // below the menu bar
    QObject::connect(stopButton_, &QPushButton::clicked, [this] { outputView_->stop(); });
    // The Stop button is refreshed only when the view reports a title, so a change of the running
    // state has to come with one.
    outputView_->setTitleSink([this](const std::string& title) {
        outputWindow_->setTitle(title);
        stopButton_->setEnabled(outputView_->isRunning());
    });
    // Needs both printInfo_ and outputView_, so it stands last.
    setPageSizeFromPrintInfo();
}

YapControl::~YapControl() {
    if (sharedSlot() == this) sharedSlot() = nullptr;
}

YapControl* YapControl::existing() { return sharedSlot(); }

YapControl* YapControl::sharedInstance() {
    if (!sharedSlot()) {
        auto* c = new YapControl;
        // The slot holds a bare pointer; this reference is what keeps it valid.
        c->retain();  // kept for the process
        sharedSlot() = c;
    }
    return sharedSlot();
}

// The cast holds because the constructor alone fills printInfo_, with a PrintInfo.
PrintInfo* YapControl::printInfo() const { return static_cast<PrintInfo*>(printInfo_.get()); }

void YapControl::setPageSizeFromPrintInfo(kit::Object*) {
    PrintInfo* info = printInfo();
    // Finiteness is tested first because clamp would let NaN through. A side of 50 becomes 72,
    // 2000 becomes 1728, and an infinite one 612.
    auto clamp = [](float v) { return std::isfinite(v) ? std::clamp(v, 72.0f, 1728.0f) : 612.0f; };
    kit::Size s(clamp(info->paperSize.width), clamp(info->paperSize.height));
    // Written back so that printing uses the same size as the view.
    info->paperSize = s;
    outputView_->setFrameSize(s);
    outputView_->resize(int(s.width), int(s.height));
}

void YapControl::changeLayout(kit::Object*) {
    if (DrawPageLayout::pageLayout()->runModalForUnitsPrintInfo(2, printInfo()) == kit::PageLayout::OK)
        setPageSizeFromPrintInfo();
}

void YapControl::windowDidBecomeKey(kit::Window*) {
    if (AppTamberDesign* app = AppTamberDesign::shared()) app->setSharedPrintInfo(printInfo());
}

bool YapControl::doPrint(kit::Object*) {
    PrintInfo* info = printInfo();
    info->leftMargin = info->rightMargin = info->topMargin = info->bottomMargin = 24;
    if (AppTamberDesign* app = AppTamberDesign::shared()) app->setSharedPrintInfo(info);
    // The operation gets the address of this local, so it must outlive op; declared earlier, it is
    // destroyed later.
    OutputPrintable printed;
    printed.paper = info->paperSize;
    printed.margin = 24;
    printed.picture = outputView_->cacheWindow();
    printed.title = kit::localized("Pellum", "PS Output Window");
    kit::Ref<kit::PrintOperation> op = kit::PrintOperation::printOperationWithView(&printed);
    if (op->runOperation()) return true;
    // Cancelling also returns false, but without an alert.
    if (!op->wasCancelled())
        kit::runAlert(kit::localized("Pellum", "Print"), kit::localized("Pellum", "Cannot print:") + " " + op->error());
    return false;
}

YapDocument* YapControl::newWindow(kit::Object*) {
    kit::Ref<YapDocument> doc = YapDocument::newForController(this);
    if (!doc) return nullptr;
    windows_.push_back(doc);
    doc->orderCodeWindowFront();
    return doc.get();
}

YapDocument* YapControl::createWindow(kit::Object* sender) {
    outputWindow_->orderFront();
    return newWindow(sender);
}

YapDocument* YapControl::appOpenFile(const std::string& path) {
    kit::Ref<YapDocument> doc = YapDocument::newFromFile(path, this);
    // newFromFile has already shown the alert when it returns null.
    if (!doc) return nullptr;
    windows_.push_back(doc);
    doc->orderCodeWindowFront();
    return doc.get();
}

void YapControl::openDocument(kit::Object*) {
    kit::Ref<kit::OpenPanel> panel = kit::OpenPanel::openPanel();
    panel->setTitle(kit::localized("Pellum", "Open PostScript"));
    if (panel->runModalForDirectoryFileTypes(AppTamberDesign::libraryDirectory(false), {"ps", "eps", ""}) !=
        kit::PanelOKButton)
        return;
    appOpenFile(panel->filename());
}

bool YapControl::reviewUnsaved() {
    // Closing a window makes codeWindowClosed erase from windows_, which would break a loop over
    // it; the copy also keeps the documents alive. The newest window is asked first, and windows
    // closed before a refusal stay closed.
    std::vector<kit::Ref<YapDocument>> copy = windows_;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        if (!(*it)->isEdited()) continue;
        if (!(*it)->window()->close()) return false;
    }
    return true;
}

// closed_ holds just the last closed document: when A closes it holds A, and when B closes A is
// let go and B held. The keep reference comes before clear(), since closed_ may hold the last
// reference to this very document. A document that never got into windows_ may be passed too; the
// erase then finds nothing.
void YapControl::codeWindowClosed(YapDocument* document) {
    // A window may call this while it closes: it is let go at the next close, not now.
    kit::Ref<YapDocument> keep(document);
    closed_.clear();
    closed_.push_back(keep);
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [document](const kit::Ref<YapDocument>& d) { return d.get() == document; }),
                   windows_.end());
}

}  // namespace pellum
