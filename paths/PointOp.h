// PointOp: one path operation of the tracer: an operator (1 moveto, 3 lineto, 5 curveto)
// and three x, y pairs in canvas coordinates (only the first counts for operators other
// than 5).
#pragma once

#include <cstdint>

#include "platform/foundation/Object.h"

namespace pellum {

class PointOp : public kit::Object {
    KIT_CLASS(PointOp)
public:
    PointOp() = default;
    PointOp(std::int8_t operation, const float points[6]) : operation_(operation) {
        for (int i = 0; i < 6; ++i) points_[i] = points[i];
    }
    std::int8_t operation() const { return operation_; }
    const float* points() const { return points_; }

private:
    std::int8_t operation_ = 0;
    float points_[6] = {0, 0, 0, 0, 0, 0};
};

}  // namespace pellum
