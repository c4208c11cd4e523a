/*
 * Answers application-wide questions from two sources, the document behind the main window and the
 * stored defaults, and mostly falls back to fixed values when these give nothing. The constructor
 * publishes the object as the shared application, the kit application's delegate and the shared
 * services, and the destructor withdraws it. Tool and modifier-key changes store their state first
 * and then have the current document reset its cursor. Both ways of quitting pass through
 * cleanUpWorld, with a flag that keeps one quit from asking twice. The temporary folder is
 * process-wide state, made on first use.
 */
#include "app/AppTamberDesign.h"

#include "platform/appkit/FontManager.h"
#include "platform/appkit/FontPanel.h"
#include "platform/appkit/TextView.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "app/DefaultsTB.h"
#include "app/DocumentTamberDesign.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/DateFunctions.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/Panel.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Resources.h"
#include "platform/graphics/Bitmap.h"

namespace pellum {

KIT_DEFINE_CLASS(PrintInfo, kit::Object, 0)
KIT_DEFINE_CLASS(AppTamberDesign, kit::Responder, 0)

namespace {

// Not an owning pointer: the constructor sets it and the destructor clears it.
AppTamberDesign* sharedApp = nullptr;
bool isTerminal = false;

// Tries Qt's application name, then the file name of the running executable, then a fixed word, so
// the result is never empty. It becomes part of the temporary folder's name.
std::string processName() {
    std::string name = QCoreApplication::applicationName().toStdString();
    if (name.empty()) {
        char buf[256];
        // readlink writes no terminating zero, so one byte is held back for the one added below.
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) {
            buf[n] = 0;
            name = std::filesystem::path(buf).filename().string();
        }
    }
    return name.empty() ? "Pellum" : name;
}

std::string userName() {
    // A user id can lack an entry in the password database; the number then stands in for the
    // name.
    if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_name;
    return std::to_string(::getuid());
}

std::string systemTemporaryFolder() {
    const char* t = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, as it would depend on the working directory. Trailing slashes
    // are then dropped, so "/var/tmp//" gives "/var/tmp", while a lone "/" stays.
    std::string dir = (t && t[0] == '/') ? t : "/tmp";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// True when the path is a folder already or could be made as one. It makes a single level, so the
// parent must exist, and the umask narrows the mode. Anything else of that name gives false.
bool directoryOK(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return ::mkdir(path.c_str(), 0777) == 0;
}

// A folder of ours alone: a real folder (no link), owned by us, mode 0700.
bool isPrivateFolder(const std::string& path) {
    struct stat st;
    // lstat looks at the entry itself, so a link that leads to a folder fails the test below.
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
}

struct TemporaryFolder {
    // Marks that an attempt was made, not that it succeeded: made with an empty path records a
    // failure.
    bool made = false;
    std::string privateParent;  // empty when the system folder is used
    std::string path;
};

TemporaryFolder& temporaryFolder() {
    static TemporaryFolder folder;
    return folder;
}

// The cache is keyed by the picture's name alone, so the hot spot and fallback of the first call
// hold for later ones. A fallback cursor is cached too, and the file is not tried again.
QCursor cursorFrom(const char* image, int x, int y, Qt::CursorShape fallback) {
    static std::map<std::string, QCursor> made;
    auto it = made.find(image);
    if (it != made.end()) return it->second;
    // Qt has no TIFF plugin here: the cursor pictures go through kit::Bitmap.
    kit::Ref<kit::Bitmap> bitmap = kit::Bitmap::bitmapWithContentsOfFile(kit::resourcePath(std::string("images/") + image));
    QCursor c = bitmap ? QCursor(QPixmap::fromImage(bitmap->image()), x, y) : QCursor(fallback);
    made.emplace(image, c);
    return c;
}

}  // namespace

AppTamberDesign::AppTamberDesign() {
    // The last object constructed becomes the shared one, replacing an earlier one in all three
    // places.
    sharedApp = this;
    kit::Application::shared().setDelegate(this);
    AppServices::setShared(this);
}

AppTamberDesign::~AppTamberDesign() {
    // An object that has since been replaced must leave the newer one's registrations alone.
    // exists() is asked before shared(), since the kit application may already be gone at
    // shutdown.
    if (sharedApp == this) {
        sharedApp = nullptr;
        AppServices::setShared(nullptr);
        if (kit::Application::exists() && kit::Application::shared().delegate() == this)
            kit::Application::shared().setDelegate(nullptr);
    }
}

AppTamberDesign* AppTamberDesign::shared() { return sharedApp; }

// ---- Windows and documents -----------------------------------------------------------------

DocumentTamberDesign* AppTamberDesign::documentInWindow(kit::Window* window) {
    if (!window) return nullptr;
    // Panels and other windows can have a delegate of another kind, or none; the cast then gives
    // null, which callers take as "no document here".
    return dynamic_cast<DocumentTamberDesign*>(window->delegate());
}

DocumentTamberDesign* AppTamberDesign::currentDocument() const {
    return documentInWindow(kit::Application::shared().mainWindow());
}

// Returns a copy, so windows opened or closed during a walk do not disturb the loop over it. The
// entries are bare pointers and keep no window alive.
std::vector<kit::Window*> AppTamberDesign::windowsLastFirst() {
    const auto& all = kit::Application::shared().windows();
    return std::vector<kit::Window*>(all.rbegin(), all.rend());
}

int AppTamberDesign::layoutCount() const {
    int n = 0;
    for (kit::Window* w : windowsLastFirst())
        if (documentInWindow(w)) ++n;
    return n;
}

bool AppTamberDesign::canUndo() const {
    // True as soon as one document in a window can undo, not just the current one.
    for (kit::Window* w : windowsLastFirst())
        if (DocumentTamberDesign* d = documentInWindow(w); d && d->canUndo()) return true;
    return false;
}

void AppTamberDesign::freeUndoBuffers(kit::Object* sender) {
    (void)sender;
    for (kit::Window* w : windowsLastFirst())
        if (DocumentTamberDesign* d = documentInWindow(w)) d->reset();
}

void AppTamberDesign::redrawWindows() {
    // While this flag is set, zoom() answers loadZoom_ instead of the main window's zoom. With two
    // windows at 1 and 2, each is thus redrawn at its own factor, whichever is in front.
    isLoadingDocument_ = true;
    for (kit::Window* w : windowsLastFirst()) {
        if (DocumentTamberDesign* d = documentInWindow(w)) {
            if (auto* v = d->view()) {
                loadZoom_ = v->zoom();
                v->tellAllGraphicsToRedisplay();
                v->cleanUpDirt();
            }
        }
    }
    // On return the flag is false and the load zoom 1, whatever they were before the call.
    loadZoom_ = 1.0f;
    isLoadingDocument_ = false;
}

// The load zoom wins while a document is being read, when the main window may still show another
// one. After that comes the current view's zoom; a view with zoom 0 is passed over and 1 is
// returned.
float AppTamberDesign::zoom() const {
    if (isLoadingDocument_) return loadZoom_;
    if (DocumentTamberDesign* d = currentDocument())
        if (d->view() && d->view()->zoom() != 0) return d->view()->zoom();
    return 1.0f;
}

// ---- Current tool ----------------------------------------------------------------------------

const kit::Class* AppTamberDesign::classForToolName(const std::string& name) {
    if (name.empty() || name == "pointer") return nullptr;
    return kit::Class::named(name);
}

// A tool change also clears the cursor mode. The class is stored before the document resets its
// cursor, because cursor() reads it.
void AppTamberDesign::setCurrentGraphic(const kit::Class* graphicClass) {
    cursorMode_ = 0;
    currentGraphic_ = graphicClass;
    if (DocumentTamberDesign* d = currentDocument()) d->resetCursor();
}

// Drops back to the selection arrow and always answers false.
bool AppTamberDesign::graphicNotValid() {
    setCurrentGraphic(nullptr);
    return false;
}

// ---- Cursors ---------------------------------------------------------------------------------

QCursor AppTamberDesign::crossCursor() { return cursorFrom("cross.tiff", 7, 7, Qt::CrossCursor); }
QCursor AppTamberDesign::zoomInCursor() { return cursorFrom("zoomIn.tiff", 9, 9, Qt::CrossCursor); }
QCursor AppTamberDesign::zoomOutCursor() { return cursorFrom("zoomOut.tiff", 9, 9, Qt::CrossCursor); }
QCursor AppTamberDesign::handCursor() { return cursorFrom("Hand.tiff", 7, 7, Qt::ClosedHandCursor); }
// Qt counts the hot spot from the top left, so this one lies on the left edge, 15 pixels down,
// rather than near the middle as in the other pictures.
QCursor AppTamberDesign::pencilCursor() { return cursorFrom("pencil.tiff", 0, 15, Qt::CrossCursor); }
QCursor AppTamberDesign::autoTraceCursor() { return cursorFrom("autoTraceCursor.tiff", 7, 7, Qt::CrossCursor); }
QCursor AppTamberDesign::questionCursor() { return cursorFrom("question.tiff", 7, 7, Qt::WhatsThisCursor); }
// Qt's split-V shape shows arrows up and down, which suits a horizontal line being moved;
// vertCursor uses the sideways counterpart.
QCursor AppTamberDesign::horizCursor() { return cursorFrom("guideH.tiff", 7, 7, Qt::SplitVCursor); }
QCursor AppTamberDesign::vertCursor() { return cursorFrom("guideV.tiff", 7, 7, Qt::SplitHCursor); }

QCursor AppTamberDesign::cursor() const {
    // A cursor pushed by modifier keys goes before the tool's own. The values are those sendEvent
    // stores: 255 for zoom in, 254 for zoom out and 1 for the arrow. Otherwise the tool decides,
    // and without a tool it is the arrow.
    switch (cursorPushed_) {
    case 254: return zoomOutCursor();
    case 255: return zoomInCursor();
    case 1: return QCursor(Qt::ArrowCursor);
    default: break;
    }
    if (const kit::Class* tool = currentGraphic()) return cursorOfGraphicClass(tool);
    return QCursor(Qt::ArrowCursor);
}

// The cursor name can be asked only of an instance, so one is created for the first request and
// released again, and the name is kept per class. A class that cannot create, or whose object is
// no Graphic, is stored with an empty name and gets the cross-hair. The class must not be null.
QCursor AppTamberDesign::cursorOfGraphicClass(const kit::Class* graphicClass) {
    static std::map<const kit::Class*, std::string> names;  // one instance asked per class
    auto it = names.find(graphicClass);
    if (it == names.end()) {
        std::string name;
        kit::Ref<kit::Object> made = graphicClass->canCreate() ? graphicClass->create() : nullptr;
        if (auto* g = dynamic_cast<Graphic*>(made.get())) name = g->cursor();
        it = names.emplace(graphicClass, name).first;
    }
    if (it->second == "IBeam") return QCursor(Qt::IBeamCursor);
    if (it->second == "pencilCursor") return pencilCursor();
    return crossCursor();
}

void AppTamberDesign::sendEvent(const kit::Event& event) {
    if (int(event.type) > 12) return;
    DocumentTamberDesign* doc = currentDocument();
    // Control with Shift pushes a zoom cursor, and Alternate turns zoom in into zoom out. Control
    // alone pushes the arrow when a tool is chosen. For example, Control-Shift gives 255, letting
    // go of Shift with a tool chosen gives 1, and letting go of Control gives 0. Control with
    // Alternate but no Shift leaves the pushed value as it is.
    if (event.control()) {
        if (event.shift()) {
            cursorPushed_ = event.alternate() ? 254 : 255;
            if (doc) doc->resetCursor();
        } else if (!event.alternate() && currentGraphic()) {
            cursorPushed_ = 1;
            if (doc) doc->resetCursor();
        }
    } else if (cursorPushed_ != 0) {
        cursorPushed_ = 0;
        if (doc) doc->resetCursor();
    }
}

// ---- Units -----------------------------------------------------------------------------------

int AppTamberDesign::defaultUnits() { return TBGetDefaultIntValue("RulerUnits"); }

// Points in one ruler unit. 28.346457 is 72 / 2.54, the points in a centimetre; 12 points make a
// pica, and any other setting means inches.
float AppTamberDesign::conversion() {
    switch (defaultUnits()) {
    case 1: return 28.346457f;
    case 2: return 1.0f;
    case 3: return 12.0f;
    default: return 72.0f;
    }
}

// Rounds to whole points, halves upward. With centimetres, 1.5 becomes 42.52 points, then
// floor(43.02) = 43, while fconvertToPoints keeps 42.52. The way back does not round, so 43 points
// read as about 1.517 and not as 1.5.
float convertToPoints(float x) { return std::floor(x * AppTamberDesign::conversion() + 0.5f); }
float convertToUnits(float points) { return points / AppTamberDesign::conversion(); }
float fconvertToPoints(float x) { return x * AppTamberDesign::conversion(); }
float fconvertToUnits(float points) { return points / AppTamberDesign::conversion(); }

// ---- Errors ----------------------------------------------------------------------------------

std::string AppTamberDesign::unixError(int error) {
    // The English text doubles as the key for the translation lookup. Codes without a case below
    // keep this general one.
    const char* key = "Unknown error";
    switch (error) {
    case EPERM: key = "Must be super user to do this."; break;
    case ENOENT: key = "Source file does not exist"; break;
    case EIO: key = "Disk error occurred"; break;
    case EACCES: key = "Write permission denied. Check permissions."; break;
    case EFAULT: key = "Outside of process address space"; break;
    case EEXIST: key = "Destination file exists already, can't clobber."; break;
    case EXDEV: key = "You can't link across file systems. Use Workspace."; break;
    case ENOTDIR: key = "A component of either path prefix is not a directory"; break;
    case EINVAL:
        key = "You must not use alternate [high byte] characters in filename. Stick to the standard ones. Thanks.";
        break;
    case ENOSPC: key = "No space on disk left. Empty trash."; break;
    case EROFS: key = "Read only filesystem"; break;
    case ELOOP: key = "Too many symbolic links"; break;
    case ENAMETOOLONG:
        key = "Name too long: 255 characters maximum for file or 1023 characters maximum for entire pathname";
        break;
    case EDQUOT: key = "File quota is exhausted. Empty trash."; break;
    default: break;
    }
    return kit::localized("tamberLib", key);
}

// ---- Folders ---------------------------------------------------------------------------------

bool AppTamberDesign::createWritableDirectory(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    // A path that exists is only tested, never changed: a plain file or a folder without write
    // permission gives false.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK) == 0;
    // The longest existing prefix, then the missing levels in order.
    std::filesystem::path existing(path);
    std::vector<std::string> toAdd;
    // Climbs until a level exists, putting each missing one at the front. For "/a/b/c" with only
    // "/a" present, the list becomes "/a/b", "/a/b/c", the order mkdir needs. The root test ends
    // the climb, since the root is its own parent; a relative path ends when nothing is left.
    while (!existing.empty() && existing != existing.root_path() && ::stat(existing.c_str(), &st) != 0) {
        toAdd.insert(toAdd.begin(), existing.string());
        existing = existing.parent_path();
    }
    for (const auto& dir : toAdd)
        if (!directoryOK(dir)) return false;
    // Looks again after making the folders, because the umask can leave a new folder without write
    // permission.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK) == 0;
}

// Gives the folder already made when its private parent still passes the test. Otherwise it makes
// a parent with a random name in the system folder, and inside it a folder with a predictable
// name. Callers must be ready for an empty result.
std::string AppTamberDesign::temporaryDirectory() const {
    TemporaryFolder& t = temporaryFolder();
    // A private folder that went away (or is no longer ours) is made anew, once.
    if (t.made && !t.path.empty() && !isPrivateFolder(t.privateParent)) {
        std::fprintf(stderr, "%s is no longer a private folder; making a new one\n", t.privateParent.c_str());
        // Clearing the record also clears made, so the block below builds the new folder within
        // this same call.
        t = TemporaryFolder{};
    }
    if (!t.made) {
        // Set before the attempt, so a failure is remembered: later calls return the empty path
        // without trying or logging again.
        t.made = true;
        const std::string system = systemTemporaryFolder();
        const std::string component = processName() + "-" + userName() + "-" + std::to_string(today());
        std::string templ = system + "/" + processName() + "-" + userName() + "-XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer with a
        // closing zero.
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back(0);
        // Without a private folder there is none: the shared folder is never used instead.
        if (!::mkdtemp(buf.data())) {
            std::fprintf(stderr, "Couldn't create a private temporary folder in %s: %s\n", system.c_str(),
                         std::strerror(errno));
            return {};
        }
        // Applies the same test that later calls use, so a folder that would be rejected next time
        // is not accepted now.
        if (!isPrivateFolder(buf.data())) {
            std::fprintf(stderr, "Couldn't create a private temporary folder: %s is not private\n", buf.data());
            return {};
        }
        // Recorded before the inner folder is made, so removeTemporaryDirectory can still delete
        // the parent if the next step fails.
        t.privateParent = buf.data();
        const std::string path = t.privateParent + "/" + component;
        struct stat st;
        // An existing entry is accepted at first, but lstat must then show a real folder owned by
        // this user. A link or a plain file of that name is refused.
        if ((::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) || ::lstat(path.c_str(), &st) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
            std::fprintf(stderr, "Couldn't create %s: %s\n", path.c_str(), std::strerror(errno));
            return {};
        }
        t.path = path;
    }
    return t.path;
}

void AppTamberDesign::removeTemporaryDirectory() {
    TemporaryFolder& t = temporaryFolder();
    // Deletes only while the parent still passes the privacy test, so a path that has been
    // replaced or opened to others is left alone.
    if (t.made && !t.privateParent.empty() && isPrivateFolder(t.privateParent)) {
        try {
            kit::removePath(t.privateParent, true);
        } catch (const kit::FileError& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    // A new run of the folder would be a new private folder.
    t = TemporaryFolder{};
}

std::string AppTamberDesign::libraryDirectory(bool create) {
    (void)create;
    std::string saved = TBGetDefaultStringValue("DefaultSavePath");
    struct stat st;
    // The saved folder counts only while it exists and is a folder; otherwise the default library
    // is used.
    if (!saved.empty() && ::stat(saved.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return saved;
    return defaultLibraryDirectory();
}

// The full qualification reaches the free function. The bare name would find this member and call
// itself without end.
std::string AppTamberDesign::defaultLibraryDirectory() { return ::pellum::defaultLibraryDirectory(); }

std::string AppTamberDesign::currentDirectory() const {
    // A document without a folder of its own is treated like no document: the home folder is used.
    if (DocumentTamberDesign* d = currentDocument())
        if (!d->directory().empty()) return d->directory();
    return QDir::homePath().toStdString();
}

// ---- Print settings --------------------------------------------------------------------------

kit::Ref<PrintInfo> AppTamberDesign::defaultPrintInfo() { return kit::make<PrintInfo>(); }

// ---- Defaults --------------------------------------------------------------------------------

int AppTamberDesign::undoLevels() { return TBGetDefaultIntValue("UndoLevels"); }
// The stored setting is phrased as a negative, so it is inverted here.
bool AppTamberDesign::drawBorder() { return !TBGetDefaultBoolValue("DontDrawPageBorder"); }
kit::Ref<kit::Color> AppTamberDesign::pageBorderColor() const {
    kit::Ref<kit::Color> c = TBGetDefaultColorValue("PageBorderColor");
    return c ? c : kit::Color::lightGray();
}
bool AppTamberDesign::startWithRulers() { return TBGetDefaultBoolValue("StartWithRulers"); }
bool AppTamberDesign::printFileName() { return TBGetDefaultBoolValue("PrintFileNameAndDate"); }

// ---- Menus -----------------------------------------------------------------------------------

bool AppTamberDesign::validateMenuItem(kit::MenuItem* item) {
    if (item && item->action() == "saveAll:") return layoutCount() > 0;
    // These text commands are enabled only while a field editor is in use. The strings must match
    // the names in registerTextActions, or an item would stay enabled with nothing to act on.
    // Actions not named here, and a null item, are valid.
    static const char* const editorActions[] = {"centerText:", "leftJustifyText:", "rightJustifyText:", "setBlackText:",
                                                "setDarkGrayText:", "setLightGrayText:", "setWhiteText:"};
    for (const char* a : editorActions)
        if (item && item->action() == a) return mainFieldEditor() != nullptr;
    return true;
}

// ---- Field-editor commands -----------------------------------------------------------------------

kit::TextView* AppTamberDesign::mainFieldEditor() {
    kit::Window* w = kit::Application::shared().mainWindow();
    if (!w || !documentInWindow(w)) return nullptr;
    kit::TextView* fe = kit::TextView::fieldEditorForObject(w, false, nullptr);
    // A field editor can exist without being in use, so it counts only while it sits inside a
    // view.
    return fe && fe->superview() ? fe : nullptr;
}

namespace {

// Does nothing when no text is being edited. The superview redraws the editor's frame so that the
// change shows at once.
void alignFieldEditor(int alignment) {
    kit::TextView* fe = AppTamberDesign::mainFieldEditor();
    if (!fe) return;
    fe->setAlignment(alignment);
    if (kit::View* sup = fe->superview()) sup->displayRect(fe->frame());
}

// The gray runs from 0 for black to 1 for white; the four commands below pass 0, 1/3, 2/3 and 1.
void colorFieldEditorSelection(float gray) {
    kit::TextView* fe = AppTamberDesign::mainFieldEditor();
    if (!fe) return;
    // The temporary Ref keeps the colour alive until this statement ends, which covers the call.
    fe->setSelectionColor(kit::Color::colorWithCalibratedWhite(gray).get());
    if (kit::View* sup = fe->superview()) sup->displayRect(fe->frame());
}

}  // namespace

void AppTamberDesign::centerText(kit::Object*) { alignFieldEditor(kit::CenterTextAlignment); }
void AppTamberDesign::leftJustifyText(kit::Object*) { alignFieldEditor(kit::LeftTextAlignment); }
void AppTamberDesign::rightJustifyText(kit::Object*) { alignFieldEditor(kit::RightTextAlignment); }
void AppTamberDesign::setBlackText(kit::Object*) { colorFieldEditorSelection(0); }
void AppTamberDesign::setDarkGrayText(kit::Object*) { colorFieldEditorSelection(1.0f / 3); }
void AppTamberDesign::setLightGrayText(kit::Object*) { colorFieldEditorSelection(2.0f / 3); }
void AppTamberDesign::setWhiteText(kit::Object*) { colorFieldEditorSelection(1); }

void AppTamberDesign::orderFrontFontPanel(kit::Object* sender) {
    (void)sender;
    kit::FontManager& m = kit::FontManager::sharedFontManager();
    // The set-up runs once in the process. Repeating it would put the default font back over the
    // one chosen since.
    static bool first = true;
    if (first) {
        first = false;
        kit::FontPanel::sharedFontPanel().setFloatingPanel(!TBGetDefaultBoolValue("DontFloatPanels"));
        m.setSelectedFont(defaultFont(), false);
        // Comes after the default font is set, so the document's canvas has the last word on what
        // the font manager holds.
        if (DocumentTamberDesign* doc = currentDocument(); doc && doc->canvas()) doc->canvas()->updateFontManager();
    }
    kit::FontPanel::sharedFontPanel().orderFront();
}

// Turns a menu tag into a change for the font manager. Bold and Italic are toggles, decided by the
// font in use: tag 2 on a bold font gives RemoveBold, on any other AddBold. A sender that is no
// menu item counts as tag 0 and ends at the default case, with nothing sent.
void AppTamberDesign::changeFontTrait(kit::Object* sender) {
    auto* item = dynamic_cast<kit::MenuItem*>(sender);
    int tag = item ? item->tag() : 0;
    kit::FontManager& m = kit::FontManager::sharedFontManager();
    kit::Ref<kit::Font> f = m.selectedFont();
    // The font of the text being edited goes before the manager's selected font, so the toggle
    // follows what the user sees there.
    if (kit::TextView* fe = mainFieldEditor()) f = fe->font();
    std::string family;
    bool bold = false, italic = false;
    if (f) kit::FontManager::familyAndTraits(f->name(), &family, &bold, &italic);
    using C = kit::FontManager::Change;
    switch (tag) {
        case 1: m.setChange(italic ? C::RemoveItalic : C::AddItalic); break;
        case 2: m.setChange(bold ? C::RemoveBold : C::AddBold); break;
        case 3: m.setChange(C::Bigger); break;
        case 4: m.setChange(C::Smaller); break;
        default: return;
    }
    // The change must be set in the font manager before this, because the action itself carries
    // only its sender.
    kit::Application::shared().sendAction("changeFont:", nullptr, sender);
}

// Both font actions lead to the same method, which tells the commands apart by the item's tag.
void AppTamberDesign::registerTextActions() {
    registerAction("orderFrontFontPanel:", [this](kit::Object* s) { orderFrontFontPanel(s); });
    registerAction("addFontTrait:", [this](kit::Object* s) { changeFontTrait(s); });
    registerAction("modifyFont:", [this](kit::Object* s) { changeFontTrait(s); });
    registerAction("centerText:", [this](kit::Object* s) { centerText(s); });
    registerAction("leftJustifyText:", [this](kit::Object* s) { leftJustifyText(s); });
    registerAction("rightJustifyText:", [this](kit::Object* s) { rightJustifyText(s); });
    registerAction("setBlackText:", [this](kit::Object* s) { setBlackText(s); });
    registerAction("setDarkGrayText:", [this](kit::Object* s) { setDarkGrayText(s); });
    registerAction("setLightGrayText:", [this](kit::Object* s) { setLightGrayText(s); });
    registerAction("setWhiteText:", [this](kit::Object* s) { setWhiteText(s); });
}

// ---- Quitting --------------------------------------------------------------------------------

bool AppTamberDesign::isTerminating() { return isTerminal; }

bool AppTamberDesign::anyDirtyDocs() const {
    for (kit::Window* w : windowsLastFirst()) {
        // Panels are passed over even if their delegate is a document, so the answer rests on
        // ordinary windows.
        if (dynamic_cast<kit::Panel*>(w)) continue;
        if (DocumentTamberDesign* d = documentInWindow(w); d && d->isDirty()) return true;
    }
    return false;
}

void AppTamberDesign::saveAll(kit::Object* sender) {
    (void)sender;
    // Asks each window's document to save, whether or not it has changes.
    for (kit::Window* w : windowsLastFirst())
        if (DocumentTamberDesign* d = documentInWindow(w)) d->save(this);
}

void AppTamberDesign::terminate(kit::Object* sender) {
    // A false answer calls the quit off before any flag has changed.
    if (!cleanUpWorld()) return;
    isTerminal = true;
    // Held true only around the kit's terminate, so that applicationShouldTerminate agrees without
    // a second cleanUpWorld. It is cleared afterwards in case the call returns, so that a later
    // quit is reviewed again.
    terminatingAccepted_ = true;
    kit::Application::shared().terminate(sender);
    terminatingAccepted_ = false;
}

bool AppTamberDesign::applicationShouldTerminate(kit::Application* app) {
    (void)app;
    // A quit from elsewhere (the window manager, the last window) runs the review too.
    if (terminatingAccepted_) return true;
    if (!cleanUpWorld()) return false;
    // Set only once the quit is accepted, so isTerminating() stays false while cleanUpWorld can
    // still refuse.
    isTerminal = true;
    return true;
}

}  // namespace pellum
