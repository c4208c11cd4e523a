/*
 * Runs a document from its creation to its closing: it builds the window around a page view, names
 * the document, keeps the edited mark current, saves through an installed handler and asks before
 * changes are lost. newDocument sets up zone, print settings, view and window in that order and
 * enters the document in the open list, whose reference keeps it alive. The page's changes come in
 * through the ChangeManager base, whose notifications refresh the mark. Closing moves the
 * reference to a second list, which the next newDocument or releaseAllDocuments empties.
 */
#include "app/DocumentTamberDesign.h"

#include "canvas/GraphicViewVellix.h"
#include "canvas/RulerView.h"
#include "canvas/ZoomScrollerAccessory.h"

#include "app/DrawSpellText.h"
#include "canvas/changes/CreateGraphicsChange.h"
#include "model/DateText.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/MainMenu.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/MenuItem.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(DocumentTamberDesign, ChangeManager, 0)

namespace {

// The number last used in an untitled name, shared by all documents. It is raised before use, so
// the first name carries 1.
int untitledCounter = 0;
// The step of the window cascade that the next new window takes, from 0 to 4.
int placementCounter = 0;

// Documents live until their window closes.
std::vector<kit::Ref<DocumentTamberDesign>>& openDocuments() {
    static std::vector<kit::Ref<DocumentTamberDesign>> list;
    return list;
}

// Closed documents wait here until no call of their window is under way.
std::vector<kit::Ref<DocumentTamberDesign>>& closedDocuments() {
    static std::vector<kit::Ref<DocumentTamberDesign>> list;
    return list;
}

// One handler serves all documents. It is returned by reference so that setSaveHandler can assign
// it and save can call it; until then it is empty.
DocumentTamberDesign::SaveHandler& saveHandler() {
    static DocumentTamberDesign::SaveHandler handler;
    return handler;
}

// Keeps only the size of the available area and puts its origin at 0, 0. Without a screen it
// assumes 1024 by 768, so window placement still has numbers to work with.
kit::Rect screenFrame() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return kit::Rect(0, 0, 1024, 768);
    QRect g = s->availableGeometry();
    return kit::Rect(0, 0, g.width(), g.height());
}

}  // namespace

DocumentTamberDesign::DocumentTamberDesign() {
    // Starting or ending an edit on a page changes its window's cursor.
    static const bool hooked = [] {
        // The static initializer runs once, so the first document installs a hook that serves the
        // views of all documents. The hook finds its document through the window's delegate; a
        // view without a window, or with another kind of delegate, is passed over.
        GraphicViewTamberDesign::editingChangedHook() = [](GraphicViewTamberDesign* view) {
            kit::Window* w = view->window();
            if (auto* doc = w ? dynamic_cast<DocumentTamberDesign*>(w->delegate()) : nullptr) doc->resetCursor();
        };
        return true;
    }();
    (void)hooked;
}

DocumentTamberDesign::~DocumentTamberDesign() {
    // Runs here too for a document that never went through closeDocument, such as one from
    // newNoWindow. The zone is handed back only afterwards.
    reset();
    if (zone_) reuseZone(zone_);
}

// ---- Zones -------------------------------------------------------------------------------------

kit::Ref<kit::Zone> DocumentTamberDesign::newZone() {
    if (kit::Ref<kit::Zone> z = kit::Zone::takeFreeZone()) {
        z->setName("Reused");
        return z;
    }
    return kit::Zone::create();
}

void DocumentTamberDesign::reuseZone(kit::Ref<kit::Zone> zone) {
    if (!zone) return;
    // The bare pointer is taken before the reference is moved away, because the name can be set
    // only after recycling: it contains the number that recycle returns.
    kit::Zone* z = zone.get();
    std::size_t n = kit::Zone::recycle(std::move(zone));
    z->setName("Doc_Unused_" + std::to_string(n));
}

// ---- Construction ----------------------------------------------------------------------------

kit::Ref<DocumentTamberDesign> DocumentTamberDesign::newDocument() {
    kit::Ref<DocumentTamberDesign> doc = kit::make<DocumentTamberDesign>();
    // Destroying a closed document hands its zone to reuseZone, so clearing the list before
    // newZone lets the new document pick up such a zone.
    closedDocuments().clear();
    doc->zone_ = newZone();
    // Must come before initThings, which reads the paper size from printInfo_ and sets its
    // margins.
    doc->getPI();
    doc->initThings();
    doc->finishInitializing();
    return doc;
}

