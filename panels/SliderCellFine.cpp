/*
 * Keeps a slider's value, its moving limits and its default settings, and turns steps, typed
 * values and drags into a new value. Candidates from steps and typing pass the owner's acceptor
 * and then the limits, where an open side moves its limit to fit. Drags instead clamp to the
 * current limits. The limits exist twice: the working pair, which stepping and typing may widen,
 * and the default pair, from which a Command drag or a load takes them back. Call startTracking
 * before the first continueTracking, since Alternate steps are measured from the value it saves.
 */
#include "panels/SliderCellFine.h"

#include <cmath>

#include "model/BitSwap.h"
#include "panels/FieldFormat.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(SliderCellFine, kit::Object, 420)

void SliderCellFine::finalInit() {
    setMaxAllowHigherMinAllowLower(100, true, 0, true);
    setAltStepWholeDefault(1, true, 50);
}

void SliderCellFine::setMaxAllowHigherMinAllowLower(float max, bool higher, float min, bool lower) {
    defaultMax_ = max;
    defaultMin_ = min;
    max_ = max;
    min_ = min;
    setFlag(allowHigher, higher);
    setFlag(allowLower, lower);
}

// The value is set to the default without a check against the limits. A step that is not whole
// leaves the field's format as it was.
void SliderCellFine::setAltStepWholeDefault(float step, bool whole, float defaultValue) {
    setFlag(isWhole, whole);
    setFlag(isDecimalFlag, !whole);
    value_ = defaultValue;
    if (whole) setFieldFormat(textPal_, false, 4, 0);
    altIncrement_ = step;
    altStep_ = step;
    defaultValue_ = defaultValue;
}

void SliderCellFine::showValue() const { showFloat(textPal_, value_); }

// At value 100 with max 100 and step 1, an open upper side makes both value and max 101; a closed
// one leaves everything unchanged, field included.
void SliderCellFine::increment() {
    float v = value_ + altStep_;
    if (!accepts(v)) return;
    if (v <= max_)
        value_ = v;
    else if (flags_ & allowHigher)
        max_ = value_ = v;
    else
        return;
    showValue();
}

void SliderCellFine::decrement() {
    float v = value_ - altStep_;
    if (!accepts(v)) return;
    if (v >= min_)
        value_ = v;
    else if (flags_ & allowLower)
        min_ = value_ = v;
    else
        return;
    showValue();
}

// This is more than a test: accepting a value past an open limit moves that limit. With limits 0
// to 100 and both sides open, 120 returns 120 and leaves max at 120.
float SliderCellFine::checkValue(float v) {
    if (!isTypedValueAcceptable(v) || !accepts(v)) return value_;
    if (v >= min_ && v <= max_) return v;
    if (v < min_ && (flags_ & allowLower)) {
        min_ = v;
        return v;
    }
    if (v > max_ && (flags_ & allowHigher)) {
        max_ = v;
        return v;
    }
    return value_;
}

bool SliderCellFine::continueTracking(float proposed, const SliderModifiers& m) {
    if (m.command) {
        value_ = defaultValue_;
        if (textPal_) {
            setFieldFormat(textPal_, false, 4, 0);
            showValue();
        }
        setFlag(isDecimalFlag, false);
        if (defaultMax_ != 0) max_ = defaultMax_;
        if (defaultMin_ != 0) min_ = defaultMin_;
        alternateMode_ = false;
        return true;
    }
    alternateMode_ = m.alternate;
    if (m.alternate) {
        float step = altStep_;
        if (textPal_) setFieldFormat(textPal_, true, 2, 2);
        setFlag(isDecimalFlag, true);
        // For example, step 1 with Shift gives 0.5; a drag from 50 to 53.3 is 6.6 steps, rounded
        // to 7, so the knob lands on 53.5.
        if (m.shift) step = m.control ? step / 4 : step / 2;
        altIncrement_ = step;
        // The knob moves by whole steps from where the drag stood.
        if (step > 0) proposed = trackStart_ + std::round((proposed - trackStart_) / step) * step;
    }
    // The knob stays within the slider's own range.
    value_ = std::fmin(std::fmax(proposed, min_), max_);
    showValue();
    return true;
}

void SliderCellFine::encodeWithCoder(kit::Archiver& coder) const {
    coder.encode("fff", value_, min_, max_);
    // Up to version 299 the flags travel as one bit-swapped 16-bit word, later as five separate
    // bytes. initWithCoder must read the same types in the same order.
    if (coder.versionToWrite(classObject()) <= 299) {
        auto word = static_cast<std::int16_t>(TBSwapShortBitFields(flags_));
        coder.encode("sffff", word, altStep_, defaultValue_, defaultMax_, defaultMin_);
        return;
    }
    unsigned char w = flags_ & isWhole ? 1 : 0, d = flags_ & isDecimalFlag ? 1 : 0,
                  lo = flags_ & allowLower ? 1 : 0, hi = flags_ & allowHigher ? 1 : 0,
                  c = flags_ & sendContinuously ? 1 : 0;
    coder.encode("CCCCC", w, d, lo, hi, c);
    coder.encode("ffff", altStep_, defaultValue_, defaultMax_, defaultMin_);
}

void SliderCellFine::initWithCoder(kit::Unarchiver& coder) {
    coder.decode("fff", &value_, &min_, &max_);
    if (coder.versionForClassName("SliderCellFine") <= 299) {
        std::int16_t word = 0;
        coder.decode("sffff", &word, &altStep_, &defaultValue_, &defaultMax_, &defaultMin_);
        flags_ = TBSwapShortBitFields(static_cast<std::uint16_t>(word));
    } else {
        unsigned char w = 0, d = 0, lo = 0, hi = 0, c = 0;
        coder.decode("CCCCC", &w, &d, &lo, &hi, &c);
        coder.decode("ffff", &altStep_, &defaultValue_, &defaultMax_, &defaultMin_);
        flags_ = 0;
        setFlag(isWhole, w);
        setFlag(isDecimalFlag, d);
        setFlag(allowLower, lo);
        setFlag(allowHigher, hi);
        setFlag(sendContinuously, c);
    }
    // Keeps the five known flags (1 + 2 + 4 + 8 + 16 = 0x1f) and drops other bits an old word may
    // carry.
    flags_ &= 0x1f;
    // The decoded working limits are replaced by the defaults, so a limit widened by stepping or
    // typing does not outlast a load.
    min_ = defaultMin_;
    max_ = defaultMax_;
    altIncrement_ = altStep_;
}

}  // namespace pellum
