// SliderCellFine: the value and soft limits of a two-speed slider. A value stepped or
// typed past a limit moves that limit when its side allows it; Command-dragging restores
// the default value and limits; Alternate-dragging moves by the alternate step (half with
// Shift, a quarter with Shift and Control). The coupled text field shows the value.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Object.h"

class QLineEdit;

namespace pellum {

// Modifier keys of the current event, in the system's names.
struct SliderModifiers {
    bool command = false;    // Ctrl
    bool alternate = false;  // Alt
    bool shift = false;
    bool control = false;  // Super
};

class SliderCellFine : public kit::Object, public kit::Coding {
    KIT_CLASS(SliderCellFine)
public:
    enum Flag : std::uint16_t {
        isWhole = 1,
        isDecimalFlag = 2,
        allowLower = 4,
        allowHigher = 8,
        sendContinuously = 16
    };

    void finalInit();
    void setMaxAllowHigherMinAllowLower(float max, bool higher, float min, bool lower);
    void setAltStepWholeDefault(float step, bool whole, float defaultValue);
    void setDefault(float v) { defaultValue_ = v; }
    void setTextPal(QLineEdit* field) { textPal_ = field; }
    QLineEdit* textPal() const { return textPal_; }
    bool isDecimal() const { return flags_ & isDecimalFlag; }
    void setAlwaysSendUpAction(bool flag) { setFlag(sendContinuously, flag); }
    std::uint16_t scfFlags() const { return flags_; }

    float floatValue() const { return value_; }
    // Sets the value as it stands (no limit check).
    void setFloatValue(float v) { value_ = v; }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void setMinValue(float v) { min_ = v; }
    void setMaxValue(float v) { max_ = v; }
    float altStep() const { return altStep_; }
    float defaultValue() const { return defaultValue_; }
    float defaultMax() const { return defaultMax_; }
    float defaultMin() const { return defaultMin_; }
    // The step a drag moves by while Alternate is held (0: the drag follows the mouse).
    float altIncrementValue() const { return altIncrement_; }
    bool alternateMode() const { return alternateMode_; }

    // One alternate step up or down; refused past a closed limit.
    void increment();
    void decrement();
    // The value a slider may take for v: v within the limits, or past an open limit
    // (which then moves), else the current value. Values that are not finite or past the
    // largest document extent are refused.
    float checkValue(float v);
    // Values the slider's owner refuses, past an open limit too (what a document cannot
    // read back); null accepts every value.
    void setAcceptor(std::function<bool(float)> accepts) { accepts_ = std::move(accepts); }
    bool accepts(float v) const { return !accepts_ || accepts_(v); }
    // One step of a knob drag to the value the mouse points at; YES to go on tracking.
    bool continueTracking(float proposed, const SliderModifiers& m);
    // Drag steps with Alternate held move from this value by whole alternate steps.
    void startTracking() { trackStart_ = value_; }

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    void setFlag(std::uint16_t f, bool on) { flags_ = on ? (flags_ | f) : (flags_ & ~f); }
    void showValue() const;

    QLineEdit* textPal_ = nullptr;
    float altStep_ = 1;
    float defaultValue_ = 0;
    float defaultMax_ = 0;
    float defaultMin_ = 0;
    std::uint16_t flags_ = 0;
    float value_ = 0, min_ = 0, max_ = 1;
    float altIncrement_ = 0;
    bool alternateMode_ = false;
    float trackStart_ = 0;
    std::function<bool(float)> accepts_;
};

}  // namespace pellum