// Makes a document without view or window and does not enter it in the open list, so the caller's
// reference has to keep it alive. Methods that can run on such a document test window_, view_ or
// scrollView_ first.
kit::Ref<DocumentTamberDesign> DocumentTamberDesign::newNoWindow() {
    kit::Ref<DocumentTamberDesign> doc = kit::make<DocumentTamberDesign>();
    doc->zone_ = newZone();
    doc->getPI();
    return doc;
}

void DocumentTamberDesign::getPI() {
    AppTamberDesign* app = AppTamberDesign::shared();
    printInfo_ = app ? app->defaultPrintInfo() : kit::make<PrintInfo>();
}

kit::Ref<GraphicViewTamberDesign> DocumentTamberDesign::makeView(const kit::Rect& frame) {
    return kit::make<GraphicViewTamberDesign>(frame);
}

void DocumentTamberDesign::initThings() {
    registerForServicesMenu();
    // With no margins the page view covers the whole sheet: paper of 612 by 792 gives a frame of
    // the same size.
    printInfo_->leftMargin = printInfo_->rightMargin = printInfo_->topMargin = printInfo_->bottomMargin = 0;
    kit::Rect frame(0, 0, printInfo_->paperSize.width, printInfo_->paperSize.height);
    view_ = makeView(frame);
    view_->setChangeManager(this);
    createWindowForViewRect(view_.get(), nullptr);
    window_->setDelegate(this);
    // This reference keeps the document alive after the caller of newDocument drops its own;
    // closeDocument takes it out again.
    openDocuments().push_back(kit::Ref<DocumentTamberDesign>(this));
}

void DocumentTamberDesign::finishInitializing() {
    // Two nulls ask for the defaults, an untitled name and the default folder. The window exists
    // by now, so it receives its title too.
    setNameAndDirectory(nullptr, nullptr);
    // hideRuler is a toggle: while no vertical ruler shows it turns both rulers on, and it resets
    // the scrollers itself when something changed.
    if (AppTamberDesign::startWithRulers()) hideRuler(this);
    else resetScrollers();
    view_->displayAnyway();
}

kit::Size DocumentTamberDesign::getContentSizeForViewScrollView(GraphicViewTamberDesign* view, TiledScrollView* scrollView) {
    kit::Rect f = view->hostView()->frame();
    // Rounds up so that a fractional page is not cut: 595.3 by 841.9 becomes 596 by 842. With a
    // scroll view at hand the result also makes room for its rulers.
    kit::Size content{std::ceil(f.size.width), std::ceil(f.size.height)};
    return scrollView ? scrollView->frameSizeForContentSizeWithRulers(content)
                      : TiledScrollView::frameSizeForContentSize(content);
}

// The pointers own nothing. Closing a document changes the list behind them, so a caller that
// closes documents while walking the result should hold references.
std::vector<DocumentTamberDesign*> DocumentTamberDesign::allDocuments() {
    std::vector<DocumentTamberDesign*> out;
    for (auto& d : openDocuments()) out.push_back(d.get());
    return out;
}

TiledScrollView::AccessoryFactory DocumentTamberDesign::zoomClass() const { return &ZoomScrollerAccessory::newForView; }

ZoomAccessory* DocumentTamberDesign::zoomAccessory() {
    ZoomScrollerAccessory* a = scrollView_ ? scrollView_->zoomAccessory() : nullptr;
    // An accessory that does not show the graphic's name is reported as none, so callers must
    // expect null even when the window has a zoom control.
    return a && a->showsGraphicName() ? a : nullptr;
}

void DocumentTamberDesign::hideRuler(kit::Object* sender) {
    (void)sender;
    if (!scrollView_) return;
    bool changed;
    // The vertical ruler alone decides the direction and both rulers follow it, so a window
    // showing just one ends up with both or neither. The |= evaluates both calls, where || could
    // skip the second.
    if (scrollView_->verticalRulerIsVisible()) {
        changed = scrollView_->showRulerIsHorizontal(false, true);
        changed |= scrollView_->showRulerIsHorizontal(false, false);
    } else {
        changed = scrollView_->showRulerIsHorizontal(true, false);
        changed |= scrollView_->showRulerIsHorizontal(true, true);
    }
    if (changed) {
        scrollView_->adjustSizes();
        resetScrollers();
        if (view_ && view_->hasGuides()) view_->cleanUpDirt();
    }
    // Mouse-moved events are asked for only while a ruler is visible.
    if (window_) window_->setAcceptsMouseMovedEvents(scrollView_->eitherRulerIsVisible());
}

