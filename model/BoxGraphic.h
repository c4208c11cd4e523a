// BoxGraphic: a page decoration in the look of an interface element (button, groove or
// white bezel), in the standard look or in the graphic's own colours. It never turns, and
// scaling changes its size so that its edges stay one unit wide.
#pragma once

#include "model/Graphic.h"

namespace pellum {

class BoxGraphic : public Graphic {
    KIT_CLASS(BoxGraphic)
public:
    using Graphic::draw;
    enum : int { Button = 0, Groove = 1, WhiteBezel = 2 };

    const kit::Class& plainGraphic() const override { return classObject(); }
    float naturalAspectRatio() const override { return 1; }
    // Refuses the rotation: the flag is cleared, the stored angle left alone.
    void setRotation(float degrees) override;
    void changeRotation(const float* p) override { (void)p; }
    float rotation() const override { return 0; }
    Graphic* init() override;
    void scaleBy(const float* factor) override;
    void changeYscale(const float* s) override;
    void changeXscale(const float* s) override;
    // The frame follows the new scales: width x sx / xscale, height x sy / yscale.
    void changeXscaleAndYscale(float sx, float sy) override;
    int graphicType() const override { return type_; }
    void setGraphicType(int t) override { type_ = t; freeCache(); }
    int graphicStyle() const override { return userDefined_ ? 1 : 0; }
    void setGraphicStyle(int s) override { userDefined_ = s != 0; freeCache(); }
    bool draw() override;
    void drawFancyBox();
    // Every box shows the controller's box pane first and the size-and-location pane
    // second, whatever pane was last shown for it.
    InspectorPane* firstInspector() const override;
    InspectorPane* secondInspector() const override;
    InspectorPane* defaultInspector() const override { return firstInspector(); }
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    int type_ = Groove;
    bool userDefined_ = false;
};

// The standard look of a box type (button, groove, white bezel) in the rectangle, in the
// standard grays; other types draw nothing.
void drawStandardBox(int type, const kit::Rect& r);

// The strips of a user-defined box of the type in black, white, light gray and the line
// colour; the white bezel of a box group takes its own order. False for other types; else
// *rest is what remains inside for the fill.
bool drawUserDefinedStrips(int type, const kit::Rect& r, const kit::Color* line, bool groupBezel, kit::Rect* rest);

// Fills one-unit strips taken in turn from the named sides of what remains of the
// rectangle (0 left, 1 bottom, 2 right, 3 top), each in its colour; answers the rest.
kit::Rect drawColorTiledRects(kit::Rect r, const int* sides, const kit::Color* const* colors, int count);

}  // namespace pellum
