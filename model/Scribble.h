// Scribble: the plain free-hand line. It keeps the mouse positions of a drag as a chain of
// straight segments (a start point, then offsets) and draws them stretched into its bounds.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/Graphic.h"

namespace pellum {

// The rectangle spanned by two points.
kit::Rect NSRectFromBBox(float x1, float y1, float x2, float y2);

class Scribble : public Graphic {
    KIT_CLASS(Scribble)
public:
    using Graphic::draw;
    // Grows both arrays by 64 entries; new operators are relative line-tos.
    void allocateChunk();
    float naturalAspectRatio() const override;
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    bool createIn(const kit::Event& event, GraphicCanvas* view) override;
    bool draw() override;
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

    // User-path operator codes.
    enum : std::uint8_t { OpMoveto = 1, OpRlineto = 4 };

    int length() const { return length_; }
    // Pair 0 is the absolute start point; pair i the offset of point i from point i - 1.
    kit::Point pair(int i) const { return {points_[2 * i], points_[2 * i + 1]}; }
    std::uint8_t userPathOp(int i) const { return userPathOps_[i]; }
    // Entries the arrays can hold.
    int capacity() const { return static_cast<int>(userPathOps_.size()); }
    // Smallest x, smallest y, largest x, largest y of the recorded points.
    const std::array<float, 4>& bbox() const { return bbox_; }
    bool isInitialized() const { return gFlags_ & GFlags::initialized; }

protected:
    // Starts the point data at the point.
    void startAt(kit::Point p);
    // Adds the point as the next vertex.
    void appendPoint(kit::Point p);
    // Shrinks the arrays to the entries in use, or frees them.
    void shrinkArrays();
    void freeArrays();

    std::vector<float> points_;
    std::vector<std::uint8_t> userPathOps_;
    int length_ = 0;
    std::array<float, 4> bbox_{};
};

}  // namespace pellum