kit::Window* DocumentTamberDesign::createWindowForViewRect(GraphicViewTamberDesign* view, const kit::Rect* rect) {
    kit::Rect screen = screenFrame();
    kit::Rect content;
    // A given rectangle is used as it is: it is not fitted to the screen and does not advance the
    // cascade.
    if (rect) {
        content = *rect;
    } else {
        kit::Size size = getContentSizeForViewScrollView(view);
        // The page fits the screen, or the window shows as much of it as fits.
        size.width = std::min(size.width, screen.size.width - 88);
        size.height = std::min(size.height, screen.size.height - 60);
        // With no layouts in the application the cascade starts over at its first place.
        if (AppTamberDesign* app = AppTamberDesign::shared(); app && app->layoutCount() == 0) placementCounter = 0;
        // Each new window moves 20 left and 3 down. On a 1024 by 768 screen, content of 612 by 708
        // starts at x 412, y 38, then 392, 35, and so on to 332, 26 for k = 4, after which k
        // returns to 0.
        int k = placementCounter;
        content = kit::Rect(screen.size.width - size.width - 20 * k,
                            std::floor(screen.size.height - size.height - 22) - 3 * k, size.width, size.height);
        placementCounter = k > 3 ? 0 : k + 1;
    }
    window_ = kit::make<kit::Window>(content, "");
    scrollView_ = kit::make<TiledScrollView>(kit::Rect(0, 0, content.size.width, content.size.height));
    scrollView_->setRulerClass(&RulerView::newRuler);
    scrollView_->setRulerOrigin(2);
    scrollView_->setRulerWidths(RulerView::width(), RulerView::width());
    scrollView_->addZoomAccessoryOfClass(zoomClass());
    scrollView_->setDocumentView(view->hostView());
    // The zoom control needs telling only when the view comes with a scale other than 1.
    if (view->zoom() != 1.0f) scrollView_->synchPopupToZoom(view->zoom());
    window_->setContentView(scrollView_.get());
    scrollView_->tile();
    window_->makeFirstResponder(view->hostView());
    registerWindowActions();
    return window_.get();
}

void DocumentTamberDesign::registerWindowActions() {
    kit::Window* w = window_.get();
    // The menu bar carries the key equivalents (Ctrl for Command).
    MainMenu::installInWindow(w);
    // These actions hold a bare this. A document closed from within one of them survives the call
    // because closeDocument parks it in closedDocuments.
    w->registerAction("close:", [this](kit::Object* s) { close(s); });
    w->registerAction("performClose:", [this](kit::Object* s) { close(s); });
    w->registerAction("save:", [this](kit::Object* s) { save(s); });
    // A text being edited is put back first, so that its edit is a step of its own.
    auto endEditing = [this] {
        if (view_ && view_->isEditing()) clearEditor();
    };
    w->registerAction("undoChange:", [this, endEditing](kit::Object*) { endEditing(); undoChange(); });
    w->registerAction("redoChange:", [this, endEditing](kit::Object*) { endEditing(); redoChange(); });
    w->registerAction("undoOrRedoChange:", [this, endEditing](kit::Object*) { endEditing(); undoOrRedoChange(); });
    w->registerAction("insertDate:", [this](kit::Object* s) { insertDate(s); });
    w->registerAction("hideRuler:", [this](kit::Object* s) { hideRuler(s); });
}

// ---- Text editing --------------------------------------------------------------------------------

kit::TextView* DocumentTamberDesign::windowWillReturnFieldEditorToObject(kit::Window* window, kit::Object* client) {
    (void)window;
    // Text graphics, and requests without a client, share the rich editor; other graphics get the
    // plain one. The order matters where a text graphic also casts to Graphic, as it would
    // otherwise lose its styles. Each editor is made at first use and then kept for the document.
    if (!client || kit::cast<TextGraphic>(client)) {
        if (!richEditor_) richEditor_ = kit::make<DrawSpellText>(kit::Rect());
        return richEditor_.get();
    }
    if (kit::cast<Graphic>(client)) {
        if (!plainEditor_) {
            plainEditor_ = kit::make<DrawSpellText>(kit::Rect());
            plainEditor_->richText = false;
        }
        return plainEditor_.get();
    }
    return nullptr;
}

void DocumentTamberDesign::clearEditor() {
    kit::TextView::endEditingFor(window_.get(), nullptr);
    // Gives the keyboard back to the page once the edit has ended.
    if (window_ && view_) window_->makeFirstResponder(view_->hostView());
}

