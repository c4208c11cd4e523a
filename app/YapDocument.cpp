/*
 * Edits PostScript code in a window of its own and passes it on: to a file, to the controller's
 * output view to be run, or through the pasteboard into the front drawing document. name_ and
 * directory_ give the title and the save path, and edited_ decides whether closing or replacing
 * the text asks first. Loading and saving change these three only after the file operation has
 * succeeded. On closing, windowShouldClose may refuse; after that windowWillClose hands the
 * document to the controller, which keeps it alive until the window is done.
 */
#include "app/YapDocument.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "app/AppTamberDesign.h"
#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "app/MainMenu.h"
#include "app/TextPrintable.h"
#include "app/YapControl.h"
#include "app/YapOutput.h"
#include "canvas/GraphicView.h"
#include "panels/Info.h"
#include "panels/TextFinder.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Beep.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/SavePanel.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(YapDocument, kit::Object, 0)

namespace {

// Shared by all code windows and never lowered when one closes, so numbers are not used again
// until resetCounters.
int unique = 0;
float cascadeX = 453, cascadeY = 1;
// 16 shifted left by 20 is 16777216 bytes, the limit given to readFile.
constexpr std::size_t kMaxCodeFile = std::size_t(16) << 20;

std::string untitled() { return kit::localized("Pellum", "PS untitled"); }

// UTF-8 as it stands; other bytes as Latin-1.
std::string textOfBytes(const kit::Bytes& b) {
    QByteArray raw(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
    QString s = QString::fromUtf8(raw);
    // Invalid UTF-8 decodes to replacement characters, so encoding it again gives other bytes. A
    // lone byte E9 comes back as EF BF BD, differs, and is then read as Latin-1 "é".
    if (s.toUtf8() != raw) s = QString::fromLatin1(raw);
    return s.toStdString();
}

// The code text: a file dropped on it goes to its code window.
class PSText : public QPlainTextEdit {
public:
    explicit PSText(YapDocument* owner) : owner_(owner) { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->mimeData()->hasUrls()) e->acceptProposedAction();
        else QPlainTextEdit::dragEnterEvent(e);
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (e->mimeData()->hasUrls()) e->acceptProposedAction();
        else QPlainTextEdit::dragMoveEvent(e);
    }
    void dropEvent(QDropEvent* e) override {
        // Drops without URLs, such as dragged text, keep the editor's usual handling.
        if (!e->mimeData()->hasUrls()) return QPlainTextEdit::dropEvent(e);
        e->acceptProposedAction();
        // Stops at the first file that dropFile answers with true, which includes the user's
        // refusal to give up the edited text. A file that cannot be read is reported and the next
        // one is tried.
        for (const QUrl& u : e->mimeData()->urls())
            if (u.isLocalFile() && owner_->dropFile(u.toLocalFile().toStdString())) break;
    }

private:
    // Not owned: the document owns the window this text sits in, so a reference here would make a
    // cycle.
    YapDocument* owner_;
};

}  // namespace

YapDocument::YapDocument() = default;
YapDocument::~YapDocument() = default;

// Must repeat the start values given at the definitions above.
void YapDocument::resetCounters() {
    unique = 0;
    cascadeX = 453;
    cascadeY = 1;
}

