// Step interpolation: the functions that turn a start and an end value into one value per
// step, and the fillers of colour and float arrays that the stepped effects and the
// animation parameters share. Step methods: 0 and 7 linear, 1 sine mirrored about the
// middle, 2 exponential, 3 logarithmic; other codes leave the array as it was.
#pragma once

#include "platform/graphics/Color.h"

namespace pellum {

using InterpFunction = float (*)(const float* t);

float linearInterp(const float* t);
float sinInterp(const float* t);
float expInterp(const float* t);
float logInterp(const float* t);

// Whether the colour is a device CMYK colour (a conversion of it equals itself).
bool isCMYK(const kit::Color* color);
// The colour converted to device CMYK; black CMYK (logged) for no colour.
kit::Ref<kit::Color> TBCMYKColor(const kit::Color* color);

// Fill n entries from start to end through the function. Counts below 1 write nothing.
void fillColorArrayWithFunction(InterpFunction f, kit::Ref<kit::Color>* array, int n, const kit::Color* start,
                                const kit::Color* end);
void fillFloatArrayWithFunction(InterpFunction f, float* array, int n, float start, float end);

// The function chosen by the step method code; answers whether anything was written
// (false for codes other than 0-3 and 7, and for counts below 1).
bool fillColorsArray(kit::Ref<kit::Color>* array, int n, const kit::Color* start, const kit::Color* end,
                     int method);
bool fillFloatArray(float* array, int n, float start, float end, int method);

// Whether the code names an interpolation (0-3 and 7).
inline bool isStepMethod(int method) { return (method >= 0 && method <= 3) || method == 7; }

}  // namespace pellum
