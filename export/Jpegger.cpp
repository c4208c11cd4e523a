/*
 * Turns bitmaps into JPEG files through libjpeg and reads JPEG and GIF files back as pictures with
 * a gamma table applied. Writing narrows step by step: a graphics list becomes TIFF data, then a
 * picture, then one bitmap, which saveJPEGQFactor hands to writeJpgImage; jpegData prepares its
 * rows and runCompressJob drives the library. Reading goes through readPicture, which takes the
 * decoder as a parameter. The quality and the last error are plain variables shared by the whole
 * process without a lock, so conversions must not overlap. A success does not reset the last
 * error, so it has meaning only after a failure.
 */
#include "export/Jpegger.h"

#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "app/AppVellix.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {

KIT_DEFINE_CLASS(Jpegger, kit::Object, 0)

namespace {

// Read by writeJpgImage when it starts compressing, so setJpgFactor has to come before it. The
// value stays in force for later writes until it is set again.
int qualityFactor = 75;
std::string lastError;

// For failures nobody has printed yet: keeps the text and prints it. Text that errorExit has
// already printed is stored in lastError directly, or it would appear twice.
void report(const std::string& message) {
    lastError = message;
    std::fprintf(stderr, "%s\n", message.c_str());
}

// ---- The compression job: plain data only, so the library's jump skips no destructor ----

struct CompressJob {
    int width, height, quality;
    int components;          // 1 gray (the library makes it from colour rows), 3 colour
    // Independent of components: colour rows may go in while one gray component comes out.
    J_COLOR_SPACE inSpace;   // how the rows are laid out
    // Borrowed from the QImage in jpegData, which must outlive the job.
    const unsigned char* rows;
    long bytesPerRow;
    // After a success the caller owns this block and must release it with free, not delete.
    unsigned char* out;      // malloc'd by the library's memory destination
    unsigned long outSize;
    char message[JMSG_LENGTH_MAX];
};

// The library knows only the jpeg_error_mgr, so mgr has to stay the first member: errorExit casts
// that pointer back to the whole JobError to reach the jump point and the message buffer.
struct JobError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char* message;
};

// trace_message: the library's text, formatted with its parameters, on standard error.
void traceMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    std::fprintf(stderr, "%s\n", text);
}

// error_exit: the message, then back to the job's jump point.
void errorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JobError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::fprintf(stderr, "%s\n", err->message);
    // libjpeg requires that error_exit does not return to it. The jump lands in the setjmp branch
    // of runCompressJob, whose frame is still active because the library is called from there.
    std::longjmp(err->jump, 1);
}

void setUpErrors(JobError* err, char* message) {
    // Fills in the whole manager with the library's defaults, so it must run before the handlers
    // below replace two of them.
    jpeg_std_error(&err->mgr);
    err->mgr.error_exit = errorExit;
    err->mgr.output_message = traceMessage;
    err->mgr.trace_level = 0;
    err->mgr.num_warnings = 0;
    err->message = message;
    // An empty message lets jpegData tell that the library gave no text and use its own wording.
    message[0] = 0;
}

// Answers 1 with the finished JPEG in job->out and job->outSize, or 0 with job->out null and the
// library's text in job->message. Keep objects with destructors out of this function: longjmp
// would leave without running them.
int runCompressJob(CompressJob* job) {
    jpeg_compress_struct info;
    JobError err;
    // The error manager and the jump point are in place before jpeg_create_compress, because
    // creating the compressor can already raise an error.
    info.err = &err.mgr;
    setUpErrors(&err, job->message);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(job->out);
        job->out = nullptr;
        job->outSize = 0;
        return 0;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &job->out, &job->outSize);
    // input_init: the picture's size, 8 bits; gray or RGB input.
    info.image_width = JDIMENSION(job->width);
    info.image_height = JDIMENSION(job->height);
    info.in_color_space = job->inSpace;
    // Has to agree with inSpace: 1 byte per pixel for gray, 3 for RGB, 4 for the BGRX, XRGB and
    // RGBX layouts, whose padding byte is skipped by the library.
    info.input_components = job->inSpace == JCS_GRAYSCALE ? 1
                            : job->inSpace == JCS_RGB     ? 3
                                                          : 4;
    // c_ui_method_selection: gray input takes the monochrome defaults; JFIF output.
    jpeg_set_defaults(&info);
    // For colour rows the defaults choose a three-component file. Asking for gray here makes the
    // library keep only the brightness, so 32-bit rows with gray content need no conversion
    // beforehand. It must follow jpeg_set_defaults, which would overwrite it.
    if (job->components == 1) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    // Also after jpeg_set_defaults, which installs tables of its own quality. FALSE lets table
    // entries exceed 255 at very low qualities instead of holding them to the baseline limit.
    jpeg_set_quality(&info, job->quality, FALSE);
    info.write_JFIF_header = TRUE;
    jpeg_start_compress(&info, TRUE);
    // get_input_row: rows step by bytes per row.
    while (info.next_scanline < info.image_height) {
        // Rows can be padded, so the step is bytesPerRow and not width times pixel size. The
        // product is formed in long, and next_scanline is advanced by jpeg_write_scanlines, which
        // is what ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(job->rows + long(info.next_scanline) * job->bytesPerRow);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the remaining data and stores the final pointer and length in the job, so it has to
    // come before the compressor is destroyed.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return 1;
}

}  // namespace

