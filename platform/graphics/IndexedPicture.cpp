/*
 * Reduces a picture to a palette of at most 256 colours and writes such indexed pictures as GIF
 * through giflib. medianCut first tries to keep the colours exactly; only when there are too many
 * does it build a coarse histogram, split it into boxes, average each box into a palette entry and
 * map the pixels through a lookup table. The boxes are ranges of one shared bin vector, which is
 * sorted in place as they split. A reserved transparent colour stays out of all this and takes the
 * last palette entry. encodeGIF accepts the result and collects the file in memory.
 */
#include "platform/graphics/IndexedPicture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include <gif_lib.h>

namespace kit {

namespace {

// Six bits give 64 levels a channel and 2^18 = 262144 bins, few enough for flat arrays indexed by
// bin.
constexpr int kBits = 6;  // histogram precision per channel
constexpr int kLevels = 1 << kBits;
constexpr int kShift = 8 - kBits;

// Packs the top bits of red, green and blue from high to low. For (200, 100, 50) the levels are
// 50, 25 and 12, so the bin is 50 x 4096 + 25 x 64 + 12 = 206412.
inline std::uint32_t binOf(QRgb c) {
    return (std::uint32_t(qRed(c)) >> kShift << (2 * kBits)) | (std::uint32_t(qGreen(c)) >> kShift << kBits) |
           (std::uint32_t(qBlue(c)) >> kShift);
}
// Undoes the packing, with channel 0 for red: bin 206412 shifted right by 6 and masked with 63
// gives back green level 25.
inline int channelOf(std::uint32_t bin, int channel) {
    return int(bin >> (kBits * (2 - channel))) & (kLevels - 1);
}

struct Bin {
    std::uint32_t bin;
    std::uint32_t count;
};

// A half-open range of the bin vector with its pixel count and the inclusive level bounds of each
// channel. The bounds are valid only after shrink.
struct Box {
    std::size_t begin, end;  // range of bins
    std::uint64_t count;
    int lo[3], hi[3];
    // On a tie the earlier channel wins, red before green before blue.
    int longest() const {
        int best = 0;
        for (int c = 1; c < 3; ++c)
            if (hi[c] - lo[c] > hi[best] - lo[best]) best = c;
        return best;
    }
    int side() const { return hi[longest()] - lo[longest()]; }
};

// Recomputes count and bounds from the range, so it has to run each time begin or end changes. The
// starting bounds are inverted so that the first bin sets both.
void shrink(Box& box, const std::vector<Bin>& bins) {
    box.count = 0;
    for (int c = 0; c < 3; ++c) box.lo[c] = kLevels, box.hi[c] = -1;
    for (std::size_t i = box.begin; i < box.end; ++i) {
        box.count += bins[i].count;
        for (int c = 0; c < 3; ++c) {
            const int v = channelOf(bins[i].bin, c);
            box.lo[c] = std::min(box.lo[c], v);
            box.hi[c] = std::max(box.hi[c], v);
        }
    }
}

// The few colours of a picture exactly, or nothing when there are more than the limit.
std::optional<std::vector<QRgb>> fewColours(const QImage& rgb, std::size_t limit, std::optional<QRgb> skip) {
    // One bit for each 24-bit colour, 2 MB in all, which makes the test for a repeated colour a
    // single lookup.
    std::vector<std::uint64_t> seen((std::size_t(1) << 24) / 64, 0);
    std::vector<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = row[x] | 0xFF000000u;
            if (skip && c == *skip) continue;
            const std::uint32_t k = c & 0xFFFFFFu;
            // The low six bits choose the bit and the rest the word: colour 65 is bit 1 of word 1.
            std::uint64_t& word = seen[k >> 6];
            const std::uint64_t bit = std::uint64_t(1) << (k & 63);
            if (word & bit) continue;
            word |= bit;
            // Tested only when a new colour turns up, so exactly limit colours still succeed and
            // the next one ends the scan.
            if (colours.size() == limit) return std::nullopt;
            colours.push_back(c);
        }
    }
    return colours;
}

}  // namespace

