/*
 * Measures the angles from a previous point to the current and next ones and, on each change of a
 * neighbour, how far they differ.
 */
#include "paths/PointVector.h"

#include <cmath>

#include "model/AppServices.h"

namespace pellum {

KIT_DEFINE_CLASS(PointVector, kit::Object, 0)

float PointVector::vectorFromTo(kit::Point a, kit::Point b) {
    if (std::fabs(b.x - a.x) >= 0.00001f) return std::atan((b.y - a.y) / (b.x - a.x));
    // Too steep to divide; coinciding points also end here and give the negative angle.
    return a.y < b.y ? 1.5707964f : -1.5707964f;
}

bool PointVector::pointsTooClose() const {
    float z = AppServices::shared().zoom();
    if (!(z > 0)) z = 1;
    // The limit shrinks with zoom: at 2 it is 4 units on each axis.
    return std::fabs(prev_.x - point_.x) <= 8 / z && std::fabs(prev_.y - point_.y) <= 8 / z;
}

PointVector* PointVector::recalcVectors() {
    vector_ = vectorFromTo(prev_, point_);
    skipVector_ = vectorFromTo(prev_, next_);
    delta_ = pointsTooClose() ? 0 : std::fabs(vector_ - skipVector_);
    return this;
}

void PointVector::calcVectorPrevPointNextPoint(kit::Point prev, kit::Point next) {
    prev_ = prev;
    next_ = next;
    recalcVectors();
}

void PointVector::setNextPoint(kit::Point p) {
    next_ = p;
    recalcVectors();
}

void PointVector::setPrevPoint(kit::Point p) {
    prev_ = p;
    recalcVectors();
}

}  // namespace pellum
