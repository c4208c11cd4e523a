// A page canvas shown in a window through its scroll view, for the redraw benchmarks.
#pragma once

#include <string>

#include "PageJson.h"
#include "PageZoom.h"
#include "PageSummary.h"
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
    PageZoom app{[this] { return canvas ? canvas->zoom() : 1.0f; }};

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

    // The graphics of a page file in place of what the canvas holds.
    void loadPage(const std::string& file, const char* program) {
        kit::Ref<pellum::GraphicView> page = bench::pageFromJson(file, program);
        manager.disableChanges();
        canvas->mutableGlist().clear();
        const auto& list = page->glist();
        for (auto it = list.rbegin(); it != list.rend(); ++it) canvas->insertGraphic(it->get());
        manager.enableChanges();
    }

    // The whole page redrawn as the window redraws it, at the zoom: warm, and first with
    // nothing kept (no masks, no graphic's own image).
    bench::ZoomFigures measureAt(float zoom) {
        canvas->setZoom(zoom);
        return bench::measureZoom(
            [this] {
                canvas->cache(canvas->bounds());
                canvas->flushWindow();
            },
            [this] {
                for (const auto& g : canvas->glist()) g->freeCache();
            });
    }
};
