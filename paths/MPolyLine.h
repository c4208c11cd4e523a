// MPolyLine: the path of straight segments, two floats per point, drawn click by click
// with the polygon tool or built from the tracer's operations. The base of the free-hand
// line and of the star.
#pragma once

#include <vector>

#include "paths/MPoly.h"

namespace pellum {

class PointOp;

class MPolyLine : public MPoly {
    KIT_CLASS(MPolyLine)
public:
    MPolyLine();
    static void initialize();
    const kit::Class& plainGraphic() const override;
    std::string title() const override;

    void drawPath() override;
    void drawArrow() override;
    virtual float arrowAngle(int end) const;
    void drawHandles() override;
    // The point beyond the last, in canvas coordinates; the box grows by it.
    void loadNextPoint(kit::Point p);
    void addPoint() override;
    void deletePoint() override;
    // The points of the tracer's operations; null for an empty list.
    MPolyLine* initPointsList(const std::vector<kit::Ref<PointOp>>& list);
    bool createIn(const kit::Event& event, GraphicCanvas* view) override;

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;
};

}  // namespace pellum
