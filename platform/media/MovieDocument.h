// MovieDocument: a movie file decoded on the calling thread into QImages, one frame at a
// time. Only local regular files open, through the program's own reader (no protocol of
// the movie libraries reaches another file or the network), with a list of movie
// container formats; opening and probing stop after a time limit and frames larger than
// the limit are refused. Playing runs on a timer of the main thread: each tick shows the
// frame of the clock's time and drops the frames whose time has already passed.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"

namespace kit {

// A movie that cannot be opened; what() names the path and the reason.
class MovieError : public std::runtime_error {
public:
    MovieError(const std::string& path, const std::string& reason);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_, reason_;
};

class MovieDocument : public Object {
    KIT_CLASS(MovieDocument)
public:
    // Frames wider or higher than this, or with more pixels than MaxFramePixels, are refused.
    static constexpr int MaxFrameSide = 8192;
    static constexpr std::uint64_t MaxFramePixels = std::uint64_t(1) << 25;
    // Opening and reading the stream information stop after this many milliseconds.
    static constexpr int OpenTimeLimitMs = 5000;

    // The file name extensions of the movies this reader opens.
    static const std::vector<std::string>& readableMovieFileTypes();
    // The local path a stored movie path names: a "file:" or "file://" prefix is dropped;
    // any other scheme ("http:", "concat:") names no local file and answers empty.
    static std::string localPathOf(const std::string& path);

    MovieDocument();
    ~MovieDocument() override;

    // Opens the movie and shows its first frame; MovieError when it cannot, and the
    // document keeps the movie it had.
    void openFile(const std::string& path);
    bool isOpen() const;
    const std::string& path() const;
    // The frame size in pixels; 0 x 0 when nothing is open.
    Size naturalSize() const;
    // Frames per second (1 to 240); 0 when nothing is open.
    double rate() const;
    // Seconds; 0 when unknown.
    double duration() const;
    // The time of the frame shown, in seconds.
    double position() const;
    // Shows the frame at that time (the last one before it); NO when nothing is open or
    // the movie cannot seek there.
    bool setPosition(double seconds);
    // Shows the next frame; NO at the end.
    bool stepForward();
    // The frame shown (RGB32); null when nothing is open.
    const QImage& currentFrame() const;

    void play();
    void stop();
    bool isPlaying() const;
    // One tick of playing: shows the frame of the clock's time. The timer calls it.
    void advanceToClock();
    // Frames decoded while playing that were never shown because they came too late.
    int droppedFrames() const;

    // While suspended, playing goes on but frames are neither converted nor announced.
    void setDrawingSuspended(bool flag);
    bool isDrawingSuspended() const;

    // Told each time the frame shown changes.
    void setFrameHandler(std::function<void()> handler);
    // Seconds from any fixed point; the steady clock unless a test sets its own.
    void setClockForTesting(std::function<double()> clock);

private:
    struct State;
    std::unique_ptr<State> s_;
    std::function<void()> frameHandler_;
    std::function<double()> clock_;
    bool suspended_ = false;
    void announce();
};

}  // namespace kit
