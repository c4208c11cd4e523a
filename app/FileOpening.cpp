// FileOpening: dispatch by extension, documents, templates and library folders.
#include "app/FileOpening.h"

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <map>
#include <cstdio>
#include <unistd.h>

#include "model/DefaultsAccess.h"
#include <QFile>
#include "app/AppVellix.h"
#include "app/MainMenu.h"
#include "app/SaveToPanels.h"
#include "panels/Effects.h"
#include "panels/MakePattern.h"
#include "panels/Pattern.h"
#include "panels/TBPanelAccessory.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

// Looks only at the last component, so a dot in a folder name does not count. "Plan.v2.pellum"
// gives "pellum", while ".pellum" and a path ending in a slash give an empty string.
std::string extensionOf(const std::string& path) {
    std::string last = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    auto dot = last.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : last.substr(dot + 1);
}

// Trailing slashes are dropped first, as a document may be a folder: "/a/Plan.pellum/" gives
// "Plan.pellum". The root "/" gives an empty string.
std::string lastComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool existsAt(const std::string& path) { return !path.empty() && QFileInfo::exists(QString::fromStdString(path)); }

// Each level is found or made; a level that can be neither is logged.
std::string makeLevels(const std::string& base, std::initializer_list<const char*> levels) {
    // The path grows one level at a time, so the log names the first level that failed. The full
    // path is returned even after a failure.
    std::string path = base;
    for (const char* level : levels) {
        path += "/";
        path += level;
        if (!QDir().mkpath(QString::fromStdString(path))) std::fprintf(stderr, "Couldn't create %s\n", path.c_str());
    }
    return path;
}

// Finds a document that already shows this path, so that openFile() does not load it twice. Closed
// documents and those without a saved file never match.
DocumentVellix* openDocumentWithPath(const std::string& path) {
    for (kit::Window* w : AppTamberDesign::windowsLastFirst())
        if (auto* doc = kit::cast<DocumentVellix>(AppTamberDesign::documentInWindow(w)))
            if (!doc->isClosed() && doc->haveSavedDocument() && doc->isSameAs(path)) return doc;
    return nullptr;
}

void bringForward(DocumentTamberDesign* doc) {
    if (doc && doc->window()) doc->window()->makeKeyAndOrderFront(nullptr);
}

}  // namespace

// Holds a reference to each document opened or made here, which keeps it alive after the local Ref
// goes and the caller is left with a plain pointer.
std::vector<kit::Ref<DocumentVellix>>& FileOpening::openedDocuments() {
    static std::vector<kit::Ref<DocumentVellix>> docs;
    return docs;
}

DocumentVellix* FileOpening::newDocument() {
    kit::Ref<DocumentVellix> doc = DocumentVellix::newDocument();
    openedDocuments().push_back(doc);
    return doc.get();
}

// Tries the main window first, then the other windows in the order windowsLastFirst() gives, and
// makes a new document if none is open. Callers that import something therefore get a target even
// when no window is there.
DocumentVellix* FileOpening::topDocument() {
    if (kit::Application::exists())
        if (kit::Window* main = kit::Application::shared().mainWindow())
            if (auto* doc = kit::cast<DocumentVellix>(AppTamberDesign::documentInWindow(main)))
                if (!doc->isClosed()) return doc;
    for (kit::Window* w : AppTamberDesign::windowsLastFirst())
        if (auto* doc = kit::cast<DocumentVellix>(AppTamberDesign::documentInWindow(w)))
            if (!doc->isClosed()) return doc;
    return newDocument();
}

// Opens a document by folder and name, or answers the one already open. It changes the working
// folder of the whole process, and that change stays even if the load then fails, so relative
// paths held by a caller may point elsewhere afterwards.
DocumentVellix* FileOpening::openFile(const std::string& folder, const std::string& name, bool activate) {
    if (name.empty()) return nullptr;
    // An empty folder means the current one.
    QString dir = QDir::cleanPath(QString::fromStdString(folder.empty() ? "." : folder));
    if (!QFileInfo(dir).isDir() || !QDir::setCurrent(dir)) {
        std::string message = kit::localized("Pellum", "Invalid path: %@");
        // The placeholder is replaced by hand; a translation without it is shown as it is.
        if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, dir.toStdString());
        kit::runAlert(kit::localized("tamberLib", "Open"), message);
        return nullptr;
    }
    // Made absolute so that it can be compared with the paths of open documents. A name that is
    // already absolute is kept.
    const std::string path = QDir::current().absoluteFilePath(QString::fromStdString(name)).toStdString();
    if (DocumentVellix* open = openDocumentWithPath(path)) {
        // The flag matters only for a document that was already open; a newly loaded one is
        // returned without being raised here.
        if (activate) bringForward(open);
        return open;
    }
    kit::Ref<DocumentVellix> doc = DocumentVellix::newFromFile(path);
    if (!doc) return nullptr;
    openedDocuments().push_back(doc);
    return doc.get();
}

