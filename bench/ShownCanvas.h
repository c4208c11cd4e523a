// A page canvas shown in a window through its scroll view, for the redraw benchmarks.
#pragma once

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "platform/appkit/Window.h"

struct ShownCanvas {
    pellum::ChangeManager manager;
    kit::Ref<kit::Window> window;
    kit::Ref<pellum::TiledScrollView> scroll;
    kit::Ref<pellum::GraphicViewTamberDesign> canvas;

    ShownCanvas() {
        pellum::DefaultsTB::sharedInstance();
        window = kit::make<kit::Window>(kit::Rect(0, 0, 700, 900));
        scroll = kit::make<pellum::TiledScrollView>(kit::Rect(0, 0, 700, 900));
        canvas = kit::make<pellum::GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        canvas->setChangeManager(&manager);
        scroll->setDocumentView(canvas->hostView());
        window->setContentView(scroll.get());
        window->orderFront();
    }
};
