// Points, sizes and rectangles in PostScript points, with the usual rectangle functions.
#pragma once

#include <algorithm>
#include <cmath>

namespace kit {

// The constructors let older compilers (clang 14) build Point(x, y) and Size(w, h).
struct Point {
    float x = 0, y = 0;
    constexpr Point() = default;
    constexpr Point(float px, float py) : x(px), y(py) {}
    bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size&) const = default;
};

struct Rect {
    // The corner with the smallest coordinates, provided the size is not negative; nothing here
    // normalizes a negative width or height.
    Point origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin{x, y}, size{w, h} {}
    // Compares the floats exactly, without tolerance, so rectangles that differ by rounding are
    // unequal.
    bool operator==(const Rect&) const = default;
    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    float midX() const { return origin.x + size.width / 2; }
    float midY() const { return origin.y + size.height / 2; }
    // Written as negated comparisons so that a NaN size counts as empty, as do zero and negative
    // ones.
    bool isEmpty() const { return !(size.width > 0) || !(size.height > 0); }
};

inline bool pointInRect(Point p, const Rect& r) {
    // The lower edges belong to the rectangle and the upper ones do not, so of two rectangles
    // sharing an edge one holds a point on it. For 0 to 10, x = 0 is inside and x = 10 is outside.
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

// Mouse-in-rectangle: flipped views count the top edge in, others the bottom edge.
inline bool mouseInRect(Point p, const Rect& r, bool flipped) {
    if (p.x < r.minX() || p.x >= r.maxX()) return false;
    // For y from 0 to 10, a flipped view takes 0 and leaves out 10; an unflipped one does the
    // reverse.
    return flipped ? (p.y >= r.minY() && p.y < r.maxY()) : (p.y > r.minY() && p.y <= r.maxY());
}

inline Rect unionRect(const Rect& a, const Rect& b) {
    // An empty rectangle adds nothing, not even its origin; if both are empty, b is returned as it
    // stands.
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

inline Rect intersectionRect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    // Rectangles that merely touch share no area and give the zero rectangle, so intersectsRect is
    // false for them.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

inline bool intersectsRect(const Rect& a, const Rect& b) { return !intersectionRect(a, b).isEmpty(); }

inline bool containsRect(const Rect& outer, const Rect& inner) {
    // An empty inner rectangle is not contained anywhere; equal edges are allowed, so a non-empty
    // rectangle contains itself.
    return !inner.isEmpty() && inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() &&
           inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}

inline Rect insetRect(const Rect& r, float dx, float dy) {
    // Each side moves, so the size shrinks by twice the inset: width 10 with dx 2 becomes 6.
    // Negative insets enlarge, and large ones can make the size negative, which isEmpty reports as
    // empty.
    return {r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy};
}

inline Rect offsetRect(const Rect& r, float dx, float dy) {
    return {r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height};
}

// The smallest rectangle of whole numbers holding r; empty stays empty.
inline Rect integralRect(const Rect& r) {
    if (r.isEmpty()) return {};
    // The edges are rounded outward, not the size: x 0.5 with width 1 spans 0.5 to 1.5 and becomes
    // 0 to 2.
    float x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    float x1 = std::ceil(r.maxX()), y1 = std::ceil(r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace kit
