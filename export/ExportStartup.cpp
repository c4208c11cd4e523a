#include "export/ExportStartup.h"

#include <QWidget>

#include "app/DataWellProvider.h"
#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "export/PLDataWell.h"
#include "export/TextToHTML.h"
#include "export/WebCommands.h"
#include "export/TracerControl.h"
#include "export/WebExport.h"
#include "platform/appkit/Application.h"

namespace pellum {

namespace {

class ExportWells : public DataWellProvider {
public:
    ExportWell* makeExportWell(QWidget* parent, std::function<DocumentVellix*()> document) override {
        return new PLDataWell(parent, std::move(document));
    }
    ExportWell* exportWellInWindowOf(QWidget* widget) override {
        if (!widget) return nullptr;
        return widget->window()->findChild<PLDataWell*>();
    }
};

// Keeps the registrations; takes them back when released.
class ExportSession : public kit::Object {
public:
    ExportSession() {
        DataWellProvider::setShared(&wells_);
        kit::Application& app = kit::Application::shared();
        app.registerAction("autoTrace:", [](kit::Object* s) { TracerControl::instance()->autoTrace(s); });
        // The service's trace of the picture it placed: the sender is the document.
        app.registerAction("traceTIFFIn:", [](kit::Object* s) {
            if (auto* document = dynamic_cast<DocumentVellix*>(s)) TracerControl::instance()->traceTIFFIn(document);
        });
        DocumentVellix::addWindowAction("alignToTable:", [](DocumentVellix* doc, kit::Object* s) { alignToTable(doc, s); });
        DocumentVellix::addWindowAction("saveHTML:", [](DocumentVellix* doc, kit::Object* s) { saveHTML(*doc, s); });
        AppVellix::textToHTMLHook() = [](TextGraphic* g, DocumentVellix* doc, GraphicViewTamberDesign* view) {
            PageHtmlRecord* record = doc ? doc->pageHtmlManager()->recordForView(view) : nullptr;
            return TextToHTML::HTMLForTextGraphicInPRecordForForView(g, std::string(), record, doc, view);
        };
    }
    ~ExportSession() override {
        for (const char* action : {"autoTrace:", "traceTIFFIn:"}) kit::Application::shared().unregisterAction(action);
        DocumentVellix::removeWindowAction("alignToTable:");
        DocumentVellix::removeWindowAction("saveHTML:");
        AppVellix::textToHTMLHook() = nullptr;
        if (DataWellProvider::shared() == &wells_) DataWellProvider::setShared(nullptr);
    }

private:
    ExportWells wells_;
};

}  // namespace

kit::Ref<kit::Object> registerExport() { return kit::make<ExportSession>(); }

}  // namespace pellum
