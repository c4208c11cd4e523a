// DocumentVellix: documents of the older product ("vellix") and Save Effects.
#include <cstdio>

#include "app/AppTamberDesign.h"
#include "app/DocumentVellix.h"

#include "panels/FXManager.h"
#include "panels/ToolManager.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/SavePanel.h"
#include "platform/foundation/Localized.h"

#include <QDir>

namespace pellum {

// Opens documents of the older format and saves effects from the shown page to a file.
// newFromV1FileNewName reads and decodes the file, has convertV1Contents turn its pages into the
// present class, and passes them to the loader used for other documents. Conversion has to come
// first, since that loader refuses pages of another class. The loader calls moveForReplacing in
// turn.
void DocumentVellix::convertV1Contents(DocumentContents& contents) {
    for (auto& page : contents.pages)
        if (page && !kit::cast<GraphicViewVellix>(page)) page = GraphicViewVellix::newFromGraphicView(page.get());
    if (contents.printInfo) {
        PrintInfoArchive& info = *contents.printInfo;
        // With no margins the page equals the paper, 612 by 792 for that paper size, which agrees
        // with the frame set below and with pageSizeOf.
        info.leftMargin = info.rightMargin = info.topMargin = info.bottomMargin = 0;
        for (auto& page : contents.pages)
            if (page) page->setFrameSize(info.paperSize);
    }
}

kit::Ref<DocumentVellix> DocumentVellix::newFromV1FileNewName(const std::string& path, const std::string& name) {
    // Shows the reason and returns null, so each failure can alert and leave in one statement.
    auto refuse = [&path](const std::string& why) {
        kit::runAlert(kit::localized("tamberLib", "Open"),
                      kit::localized("tamberLib", "Can't open file.") + "\n" + path + ": " + why,
                      kit::localized("tamberLib", "OK"));
        return nullptr;
    };
    kit::Bytes data;
    std::string why;
    if (!openStreamForFileIsOld(path, false, data, why)) return refuse(why);
    DocumentContents contents;
    ToolManager::sharedInstance();  // graphic classes of the tool plug-ins
    // Unreadable data is reported by an exception. It is caught before a document is made, so a
    // failure leaves no window behind.
    try {
        contents = decodeDocument(data);
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    convertV1Contents(contents);
    kit::Ref<DocumentVellix> doc = newNoWindow();
    if (!doc->newFromStreamReplaceTitle(contents, true, name)) return nullptr;
    std::string title = name;
    doc->setName(&title);
    return doc;
}

// Shifts the graphics of the shown page by 15 in both directions. The loader calls this before its
// reset and cleanDocument, so the shift does not mark the document as edited.
void DocumentVellix::moveForReplacing() {
    GraphicViewTamberDesign* canvas = view_.get();
    if (!canvas) return;
    canvas->selectAll(canvas);
    const kit::Point by{15, 15};
    canvas->graphicsPerformAndDraw([&by](Graphic& g) { g.moveBy(&by); }, true);
    canvas->deselectAll(canvas);
}

// ---- Save Effects ---------------------------------------------------------------------------------

// The personal effects folder the effects panel lists first.
const std::string& DocumentVellix::effectsDirectory() {
    static const std::string dir = FXManager::personalSaveDirectory();
    return dir;
}

// Asks the page whether copying effects is possible now; the title and tag it may fill in are not
// used.
bool DocumentVellix::canSaveFX() const {
    auto* canvas = dynamic_cast<GraphicViewVellix*>(view_.get());
    std::string title;
    int tag = 0;
    return canvas && canvas->validateCommand("copyEffects:", title, tag);
}

void DocumentVellix::saveFX(kit::Object* sender) {
    (void)sender;
    auto* canvas = dynamic_cast<GraphicViewVellix*>(view_.get());
    if (!canvas || !canSaveFX()) return;
    // One panel serves all documents and is set up on first use.
    static kit::Ref<kit::SavePanel> panel;
    if (!panel) {
        panel = kit::SavePanel::savePanel();
        panel->setTitle(kit::localized("Pellum", "Save Effects"));
        panel->setRequiredFileType("pellumFX");
    }
    clearEditor();
    if (panel->runModalForDirectoryFile(effectsDirectory(), "") != kit::PanelOKButton) return;
    // A failed write alerts with its reason (saveFXFile).
    if (!canvas->saveFXFile(panel->filename())) {
        std::fprintf(stderr, "could not save: %s\n", panel->filename().c_str());
        return;
    }
    // Reached only after a successful write, so the effects manager is not told of a file that
    // failed.
    FXManager::fxManager()->updateForFile(panel->filename());
}

}  // namespace pellum
