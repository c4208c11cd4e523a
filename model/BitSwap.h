// Bit-order reversal, for flag words of older archives whose bit fields ran the other way.
#pragma once

#include <cstdint>

namespace pellum {

// Bit i moves to bit 31 - i.
uint32_t TBSwapIntBitFields(uint32_t v);
// Bit i moves to bit 15 - i.
uint16_t TBSwapShortBitFields(uint16_t v);
// Bit i moves to bit 7 - i.
uint8_t TBSwapCharBitFields(uint8_t v);

}  // namespace pellum
