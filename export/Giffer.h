// Giffer: GIF files of TIFF files and bitmaps, made in the process (median cut to at most
// 256 colours, giflib) and put in place whole: a failure answers NO and leaves what was at
// the path. With alpha, the purple #800080 that renderers paint behind a picture being
// made into a GIF (and every transparent pixel) becomes the transparent colour.
#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Bitmap.h"

namespace pellum {

// The colour the renderers fill a transparent background with while a GIF is being made.
constexpr QRgb kGIFTransparentColor = 0xFF800080u;

class Giffer : public kit::Object {
    KIT_CLASS(Giffer)
public:
    // The converter (made on first use).
    static Giffer* shared();

    // Reads the TIFF, stores its size in size() and through the pointers (when given),
    // and writes the GIF. NO for an unreadable TIFF, a picture without area, or a file
    // that cannot be written.
    bool convertTiffToGifFileWidthHeightWithAlpha(const std::string& tiffPath, const std::string& gifPath,
                                                  float* width, float* height, bool alpha);
    // The same from a bitmap in memory.
    bool convertBitmapToGifFileWithAlpha(const kit::Bitmap& bitmap, const std::string& gifPath, bool alpha);

    // Runs the program with the arguments (no shell), its standard output into the file at
    // the output path when one is given; answers its exit status, -1 when it could not be
    // run or did not end normally.
    int launchProgramWithArgsTo(const std::string& program, const std::vector<std::string>& arguments,
                                const std::string* outputPath);

    kit::Size size() const { return size_; }
    const std::string& lastError() const { return error_; }

private:
    kit::Size size_;
    std::string error_;
};

// The GIF bytes of a bitmap: alpha flattened onto the purple (with alpha, which then is
// transparent) or onto white. Empty, with *error set, for a picture without area.
kit::Bytes gifData(const kit::Bitmap& bitmap, bool alpha, std::string* error = nullptr);

}  // namespace pellum
