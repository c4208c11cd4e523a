/*
 * Turns picture bytes into a Bitmap and wraps it in an image rep that can draw and archive itself.
 * imageRepWithData picks a decoder by the leading bytes: libtiff, libjpeg and giflib have their
 * own paths, other data goes to QImageReader. Those three paths check the size, then test that
 * pixel data is present, and only then allocate the whole picture; a failure yields null and a
 * text in *error. Files and archives come in through imageRepWithData, while Bitmap also calls
 * decodeTIFF directly. The three paths deliver RGB32 or premultiplied ARGB32.
 */
#include "platform/graphics/BitmapImageRep.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>

#include "platform/graphics/PSContext.h"

namespace kit {

KIT_DEFINE_ARCHIVABLE_CLASS(BitmapImageRep, ImageRep, 1)

BitmapImageRep::BitmapImageRep(Ref<Bitmap> bitmap, std::string fileKind)
    : bitmap_(std::move(bitmap)), fileKind_(std::move(fileKind)) {
    // One unit per pixel; any resolution stored in the file plays no part here.
    if (bitmap_) size_ = Size{float(bitmap_->pixelsWide()), float(bitmap_->pixelsHigh())};
}

bool BitmapImageRep::isTIFF(const Bytes& d) {
    // The first two letters give the byte order, which decides where the version number's low byte
    // sits. 42 is classic TIFF, 43 is BigTIFF.
    return d.size() >= 4 && ((d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
                             (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43)));
}
bool BitmapImageRep::isJPEG(const Bytes& d) { return d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }
// Four letters are compared so that both GIF87a and GIF89a match; six bytes are the full
// signature.
bool BitmapImageRep::isGIF(const Bytes& d) { return d.size() >= 6 && std::memcmp(d.data(), "GIF8", 4) == 0; }

namespace {

QString sizeText(std::uint64_t w, std::uint64_t h) { return QString("%1 x %2").arg(w).arg(h); }

// Why a picture of that size is not read: no pixels, or more than a picture may have.
std::string sizeRefusal(std::uint64_t w, std::uint64_t h) {
    if (w == 0 || h == 0) return "impossible picture size " + sizeText(w, h).toStdString();
    return "the picture is " + sizeText(w, h).toStdString() + " pixels, more than the " +
           std::to_string(kMaxImagePixels >> 20) + " megapixels (" + std::to_string(kMaxImageSide) +
           " pixels a side) a picture may have";
}

// Makes no check of its own: callers come here after isAcceptableImageSize has said no.
Ref<Bitmap> refuseSize(std::uint64_t w, std::uint64_t h, std::string* error) {
    if (error) *error = sizeRefusal(w, h);
    return nullptr;
}

// TIFF -----------------------------------------------------------------------------------------

struct MemoryFile {
    // Borrowed, not owned: the bytes must outlive the TIFF handle that reads through this struct.
    const Bytes* data;
    toff_t pos = 0;
};

tmsize_t memRead(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    // Reads at or past the end give 0, and a read across the end is shortened: 64 bytes asked with
    // 10 left give 10. The position moves by what was delivered.
    if (n < 0 || f->pos >= f->data->size()) return 0;
    tmsize_t left = tmsize_t(f->data->size() - f->pos);
    n = std::min(n, left);
    std::memcpy(buf, f->data->data() + f->pos, std::size_t(n));
    f->pos += toff_t(n);
    return n;
}
tmsize_t memWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t memSeek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    toff_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? toff_t(f->data->size()) : 0;
    toff_t p = base + off;
    // Offsets are unsigned, so a step to before the start wraps to a huge number and is refused by
    // the same test as one past the end. With 100 bytes, SEEK_END and -10 give 90, while -10 from
    // position 5 fails. A refused seek leaves the position as it was.
    if (p > f->data->size()) return toff_t(-1);
    f->pos = p;
    return p;
}
int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return toff_t(static_cast<MemoryFile*>(h)->data->size()); }
// Answering 0 means no mapping, so libtiff fetches the data through memRead.
int memMap(thandle_t, void**, toff_t*) { return 0; }
void memUnmap(thandle_t, void*, toff_t) {}

