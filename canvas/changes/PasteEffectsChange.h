// PasteEffectsChange: the record of Paste Effects, which copies every effect setting of
// one graphic onto the selected graphics. PasteEffectsDetail keeps the whole effect state
// of one graphic before and after (flag words, effect, line, colours, copies, outline,
// fill, skew, shadow, rose, radius, pattern); a group records one detail per member.
#pragma once

#include <cstdint>
#include <string>

#include "canvas/changes/SimpleGraphicsChange.h"
#include "platform/graphics/Color.h"

namespace pellum {

class PasteEffectsChange : public SimpleGraphicsChange {
    KIT_CLASS(PasteEffectsChange)
public:
    PasteEffectsChange() = default;
    explicit PasteEffectsChange(GraphicView* view) : SimpleGraphicsChange(view) {}
    std::string changeName() const override { return operationTitle("Paste Effects"); }
    const kit::Class* changeDetailClass() const override;
};

class PasteEffectsDetail : public ChangeDetail {
    KIT_CLASS(PasteEffectsDetail)
public:
    // The effect state of one graphic, read through its getters.
    struct Effects {
        std::uint32_t gFlags = 0, g2Flags = 0, g3Flags = 0, vxFlags = 0, vx2Flags = 0;
        int effect = 0;  // the layout of a text-effects graphic, which its paste takes
        float lineWidth = 0, miterLimit = 0, flat = 0;
        kit::Ref<kit::Color> color, borderColor, textColor, bgColor;
        int number = 0, multipleStepMethod = 0;
        float deltaX = 0, deltaY = 0, multipleReduction = 0;
        kit::Ref<kit::Color> multipleEndColor, multipleStartColor;
        int outStepMethod = 0, outlineNeonNumber = 0, outlineNeonStepMethod = 0;
        float outWidth = 0, outEndWidth = 0;
        kit::Ref<kit::Color> outColor, outEndColor;
        int fillMethod = 0, fillDirection = 0, numFillSteps = 0;
        kit::Point fillOffset;
        float fillLineWidth = 0;
        kit::Ref<kit::Color> fillStartColor, fillEndColor, fillUnderLineColor;
        float xShear = 0, yShear = 0, shadX = 0, shadY = 0, shadOff = 0;
        kit::Ref<kit::Color> shadColor;
        int numberRoseCopies = 0, roseStepMethod = 0;
        float roseAngle = 0;
        kit::Ref<kit::Color> roseStartColor, roseEndColor;
        float radius = 0;
        std::string patternName;
    };
    static Effects read(const Graphic& g);
    static void write(Graphic& g, const Effects& e);

    void initGraphicChange(Graphic* graphic, GraphicsChange* change) override;
    void recordIt() override { old_ = read(*graphic_); }
    void undoIt() override {
        new_ = read(*graphic_);
        write(*graphic_, old_);
    }
    void redoIt() override { write(*graphic_, new_); }
    bool isMetaGraphic() const { return isMetaGraphic_; }

private:
    bool isMetaGraphic_ = false;
    Effects old_, new_;
};

}  // namespace pellum