// Out-of-range values are pulled to the nearer end: 130 becomes 100 and -5 becomes 0.
void setJpgFactor(int quality) { qualityFactor = std::clamp(quality, 0, 100); }
int jpgFactor() { return qualityFactor; }
const std::string& jpeggerLastError() { return lastError; }

// Brings the bitmap into a row layout libjpeg can read, describes it in a CompressJob and copies
// the result out. The local image holds the pixels until the job is done. The quality is clamped
// again because callers can come here without passing through setJpgFactor.
kit::Bytes jpegData(const kit::Bitmap& bitmap, int quality, std::string* error) {
    const QImage& source = bitmap.image();
    // JPEG has no alpha: a picture with alpha is laid on white, so that what is clear
    // stays white instead of turning black.
    QImage rows;
    if (source.hasAlphaChannel()) {
        rows = QImage(source.size(), QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the white must be there before the picture is
        // drawn over it. A half-transparent black pixel ends up mid-gray.
        rows.fill(Qt::white);
        // The painter goes out of scope with this branch, so drawing has ended before the rows are
        // read below.
        QPainter painter(&rows);
        painter.drawImage(0, 0, source);
    } else {
        switch (source.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_Grayscale8:
        case QImage::Format_RGB888:
        case QImage::Format_RGBX8888:
            rows = source;  // read in place (32-bit rows as BGRX)
            break;
        default:
            // Other layouts, such as indexed or 16-bit ones, have no matching libjpeg input here
            // and are converted first.
            rows = source.convertToFormat(source.isGrayscale() ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
            break;
        }
    }
    // For colour formats Qt looks at the pixels themselves, so an RGB32 picture holding only gray
    // pixels also counts as gray. It then has components 1 while inSpace still describes four-byte
    // rows.
    const bool gray = rows.isGrayscale();
    CompressJob job{};
    job.width = rows.width();
    job.height = rows.height();
    job.quality = std::clamp(quality, 0, 100);
    job.components = gray ? 1 : 3;
    job.rows = rows.constBits();
    job.bytesPerRow = long(rows.bytesPerLine());
    switch (rows.format()) {
    case QImage::Format_Grayscale8: job.inSpace = JCS_GRAYSCALE; break;
    case QImage::Format_RGB888: job.inSpace = JCS_RGB; break;
    case QImage::Format_RGBX8888: job.inSpace = JCS_EXT_RGBX; break;
    // RGB32 pixels are 32-bit numbers 0xffRRGGBB. In memory that is blue, green, red, padding on a
    // little-endian machine and the reverse on a big-endian one.
    default: job.inSpace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB; break;
    }
    if (!runCompressJob(&job)) {
        if (error) *error = job.message[0] ? job.message : "the picture cannot be compressed";
        return {};
    }
    // The bytes are copied into the result, then the library's block is released with free, as it
    // came from malloc.
    kit::Bytes data(job.out, job.out + job.outSize);
    std::free(job.out);
    return data;
}

bool writeJpgImage(const kit::Bitmap& bitmap, const std::string& path) {
    std::string error;
    kit::Bytes data = jpegData(bitmap, qualityFactor, &error);
    if (data.empty()) {
        // errorExit has already printed the library's text, so it is only stored here.
        lastError = error;
        return false;
    }
    try {
        kit::writeFileAtomically(path, data);
    } catch (const kit::FileError& e) {
        report("can't open " + path + " (" + e.reason() + ")");
        return false;
    }
    return true;
}

void gammaTable(float gamma, unsigned char table[256]) {
    for (int i = 0; i < 256; ++i) {
        // Adding 0.5 before the cut to an integer rounds to nearest. With gamma 2, entry 128 is
        // 255 * 0.252 + 0.5 = 64.75, stored as 64. For a gamma above 0, entries 0 and 255 map to
        // themselves.
        double v = 255.0 * std::pow(i / 255.0, double(gamma)) + 0.5;
        table[i] = static_cast<unsigned char>(std::clamp(int(v), 0, 255));
    }
}

namespace {

// Every colour sample of the bitmap through the table (alpha kept).
void applyGamma(kit::Bitmap& bitmap, float gamma) {
    // The table would be the identity, so the pixels and their format are left untouched.
    if (gamma == 1.0f) return;
    unsigned char table[256];
    gammaTable(gamma, table);
    QImage& img = bitmap.image();
    // Premultiplied samples are already scaled by alpha, and the curve is not linear, so it has to
    // work on the plain colours.
    if (img.format() == QImage::Format_ARGB32_Premultiplied) img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        // Each row is walked as 32-bit QRgb pixels. The non-const scanLine detaches the image data
        // if it is shared, so other copies keep their colours.
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = row[x];
            row[x] = qRgba(table[qRed(p)], table[qGreen(p)], table[qBlue(p)], qAlpha(p));
        }
    }
}

using Decoder = kit::Ref<kit::Bitmap> (*)(const kit::Bytes&, std::string*);

// Common path of the JPEG and GIF readers: load the bytes, decode, then change the decoded bitmap
// in place. Read and decode failures both go through report and answer null.
kit::Ref<kit::Bitmap> readPicture(const std::string& path, float gamma, Decoder decode) {
    kit::Bytes data;
    try {
        data = kit::readFile(path);
    } catch (const kit::FileError& e) {
        report("can't open " + path + " (" + e.reason() + ")");
        return nullptr;
    }
    std::string error;
    kit::Ref<kit::Bitmap> bitmap = decode(data, &error);
    if (!bitmap) {
        report(path + ": " + error);
        return nullptr;
    }
    applyGamma(*bitmap, gamma);
    return bitmap;
}

}  // namespace

