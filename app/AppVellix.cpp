/*
 * Runs the application as a whole: it ties action names to handlers, answers which document and
 * graphic are current, loads and saves the default page layout, gives the export settings and
 * carries out quitting. The constructor registers the actions, including the groups for text,
 * panels and web documents. Document queries narrow the base class's document to DocumentVellix
 * and give null when there is none, so callers test the result. Changes of units or cache use walk
 * all windows from windowsLastFirst and pass over those without such a document.
 */
#include "app/AppVellix.h"

#include "app/FileOpening.h"

#include <cstdio>
#include <unistd.h>

#include "app/DocumentPackage.h"
#include "app/YapControl.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/FileAccess.h"

#include "app/DocumentVellix.h"
#include "canvas/GraphicViewVellix.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/Panel.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(AppVellix, AppTamberDesign, 0)

AppVellix::AppVellix() { registerActions(); }

std::string AppVellix::templateDirectory(bool shared) { return FileOpening::templateDirectory(shared); }

void AppVellix::noFileSelected() { FileOpening::noFileSelected(); }

// Null if the running application object is of another class or does not exist yet; the D-Bus
// methods test for this before each use.
AppVellix* AppVellix::shared() { return dynamic_cast<AppVellix*>(AppTamberDesign::shared()); }

void AppVellix::registerActions() {
    registerAction("terminate:", [this](kit::Object* s) { terminate(s); });
    registerAction("saveAll:", [this](kit::Object* s) { saveAll(s); });
    registerAction("select:", [this](kit::Object* s) { select(s); });
    registerAction("freeUndoBuffers:", [this](kit::Object* s) { freeUndoBuffers(s); });
    registerAction("new:", [](kit::Object*) { DocumentVellix::newDocument(); });
    registerTextActions();
    registerPanelActions();
    registerWebActions();
}

DocumentVellix* AppVellix::currentVellixDocument() const {
    return dynamic_cast<DocumentVellix*>(currentDocument());
}

// Counts windows that show a DocumentVellix, so panels and windows without a document add nothing.
int AppVellix::layoutCount() const {
    int n = 0;
    for (kit::Window* w : windowsLastFirst())
        if (dynamic_cast<DocumentVellix*>(documentInWindow(w))) ++n;
    return n;
}

const kit::Class* AppVellix::currentGraphic() const {
    DocumentVellix* d = currentVellixDocument();
    return d ? d->currentGraphic() : nullptr;
}

void AppVellix::setCurrentGraphic(const kit::Class* graphicClass) {
    // The cursor mode is reset even when no document is open to take the new graphic class.
    cursorMode_ = 0;
    if (DocumentVellix* d = currentVellixDocument()) d->setCurrentGraphic(graphicClass);
}

std::string AppVellix::printInfoPath() {
    std::string folder = libraryDirectory();
    // An empty library directory gives an empty path, not /OS_PrintInfo at the root; both users of
    // the path test for empty.
    return folder.empty() ? std::string() : folder + "/OS_PrintInfo";
}

kit::Ref<PrintInfo> AppVellix::defaultPrintInfo() {
    auto info = kit::make<PrintInfo>();
    std::string path = printInfoPath();
    // No saved layout is the normal case on a first run, so it returns the fresh PrintInfo without
    // a message.
    if (path.empty() || ::access(path.c_str(), F_OK) != 0) return info;
    try {
        kit::Ref<kit::Object> root = kit::Unarchiver::unarchiveObjectWithData(kit::readFile(path, 64 * 1024));
        // An archive whose root is another class is ignored, and a read that throws is logged
        // below; either way the caller gets a usable object, not null.
        if (auto* a = kit::cast<PrintInfoArchive>(root)) applyPrintInfo(*info, a);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Pellum: default page layout not read: %s\n", e.what());
    }
    return info;
}

