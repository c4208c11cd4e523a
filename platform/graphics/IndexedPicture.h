// Pictures of at most 256 colours: median cut of an opaque picture's colours, and GIF
// files of the result (giflib, in memory).
#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Archiver.h"

namespace kit {

struct IndexedPicture {
    int width = 0, height = 0;
    std::vector<QRgb> palette;          // at most 256 entries, opaque colours
    std::vector<std::uint8_t> indexes;  // width x height, rows top down
    int transparentIndex = -1;          // the entry shown transparent, or none
};

// Reduces the picture (its alpha ignored) to at most maxColors colours by median cut:
// the box of colours holding the most pixels times its longest side is split at the
// median of that side until there are maxColors boxes; each box's colour is its pixels'
// mean. A picture with few colours keeps them exactly. With a reserved colour, the
// pixels of exactly that colour get an entry of their own (not counted in the cut),
// which is marked transparent.
IndexedPicture medianCut(const QImage& picture, int maxColors = 256, std::optional<QRgb> transparent = {});

// The picture as a GIF file (GIF89a with a graphic control block when it has a
// transparent entry, GIF87a otherwise). Empty, with *error set, for an empty picture or
// when giflib fails.
Bytes encodeGIF(const IndexedPicture& picture, std::string* error = nullptr);

}  // namespace kit