void DocumentTamberDesign::insertDate(kit::Object* sender) {
    (void)sender;
    if (!view_) return;
    clearEditor();
    kit::Rect b = view_->bounds();
    auto date = kit::make<DateText>();
    kit::Ref<kit::Font> font = AppServices::shared().currentFont();
    // Places the date in the upper right corner, with y running upward: on a 612 by 792 page the
    // frame starts at 388, 744 and leaves 24 free to the right and above.
    date->initFrameInFont({b.size.width - 224, b.size.height - 48, 200, 24}, view_.get(), font.get());
    view_->deselectAll(view_.get());
    kit::Ref<CreateGraphicsChange> change = CreateGraphicsChange::make(view_.get(), date.get());
    {
        // The insertion has to happen between the bracket's start and end so that it belongs to
        // the change and can be undone as one step.
        ChangeBracket bracket(change.get());
        view_->insertGraphic(date.get());
        bracket.end();
    }
    view_->updateInspector();
}

// ---- Names ---------------------------------------------------------------------------------------

std::string DocumentTamberDesign::untitledName() { return kit::localized("tamberLib", "Untitled"); }

void DocumentTamberDesign::resetUntitledCounter() { untitledCounter = 0; }

bool DocumentTamberDesign::setNameAndDirectory(const std::string* name, const std::string* directory) {
    // Null and empty mean the same for both arguments: keep what is there, or fill in a default if
    // there is nothing. A call with only a name therefore leaves the folder alone.
    const bool givenName = name && !name->empty();
    if (givenName || name_.empty()) {
        std::string n;
        // The counter moves only when a numbered name is really made, giving "Untitled_1." plus
        // the suffix, then "Untitled_2."; a given name or a plain title does not use up a number.
        if (givenName) n = *name;
        else if (wantsPlainTitle()) n = untitledName();
        else n = untitledName() + "_" + std::to_string(++untitledCounter) + "." + fileSuffix();
        if (n != name_) name_ = n;
    }
    const bool givenFolder = directory && !directory->empty();
    if (givenFolder || directory_.empty()) {
        std::string d;
        if (givenFolder) d = *directory;
        else {
            // The folder comes from the stored default, then from the application's current
            // folder, and without an application from the process's working directory.
            d = TBGetDefaultStringValue("DefaultSavePath");
            if (d.empty()) {
                AppTamberDesign* app = AppTamberDesign::shared();
                d = app ? app->currentDirectory() : std::filesystem::current_path().string();
            }
        }
        if (d != directory_) directory_ = d;
    }
    // The title is set before showEditedMark, which builds the widget's title from it.
    if (window_) window_->setTitleWithRepresentedFilename(filename());
    if (zone_) zone_->setName(filename());
    showEditedMark();
    return true;
}

bool DocumentTamberDesign::setName(const std::string* path) {
    if (!path) return false;
    std::filesystem::path p(*path);
    std::string last = p.filename().string();
    // "/tmp/Letter.pellum" splits into "Letter.pellum" and "/tmp". A bare "Letter.pellum" has an
    // empty parent, which setNameAndDirectory takes as no folder given, so the present one stays.
    if (!last.empty()) {
        std::string folder = p.parent_path().string();
        return setNameAndDirectory(&last, &folder);
    }
    return setNameAndDirectory(path, nullptr);
}

std::string DocumentTamberDesign::filename() {
    // Names a document on demand. The call back from setNameAndDirectory into filename() does not
    // loop, because name and folder are filled in by then.
    if (name_.empty() && directory_.empty()) setNameAndDirectory(nullptr, nullptr);
    if (name_.empty()) return {};
    return (std::filesystem::path(directory_) / name_).string();
}

bool DocumentTamberDesign::isSameAs(const std::string& path) {
    std::error_code e1, e2;
    // weakly_canonical resolves links and dots and also accepts a path whose last parts do not
    // exist yet, so an unsaved document can be compared. An error on either side counts as
    // different.
    auto a = std::filesystem::weakly_canonical(path, e1);
    auto b = std::filesystem::weakly_canonical(filename(), e2);
    return !e1 && !e2 && a == b;
}

void DocumentTamberDesign::setPrintInfo(PrintInfo* info) {
    printInfo_ = kit::Ref<PrintInfo>(info);
    // The application's shared settings follow at once; windowDidBecomeKey does the same when
    // another document comes to the front.
    if (AppTamberDesign* app = AppTamberDesign::shared()) app->setSharedPrintInfo(info);
}

