// Copies and parts of a document: Save To in its formats, templates, single-image files,
// and the self-contained copy that is mailed.
#include <filesystem>

#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "app/SaveToPanels.h"
#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/Image.h"
#include "panels/TBPanelAccessory.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Task.h"

namespace pellum {

namespace {

// The extension without its dot, in the letter case of the path: "plan.v2.eps" gives "eps". A path
// with no extension gives an empty string, and that case is split off because substr(1) on an
// empty string would throw.
std::string extensionOf(const std::string& path) {
    std::string e = std::filesystem::path(path).extension().string();
    return e.empty() ? e : e.substr(1);
}

// Drops only the last extension, so "plan.v2.pellum" becomes "plan.v2".
std::string stemOf(const std::string& name) { return std::filesystem::path(name).stem().string(); }

void cantSave(const char* table, const char* title) {
    kit::runAlert(kit::localized(table, title), kit::localized("tamberLib", "Can't save file."),
                  kit::localized("tamberLib", "OK"));
}

// Every graphic of the list and of the groups in it.
template <class List, class F>
void eachGraphic(const List& list, F& f) {
    // A group is visited before its members, and the recursion ends where subGraphics() is empty.
    // The functor goes down by reference, so what it gathers at one depth is still there at the
    // next.
    for (const auto& g : list) {
        f(g.get());
        eachGraphic(g->subGraphics(), f);
    }
}

}  // namespace

void DocumentVellix::saveTo(kit::Object* sender) {
    (void)sender;
    clearEditor();
    kit::SavePanel* panel = SaveToPanels::saveToPanel();
    // Any answer but OK leaves here, before anything is written.
    if (panel->runModalForDirectoryFile(directory_, stemOf(name_)) != kit::PanelOKButton) return;
    const std::string path = panel->filename();
    const bool selection = SaveToPanels::saveSelection();
    // The format follows from the name in the panel's answer, compared as exact lower-case text.
    const std::string type = extensionOf(path);
    if (type == "eps" || type == "tiff") saveToUsingSelection(path, type == "tiff", selection);
    else if (type == "pellum") saveToFile(path);
    else if (type == "pellumImage") {
        // writeImageTo writes just the selected graphics, so a save of the whole page has to
        // select them all first. They stay selected afterwards.
        if (!selection && view_) view_->selectAll(this);
        writeImageTo(path);
    }
}

bool DocumentVellix::saveToUsingSelection(const std::string& path, bool tiff, bool selection) {
    // The alert here covers only a missing view or path. The result of the view's own writer is
    // passed on as it is.
    if (!view_ || path.empty()) {
        cantSave("tamberLib", "Save To");
        return false;
    }
    return view_->writeEPSOrTIFFToFileIsTiffJustSelection(path, tiff, selection);
}

// Lends the document the new name for the length of one saveDocument(), which writes to
// filename(), and then gives the old one back. The old name, folder and saved flag are put back
// whether or not the save worked, and only then is the result answered.
bool DocumentVellix::saveToFile(const std::string& path) {
    const bool hadSaved = haveSavedDocument_;
    const std::string oldName = name_, oldFolder = directory_;
    name_.clear();
    directory_.clear();
    setName(&path);
    const bool ok = saveDocument();
    // The window, its title and its edited mark stay those of the document's own file.
    name_.clear();
    directory_.clear();
    setNameAndDirectory(&oldName, &oldFolder);
    haveSavedDocument_ = hadSaved;
    return ok;
}

void DocumentVellix::saveTemplate(kit::Object* sender) {
    (void)sender;
    // Built once, on the first call, and shared by all documents. The retain() keeps the panel
    // alive after the local reference p is gone, which both the static pointer and the raw pointer
    // in the accessory's setter depend on.
    static kit::SavePanel* panel = [] {
        kit::Ref<kit::SavePanel> p = kit::SavePanel::savePanel();
        p->retain();
        p->setTitle(kit::localized("Pellum", "Save To Template"));
        SaveTemplateAccessory* acc = SaveTemplateAccessory::instance();
        p->setAccessoryView(acc->accessoryView());
        p->setRequiredFileType("pellum");
        acc->setPanelDirectorySetter([raw = p.get()](const std::string& folder) { raw->setDirectory(folder); });
        return p.get();
    }();
    clearEditor();
    // The panel opens in the directory held in its own request, not in the document's folder. The
    // accessory's setter can change that directory, so the accessory is brought up to date before
    // the request is read.
    SaveTemplateAccessory::instance()->updatePath();
    if (panel->runModalForDirectoryFile(panel->request().directory, stemOf(name_)) != kit::PanelOKButton) return;
    saveToFile(panel->filename());
}

void DocumentVellix::saveImage(kit::Object* sender) {
    (void)sender;
    kit::SavePanel* panel = SaveToPanels::saveToPanelEff();
    clearEditor();
    if (panel->runModalForDirectoryFile(directory_, stemOf(name_)) != kit::PanelOKButton) return;
    // The path is kept because it is used twice: to write the picture, then as the argument of the
    // userEffects() callback. That callback may be unset, in which case the file is written and
    // nothing more happens.
    const std::string path = panel->filename();
    // Only a picture that was written goes into the art menu.
    if (writeImageTo(path) && SaveToPanels::autoAddImage())
        if (auto& add = SaveToPanels::userEffects()) add(path);
}

// No view, an empty selection and a failed write all end in the same alert. The tests run in that
// order, so the selection is never asked of a missing view.
bool DocumentVellix::writeImageTo(const std::string& path) {
    if (view_ && !view_->hasEmptySelection() && GraphicView::writePellumListToFileForView(view_->selectedGraphics(), path, view_.get()))
        return true;
    cantSave("Pellum", "Save Image");
    return false;
}

void DocumentVellix::openImage(kit::Object* sender) {
    (void)sender;
    kit::Ref<kit::OpenPanel> panel = kit::OpenPanel::openPanel();
    clearEditor();
    panel->setTitle(kit::localized("Pellum", "Open Image"));
    if (panel->runModalForDirectoryFileTypes(directory_, {"pellumImage"}) != kit::PanelOKButton) return;
    // The result can be dropped, since readImage shows its own alert on failure.
    readImage(panel->filename());
}

bool DocumentVellix::readImage(const std::string& path) {
    if (view_ && GraphicView::loadPellumListFromFileForView(path, view_.get())) return true;
    kit::runAlert(kit::localized("Pellum", "Open Image"), kit::localized("tamberLib", "Can't open file."),
                  kit::localized("tamberLib", "OK"));
    return false;
}

void DocumentVellix::saveSelectionTo(kit::Object* sender) {
    (void)sender;
    cantSave("Pellum", "Save Selection");
}

bool DocumentVellix::hasLinks() const {
    bool any = false;
    // Once a link is found, link() is no longer called, though the walk itself goes on to the end.
    // Links inside groups count too.
    auto look = [&](Graphic* g) { any = any || g->link(); };
    for (const auto& page : pageList_) eachGraphic(page->glist(), look);
    return any;
}

void DocumentVellix::breakAllLinks() {
    // Graphics without a link are left as they are. For the others the link is broken first and,
    // if the graphic is an Image, its local-copy setting follows.
    auto breakOne = [](Graphic* g) {
        DataLink* l = g->link();
        if (!l) return;
        l->breakLink();
        // The picture is kept in the document from now on.
        if (auto* image = dynamic_cast<Image*>(g)) image->setDontCopyLinkLocally(false);
    };
    for (const auto& page : pageList_) eachGraphic(page->glist(), breakOne);
}

std::string& DocumentVellix::mailProgram() {
    // One string for the whole program, handed out by reference: assigning to the result changes
    // the command for every later mail.
    static std::string program = "xdg-email";
    return program;
}

// Works on a second document, so this one keeps its links. The copy is written, opened from its
// file, freed of links, written again, and only then offered for mailing.
DocumentVellix* DocumentVellix::prepareForMailing(kit::Object* sender) {
    (void)sender;
    static int counter = 0;
    // In the per-run private folder: no one else can plant a file or link there.
    const std::string folder = AppServices::shared().temporaryDirectory();
    if (folder.empty()) return nullptr;
    // The counter is shared by all documents, so two documents of the same name get different
    // files in one run: "plan.pellum" gives "plan_1.pellum", then "plan_2.pellum".
    const std::string path = folder + "/" + stemOf(name_) + "_" + std::to_string(++counter) + ".pellum";
    if (!saveToFile(path)) return nullptr;
    kit::Ref<DocumentVellix> copy = newFromFile(path);
    if (!copy) return nullptr;
    // The copy is entered among the open documents before the local reference ends, because the
    // caller receives only a raw pointer.
    FileOpening::openedDocuments().push_back(copy);
    copy->breakAllLinks();
    // Breaking the links changed only the open copy; the file still has them until this second
    // save. If it fails, the copy is answered without any offer to mail it.
    if (!copy->saveDocument()) return copy.get();
    std::string message = kit::localized("Pellum", "The links in %@ were removed; it is self-contained. Mail it?");
    // Only the first "%@" is replaced, and a translation without one is shown unchanged.
    if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, path);
    if (kit::runAlert(kit::localized("Pellum", "Links Removed"), message, kit::localized("tamberLib", "OK"),
                      kit::localized("tamberLib", "Cancel")) == kit::AlertDefaultReturn)
        copy->mailFile(path);
    return copy.get();
}

