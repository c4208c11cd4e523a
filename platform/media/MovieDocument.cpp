/*
 * Decodes the video stream of a movie file into RGB32 images, one frame at a time. openFile builds
 * a whole State (descriptor, demuxer, decoder, first image) and only then puts it in place of the
 * old one; later calls work on that State. Packets go from the demuxer to the decoder, a decoded
 * frame waits in pending until its time is due, moves to shown, and convertShown turns it into the
 * image that currentFrame hands out. While playing, clock time becomes movie time through a start
 * pair that play sets and setPosition renews. Changes are told through announce, after the
 * conversion.
 */
#include "platform/media/MovieDocument.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

KIT_DEFINE_CLASS(MovieDocument, Object, 0)

MovieError::MovieError(const std::string& path, const std::string& reason)
    : std::runtime_error(path + ": " + reason), path_(path), reason_(reason) {}

namespace {

// The container formats opened; nothing that names other files or streams (playlists,
// concatenation, image sequences).
constexpr const char* MovieFormats = "avi,mov,mp4,matroska,webm,mpeg,mpegts,flv,ogg,asf";
// Packets read without a frame coming out before the stream counts as broken.
constexpr int MaxPacketsPerFrame = 4096;

// The product is taken in 64 bits, so it cannot overflow. 8192 x 4096 is exactly the pixel limit
// and passes; 8192 x 4097 does not, though both sides are within the side limit. It is used on the
// size in the stream's header and again on each decoded frame.
bool acceptableFrameSize(int w, int h) {
    return w > 0 && h > 0 && w <= MovieDocument::MaxFrameSide && h <= MovieDocument::MaxFrameSide &&
           std::uint64_t(w) * std::uint64_t(h) <= MovieDocument::MaxFramePixels;
}

// The steady clock does not jump when the system time is set, so neither the time limit nor
// playing is thrown off by it.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// The opened file, read through our own callbacks.
struct FileSource {
    int fd = -1;
    ~FileSource() {
        if (fd >= 0) ::close(fd);
    }
    // An interrupted read is tried again. The end of the file has to be answered as AVERROR_EOF,
    // not as 0, and errors as negative codes, as the library expects of a read callback.
    static int read(void* opaque, std::uint8_t* buf, int size) {
        auto* f = static_cast<FileSource*>(opaque);
        for (;;) {
            ssize_t n = ::read(f->fd, buf, std::size_t(size));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return AVERROR(errno);
            return n == 0 ? AVERROR_EOF : int(n);
        }
    }
    // With AVSEEK_SIZE the library asks for the file's size and the position must stay where it
    // is. AVSEEK_FORCE is only a hint and is masked off, since lseek would refuse it.
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* f = static_cast<FileSource*>(opaque);
        if (whence & AVSEEK_SIZE) {
            struct stat st;
            return ::fstat(f->fd, &st) == 0 ? std::int64_t(st.st_size) : AVERROR(errno);
        }
        off_t r = ::lseek(f->fd, off_t(offset), whence & ~AVSEEK_FORCE);
        return r < 0 ? AVERROR(errno) : std::int64_t(r);
    }
};

// The library calls check while it works and gives up with AVERROR_EXIT once it answers 1.
struct Deadline {
    double until = 0;  // 0: none
    static int check(void* opaque) {
        auto* d = static_cast<Deadline*>(opaque);
        return d->until > 0 && steadySeconds() > d->until ? 1 : 0;
    }
};

}  // namespace

// Owns everything one open movie needs. io and format hold plain pointers to file and deadline;
// those are members, so they still exist while the destructor's body closes the library's objects.
struct MovieDocument::State {
    std::string path;
    std::unique_ptr<FileSource> file;
    std::unique_ptr<Deadline> deadline;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* pending = nullptr;  // decoded, not yet shown
    AVFrame* shown = nullptr;
    // pending stays allocated all the time; this flag alone tells whether it holds a frame waiting
    // to be shown.
    bool pendingValid = false;
    bool flushed = false;  // the decoder was told the stream ended
    int stream = -1;
    double timeBase = 0;
    double rate = 0;
    double duration = 0;
    double shownTime = 0;
    // -1 until a frame has been decoded, and again after a seek.
    double lastTime = -1;
    int width = 0, height = 0;
    QImage frame;
    // Playing
    QTimer timer;
    bool playing = false;
    // Read together: the movie time due is startPosition plus the clock time gone since
    // startClock.
    double startClock = 0, startPosition = 0;
    int dropped = 0;

