// The document canvas's page cache: the page colour and grid rendered into it at the
// zoom's resolution, one cache per zoom, kept while nothing changes and remade or given
// up when the zoom or the page settings change; above "FastZoomAbove" the page is drawn
// straight into the window.
#include <gtest/gtest.h>

#include <QImage>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "model/Circle.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/Color.h"

namespace pellum {
namespace {

struct PageCache : testing::Test {
    void SetUp() override {
        DefaultsTB::sharedInstance();
        savedLimit = TBGetDefaultFloatValue("FastZoomAbove");
        TBWriteDefaultFloatValue("FastZoomAbove", 6);
        window = kit::make<kit::Window>(kit::Rect(0, 0, 400, 300));
        scroll = kit::make<TiledScrollView>(kit::Rect(0, 0, 400, 300));
        canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 200, 100));
        canvas->setChangeManager(&manager);
        scroll->setDocumentView(canvas->hostView());
        window->setContentView(scroll.get());
        canvas->setGridVisible(false);
    }
    void TearDown() override { TBWriteDefaultFloatValue("FastZoomAbove", savedLimit); }

    // The cache pixel under a page point.
    QColor cacheAt(float x, float y) const {
        const QImage& c = canvas->cacheImage();
        float z = canvas->zoom();
        return c.pixelColor(int(x * z), int((canvas->bounds().size.height - y) * z));
    }
    // The window pixel under a page point.
    QColor windowAt(float x, float y) {
        kit::Point w = canvas->hostView()->convertPointToView({x, y}, nullptr);
        QImage& b = window->backingImage();
        double s = window->backingScale();
        return b.pixelColor(int(w.x * s), int((window->contentSize().height - w.y) * s));
    }

    float savedLimit = 6;
    ChangeManager manager;
    kit::Ref<kit::Window> window;
    kit::Ref<TiledScrollView> scroll;
    kit::Ref<GraphicViewTamberDesign> canvas;
};

TEST_F(PageCache, HoldsThePageColourAndGridAtTheZoomsResolution) {
    ASSERT_FALSE(canvas->dontCache());
    EXPECT_EQ(canvas->cacheImage().size(), QSize(200, 100));

    canvas->setBgColor(kit::Color::colorWithCalibratedRGB(1, 0, 0).get());
    EXPECT_EQ(cacheAt(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(windowAt(5, 5), QColor(255, 0, 0));  // copied to the screen

    canvas->setGridSpacingAndColor(10, kit::Color::colorWithCalibratedRGB(0, 0, 1).get());
    canvas->setGridVisible(true);
    canvas->cache(canvas->bounds());
    EXPECT_GE(cacheAt(50, 55).blue(), 128);  // on a grid line (a hairline, antialiased)
    EXPECT_EQ(cacheAt(55, 55), QColor(255, 0, 0));  // between the lines: the page colour

    canvas->setZoom(2);
    EXPECT_EQ(canvas->cacheImage().size(), QSize(400, 200));
    EXPECT_EQ(cacheAt(55, 55), QColor(255, 0, 0));
    EXPECT_GE(cacheAt(50, 55).blue(), 128);
}

TEST_F(PageCache, KeptWhileNothingChangesRemadeOnAZoom) {
    qint64 key = canvas->cacheImage().cacheKey();
    // Showing the page again only copies from the cache.
    canvas->displayRect(canvas->bounds());
    canvas->setZoom(1);  // the same zoom: nothing happens
    const kit::Color* same = canvas->bgColor();
    canvas->setBgColor(same);  // an equal colour redraws nothing
    EXPECT_EQ(canvas->cacheImage().cacheKey(), key);

    canvas->setZoom(1.5f);
    EXPECT_NE(canvas->cacheImage().cacheKey(), key);
    EXPECT_EQ(canvas->cacheImage().size(), QSize(300, 150));
    manager.undoChange();
    EXPECT_FLOAT_EQ(canvas->zoom(), 1);
    EXPECT_EQ(canvas->cacheImage().size(), QSize(200, 100));
}

TEST_F(PageCache, GivenUpAboveFastZoomAboveAndTheScreenIsDrawnStraight) {
    canvas->setBgColor(kit::Color::colorWithCalibratedRGB(0, 1, 0).get());
    canvas->setZoom(6);
    EXPECT_FALSE(canvas->dontCache());
    EXPECT_FALSE(canvas->cacheImage().isNull());

    canvas->setZoom(6.01f);
    EXPECT_TRUE(canvas->tooBigToCache());
    EXPECT_TRUE(canvas->dontCache());
    EXPECT_TRUE(canvas->cacheImage().isNull());
    kit::Rect v = canvas->visibleRect();
    kit::Point mid{v.origin.x + v.size.width / 2, v.origin.y + v.size.height / 2};
    EXPECT_EQ(windowAt(mid.x, mid.y), QColor(0, 255, 0));

    // Back below the limit: a cache again, of the new zoom.
    canvas->setZoom(2);
    EXPECT_FALSE(canvas->dontCache());
    EXPECT_EQ(canvas->cacheImage().size(), QSize(400, 200));
    EXPECT_EQ(cacheAt(10, 10), QColor(0, 255, 0));
}

// A framed oval's outline is stroked in the default matrix: as many pixels thick in the
// cache (zoom 1 to 4) and in the window (above FastZoomAbove) at every zoom.
TEST_F(PageCache, FramedOvalOutlineKeepsItsWidthAtEveryZoom) {
    kit::Ref<Graphic> oval = kit::make<Circle>();
    oval->init();
    oval->setFill(0);
    const float width = 3;
    oval->setLineWidth(&width);
    oval->setBounds({90, 40, 20, 20});
    oval->deselect();
    canvas->insertGraphic(oval.get());
    for (float zoom : {1.0f, 2.0f, 4.0f, 8.0f}) {
        canvas->setZoom(zoom);
        canvas->cache(canvas->bounds());
        const bool straight = canvas->dontCache();
        EXPECT_EQ(straight, zoom > 6);
        ASSERT_TRUE(pointInRect({85, 50}, canvas->visibleRect()));
        // Device pixels across the outline at the oval's left edge.
        int thick = 0;
        for (int k = 0; k < int(10 * zoom); ++k) {
            float x = 85 + (k + 0.5f) / zoom;
            thick += (straight ? windowAt(x, 50) : cacheAt(x, 50)).lightness() < 128;
        }
        EXPECT_GE(thick, 2) << "zoom " << zoom;
        EXPECT_LE(thick, 4) << "zoom " << zoom;
    }
}

}  // namespace
}  // namespace pellum
