// A letter-sized white page image redrawn at a zoom from a list of graphics: in one go on
// this thread, or as the program redraws its page, in bands of rows on worker threads.
// Also the fixed pseudo-random page of mixed shapes that several benchmarks fill.
#pragma once

#include <QImage>
#include <chrono>
#include <cmath>
#include <vector>

#include "PageZoom.h"
#include "canvas/BandedDrawing.h"
#include "model/Circle.h"
#include "model/Graphic.h"
#include "model/Line.h"
#include "model/Rectangle.h"
#include "model/RoundBox.h"
#include "paths/MCircle.h"
#include "paths/MRectangle.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/CoverageCache.h"
#include "platform/graphics/PainterContext.h"

class LetterPage {
public:
    template <class G>
    explicit LetterPage(const std::vector<kit::Ref<G>>& graphics) {
        for (const auto& g : graphics) list_.push_back(g.get());
    }
    // The graphics of a page (front-most first, as a canvas lists them).
    template <class List>
    static std::vector<pellum::Graphic*> backToFront(const List& glist) {
        std::vector<pellum::Graphic*> v;
        for (auto it = glist.rbegin(); it != glist.rend(); ++it) v.push_back(it->get());
        return v;
    }
    explicit LetterPage(std::vector<pellum::Graphic*> list) : list_(std::move(list)) {}
    LetterPage(const LetterPage&) = delete;
    LetterPage& operator=(const LetterPage&) = delete;
    // Another size of page, in points.
    void setPageSize(kit::Size size) {
        size_ = size;
        image_ = QImage(int(std::ceil(size.width * zoom_)), int(std::ceil(size.height * zoom_)),
                        QImage::Format_ARGB32_Premultiplied);
    }

    QImage& image() { return image_; }
    const std::vector<pellum::Graphic*>& graphics() const { return list_; }
    float zoom() const { return zoom_; }
    // The page at another zoom: an image of its size, the graphics told as the canvas tells them.
    void setZoom(float zoom) {
        if (zoom == zoom_) return;
        for (pellum::Graphic* g : list_) g->zoomGraphicToFrom(&zoom, &zoom_);
        zoom_ = zoom;
        setPageSize(size_);
    }
    void drawInOneGo() {
        image_.fill(Qt::white);
        kit::PainterContext ctx(&image_, 1.0, true, zoom_);
        kit::ScopedContext focus(&ctx);
        for (pellum::Graphic* g : list_) g->draw(kit::Rect(0, 0, size_.width, size_.height));
        ctx.end();
    }
    void drawInBands() {
        image_.fill(Qt::white);
        if (!pellum::drawGraphicsInBands(image_, zoom_, list_, kit::Rect(0, 0, size_.width, size_.height))) drawInOneGo();
    }
    // Lets go of the graphics' own images.
    void forget() {
        for (pellum::Graphic* g : list_) g->freeCache();
    }

    // Milliseconds of one redraw in bands with no coverage masks kept from earlier ones,
    // as the first redraw at a new zoom.
    double firstFrameMs() {
        kit::CoverageCache::shared().clear();
        kit::PainterContext::forgetKeptSteps();
        const auto t0 = std::chrono::steady_clock::now();
        drawInBands();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }

private:
    QImage image_{612, 792, QImage::Format_ARGB32_Premultiplied};
    std::vector<pellum::Graphic*> list_;
    kit::Size size_{612, 792};
    float zoom_ = 1;
    PageZoom app_{[this] { return zoom_; }};
};

// Small rectangles, ovals, rounded boxes, lines and effect ovals and rectangles scattered
// over the page, a third filled, each handed to place (the same page for the same seed).
template <class Place>
void scatterMixedShapes(int count, unsigned seed, Place place) {
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int i = 0; i < count; ++i) {
        kit::Ref<pellum::Graphic> g;
        switch (i % 6) {
            case 0: g = kit::make<pellum::Rectangle>(); break;
            case 1: g = kit::make<pellum::Circle>(); break;
            case 2: g = kit::make<pellum::RoundBox>(); break;
            case 3: g = kit::make<pellum::Line>(); break;
            case 4: g = kit::make<pellum::MCircle>(); break;
            default: g = kit::make<pellum::MRectangle>(); break;
        }
        g->init();
        g->setBounds(kit::Rect(float(next(580)), float(next(760)), float(4 + next(28)), float(4 + next(28))));
        if (i % 3 == 0) g->setFill(1);
        auto c = kit::Color::colorWithCalibratedRGB(next(100) / 100.0f, next(100) / 100.0f, next(100) / 100.0f, 1);
        g->setFillColor(c.get());
        g->deselect();
        place(g.get());
    }
}