kit::Ref<YapDocument> YapDocument::newForController(YapControl* controller) {
    auto doc = kit::make<YapDocument>();
    doc->controller_ = controller;
    auto* contents = new QWidget;
    auto* column = new QVBoxLayout(contents);
    column->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    // The connections and window actions below capture this bare pointer. They live in the window,
    // which the document owns; a counted reference there would keep both alive for good.
    YapDocument* d = doc.get();
    // The title serves twice: translated as the button's text, and untranslated as its object
    // name, which stays the same in every language.
    auto button = [&row, d](const char* title, void (YapDocument::*action)(kit::Object*)) {
        auto* b = new QPushButton(QString::fromStdString(kit::localized("Pellum", title)));
        b->setObjectName(QString::fromLatin1(title));
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, [d, action] { (d->*action)(nullptr); });
        row->addWidget(b);
    };
    button("Run", &YapDocument::execute);
    button("Header", &YapDocument::emitHeader);
    button("Make Graphic", &YapDocument::makeGraphic);
    button("Open...", &YapDocument::openPS);
    auto* save = new QPushButton(QString::fromStdString(kit::localized("Pellum", "Save")));
    save->setObjectName(QStringLiteral("Save"));
    // savePS returns bool and does not fit the void member pointer that button() takes, so this
    // one is connected by hand.
    QObject::connect(save, &QPushButton::clicked, [d] { d->savePS(); });
    row->addWidget(save);
    row->addStretch();
    column->addLayout(row);
    doc->text_ = new PSText(d);
    doc->text_->setFont(QFont(QStringLiteral("Monospace")));
    doc->text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(doc->text_, 1);
    // Placed in the cascade, from the right of the screen leftwards.
    kit::Size size(520, 420);
    float screenWidth = 1600;
    if (QScreen* s = QGuiApplication::primaryScreen()) screenWidth = float(s->geometry().width());
    if (screenWidth - size.width < cascadeX) cascadeX = 453;
    if (cascadeY < 0) cascadeY = 1;
    doc->window_ = kit::make<kit::Window>(kit::Rect(cascadeX, cascadeY, size.width, size.height), std::string());
    // On a screen 1600 wide the windows start at x 453, 448, 443 and so on.
    cascadeX -= 5;
    contents->setParent(doc->window_->widget());
    contents->resize(int(size.width), int(size.height));
    contents->show();
    doc->window_->setDelegate(d);
    doc->window_->registerAction("savePS:", [d](kit::Object* s) { d->savePS(s); });
    doc->window_->registerAction("savePSAs:", [d](kit::Object* s) { d->savePSAs(s); });
    doc->window_->registerAction("execute:", [d](kit::Object* s) { d->execute(s); });
    doc->window_->registerAction("pasteIn:", [d](kit::Object* s) { d->pasteIn(s); });
    doc->window_->registerAction("printDocument:", [d](kit::Object* s) { d->doPrint(s); });
    doc->window_->registerAction("orderFrontFindPanel:", [d](kit::Object* s) { d->findPanel(s); });
    doc->window_->registerAction("findNext:", [d](kit::Object* s) { d->findNext(s); });
    doc->window_->registerAction("findPrevious:", [d](kit::Object* s) { d->findPrevious(s); });
    doc->window_->registerAction("enterSelection:", [d](kit::Object* s) { d->enterSelection(s); });
    doc->window_->registerAction("jumpToSelection:", [d](kit::Object* s) { d->jumpToSelection(s); });
    MainMenu::installInWindow(doc->window_.get());
    contents->move(0, doc->window_->menuBarHeight());  // below the menu bar
    ++unique;
    doc->name_ = untitled() + " " + std::to_string(unique);
    const std::string none;
    // A null name and an empty folder change neither value; the call just puts the name made above
    // into the title.
    doc->setNameAndDirectory(nullptr, &none);
    // Connected last, so that nothing done while building the window marks the document as edited.
    QObject::connect(doc->text_, &QPlainTextEdit::textChanged, [d] { d->setEdited(true); });
    return doc;
}

// The window is built before the file is read. When reading fails it is closed again through
// closeNow, which asks nothing, and the caller gets null after the alert. On success the caller
// must keep the reference and bring the window to the front.
kit::Ref<YapDocument> YapDocument::newFromFile(const std::string& path, YapControl* controller) {
    kit::Ref<YapDocument> doc = newForController(controller);
    if (!doc->loadTextFromFile(path)) {
        doc->closeNow();
        kit::runAlert(kit::localized("Pellum", "User Code"), kit::localized("tamberLib", "Can't open file."),
                      kit::localized("tamberLib", "OK"));
        return nullptr;
    }
    return doc;
}

std::string YapDocument::filename() const {
    if (directory_.empty()) return name_;
    return directory_ + "/" + name_;
}

// Null or empty arguments mean "keep what is there", and a folder that does not start with "/" is
// ignored too. The result is always true.
bool YapDocument::setNameAndDirectory(const std::string* name, const std::string* folder) {
    if (name && !name->empty()) name_ = *name;
    else if (name_.empty()) name_ = untitled() + std::to_string(++unique);
    if (folder && !folder->empty() && (*folder)[0] == '/') directory_ = *folder;
    if (window_) {
        window_->setTitle(directory_.empty() ? name_ : filename());
        if (QWidget* w = window_->widget()) {
            // Qt shows its mark for unsaved changes at "[*]" and needs that placeholder for
            // setWindowModified to work. The kit title must be set first, as it is read back here.
            w->setWindowTitle(QString::fromStdString(window_->title()) + QStringLiteral("[*]"));
            w->setWindowModified(edited_);
        }
    }
    return true;
}

