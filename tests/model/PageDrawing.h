// Drawing graphics onto a white page as the screen does, and comparing rectangles.
#pragma once

#include <QImage>
#include <gtest/gtest.h>

#include "model/Graphic.h"
#include "platform/graphics/PainterContext.h"

namespace pellum::testing {

// The bitmap is w by h page units times the zoom, with fractions cut off: 15 units at 1.5 give 22
// pixels. The painter is ended before the image is returned, so the drawing is complete.
inline QImage drawnOnPage(Graphic& g, float zoom, int w, int h) {
    QImage img(int(w * zoom), int(h * zoom), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    kit::PainterContext ctx(&img, zoom, true);
    kit::ScopedContext scope(&ctx);
    g.draw(kit::Rect());
    ctx.end();
    return img;
}

// Compares each of the four values on its own, so a failure names the one that is off.
inline void expectRectNear(const kit::Rect& a, const kit::Rect& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.origin.x, b.origin.x, tol);
    EXPECT_NEAR(a.origin.y, b.origin.y, tol);
    EXPECT_NEAR(a.size.width, b.size.width, tol);
    EXPECT_NEAR(a.size.height, b.size.height, tol);
}

}  // namespace pellum::testing
