/*
 * Works out where a movie's picture goes inside a frame and draws it there. drawPictureWithFrame
 * takes the room inside the edge from interiorForFrame and the picture's place from
 * drawingRectForFrame, lays black where needed, draws the picture clipped, and then the bezel or
 * border. Mode and flags are read from the screen on each call.
 */
#include "platform/media/MovieScreenCell.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Image.h"
#include "platform/graphics/Wraps.h"
#include "platform/media/MovieScreen.h"

namespace kit {

namespace {

Rect centred(Size size, const Rect& in) {
    return {in.origin.x + (in.size.width - size.width) / 2, in.origin.y + (in.size.height - size.height) / 2,
            size.width, size.height};
}

}  // namespace

MovieDocument* MovieScreenCell::representedObject() const { return screen_.movieDocument(); }

Rect MovieScreenCell::interiorForFrame(const Rect& frame) const {
    // The bezel wins when both flags are set.
    float inset = screen_.isBezeled() ? 2 : screen_.isBordered() ? 1 : 0;
    Rect r = insetRect(frame, inset, inset);
    // A frame smaller than its two edges gives an empty interior, not a negative one.
    r.size.width = std::max(0.0f, r.size.width);
    r.size.height = std::max(0.0f, r.size.height);
    return r;
}

Rect MovieScreenCell::drawingRectForFrame(const Rect& frame) const {
    const Rect in = interiorForFrame(frame);
    const Size n = screen_.naturalSize();
    // Also keeps the divisions below from a size of zero.
    if (!(n.width > 0 && n.height > 0) || screen_.resizeMode() == 2) return in;
    float k = 1;
    switch (screen_.resizeMode()) {
    case 0: k = 1; break;
    case 3: k = std::min(in.size.width / n.width, in.size.height / n.height); break;
    default: {
        // The largest power of two that fits the frame, down to a sixteenth: a bezel or a
        // border covers the picture's edge rather than halving it.
        const float fit = std::min(frame.size.width / n.width, frame.size.height / n.height);
        // A 640 x 480 movie in a 400 x 400 frame has a fit of 0.625, so k halves from 16 down to
        // 0.5.
        k = 16;
        while (k > 1.0f / 16 && k > fit) k /= 2;
        break;
    }
    }
    return centred({n.width * k, n.height * k}, in);
}

void MovieScreenCell::drawPictureWithFrame(Image* picture, const Rect& frame, float zoom) const {
    if (!(zoom > 0)) zoom = 1;
    const Rect in = interiorForFrame(frame);
    const Rect at = drawingRectForFrame(frame);
    PSgsave();
    if (!picture || at != in) {
        PSsetgray(0);
        PSrectfill(in.origin.x, in.origin.y, in.size.width, in.size.height);
    }
    if (picture && at.size.width >= 1 && at.size.height >= 1) {
        PSrectclip(in.origin.x, in.origin.y, in.size.width, in.size.height);
        // Device pixels, rounded up: 33 points at zoom 1.5 become 50.
        Size want(std::ceil(zoom * at.size.width), std::ceil(zoom * at.size.height));
        if (picture->size() != want) picture->setSize(want);
        picture->compositeToPoint(at.origin, CompositeOperation::SourceOver);
    }
    // Ends the clip to the interior, which would otherwise cut off the edge drawn next.
    PSgrestore();
    if (screen_.isBezeled()) {
        // Light along the top and left, dark along the bottom and right.
        const float x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
        PSsetgray(1.0f);
        PSrectfill(x, y + h - 2, w, 2);
        PSrectfill(x, y, 2, h);
        PSsetgray(1.0f / 3);
        PSrectfill(x + 2, y, w - 2, 2);
        PSrectfill(x + w - 2, y + 2, 2, h - 4);
    } else if (screen_.isBordered()) {
        PSsetgray(0);
        PSsetlinewidth(1);
        PSrectstroke(frame.origin.x + 0.5f, frame.origin.y + 0.5f, frame.size.width - 1, frame.size.height - 1);
    }
}

QImage MovieScreenCell::imageForCurrentFrame() const {
    MovieDocument* m = representedObject();
    if (!m) return {};
    if (m->isPlaying()) m->stop();
    // A deep copy, which later frames do not touch.
    return m->currentFrame().copy();
}

}  // namespace kit