void YapDocument::setEdited(bool flag) {
    edited_ = flag;
    if (window_ && window_->widget()) window_->widget()->setWindowModified(flag);
}

std::string YapDocument::text() const { return text_ ? text_->toPlainText().toStdString() : std::string(); }

// Setting the text fires textChanged and so marks the document as edited, unless the caller blocks
// the signal as loadTextFromFile does.
void YapDocument::setText(const std::string& t) {
    if (text_) text_->setPlainText(QString::fromStdString(t));
}

void YapDocument::orderCodeWindowFront(kit::Object*) {
    window_->makeKeyAndOrderFront();
    if (text_) text_->setFocus();
}

bool YapDocument::loadTextFromFile(const std::string& path) {
    std::string t;
    try {
        // The whole file is read and decoded before anything in the document changes.
        t = textOfBytes(kit::readFile(path, kMaxCodeFile));
    } catch (const kit::FileError& e) {
        std::fprintf(stderr, "Pellum: %s\n", e.what());
        return false;  // the text and the name stay as they were
    }
    {
        // Keeps textChanged from marking freshly loaded text as edited.
        QSignalBlocker block(text_);
        setText(t);
    }
    const std::string base = kit::baseOf(path), folder = kit::folderOf(path);
    setNameAndDirectory(&base, &folder);
    setEdited(false);
    return true;
}

bool YapDocument::saveDocument(const std::string& path) {
    try {
        std::string t = text();
        // The text is written as UTF-8, also when it was read as Latin-1: "é" goes from byte E9 to
        // C3 A9.
        kit::writeFileAtomically(path, kit::Bytes(t.begin(), t.end()));
    } catch (const kit::FileError& e) {
        std::fprintf(stderr, "Pellum: %s\n", e.what());
        kit::runAlert(std::string(), kit::localized("tamberLib", "Can't save file."), kit::localized("tamberLib", "OK"));
        return false;
    }
    const std::string base = kit::baseOf(path), folder = kit::folderOf(path);
    setNameAndDirectory(&base, &folder);
    setEdited(false);
    return true;
}

bool YapDocument::savePS(kit::Object* sender) {
    // rfind at position 0 tests for a prefix, so "PS untitled 3" leads to the save panel even if
    // it has a folder. Other names with a folder are written straight to their path.
    if (!name_.empty() && name_.rfind(untitled(), 0) != 0 && !directory_.empty()) return saveDocument(filename());
    return savePSAs(sender);
}

bool YapDocument::savePSAs(kit::Object*) {
    kit::Ref<kit::SavePanel> panel = kit::SavePanel::savePanel();
    panel->setTitle(kit::localized("Pellum", "Save Postscript"));
    // False on cancel matters to askToSave, which passes it on and so stops the closing or loading
    // that asked.
    if (panel->runModalForDirectoryFile(directory_, {}) != kit::PanelOKButton || panel->filename().empty())
        return false;
    return saveDocument(panel->filename());
}

void YapDocument::openPS(kit::Object*) {
    kit::Ref<kit::OpenPanel> panel = kit::OpenPanel::openPanel();
    panel->setTitle(kit::localized("Pellum", "Open PostScript"));
    if (panel->runModalForDirectoryFileTypes(directory_, {"ps", "eps", ""}) != kit::PanelOKButton) return;
    // Asked after the file is chosen, so cancelling the open panel never brings up the question
    // about saving.
    if (edited_ && !askToSave()) return;
    if (!loadTextFromFile(panel->filename()))
        kit::runAlert(std::string(), kit::localized("tamberLib", "Can't open file."), kit::localized("tamberLib", "OK"));
}

bool YapDocument::dropFile(const std::string& path) {
    if (edited_ && !askToSave()) return true;  // the drop was answered
    if (!loadTextFromFile(path)) {
        kit::runAlert(std::string(), kit::localized("tamberLib", "Can't open file."), kit::localized("tamberLib", "OK"));
        return false;
    }
    orderCodeWindowFront();
    return true;
}

void YapDocument::execute(kit::Object*) {
    if (!controller_) return;
    controller_->outputWindow()->orderFront();
    // Runs the text as it stands in the editor, saved or not.
    controller_->outputView()->executePostScriptData(text());
    if (text_) text_->setFocus();
}

YapDocument::HeaderCheck YapDocument::checkHeader(std::string_view code) {
    // Ten characters are needed: one that is skipped and nine that are compared. In
    // "%!PS-Adobe-2.0" the nine from index 1 are "!PS-Adobe".
    if (code.size() <= 9) return HeaderCheck::TooShort;
    return code.substr(1, 9) == "!PS-Adobe" ? HeaderCheck::Conforming : HeaderCheck::NotConforming;
}

