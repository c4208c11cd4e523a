// PointsDetail: one path's length, coordinates and operation codes before a points
// command and (from the first Undo) after it. The detail owns its copies.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/changes/ChangeDetail.h"

namespace pellum {

class PointsDetail : public ChangeDetail {
    KIT_CLASS(PointsDetail)
public:
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;

    const std::vector<float>& oldPoints() const { return oldPoints_; }
    const std::vector<float>& newPoints() const { return newPoints_; }
    const std::vector<std::uint8_t>& oldOps() const { return oldOps_; }
    const std::vector<std::uint8_t>& newOps() const { return newOps_; }
    int oldLength() const { return oldLength_; }
    int newLength() const { return newLength_; }

private:
    std::vector<std::uint8_t> newOps_, oldOps_;
    std::vector<float> newPoints_, oldPoints_;
    int newLength_ = 0, oldLength_ = 0;
};

}  // namespace pellum
