// Rectangles built and grown from points.
#pragma once

#include "platform/foundation/Geometry.h"

namespace pellum {

// The rectangle spanned by two corners, with non-negative size.
kit::Rect regionFromCorners(kit::Point a, kit::Point b);

// Writes the rectangle of the corners (x1, y1) and (x0, y0) through r; a null r is ignored.
void getRectFromBBox(kit::Rect* r, float x1, float y1, float x0, float y0);

// Grows the rectangle in place until it holds the point; it never gets smaller.
// A null argument is ignored.
void addPointToRegion(const kit::Point* p, kit::Rect* r);

}  // namespace pellum
