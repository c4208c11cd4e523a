// Pages of boxes for the web table tests: a page canvas, a page record with margins and
// tolerance, graphics placed in table coordinates, and defaults set for one test.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "canvas/GraphicViewVellix.h"
#include "canvas/PageHtmlRecord.h"
#include "model/Graphic.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum::test {

// Sets user defaults for a test and takes them away afterwards.
class WebDefaults {
public:
    WebDefaults(std::initializer_list<std::pair<std::string, kit::UserDefaults::Value>> values) {
        auto& d = kit::UserDefaults::standardUserDefaults();
        for (const auto& [k, v] : values) {
            keys_.push_back(k);
            d.setObjectForKey(v, k);
        }
    }
    ~WebDefaults() {
        auto& d = kit::UserDefaults::standardUserDefaults();
        for (const auto& k : keys_) d.removeObjectForKey(k);
    }

private:
    std::vector<std::string> keys_;
};

// A graphic that writes its own cell: the HTML it was given.
class CellGraphic : public Graphic {
public:
    explicit CellGraphic(std::string html) : html_(std::move(html)) { init(); }
    std::optional<std::string> htmlCodeInPath(const std::string&) override { return html_; }

private:
    std::string html_;
};

// A box in table coordinates: points right of the left margin, points down from the top
// margin line.
struct Box {
    float x, y, w, h;
    const char* html = "";
};

// A 600 by 800 page with margins 8 and the given tolerance.
struct WebPage {
    static constexpr float kWidth = 600, kHeight = 800, kMargin = 8;
    kit::Ref<GraphicViewVellix> view = kit::make<GraphicViewVellix>(kit::Rect{0, 0, kWidth, kHeight});
    kit::Ref<PageHtmlRecord> record = kit::make<PageHtmlRecord>();
    std::vector<Graphic*> graphics;  // in the order given, which is the list order

    explicit WebPage(int tolerance = 3) {
        record->setLeftMargin(int(kMargin));
        record->setTopMargin(int(kMargin));
        record->setGridSize(tolerance);
    }
    static kit::Rect pageRect(const Box& b) {
        return {b.x + kMargin, kHeight - kMargin - b.y - b.h, b.w, b.h};
    }
    // Places the boxes so that the first given is the front-most (first in the list).
    void place(const std::vector<Box>& all) {
        std::vector<Graphic*> made(all.size());
        for (std::size_t i = all.size(); i-- > 0;) {
            auto g = kit::make<CellGraphic>(all[i].html);
            g->setBounds(pageRect(all[i]));
            view->insertGraphic(g.get());
            made[i] = g.get();
        }
        graphics.insert(graphics.begin(), made.begin(), made.end());
    }
};

}  // namespace pellum::test