    // Works on a half-built State too, since these calls accept null. The format goes before io
    // because it reads through it, and the custom I/O flag leaves io for us to free. The buffer is
    // freed through io->buffer because the library may have replaced the one it was given.
    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&pending);
        av_frame_free(&shown);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    double frameTime(const AVFrame* f) {
        std::int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) ts = f->pts;
        if (ts == AV_NOPTS_VALUE) return lastTime < 0 ? 0 : lastTime + 1 / rate;
        return double(ts) * timeBase;
    }

    // Decodes the next frame into pending; NO at the end or at a broken stream.
    bool decodeNext() {
        // Asks the decoder for a frame first and feeds it one packet only when it wants more. The
        // limit counts packets of other streams too, so a long stretch without video ends the
        // search.
        for (int reads = 0; reads < MaxPacketsPerFrame; ++reads) {
            int r = avcodec_receive_frame(codec, pending);
            if (r == 0) {
                // The size can change within a stream, so the check made on opening does not cover
                // this frame.
                if (!acceptableFrameSize(pending->width, pending->height) || pending->format < 0) {
                    av_frame_unref(pending);
                    return false;
                }
                double t = frameTime(pending);
                lastTime = t;
                pendingValid = true;
                return true;
            }
            if (r != AVERROR(EAGAIN)) return false;
            if (flushed) return false;
            r = av_read_frame(format, packet);
            if (r < 0) {
                // The end and a read error are treated alike. The null packet makes the decoder
                // give out the frames it still holds back, and flushed keeps the loop from reading
                // again once those are gone.
                flushed = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream) {
                int s = avcodec_send_packet(codec, packet);
                // A packet with invalid data is skipped, so local damage does not end the movie.
                if (s < 0 && s != AVERROR(EAGAIN) && s != AVERROR_INVALIDDATA) {
                    av_packet_unref(packet);
                    return false;
                }
            }
            av_packet_unref(packet);
        }
        return false;
    }

    // Takes every frame up to the time into shown; with atLeastOne the first frame is
    // taken even when it lies after the time. Answers how many frames were taken.
    int takeFramesUntil(double time, bool atLeastOne) {
        // With frames every 0.04 s and a time of 0.1, the frames at 0.04 and 0.08 are taken; the
        // one at 0.12 is decoded, found too late and left in pending for the next call.
        int taken = 0;
        for (;;) {
            if (!pendingValid && !decodeNext()) break;
            double t = frameTime(pending);
            if (t > time + 1e-6 && !(atLeastOne && taken == 0)) break;
            // av_frame_move_ref overwrites its target without releasing it, so shown must be
            // emptied first.
            av_frame_unref(shown);
            av_frame_move_ref(shown, pending);
            pendingValid = false;
            shownTime = t;
            ++taken;
        }
        return taken;
    }

    bool convertShown() {
        if (!shown->data[0]) return false;
        int w = shown->width, h = shown->height;
        // The context is reused while size and pixel format stay the same and replaced when they
        // change, so the result must be stored back.
        scaler = sws_getCachedContext(scaler, w, h, AVPixelFormat(shown->format), w, h, AV_PIX_FMT_BGRA,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) return false;
        // A new image for each frame leaves copies of the former one untouched, and frame keeps
        // the old picture if anything here fails.
        QImage img(w, h, QImage::Format_RGB32);
        if (img.isNull()) return false;
        std::uint8_t* dst[4] = {img.bits(), nullptr, nullptr, nullptr};
        int stride[4] = {int(img.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler, shown->data, shown->linesize, 0, h, dst, stride);
        frame = std::move(img);
        return true;
    }
};

const std::vector<std::string>& MovieDocument::readableMovieFileTypes() {
    static const std::vector<std::string> types = {"mov", "qt", "mp4", "m4v", "avi", "mkv", "webm",
                                                   "mpg", "mpeg", "ts", "flv", "ogv", "wmv", "asf"};
    return types;
}

std::string MovieDocument::localPathOf(const std::string& path) {
    if (path.rfind("file://", 0) == 0) {
        std::string rest = path.substr(7);
        return rest.empty() || rest[0] != '/' ? std::string() : rest;
    }
    if (path.rfind("file:", 0) == 0) return path.substr(5);
    // A scheme: letters, digits, "+", "-" or "." before the first colon, with no slash.
    auto colon = path.find(':');
    // find answers npos without a slash, which is greater than any colon's place. So
    // "concat:a.mov" is taken for a scheme and refused, while "dir/a:b.mov" stays a path because
    // its slash comes first.
    if (colon != std::string::npos && colon > 0 && path.find('/') > colon) {
        bool scheme = std::isalpha(static_cast<unsigned char>(path[0]));
        for (std::size_t i = 1; i < colon && scheme; ++i) {
            unsigned char c = static_cast<unsigned char>(path[i]);
            scheme = std::isalnum(c) || c == '+' || c == '-' || c == '.';
        }
        if (scheme) return {};
    }
    return path;
}