// ---- Window services -------------------------------------------------------------------------

void DocumentTamberDesign::scrollToTop() {
    // The top is at the largest y, so on a page 792 high this asks for the point-high strip at
    // 791.
    if (view_) view_->scrollRectToVisible(kit::Rect(0, view_->bounds().size.height - 1, 1, 1));
}

QCursor DocumentTamberDesign::cursor() const {
    if (view_ && view_->isEditing()) return QCursor(Qt::IBeamCursor);
    AppTamberDesign* app = AppTamberDesign::shared();
    return app ? app->cursor() : QCursor(Qt::ArrowCursor);
}

void DocumentTamberDesign::resetCursor() {
    if (!window_ || !view_) return;
    if (QWidget* w = window_->widget()) w->setCursor(cursor());
    kit::Responder* first = window_->firstResponder();
    // Takes the keyboard for the page only when nobody holds it or the window itself does; a text
    // editor in use keeps it.
    if (!first || first == window_.get()) window_->makeFirstResponder(view_->hostView());
}

void DocumentTamberDesign::resetScrollers() {
    kit::Size size;
    resetScrollersAndGetSize(&size);
}

void DocumentTamberDesign::resetScrollersAndGetSize(kit::Size* size) {
    // Without a window the caller's size is left unchanged, so it should be initialized
    // beforehand.
    if (!window_ || !scrollView_) return;
    scrollView_->tile();
    if (size) *size = window_->contentSize();
}

void DocumentTamberDesign::updateInspector() {
    if (view_) view_->updateInspector();
}

// ---- Edited state --------------------------------------------------------------------------------

void DocumentTamberDesign::showEditedMark() {
    if (!window_) return;
    if (QWidget* w = window_->widget()) {
        // Qt shows its modified sign where "[*]" stands and only while the window is flagged as
        // modified. Starting from window_->title() each time keeps the placeholder from piling up.
        w->setWindowTitle(QString::fromStdString(window_->title()) + "[*]");
        w->setWindowModified(isDirty());
    }
}

bool DocumentTamberDesign::isDocumentEdited() const {
    // Reads the flag on the widget, not isDirty(), so a document without a window counts as
    // unedited here even when it has changes.
    QWidget* w = window_ ? window_->widget() : nullptr;
    return w && w->isWindowModified();
}

void DocumentTamberDesign::changeWasDone() { showEditedMark(); }
// The name field shows what the step left selected, whatever kind of step it was.
void DocumentTamberDesign::changeWasUndone() {
    showEditedMark();
    if (auto* page = dynamic_cast<GraphicViewVellix*>(view_.get())) page->updateZoomer();
}
void DocumentTamberDesign::changeWasRedone() {
    showEditedMark();
    if (auto* page = dynamic_cast<GraphicViewVellix*>(view_.get())) page->updateZoomer();
}

void DocumentTamberDesign::attributesChanged() {
    // A recorded edit runs inside its change, which marks the document when it ends.
    if (!currentChange()) dirty();
}

void DocumentTamberDesign::dirty() {
    // The base state changes first, since showEditedMark reads isDirty(); clean() keeps the same
    // order.
    ChangeManager::dirty();
    showEditedMark();
}

void DocumentTamberDesign::clean() {
    ChangeManager::clean();
    showEditedMark();
}

// ---- Menus -------------------------------------------------------------------------------------

bool DocumentTamberDesign::validateMenuItem(kit::MenuItem* item) {
    if (!item) return false;
    const std::string& a = item->action();
    if (a == "save:") return isDirty();
    if (a == "revertToSaved:") return isDirty() && haveSavedDocument_;
    // An untouched empty page has nothing worth saving, but a document that already has a file may
    // be saved elsewhere even when empty.
    if (a == "saveAs:") return haveSavedDocument_ || (view_ && !view_->isEmpty());
    if (a == "saveTo:") return view_ && !view_->isEmpty();
    if (a == "close:") return true;
    if (a == "saveLink:") return haveSavedDocument_ && view_ && !view_->hasEmptySelection();
    std::string title = item->title();
    if (a == "hideRuler:") {
        // The item's title names what choosing it would do. It looks at either ruler, whereas
        // hideRuler goes by the vertical one.
        std::string t = kit::localized("Pellum", scrollView_ && scrollView_->eitherRulerIsVisible() ? "Hide Ruler" : "Show Ruler");
        if (t != item->title()) item->setTitle(t);
        title = t;
    }
    // Commands not settled above go to the change manager. The title is compared afterwards, so a
    // text it changed reaches the item.
    bool enabled = ChangeManager::validateMenuItem(a, title);
    if (title != item->title()) item->setTitle(title);
    return enabled;
}