IndexedPicture medianCut(const QImage& picture, int maxColors, std::optional<QRgb> transparent) {
    IndexedPicture out;
    if (picture.isNull()) return out;
    maxColors = std::clamp(maxColors, 1, 256);
    // Both formats store a row as QRgb values, which the casts of scan lines below rely on.
    const QImage rgb = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    const int W = rgb.width(), H = rgb.height();
    out.width = W;
    out.height = H;
    out.indexes.resize(std::size_t(W) * H);
    // Alpha is forced to opaque here and on the pixels, so colours compare by red, green and blue
    // alone.
    if (transparent) *transparent |= 0xFF000000u;

    // Is the reserved colour there at all?
    bool hasReserved = false;
    if (transparent)
        for (int y = 0; y < H && !hasReserved; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < W; ++x)
                if ((row[x] | 0xFF000000u) == *transparent) {
                    hasReserved = true;
                    break;
                }
        }
    // A reserved colour that does not occur takes no palette entry, and transparentIndex is then
    // left unset.
    if (!hasReserved) transparent.reset();
    // Leaves an entry for the reserved colour: with 256 allowed, 255 are cut and the reserved
    // index is 255, the largest that fits a byte.
    const int cutColors = std::max(1, maxColors - (transparent ? 1 : 0));

    if (auto few = fewColours(rgb, std::size_t(cutColors), transparent)) {
        out.palette = *few;
        std::unordered_map<QRgb, std::uint8_t> index;
        for (std::size_t i = 0; i < out.palette.size(); ++i) index[out.palette[i]] = std::uint8_t(i);
        const std::uint8_t reserved = std::uint8_t(out.palette.size());
        QRgb last = 0;
        std::uint8_t lastIndex = 0;
        bool haveLast = false;
        for (int y = 0; y < H; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            std::uint8_t* dst = out.indexes.data() + std::size_t(y) * W;
            for (int x = 0; x < W; ++x) {
                const QRgb c = row[x] | 0xFF000000u;
                // Runs of one colour reuse the last index and skip the hash lookup.
                if (!haveLast || c != last) {
                    last = c;
                    lastIndex = transparent && c == *transparent ? reserved : index[c];
                    haveLast = true;
                }
                dst[x] = lastIndex;
            }
        }
        if (transparent) {
            out.transparentIndex = reserved;
            out.palette.push_back(*transparent);
        }
        return out;
    }

    // Histogram of the colours at kBits a channel, with the sums of the exact colours.
    std::vector<std::uint32_t> histogram(std::size_t(1) << (3 * kBits), 0);
    std::vector<std::array<std::uint32_t, 3>> sums(histogram.size(), {0, 0, 0});
    for (int y = 0; y < H; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            const QRgb c = row[x] | 0xFF000000u;
            // Reserved pixels are left out so that they neither pull the averages nor use up
            // boxes.
            if (transparent && c == *transparent) continue;
            const std::uint32_t b = binOf(c);
            ++histogram[b];
            auto& sum = sums[b];
            sum[0] += std::uint32_t(qRed(c));
            sum[1] += std::uint32_t(qGreen(c));
            sum[2] += std::uint32_t(qBlue(c));
        }
    }
    std::vector<Bin> bins;
    for (std::uint32_t b = 0; b < histogram.size(); ++b)
        if (histogram[b]) bins.push_back({b, histogram[b]});

    std::vector<Box> boxes;
    Box all{0, bins.size(), 0, {}, {}};
    shrink(all, bins);
    boxes.push_back(all);
    while (int(boxes.size()) < cutColors) {
        int pick = -1;
        double best = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            // A box with a single bin cannot be divided.
            if (b.end - b.begin < 2) continue;
            // Weighing pixels by extent favours boxes that are both populous and wide: 100 pixels
            // over a side of 10 beat 300 over a side of 3.
            const double score = double(b.count) * double(b.side());
            if (pick < 0 || score > best) pick = int(i), best = score;
        }
        // Many exact colours may share few bins, so the palette can end up smaller than asked.
        if (pick < 0) break;
        Box& box = boxes[std::size_t(pick)];
        const int channel = box.longest();
        // Sorting stays within this box's range, so the ranges of the other boxes still hold.
        std::sort(bins.begin() + std::ptrdiff_t(box.begin), bins.begin() + std::ptrdiff_t(box.end),
                  [channel](const Bin& a, const Bin& b) { return channelOf(a.bin, channel) < channelOf(b.bin, channel); });
        // The cut goes where the lower part holds at most half the pixels: counts 3, 2, 2, 3 split
        // into 5 and 5.
        std::uint64_t half = box.count / 2, sum = 0;
        std::size_t cut = box.begin;
        while (cut < box.end - 1 && sum + bins[cut].count <= half) sum += bins[cut++].count;
        // If the first bin alone exceeds half, as in 5, 1, 1, 1, it becomes the lower part by
        // itself. The loop stops before the last bin, so neither part is empty.
        if (cut == box.begin) ++cut;
        Box upper{cut, box.end, 0, {}, {}};
        box.end = cut;
        shrink(box, bins);
        shrink(upper, bins);
        // Has to be the last step, since growing the vector may invalidate the reference box.
        boxes.push_back(upper);
    }

    // Each box's colour is the mean of its pixels; each colour of the histogram then takes
    // the nearest of those colours.
    for (const Box& b : boxes) {
        std::uint64_t sum[3] = {0, 0, 0};
        for (std::size_t k = b.begin; k < b.end; ++k)
            for (int c = 0; c < 3; ++c) sum[c] += sums[bins[k].bin][std::size_t(c)];
        const std::uint64_t n = std::max<std::uint64_t>(b.count, 1);
        // Adding n / 2 rounds to nearest: a sum of 7 over 2 pixels gives 4, not 3.
        out.palette.push_back(qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n)));
    }
    std::vector<std::uint8_t> lut(histogram.size(), 0);
    for (const Bin& bin : bins) {
        const auto& sum = sums[bin.bin];
        // Uses the mean of the bin's exact colours, which is closer than the bin's corner. The
        // nearest entry may belong to another box than the bin's own.
        const int r = int(sum[0] / bin.count), g = int(sum[1] / bin.count), b = int(sum[2] / bin.count);
        // The start value exceeds the largest possible distance, 3 x 255 x 255 = 195075. On a tie
        // the lower index stays.
        int best = 0, bestDistance = 1 << 30;
        for (std::size_t i = 0; i < out.palette.size(); ++i) {
            const int dr = qRed(out.palette[i]) - r, dg = qGreen(out.palette[i]) - g, db = qBlue(out.palette[i]) - b;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) bestDistance = d, best = int(i);
        }
        lut[bin.bin] = std::uint8_t(best);
    }
    const std::uint8_t reserved = std::uint8_t(out.palette.size());
    for (int y = 0; y < H; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::uint8_t* dst = out.indexes.data() + std::size_t(y) * W;
        for (int x = 0; x < W; ++x) {
            const QRgb c = row[x] | 0xFF000000u;
            dst[x] = transparent && c == *transparent ? reserved : lut[binOf(c)];
        }
    }
    if (transparent) {
        out.transparentIndex = reserved;
        // Appended only after the lookup table is filled, so an ordinary colour close to the
        // reserved one cannot turn transparent.
        out.palette.push_back(*transparent);
    }
    return out;
}

