// Feeds arbitrary files to the movie reader: opening, stepping through frames and
// seeking must end, stay within the frame limits and never touch memory out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/foundation/FileAccess.h"
#include "platform/media/MovieDocument.h"

namespace {
const std::string& moviePath() {
    // The initializer runs on the first call alone, so one folder and one file name serve every
    // input of the process.
    static std::string path = [] {
        // Static because mkdtemp writes the final name into this array and the exit handler, which
        // captures nothing, reads it again when the process ends.
        static char tmpl[] = "/tmp/pellum-movie-fuzz-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        if (!dir) std::abort();
        std::atexit([] {
            try {
                kit::removePath(tmpl);
            } catch (const kit::FileError&) {
            }
        });
        return std::string(dir) + "/input.mov";
    }();
    return path;
}

void checkFrame(const kit::MovieDocument& m) {
    const QImage& f = m.currentFrame();
    // A null image counts as no frame and passes.
    if (f.isNull()) return;
    if (f.width() > kit::MovieDocument::MaxFrameSide || f.height() > kit::MovieDocument::MaxFrameSide ||
        std::uint64_t(f.width()) * std::uint64_t(f.height()) > kit::MovieDocument::MaxFramePixels)
        __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kit::writeFileAtomically(moviePath(), kit::Bytes(data, data + size));
    kit::MovieDocument movie;
    try {
        movie.openFile(moviePath());
    } catch (const kit::MovieError&) {
        return 0;
    }
    checkFrame(movie);
    // The cap bounds the work per input however many frames a file claims: at most 33 checks
    // before the seek, counting the opening frame.
    for (int i = 0; i < 32 && movie.stepForward(); ++i) checkFrame(movie);
    if (movie.setPosition(movie.duration() / 2)) checkFrame(movie);
    return 0;
}
