/*
 * Holds an EPS picture as PostScript and draws it, either by handing the PostScript to a writer
 * that embeds it or by running Ghostscript in a child process and drawing the bitmap it returns.
 * Data comes in through setData or from an archive; both find the PostScript section and settle
 * the box that drawing depends on. When the comments give no box, setData has Ghostscript measure
 * one. Drawing picks a pixel size from the current matrix, and finished bitmaps are kept by size
 * and smoothing. The limits, the smoothing switch and the work folder are shared by the whole
 * process.
 */
#include "platform/graphics/EPSImageRep.h"

#include <chrono>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <unistd.h>

#include "platform/foundation/Task.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/PSWriter.h"

namespace kit {

KIT_DEFINE_ARCHIVABLE_CLASS(EPSImageRep, ImageRep, 1)

namespace {

std::atomic<int> timeLimitMs{15000};
// 16,777,216 pixels, as in a rendering of 4096 by 4096.
std::atomic<std::uint64_t> pixelLimitValue{std::uint64_t(1) << 24};
std::atomic<bool> antialiasOn{false};
// Counts attempts: it goes up before the launch, so a run that fails to start is included.
std::atomic<int> runs{0};

// The comment section and the trailer are looked at; the rest of a large file is not.
constexpr std::size_t kHeaderScan = 64 * 1024;
// Bounds the box in a file's comments and the one read from an archive alike.
constexpr float kMaxBoxSide = 100000;
// The most address space a Ghostscript run may take.
constexpr std::uint64_t kGhostscriptAddressSpace = std::uint64_t(1) << 30;

// Put together byte by byte, so neither the host's byte order nor the alignment of p matters: 1E
// 00 00 00 gives 30.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The box of the first (or the last) line starting with the key in the text; false when
// none parses.
bool findBox(std::string_view text, std::string_view key, bool* atEnd, Rect* box, bool last = false) {
    bool found = false;
    std::size_t pos = 0;
    while ((pos = text.find(key, pos)) != std::string_view::npos) {
        // The key counts only at the start of a line, ended by either CR or LF, so a mention
        // within a line is passed over.
        bool lineStart = pos == 0 || text[pos - 1] == '\n' || text[pos - 1] == '\r';
        // Moved past the key before any continue, so that the search always advances.
        pos += key.size();
        if (!lineStart) continue;
        std::size_t end = text.find_first_of("\r\n", pos);
        std::string line(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (line.find("(atend)") != std::string::npos) {
            if (atEnd) *atEnd = true;
            continue;
        }
        double v[4];
        const char* s = line.c_str();
        int n = 0;
        for (; n < 4; ++n) {
            char* next = nullptr;
            v[n] = std::strtod(s, &next);
            if (next == s) break;
            s = next;
        }
        // A line that fails to parse is skipped and the search goes on. "%%BoundingBox: 10 20 110
        // 70" has corners (10, 20) and (110, 70), and gives an origin of (10, 20) and a size of
        // 100 by 50.
        if (n < 4) continue;
        bool sane = true;
        for (double x : v) sane = sane && std::isfinite(x) && std::fabs(x) < 1e6;
        if (!sane || !(v[2] > v[0]) || !(v[3] > v[1]) || v[2] - v[0] > kMaxBoxSide || v[3] - v[1] > kMaxBoxSide)
            continue;
        *box = Rect(float(v[0]), float(v[1]), float(v[2] - v[0]), float(v[3] - v[1]));
        found = true;
        // Without this stop, later boxes overwrite earlier ones, which is how the last one wins
        // when last is set.
        if (!last) break;
    }
    return found;
}

// The header's box comes from the comments before %%EndComments (a picture embedded
// further on has its own); "(atend)" defers to the last box of the trailer.
bool boxFromComments(std::string_view head, std::string_view tail, Rect* box) {
    bool atEnd = false;
    if (std::size_t end = head.find("%%EndComments"); end != std::string_view::npos) head = head.substr(0, end);
    // The precise box is preferred over the whole-number one wherever both parse. The trailer is
    // searched whenever the header yields no box.
    if (findBox(head, "%%HiResBoundingBox:", &atEnd, box) || findBox(head, "%%BoundingBox:", &atEnd, box)) return true;
    return findBox(tail, "%%HiResBoundingBox:", nullptr, box, true) || findBox(tail, "%%BoundingBox:", nullptr, box, true);
}

std::string num(double v) {
    char buf[48];
    // Six significant digits: 2.0833333 is written as 2.08333. A value that is not finite becomes
    // 0, so the program never holds a word like "nan" where a number belongs.
    std::snprintf(buf, sizeof buf, "%.6g", std::isfinite(v) ? v : 0.0);
    return buf;
}

std::mutex folderLock;
std::string workFolder;

using GSRun = GhostscriptRun;

// Causes known from the task itself are tried first; the text Ghostscript printed is searched only
// after them, and the exit status is the last resort.
std::string ghostscriptFailure(const Task& task, int limitMs) {
    if (task.launchPath().empty()) return "Ghostscript (gs) is not installed: " + task.error();
    if (task.timedOut())
        return "Ghostscript ran longer than " + num(limitMs / 1000.0) + " seconds and was stopped";
    if (task.outputWasCut()) return "Ghostscript wrote more than a picture holds and was stopped";
    std::string text = task.standardError() + "\n" + task.standardOutput();
    std::size_t e = text.find("Error: ");
    if (e != std::string::npos) {
        std::size_t end = text.find_first_of("\r\n", e);
        // The 7 skips "Error: ". When no line end follows, end is npos and the difference is huge,
        // so the cap of 120 decides and substr stops at the end of the text.
        std::string line = text.substr(e + 7, std::min<std::size_t>(end - e - 7, 120));
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        return "Ghostscript could not render the PostScript (" + line + ")";
    }
    return "Ghostscript could not render the PostScript (status " + std::to_string(task.terminationStatus()) + ")";
}

GSRun runGhostscript(std::vector<std::string> deviceArguments, std::string program) {
    // The 0 selects the default address space, and the empty callback makes this a plain blocking
    // run.
    return runSandboxedGhostscript(deviceArguments, std::move(program), {timeLimitMs.load(), 0, {}});
}

// The picture's PostScript with its box mapped onto (0, 0, w, h) and showpage disabled
// inside it; one page is shown at the end.
std::string wrappedProgram(const Bytes& ps, const Rect& box, double w, double h) {
    std::string program = "/pellumEPSSave save def /showpage {} def\n";
    // Scale is written before translate, so points are shifted first and then scaled. A box at
    // (10, 20) of 100 by 50 drawn at 200 by 100 gives "2 2 scale -10 -20 translate", which takes
    // (110, 70) to (200, 100). An empty box, as in the measuring run, writes no mapping and leaves
    // the picture in its own coordinates.
    if (box.size.width > 0 && box.size.height > 0)
        program += num(w / box.size.width) + " " + num(h / box.size.height) + " scale " + num(-box.origin.x) +
                   " " + num(-box.origin.y) + " translate\n";
    program.append(ps.begin(), ps.end());
    // The newline ends a last line that lacks one, which could be a comment that would swallow the
    // restore. The restore brings back the real showpage, so the page comes out once here.
    program += "\npellumEPSSave restore showpage\n";
    return program;
}

}  // namespace

// Runs gs on the program given on its standard input, in a fresh private folder that is
// also its temporary folder (the only place -dSAFER lets it write), removed afterwards.
GhostscriptRun runSandboxedGhostscript(const std::vector<std::string>& deviceArguments, std::string program,
                                       const GhostscriptLimits& limits) {
    // Starts as a failure: ok is set only after a normal exit with status 0, and the other ways
    // out put a reason in why.
    GhostscriptRun run;
    std::string base;
    {
        // The folder's name is copied under the lock and the lock dropped at once, so a long run
        // does not hold up setWorkFolder.
        std::lock_guard<std::mutex> lock(folderLock);
        base = workFolder;
    }
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string templ = base + "/gs-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ended by a zero
    // byte.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!::mkdtemp(buf.data())) {
        run.why = "no folder for Ghostscript in " + base;
        return run;
    }
    const std::string folder = buf.data();
    std::vector<std::string> args = {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOPROMPT"};
    args.insert(args.end(), deviceArguments.begin(), deviceArguments.end());
    // Tells Ghostscript to read the program from standard input; it comes last because options
    // must stand before the input they apply to.
    args.push_back("-");
    std::string gs = Task::findProgram("gs");
    const int limitMs = std::max(limits.timeMs, 1);
    {
        // The inner block destroys the task before its folder is removed below.
        Task task(gs.empty() ? std::string("gs") : gs, args);
        task.setCurrentDirectoryPath(folder);
        for (const char* name : {"TMPDIR", "TEMP", "TMP"}) task.setEnvironmentValue(name, folder);
        task.setStandardInput(std::move(program));
        // The output goes to the run's folder and is read back only up to what a
        // rendering within the pixel limit can take; the program's memory is bounded.
        task.setStandardOutputFile(folder + "/output", std::uint64_t(pixelLimitValue) * 4 + (std::uint64_t(1) << 20));
        task.setAddressSpaceLimit(limits.memoryBytes ? limits.memoryBytes : kGhostscriptAddressSpace);
        ++runs;
        bool finished;
        if (!limits.whileRunning) {
            finished = task.run(limitMs);
        } else if (!task.launch()) {
            finished = false;
        } else {
            // The caller turns its event loop while the child runs; it may stop it.
            auto start = std::chrono::steady_clock::now();
            bool keepOn = true;
            // There is no sleep in this loop, so the callback sets the pace; one that returns at
            // once makes it spin.
            while (task.isRunning() && keepOn &&
                   std::chrono::steady_clock::now() - start < std::chrono::milliseconds(limitMs))
                keepOn = limits.whileRunning();
            // A child that ended by itself while the callback was asking to stop is not counted as
            // stopped, so its result can still be used.
            run.stopped = !keepOn && task.isRunning();
            // Killed here (stopped or over its time), or ended: its output collected.
            task.waitUntilExit(task.isRunning() ? 0 : 5000);
            finished = task.exitedNormally();
        }
        run.missing = task.launchPath().empty();
        if (finished && task.terminationStatus() == 0) {
            run.ok = true;
            run.out = task.standardOutput();
            run.err = task.standardError();
        } else {
            // A stop asked for by the caller is kept apart from running out of time: the two flags
            // are never set together.
            run.timedOut = task.timedOut() && !run.stopped;
            run.out = task.standardOutput();
            run.err = task.standardError();
            run.why = run.stopped ? "Ghostscript was stopped" : ghostscriptFailure(task, limitMs);
        }
    }
    std::error_code ec;
    // The error_code form does not throw, so a folder that cannot be removed leaves the run's
    // result as it is.
    std::filesystem::remove_all(folder, ec);  // does not follow links
    return run;
}

void EPSImageRep::setTimeLimit(int ms) { timeLimitMs = std::max(ms, 1); }
int EPSImageRep::timeLimit() { return timeLimitMs; }
// At least one pixel, so the limit is never zero when drawInRect scales a size down to it.
void EPSImageRep::setPixelLimit(std::uint64_t pixels) { pixelLimitValue = std::max<std::uint64_t>(pixels, 1); }
std::uint64_t EPSImageRep::pixelLimit() { return pixelLimitValue; }
void EPSImageRep::setWorkFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(folderLock);
    workFolder = folder;
}
void EPSImageRep::setAntialias(bool on) { antialiasOn = on; }
bool EPSImageRep::antialias() { return antialiasOn; }
int EPSImageRep::ghostscriptRuns() { return runs; }

// A quick look at the first bytes; parseHeader still has to find the PostScript and check the
// offsets.
bool EPSImageRep::looksLikePostScript(const Bytes& d) {
    if (d.size() >= 4 && d[0] == 0xC5 && d[1] == 0xD0 && d[2] == 0xD3 && d[3] == 0xC6) return true;
    return d.size() >= 2 && d[0] == '%' && d[1] == '!';
}

bool EPSImageRep::parseHeader(const std::uint8_t* data, std::size_t length, EPSHeader* out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    *out = EPSHeader();
    out->psLength = length;
    if (length >= 4 && data[0] == 0xC5 && data[1] == 0xD0 && data[2] == 0xD3 && data[3] == 0xC6) {
        if (length < 30) return fail("the binary EPS header is cut short");
        // Held in 64 bits so that the sum of two 32-bit fields cannot wrap round and pass the
        // check against the length. An offset below 30 would point into the header itself.
        std::uint64_t off = le32(data + 4), len = le32(data + 8);
        if (off < 30 || len == 0 || off + len > length) return fail("the binary EPS header points outside the file");
        out->binaryHeader = true;
        out->psOffset = std::size_t(off);
        out->psLength = std::size_t(len);
    }
    const char* ps = reinterpret_cast<const char*>(data + out->psOffset);
    std::string_view text(ps, out->psLength);
    if (text.size() < 2 || text.substr(0, 2) != "%!") return fail("not PostScript");
    std::string_view head = text.substr(0, std::min(text.size(), kHeaderScan));
    // Text of 64 KiB or less is covered by head, which then stands in for the trailer too. At 100
    // KiB, head takes the first 64 and tail the last 64, overlapping by 28.
    std::string_view tail = text.size() > kHeaderScan ? text.substr(text.size() - kHeaderScan) : std::string_view();
    // A missing box is not an error here: the caller reads hasBoundingBox and decides.
    out->hasBoundingBox = boxFromComments(head, tail.empty() ? head : tail, &out->boundingBox);
    return true;
}

bool EPSImageRep::setData(Bytes data, std::string* error) {
    EPSHeader header;
    if (!parseHeader(data.data(), data.size(), &header, error)) return false;
    // Copied out before data is moved from below. ps_ is the PostScript section that gets run or
    // embedded, while data_ keeps the whole file for the archive.
    ps_.assign(data.begin() + std::ptrdiff_t(header.psOffset),
               data.begin() + std::ptrdiff_t(header.psOffset + header.psLength));
    data_ = std::move(data);
    // Bitmaps made from the previous data would otherwise be found again under the same size.
    renderings_.clear();
    if (header.hasBoundingBox) {
        bbox_ = header.boundingBox;
    } else {
        // Ghostscript measures what the PostScript paints.
        GSRun run = runGhostscript({"-sDEVICE=bbox"}, wrappedProgram(ps_, Rect(), 0, 0));
        if (!run.ok) {
            if (error) *error = run.why;
            return false;
        }
        EPSHeader measured;
        // The bbox device reports its box as comment lines on the error stream. With "%!" put in
        // front, the report passes as PostScript and parseHeader can read the box from it.
        std::string report = "%!\n" + run.err + "\n" + run.out;
        if (!parseHeader(reinterpret_cast<const std::uint8_t*>(report.data()), report.size(), &measured, error) ||
            !measured.hasBoundingBox) {
            if (error) *error = "the PostScript paints nothing";
            return false;
        }
        bbox_ = measured.boundingBox;
    }
    size_ = bbox_.size;
    return true;
}

Ref<EPSImageRep> EPSImageRep::imageRepWithData(const Bytes& data, std::string* error) {
    Ref<EPSImageRep> rep = make<EPSImageRep>();
    if (!rep->setData(data, error)) return nullptr;
    return rep;
}

Ref<EPSImageRep> EPSImageRep::imageRepWithContentsOfFile(const std::string& path, std::string* error) {
    std::optional<Bytes> data = readImageFile(path, error);
    if (!data) return nullptr;
    return imageRepWithData(*data, error);
}

Ref<Bitmap> EPSImageRep::renderAt(int w, int h, bool aa) const {
    auto key = std::make_tuple(w, h, aa);
    // Looked up before the size check, so a bitmap already made is still returned after the pixel
    // limit has been lowered.
    if (auto it = renderings_.find(key); it != renderings_.end()) return it->second;
    if (w <= 0 || h <= 0 || std::uint64_t(w) * std::uint64_t(h) > pixelLimitValue) {
        error_ = "the picture would be too large to render (" + std::to_string(w) + " x " + std::to_string(h) + " pixels)";
        return nullptr;
    }
    // At 72 dots per inch one PostScript unit is one pixel, so a box mapped to w by h units fills
    // the -g page exactly. FIXEDMEDIA keeps that page when the picture asks for another, and
    // pngalpha leaves unpainted areas transparent.
    GSRun run = runGhostscript({"-sDEVICE=pngalpha", "-g" + std::to_string(w) + "x" + std::to_string(h), "-r72",
                                "-dFIXEDMEDIA", aa ? "-dTextAlphaBits=4" : "-dTextAlphaBits=1",
                                aa ? "-dGraphicsAlphaBits=4" : "-dGraphicsAlphaBits=1", "-sOutputFile=-"},
                               wrappedProgram(ps_, bbox_, w, h));
    if (!run.ok) {
        error_ = run.why;
        return nullptr;
    }
    const std::string& out = run.out;
    // The picture's own program may print to standard output, where the image is sent too, so the
    // PNG is looked for rather than expected at the first byte.
    std::size_t start = out.find("\x89PNG");
    QImage img;
    if (start != std::string::npos)
        img.loadFromData(reinterpret_cast<const uchar*>(out.data() + start), int(out.size() - start), "PNG");
    if (img.isNull() || img.width() != w || img.height() != h) {
        error_ = "Ghostscript gave no picture";
        return nullptr;
    }
    Ref<Bitmap> bitmap = make<Bitmap>(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // Kept per size: a few sizes at most.
    if (renderings_.size() >= 4) renderings_.erase(renderings_.begin());
    renderings_[key] = bitmap;
    return bitmap;
}

bool EPSImageRep::drawInRect(const Rect& r) {
    PSContext& ctx = currentContext();
    if (r.isEmpty()) return true;
    if (ctx.isWritingPostScript()) {
        // Embedding keeps the picture as PostScript, free of any pixel size. A context that writes
        // PostScript but is not a PSWriter goes on to the bitmap below.
        if (auto* writer = dynamic_cast<PSWriter*>(&ctx)) {
            writer->embedEPS(std::string_view(reinterpret_cast<const char*>(ps_.data()), ps_.size()), bbox_, r);
            return true;
        }
    }
    // Rendered at the device size of the rectangle.
    Matrix m = ctx.currentmatrix();
    // The lengths of the transformed unit vectors, so a rotation does not change the size: a
    // quarter turn with a scale of 2 has a = 0 and b = 2, and sx is still 2.
    double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    // The small allowance absorbs rounding noise: 100.0004 gives 100 pixels, not 101.
    double pw = std::ceil(r.size.width * sx - 1e-3), ph = std::ceil(r.size.height * sy - 1e-3);
    if (!std::isfinite(pw) || !std::isfinite(ph)) {
        error_ = "the picture would be too large to render";
        return false;
    }
    // Past the pixel limit: the finest rendering within it, drawn scaled up.
    if (pw * ph > double(pixelLimitValue)) {
        // The square root shares the reduction between both sides and keeps their proportions. At
        // the default limit, 8192 by 8192 gives f = 0.5 and so 4096 by 4096; rounding down stays
        // within the limit.
        const double f = std::sqrt(double(pixelLimitValue) / (pw * ph));
        pw = std::floor(pw * f);
        ph = std::floor(ph * f);
    }
    // A very thin strip can lose its short side to the rounding above and is refused here. Written
    // as negations, the tests would also catch a value that is not a number.
    if (!(pw >= 1) || !(ph >= 1)) {
        error_ = "the picture would be too large to render";
        return false;
    }
    Ref<Bitmap> bitmap = renderAt(int(pw), int(ph), antialiasOn);
    if (!bitmap) return false;
    ctx.drawImage(*bitmap, r);
    return true;
}

// initWithCoder reads in this same order: the base class, the box, the data. ps_ is not stored,
// since it can be cut out of data_ again, and storing the box spares a measuring run on loading.
void EPSImageRep::encodeWithCoder(Archiver& coder) const {
    ImageRep::encodeWithCoder(coder);
    coder.encodeRect(bbox_);
    coder.encodeBytes(data_);
}

void EPSImageRep::initWithCoder(Unarchiver& coder) {
    ImageRep::initWithCoder(coder);
    Rect box = coder.decodeRect();
    Bytes data = coder.decodeBytes();
    EPSHeader header;
    std::string error;
    if (!parseHeader(data.data(), data.size(), &header, &error)) coder.fail("damaged EPS in archive: " + error);
    // The box comes from the archive, not from the comments, so it is held to limits of its own.
    // The negated comparisons also reject a width or height that is not a number.
    if (!(box.size.width > 0) || !(box.size.height > 0) || box.size.width > kMaxBoxSide ||
        box.size.height > kMaxBoxSide || !std::isfinite(box.origin.x) || !std::isfinite(box.origin.y))
        coder.fail("impossible EPS box in archive");
    ps_.assign(data.begin() + std::ptrdiff_t(header.psOffset),
               data.begin() + std::ptrdiff_t(header.psOffset + header.psLength));
    data_ = std::move(data);
    bbox_ = box;
}

}  // namespace kit