// Adds the extension when it is missing, so "Plan" opens "Plan.pellum" and "Plan.v2" opens
// "Plan.v2.pellum". A path that does not exist gives null without an alert, which leaves the
// message to the caller.
DocumentVellix* FileOpening::openDocument(const std::string& given, bool activate) {
    std::string path = given;
    if (extensionOf(path) != "pellum") path += ".pellum";
    if (!existsAt(path)) return nullptr;
    QFileInfo info(QString::fromStdString(path));
    std::string name = info.fileName().toStdString();
    std::string folder = info.path().toStdString();
    if (name.empty()) return openFile("", path, activate);
    return openFile(folder, name, activate);
}

// Chooses by extension, with upper and lower case kept apart. The answer is a plain Object because
// a pattern file yields its editor and the other kinds yield a document; null means that nothing
// was opened.
kit::Object* FileOpening::documentFromFile(const std::string& given) {
    std::string path = given;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string ext = extensionOf(path);
    if (ext == "pellum") {
        // The file inside a document package stands for the package:
        // "/a/Plan.pellum/document.pellum" becomes "/a/Plan.pellum".
        if (lastComponent(path) == "document.pellum") path = QFileInfo(QString::fromStdString(path)).path().toStdString();
        return openDocument(path, true);
    }
    if (ext == "pellumImage") {
        // The picture's graphics go into the front document, which is made if there is none.
        DocumentVellix* doc = topDocument();
        if (!doc || !GraphicView::loadPellumListFromFileForView(path, doc->canvas())) return nullptr;
        bringForward(doc);
        return doc;
    }
    if (ext == "pattern") {
        // Read as the library reads its files (the "Load Pattern" question included).
        kit::Ref<Pattern> p = Pattern::readPatternFromFile(path);
        if (!p) return nullptr;
        const std::string name = p->patternName();
        // When the library already has this name its own pattern is kept, and the editor opens on
        // that one. The lookup that follows gives the editor the stored object instead of the one
        // just read.
        if (!Pattern::patternExists(name)) Pattern::addPattern(p.get());
        Pattern* stored = Pattern::patternForName(name);
        if (!stored) return nullptr;
        MakePattern* editor = MakePattern::new_();
        editor->editPattern(stored);
        editor->orderFront();
        return editor;
    }
    if (ext == "VXimage") {
        DocumentVellix* doc = topDocument();
        GraphicViewTamberDesign* canvas = doc ? doc->canvas() : nullptr;
        if (!canvas) return nullptr;
        // Receives the reason for a failure, which the alert shows after the path.
        std::string why;
        kit::Ref<Graphic> g = canvas->graphicForVellixImageFileAt(path, {50, 50}, &why);
        if (!g) {
            kit::runAlert(kit::localized("tamberLib", "Open"),
                          kit::localized("tamberLib", "Can't open file.") + "\n" + path + ": " + why,
                          kit::localized("tamberLib", "OK"));
            return nullptr;
        }
        canvas->insertGraphicWithDeselectOthers(g.get());
        bringForward(doc);
        return doc;
    }
    if (ext == "vellix") {
        // Removes the extension and its dot, so "/a/Plan.vellix" becomes "/a/Plan", the name the
        // new document gets. If a document with that name is open, with or without ".pellum",
        // nothing is converted.
        const std::string stem = path.substr(0, path.size() - ext.size() - 1);
        if (openDocumentWithPath(stem) || openDocumentWithPath(stem + ".pellum")) return nullptr;
        kit::Ref<DocumentVellix> doc = DocumentVellix::newFromV1FileNewName(path, stem);
        if (!doc) return nullptr;
        openedDocuments().push_back(doc);
        bringForward(doc.get());
        return doc.get();
    }
    // Any other file is imported into the front document, centred on its page.
    DocumentVellix* doc = topDocument();
    GraphicViewTamberDesign* canvas = doc ? doc->canvas() : nullptr;
    if (!canvas) return nullptr;
    // The middle of the canvas is the drop point: bounds of 600 by 800 from the origin give (300,
    // 400).
    const kit::Rect b = canvas->bounds();
    std::string why;
    if (!canvas->loadFileExtensionDoLinkAt(path, ext, false, {b.midX(), b.midY()}, &why)) {
        kit::runAlert(kit::localized("Pellum", "Import"),
                      kit::localized("Pellum", "Unable to import that image into Pellum.") + "\n" + path + ": " + why);
        return nullptr;
    }
    // With nothing selected there is no bounding box to scroll to.
    if (!canvas->selectedGraphics().empty()) canvas->scrollRectToVisible(canvas->getBBoxOfArray(canvas->selectedGraphics()));
    bringForward(doc);
    return doc;
}