// An empty reason means success, so each failing branch has to leave some text in it. The caller
// may pass null for why; otherwise it is always written, and is empty after a success.
bool DocumentVellix::runMailProgram(const std::vector<std::string>& arguments, std::string* why) {
    kit::Task task(mailProgram(), arguments);
    std::string reason;
    if (!task.run(30000)) reason = task.error().empty() ? mailProgram() + " did not finish" : task.error();
    else if (task.terminationStatus() != 0) {
        // The program's own error output is preferred, less trailing newlines and spaces. If only
        // those were printed and the status is 3, the text becomes "xdg-email ended with status 3"
        // with the default program.
        reason = task.standardError();
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        if (reason.empty()) reason = mailProgram() + " ended with status " + std::to_string(task.terminationStatus());
    }
    if (why) *why = reason;
    return reason.empty();
}

bool DocumentVellix::mailFile(const std::string& path) {
    std::string why;
    if (runMailProgram({"--attach", path}, &why)) return true;
    kit::runAlert(kit::localized("Pellum", "Mail"), kit::localized("Pellum", "Cannot mail") + " " + path + ": " + why);
    return false;
}

// Does nothing without a window. The handlers hold a plain this, so the window must not call them
// once the document is gone.
void DocumentVellix::registerSaveToActions() {
    kit::Window* w = window_.get();
    if (!w) return;
    w->registerAction("saveTo:", [this](kit::Object* s) { saveTo(s); });
    w->registerAction("saveTemplate:", [this](kit::Object* s) { saveTemplate(s); });
    w->registerAction("saveImage:", [this](kit::Object* s) { saveImage(s); });
    w->registerAction("openImage:", [this](kit::Object* s) { openImage(s); });
    w->registerAction("prepareForMailing:", [this](kit::Object* s) { prepareForMailing(s); });
}

}  // namespace pellum