bool AppVellix::saveDefaultPrintInfo() {
    PrintInfo* shared = sharedPrintInfo();
    std::string path = printInfoPath();
    // A missing print info, an empty path and a failed write all end at the alert below; success
    // is the single way past it.
    if (shared && !path.empty()) {
        try {
            kit::Ref<PrintInfoArchive> a = archivedPrintInfo(shared);
            kit::writeFileAtomically(path, kit::Archiver::archivedDataWithRootObject(a.get()));
            return true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Pellum: %s\n", e.what());
        }
    }
    kit::runAlert(kit::localized("Pellum", "Save Page Layout"), kit::localized("Pellum", "Can't save file."),
                  kit::localized("tamberLib", "OK"));
    return false;
}

void AppVellix::updateUnits(int units) {
    for (kit::Window* w : windowsLastFirst())
        if (auto* d = dynamic_cast<DocumentVellix*>(documentInWindow(w))) d->updateUnits(units);
}

void AppVellix::updateUseCache(bool flag) {
    for (kit::Window* w : windowsLastFirst())
        if (auto* d = dynamic_cast<DocumentVellix*>(documentInWindow(w))) d->updateUseCache(flag);
}

DocumentServices* AppVellix::mainDocument() { return currentVellixDocument(); }

bool AppVellix::wantsAlpha() const {
    // While a GIF or JPEG is being made, the export's own choice replaces the TIFF preference.
    if (makingGIF_ || isMakingJPEG_) return wantsAlpha_;
    return TBGetDefaultBoolValue("TIFFHasAlpha");
}

int AppVellix::bitDepth() const {
    // HTML export fixes the depth too, although wantsAlpha() does not consider it. A stored depth
    // of 0 counts as not set and gives the same 520.
    if (makingGIF_ || isMakingJPEG_ || isExportingHTML_) return 520;
    int d = TBGetDefaultIntValue("TIFFBitDepth");
    return d == 0 ? 520 : d;
}

bool AppVellix::validateMenuItem(kit::MenuItem* item) {
    if (!item) return false;
    const std::string& a = item->action();
    if (a == "doPrint:") {
        DocumentVellix* d = currentVellixDocument();
        // Printing needs a document whose view exists and holds something; the tests run in that
        // order because each relies on the one before.
        return d && d->view() && !d->view()->isEmpty();
    }
    if (a == "autoLoadEffects:") return true;
    if (a == "freeUndoBuffers:") return canUndo();
    return AppTamberDesign::validateMenuItem(item);
}

// Returns false to call off quitting. Nothing shared is removed until all questions are answered,
// so a cancelled quit still has its temporary directory.
bool AppVellix::cleanUpWorld() {
    // Edited code windows ask first; a cancel keeps the program running.
    if (YapControl* code = YapControl::existing(); code && !code->reviewUnsaved()) return false;
    if (anyDirtyDocs()) {
        int answer = kit::runAlert(kit::localized("tamberLib", "Quit"),
                                   kit::localized("Pellum", "There are unsaved documents"),
                                   kit::localized("Pellum", "Review Unsaved"), kit::localized("Pellum", "Quit Anyway"),
                                   kit::localized("tamberLib", "Cancel"));
        if (answer == kit::AlertOtherReturn) return false;
        // Quit Anyway matches neither test and goes straight on to the cleanup, without asking
        // about single documents.
        if (answer == kit::AlertDefaultReturn) {
            std::vector<kit::Window*> windows = windowsLastFirst();  // counted before the walk
            for (kit::Window* w : windows) {
                if (dynamic_cast<kit::Panel*>(w)) continue;
                DocumentTamberDesign* d = documentInWindow(w);
                if (!d) continue;
                // The extra reference keeps the document alive through the question and the
                // closing, which could otherwise release it while it is still in use here.
                kit::Ref<DocumentTamberDesign> keep(d);
                // Cancelling at one document stops the whole quit; documents closed earlier in the
                // walk stay closed.
                if (!d->windowShouldCloseCancellable(nullptr, true)) return false;
                d->closeWindowNow();
            }
        }
    }
    removeTemporaryDirectory();
    return AppTamberDesign::cleanUpWorld();
}

}  // namespace pellum
