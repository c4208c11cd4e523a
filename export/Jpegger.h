// Jpegger: JPEG files of pictures and graphics lists, and JPEG and GIF files read into
// pictures. One converter for the process; one conversion at a time.
//
// Writing compresses in memory (libjpeg) and puts the file in place whole: a failure
// answers NO and leaves what was at the path. Messages go to the standard error stream
// ("can't open PATH" for a file that cannot be read or written, the library's text for a
// picture it refuses) and stay in lastError().
#pragma once

#include <string>

#include "canvas/GraphicView.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"

namespace pellum {

class GraphicViewTamberDesign;

class Jpegger : public kit::Object {
    KIT_CLASS(Jpegger)
public:
    // The converter (made on first use).
    static Jpegger* shared();

    // Renders the list of the canvas (its TIFF data) and writes it as JPEG. The making-JPEG
    // flag and the alpha wish are set on the application while it renders and cleared on
    // every way out.
    bool writeListForViewToJPEGFileWidthHeightWithAlphaCompressionFactor(const GraphicList& list,
                                                                         GraphicViewTamberDesign* view,
                                                                         const std::string& path, float* width,
                                                                         float* height, bool alpha, int quality);
    // Writes the picture (its bitmap, or a rendering of it); its size goes to size() and the
    // pointers (when given). The alpha flag has no effect.
    bool convertImageToJPEGFileWidthHeightWithAlphaCompressionFactor(kit::Image* image, const std::string& path,
                                                                     float* width, float* height, bool alpha,
                                                                     int quality);
    bool convertTiffToJPEGFileWidthHeightWithAlphaCompressionFactor(const std::string& tiffPath,
                                                                    const std::string& path, float* width,
                                                                    float* height, bool alpha, int quality);
    // A JPEG file, or a GIF file when the extension is exactly "gif" or "GIF", as a picture
    // of one bitmap, every sample through the gamma table; null when it cannot be read.
    kit::Ref<kit::Image> convertJPEGFileToNSImageGammaFactor(const std::string& path, float gamma);

    float width() const { return size_.width; }
    float height() const { return size_.height; }
    kit::Size size() const { return size_; }

private:
    kit::Size size_;
};

// ---- The picture classes' JPEG entry points -----------------------------------------------

// The bitmap a picture is written from: its last bitmap representation of more than 2 bits
// per pixel, else a rendering (with alpha when asked). Null when none can be made.
kit::Ref<kit::Bitmap> bitmapRep(kit::Image& image, bool alpha);
bool saveJPEGQFactor(kit::Image& image, const std::string& path, int quality);
bool saveJPEGQFactor(kit::BitmapImageRep& rep, const std::string& path, int quality);

// ---- Functions -----------------------------------------------------------------------------

// The quality (0 to 100) of the next writeJpgImage.
void setJpgFactor(int quality);
int jpgFactor();
// Compresses the bitmap into the file at the quality of setJpgFactor.
bool writeJpgImage(const kit::Bitmap& bitmap, const std::string& path);
// The JPEG bytes of a bitmap: gray pictures (1 or 2 samples) as one component with the
// monochrome defaults, colour as RGB; a picture with alpha is laid on white first. Empty,
// with *error set, when the library refuses the picture.
kit::Bytes jpegData(const kit::Bitmap& bitmap, int quality, std::string* error = nullptr);
// The decoded file with the gamma table applied; null (message on standard error) when it
// cannot be read or decoded.
kit::Ref<kit::Bitmap> convertJPEGToTIFF(const std::string& path, float gamma);
kit::Ref<kit::Bitmap> convertGIFToTIFF(const std::string& path, float gamma);
// The gamma table: entry i is the integer part of 255 (i / 255)^gamma + 0.5.
void gammaTable(float gamma, unsigned char table[256]);
// Why the last write or read of this file failed.
const std::string& jpeggerLastError();

}  // namespace pellum
