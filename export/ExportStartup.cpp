/*
 * Connects the export code to the application through shared providers, hooks and named actions.
 * registerExport makes one session object whose constructor installs them and whose destructor
 * takes them out again, so the caller's reference decides how long they work. The providers are
 * members of that session and are registered by pointer. The hooks for reading images and drawing
 * the table grid are plain functions, and the grid keeps its last table between calls so that
 * repeated drawing need not lay the page out again.
 */
#include "export/ExportStartup.h"

#include <QWidget>
#include <cstdint>
#include <vector>

#include "app/DataWellProvider.h"
#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "canvas/GraphicViewVellix.h"
#include "export/HTMLPreferences.h"
#include "export/Jpegger.h"
#include "export/PLDataWell.h"
#include "export/TableInfo.h"
#include "export/TextToHTML.h"
#include "export/TextViewLinks.h"
#include "export/WebCommands.h"
#include "export/TracerControl.h"
#include "export/WebExport.h"
#include "model/AppServices.h"
#include "model/HTMLRecord.h"
#include "model/Image.h"
#include "model/InspectorServices.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/TextView.h"

namespace pellum {

namespace {

class ExportWells : public DataWellProvider {
public:
    ExportWell* makeExportWell(QWidget* parent, std::function<DocumentVellix*()> document) override {
        return new PLDataWell(parent, std::move(document));
    }
    ExportWell* exportWellInWindowOf(QWidget* widget) override {
        if (!widget) return nullptr;
        // The search starts at the top-level window and goes through its descendants, so any
        // widget of the window will do; null means it has no well.
        return widget->window()->findChild<PLDataWell*>();
    }
};

// The alternate image of a web record, chosen in the open panel.
class AlternateImageOpenPanel : public AlternateImagePanel {
public:
    std::string runForImage(const std::string& title) override {
        kit::Ref<kit::OpenPanel> panel = kit::OpenPanel::openPanel();
        panel->setTitle(title);
        panel->setAllowsMultipleSelection(false);
        panel->setAllowedFileTypes({"gif", "GIF", "jpg", "jpeg", "JPG", "JPEG", "png", "tiff", "tif"});
        // Cancelling gives an empty path, which is how the caller learns that nothing was chosen.
        if (panel->runModal() != kit::PanelOKButton) return {};
        return panel->filename();
    }
};

// A JPEG or GIF file as an image graphic; null when it cannot be read.
kit::Ref<Graphic> readOtherImage(const std::string& path, float gamma, std::string* error) {
    kit::Ref<kit::Image> picture = Jpegger::shared()->convertJPEGFileToNSImageGammaFactor(path, gamma);
    if (!picture) {
        if (error) *error = "unreadable picture";
        return nullptr;
    }
    kit::Ref<Image> image = Graphic::newGraphic<Image>();
    // Failure here leaves the error text untouched, so callers must test the result for null and
    // not rely on the message.
    if (!image->initWithImage(picture.get())) return nullptr;
    return image;
}

// The page's layout table, built without moving graphics or making pictures, drawn over it.
// The table of the last page drawn is kept until its graphics, margins or tolerance change.
struct KeptTable {
    // Only compared with the view being drawn and never followed, so it does not keep the view
    // alive.
    const GraphicViewVellix* view = nullptr;
    std::vector<float> key;
    kit::Ref<TableInfo> table;
};

// Flattens what the table depends on into floats, so one vector comparison tells whether the kept
// table still fits. The key has five page values, two for the record's address and six for each
// graphic: 3 graphics give 5 + 2 + 18 = 25 floats. A new input to the table layout must be added
// here too, or a stale table would be drawn.
std::vector<float> tableKey(const GraphicViewVellix& view, const PageHtmlRecord* record) {
    std::vector<float> key;
    const GraphicList& list = view.glist();
    key.reserve(list.size() * 6 + 8);
    const kit::Rect b = view.bounds();
    key.insert(key.end(), {b.size.width, b.size.height, float(record->leftMargin()), float(record->topMargin()),
                           float(record->gridSize())});
    // An address becomes two floats, one for its upper part and one for its low 32 bits.
    auto address = [](const void* p) {
        const auto n = reinterpret_cast<std::uintptr_t>(p);
        return std::pair<float, float>(float(n >> 32), float(n & 0xffffffffu));
    };
    const auto [r0, r1] = address(record);
    key.insert(key.end(), {r0, r1});
    for (const auto& g : list) {
        const kit::Rect r = g->bounds();
        const auto [a0, a1] = address(g.get());
        key.insert(key.end(), {a0, a1, r.origin.x, r.origin.y, r.size.width, r.size.height});
    }
    return key;
}

// Draws the page's table cells, building the table only when the view or its key differs from the
// last call. A page without a record draws nothing.
void drawTableGrid(GraphicViewVellix& view, PageHtmlRecord* record, float top, float left) {
    if (!record) return;
    // One table is kept for the whole program, so drawing two pages in turn builds it anew each
    // time.
    static KeptTable kept;
    std::vector<float> key = tableKey(view, record);
    if (kept.view != &view || kept.key != key || !kept.table) {
        kit::Window* w = view.window();
        // The document stays null when the view has no window or the window's delegate is of
        // another type; the table is built either way.
        auto* doc = w ? dynamic_cast<DocumentVellix*>(w->delegate()) : nullptr;
        auto table = kit::make<TableInfo>();
        table->initForViewInPRecordDocMoveThemNoGraphics(&view, std::nullopt, record, doc, false, true);
        kept = {&view, std::move(key), table};
    }
    // The offsets lose their fraction here: a top of 12.7 is passed as 12.
    kept.table->drawTableCellsTopLeft(view.bounds(), int(top), int(left));
}

DocumentVellix* mainVellixDocument() { return dynamic_cast<DocumentVellix*>(AppServices::shared().mainDocument()); }

// Keeps the registrations; takes them back when released.
class ExportSession : public kit::Object {
public:
    // Installs the hooks and actions. The lambdas capture nothing, so they hold no pointer to the
    // session; the providers do point into it.
    ExportSession() {
        DataWellProvider::setShared(&wells_);
        // A panel that is already registered is left in place, and so is an existing text drop
        // handler below.
        if (!AlternateImagePanel::shared()) AlternateImagePanel::setShared(&alternate_);
        GraphicViewVellix::otherImageReaderHook() = readOtherImage;
        GraphicViewVellix::tableGridHook() = drawTableGrid;
        if (!kit::TextView::dropHandler()) kit::TextView::dropHandler() = textlinks::dropHandler();
        kit::Application& app = kit::Application::shared();
        app.registerAction("runHtmlPreferences:", [](kit::Object*) { HTMLPreferences::new_()->runModalPreferences(); });
        app.registerAction("inspectPageHTML:", [](kit::Object*) {
            if (DocumentVellix* doc = mainVellixDocument()) PageHTMLOptions::new_()->runModalForDoc(doc);
        });
        app.registerAction("loadHTMLInspector:", [](kit::Object*) {
            if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->loadHtmlInspector();
        });
        app.registerAction("autoTrace:", [](kit::Object* s) { TracerControl::instance()->autoTrace(s); });
        // The service's trace of the picture it placed: the sender is the document.
        app.registerAction("traceTIFFIn:", [](kit::Object* s) {
            if (auto* document = dynamic_cast<DocumentVellix*>(s)) TracerControl::instance()->traceTIFFIn(document);
        });
        DocumentVellix::addWindowAction("alignToTable:", [](DocumentVellix* doc, kit::Object* s) { alignToTable(doc, s); });
        DocumentVellix::addWindowAction("saveHTML:", [](DocumentVellix* doc, kit::Object* s) { saveHTML(*doc, s); });
        AppVellix::textToHTMLHook() = [](TextGraphic* g, DocumentVellix* doc, GraphicViewTamberDesign* view) {
            // Without a document there is no record to look up, and the conversion is given null
            // for both.
            PageHtmlRecord* record = doc ? doc->pageHtmlManager()->recordForView(view) : nullptr;
            return TextToHTML::HTMLForTextGraphicInPRecordForForView(g, std::string(), record, doc, view);
        };
    }
    // Undoes the constructor's work while the members still exist, so no shared pointer to them is
    // left behind. An action added to the constructor must be removed here as well.
    ~ExportSession() override {
        for (const char* action : {"autoTrace:", "traceTIFFIn:", "runHtmlPreferences:", "inspectPageHTML:",
                                   "loadHTMLInspector:"})
            kit::Application::shared().unregisterAction(action);
        // The shared slot is cleared only if it still holds this session's panel; one set by
        // someone else stays.
        if (AlternateImagePanel::shared() == &alternate_) AlternateImagePanel::setShared(nullptr);
        GraphicViewVellix::otherImageReaderHook() = nullptr;
        GraphicViewVellix::tableGridHook() = nullptr;
        if (kit::TextView::dropHandler() == textlinks::dropHandler()) kit::TextView::dropHandler() = nullptr;
        DocumentVellix::removeWindowAction("alignToTable:");
        DocumentVellix::removeWindowAction("saveHTML:");
        AppVellix::textToHTMLHook() = nullptr;
        if (DataWellProvider::shared() == &wells_) DataWellProvider::setShared(nullptr);
    }

private:
    ExportWells wells_;
    AlternateImageOpenPanel alternate_;
};

}  // namespace

kit::Ref<kit::Object> registerExport() { return kit::make<ExportSession>(); }

}  // namespace pellum
