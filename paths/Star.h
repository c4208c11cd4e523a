// Star: a figure on n vertices spaced evenly around an ellipse: the polygon, every
// diagonal, or the star polygon joining each vertex to the k-th next, with or without
// its perimeter. The vertices are computed from the box; the star is created and
// resized like a box. It is also a tool class with its own picture and pane.
#pragma once

#include "paths/MPolyLine.h"

namespace kit {
class Image;
}

namespace pellum {

class Star : public MPolyLine {
    KIT_CLASS(Star)
public:
    Star();
    static void initialize();
    // The tool's picture and pane.
    static kit::Image* image();
    static InspectorPane* inspector();
    std::string title() const override { return "Star"; }
    InspectorPane* defaultInspector() const override { return inspector(); }
    InspectorPane* firstInspector() const override { return inspector(); }
    Star* init() override;

    float naturalAspectRatio() const override { return 1.0f; }
    bool constrainByDefault() const override { return true; }
    void constrainCornerToAspectRatio(int code, float ratio) override;
    bool scaleWhenCornerMoved() const override { return false; }
    bool okToNotScale() const override { return false; }

    bool connectOutside() const { return connectOutside_; }
    void setConnectOutside(bool flag) { connectOutside_ = flag; }
    void connectToVertex(int k);
    int nextVertexConnected() const { return k_; }
    int numberSides() const { return length_; }
    void setNumberSides(int n);
    int numPaths() const { return numPaths_; }
    // The vertex at index i, relative to the translation.
    kit::Point vertex(int i) const { return {points_[std::size_t(2 * i)], points_[std::size_t(2 * i + 1)]}; }

    std::uint32_t cornerMask() const override;
    int knobHit(kit::Point p) const override { return checkIfKnobHit(p); }
    bool handledByGraphic(int code) const override { return code == 1 || code == 6; }
    bool handledByMetaGraphic(int code) const override { return code == 3 || code == 4; }
    void drawWhileCreating(GraphicCanvas* view) override;
    void fillInbbox();
    void getReadyToDisplay() override;
    void setInitialBounds() override;
    bool isValid() override;
    void resizeByIn(const kit::Event& event, int code, GraphicCanvas* view) override;
    void afterConstrainInResize() override;
    void afterResize() override;
    void drawHandles() override;
    void insertPoints();
    void getNumPaths();
    void drawPath() override;
    void drawArrow() override {}
    kit::Rect extendedBounds() const override;

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    // Fewer than 3 sides become 3; a k outside 0 .. n - 1 becomes floor((n - 1) / 2).
    static int sidesWithin(int n) { return n < 3 ? 3 : n; }
    static int connectionWithin(int k, int n) { return (k < 0 || k >= n) ? (n - 1) / 2 : k; }
    // The k a new star takes from its side count.
    static int connectionFor(int n);
    void allocateVertices();
    static bool& paneMade();

    bool connectOutside_ = false;
    int k_ = 0;
    int numPaths_ = 0;
    float sx_ = 1, sy_ = 1;
    kit::Point oldTrans_;
};

}  // namespace pellum
