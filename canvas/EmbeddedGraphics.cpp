#include "canvas/EmbeddedGraphics.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/foundation/LZW.h"

namespace pellum {

namespace {

constexpr std::string_view kHeader = "% Pellum(TM) Embedded Graphics\n";
constexpr int kLineChars = 72;

struct Checksums {
    std::uint32_t e = 0, s = 0, r = 0;
    void add(std::uint8_t c) {
        e ^= c;
        s += std::uint32_t(c) + 1;
        r = ((r << 1) | (r >> 31)) + c;
    }
};

// Data characters, the line broken after every 72.
struct CharOut {
    std::string& out;
    int count = 0;
    void put(char c) {
        out += c;
        if (++count == kLineChars) {
            out += "\n% ";
            count = 0;
        }
    }
    void word(std::uint32_t w) {
        if (w == 0) {
            put('z');
            return;
        }
        char digits[5];
        for (int i = 4; i >= 0; --i) {
            digits[i] = char('!' + w % 85);
            w /= 85;
        }
        for (char d : digits) put(d);
    }
};

}  // namespace

std::string encodeEmbedded(const kit::Bytes& archive) { return encodeEmbeddedData(kit::lzwCompress(archive)); }

std::string encodeEmbeddedData(const kit::Bytes& packed) {
    std::string out(kHeader);
    out += "% ";
    CharOut chars{out};
    Checksums sums;
    std::uint32_t word = 0;
    int inWord = 0;
    auto encode = [&](std::uint8_t c) {
        sums.add(c);
        word = (word << 8) | c;
        if (++inWord == 4) {
            chars.word(word);
            word = 0;
            inWord = 0;
        }
    };
    for (std::uint8_t c : packed) encode(c);
    while (inWord != 0) encode(0);
    char trailer[160];
    std::snprintf(trailer, sizeof trailer, "x\n%% EndEmbeddedGraphics N %zu %zx E %" PRIx32 " S %" PRIx32 " R %" PRIx32 "\n",
                  packed.size(), packed.size(), sums.e, sums.s, sums.r);
    out += trailer;
    return out;
}

bool decodeEmbedded(const kit::Bytes& input, kit::Bytes* archive, std::size_t limit) {
    archive->clear();
    kit::Bytes packed;
    return decodeEmbeddedData(input, &packed) && kit::lzwDecompress(packed, archive, limit);
}

namespace {

// Where the PostScript begins: after the binary head of a DOS EPS file, else at the first
// line that starts with "%!".
std::size_t postScriptStart(std::string_view text) {
    if (!text.empty() && text[0] == '%') return 0;
    if (text.size() >= 12 && text.substr(0, 4) == "\xC5\xD0\xD3\xC6") {
        std::uint32_t offset = 0;
        for (int k = 3; k >= 0; --k) offset = offset << 8 | std::uint8_t(text[4 + std::size_t(k)]);
        if (offset >= 12 && offset < text.size() && text[offset] == '%') return offset;
    }
    const std::size_t at = text.find("\n%!");
    return at == std::string_view::npos ? text.size() : at + 1;
}

}  // namespace

bool decodeEmbeddedData(const kit::Bytes& input, kit::Bytes* out) {
    out->clear();
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    // The header as a whole line, among the comments that open the file: a block further
    // on belongs to a picture placed in the page.
    std::size_t headerEnd = postScriptStart(text);
    while (headerEnd < text.size() && text[headerEnd] == '%') {
        const std::size_t nl = text.find('\n', headerEnd);
        if (nl == std::string_view::npos) {
            headerEnd = text.size();
            break;
        }
        headerEnd = nl + 1;
    }
    std::size_t at = 0;
    for (;;) {
        at = text.find(kHeader, at);
        if (at == std::string_view::npos || at >= headerEnd) return false;
        if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') break;
        ++at;
    }
    std::size_t i = at + kHeader.size() + 2;  // the header's line feed, like every other, skips "% "
    kit::Bytes packed;
    Checksums sums;
    std::uint64_t word = 0;
    int inWord = 0;
    auto byteout = [&](std::uint8_t c) {
        sums.add(c);
        packed.push_back(c);
    };
    // Base-85 data grows by at most four bytes per character: the packed data stays
    // within what the input can hold.
    bool ended = false;
    while (i < text.size()) {
        const char c = text[i++];
        if (c == 'x') {
            ended = true;
            break;
        }
        if (c == '\n') {
            i += 2;  // the "% " of the next line
            continue;
        }
        if (c == 'z') {
            if (inWord == 0)
                for (int k = 0; k < 4; ++k) byteout(0);
            continue;
        }
        if (c < '!' || c > 'u') continue;
        word = word * 85 + std::uint64_t(c - '!');
        if (++inWord == 5) {
            if (word > 0xFFFFFFFFu) return false;
            for (int shift = 24; shift >= 0; shift -= 8) byteout(std::uint8_t(word >> shift));
            word = 0;
            inWord = 0;
        }
    }
    if (!ended) return false;
    // The trailer line, read from a bounded copy.
    std::string tail(text.substr(i, 200));
    long n = -1;
    unsigned long n2 = 0, e = 0, s = 0, r = 0;
    if (std::sscanf(tail.c_str(), " %% EndEmbeddedGraphics N %ld %lx E %lx S %lx R %lx", &n, &n2, &e, &s, &r) != 5)
        return false;
    if (n < 0 || std::uint64_t(n) != n2) return false;
    if (e != sums.e || s != sums.s || r != sums.r) return false;
    // The count lies within the decoded bytes, with only the last group's padding after it.
    if (std::size_t(n) > packed.size() || packed.size() - std::size_t(n) >= 4) return false;
    packed.resize(std::size_t(n));
    *out = std::move(packed);
    return true;
}

}  // namespace pellum
