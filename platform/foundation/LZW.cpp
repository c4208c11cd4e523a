/*
 * Packs and unpacks bytes in the LZW format of Unix .Z files. The compressor extends a prefix
 * while its hash table knows the longer string, then writes the prefix's code and gives the longer
 * string the next free code. The decompressor rebuilds the same table from the codes alone, one
 * entry for each code after the first. Both sides must therefore widen codes and pad groups at the
 * same moment: with codes from 257, the 9-bit width lasts for 256 codes.
 */
#include "platform/foundation/LZW.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kit {

namespace {

constexpr int kInitBits = 9;
constexpr int kMaxBits = 16;
constexpr std::uint32_t kClear = 256;
constexpr std::uint32_t kFirst = 257;

// Codes packed low bit first. The format keeps codes in groups of eight of one width:
// when the width changes or the table is cleared, the group is filled up with zero bits.
struct BitWriter {
    Bytes& out;
    std::uint64_t acc = 0;
    int accBits = 0;
    std::uint64_t groupBits = 0;
    void put(std::uint32_t code, int width) {
        // Fewer than 8 bits are left over from the last call, so a code of up to 16 bits fits
        // easily.
        acc |= std::uint64_t(code) << accBits;
        accBits += width;
        groupBits += std::uint64_t(width);
        while (accBits >= 8) {
            out.push_back(std::uint8_t(acc));
            acc >>= 8;
            accBits -= 8;
        }
    }
    void endGroup(int width) {
        std::uint64_t unit = std::uint64_t(width) * 8;
        // Five 9-bit codes fill 45 of the group's 72 bits, so 27 zero bits follow; a group that is
        // already full gets none.
        std::uint64_t pad = (unit - groupBits % unit) % unit;
        while (pad > 0) {
            int n = int(std::min<std::uint64_t>(pad, 16));
            put(0, n);
            pad -= std::uint64_t(n);
        }
        groupBits = 0;
    }
    void flush() {
        if (accBits > 0) out.push_back(std::uint8_t(acc));
        acc = 0;
        accBits = 0;
    }
};

}  // namespace

Bytes lzwCompress(const Bytes& data) {
    // The two magic bytes, then the widest code size with the top bit set for block mode, in which
    // code 256 clears the table.
    Bytes out = {0x1F, 0x9D, std::uint8_t(0x80 | kMaxBits)};
    if (data.empty()) return out;
    out.reserve(data.size() / 2 + 16);
    // Open addressing on (prefix code, byte); 0 marks a free slot. At least twice the
    // slots of the codes the input can make, so a small input clears a small table.
    const std::size_t entries = std::min<std::size_t>(data.size(), std::size_t(1) << kMaxBits);
    std::size_t slots = 1024;
    while (slots < 2 * entries) slots <<= 1;
    std::vector<std::uint32_t> keys(slots, 0), codes(slots, 0);
    BitWriter bits{out};
    int width = kInitBits;
    std::uint32_t maxcode = (1u << width) - 1, freeEnt = kFirst;
    const std::uint32_t maxmax = 1u << kMaxBits;
    auto output = [&](std::uint32_t code) {
        bits.put(code, width);
        if (freeEnt > maxcode) {
            bits.endGroup(width);
            ++width;
            maxcode = width == kMaxBits ? maxmax : (1u << width) - 1;
        }
    };
    std::uint32_t ent = data[0];
    for (std::size_t i = 1; i < data.size(); ++i) {
        const std::uint32_t c = data[i];
        // The added 1 keeps the key for prefix 0 and byte 0 apart from a free slot. For "ab" it is
        // ((97 << 8) | 98) + 1 = 24931.
        const std::uint32_t key = ((ent << 8) | c) + 1;
        std::size_t h = (std::size_t(key) * 2654435761u) & (slots - 1);
        while (keys[h] != 0 && keys[h] != key) h = (h + 1) & (slots - 1);
        if (keys[h] == key) {
            ent = codes[h];
            continue;
        }
        output(ent);
        // Once all 65536 codes are taken the table stays as it is, and the rest of the input is
        // coded with it.
        if (freeEnt < maxmax) {
            keys[h] = key;
            codes[h] = freeEnt++;
        }
        ent = c;
    }
    // The last prefix is still pending when the input ends, so it is written after the loop.
    output(ent);
    bits.flush();
    return out;
}

