// Stand-ins for the application, canvas and inspector that graphics talk to, and a
// graphic subclass that draws a unit square.
#pragma once

#include <string>
#include <vector>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/Graphic.h"
#include "model/InspectorServices.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"
#include "tests/support/ScopedDefaults.h"

namespace pellum::testing {

class FakePane : public InspectorPane {
public:
    explicit FakePane(std::string n) : name(std::move(n)) {}
    std::string paneName() const override { return name; }
    std::string name;
};

class FakeInspector : public InspectorServices {
public:
    FakePane first{"Graphic"}, second{"Graphic2"}, other{"Arc"}, box{"BoxGraphic"}, sizeLoc{"SizeLoc"};
    InspectorPane* graphicInspector() override { return &first; }
    InspectorPane* graphicInspector2() override { return &second; }
    InspectorPane* boxGraphicInspector() override { return &box; }
    InspectorPane* sizeLocInspector() override { return &sizeLoc; }
    bool appliesTo(InspectorPane* pane, Graphic*) override { return pane && pane != &other; }
};

class FakeApp : public AppServices {
public:
    float zoomValue = 1;
    int layer = 0;
    bool lockMinimum = false;
    FakeInspector inspectorController;
    float zoom() const override { return zoomValue; }
    int currentLayer() const override { return layer; }
    bool lockDrawsMinimum() const override { return lockMinimum; }
    InspectorServices* inspector() override { return &inspectorController; }
};

// Registers a fake application for the lifetime of a test.
class ScopedFakeApp {
public:
    ScopedFakeApp() { AppServices::setShared(&app); }
    ~ScopedFakeApp() { AppServices::setShared(nullptr); }
    FakeApp app;
};

class FakeCanvas : public GraphicCanvas {
public:
    std::vector<std::pair<int, std::string>> seeks;
    std::vector<std::string> urls;
    bool urlResult = true;
    float spacing = 0;  // 0: grid disabled, whole units
    kit::Rect bounds() const override { return {0, 0, 612, 792}; }
    kit::Point grid(kit::Point p) const override {
        float s = spacing > 0 ? spacing : 1;
        return {std::floor(p.x / s + 0.5f) * s, std::floor(p.y / s + 0.5f) * s};
    }
    void seekPageAnchor(int page, const std::string& anchor) override { seeks.emplace_back(page, anchor); }
    bool openTheURL(const std::string& url) override {
        urls.push_back(url);
        return urlResult;
    }
};

using pellum::ScopedDefaults;

// A graphic that fills its frame and counts its drawing.
class SquareGraphic : public Graphic {
    KIT_CLASS(SquareGraphic)
public:
    using Graphic::draw;
    int drawn = 0;
    void unitDraw() override {
        ++drawn;
        kit::PSrectfill(0, 0, 1, 1);
    }
};

// A rotated graphic draws in a turned system about its centre and leaves it in force.
class TurnedGraphic : public Graphic {
    KIT_CLASS(TurnedGraphic)
public:
    using Graphic::draw;
    bool draw() override {
        kit::PStranslate(bounds_.midX(), bounds_.midY());
        kit::PSrotate(rotation_);
        kit::PSrectfill(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width, bounds_.size.height);
        return true;
    }
};

// A painter that counts its graphics-state saves and restores.
class CountingContext : public kit::PainterContext {
public:
    using kit::PainterContext::PainterContext;
    int depth = 0, maxDepth = 0, saves = 0, restores = 0;
    void gsave() override {
        ++saves;
        maxDepth = std::max(maxDepth, ++depth);
        kit::PainterContext::gsave();
    }
    void grestore() override {
        ++restores;
        --depth;
        kit::PainterContext::grestore();
    }
};

}  // namespace pellum::testing
