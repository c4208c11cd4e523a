// The embedded graphics block and the ".Z" LZW codec under it, against the compress and
// gzip programs too.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <random>

#include "canvas/EmbeddedGraphics.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/LZW.h"

namespace pellum {
namespace {

kit::Bytes bytesOf(std::string_view s) { return kit::Bytes(s.begin(), s.end()); }
std::string textOf(const kit::Bytes& b) { return std::string(b.begin(), b.end()); }

// The data part of a block: between the header line and the trailer line.
std::string dataLines(const std::string& block) {
    auto start = block.find('\n') + 1;
    auto end = block.find("\n% EndEmbeddedGraphics");
    return block.substr(start, end - start);
}

TEST(EmbeddedBlock, EncodesGroupsOfFourInBase85WithCountAndChecksums) {
    struct Case {
        kit::Bytes packed;
        std::string data;   // the data lines
        std::string count;  // the trailer's counts
    } cases[] = {
        {{1, 2, 3, 4, 5}, "% !<N?+\"TSN&x", "N 5 5"},
        {{0, 0, 0, 0}, "% zx", "N 4 4"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "% s8W-!x", "N 4 4"},
        {kit::Bytes(72 / 5 * 4 + 0, 7), "", "N 56 38"},
    };
    for (const Case& c : cases) {
        std::string block = encodeEmbeddedData(c.packed);
        EXPECT_EQ(block.rfind("% Pellum(TM) Embedded Graphics\n", 0), 0u);
        if (!c.data.empty()) EXPECT_EQ(dataLines(block), c.data);
        EXPECT_NE(block.find("% EndEmbeddedGraphics " + c.count + " E "), std::string::npos) << block;
        kit::Bytes back;
        ASSERT_TRUE(decodeEmbeddedData(bytesOf(block), &back)) << block;
        EXPECT_EQ(back, c.packed);
    }
    // 5 bytes: E, S and R over the bytes and the three zero bytes of padding.
    std::string five = encodeEmbeddedData({1, 2, 3, 4, 5});
    EXPECT_NE(five.find("E 1 S 17 R 1c8\n"), std::string::npos) << five;
}

TEST(EmbeddedBlock, SeventyTwoCharactersBreakTheLineAndTheXStandsAlone) {
    // 72 characters are 14 full groups and one "z" and one more "z": 16 words of which two zero.
    kit::Bytes packed;
    for (int i = 0; i < 14; ++i) packed.insert(packed.end(), {1, 2, 3, 4});
    packed.insert(packed.end(), 8, 0);
    std::string block = encodeEmbeddedData(packed);
    std::string data = dataLines(block);
    ASSERT_EQ(data.size(), 2 + 72 + 1 + 3);
    EXPECT_EQ(data.substr(72 + 2), "\n% x");
    kit::Bytes back;
    ASSERT_TRUE(decodeEmbeddedData(bytesOf(block), &back));
    EXPECT_EQ(back, packed);
}

TEST(EmbeddedBlock, DecodingFindsTheFirstWholeBlockAndRefusesDamage) {
    const kit::Bytes archive = bytesOf(std::string(3000, 'a') + "graphics list");
    const std::string block = encodeEmbedded(archive);
    const std::string other = encodeEmbedded(bytesOf("other"));
    kit::Bytes out;
    // A binary preview before the header (bytes 255 and 0), two blocks: the first counts.
    std::string withPreview = std::string("\xC5\xD0\xD3\xC6\xFF\x00\xFF junk\n", 13) + "%!PS-Adobe-3.0 EPSF-3.0\n" +
                              "%%EndComments\n" + block + other;
    ASSERT_TRUE(decodeEmbedded(bytesOf(withPreview), &out));
    EXPECT_EQ(out, archive);
    // Only the file's own header counts: a placed picture's block in the page does not.
    const std::string placed = "%!PS-Adobe-3.0 EPSF-3.0\n%%EndComments\n/x 1 def\n%%BeginDocument: picture.eps\n" +
                               other + "%%EndDocument\n";
    EXPECT_FALSE(decodeEmbedded(bytesOf(placed), &out));
    ASSERT_TRUE(decodeEmbedded(bytesOf("%!PS-Adobe-3.0 EPSF-3.0\n%%EndComments\n" + block + placed.substr(38)), &out));
    EXPECT_EQ(out, archive);

    auto damaged = [&](std::string text) { return !decodeEmbedded(bytesOf(text), &out); };
    auto replaced = [&](std::string from, std::string to) {
        std::string t = block;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    EXPECT_TRUE(damaged(""));
    EXPECT_TRUE(damaged("xx" + block));                                      // header not on a line of its own
    EXPECT_TRUE(damaged(block.substr(0, block.size() / 2)));                 // cut short
    EXPECT_TRUE(damaged(replaced("E ", "E 1")));                             // checksum
    EXPECT_TRUE(damaged(replaced(" N ", " N 9")));                           // count above the decoded bytes
    std::string t = encodeEmbeddedData({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(decodeEmbeddedData(bytesOf(t.replace(t.find("N 8 8"), 5, "N 1 1")), &out));  // too much left over
    t = encodeEmbeddedData({1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(decodeEmbeddedData(bytesOf(t), &out));
    EXPECT_TRUE(decodeEmbeddedData(bytesOf(t.replace(t.find("N 7 7"), 5, "N 5 5")), &out));  // padding under 4
    // An archive above the limit is refused.
    EXPECT_FALSE(decodeEmbedded(bytesOf(block), &out, 100));
}

kit::Bytes sampleData(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    kit::Bytes d;
    d.reserve(n);
    const char* words[] = {"gsave ", "grestore ", "moveto ", "0.5 ", "Rectangle ", "\n", "fill "};
    while (d.size() < n) {
        if (rng() % 5 == 0) d.push_back(std::uint8_t(rng()));
        else
            for (const char* c = words[rng() % 7]; *c; ++c) d.push_back(std::uint8_t(*c));
    }
    d.resize(n);
    return d;
}

TEST(LZW, RoundTripsThroughEveryCodeWidth) {
    std::vector<kit::Bytes> inputs = {{}, {42}, kit::Bytes(300000, 'a'), sampleData(200000, 1), sampleData(3000, 2)};
    std::mt19937 rng(3);
    kit::Bytes noise(150000);
    for (auto& b : noise) b = std::uint8_t(rng());
    inputs.push_back(noise);
    for (const auto& in : inputs) {
        kit::Bytes packed = kit::lzwCompress(in), out;
        std::string error;
        ASSERT_TRUE(kit::lzwDecompress(packed, &out, in.size() + 1, &error)) << error;
        EXPECT_EQ(out, in) << in.size();
    }
    kit::Bytes out;
    EXPECT_FALSE(kit::lzwDecompress(bytesOf("plain"), &out, 100));
    EXPECT_FALSE(kit::lzwDecompress(kit::lzwCompress(kit::Bytes(5000, 'b')), &out, 4999));
    EXPECT_FALSE(kit::lzwDecompress({0x1F, 0x9D, 0x90, 0xFF, 0xFF}, &out, 100));  // a code before any
}

// Runs a program on the file; answers its standard output.
QByteArray run(const QString& program, const QStringList& args, bool* ok) {
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

TEST(LZW, ReadByCompressAndGzipAndReadsCompress) {
    QString compress = QStandardPaths::findExecutable("compress"), gzip = QStandardPaths::findExecutable("gzip");
    ASSERT_FALSE(compress.isEmpty()) << "compress is not installed: install ncompress (scripts/install-deps)";
    ASSERT_FALSE(gzip.isEmpty());
    QTemporaryDir dir;
    // Noise after text fills the table, so compress clears it.
    kit::Bytes in = sampleData(400000, 7);
    std::mt19937 rng(9);
    for (int i = 0; i < 200000; ++i) in.push_back(std::uint8_t(rng()));
    const std::string z = dir.filePath("ours.Z").toStdString();
    kit::writeFileAtomically(z, kit::lzwCompress(in));
    bool ok = false;
    for (const auto& [program, args] :
         {std::pair{compress, QStringList{"-dc", QString::fromStdString(z)}}, std::pair{gzip, QStringList{"-dc", QString::fromStdString(z)}}}) {
        QByteArray plain = run(program, args, &ok);
        ASSERT_TRUE(ok) << program.toStdString();
        EXPECT_EQ(kit::Bytes(plain.begin(), plain.end()), in) << program.toStdString();
    }
    const std::string raw = dir.filePath("theirs").toStdString();
    kit::writeFileAtomically(raw, in);
    // Every code width compress writes. Its 9-bit output is damaged by compress itself
    // (code 512 goes out in 9 bits), which compress cannot read back either: that is refused.
    for (int width = 9; width <= 16; ++width) {
        const QString bits = QStringLiteral("-b%1").arg(width);
        QByteArray theirs = run(compress, {bits, "-c", QString::fromStdString(raw)}, &ok);
        ASSERT_TRUE(ok) << width;
        const std::string z9 = dir.filePath("theirs.Z").toStdString();
        kit::writeFileAtomically(z9, kit::Bytes(theirs.begin(), theirs.end()));
        QByteArray back = run(compress, {"-dc", QString::fromStdString(z9)}, &ok);
        const bool readable = ok && kit::Bytes(back.begin(), back.end()) == in;
        EXPECT_EQ(readable, width > 9) << width;
        kit::Bytes out;
        std::string error;
        const bool ours = kit::lzwDecompress(kit::Bytes(theirs.begin(), theirs.end()), &out, in.size(), &error);
        EXPECT_EQ(ours, readable) << width << ": " << error;
        if (readable) EXPECT_EQ(out, in) << width;
    }
}

}  // namespace
}  // namespace pellum
