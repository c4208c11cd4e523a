// BoxGroup: a group that draws a decorative box (button, groove or white bezel, in the
// standard look or in its own colours) behind its members. It never turns.
#pragma once

#include "model/Group.h"

namespace pellum {

class BoxGroup : public Group {
    KIT_CLASS(BoxGroup)
public:
    Graphic* init() override;
    InspectorPane* firstInspector() const override;
    InspectorPane* secondInspector() const override;
    InspectorPane* defaultInspector() const override { return firstInspector(); }
    void setRotation(float degrees) override;
    void changeRotation(const float* p) override { (void)p; }
    float rotation() const override { return 0; }
    int graphicType() const override { return type_; }
    void setGraphicType(int t) override;
    int graphicStyle() const override { return userDefined_ ? 1 : 0; }
    void setGraphicStyle(int s) override;
    // Only the box takes the colours.
    void changeColor(const kit::Color* c) override;
    void changeBorderColor(const kit::Color* c) override;
    void doCTM(bool intoCache) override;
    void invertTransforms(bool intoCache) override;
    kit::Matrix memberMatrix() const override;
    bool draw() override;
    // The box, with the group's origin at (0, 0).
    void drawBackground();
    void drawFancyBox(const kit::Rect& r);
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    int type_ = 0;
    bool userDefined_ = false;
};

}  // namespace pellum
