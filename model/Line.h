// Line: the plain connector line along one diagonal of its bounds, with optional arrow
// heads. The downhill flag picks the diagonal; the start corner says where it begins.
#pragma once

#include "model/Graphic.h"

namespace pellum {

class Line : public Graphic {
    KIT_CLASS(Line)
public:
    using Graphic::draw;
    Graphic* init() override;
    bool isValid() override;
    void resizeByIn(const kit::Event& event, int code, GraphicCanvas* view) override;
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    // Snaps the angle to 15 degrees; a ratio of 999 makes the line horizontal or vertical.
    void constrainCornerToAspectRatio(int code, float ratio) override;
    std::uint32_t cornerMask() const override;
    bool draw() override;
    bool drawsOnAnyThread() const override { return true; }
    bool hit(kit::Point p) const override;
    // The direction in degrees in which a head at that knob points.
    virtual float arrowAngle(int knob) const;
    virtual void drawLine();
    kit::Rect extendedBounds() const override;
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

    int startCorner() const { return startCorner_; }
    void setStartCorner(int knob) { startCorner_ = knob; }
    bool isDownhill() const { return gFlags_ & GFlags::downhill; }
    void setDownhill(bool flag) { setBit(gFlags_, GFlags::downhill, flag); }

    // 3 and 12, 15 and 16 swap; other codes stay.
    static int oppositeCorner(int knob);

    // The rules every line shares, plain or with effects, on its box b.
    // The diagonal flag and start corner after a drag that turned knob old into now.
    static void cornerMoved(int old, int now, bool* downhill, int* startCorner);
    // Snaps the box's diagonal to 15 degrees (ratio 999: horizontal or vertical),
    // keeping the corner opposite code.
    static void constrainLineBox(kit::Rect* b, int code, float ratio);
    // The direction of a head at the knob on the box's diagonal.
    static float diagonalArrowAngle(kit::Size s, int knob);
    // Whether p lies within width + 6 of the segment of the diagonal.
    static bool hitsDiagonal(const kit::Rect& b, bool downhill, float width, kit::Point p);

protected:
    // The corner bookkeeping after a move from knob old to knob now.
    void cornerMovedFromTo(int old, int now);
    // Draws the heads that the arrow setting names at the ends of the diagonal in use;
    // endOf(knob) answers where the knob's end is, or false when the knob has no end.
    void drawArrows(bool (*place)(const Line& line, int knob, kit::Point* at)) const;
    static bool diagonalEnd(const Line& line, int knob, kit::Point* at);

    int startCorner_ = KnobLowerLeft;
};

}  // namespace pellum
