/*
 * Saves and restores the complete effect state of a graphic as one Effects value. The detail reads
 * the old state when recording; undo reads the current state as the new one before writing the
 * old, so redo depends on an earlier undo. read and write must cover the same fields: one missing
 * from read would be written back as its default, and one missing from write would keep the pasted
 * value.
 */
#include "canvas/changes/PasteEffectsChange.h"

#include "paths/MetaGraphic.h"

namespace pellum {

KIT_DEFINE_CLASS(PasteEffectsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(PasteEffectsDetail, ChangeDetail, 0)

const kit::Class* PasteEffectsChange::changeDetailClass() const { return &PasteEffectsDetail::classObject(); }

void PasteEffectsDetail::initGraphicChange(Graphic* graphic, GraphicsChange* change) {
    ChangeDetail::initGraphicChange(graphic, change);
    isMetaGraphic_ = dynamic_cast<MetaGraphic*>(graphic) != nullptr;
}

namespace {

// The snapshot holds copies, so that a later change to the graphic's own colour object does not
// alter the saved state. A null colour stays null and is passed to the setters as null.
kit::Ref<kit::Color> copyOf(const kit::Color* c) { return c ? c->copy() : nullptr; }

}  // namespace

PasteEffectsDetail::Effects PasteEffectsDetail::read(const Graphic& g) {
    Effects e;
    e.gFlags = g.gFlags();
    e.g2Flags = g.g2Flags();
    e.g3Flags = g.g3Flags();
    e.lineWidth = g.lineWidth();
    e.color = copyOf(g.color());
    e.borderColor = copyOf(g.borderColor());
    // These three fields exist only on a MetaGraphic. For other graphics they stay 0, and write
    // makes the same type test before using them.
    if (auto* m = dynamic_cast<const MetaGraphic*>(&g)) {
        e.vxFlags = m->vxFlags();
        e.vx2Flags = m->vx2Flags();
        e.effect = m->effect();
    }
    e.miterLimit = g.miterLimit();
    e.flat = g.flat();
    e.textColor = copyOf(g.textColor().get());
    e.bgColor = copyOf(g.bgColor());
    e.number = g.number();
    e.multipleStepMethod = g.multipleStepMethod();
    e.deltaX = g.deltaX();
    e.deltaY = g.deltaY();
    e.multipleReduction = g.multipleReduction();
    e.multipleEndColor = copyOf(g.multipleEndColor().get());
    e.multipleStartColor = copyOf(g.multipleStartColor().get());
    e.outStepMethod = g.outStepMethod();
    e.outlineNeonNumber = g.outlineNeonNumber();
    e.outlineNeonStepMethod = g.outlineNeonStepMethod();
    e.outWidth = g.outWidth();
    e.outEndWidth = g.outEndWidth();
    e.outColor = copyOf(g.outColor().get());
    e.outEndColor = copyOf(g.outEndColor().get());
    e.fillMethod = g.fillMethod();
    e.fillDirection = g.fillDirection();
    e.numFillSteps = g.numFillSteps();
    // A graphic without an offset leaves the default kit::Point here, so write can pass an address
    // in either case.
    if (const kit::Point* p = g.fillOffset()) e.fillOffset = *p;
    e.fillLineWidth = g.fillLineWidth();
    e.fillStartColor = copyOf(g.fillStartColor().get());
    e.fillEndColor = copyOf(g.fillEndColor().get());
    e.fillUnderLineColor = copyOf(g.fillUnderLineColor().get());
    e.xShear = g.xShear();
    e.yShear = g.yShear();
    e.shadX = g.shadX();
    e.shadY = g.shadY();
    e.shadColor = copyOf(g.shadColor().get());
    e.shadOff = g.shadOff();
    e.numberRoseCopies = g.numberRoseCopies();
    e.roseStepMethod = g.roseStepMethod();
    e.roseAngle = g.roseAngle();
    e.roseStartColor = copyOf(g.roseStartColor().get());
    e.roseEndColor = copyOf(g.roseEndColor().get());
    e.radius = g.radius();
    e.patternName = g.patternName();
    return e;
}

// Applies a snapshot in a fixed order: flag words, the effect and the lowered counts of a
// MetaGraphic, the single settings, then the flag words again. The order matters because the
// setters act on a live graphic and so meet whatever state the earlier steps left.
void PasteEffectsDetail::write(Graphic& g, const Effects& e) {
    auto flags = [&] {
        g.setGFlags(e.gFlags);
        g.setG2Flags(e.g2Flags);
        g.setG3Flags(e.g3Flags);
        if (auto* m = dynamic_cast<MetaGraphic*>(&g)) {
            m->setVxFlags(e.vxFlags);
            m->setVx2Flags(e.vx2Flags);
        }
    };
    // This first pass puts the saved flags in place before any setter runs, so the setters work
    // under the recorded flags and not those of the state being replaced.
    flags();
    if (auto* m = dynamic_cast<MetaGraphic*>(&g)) {
        m->setEffect(e.effect);
        // The counts are bounded together: raised from one each, every step stays within
        // what the whole recorded state allows.
        m->changeNumber(1);
        // With a recorded number of 3 and neon number of 2, all four counts first drop to 1. The
        // number then rises to 3 while the other three are still 1, and the neon number to 2 after
        // that. Without the drop, a new count would meet large counts left from the other state.
        m->changeOutlineNeonNumber(1);
        m->changeNumFillSteps(1);
        m->changeNumberRoseCopies(1);
    }
    g.setLineWidth(&e.lineWidth);
    g.changeColor(e.color.get());
    g.changeBorderColor(e.borderColor.get());
    g.changeMiterLimit(&e.miterLimit);
    g.changeFlat(&e.flat);
    g.setTextColor(e.textColor.get());
    g.changeBgColor(e.bgColor.get());
    // From here the recorded counts return one at a time, in the order number, neon number, fill
    // steps and rose copies.
    g.changeNumber(e.number);
    g.changeMultipleStepMethod(e.multipleStepMethod);
    g.changeDeltaX(&e.deltaX);
    g.changeDeltaY(&e.deltaY);
    g.changeMultipleReduction(&e.multipleReduction);
    g.changeMultipleEndColor(e.multipleEndColor.get());
    g.changeMultipleStartColor(e.multipleStartColor.get());
    g.changeOutStepMethod(e.outStepMethod);
    g.changeOutlineNeonNumber(e.outlineNeonNumber);
    g.changeOutlineNeonStepMethod(e.outlineNeonStepMethod);
    g.changeOutWidth(&e.outWidth);
    g.changeOutEndWidth(&e.outEndWidth);
    g.changeOutColor(e.outColor.get());
    g.changeOutEndColor(e.outEndColor.get());
    g.changeFillMethod(e.fillMethod);
    g.changeFillDirection(e.fillDirection);
    g.changeNumFillSteps(e.numFillSteps);
    g.changeFillOffset(&e.fillOffset);
    g.changeFillLineWidth(&e.fillLineWidth);
    g.changeFillStartColor(e.fillStartColor.get());
    g.changeFillEndColor(e.fillEndColor.get());
    g.changeFillUnderLineColor(e.fillUnderLineColor.get());
    g.changeXShear(&e.xShear);
    g.changeYShear(&e.yShear);
    g.changeShadX(&e.shadX);
    g.changeShadY(&e.shadY);
    g.changeShadColor(e.shadColor.get());
    g.changeShadOff(&e.shadOff);
    g.changeNumberRoseCopies(e.numberRoseCopies);
    g.changeRoseStepMethod(e.roseStepMethod);
    g.changeRoseAngle(&e.roseAngle);
    g.changeRoseStartColor(e.roseStartColor.get());
    g.changeRoseEndColor(e.roseEndColor.get());
    g.changeRadius(&e.radius);
    g.setPatternNameOnly(e.patternName);
    // The setters above may touch flag bits; the saved words stand whole at the end.
    flags();
}

}  // namespace pellum
