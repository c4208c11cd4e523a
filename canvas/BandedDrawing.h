// Drawing graphics into an image in bands of rows on worker threads.
#pragma once

#include <QImage>
#include <functional>
#include <vector>

#include "model/Graphic.h"
#include "platform/graphics/PSContext.h"

namespace pellum {

// Asks memory for a graphic's own fields a little ahead of drawing it, reading none: a
// redraw of many graphics mostly waits on memory otherwise.
inline void prefetchGraphic(const Graphic* g) {
    constexpr int kLines = 12;  // the fields of the larger graphics
    const char* p = reinterpret_cast<const char*>(g);
    for (int line = 0; line < kLines; ++line) __builtin_prefetch(p + 64 * line);
}

// Draws the graphics (back-most first) over the area r (page points) of the image, which
// holds a page of the image's height at the zoom, y up: each band of rows on a thread of
// its own, through its own context, clipped to r. `under` draws first, on this thread,
// through a context on the whole image. Graphics that must draw on the main thread are
// drawn by it, the band waiting. An area drawn so before is cut into bands as its last
// redraw found the graphics, and when its bands drew for longer than the graphics took to
// list, they start while this thread lists them anew.
// Answers NO, drawing nothing, when the area is too small to share out (few pixels, and
// few graphics meet it) or holds many graphics that must draw on the main thread.
bool drawGraphicsInBands(QImage& image, float zoom, const std::vector<Graphic*>& graphics,
                         const kit::Rect& r,
                         const std::function<void(kit::PSContext*)>& under = {});

}  // namespace pellum