MovieDocument::MovieDocument() : clock_(steadySeconds) {}
// Defined here, where State is complete, as the unique_ptr needs for deleting it.
MovieDocument::~MovieDocument() = default;

// Everything is built in the local s, so a throw at any step frees what was made and leaves s_
// alone.
void MovieDocument::openFile(const std::string& given) {
    std::string path = localPathOf(given);
    if (path.empty()) throw MovieError(given, "not a local file");
    auto s = std::make_unique<State>();
    s->path = given;
    s->file = std::make_unique<FileSource>();
    // O_NONBLOCK keeps the open from hanging on a named pipe. The type is then checked on the open
    // descriptor, so it is checked on the very file that is read.
    s->file->fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (s->file->fd < 0) throw MovieError(given, std::strerror(errno));
    struct stat st;
    if (::fstat(s->file->fd, &st) != 0) throw MovieError(given, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw MovieError(given, "not a regular file");
    ::fcntl(s->file->fd, F_SETFL, ::fcntl(s->file->fd, F_GETFL) & ~O_NONBLOCK);

    av_log_set_level(AV_LOG_QUIET);
    constexpr int bufferSize = 1 << 16;
    // The library may free or replace this buffer, so it must come from av_malloc.
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(bufferSize));
    if (!buffer) throw MovieError(given, "out of memory");
    s->io = avio_alloc_context(buffer, bufferSize, 0, s->file.get(), &FileSource::read, nullptr, &FileSource::seek);
    if (!s->io) {
        // Without an AVIOContext nothing else owns the buffer yet.
        av_free(buffer);
        throw MovieError(given, "out of memory");
    }
    s->format = avformat_alloc_context();
    if (!s->format) throw MovieError(given, "out of memory");
    s->format->pb = s->io;
    s->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    s->deadline = std::make_unique<Deadline>();
    // One limit covers both the opening and the stream information, not each on its own.
    s->deadline->until = steadySeconds() + OpenTimeLimitMs / 1000.0;
    s->format->interrupt_callback = {&Deadline::check, s->deadline.get()};

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", MovieFormats, 0);
    av_dict_set(&options, "probesize", "5000000", 0);
    av_dict_set(&options, "analyzeduration", "5000000", 0);
    av_dict_set(&options, "max_streams", "64", 0);
    int r = avformat_open_input(&s->format, "", nullptr, &options);
    av_dict_free(&options);
    if (r < 0) {
        // avformat_open_input frees the context on failure.
        s->format = nullptr;
        throw MovieError(given, r == AVERROR_EXIT ? "opening took too long" : "not a movie (" + avError(r) + ")");
    }
    r = avformat_find_stream_info(s->format, nullptr);
    if (r < 0) throw MovieError(given, r == AVERROR_EXIT ? "reading the movie took too long" : "no stream information");
    // The stream information can come back without an error although it was cut short by the
    // limit.
    if (Deadline::check(s->deadline.get())) throw MovieError(given, "reading the movie took too long");
    // Decoding after this point has no time limit.
    s->deadline->until = 0;

    const AVCodec* decoder = nullptr;
    s->stream = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s->stream < 0 || !decoder) throw MovieError(given, "no video");
    AVStream* video = s->format->streams[s->stream];
    const AVCodecParameters* par = video->codecpar;
    if (!acceptableFrameSize(par->width, par->height))
        throw MovieError(given, "frames of " + std::to_string(par->width) + " x " + std::to_string(par->height) +
                                    " pixels are too large or empty");
    s->codec = avcodec_alloc_context3(decoder);
    if (!s->codec || avcodec_parameters_to_context(s->codec, par) < 0) throw MovieError(given, "no decoder");
    // One thread keeps the decoding on the calling thread.
    s->codec->thread_count = 1;
    if (avcodec_open2(s->codec, decoder, nullptr) < 0) throw MovieError(given, "no decoder");
    s->width = par->width;
    s->height = par->height;
    s->timeBase = av_q2d(video->time_base);
    if (!(s->timeBase > 0)) s->timeBase = 1.0 / 90000;
    AVRational fr = av_guess_frame_rate(s->format, video, nullptr);
    s->rate = fr.num > 0 && fr.den > 0 ? av_q2d(fr) : 25;
    s->rate = std::clamp(s->rate, 1.0, 240.0);
    if (s->format->duration != AV_NOPTS_VALUE && s->format->duration > 0)
        s->duration = double(s->format->duration) / AV_TIME_BASE;
    else if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
        s->duration = double(video->duration) * s->timeBase;
    s->packet = av_packet_alloc();
    s->pending = av_frame_alloc();
    s->shown = av_frame_alloc();
    if (!s->packet || !s->pending || !s->shown) throw MovieError(given, "out of memory");
    if (s->takeFramesUntil(0, true) == 0 || !s->convertShown()) throw MovieError(given, "no frame could be decoded");

    s->timer.setTimerType(Qt::PreciseTimer);
    // Two ticks per frame: 20 ms at 25 frames a second. At 240 the half frame would be 2 ms, so
    // the floor of 5 applies.
    s->timer.setInterval(std::max(5, int(1000 / s->rate / 2)));
    QObject::connect(&s->timer, &QTimer::timeout, [this] { advanceToClock(); });
    // The old State goes here with its timer, so a movie that was playing ends and the new one
    // starts out stopped.
    s_ = std::move(s);
    announce();
}

