#include "export/ExportStartup.h"

#include <QWidget>

#include "app/DataWellProvider.h"
#include "app/DocumentVellix.h"
#include "canvas/GraphicViewVellix.h"
#include "export/HTMLPreferences.h"
#include "export/Jpegger.h"
#include "export/PLDataWell.h"
#include "export/TextViewLinks.h"
#include "export/TracerControl.h"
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
    if (!image->initWithImage(picture.get())) return nullptr;
    return image;
}

DocumentVellix* mainVellixDocument() { return dynamic_cast<DocumentVellix*>(AppServices::shared().mainDocument()); }

// Keeps the registrations; takes them back when released.
class ExportSession : public kit::Object {
public:
    ExportSession() {
        DataWellProvider::setShared(&wells_);
        if (!AlternateImagePanel::shared()) AlternateImagePanel::setShared(&alternate_);
        GraphicViewVellix::otherImageReaderHook() = readOtherImage;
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
    }
    ~ExportSession() override {
        for (const char* action : {"autoTrace:", "traceTIFFIn:", "runHtmlPreferences:", "inspectPageHTML:",
                                   "loadHTMLInspector:"})
            kit::Application::shared().unregisterAction(action);
        if (AlternateImagePanel::shared() == &alternate_) AlternateImagePanel::setShared(nullptr);
        GraphicViewVellix::otherImageReaderHook() = nullptr;
        if (kit::TextView::dropHandler() == textlinks::dropHandler()) kit::TextView::dropHandler() = nullptr;
        if (DataWellProvider::shared() == &wells_) DataWellProvider::setShared(nullptr);
    }

private:
    ExportWells wells_;
    AlternateImageOpenPanel alternate_;
};

}  // namespace

kit::Ref<kit::Object> registerExport() { return kit::make<ExportSession>(); }

}  // namespace pellum