kit::Ref<kit::Bitmap> convertJPEGToTIFF(const std::string& path, float gamma) {
    return readPicture(path, gamma, &kit::BitmapImageRep::decodeJPEG);
}

// Read losslessly, straight from the GIF's colours.
kit::Ref<kit::Bitmap> convertGIFToTIFF(const std::string& path, float gamma) {
    return readPicture(path, gamma, &kit::BitmapImageRep::decodeGIF);
}

// ---- Picture entry points ------------------------------------------------------------------

kit::Ref<kit::Bitmap> bitmapRep(kit::Image& image, bool alpha) {
    const auto& reps = image.representations();
    // Walks from the back, so the representation added last wins. Those that are not bitmaps, are
    // empty or have only 1 or 2 bits per pixel are passed over.
    for (auto it = reps.rbegin(); it != reps.rend(); ++it) {
        auto* rep = dynamic_cast<kit::BitmapImageRep*>(it->get());
        if (rep && rep->bitmap() && !rep->bitmap()->isNull() && rep->bitmap()->image().depth() > 2)
            return kit::Ref<kit::Bitmap>(rep->bitmap());
    }
    // Only this fallback looks at alpha; an existing bitmap is returned as it is.
    kit::Ref<kit::Bitmap> rendered = image.getBitmap(alpha);
    if (!rendered) std::fprintf(stderr, "in getBitMap : no NSBitmapImageRep of the right depth found\n");
    return rendered;
}

bool saveJPEGQFactor(kit::BitmapImageRep& rep, const std::string& path, int quality) {
    // Stored before the bitmap check, so the new quality stays in force even when this call fails.
    // The picture overload below stores it only once it has a bitmap.
    setJpgFactor(quality);
    if (!rep.bitmap()) {
        lastError = "no bitmap";
        return false;
    }
    return writeJpgImage(*rep.bitmap(), path);
}