// Makes a new document from a file used as a template. There is no check for an open document, so
// choosing the same template twice gives two documents.
DocumentVellix* FileOpening::cloneFile(const std::string& path) {
    kit::Ref<DocumentVellix> doc = DocumentVellix::newFromFile(path);
    if (!doc) return nullptr;
    // The copy must not count as the saved template, or later work could be taken as belonging to
    // that file. It keeps the template's name but is given no directory.
    doc->noLongerHaveSaved();
    std::string name = lastComponent(path);
    doc->setNameAndDirectory(&name, nullptr);
    openedDocuments().push_back(doc);
    return doc.get();
}

// Starts at 1 because the first argument is the program itself. Options and an argument whose last
// component is "Pellum" are left out. In the folder /home/u, "art/a.pellum" becomes
// "/home/u/art/a.pellum". A file whose name starts with a dash can be given as "./-name".
std::vector<std::string> FileOpening::commandLineFiles(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg.empty() || arg.front() == '-' || lastComponent(arg) == "Pellum") continue;
        files.push_back(QFileInfo(QString::fromStdString(arg)).absoluteFilePath().toStdString());
    }
    return files;
}

// Only asks whether a named file exists and opens nothing, so it can be called before
// openCommandLineFiles().
bool FileOpening::commandLineNamesAFile(const std::vector<std::string>& arguments) {
    for (const std::string& path : commandLineFiles(arguments))
        if (existsAt(path)) return true;
    return false;
}

void FileOpening::openCommandLineFiles(const std::vector<std::string>& arguments) {
    // Every name is made absolute first: opening a document may change the working folder.
    for (const std::string& path : commandLineFiles(arguments)) {
        // A missing file is reported and the rest are still opened. The check gives the alert a
        // reason, since openDocument() would only answer null.
        if (!existsAt(path)) {
            kit::runAlert(kit::localized("tamberLib", "Open"),
                          kit::localized("tamberLib", "Can't open file.") + "\n" + path + ": " + std::strerror(ENOENT),
                          kit::localized("tamberLib", "OK"));
            continue;
        }
        documentFromFile(path);
    }
}

// Worked out once and kept for the process. It is empty when there is no library folder or the
// folder cannot be made, and buildEffectsLists() then leaves out the user's art.
const std::string& FileOpening::imageDirectory() {
    static std::string dir = [] {
        std::string lib = AppTamberDesign::libraryDirectory();
        if (lib.empty()) return std::string();
        std::string d = lib + "/PellumImages";
        return QDir().mkpath(QString::fromStdString(d)) ? d : std::string();
    }();
    return dir;
}

// The folder from the defaults wins over the built-in one if it exists. The result is kept, so a
// changed default has no effect until the next start. Unlike the user's folder, this one is never
// created.
const std::string& FileOpening::localDirectory() {
    static std::string dir = [] {
        std::string group = TBGetDefaultStringValue("GroupArtDirectory");
        if (existsAt(group)) return group;
        const std::string builtIn = "/LocalLibrary/Tamber/Pellum/PellumImages";
        if (existsAt(builtIn)) return builtIn;
        return std::string();
    }();
    return dir;
}

// Not cached: each call makes any level that has gone missing.
std::string FileOpening::templateDirectory(bool local) {
    if (local) return makeLevels(AppTamberDesign::localLibrary(), {"Tamber", "Pellum", "Templates"});
    return makeLevels(AppTamberDesign::libraryDirectory(), {"Templates"});
}

