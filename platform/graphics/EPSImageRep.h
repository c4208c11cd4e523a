// An EPS representation: the PostScript bytes and their bounding box. On the screen and in
// bitmaps it is rendered by Ghostscript (a child program with an argument vector, -dSAFER,
// a time limit, a pixel limit checked first); in PostScript output it is embedded as it stands.
#pragma once

#include <functional>

#include <map>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageRep.h"

namespace kit {

// What the header of an EPS file tells: where the PostScript lies and its box.
struct EPSHeader {
    std::size_t psOffset = 0;  // the PostScript section (the whole data without a binary header)
    std::size_t psLength = 0;
    bool binaryHeader = false;
    bool hasBoundingBox = false;
    Rect boundingBox;  // llx, lly, width, height in points
};

// One run of Ghostscript: -dSAFER, an argument vector, the program on standard input, a
// private folder as its working and temporary folder (removed afterwards).
struct GhostscriptRun {
    bool ok = false;
    bool stopped = false;   // the caller stopped it
    bool timedOut = false;  // it ran past its time and was killed
    bool missing = false;   // no gs program
    std::string out, err, why;
};
struct GhostscriptLimits {
    int timeMs = 15000;
    std::size_t memoryBytes = 0;  // 0: the usual cap for renderings
    // Called over and over while the child runs (the caller turns its event loop);
    // answering NO kills the child. Without it the run blocks.
    std::function<bool()> whileRunning;
};
GhostscriptRun runSandboxedGhostscript(const std::vector<std::string>& deviceArguments, std::string program,
                                       const GhostscriptLimits& limits);

class EPSImageRep : public ImageRep {
    KIT_CLASS(EPSImageRep)
public:
    EPSImageRep() = default;

    // Reads the header: the binary header's offsets (checked against the data) and the
    // box from the comments (%%HiResBoundingBox, else %%BoundingBox; "(atend)" looks in the
    // trailer). False with *error set when the data is not PostScript.
    static bool parseHeader(const std::uint8_t* data, std::size_t length, EPSHeader* out, std::string* error);
    // EPS or PostScript bytes; without a box in the comments, Ghostscript's bbox device
    // measures it. Null with *error set when the data cannot be used.
    static Ref<EPSImageRep> imageRepWithData(const Bytes& data, std::string* error);
    static Ref<EPSImageRep> imageRepWithContentsOfFile(const std::string& path, std::string* error);
    // True when the bytes start as PostScript does (or with the binary EPS header).
    static bool looksLikePostScript(const Bytes& data);

    // Limits of one Ghostscript run.
    static void setTimeLimit(int milliseconds);
    static int timeLimit();
    static void setPixelLimit(std::uint64_t pixels);
    static std::uint64_t pixelLimit();
    // The folder in which each run of Ghostscript gets its own private folder (the
    // application's temporary folder); the system's temporary folder when not set.
    static void setWorkFolder(const std::string& folder);
    // Anti-aliasing of the next renderings (set by the drawing code before it draws).
    static void setAntialias(bool on);
    static bool antialias();
    // Runs of Ghostscript made so far (renderings and measurements), for tests and benchmarks.
    static int ghostscriptRuns();

    const Bytes& postScript() const { return ps_; }
    const Rect& boundingBox() const { return bbox_; }
    std::optional<Bytes> EPSRepresentation() const override { return data_; }
    bool drawInRect(const Rect& r) override;
    // Ghostscript's rendering of the picture at the size in pixels; null with lastError().
    Ref<Bitmap> renderAt(int pixelsWide, int pixelsHigh, bool antialias) const;

    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

private:
    bool setData(Bytes data, std::string* error);

    Bytes data_;  // the bytes as given (with a binary header when there was one)
    Bytes ps_;    // the PostScript section
    Rect bbox_;
    mutable std::map<std::tuple<int, int, bool>, Ref<Bitmap>> renderings_;
};

}  // namespace kit
