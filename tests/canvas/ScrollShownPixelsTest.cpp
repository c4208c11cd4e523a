// A scroll moves the pixels on screen and draws only the strips that came into view: the
// window then shows what drawing it all again shows, with and without the page cache.
#include <gtest/gtest.h>

#include <QImage>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "model/Circle.h"
#include "model/Rectangle.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/Color.h"

namespace pellum {
namespace {

struct ShownPage : testing::Test {
    ChangeManager manager;
    kit::Ref<kit::Window> window;
    kit::Ref<TiledScrollView> scroll;
    kit::Ref<GraphicViewTamberDesign> canvas;

    void SetUp() override {
        DefaultsTB::sharedInstance();
        window = kit::make<kit::Window>(kit::Rect(0, 0, 500, 400));
        scroll = kit::make<TiledScrollView>(kit::Rect(0, 0, 500, 400));
        canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        canvas->setChangeManager(&manager);
        scroll->setDocumentView(canvas->hostView());
        window->setContentView(scroll.get());
        window->orderFront();
        manager.disableChanges();
        // Over the whole page, and small ones in its top left corner, which zoom 8 shows.
        for (int i = 0; i < 120; ++i) {
            kit::Ref<Graphic> g = i % 2 ? kit::Ref<Graphic>(kit::make<Circle>()) : kit::Ref<Graphic>(kit::make<Rectangle>());
            g->init();
            if (i < 60) g->setBounds({float((i * 97) % 560), float((i * 61) % 740), float(10 + i % 40), float(12 + i % 30)});
            else g->setBounds({float((i * 37) % 110), float(792 - 4 - (i * 23) % 90), float(2 + i % 9), float(3 + i % 7)});
            g->setFill(2);
            g->changeColor(kit::Color::colorWithCalibratedRGB(float(i % 3) / 2, float(i % 5) / 4, 0.5f).get());
            g->deselect();
            canvas->insertGraphic(g.get());
        }
        manager.enableChanges();
    }
};

TEST_F(ShownPage, AScrollShowsWhatARedrawShows) {
    // Zoom 8 has no page cache: each strip draws graphics; zoom 1.25 copies from the cache.
    for (float zoom : {8.0f, 1.25f}) {
        canvas->setZoom(zoom);
        scroll->scrollToPoint({0, canvas->bounds().maxY()});
        window->display();
        const struct { float right, down; } steps[] = {{0, 37}, {0, 160}, {23, 0}, {-11, -48}, {0, -5}, {301, 211}};
        for (const auto& s : steps) {
            scroll->scrollBy(s.right, s.down);
            window->displayIfNeeded();
            const QImage moved = window->backingImage().copy();
            window->display();
            ASSERT_EQ(moved, window->backingImage()) << "zoom " << zoom << " by " << s.right << ", " << s.down;
        }
        // Two scrolls before one redraw move nothing stale.
        scroll->scrollBy(0, 30);
        scroll->scrollBy(7, 30);
        window->displayIfNeeded();
        const QImage moved = window->backingImage().copy();
        window->display();
        EXPECT_EQ(moved, window->backingImage()) << "zoom " << zoom;
    }
}

}  // namespace
}  // namespace pellum