// ---- Open and Save As panels -----------------------------------------------------------------

namespace {
// False until open() has run its panel, which is when the default folder applies. resetOpenPanel()
// makes the next run count as the first again.
bool openPanelRan = false;
}  // namespace

// One panel serves every call, so what is set up here is done once and a folder set by open() acts
// on the same object.
kit::OpenPanel* FileOpening::openPanel() {
    static kit::Ref<kit::OpenPanel> panel = [] {
        kit::Ref<kit::OpenPanel> p = kit::OpenPanel::openPanel();
        p->setAllowsMultipleSelection(true);
        p->setTitle(kit::localized("tamberLib", "Open"));
        // Only what the program reads; a document package is one file.
        p->setAllowedFileTypes({"pellumImage", "pellum"});
        p->setPackageTypes({"pellum"});
        return p;
    }();
    return panel.get();
}

kit::SavePanel* FileOpening::saveAsPanel() {
    static kit::Ref<kit::SavePanel> panel = [] {
        kit::Ref<kit::SavePanel> p = kit::SavePanel::savePanel();
        p->setTitle(kit::localized("tamberLib", "Save"));
        p->setRequiredFileType("pellum");
        return p;
    }();
    return panel.get();
}

void FileOpening::resetOpenPanel() { openPanelRan = false; }

namespace {
// Set by noFileSelected() while the template panel runs and read by newOrTemplate() after it ends.
bool noTemplate = false;
}  // namespace

void FileOpening::noFileSelected() { noTemplate = true; }

kit::OpenPanel* FileOpening::templatePanel() {
    static kit::Ref<kit::OpenPanel> panel = [] {
        kit::Ref<kit::OpenPanel> p = kit::OpenPanel::openPanel();
        p->setTitle(kit::localized("Pellum", "New From Template"));
        p->setAllowedFileTypes({"pellum"});
        p->setPackageTypes({"pellum"});
        OpenTemplateAccessory* acc = OpenTemplateAccessory::instance();
        p->setAccessoryView(acc->accessoryView());
        // The plain pointer stays valid because the static Ref holds the panel.
        acc->setPanelDirectorySetter([raw = p.get()](const std::string& folder) { raw->setDirectory(folder); });
        return p;
    }();
    return panel.get();
}

// Three results are possible: an empty document, a copy of the chosen template, or null on cancel.
DocumentVellix* FileOpening::newOrTemplate(kit::Object* sender) {
    (void)sender;
    kit::OpenPanel* panel = templatePanel();
    OpenTemplateAccessory::instance()->updatePath();
    // Cleared before the run, or a call made outside it would turn the next choice into an empty
    // document.
    noTemplate = false;
    const bool chosen = panel->runModal() == kit::PanelOKButton;
    // Tested before the panel's answer, so asking for no template wins whichever way the panel was
    // ended.
    if (noTemplate) {
        noTemplate = false;
        return newDocument();
    }
    return chosen ? cloneFile(panel->filename()) : nullptr;
}

void FileOpening::open(kit::Object* sender) {
    (void)sender;
    AppVellix* app = AppVellix::shared();
    DocumentVellix* current = app ? app->currentVellixDocument() : nullptr;
    std::string folder;
    // The default folder is used on the first run only. After that, or when it is empty, the
    // current document's folder is taken, and with neither the panel keeps the folder it has.
    if (!openPanelRan) folder = TBGetDefaultStringValue("DefaultSavePath");
    if (folder.empty() && current) folder = current->directory();
    openPanelRan = true;
    kit::OpenPanel* panel = openPanel();
    if (!folder.empty()) panel->setDirectory(folder);
    if (panel->runModal() != kit::PanelOKButton) return;
    for (const std::string& path : panel->filenames()) {
        const std::string name = lastComponent(path);
        std::string trimmed = path;
        while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
        // Cuts off the name and the slash before it. "/a/Plan.pellum" has 14 characters and its
        // name 11, so the first 2 remain: "/a".
        const std::string dir = trimmed.size() > name.size() ? trimmed.substr(0, trimmed.size() - name.size() - 1) : "";
        // A file directly under the root leaves an empty folder, which openFile() would read as
        // the current one, so "/" is passed instead.
        if (openFile(dir.empty() && trimmed.front() == '/' ? "/" : dir, name, true) && app)
            app->setHaveOpenedDocument(true);
    }
}