// ---- Saving --------------------------------------------------------------------------------------

void DocumentTamberDesign::setSaveHandler(SaveHandler handler) { saveHandler() = std::move(handler); }

bool DocumentTamberDesign::save(kit::Object* sender) {
    (void)sender;
    clearEditor();  // the text being typed goes into its graphic first
    // Without a handler nothing is written and the document stays dirty.
    if (!saveHandler()) return false;
    bool ok = saveHandler()(this);
    // Only a successful save marks the document as saved and clean; after a failure closing will
    // still ask about the changes.
    if (ok) {
        haveSavedDocument_ = true;
        cleanDocument();
    }
    return ok;
}

// ---- Closing ---------------------------------------------------------------------------------------

bool DocumentTamberDesign::windowShouldCloseCancellable(kit::Object* sender, bool cancellable) {
    // Closes without asking when there are no changes, or when a document never saved has an empty
    // page.
    if (!isDirty() || (!haveSavedDocument_ && view_ && view_->isEmpty())) return true;
    std::string message = kit::localized("tamberLib", "%@ has changes. Save them?");
    // Fills in the document's name; a translation without the placeholder is shown as it is.
    if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, name_);
    int answer = kit::runAlert(kit::localized("tamberLib", "Close"), message, kit::localized("tamberLib", "Save"),
                               kit::localized("tamberLib", "Don't Save"),
                               cancellable ? kit::localized("tamberLib", "Cancel") : std::string());
    // Choosing Save allows closing only if the save succeeds, so a failed one keeps the window and
    // its changes.
    if (answer == kit::AlertDefaultReturn) return save(sender);
    if (answer == kit::AlertAlternateReturn) return true;
    return false;
}

bool DocumentTamberDesign::windowShouldClose(kit::Window* window) {
    (void)window;
    // closeWindowNow sets this flag to close without the question being put.
    if (closingAsked_) return true;
    return windowShouldCloseCancellable(nullptr, true);
}

void DocumentTamberDesign::windowWillClose(kit::Window* window) {
    (void)window;
    // Ends a running edit while the window still has its delegate and the page its changes;
    // closeDocument drops both.
    clearEditor();
    closeDocument();
}

void DocumentTamberDesign::windowDidBecomeKey(kit::Window* window) {
    (void)window;
    if (AppTamberDesign* app = AppTamberDesign::shared()) app->setSharedPrintInfo(printInfo_.get());
    if (window_ && view_) window_->makeFirstResponder(view_->hostView());
    resetCursor();
}

void DocumentTamberDesign::close(kit::Object* sender) {
    if (window_) window_->performClose(sender);
}

void DocumentTamberDesign::closeWindowNow() {
    if (!window_) return;
    // The flag is set only around this call, so a later ordinary close asks again.
    closingAsked_ = true;
    window_->close();
    closingAsked_ = false;
    // Covers a window whose close did not reach windowWillClose. Reading closed_ here is possible
    // because a document closed meanwhile is still held by closedDocuments.
    if (!closed_) closeDocument();
}

void DocumentTamberDesign::releaseAllDocuments() {
    // Works on a copy because closeDocument erases from the open list, which would upset a loop
    // over it. No question is asked about unsaved changes.
    std::vector<kit::Ref<DocumentTamberDesign>> open = openDocuments();
    for (auto& doc : open) doc->closeDocument();
    // The copy lets go first, so that emptying closedDocuments can drop the last references.
    open.clear();
    closedDocuments().clear();
}

void DocumentTamberDesign::closeDocument() {
    if (closed_) return;
    // Set before anything else, so a nested call caused by taking down the window returns at once.
    closed_ = true;
    kit::Ref<DocumentTamberDesign> keep(this);
    reset();
    if (window_) {
        window_->orderOut(nullptr);
        // The window may outlast this call, so it must stop reporting to the document.
        window_->setDelegate(nullptr);
    }
    // Entered here before being erased below, so the document is held throughout and is not
    // destroyed inside a call from its own window.
    closedDocuments().push_back(keep);
    auto& list = openDocuments();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const kit::Ref<DocumentTamberDesign>& d) { return d.get() == this; }),
               list.end());
}

}  // namespace pellum