namespace {

// The write callback of giflib: UserData is the Bytes object passed to EGifOpen, and returning n
// reports a complete write.
int appendBytes(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

}  // namespace

Bytes encodeGIF(const IndexedPicture& picture, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return Bytes();
    };
    // GIF stores width and height in 16 bits, and the rows below are read straight from indexes,
    // so its length has to match. The empty result of medianCut for a null picture is refused
    // here.
    if (picture.width <= 0 || picture.height <= 0 || picture.palette.empty() || picture.palette.size() > 256 ||
        picture.indexes.size() != std::size_t(picture.width) * picture.height || picture.width > 0xFFFF ||
        picture.height > 0xFFFF)
        return fail("no picture to write as GIF");
    // Colour tables have a power of two entries: 5 colours need 3 bits, and the 3 spare entries
    // stay black. One colour still gets a table of two.
    int bits = 1;
    while ((1 << bits) < int(picture.palette.size())) ++bits;
    std::vector<GifColorType> colours(std::size_t(1) << bits, GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < picture.palette.size(); ++i)
        colours[i] = GifColorType{GifByteType(qRed(picture.palette[i])), GifByteType(qGreen(picture.palette[i])),
                                  GifByteType(qBlue(picture.palette[i]))};
    Bytes out;
    int code = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &code);
    if (!gif) return fail(std::string("GIF: ") + GifErrorString(code));
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    bool ok = map != nullptr;
    if (ok) {
        // Set before the screen descriptor, which writes the header; transparency needs the GIF89a
        // version.
        EGifSetGifVersion(gif, picture.transparentIndex >= 0);
        ok = EGifPutScreenDesc(gif, picture.width, picture.height, bits, 0, map) != GIF_ERROR;
    }
    // The graphics control extension applies to the image that follows it, so it is written before
    // the image descriptor.
    if (ok && picture.transparentIndex >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        gcb.DelayTime = 0;
        gcb.TransparentColor = picture.transparentIndex;
        GifByteType block[4];
        EGifGCBToExtension(&gcb, block);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) != GIF_ERROR;
    }
    if (ok) ok = EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < picture.height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(picture.indexes.data() + std::size_t(y) * picture.width),
                         picture.width) != GIF_ERROR;
    // Saved now because closing frees gif.
    const int failure = gif->Error;
    // The encoder keeps its own copy of the map, so this one is ours to free.
    if (map) GifFreeMapObject(map);
    int closeCode = 0;
    // Closing writes the end of the file, so a failure here spoils an otherwise good result. After
    // an earlier failure that first error is the one reported.
    if (EGifCloseFile(gif, &closeCode) == GIF_ERROR && ok) ok = false, code = closeCode;
    else code = failure;
    if (!ok) return fail(std::string("GIF: ") + GifErrorString(code ? code : E_GIF_ERR_WRITE_FAILED));
    return out;
}

}  // namespace kit
