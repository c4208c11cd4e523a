// Typed reads and writes of single user defaults, over the standard defaults object.
// Colours are kept as the archived data of a colour.
#pragma once

#include <string>
#include <string_view>

#include "platform/graphics/Color.h"

namespace pellum {

// The range a number key is read and stored within, and the value it takes in place of
// one outside it (or not a number).
struct DefaultRange {
    std::string_view key;
    double min;
    double max;
    double builtIn;
};
// The range of a number key; null for keys read as any number.
const DefaultRange* TBDefaultRange(std::string_view key);

// Missing keys read as 0, 0.0, NO and the empty string. A number key with a range reads
// its built-in value when the stored one is outside the range (with one line on stderr).
int TBGetDefaultIntValue(std::string_view key);
float TBGetDefaultFloatValue(std::string_view key);
bool TBGetDefaultBoolValue(std::string_view key);
std::string TBGetDefaultStringValue(std::string_view key);
// The colour archived under the key; black when the key holds no data or the data is
// not an archived colour. Shared, not a private copy.
kit::Ref<kit::Color> TBGetDefaultColorValue(std::string_view key);

void TBWriteDefaultStringValue(std::string_view key, std::string_view value);
void TBWriteDefaultBoolValue(std::string_view key, bool flag);
// The number writers store a value outside the key's range as its built-in value.
void TBWriteDefaultIntValue(std::string_view key, int n);
void TBWriteDefaultFloatValue(std::string_view key, float f);
void TBWriteDefaultColorValue(std::string_view key, const kit::Color* color);

}  // namespace pellum
