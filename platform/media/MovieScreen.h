// MovieScreen: the movie of one graphic on a page, its file, resize mode (0 to 3), bezel
// and border, and its frame. Archived as path, mode, flags and frame; the movie opens
// again when the screen is next loaded.
#pragma once

#include <string>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Geometry.h"
#include "platform/media/MovieDocument.h"

namespace kit {

class MovieScreen : public Object, public Coding {
    KIT_CLASS(MovieScreen)
public:
    MovieScreen() = default;
    explicit MovieScreen(const Rect& frame) : frame_(frame) {}

    // Opens the file into a new movie; on failure MovieError and the screen keeps the
    // movie and file it had.
    void setMovieFile(const std::string& path);
    const std::string& movieFile() const { return file_; }
    // The open movie; null until a file has loaded.
    MovieDocument* movieDocument() const { return movie_.get(); }
    // The natural size of the movie; 0 x 0 without one.
    Size naturalSize() const { return movie_ ? movie_->naturalSize() : Size(); }

    int resizeMode() const { return mode_; }
    void setResizeMode(int mode) { mode_ = mode < 0 || mode > 3 ? 1 : mode; }
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool flag) { bezeled_ = flag; }
    bool isBordered() const { return bordered_; }
    void setBordered(bool flag) { bordered_ = flag; }
    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& r) { frame_ = r; }

    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

private:
    Ref<MovieDocument> movie_;
    std::string file_;
    int mode_ = 1;
    bool bezeled_ = false, bordered_ = false;
    Rect frame_;
};

}  // namespace kit
