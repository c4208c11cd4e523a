/*
 * Builds rectangles from two corners in any order, and grows an existing one edge by edge to take
 * in a point.
 */
#include "model/RectFunctions.h"

#include <algorithm>
#include <cmath>

namespace pellum {

kit::Rect regionFromCorners(kit::Point a, kit::Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
}

void getRectFromBBox(kit::Rect* r, float x1, float y1, float x0, float y0) {
    if (r) *r = regionFromCorners({x1, y1}, {x0, y0});
}

void addPointToRegion(const kit::Point* p, kit::Rect* r) {
    if (!p || !r) return;
    if (p->x < r->origin.x) {
        // The width grows by the distance the origin is about to move, so the opposite edge stays
        // put: x 10, width 5 and a point at 7 give x 7, width 8, right edge still 15.
        r->size.width += r->origin.x - p->x;
        r->origin.x = p->x;
    } else if (r->origin.x + r->size.width < p->x) {
        r->size.width += p->x - (r->origin.x + r->size.width);
    }
    if (p->y < r->origin.y) {
        r->size.height += r->origin.y - p->y;
        r->origin.y = p->y;
    } else if (r->origin.y + r->size.height < p->y) {
        r->size.height += p->y - (r->origin.y + r->size.height);
    }
}

}  // namespace pellum