bool saveJPEGQFactor(kit::Image& image, const std::string& path, int quality) {
    // Asks for alpha so that clear areas survive a rendering and jpegData can lay them on white.
    kit::Ref<kit::Bitmap> bitmap = bitmapRep(image, true);
    if (!bitmap) {
        lastError = "no bitmap of the picture";
        return false;
    }
    setJpgFactor(quality);
    return writeJpgImage(*bitmap, path);
}

// ---- Jpegger -------------------------------------------------------------------------------

Jpegger* Jpegger::shared() {
    static kit::Ref<Jpegger> converter = kit::make<Jpegger>();
    return converter.get();
}

bool Jpegger::convertImageToJPEGFileWidthHeightWithAlphaCompressionFactor(kit::Image* image, const std::string& path,
                                                                          float* width, float* height, bool,
                                                                          int quality) {
    if (!image) return false;
    // The size is recorded and handed out before the writing starts, so it is set even when the
    // save then fails.
    size_ = image->size();
    if (width) *width = size_.width;
    if (height) *height = size_.height;
    return saveJPEGQFactor(*image, path, quality);
}

bool Jpegger::convertTiffToJPEGFileWidthHeightWithAlphaCompressionFactor(const std::string& tiffPath,
                                                                         const std::string& path, float* width,
                                                                         float* height, bool alpha, int quality) {
    kit::Ref<kit::Image> image = kit::make<kit::Image>();
    std::string error;
    if (!image->initWithContentsOfFile(tiffPath, &error)) {
        report("can't open " + tiffPath + " (" + error + ")");
        return false;
    }
    return convertImageToJPEGFileWidthHeightWithAlphaCompressionFactor(image.get(), path, width, height, alpha,
                                                                       quality);
}

bool Jpegger::writeListForViewToJPEGFileWidthHeightWithAlphaCompressionFactor(const GraphicList& list,
                                                                              GraphicViewTamberDesign* view,
                                                                              const std::string& path, float* width,
                                                                              float* height, bool alpha,
                                                                              int quality) {
    AppVellix* app = AppVellix::shared();
    // The destructor takes the making-JPEG flag down at each return below and when an exception
    // passes, so the application does not stay in that state.
    struct Flags {
        AppVellix* app;
        ~Flags() {
            if (app) app->setIsMakingJPEG(false);
        }
    } flags{app};
    if (app) {
        app->setIsMakingJPEG(true);
        app->setWantsAlpha(alpha);
    }
    if (!view) return false;
    try {
        // Rendered while the flag and the alpha wish are set. The picture takes the same route as
        // a TIFF file from here on.
        kit::Bytes tiff = view->dataForTIFFUsingList(list);
        if (tiff.empty()) {
            lastError = "no picture of the graphics";
            return false;
        }
        kit::Ref<kit::Image> image = kit::make<kit::Image>();
        std::string error;
        if (!image->initWithData(tiff, &error)) {
            lastError = error;
            return false;
        }
        return convertImageToJPEGFileWidthHeightWithAlphaCompressionFactor(image.get(), path, width, height, alpha,
                                                                           quality);
    } catch (const std::exception& e) {
        report(std::string("JPEG: ") + e.what());
        return false;
    }
}

kit::Ref<kit::Image> Jpegger::convertJPEGFileToNSImageGammaFactor(const std::string& path, float gamma) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    std::string extension;
    // The dot counts only after the last slash: "pic.gif" gives "gif", while "/a.b/pic" gives no
    // extension and is read as JPEG.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) extension = path.substr(dot + 1);
    const bool gif = extension == "gif" || extension == "GIF";
    kit::Ref<kit::Bitmap> bitmap = gif ? convertGIFToTIFF(path, gamma) : convertJPEGToTIFF(path, gamma);
    if (!bitmap) return nullptr;
    // One unit of picture size per pixel, whatever resolution the file may state.
    kit::Size size{float(bitmap->pixelsWide()), float(bitmap->pixelsHigh())};
    kit::Ref<kit::Image> image = kit::make<kit::Image>(size);
    image->addRepresentation(kit::make<kit::BitmapImageRep>(bitmap, gif ? "GIF" : "JPEG"));
    return image;
}

}  // namespace pellum