// Answers whether makeGraphic may go on. Text that is too short is refused without an alert; for
// other text without the header the user decides, and "Insert Header" adds it before true is
// returned.
bool YapDocument::hasHeader() {
    const std::string t = text();
    switch (checkHeader(t)) {
        case HeaderCheck::TooShort: return false;
        case HeaderCheck::Conforming: return true;
        case HeaderCheck::NotConforming: break;
    }
    int answer = kit::runAlert(
        kit::localized("Pellum", "User Generated Graphic"),
        kit::localized("Pellum", "Code does not look conforming. To add a bounding box, click and drag out a rectangle "
                                 "around your graphic, then click on 'Header' button"),
        kit::localized("tamberLib", "OK"), kit::localized("Pellum", "Try Anyway"), kit::localized("Pellum", "Insert Header"));
    if (answer == kit::AlertDefaultReturn) return false;
    if (answer == kit::AlertOtherReturn) emitHeader();
    return true;
}

// The date must bring its own newline, as "%%For" follows it directly. Corners are added up first
// and then cut towards zero: origin (10.5, 20) with size (100.7, 50) gives "10 20 111 70", not 110
// for the right side.
std::string YapDocument::emitHeaderToDateBbox(const std::string& title, const std::string& date, kit::Rect r,
                                              const std::string& user) {
    auto i = [](float v) { return std::to_string(static_cast<long long>(std::trunc(double(v)))); };
    return "%!PS-Adobe-2.0 EPSF-2.0\n%%Title: " + title + "\n%%Creator: Pellum\n%%CreationDate: " + date +
           "%%For: " + user + "\n%%DocumentFonts: (atend)\n%%Pages: 0 1\n%%BoundingBox: " + i(r.origin.x) + " " +
           i(r.origin.y) + " " + i(r.origin.x + r.size.width) + " " + i(r.origin.y + r.size.height) +
           "\n%%EndComments\n%%EndProlog\n\n";
}

void YapDocument::emitHeader(kit::Object*) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64];
    std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y\n", &local);  // as asctime writes it
    kit::Rect box = controller_ ? controller_->outputView()->copyRect() : kit::Rect();
    std::string header = emitHeaderToDateBbox(name_, date, box, Info::loginName());
    // Inserting through a cursor can be undone, whereas setText would clear the undo history. It
    // also fires textChanged, so the document counts as edited.
    QTextCursor c(text_->document());
    c.movePosition(QTextCursor::Start);
    c.insertText(QString::fromStdString(header));
    text_->setFocus();
}

void YapDocument::copyToPS(kit::Object*) {
    const std::string t = text();
    if (t.empty()) return;
    // The PostScript copy is cut down to 7 bits. toLatin1 turns characters outside Latin-1 into
    // "?", and the loop does the same to the rest above 127, such as "é" at 233. The plain string
    // below keeps the full text.
    std::string ascii = QString::fromStdString(t).toLatin1().toStdString();
    for (char& ch : ascii)
        if (static_cast<unsigned char>(ch) > 127) ch = '?';
    kit::Pasteboard* pb = kit::Pasteboard::general();
    pb->declareTypesOwner({kit::PostScriptPboardType, kit::StringPboardType}, nullptr);
    pb->setDataForType(kit::Bytes(ascii.begin(), ascii.end()), kit::PostScriptPboardType);
    pb->setStringForType(t, kit::StringPboardType);
}

void YapDocument::makeGraphic(kit::Object*) {
    if (!hasHeader()) {
        text_->setFocus();
        return;
    }
    // The pasteboard carries the code to the canvas, so its former contents are replaced. With no
    // drawing document open, the code simply stays there for a later paste.
    copyToPS();
    DocumentVellix* doc = FileOpening::topDocument();
    if (!doc || !doc->canvas()) return;
    doc->window()->makeKeyAndOrderFront();
    doc->canvas()->paste(doc);
    doc->setCurrentGraphic(nullptr);
}

