/*
 * Connects the panels with the application for as long as one session object lives. registerPanels
 * creates the session; its constructor makes the inspector controller and then hands out the tool
 * strips, the align commands and the named menu actions. The destructor takes these back in its
 * body, before the controller and the strips they point to are destroyed. The caller must
 * therefore hold on to the returned reference while the panels are in use.
 */
#include "panels/PanelsStartup.h"

#include "app/AppTamberDesign.h"
#include "app/MainMenu.h"
#include "app/ToolStripProvider.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "panels/AlignInspector.h"
#include "panels/FXManager.h"
#include "panels/Info.h"
#include "panels/MakePattern.h"
#include "panels/PatternPalette.h"
#include "panels/TextFinder.h"
#include "panels/ToolStripWindowView.h"
#include "panels/VellixController.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Panel.h"

namespace pellum {

namespace {

class DocumentToolStrips : public ToolStripProvider {
public:
    void addToolsInWindowScrollView(kit::Window* window, TiledScrollView* scrollView,
                                    GraphicHandler handler) override {
        ToolStripWindowView* view = ToolStripWindowView::addToolsInWindowScrollView(window, scrollView);
        // If no strip comes back, the handler is dropped with the call.
        if (view) view->toolBar()->setCurrentGraphicHandler(std::move(handler));
    }
    void selectPointerInWindow(kit::Window* window) override {
        // A window without a strip is left alone. The pointer is expected in the first cell of the
        // tool matrix, so rearranging the cells affects this call.
        if (ToolStripWindowView* view = ToolStripWindowView::inWindow(window))
            view->toolBar()->tools()->selectCellAtRowCol(0, 0);
    }
};

// Keeps the controller; takes the registrations back when released.
class PanelsSession : public kit::Object {
public:
    PanelsSession() {
        // Comes first because the shortcuts, the application's inspector and several actions below
        // all use the controller.
        controller_ = kit::make<VellixController>();
        controller_->initInTimeMonitorDone(nullptr, nullptr);
        // Key equivalents reach the main window's document from the inspector too.
        MainMenu::installShortcutsInPanel(controller_->inspectorPanel());
        if (AppTamberDesign* app = AppTamberDesign::shared()) app->setInspector(controller_.get());
        ToolStripProvider::setShared(&strips_);
        // The align pane runs the page canvas's own commands.
        AlignInspector::setCanvasCommands(
            [](GraphicView* v) {
                // Views of another class fail the cast and the command does nothing.
                if (auto* t = dynamic_cast<GraphicViewTamberDesign*>(v)) t->align();
            },
            [](GraphicView* v) {
                if (auto* t = dynamic_cast<GraphicViewTamberDesign*>(v)) t->distribute();
            });
        // The Find panel serves every text; the information panel is made once.
        kit::Application& app = kit::Application::shared();
        // The shared panel objects are asked for when an action runs, not captured here.
        app.registerAction("orderFrontFindPanel:", [](kit::Object* s) { TextFinder::sharedInstance()->orderFrontFindPanel(s); });
        app.registerAction("findNext:", [](kit::Object* s) { TextFinder::sharedInstance()->findNext(s); });
        app.registerAction("findPrevious:", [](kit::Object* s) { TextFinder::sharedInstance()->findPrevious(s); });
        app.registerAction("enterSelection:", [](kit::Object* s) { TextFinder::sharedInstance()->enterSelection(s); });
        app.registerAction("info:", [](kit::Object* s) { Info::shared()->showPanel(s); });
        app.registerAction("loadFX:", [](kit::Object*) { FXManager::fxManager()->loadFXPanel(); });
        app.registerAction("orderFrontPatternEditor:", [](kit::Object*) {
            // Each link may be absent: without an application, document or canvas the editor is
            // still called, with a null graphic.
            DocumentTamberDesign* doc = AppTamberDesign::shared() ? AppTamberDesign::shared()->currentDocument() : nullptr;
            Graphic* selected = doc && doc->canvas() ? doc->canvas()->selectedGraphic() : nullptr;
            MakePattern::new_()->editPatternInGraphic(selected);
        });
        app.registerAction("orderFrontPatternPalette:", [](kit::Object* s) {
            if (PatternPalette* palette = PatternPalette::new_()) palette->orderFront(s);
        });
        // The actions capture a plain pointer and do not keep the controller alive. That holds
        // because the destructor unregisters them before controller_ is released.
        VellixController* c = controller_.get();
        app.registerAction("orderFrontInspectorPanel:", [c](kit::Object* s) { c->makeKeyAndOrderFront(s); });
        app.registerAction("orderFrontNewInspector:", [c](kit::Object* s) { c->orderFront(s); });
        app.registerAction("resetDefaults:", [c](kit::Object*) { c->resetDefaultsAndDisplay(true); });
    }
    ~PanelsSession() override {
        // These names have to match those registered in the constructor. An action added there but
        // not here would outlive the session.
        for (const char* action : {"orderFrontFindPanel:", "findNext:", "findPrevious:", "enterSelection:", "info:",
                                   "loadFX:", "orderFrontPatternEditor:", "orderFrontPatternPalette:",
                                   "orderFrontInspectorPanel:", "orderFrontNewInspector:", "resetDefaults:"})
            kit::Application::shared().unregisterAction(action);
        AlignInspector::setCanvasCommands({}, {});
        // Cleared only if these strips are still the shared ones, so a provider set later by
        // someone else stays in place. The inspector below is treated the same way.
        if (ToolStripProvider::shared() == &strips_) ToolStripProvider::setShared(nullptr);
        AppTamberDesign* app = AppTamberDesign::shared();
        if (app && app->inspector() == controller_.get()) app->setInspector(nullptr);
    }

private:
    kit::Ref<VellixController> controller_;
    DocumentToolStrips strips_;
};

}  // namespace

// The session comes back as a plain kit::Object, since callers need only its lifetime.
kit::Ref<kit::Object> registerPanels() { return kit::make<PanelsSession>(); }

}  // namespace pellum
