/*
 * Holds what picture readers share: the size limit, a bounded file reader, and the archiving of a
 * representation's size. The reader checks the opened descriptor rather than the path, so the
 * checks and the reading concern the same file.
 */
#include "platform/graphics/ImageRep.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

KIT_DEFINE_ABSTRACT_CLASS(ImageRep, Object, 0)

bool isAcceptableImageSize(std::uint64_t w, std::uint64_t h) {
    // The sides are tested first, so the product is at most 32768 x 32768 = 2^30 and cannot
    // overflow.
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

std::optional<Bytes> readImageFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Bytes> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the regular-file
    // check.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(std::string("cannot open the file: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    if (std::uint64_t(st.st_size) > kMaxImageFileBytes) {
        ::close(fd);
        return fail("the file is too large");
    }
    Bytes data(std::size_t(st.st_size));
    std::size_t got = 0;
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    // A file that shrinks or fails midway yields the bytes read so far, not an error.
    data.resize(got);
    return data;
}

void ImageRep::encodeWithCoder(Archiver& coder) const { coder.encodeSize(size_); }

void ImageRep::initWithCoder(Unarchiver& coder) {
    size_ = coder.decodeSize();
    // Negated so that NaN is refused as well.
    if (!(size_.width >= 0) || !(size_.height >= 0) || size_.width > 1e6f || size_.height > 1e6f)
        coder.fail("impossible picture size");
}

}  // namespace kit