void YapDocument::pasteIn(kit::Object*) {
    kit::Pasteboard* pb = kit::Pasteboard::general();
    // PostScript data is preferred to plain text. Latin-1 maps each byte to one character, so no
    // byte is lost; without such data the editor's own paste is used.
    if (std::optional<kit::Bytes> ps = pb->dataForType(kit::PostScriptPboardType)) {
        QByteArray raw(reinterpret_cast<const char*>(ps->data()), qsizetype(ps->size()));
        text_->insertPlainText(QString::fromLatin1(raw));
    } else {
        text_->paste();
    }
    orderCodeWindowFront();
}

PrintInfo* YapDocument::codePrintInfo() {
    // One object for all code windows, made at the first print, so a paper size set on it holds
    // for each of them.
    static kit::Ref<PrintInfo> info = [] {
        AppTamberDesign* app = AppTamberDesign::shared();
        kit::Ref<PrintInfo> made = app ? app->defaultPrintInfo() : kit::make<PrintInfo>();
        made->leftMargin = made->rightMargin = made->topMargin = made->bottomMargin = 24;
        return made;
    }();
    return info.get();
}

bool YapDocument::doPrint(kit::Object*) {
    PrintInfo* info = codePrintInfo();
    if (AppTamberDesign* app = AppTamberDesign::shared()) app->setSharedPrintInfo(info);
    TextPrintable printed;
    printed.paper = info->paperSize;
    printed.margin = info->leftMargin;
    printed.title = name_;
    // Courier is 0.6 of its size wide.
    const float column = TextPrintable::fontSize * 0.6f;
    // Size 10 gives columns 6 points wide; paper 612 wide with margins of 24 leaves 564, which is
    // 94 characters. The lower bound of 1 keeps very narrow paper from giving zero or a negative
    // number, which could not be converted to size_t.
    printed.lines = TextPrintable::linesOf(text(), std::size_t(std::max(1.0f, (info->paperSize.width - 2 * printed.margin) / column)));
    kit::Ref<kit::PrintOperation> op = kit::PrintOperation::printOperationWithView(&printed);
    if (op->runOperation()) return true;
    if (!op->wasCancelled())
        kit::runAlert(kit::localized("Pellum", "Print"), kit::localized("Pellum", "Cannot print:") + " " + op->error());
    return false;
}

void YapDocument::findPanel(kit::Object* sender) {
    TextFinder::sharedInstance()->orderFrontFindPanel(sender);
    if (text_) text_->setFocus();
}

void YapDocument::findNext(kit::Object* sender) { TextFinder::sharedInstance()->findNext(sender); }

void YapDocument::findPrevious(kit::Object* sender) { TextFinder::sharedInstance()->findPrevious(sender); }

void YapDocument::enterSelection(kit::Object*) {
    const QString selected = text_ ? text_->textCursor().selectedText() : QString();
    // With nothing selected the finder keeps its former string.
    if (selected.isEmpty()) return kit::beep();
    // A selection across lines holds paragraph separators where the text has newlines.
    TextFinder::sharedInstance()->setFindString(QString(selected).replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

void YapDocument::jumpToSelection(kit::Object*) {
    if (text_) text_->ensureCursorVisible();
}

// True means the caller may drop the text: it was saved, or the user chose not to save. Cancel, an
// alert that failed, and a save that failed or was cancelled give false.
bool YapDocument::askToSave() {
    std::string format = kit::localized("Pellum", "Save changes to %@?");
    std::string message = format;
    if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, name_);
    int answer = kit::runAlert(kit::localized("Pellum", "User Code"), message, kit::localized("tamberLib", "Save"),
                               kit::localized("tamberLib", "Don't Save"), kit::localized("tamberLib", "Cancel"));
    if (answer == kit::AlertOtherReturn || answer == kit::AlertErrorReturn) return false;
    if (answer == kit::AlertDefaultReturn) return savePS();
    return true;
}

bool YapDocument::windowShouldClose(kit::Window*) {
    // closeNow sets closed_ before it closes the window, and this lets it through without a
    // question.
    if (closed_) return true;
    return !edited_ || askToSave();
}

void YapDocument::windowWillClose(kit::Window*) {
    if (closed_) return;
    // Set before the controller is told, so that a second notice does nothing.
    closed_ = true;
    // The window is still closing: the controller keeps this object (which owns it) a while.
    if (controller_) controller_->codeWindowClosed(this);
}

void YapDocument::closeNow() {
    // Must come before close(): windowShouldClose then agrees at once and windowWillClose returns
    // early, leaving the one call to the controller to this method.
    closed_ = true;
    if (window_) window_->close();
    kit::Ref<YapDocument> keep(this);
    if (controller_) controller_->codeWindowClosed(this);
}

}  // namespace pellum
