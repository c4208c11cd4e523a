// Comparing pictures in tests.
#pragma once

#include <QImage>
#include <cmath>
#include <cstdlib>

namespace kit {

// Mean difference per channel (0-255) of two pictures of the same size, alpha included;
// a huge value when the sizes differ.
inline double meanDifference(const QImage& a0, const QImage& b0) {
    QImage a = a0.convertToFormat(QImage::Format_ARGB32), b = b0.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size()) return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                   std::abs(qAlpha(p) - qAlpha(q));
        }
    return sum / (4.0 * a.width() * a.height());
}

}  // namespace kit
