// PointVector: one sample of a free-hand line with its kept neighbours, and how much the
// sample bends the line there.
#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"

namespace pellum {

class PointVector : public kit::Object {
    KIT_CLASS(PointVector)
public:
    PointVector() = default;
    kit::Point point() const { return point_; }
    void setPoint(kit::Point p) { point_ = p; }
    PointVector* setPointXY(float x, float y) {
        point_ = {x, y};
        return this;
    }
    float delta() const { return delta_; }
    float vector() const { return vector_; }
    float skipVector() const { return skipVector_; }
    kit::Point prev() const { return prev_; }
    kit::Point next() const { return next_; }

    // The direction from a to b in radians; a vertical step is +-pi/2.
    static float vectorFromTo(kit::Point a, kit::Point b);
    bool pointsTooClose() const;
    PointVector* recalcVectors();
    void calcVectorPrevPointNextPoint(kit::Point prev, kit::Point next);
    void calcVectorPrevPointXYNextPointXY(float px, float py, float nx, float ny) {
        calcVectorPrevPointNextPoint({px, py}, {nx, ny});
    }
    void setNextPoint(kit::Point p);
    void setPrevPoint(kit::Point p);

private:
    kit::Point point_, prev_, next_;
    float vector_ = 0, skipVector_ = 0, delta_ = 0;
};

}  // namespace pellum
