// Shared pieces of the canvas tests: a page with a document, and plain graphics.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/ChangeManager.h"
#include "canvas/GraphicView.h"
#include "model/Graphic.h"

namespace pellum::test {

// A canvas that remembers the areas it was asked to redraw.
class RecordingView : public GraphicView {
public:
    using GraphicView::GraphicView;
    void cacheAndUpdateLinks(const kit::Rect& r, bool updateLinks) override {
        (void)updateLinks;
        redrawn.push_back(r);
    }
    std::vector<kit::Rect> redrawn;
};

inline kit::Ref<Graphic> box(float x, float y, float w = 20, float h = 10) {
    auto g = kit::make<Graphic>();
    g->setBounds({x, y, w, h});
    g->deselect();
    return g;
}

struct Page {
    ChangeManager manager;
    RecordingView view{kit::Rect(0, 0, 612, 792)};
    Page() { view.setChangeManager(&manager); }

    std::string undoTitle() const {
        std::string t;
        manager.validateMenuItem("undoChange:", t);
        return t;
    }
    std::string redoTitle() const {
        std::string t;
        manager.validateMenuItem("redoChange:", t);
        return t;
    }
};

// The graphics as indexes into a list of known graphics, front-most first.
inline std::vector<int> indexesOf(const GraphicList& list, const std::vector<kit::Ref<Graphic>>& known) {
    std::vector<int> out;
    for (auto& g : list) {
        int n = -1;
        for (std::size_t i = 0; i < known.size(); ++i)
            if (known[i].get() == g.get()) n = static_cast<int>(i);
        out.push_back(n);
    }
    return out;
}

}  // namespace pellum::test
