// The tracer on small bitmaps: which contours it finds, the pieces it reports, the fill
// gray, the owner's Stop, and values that use every bit of a pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "export/TracerGuts.h"

namespace pellum {
namespace {

// Records the owner calls as one line of text each.
struct Recorder : TracerOwner {
    std::vector<std::string> calls;
    std::vector<float> coordinates;
    float strokeGray = -1, fillGray = -1;
    int stopAtContour = -1, contours = 0;
    void put(const std::string& name, std::initializer_list<float> values) {
        calls.push_back(name);
        coordinates.insert(coordinates.end(), values);
    }
    void moveTo(float x, float y) override { put("moveTo", {x, y}); }
    void lineTo(float x, float y) override { put("lineTo", {x, y}); }
    void curveTo(float a, float b, float c, float d, float e, float f) override { put("curveTo", {a, b, c, d, e, f}); }
    void stroke() override { put("stroke", {}); }
    void closePathAndStroke() override { put("close", {}); }
    void closePathAndStrokeWithGrayAndFillWithGray(float s, float f) override {
        put("closeFill", {});
        strokeGray = s;
        fillGray = f;
    }
    bool percentageDone(float f) override {
        if (f > 0 && f < 1) ++contours;
        return contours != stopAtContour;
    }
    int count(const std::string& name) const { return int(std::count(calls.begin(), calls.end(), name)); }
};

// An 8-bit gray bitmap from rows of characters: '#' black, '.' white, digits 1-9 grays.
struct GrayPicture {
    std::vector<std::uint8_t> bytes;
    TraceSamples samples;
    explicit GrayPicture(const std::vector<std::string>& rows, int rowPad = 3) {
        const int W = int(rows[0].size()), H = int(rows.size()), bpr = W + rowPad;
        bytes.assign(std::size_t(bpr) * H, 0xAB);  // filler bytes must not be read as pixels
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const char c = rows[std::size_t(y)][std::size_t(x)];
                bytes[std::size_t(y) * bpr + x] = c == '#' ? 0 : c == '.' ? 255 : std::uint8_t((c - '0') * 25);
            }
        samples.width = W;
        samples.height = H;
        samples.bytesPerRow = bpr;
        samples.planes[0] = bytes.data();
    }
};

Recorder trace(const TraceSamples& s, float curveMargin = 4, bool fill = false, int stopAt = -1, float margin = 15 * 0.017453277777777776f) {
    Recorder r;
    r.stopAtContour = stopAt;
    r.calls.push_back(TracerGuts::instance()->traceImageRepMarginCurveMarginFillItForOwner(s, margin, curveMargin, fill, r)
                          ? "YES"
                          : "NO");
    return r;
}

const std::vector<std::string> kRectangle = {
    "..........", "..........", "..#####...", "..#####...", "..#####...", "..#####...", "..........", "..........",
};
const std::vector<std::string> kDisc = [] {
    std::vector<std::string> rows;
    for (int y = 0; y < 30; ++y) {
        std::string row;
        for (int x = 0; x < 30; ++x) row += (x - 14.5) * (x - 14.5) + (y - 14.5) * (y - 14.5) < 144 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}();

TEST(TracerGuts, ContoursOfSmallBitmaps) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        float curveMargin;
        int paths, closed, curves;  // curves -1: some
    };
    const Case cases[] = {
        {"one colour", {"....", "....", "...."}, 4, 0, 0, 0},
        {"rectangle", kRectangle, 4, 1, 1, 0},
        {"thin line", {".........", ".........", "..#####..", ".........", "........."}, 4, -1, -1, 0},
        {"disc, low curve margin", kDisc, 0.5f, 1, 1, -1},
        {"disc, curve margin above every piece", kDisc, 1000, 1, 1, 0},
        {"two squares", {"......", ".##...", ".##...", "......", "...##.", "...##.", "......"}, 4, 2, 2, 0},
        {"cross", {".......", "...#...", "...#...", ".#####.", "...#...", "...#...", "......."}, 1, -1, -1, -2},
        {"corner", {"#.....", "##....", "#.#...", "#..#..", "#...#.", "######"}, 0.5f, -1, -1, -2},
        // A piece that ends where it began: no chord to bend from.
        {"piece back at its start", {"..#", "#.#", ".#."}, 0, -1, -1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrayPicture p(c.rows);
        Recorder r = trace(p.samples, c.curveMargin);
        EXPECT_EQ(r.calls.back(), "YES");
        if (c.paths >= 0) EXPECT_EQ(r.count("moveTo"), c.paths);
        if (c.closed >= 0) EXPECT_EQ(r.count("close"), c.closed);
        if (c.curves >= 0) EXPECT_EQ(r.count("curveTo"), c.curves);
        if (c.curves == -1) EXPECT_GT(r.count("curveTo"), 0);
        // Every point is a real number on the picture (y from the bottom).
        const int W = int(c.rows[0].size()), H = int(c.rows.size());
        for (std::size_t i = 0; i < r.coordinates.size(); ++i) {
            ASSERT_TRUE(std::isfinite(r.coordinates[i])) << i;
            EXPECT_GE(r.coordinates[i], -W) << i;
            EXPECT_LE(r.coordinates[i], 2 * std::max(W, H)) << i;
        }
    }
    // The rectangle: a closed path from its top-left pixel along its boundary, in lines.
    GrayPicture rect(kRectangle);
    Recorder r = trace(rect.samples);
    ASSERT_GE(r.coordinates.size(), 2u);
    EXPECT_EQ(r.coordinates[0], 2);
    EXPECT_EQ(r.coordinates[1], 8 - 2);
    for (std::size_t i = 0; i + 1 < r.coordinates.size(); i += 2) {
        const float x = r.coordinates[i], y = 8 - r.coordinates[i + 1];
        EXPECT_TRUE(x == 2 || x == 6 || y == 2 || y == 5) << x << "," << y;
    }
}

TEST(TracerGuts, FillGrayIsTheAreaBelowTheStart) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        float stroke, fill;
    };
    const Case cases[] = {
        {"black on white", kRectangle, 0, 0},
        // A ring: below the start pixel is the ring itself.
        {"gray ring", {"......", ".4444.", ".4..4.", ".4444.", "......"}, 100 / 255.f, 100 / 255.f},
        // A shape on the bottom row has nothing below it: its own gray.
        {"bottom row", {"......", "......", ".4444."}, 100 / 255.f, 100 / 255.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrayPicture p(c.rows);
        Recorder r = trace(p.samples, 4, true);
        ASSERT_EQ(r.count("closeFill"), 1);
        EXPECT_FLOAT_EQ(r.strokeGray, c.stroke);
        EXPECT_FLOAT_EQ(r.fillGray, c.fill);
    }
    // A colour picture's gray is its luminance: red is 0.299, never above 1.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::white);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) red.setPixel(x, y, qRgb(255, 0, 0));
    QImage keep;
    Recorder r = trace(TraceSamples::of(red, &keep), 4, true);
    ASSERT_EQ(r.count("closeFill"), 1);
    EXPECT_NEAR(r.fillGray, 0.299, 1e-3);
}

