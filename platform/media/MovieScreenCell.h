// MovieScreenCell: how a movie screen shows its movie in a frame. The resize mode places
// the movie's picture inside the frame (0 at its natural size, 1 at the largest
// power-of-two multiple that fits, 2 filling the frame, 3 as large as fits with its
// aspect ratio), centred, over black; a bezel (2 points) or a border (1 point) runs
// round the frame's inside edge, over the picture's edge where the picture fills it.
#pragma once

#include <QImage>

#include "platform/foundation/Geometry.h"

namespace kit {

class Image;
class MovieDocument;
class MovieScreen;

class MovieScreenCell {
public:
    explicit MovieScreenCell(const MovieScreen& screen) : screen_(screen) {}

    MovieDocument* representedObject() const;
    // The frame less the bezel or the border.
    Rect interiorForFrame(const Rect& frame) const;
    // Where the picture goes for the frame.
    Rect drawingRectForFrame(const Rect& frame) const;
    // Draws the picture (null: black only) into the frame on the current context; zoom is
    // device pixels per point, for the size the picture is brought to.
    void drawPictureWithFrame(Image* picture, const Rect& frame, float zoom) const;
    // A copy of the frame shown; a playing movie is stopped first. Null without a movie.
    QImage imageForCurrentFrame() const;

private:
    const MovieScreen& screen_;
};

}  // namespace kit