int keepTIFFMessage(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* message = static_cast<std::string*>(user);
    // The first message is kept, as later ones often only follow from it. The string doubles as an
    // error flag: decodeTIFF and readTIFF16BitRows stop when it is no longer empty, even if the
    // libtiff call itself reported success.
    if (!message->empty()) return 1;
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    *message = module ? std::string(module) + ": " + text : std::string(text);
    return 1;
}
int ignoreTIFFMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Samples of 16 bits in strips, one pixel's samples together: grey, RGB or CMYK, with an
// alpha sample or not. The RGBA reader takes 16-bit CMYK not at all, so these are read by
// rows. Answers false when the file is of another kind.
bool isTIFF16BitRows(TIFF* tif) {
    std::uint16_t bits = 0, planar = PLANARCONFIG_CONTIG, photometric = 0, spp = 1, inkset = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    // Photometric has no default in libtiff. A file without it is left to the RGBA reader.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    if (bits != 16 || TIFFIsTiled(tif) || planar != PLANARCONFIG_CONTIG) return false;
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE: return spp >= 1;
    case PHOTOMETRIC_RGB: return spp >= 3;
    case PHOTOMETRIC_SEPARATED:
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
        // Other ink sets are turned away because the row reader treats the first four samples as
        // cyan, magenta, yellow and black.
        return inkset == INKSET_CMYK && spp >= 4;
    default: return false;
    }
}

// The picture is allocated once the first row has decoded; the first libtiff error stops it.
Ref<Bitmap> readTIFF16BitRows(TIFF* tif, std::uint32_t w, std::uint32_t h, const std::string& message) {
    std::uint16_t photometric = 0, spp = 1, extraCount = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    const int colours = photometric == PHOTOMETRIC_RGB ? 3 : photometric == PHOTOMETRIC_SEPARATED ? 4 : 1;
    // The first extra sample is alpha when the file says so.
    int alphaKind = EXTRASAMPLE_UNSPECIFIED;
    // Only the first extra sample is looked at, and it sits right after the colours, which is why
    // the loop reads it at s[colours]. Further samples are skipped through the spp stride.
    if (extraCount > 0 && extra && spp > colours) alphaKind = extra[0];
    const bool hasAlpha = alphaKind == EXTRASAMPLE_ASSOCALPHA || alphaKind == EXTRASAMPLE_UNASSALPHA;
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    // A line must hold w * spp samples of two bytes, or the pixel loop would read past the row.
    // For 100 pixels of 4 samples that is 800 bytes.
    if (rowBytes < tmsize_t(std::size_t(w) * spp * 2)) return nullptr;
    std::vector<std::uint16_t> row(std::size_t(rowBytes + 1) / 2);
    QImage img;
    for (std::uint32_t y = 0; y < h; ++y) {
        // message refers to the string the error handler fills, so a fault reported during this
        // very call is seen here. libtiff hands the samples over in the machine's own byte order.
        if (TIFFReadScanline(tif, row.data(), y, 0) < 0 || !message.empty()) return nullptr;
        if (y == 0) {
            img = QImage(int(w), int(h), hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            if (img.isNull()) return nullptr;
        }
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint16_t* s = row.data() + std::size_t(x) * spp;
            int r, g, b;
            if (colours == 3) {
                // The high byte is the 8-bit value: 0xFFFF gives 255, 0x8000 gives 128.
                r = s[0] >> 8, g = s[1] >> 8, b = s[2] >> 8;
            } else if (colours == 4) {
                // k is the light the black ink lets through, and each colour is its own remaining
                // light scaled by k. No cyan with black at 0x8000 gives k = 127 and red = 255 *
                // 127 / 255 = 127.
                const int k = 255 - (s[3] >> 8);
                r = (255 - (s[0] >> 8)) * k / 255, g = (255 - (s[1] >> 8)) * k / 255, b = (255 - (s[2] >> 8)) * k / 255;
            } else {
                r = g = b = photometric == PHOTOMETRIC_MINISWHITE ? 255 - (s[0] >> 8) : s[0] >> 8;
            }
            if (!hasAlpha) {
                out[x] = qRgb(r, g, b);
                continue;
            }
            const int a = s[colours] >> 8;
            // Associated alpha is already multiplied in; unassociated colour is multiplied here.
            // 200 at alpha 128 becomes 200 * 128 / 255 = 100.
            if (alphaKind == EXTRASAMPLE_UNASSALPHA)
                r = r * a / 255, g = g * a / 255, b = b * a / 255;
            // Premultiplied formats need colour no greater than alpha, and a file may break that,
            // so the values are capped.
            out[x] = qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
        }
    }
    return make<Bitmap>(std::move(img));
}