bool lzwDecompress(const Bytes& data, Bytes* out, std::size_t limit, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // On failure out keeps whatever was decoded before the error.
    out->clear();
    if (data.size() < 3 || data[0] != 0x1F || data[1] != 0x9D) return fail("not compressed data (no .Z header)");
    const int maxbits = data[2] & 0x1F;
    const bool blockMode = data[2] & 0x80;
    if (maxbits < kInitBits || maxbits > kMaxBits) return fail("compressed with an unsupported code size");
    const std::uint32_t maxmax = 1u << maxbits;
    std::vector<std::uint16_t> prefix(maxmax, 0);
    std::vector<std::uint8_t> suffix(maxmax, 0);
    for (std::uint32_t i = 0; i < 256; ++i) suffix[i] = std::uint8_t(i);
    std::vector<std::uint8_t> stack;
    stack.reserve(maxmax);

    const std::uint8_t* in = data.data() + 3;
    const std::uint64_t totalBits = std::uint64_t(data.size() - 3) * 8;
    std::uint64_t pos = 0, groupStart = 0;
    int width = kInitBits;
    // The largest code of a width; at the widest, the table's end (it never grows past).
    // By the format, 9-bit data goes on in 10-bit codes once its table is full (as gzip reads it).
    auto maxcodeOf = [&](int w) { return w == maxbits ? maxmax : (1u << w) - 1; };
    std::uint32_t maxcode = (1u << width) - 1;
    std::uint32_t freeEnt = blockMode ? kFirst : 256;
    long oldcode = -1;
    std::uint8_t finchar = 0;
    auto align = [&] {
        std::uint64_t unit = std::uint64_t(width) * 8;
        std::uint64_t used = pos - groupStart;
        // Rounds up to the next whole group, matching endGroup: 45 bits used at width 9 move on to
        // 72.
        pos = groupStart + (used + unit - 1) / unit * unit;
        groupStart = pos;
    };
    for (;;) {
        if (freeEnt > maxcode) {
            align();
            ++width;
            maxcode = maxcodeOf(width);
        }
        // Leftover bits too few for a code are the padding of the last byte and end the data.
        if (pos + std::uint64_t(width) > totalBits) break;
        std::uint32_t code = 0;
        for (int b = 0; b < width;) {
            std::uint64_t p = pos + std::uint64_t(b);
            // Takes what the current byte still offers. A 9-bit code at bit 9 gets 7 bits from
            // byte 1 and 2 from byte 2.
            int take = std::min(8 - int(p & 7), width - b);
            std::uint32_t bitsHere = (in[p >> 3] >> (p & 7)) & ((1u << take) - 1);
            code |= bitsHere << b;
            b += take;
        }
        pos += std::uint64_t(width);
        // The first code, at the start or after a clear, must be a plain byte; with no code before
        // it, it adds no table entry.
        if (oldcode == -1) {
            if (code >= 256) return fail("damaged compressed data (a first code out of range)");
            finchar = std::uint8_t(code);
            oldcode = long(code);
            if (out->size() >= limit) return fail("compressed data larger than allowed");
            out->push_back(finchar);
            continue;
        }
        if (code == kClear && blockMode) {
            align();
            width = kInitBits;
            maxcode = (1u << width) - 1;
            freeEnt = kFirst;
            oldcode = -1;
            continue;
        }
        const std::uint32_t incode = code;
        stack.clear();
        // A code may be one ahead of the table when a string repeats at once. "aaa" is sent as 97,
        // 257, and 257 is not defined yet: it must be the previous string plus its own first byte,
        // giving "aa".
        if (code >= freeEnt) {
            if (code > freeEnt || code >= maxmax) return fail("damaged compressed data (a code not yet defined)");
            stack.push_back(finchar);
            code = std::uint32_t(oldcode);
        }
        // An entry's prefix has a smaller code than the entry itself, so the walk ends at a plain
        // byte. It yields the string backwards, hence the reversed insert below.
        while (code >= 256) {
            stack.push_back(suffix[code]);
            code = prefix[code];
        }
        finchar = std::uint8_t(code);
        stack.push_back(finchar);
        // Checked before appending; the std::min keeps the unsigned subtraction from wrapping.
        if (stack.size() > limit - std::min(limit, out->size())) return fail("compressed data larger than allowed");
        out->insert(out->end(), stack.rbegin(), stack.rend());
        if (freeEnt < maxmax) {
            // The new entry is the previous string plus the first byte of this one, just as the
            // compressor defined it.
            prefix[freeEnt] = std::uint16_t(oldcode);
            suffix[freeEnt] = finchar;
            ++freeEnt;
        }
        oldcode = long(incode);
    }
    return true;
}

}  // namespace kit