bool MovieDocument::isOpen() const { return s_ != nullptr; }

const std::string& MovieDocument::path() const {
    static const std::string none;
    return s_ ? s_->path : none;
}

Size MovieDocument::naturalSize() const { return s_ ? Size(float(s_->width), float(s_->height)) : Size(0, 0); }
double MovieDocument::rate() const { return s_ ? s_->rate : 0; }
double MovieDocument::duration() const { return s_ ? s_->duration : 0; }
double MovieDocument::position() const { return s_ ? s_->shownTime : 0; }

const QImage& MovieDocument::currentFrame() const {
    static const QImage none;
    return s_ ? s_->frame : none;
}

bool MovieDocument::setPosition(double seconds) {
    if (!s_) return false;
    seconds = std::max(0.0, seconds);
    std::int64_t ts = std::int64_t(seconds / s_->timeBase);
    AVStream* video = s_->format->streams[s_->stream];
    if (video->start_time != AV_NOPTS_VALUE) ts += video->start_time;
    // Lands on a key frame at or before the time, as decoding can only start there; failing that,
    // the movie's start is tried. takeFramesUntil then decodes forward to the time asked for.
    if (av_seek_frame(s_->format, s_->stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(s_->format, s_->stream, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return false;
    // The decoder and pending still hold frames of the old place. Flushing also lets a decoder
    // that had reached its end take packets again.
    avcodec_flush_buffers(s_->codec);
    s_->pendingValid = false;
    s_->flushed = false;
    s_->lastTime = -1;
    if (s_->takeFramesUntil(seconds, true) == 0) return false;
    // Playing goes on from the new place; with the old pair the next tick would run by the old
    // position.
    if (s_->playing) {
        s_->startClock = clock_();
        s_->startPosition = s_->shownTime;
    }
    if (!suspended_) s_->convertShown();
    announce();
    return true;
}

bool MovieDocument::stepForward() {
    if (!s_ || (!s_->pendingValid && !s_->decodeNext())) return false;
    // The limit is the waiting frame's own time, so it is taken and the one after it stays in
    // pending.
    s_->takeFramesUntil(s_->frameTime(s_->pending), true);
    if (!suspended_) s_->convertShown();
    announce();
    return true;
}

void MovieDocument::play() {
    if (!s_ || s_->playing) return;
    s_->playing = true;
    s_->startClock = clock_();
    s_->startPosition = s_->shownTime;
    s_->timer.start();
}

void MovieDocument::stop() {
    if (!s_) return;
    s_->playing = false;
    s_->timer.stop();
}

bool MovieDocument::isPlaying() const { return s_ && s_->playing; }

void MovieDocument::advanceToClock() {
    if (!s_ || !s_->playing) return;
    // Started at position 2.0 with the clock at 10.0, a tick at 10.5 aims for 2.5.
    double target = s_->startPosition + (clock_() - s_->startClock);
    int taken = s_->takeFramesUntil(target, false);
    // Of three frames taken in one tick only the last is shown, so two count as dropped.
    if (taken > 1) s_->dropped += taken - 1;
    if (!s_->pendingValid && !s_->decodeNext()) stop();  // the last frame is shown
    if (taken == 0) return;
    if (!suspended_) s_->convertShown();
    announce();
}

int MovieDocument::droppedFrames() const { return s_ ? s_->dropped : 0; }

void MovieDocument::setDrawingSuspended(bool flag) {
    if (suspended_ == flag) return;
    suspended_ = flag;
    // The frame may have changed many times while suspended without being converted, so the
    // current one is converted and announced once.
    if (!flag && s_) {
        s_->convertShown();
        announce();
    }
}

bool MovieDocument::isDrawingSuspended() const { return suspended_; }

void MovieDocument::setFrameHandler(std::function<void()> handler) { frameHandler_ = std::move(handler); }

void MovieDocument::setClockForTesting(std::function<double()> clock) { clock_ = clock ? std::move(clock) : steadySeconds; }

void MovieDocument::announce() {
    if (!suspended_ && frameHandler_) frameHandler_();
}

}  // namespace kit