namespace {

// The built libraries by title; the map owns them.
std::map<std::string, kit::Ref<Effects>>& libraries() {
    static std::map<std::string, kit::Ref<Effects>> made;
    return made;
}

// Null when either menu is missing. The title is localized here, while library() is asked with the
// plain one.
kit::Menu* libraryMenu(const char* title) {
    kit::Menu* all = MainMenu::shared()->submenuWithTitle(kit::localized("Pellum", "Libraries"));
    return all ? all->submenuWithTitle(kit::localized("Pellum", title)) : nullptr;
}

}  // namespace

// Null for a library that was not built, so callers test the answer before use.
Effects* FileOpening::library(const std::string& title) {
    auto it = libraries().find(title);
    return it == libraries().end() ? nullptr : it->second.get();
}

// Builds the picture libraries with their menus and registers the actions that work on them. The
// step function is optional and receives progress texts for the slower parts.
void FileOpening::buildEffectsLists(const std::function<void(const char*)>& step) {
    Effects::registerOpenAction();
    auto build = [](const char* title, const std::string& folder, const char* kind, Effects::Opener open) {
        auto library = kit::make<Effects>();
        kit::Menu* menu = libraryMenu(title);
        library->setMenu(menu);
        // The action name must match those registered below: "User Art" looks for "deleteUserArt:"
        // in its own menu.
        if (menu) library->setDeleteCell(menu->itemWithAction(std::string("delete") + (title[0] == 'U' ? "User" : "Group") + "Art:"));
        // Only a library that could be built is stored; otherwise the Ref goes out of scope and
        // library() answers null.
        if (library->buildEffectsListInKindUsingTo(folder, kind, std::move(open))) libraries()[title] = library;
    };
    auto intoDocument = [](const std::string& path) { documentFromFile(path); };
    auto asCopy = [](const std::string& path) { openDocFromFile(path); };
    build("Art", "PellumImages", "pellumImage", intoDocument);
    if (step) step("Loading Tutorial Art...");
    build("Tutorials", "Tutorials", "pellum", asCopy);
    build("Manual", "Manual", "pellum", asCopy);
    if (step) step("Loading User Art...");
    // An empty folder name means there is no such folder, so the library is skipped.
    if (!imageDirectory().empty()) build("User Art", imageDirectory(), "pellumImage", intoDocument);
    if (!localDirectory().empty()) build("Group Art", localDirectory(), "pellumImage", intoDocument);
    // Save Image's switch adds saved pictures to the user's art.
    SaveToPanels::userEffects() = [](const std::string& path) {
        if (Effects* user = library("User Art")) user->addEffectNamed(path);
    };
    kit::Application& app = kit::Application::shared();
    // These actions look the library up when they run, so a missing one makes them do nothing and
    // a rebuilt one is found.
    app.registerAction("autoLoadEffects:", [](kit::Object*) {
        if (Effects* art = library("Art")) art->openAll();
    });
    for (const char* title : {"User Art", "Group Art"}) {
        // The colon is part of the key, so the names become "addUserArt:", "deleteUserArt:" and
        // "deleteFromListUserArt:".
        const std::string key = title[0] == 'U' ? "UserArt:" : "GroupArt:";
        // A string of its own, captured by value, because the actions outlive this loop.
        const std::string name = title;
        app.registerAction("add" + key, [name](kit::Object*) {
            if (Effects* e = library(name)) e->addEffect();
        });
        app.registerAction("delete" + key, [name](kit::Object*) {
            if (Effects* e = library(name)) e->deleteEffect();
        });
        app.registerAction("deleteFromList" + key, [name](kit::Object*) {
            if (Effects* e = library(name)) e->runDeletePanel();
        });
    }
}

// Does nothing without an application object, so it must be called after that exists.
void FileOpening::installActions() {
    AppVellix* app = AppVellix::shared();
    if (!app) return;
    app->registerAction("open:", [](kit::Object* s) { open(s); });
    app->registerAction("newOrTemplate:", [](kit::Object* s) { newOrTemplate(s); });
    // The current document is looked up when the action runs; without one there is nothing to
    // save.
    app->registerAction("saveAs:", [app](kit::Object* s) {
        if (DocumentVellix* doc = app->currentVellixDocument()) doc->saveAs(s);
    });
}

}  // namespace pellum
