/*
 * Reverses the bit order of 32-, 16- and 8-bit words by swapping ever larger neighbouring groups,
 * so that applying a function twice gives back the input.
 */
#include "model/BitSwap.h"

namespace pellum {

// Swap adjacent bits, then pairs, then nibbles, then bytes.
uint32_t TBSwapIntBitFields(uint32_t v) {
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

uint16_t TBSwapShortBitFields(uint16_t v) {
    uint32_t w = v;
    w = ((w >> 1) & 0x5555u) | ((w & 0x5555u) << 1);
    w = ((w >> 2) & 0x3333u) | ((w & 0x3333u) << 2);
    w = ((w >> 4) & 0x0F0Fu) | ((w & 0x0F0Fu) << 4);
    w = ((w >> 8) & 0x00FFu) | ((w & 0x00FFu) << 8);
    return static_cast<uint16_t>(w);
}

// Three swaps are enough for eight bits: 0x01 becomes 0x02, then 0x08, then 0x80.
uint8_t TBSwapCharBitFields(uint8_t v) {
    uint32_t w = v;
    w = ((w >> 1) & 0x55u) | ((w & 0x55u) << 1);
    w = ((w >> 2) & 0x33u) | ((w & 0x33u) << 2);
    w = ((w >> 4) & 0x0Fu) | ((w & 0x0Fu) << 4);
    return static_cast<uint8_t>(w);
}

}  // namespace pellum
