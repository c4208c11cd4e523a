/*
 * Encodes the bitmap as an in-memory TIFF through libtiff's client I/O callbacks. The picture is
 * first brought to RGBA or white-backed RGB bytes, then the tags are set, the rows written from
 * the top and the directory last. The callbacks treat a growing Sink as the file, and libtiff's
 * error text lands in a string that goes into the caller's *error. Sink and string live on the
 * encoder's stack, so the TIFF handle must be closed before they go.
 */
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/Bitmap.h"

namespace kit {

namespace {

// A growing TIFF file in memory.
struct Sink {
    Bytes data;
    toff_t pos = 0;
};

tmsize_t sinkRead(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<Sink*>(h);
    if (n < 0 || s->pos >= s->data.size()) return 0;
    n = std::min<tmsize_t>(n, tmsize_t(s->data.size() - s->pos));
    std::memcpy(buf, s->data.data() + s->pos, std::size_t(n));
    s->pos += toff_t(n);
    return n;
}
tmsize_t sinkWrite(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<Sink*>(h);
    if (n < 0) return 0;
    // Grows the buffer before copying: 20 bytes written at position 100 of an 80-byte buffer make
    // it 120 long.
    if (s->pos + toff_t(n) > s->data.size()) s->data.resize(std::size_t(s->pos + toff_t(n)));
    std::memcpy(s->data.data() + s->pos, buf, std::size_t(n));
    s->pos += toff_t(n);
    return n;
}
toff_t sinkSeek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<Sink*>(h);
    // The position may land past the end; sinkWrite then grows the data. Offsets are unsigned and
    // wrap, so a backward step still adds up.
    toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? toff_t(s->data.size()) : 0;
    s->pos = base + off;
    return s->pos;
}
int sinkClose(thandle_t) { return 0; }
toff_t sinkSize(thandle_t h) { return toff_t(static_cast<Sink*>(h)->data.size()); }
int sinkMap(thandle_t, void**, toff_t*) { return 0; }
void sinkUnmap(thandle_t, void*, toff_t) {}

// Later text replaces earlier, so the last error is the one reported, cut to 255 characters.
// Answering 1 tells libtiff the message is handled, which keeps its global handler quiet.
int keepMessage(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    char buf[256];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    *static_cast<std::string*>(user) = buf;
    return 1;
}
int ignoreMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

Bytes Bitmap::TIFFRepresentationUsingCompressionFactor(int method, float factor, std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return Bytes();
    };
    if (image_.isNull()) return fail("the picture is empty");
    int compression = COMPRESSION_NONE;
    if (method == 5) compression = COMPRESSION_LZW;
    else if (method == 6) compression = COMPRESSION_JPEG;
    else if (method == 32773) compression = COMPRESSION_PACKBITS;
    const bool jpeg = compression == COMPRESSION_JPEG;
    const bool alpha = hasAlpha() && !jpeg;
    QImage rgb;
    if (alpha) {
        // This format lays the bytes out as R, G, B, A on any machine, and premultiplied colour
        // matches the associated-alpha tag set below.
        rgb = image_.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    } else {
        QImage flat(image_.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        QImage src = image_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < src.height(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            uchar* out = flat.scanLine(y);
            for (int x = 0; x < src.width(); ++x) {
                // Premultiplied colour over white is c + 255 - a. Half-transparent red (128, 0, 0,
                // alpha 128) becomes 255, 127, 127; since c never exceeds a, the sum fits a byte.
                int a = qAlpha(in[x]);
                out[3 * x] = uchar(qRed(in[x]) + 255 - a);
                out[3 * x + 1] = uchar(qGreen(in[x]) + 255 - a);
                out[3 * x + 2] = uchar(qBlue(in[x]) + 255 - a);
            }
        }
        rgb = flat;
    }
    Sink sink;
    std::string message;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepMessage, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreMessage, nullptr);
    TIFF* tif = TIFFClientOpenExt("picture", "w", &sink, sinkRead, sinkWrite, sinkSeek, sinkClose, sinkSize, sinkMap,
                                  sinkUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tif) return fail("libtiff cannot write: " + message);
    const int samples = alpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (alpha) {
        uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // Must come before the quality, colour mode and predictor tags: libtiff knows those only once
    // their codec is chosen.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (jpeg) {
        // A factor that is not finite counts as 1. The range 1 to 255 maps linearly onto quality
        // 100 to 1: 128 gives 100 - 127 * 99 / 254 = 50.5, rounded to 51.
        float f = std::isfinite(factor) ? std::clamp(factor, 1.0f, 255.0f) : 1.0f;
        int quality = int(std::lround(100.0 - (f - 1.0) * 99.0 / 254.0));
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, quality);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // JPEG strips must hold whole blocks, so the row count has to be a multiple of 8.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    } else {
        if (compression == COMPRESSION_LZW) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    }
    bool ok = true;
    std::vector<uchar> row(std::size_t(rgb.width()) * samples);
    for (int y = 0; ok && y < rgb.height(); ++y) {
        // libtiff's horizontal predictor changes the buffer it is given, so it gets a copy. The
        // copy also leaves out QImage's row padding: 5 RGB pixels are 15 bytes in a 16-byte line.
        std::memcpy(row.data(), rgb.constScanLine(y), row.size());
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tif);
    TIFFClose(tif);
    if (!ok) return fail("libtiff cannot write: " + message);
    return sink.data;
}

}  // namespace kit
