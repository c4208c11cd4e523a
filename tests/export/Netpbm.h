// Pictures read back by the netpbm and libjpeg programs: their PNM output as RGB pixels.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/foundation/Task.h"

namespace pellum::test {

// Gray and bitmap pictures are also widened to three bytes a pixel, so the tests compare all kinds
// with the same code. A new Pnm is not ok, as its width is 0.
struct Pnm {
    char kind = 0;  // '4' bitmap, '5' gray, '6' colour
    int width = 0, height = 0, maxval = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel
    std::string error;
    bool ok() const { return error.empty() && width > 0; }
    // Nothing is checked here: x and y have to lie inside the picture. In a picture 5 wide, (2, 1)
    // starts at byte 3 * (1 * 5 + 2) = 21.
    const std::uint8_t* at(int x, int y) const { return rgb.data() + 3 * (std::size_t(y) * width + x); }
};

inline Pnm parsePnm(const std::string& s) {
    Pnm p;
    std::size_t i = 0;
    // Passes blanks and comments running from # to the end of the line; the newline itself goes as
    // a blank in the next turn.
    auto skip = [&] {
        while (i < s.size()) {
            if (s[i] == '#') {
                while (i < s.size() && s[i] != '\n') ++i;
            } else if (std::isspace(static_cast<unsigned char>(s[i]))) {
                ++i;
            } else {
                break;
            }
        }
    };
    // Gives 0 when no digit follows, so a header without a width ends in a picture that is not ok.
    auto number = [&] {
        skip();
        int v = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) v = v * 10 + (s[i++] - '0');
        return v;
    };
    if (s.size() < 3 || s[0] != 'P' || (s[1] != '4' && s[1] != '5' && s[1] != '6')) {
        p.error = "not PNM output";
        return p;
    }
    p.kind = s[1];
    i = 2;
    p.width = number();
    p.height = number();
    // The bitmap kind has no maxval in its header; reading one would swallow sample bytes.
    p.maxval = p.kind == '4' ? 1 : number();
    // Exactly one byte is passed. Using skip here would eat samples that look like blanks, such as
    // a value of 10 or 32.
    ++i;  // the one blank before the samples
    const std::size_t n = std::size_t(p.width) * p.height;
    p.rgb.resize(3 * n);
    if (p.kind == '4') {
        // Bitmap rows are padded to whole bytes: 9 pixels take 2.
        const std::size_t rowBytes = (std::size_t(p.width) + 7) / 8;
        if (s.size() < i + rowBytes * p.height) p.error = "short PBM";
        for (int y = 0; y < p.height && p.error.empty(); ++y)
            for (int x = 0; x < p.width; ++x) {
                // The leftmost pixel is the highest bit and a set bit means black. For x = 10 that
                // is byte 1, shifted right by 5.
                const bool black = (std::uint8_t(s[i + y * rowBytes + x / 8]) >> (7 - x % 8)) & 1;
                for (int k = 0; k < 3; ++k) p.rgb[3 * (std::size_t(y) * p.width + x) + k] = black ? 0 : 255;
            }
    } else {
        const std::size_t spp = p.kind == '5' ? 1 : 3;
        // Other maxvals would need scaling or two-byte samples, so they are refused.
        if (p.maxval != 255 || s.size() < i + spp * n) {
            p.error = "unexpected PNM samples";
            return p;
        }
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t c = 0; c < 3; ++c) p.rgb[3 * k + c] = std::uint8_t(s[i + spp * k + (spp == 1 ? 0 : c)]);
    }
    return p;
}

// Runs the program on the file and reads its standard output as a picture.
inline Pnm readBack(const std::string& program, const std::vector<std::string>& arguments) {
    kit::Task task(program, arguments);
    // A program that fails leaves its messages in error, which the tests print.
    if (!task.run(60000) || task.terminationStatus() != 0) {
        Pnm p;
        p.error = program + " failed: " + task.error() + task.standardError();
        return p;
    }
    return parsePnm(task.standardOutput());
}

// Returned as it stands; callers append the file name directly, with no slash added.
inline std::string scratchFolder() {
    const char* t = std::getenv("TEST_TMPDIR");
    return t ? t : "/tmp/";
}

}  // namespace pellum::test
