// The whole program, run as a user would: once it is up, every menu of every window is
// opened and closed again, the font panel is shown and closed, then the program quits. The quitting test checks its status.
#include <QCoreApplication>
#include <cstdlib>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "app/ApplicationMain.h"
#include "export/ExportStartup.h"
#include "panels/PanelsStartup.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/FontPanel.h"
#include "platform/appkit/Window.h"

namespace {

void openEveryMenu() {
    for (kit::Window* w : kit::Application::shared().windows()) {
        auto* bar = qobject_cast<QMenuBar*>(w->menuBar());
        if (!bar) continue;
        for (QAction* a : bar->actions()) {
            QMenu* menu = a->menu();
            if (!menu) continue;
            menu->popup(bar->mapToGlobal(QPoint(0, bar->height())));
            QCoreApplication::processEvents();
            menu->hide();
        }
    }
}

// The higher subsystems, kept while the program runs (as the program's own main does).
struct Subsystems : kit::Object {
    kit::Ref<kit::Object> panels = pellum::registerPanels(), exporting = pellum::registerExport();
};

kit::Ref<kit::Object> startAndQuitLater() {
    kit::Ref<kit::Object> panels = kit::make<Subsystems>();
    QTimer::singleShot(300, [] {
        openEveryMenu();
        kit::Application::shared().sendAction("orderFrontFontPanel:", nullptr, nullptr);
        QCoreApplication::processEvents();
        if (!kit::FontPanel::sharedFontPanel().isVisible()) std::exit(3);
        kit::FontPanel::sharedFontPanel().orderOut();
        kit::Application::shared().terminate(nullptr);
    });
    return panels;
}

}  // namespace

int main(int argc, char** argv) { return pellum::applicationMain(argc, argv, startAndQuitLater); }
