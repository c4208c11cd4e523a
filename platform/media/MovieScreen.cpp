/*
 * Opens a screen's movie and archives its settings; the archive holds only the path, and after
 * decoding the movie stays closed until setMovieFile is called.
 */
#include "platform/media/MovieScreen.h"

namespace kit {

KIT_DEFINE_ARCHIVABLE_CLASS(MovieScreen, Object, 1)

void MovieScreen::setMovieFile(const std::string& path) {
    auto movie = make<MovieDocument>();
    // Throws before either member changes.
    movie->openFile(path);
    movie_ = movie;
    file_ = path;
}

void MovieScreen::encodeWithCoder(Archiver& coder) const {
    coder.encode("*icc", file_, mode_, char(bezeled_), char(bordered_));
    coder.encodeRect(frame_);
}

void MovieScreen::initWithCoder(Unarchiver& coder) {
    char bezel = 0, border = 0;
    int mode = 1;
    coder.decode("*icc", &file_, &mode, &bezel, &border);
    // The setter turns a stored mode outside 0 to 3 into 1.
    setResizeMode(mode);
    bezeled_ = bezel != 0;
    bordered_ = border != 0;
    frame_ = coder.decodeRect();
}

}  // namespace kit
