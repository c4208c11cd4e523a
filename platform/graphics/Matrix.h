// Affine transformation matrices in the PostScript order [a b c d tx ty].
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/foundation/Geometry.h"

namespace kit {

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Matrix() = default;
    constexpr Matrix(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    static constexpr Matrix identity() { return {}; }
    static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Angle in degrees, counter-clockwise.
    static Matrix rotation(double degrees) {
        double r = degrees * M_PI / 180.0;
        double cs = std::cos(r), sn = std::sin(r);
        // Keep quarter turns exact.
        if (std::fabs(cs) < 1e-15) cs = 0;
        if (std::fabs(sn) < 1e-15) sn = 0;
        return {cs, sn, -sn, cs, 0, 0};
    }

    // This matrix applied first, then m (PostScript's "this concat m" order: m * this).
    Matrix then(const Matrix& m) const {
        return {a * m.a + b * m.c,           a * m.b + b * m.d,
                c * m.a + d * m.c,           c * m.b + d * m.d,
                tx * m.a + ty * m.c + m.tx,  tx * m.b + ty * m.d + m.ty};
    }
    // concat: m applied first, then this (the CTM update of PostScript's concat).
    Matrix concat(const Matrix& m) const { return m.then(*this); }

    double determinant() const { return a * d - b * c; }
    bool isInvertible() const { return std::fabs(determinant()) > 1e-12; }
    // The largest factor by which the matrix stretches a length.
    double widestScale() const {
        const double t = a * a + b * b + c * c + d * d, det = determinant();
        return std::sqrt((t + std::sqrt(std::max(0.0, t * t - 4 * det * det))) / 2);
    }
    // Rotation, reflection and one scale factor (put in *scale), nothing else.
    bool isSimilarity(double* scale) const {
        const double eps = 1e-9 * (std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d));
        const bool rot = std::fabs(a - d) <= eps && std::fabs(b + c) <= eps;
        const bool refl = std::fabs(a + d) <= eps && std::fabs(b - c) <= eps;
        if (!rot && !refl) return false;
        *scale = std::sqrt(std::fabs(determinant()));
        return true;
    }
    Matrix inverted() const {
        double det = determinant();
        if (std::fabs(det) <= 1e-12) return {};
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
    }

    Point transform(Point p) const {
        return {float(a * p.x + c * p.y + tx), float(b * p.x + d * p.y + ty)};
    }
    void transform(double x, double y, double* ox, double* oy) const {
        *ox = a * x + c * y + tx;
        *oy = b * x + d * y + ty;
    }
    // Distance transform: no translation.
    Point transformDelta(Point p) const {
        return {float(a * p.x + c * p.y), float(b * p.x + d * p.y)};
    }

    bool operator==(const Matrix&) const = default;
};

}  // namespace kit
