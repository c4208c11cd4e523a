// Path: open paths joined end to end into one chain. Each member's last point lies on
// the next member's first point; dragging a joint moves both ends. The members keep
// page coordinates (the path draws them without a transformation of its own) and only
// curves and joined paths can be members.
#pragma once

#include <vector>

#include "model/Group.h"

namespace pellum {

class Path : public Group {
    KIT_CLASS(Path)
public:
    using Graphic::draw;

    // Builds the chain from the list; null when fewer than two entries can be members.
    Path* newList(const std::vector<kit::Ref<Graphic>>& list);
    static kit::Ref<Path> pathWithList(const std::vector<kit::Ref<Graphic>>& list);
    // Takes every entry that has end points, in the list's order, and joins their ends.
    void getComponents(const std::vector<kit::Ref<Graphic>>& list);
    void connectEndsOfGraphics();
    bool isValid() override { return true; }
    int activeGraphicNumber() const { return activeGraphicNumber_; }
    // Whether the graphic can be a member: it answers first and last points.
    static bool hasEndPoints(const Graphic* g);

    // Members are not added or removed one by one.
    void addGraphic(Graphic* g) { (void)g; }
    void insertGraphic(Graphic* g) { (void)g; }
    void cutGraphic(Graphic* g) { (void)g; }
    // Ungrouping hands the members over where they lie.
    void transferSubGraphicsToAt(GraphicArray& array, std::size_t index) override;

    // ---- Drawing, hits and joint drags -------------------------------------------------
    bool draw(const kit::Rect& r) override;
    bool draw() override;
    void drawHandles() override {}
    bool isCacheable() const override { return false; }
    int knobHit(kit::Point p) const override;
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    void constrainCornerToAspectRatio(int code, float ratio) override { (void)code; (void)ratio; }
    void afterResize() override;
    void moveBy(const kit::Point* delta) override;
    const kit::Rect& bounds() const override { return bounds_; }

    // The chain's ends: the first member's first point, the last member's last point.
    kit::Point firstPoint() const;
    kit::Point lastPoint() const;
    void setFirstPoint(kit::Point p);
    void setLastPoint(kit::Point p);
    bool isFirstPoint(int code) const;
    bool isLastPoint(int code) const;

    // The frame follows the members: turning, scaling, flipping or sizing the chain as a
    // whole is not offered.
    void setRotation(float degrees) override { (void)degrees; }
    void changeXscale(const float* s) override { (void)s; }
    void changeYscale(const float* s) override { (void)s; }
    void changeXscaleAndYscale(float x, float y) override { (void)x; (void)y; }
    void scaleBy(const float* factor) override { (void)factor; }
    void sizeTo(kit::Size s) override { (void)s; }
    void flipH() override {}
    void flipV() override {}

    void initWithCoder(kit::Unarchiver& coder) override;

private:
    // The rectangle a member adds to the bounds: a curve's extended bounds, another
    // member's bounds, with no side below 1.
    static kit::Rect memberRect(const Graphic* g);

    int activeGraphicNumber_ = -1;
};

// End points of a chain member (a curve or a joined path); the origin for anything else.
kit::Point firstPointOf(const Graphic* g);
kit::Point lastPointOf(const Graphic* g);
void setFirstPointOf(Graphic* g, kit::Point p);
void setLastPointOf(Graphic* g, kit::Point p);
bool isFirstPointOf(const Graphic* g, int code);
bool isLastPointOf(const Graphic* g, int code);

}  // namespace pellum