TEST(TracerGuts, StopAndUnusableBitmaps) {
    GrayPicture two({"......", ".##...", ".##...", "......", "...##.", "...##.", "......"});
    Recorder first = trace(two.samples, 4, false, 1);
    EXPECT_EQ(first.calls, (std::vector<std::string>{"NO"}));
    Recorder second = trace(two.samples, 4, false, 2);
    EXPECT_EQ(second.calls.back(), "NO");
    EXPECT_EQ(second.count("moveTo"), 1);
    // Rows too short for their pixels, or an impossible depth: refused, nothing reported.
    TraceSamples bad = two.samples;
    bad.bytesPerRow = 2;
    EXPECT_EQ(trace(bad).calls, (std::vector<std::string>{"NO"}));
    bad = two.samples;
    bad.bitsPerSample = 3;
    EXPECT_EQ(trace(bad).calls, (std::vector<std::string>{"NO"}));
}

TEST(TracerGuts, ValuesOfEveryDepthAndLayout) {
    // The same square at 1, 2, 4, 8 and 16 bits, meshed and planar; four 16-bit samples
    // of all ones (no value is left over to stand for "outside") at the picture's edge.
    struct Case {
        const char* name;
        int bps, spp;
        bool planar;
        std::uint32_t ink;  // each sample of the square's pixels
    };
    const Case cases[] = {
        {"1 bit", 1, 1, false, 1},          {"2 bit", 2, 1, false, 2},
        {"4 bit gray+alpha", 4, 2, false, 9}, {"8 bit planar RGB", 8, 3, true, 77},
        {"16 bit RGBA all ones", 16, 4, false, 0xFFFF},
    };
    const int W = 7, H = 6;
    std::vector<std::string> firstCalls;
    std::vector<float> firstCoordinates;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int planes = c.planar ? c.spp : 1, perRow = c.planar ? 1 : c.spp;
        const int bpr = (W * perRow * c.bps + 7) / 8 + 1;
        std::vector<std::vector<std::uint8_t>> data(std::size_t(planes), std::vector<std::uint8_t>(std::size_t(bpr) * H, 0));
        auto put = [&](int x, int y, int k, std::uint32_t v) {
            auto& plane = data[std::size_t(c.planar ? k : 0)];
            const long index = c.planar ? x : long(x) * c.spp + k;
            std::uint8_t* row = plane.data() + std::size_t(y) * bpr;
            if (c.bps == 16) {
                const std::uint16_t s = std::uint16_t(v);
                std::memcpy(row + 2 * index, &s, 2);
            } else if (c.bps == 8) {
                row[index] = std::uint8_t(v);
            } else {
                const long bit = index * c.bps;
                row[bit / 8] |= std::uint8_t(v << (8 - c.bps - bit % 8));
            }
        };
        // The square fills the right edge, rows 1 to 4.
        for (int y = 1; y <= 4; ++y)
            for (int x = 4; x < W; ++x)
                for (int k = 0; k < c.spp; ++k) put(x, y, k, c.ink);
        TraceSamples s;
        s.width = W;
        s.height = H;
        s.bitsPerSample = c.bps;
        s.samplesPerPixel = c.spp;
        s.planar = c.planar;
        s.bytesPerRow = bpr;
        s.hasAlpha = c.spp == 2 || c.spp == 4;
        for (int k = 0; k < planes; ++k) s.planes[k] = data[std::size_t(k)].data();
        Recorder r = trace(s);
        EXPECT_EQ(r.calls.back(), "YES");
        EXPECT_EQ(r.count("moveTo"), 1);
        EXPECT_EQ(r.count("close"), 1);
        ASSERT_GE(r.coordinates.size(), 2u);
        EXPECT_EQ(r.coordinates[0], 4);
        EXPECT_EQ(r.coordinates[1], H - 1);
        // The same contour at every depth.
        if (firstCalls.empty()) {
            firstCalls = r.calls;
            firstCoordinates = r.coordinates;
        }
        EXPECT_EQ(r.calls, firstCalls);
        EXPECT_EQ(r.coordinates, firstCoordinates);
    }
}

}  // namespace
}  // namespace pellum
