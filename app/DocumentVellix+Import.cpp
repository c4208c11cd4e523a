// Import: files of other kinds placed on the shown page.
#include "app/DocumentVellix.h"
#include "panels/TBPanelAccessory.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"

#include <filesystem>

namespace pellum {

// Places files chosen in an open panel on the shown page. The import action runs the panel with
// the types from openFileTypes, then passes the file names and the link or copy choice to
// importFiles, which loads them one after another. registerImportAction connects this, and saving
// effects, to the window.
const std::vector<std::string>& DocumentVellix::openFileTypes() {
    // Built on the first call and kept. The extra types are appended only where the image types
    // lack them, so none is listed twice.
    static const std::vector<std::string> types = [] {
        std::vector<std::string> t = GraphicView::imageFileTypes();
        for (const char* own : {"pellumImage", "ps", "VXimage", "rtf"})
            if (std::find(t.begin(), t.end(), own) == t.end()) t.push_back(own);
        return t;
    }();
    return types;
}

// Returns how many files were placed. One that fails gets its own alert and the rest still load;
// without a shown page the result is 0.
int DocumentVellix::importFiles(const std::vector<std::string>& paths, bool link) {
    GraphicViewTamberDesign* canvas = view_.get();
    if (!canvas) return 0;
    const kit::Rect shown = canvas->visibleRect();
    // The centre of what is shown, so the graphics land in view however the page scrolls.
    const kit::Point at{shown.midX(), shown.midY()};
    int placed = 0;
    for (const std::string& path : paths) {
        std::string extension = std::filesystem::path(path).extension().string();
        // The path library keeps the dot: "photo.tiff" gives ".tiff", which becomes "tiff". A name
        // without an extension stays empty.
        if (!extension.empty()) extension.erase(0, 1);
        std::string why;
        if (canvas->loadFileExtensionDoLinkAt(path, extension, link, at, &why)) {
            ++placed;
            continue;
        }
        kit::runAlert(kit::localized("Pellum", "Import"),
                      kit::localized("Pellum", "Unable to import that image into Pellum.") + "\n" + path + ": " + why);
    }
    return placed;
}

void DocumentVellix::import(kit::Object* sender) {
    (void)sender;
    static kit::Ref<kit::OpenPanel> panel;
    if (!panel) {
        panel = kit::OpenPanel::openPanel();
        panel->setAllowsMultipleSelection(true);
        panel->setTitle(kit::localized("Pellum", "Import"));
        panel->setAccessoryView(ImportLinkCopyAcc::sharedInstance()->accessoryView());
    }
    // Text being edited is ended before the panel opens, so no editor is active when the graphics
    // arrive.
    clearEditor();
    if (panel->runModalForDirectoryFileTypes(directory_, openFileTypes()) != kit::PanelOKButton) return;
    importFiles(panel->filenames(), ImportLinkCopyAcc::sharedInstance()->isLink());
}

void DocumentVellix::registerImportAction() {
    if (kit::Window* w = window_.get()) {
        // Both actions hold a plain pointer to this document, so it must live as long as the
        // window can call them.
        w->registerAction("import:", [this](kit::Object* s) { import(s); });
        w->registerAction("saveFX:", [this](kit::Object* s) { saveFX(s); });
    }
}

}  // namespace pellum