// JPEG -----------------------------------------------------------------------------------------

struct JPEGError {
    // Has to stay the first member: libjpeg knows only this part, and the handlers cast its
    // address back to the whole JPEGError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Takes the place of libjpeg's default handler, which would end the process. It must not return to
// libjpeg, so it saves the text and jumps back to the setjmp in decodeJPEGInto.
void jpegFail(j_common_ptr info) {
    auto* err = reinterpret_cast<JPEGError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}
// Warnings (corrupt data, data cut short) are counted; trace messages are dropped.
void jpegQuiet(j_common_ptr info, int level) {
    // libjpeg gives warnings a negative level, and 0 or more to trace messages.
    if (level >= 0) return;
    auto* err = reinterpret_cast<JPEGError*>(info->err);
    // Only the first warning is put into words. The count is what decodeJPEGInto tests after each
    // row to refuse a picture libjpeg would otherwise patch up and go on with.
    if (err->mgr.num_warnings++ == 0) (*info->err->format_message)(info, err->message);
}

struct JPEGOut {
    std::vector<std::uint8_t> pixels;  // RGB or CMYK rows
    int width = 0, height = 0, components = 0;
    bool adobeInverted = false;
    std::string error;
};

// Only plain data in this frame: the jump skips no destructors.
bool decodeJPEGInto(const Bytes& data, JPEGOut* out) {
    jpeg_decompress_struct info;
    JPEGError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    // Emptied so that the code below can tell a warning's text from no text at all.
    err.message[0] = 0;
    // Passed first with 0; a libjpeg error later comes back here with 1. It must stand before the
    // calls that can fail, because the jump needs a filled buffer.
    if (setjmp(err.jump)) {
        out->error = err.message;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    // Asks libjpeg to keep the APP14 segment, where Adobe's marker lives. It has to be asked
    // before the header is read, or marker_list would lack it.
    jpeg_save_markers(&info, JPEG_APP0 + 14, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (!isAcceptableImageSize(info.image_width, info.image_height)) {
        out->error = sizeRefusal(info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        // libjpeg turns YCCK into CMYK but not CMYK into RGB, so four components come out and
        // decodeJPEG does the last step. Files with an Adobe marker are taken to store their inks
        // inverted.
        info.out_color_space = JCS_CMYK;
        for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
            if (m->marker == JPEG_APP0 + 14 && m->data_length >= 5 && std::memcmp(m->data, "Adobe", 5) == 0)
                out->adobeInverted = true;
    } else {
        info.out_color_space = JCS_RGB;
    }
    jpeg_start_decompress(&info);
    out->width = int(info.output_width);
    out->height = int(info.output_height);
    out->components = info.output_components;
    // The first row decodes cleanly before the whole picture is allocated; a picture with
    // corrupt data is refused.
    // The rows live in `out`, which the jump leaves intact.
    const std::size_t rowBytes = std::size_t(out->width) * out->components;
    out->pixels.resize(rowBytes);
    JSAMPROW firstRow = out->pixels.data();
    // Warnings raised while reading the header count here as well, since the counter is not
    // cleared in between.
    if (jpeg_read_scanlines(&info, &firstRow, 1) != 1 || err.mgr.num_warnings > 0) {
        out->error = err.message[0] ? err.message : "the data ends before the first row";
        jpeg_destroy_decompress(&info);
        return false;
    }
    // The first row keeps its place at the front, and output_scanline is already 1. Resizing may
    // move the storage, so the loop works out its row pointer afresh each time.
    out->pixels.resize(rowBytes * out->height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->pixels.data() + std::size_t(info.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&info, &row, 1) != 1 || err.mgr.num_warnings > 0) {
            out->error = err.message[0] ? err.message : "the data ends early";
            jpeg_destroy_decompress(&info);
            return false;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// GIF ------------------------------------------------------------------------------------------

struct GIFSource {
    // Borrowed like MemoryFile's data; pos also tells decodeGIF how far giflib has read.
    const Bytes* data;
    std::size_t pos = 0;
};

int gifRead(GifFileType* gif, GifByteType* buf, int n) {
    auto* src = static_cast<GIFSource*>(gif->UserData);
    // pos never passes the end, so this cannot wrap. A count below n is how giflib learns that the
    // data is over.
    std::size_t left = src->data->size() - src->pos;
    std::size_t k = std::min<std::size_t>(left, std::size_t(std::max(n, 0)));
    std::memcpy(buf, src->data->data() + src->pos, k);
    src->pos += k;
    return int(k);
}

// Whether the compressed rows that start at `at` (the code-size byte, then sub-blocks) are
// all present and could fill `pixels`: each LZW code gives at most one pixel more than the
// code before it, up to the table's 4096 entries.
bool gifRowsPresent(const Bytes& data, std::size_t at, std::uint64_t pixels) {
    if (at >= data.size()) return false;
    // The stored size plus one is the width of the first codes. Codes only get wider later, so
    // dividing by it gives the highest possible count; size 8 means 9 bits.
    const unsigned codeBits = std::max(unsigned(data[at]) + 1, 2u);
    std::uint64_t bytes = 0;
    // Hops from one length byte to the next until a zero length closes the chain. Running out of
    // data before that zero, or inside a block, means the file is cut short.
    for (std::size_t p = at + 1;;) {
        if (p >= data.size()) return false;
        const std::size_t n = data[p];
        if (n == 0) break;
        if (n > data.size() - p - 1) return false;
        bytes += n;
        p += n + 1;
    }
    const std::uint64_t codes = bytes * 8 / codeBits;
    const std::uint64_t rising = std::min<std::uint64_t>(codes, 4096);
    // The first codes can give 1, 2, 3 and so on pixels, later ones at most 4096. Nine bytes at 9
    // bits are 8 codes, so at most 8 * 9 / 2 = 36 pixels: a 6 by 6 frame passes, a 10 by 10 one is
    // refused before any memory is spent on it.
    const std::uint64_t most = rising * (rising + 1) / 2 + (codes - rising) * 4096;
    return most >= pixels;
}

}  // namespace

// Works from cheap tests to costly ones: open, size, presence of the strips or tiles, errors
// reported so far, then the pixels. Once the file is open, each way out closes the handle first;
// message lives on, so fail can still add libtiff's own words after the closing.
Ref<Bitmap> BitmapImageRep::decodeTIFF(const Bytes& data, std::string* error) {
    std::string message;
    auto fail = [&](const std::string& why) -> Ref<Bitmap> {
        if (error) *error = message.empty() ? why : why + " (" + message + ")";
        return nullptr;
    };
    MemoryFile file{&data};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepTIFFMessage, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreTIFFMessage, nullptr);
    // Caps one libtiff allocation at four bytes per pixel of the largest picture allowed, so a
    // damaged tag cannot ask for more.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxImagePixels * 4));
    // The m in the mode turns memory mapping off.
    TIFF* tif = TIFFClientOpenExt("picture", "rm", &file, memRead, memWrite, memSeek, memClose, memSize, memMap,
                                  memUnmap, options);
    // libtiff has copied the settings into the handle by now, so they can go even when opening
    // failed.
    TIFFOpenOptionsFree(options);
    if (!tif) return fail("not a readable TIFF picture");
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (!isAcceptableImageSize(w, h)) {
        TIFFClose(tif);
        return refuseSize(w, h, error);
    }
    // Data that the file does not hold is refused before the picture is allocated.
    const std::uint32_t pieces = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (std::uint32_t i = 0; i < pieces; ++i) {
        const std::uint64_t at = TIFFGetStrileOffset(tif, i), n = TIFFGetStrileByteCount(tif, i);
        // The length is compared with what remains after the offset, as adding the two could
        // overflow. In a file of 1000 bytes, 200 bytes at 900 are refused because only 100 remain.
        // An empty strip or tile is refused too.
        if (n == 0 || at > data.size() || n > data.size() - at) {
            TIFFClose(tif);
            return fail("the TIFF picture is cut short or damaged");
        }
    }
    // libtiff can report an error and still answer the calls above, so the text is checked on its
    // own.
    if (!message.empty()) {
        TIFFClose(tif);
        return fail("the TIFF picture is damaged");
    }
    if (isTIFF16BitRows(tif)) {
        Ref<Bitmap> bitmap = readTIFF16BitRows(tif, w, h, message);
        TIFFClose(tif);
        return bitmap ? bitmap : fail("the TIFF picture cannot be decoded");
    }
    // libtiff's RGBA reader wants one 32-bit word per pixel for the whole picture. Asking for a
    // top-left origin puts the rows in QImage's order.
    std::vector<std::uint32_t> raster(std::size_t(w) * h);
    // The first error stops the reading.
    int ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 1);
    TIFFClose(tif);
    if (!ok || !message.empty()) return fail("the TIFF picture cannot be decoded");
    QImage img(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    for (std::uint32_t y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        const std::uint32_t* src = raster.data() + std::size_t(y) * w;
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t p = src[x];
            int a = int(TIFFGetA(p));
            // The reader's colours are already multiplied by alpha. Its words have red in the
            // lowest byte where QRgb has blue, hence the repacking, and the caps keep colour
            // within alpha.
            row[x] = qRgba(std::min(int(TIFFGetR(p)), a), std::min(int(TIFFGetG(p)), a),
                           std::min(int(TIFFGetB(p)), a), a);
        }
    }
    return make<Bitmap>(std::move(img));
}

// JPEGOut lives in this frame, outside the one the error jump leaves, so its vector and strings
// are destroyed normally.
Ref<Bitmap> BitmapImageRep::decodeJPEG(const Bytes& data, std::string* error) {
    JPEGOut out;
    if (!decodeJPEGInto(data, &out)) {
        if (error) *error = "the JPEG picture cannot be decoded" + (out.error.empty() ? "" : " (" + out.error + ")");
        return nullptr;
    }
    QImage img(out.width, out.height, QImage::Format_RGB32);
    for (int y = 0; y < out.height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        const std::uint8_t* s = out.pixels.data() + std::size_t(y) * out.width * out.components;
        for (int x = 0; x < out.width; ++x, s += out.components) {
            if (out.components == 4) {
                int c = s[0], m = s[1], yy = s[2], k = s[3];
                // Brings both kinds to the inverted form, where 255 means no ink. No cyan with
                // black ink 127 becomes c = 255 and k = 128, so red is 255 * 128 / 255 = 128; an
                // inverted file stores those two numbers directly.
                if (!out.adobeInverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                // Inverted CMYK: each value is 255 minus the ink.
                row[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
            } else {
                row[x] = qRgb(s[0], s[1], s[2]);
            }
        }
    }
    return make<Bitmap>(std::move(img));
}

// Walks the GIF records until the first image, picking up the transparent colour from a graphics
// extension on the way. The frame is painted onto a canvas of the full screen size, so the area
// around a smaller frame stays transparent.
Ref<Bitmap> BitmapImageRep::decodeGIF(const Bytes& data, std::string* error) {
    auto fail = [&](const std::string& why) -> Ref<Bitmap> {
        if (error) *error = why;
        return nullptr;
    };
    GIFSource src{&data};
    int code = 0;
    GifFileType* gif = DGifOpen(&src, gifRead, &code);
    if (!gif) return fail("not a readable GIF picture");
    struct Closer {
        // Closes the file on each of the many returns below.
        GifFileType* g;
        ~Closer() { int e = 0; DGifCloseFile(g, &e); }
    } closer{gif};
    const int sw = gif->SWidth, sh = gif->SHeight;
    if (!isAcceptableImageSize(std::uint64_t(std::max(sw, 0)), std::uint64_t(std::max(sh, 0))))
        return refuseSize(std::uint64_t(std::max(sw, 0)), std::uint64_t(std::max(sh, 0)), error);
    // No colour index is negative, so -1 matches none.
    int transparent = -1;
    GifRecordType type;
    // Only the first frame is read.
    for (;;) {
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return fail("the GIF picture is damaged");
        if (type == TERMINATE_RECORD_TYPE) return fail("the GIF file holds no picture");
        if (type == EXTENSION_RECORD_TYPE) {
            int ext = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &ext, &block) == GIF_ERROR) return fail("the GIF picture is damaged");
            // block[0] is the length of the data behind it. Four bytes are needed to reach the
            // index in block[4], and the lowest flag bit says whether that index counts.
            if (ext == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
            // The remaining sub-blocks are read to their end, as the next record starts only after
            // them.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return fail("the GIF picture is damaged");
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return fail("the GIF picture is damaged");
        const GifImageDesc& d = gif->Image;
        // putRow writes at Left and Top without further checks, so the frame has to fit: left 60
        // and width 50 on a screen 100 wide end at 110 and are refused.
        if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0 || d.Left + d.Width > sw ||
            d.Top + d.Height > sh)
            return fail("the GIF frame lies outside its picture");
        // A frame's own colour table goes before the one shared by the file.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map) return fail("the GIF picture has no colours");
        // The image descriptor has read the code-size byte and nothing after it.
        if (src.pos == 0 || !gifRowsPresent(data, src.pos - 1, std::uint64_t(d.Width) * std::uint64_t(d.Height)))
            return fail("the GIF picture is cut short");
        QImage img(sw, sh, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        std::vector<GifPixelType> line(std::size_t(d.Width));
        auto putRow = [&](int y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(d.Top + y));
            for (int x = 0; x < d.Width; ++x) {
                int i = line[std::size_t(x)];
                // Transparent pixels, and indexes the colour table does not reach, keep the
                // canvas's transparency.
                if (i == transparent || i >= map->ColorCount) continue;
                const GifColorType& c = map->Colors[i];
                row[d.Left + x] = qRgb(c.Red, c.Green, c.Blue);
            }
        };
        if (d.Interlace) {
            // Interlaced rows arrive in four passes. With 10 rows the order is 0, 8, then 4, then
            // 2, 6, then 1, 3, 5, 7, 9.
            static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < d.Height; y += step[pass]) {
                    if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return fail("the GIF picture is damaged");
                    putRow(y);
                }
        } else {
            for (int y = 0; y < d.Height; ++y) {
                if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return fail("the GIF picture is damaged");
                putRow(y);
            }
        }
        // Alpha is dropped when the frame covers the whole screen and no transparent colour was
        // named. Otherwise the plain ARGB32 used for painting becomes premultiplied, the form
        // paintedParts can scan.
        if (transparent < 0 && d.Left == 0 && d.Top == 0 && d.Width == sw && d.Height == sh)
            img = img.convertToFormat(QImage::Format_RGB32);
        else
            img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return make<Bitmap>(std::move(img));
    }
}

Ref<BitmapImageRep> BitmapImageRep::imageRepWithData(const Bytes& data, std::string* error) {
    Ref<Bitmap> bitmap;
    std::string kind;
    if (isTIFF(data)) {
        bitmap = decodeTIFF(data, error);
        kind = "TIFF";
    } else if (isJPEG(data)) {
        bitmap = decodeJPEG(data, error);
        kind = "JPEG";
    } else if (isGIF(data)) {
        bitmap = decodeGIF(data, error);
        kind = "GIF";
    } else {
        // The array points at the caller's bytes without copying; data outlives it and the buffer.
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Counted in megabytes and process-wide in Qt. It covers formats that cannot tell their
        // size before decoding, where the check below has nothing to test.
        reader.setAllocationLimit(int(kMaxImagePixels * 4 >> 20));
        QSize s = reader.size();
        if (s.isValid() && !isAcceptableImageSize(std::uint64_t(s.width()), std::uint64_t(s.height()))) {
            refuseSize(std::uint64_t(s.width()), std::uint64_t(s.height()), error);
            return nullptr;
        }
        // Named before reading: the reader forgets the format once the picture is read.
        kind = reader.format().toUpper().toStdString();
        QImage img = reader.read();
        if (img.isNull()) {
            if (error) *error = "not a picture that can be read (" + reader.errorString().toStdString() + ")";
            return nullptr;
        }
        bitmap = make<Bitmap>(std::move(img));
    }
    if (!bitmap) return nullptr;
    return make<BitmapImageRep>(std::move(bitmap), std::move(kind));
}

Ref<BitmapImageRep> BitmapImageRep::imageRepWithContentsOfFile(const std::string& path, std::string* error) {
    std::optional<Bytes> data = readImageFile(path, error);
    if (!data) return nullptr;
    return imageRepWithData(*data, error);
}

bool BitmapImageRep::isOpaque() const {
    // Below zero means not yet known. The first call scans the pixels and keeps 1 or 0; without a
    // bitmap the answer is false.
    if (opaque_ < 0) opaque_ = bitmap_ && bitmap_->isOpaque() ? 1 : 0;
    return opaque_ == 1;
}

bool BitmapImageRep::drawInRect(const Rect& r) {
    if (!bitmap_ || bitmap_->isNull()) {
        error_ = "no picture";
        return false;
    }
    currentContext().drawImage(*bitmap_, r);
    return true;
}

void BitmapImageRep::encodeWithCoder(Archiver& coder) const {
    ImageRep::encodeWithCoder(coder);
    // The picture is archived as PNG whatever kind it was read from. With no picture the byte
    // block is written empty, so the archive keeps its order and initWithCoder can tell the case.
    QByteArray png;
    if (bitmap_ && !bitmap_->isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        bitmap_->image().save(&buffer, "PNG");
    }
    coder.encodeBytes(png.constData(), std::size_t(png.size()));
}

void BitmapImageRep::initWithCoder(Unarchiver& coder) {
    // The base class comes first, in the order encodeWithCoder wrote.
    ImageRep::initWithCoder(coder);
    Bytes png = coder.decodeBytes();
    if (png.empty()) return;
    std::string error;
    Ref<BitmapImageRep> rep = imageRepWithData(png, &error);
    if (!rep) coder.fail("damaged picture in archive: " + error);
    // Only the pixels are taken over; fileKind_ is not replaced by the kind found for the archived
    // PNG.
    bitmap_ = rep->bitmap_;
}

}  // namespace kit
