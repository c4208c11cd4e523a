// Number fields of the panes: the display format a field keeps, reading a typed value
// (text that is no number reads as 0) and the values a graphic may take.
#pragma once

#include "model/Graphic.h"

class QLineEdit;

namespace pellum {

// The largest extent a document keeps; typed values past it are refused.
constexpr float kLargestTypedValue = kLargestExtent;

// Floating-point format of a field: automatic range (trailing zeros dropped) or a fixed
// number of digits right of the point.
void setFieldFormat(QLineEdit* field, bool autoRange, int left, int right);
// Shows the value in the field's format.
void showFloat(QLineEdit* field, float value);
// The field's value; text that is not a number reads as 0.
float fieldFloat(const QLineEdit* field);
// Finite and within the extent a document takes.
bool isTypedValueAcceptable(float value);

}  // namespace pellum
