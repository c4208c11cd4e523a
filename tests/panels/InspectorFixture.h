// A page with a document and the application's inspector controller registered where
// graphics and the canvas look for it.
#pragma once

#include <gtest/gtest.h>

#include "model/AppServices.h"
#include "panels/VellixController.h"
#include "tests/canvas/CanvasFixture.h"

namespace pellum::test {

// Joins a page, shared application services and an inspector controller for tests of the panes.
// The constructor publishes the services and starts the controller; the destructor withdraws the
// shared pointers while the members still exist. put() adds a graphic to the page, and
// selectOnly() changes the selection and loads the inspectors for it.
class InspectorApp : public AppServices {
public:
    InspectorServices* inspector() override { return controller; }
    InspectorServices* controller = nullptr;
};

struct InspectorPage : ::testing::Test {
    Page page;
    InspectorApp app;
    kit::Ref<VellixController> c = kit::make<VellixController>();
    std::vector<kit::Ref<Graphic>> g;

    InspectorPage() {
        // Set before the services are shared, so a lookup through them finds the controller at
        // once.
        app.controller = c.get();
        AppServices::setShared(&app);
        c->initInTimeMonitorDone(nullptr, nullptr);
        VellixController::secondTime() = false;
    }
    ~InspectorPage() override {
        AppServices::setShared(nullptr);
        CanvasInspector::setShared(nullptr);
    }
    GraphicView& view() { return page.view; }
    Graphic* put(kit::Ref<Graphic> graphic, bool selected = true) {
        if (selected) graphic->select();
        g.push_back(graphic);
        view().mutableGlist().push_back(graphic);
        view().getSelection();
        return graphic.get();
    }
    // A null graphic leaves nothing selected, and the inspectors are still loaded.
    void selectOnly(Graphic* graphic) {
        for (auto& x : g) x->deselect();
        if (graphic) graphic->select();
        view().getSelection();
        c->loadInspectorsIn(view().selectedGraphics(), &view());
    }
};

}  // namespace pellum::test
