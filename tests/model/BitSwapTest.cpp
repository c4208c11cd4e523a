/*
 * Checks the bit reversal of 8-, 16- and 32-bit values against hand-picked results and against a
 * slow mirror that moves one bit at a time. The two narrow widths are run over their whole input
 * range, the 32-bit one over a fixed sequence of 100000 values.
 */
#include <gtest/gtest.h>

#include "model/BitSwap.h"

using namespace pellum;

namespace {

// Bit by bit, as the reference for the swaps.
template <class T>
T mirrored(T v) {
    constexpr int bits = int(sizeof(T) * 8);
    T out = 0;
    // Bit i lands at bits - 1 - i: in a byte, 0x06 has bits 1 and 2, which go to 6 and 5 and give
    // 0x60.
    for (int i = 0; i < bits; ++i)
        if (v & (T(1) << i)) out = T(out | (T(1) << (bits - 1 - i)));
    return out;
}

TEST(BitSwap, KnownValues) {
    EXPECT_EQ(TBSwapShortBitFields(0x0001), 0x8000);
    EXPECT_EQ(TBSwapShortBitFields(0x00F0), 0x0F00);
    EXPECT_EQ(TBSwapShortBitFields(0x1234), 0x2C48);
    EXPECT_EQ(TBSwapShortBitFields(0xFFFF), 0xFFFF);
    EXPECT_EQ(TBSwapIntBitFields(0x00000001u), 0x80000000u);
    EXPECT_EQ(TBSwapIntBitFields(0x12345678u), 0x1E6A2C48u);
    EXPECT_EQ(TBSwapCharBitFields(0x01), 0x80);
    EXPECT_EQ(TBSwapCharBitFields(0x06), 0x60);
}

TEST(BitSwap, MirrorsEveryShortAndCharAndSampledInts) {
    for (uint32_t v = 0; v <= 0xFFFF; ++v) {
        uint16_t s = uint16_t(v);
        ASSERT_EQ(TBSwapShortBitFields(s), mirrored(s)) << v;
        ASSERT_EQ(TBSwapShortBitFields(TBSwapShortBitFields(s)), s) << v;
    }
    for (uint32_t v = 0; v <= 0xFF; ++v)
        ASSERT_EQ(TBSwapCharBitFields(uint8_t(v)), mirrored(uint8_t(v)));
    uint32_t x = 0x9E3779B9u;
    for (int i = 0; i < 100000; ++i) {
        // Unsigned overflow wraps, so the sequence is the same on each run and a failing value can
        // be reproduced.
        x = x * 1664525u + 1013904223u;
        ASSERT_EQ(TBSwapIntBitFields(x), mirrored(x)) << std::hex << x;
        ASSERT_EQ(TBSwapIntBitFields(TBSwapIntBitFields(x)), x);
    }
}

}  // namespace
