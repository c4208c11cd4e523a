/*
 * Reads whole files under a size limit, replaces files through a synced temporary and a rename,
 * and deletes trees through folder descriptors. A write passes from writeTemporaryFile to
 * commitTemporaryFile; this order keeps the old contents at the path until the new bytes are
 * flushed. Removal alternates between removeAt and removeEntries, which hand one Failure along so
 * that the first error is kept while the rest goes on. Renames and syncs pass through two function
 * objects shared by the whole process, which tests can replace.
 */
#include "platform/foundation/FileAccess.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kit {

std::string folderOf(const std::string& path) {
    // "a" gives ".", "/a" gives "/" and "/x/a" gives "/x", so the result can be opened as a folder
    // in all three cases.
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A path ending in a slash gives an empty name; removePath refuses that.
std::string baseOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

[[noreturn]] void fail(const std::string& path, int code) { throw FileError(path, std::strerror(code), code); }

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

mode_t currentUmask() {
    // Read without changing it (umask(2) would, for every thread).
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                std::fclose(f);
                // The value is printed in octal, hence base 8; the mask keeps the nine permission
                // bits.
                return static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8) & 0777);
            }
        }
        std::fclose(f);
    }
    // The customary umask, used when the status file cannot be read or has no such line.
    return 022;
}

// The first thing that could not be removed; removal goes on with the rest.
struct Failure {
    std::string path;
    int code = 0;
    void note(const std::string& p, int e) {
        if (!code) {
            path = p;
            // A zero code would read as "no failure", so it is stored as EIO.
            code = e ? e : EIO;
        }
    }
};

void removeEntries(int dirFd, const std::string& path, bool onlyOwned, uid_t uid, Failure& failure);

// Works relative to the open parent folder, so renaming a folder higher up cannot redirect the
// removal. An entry that vanishes between two steps counts as removed, which is why ENOENT is
// passed over throughout.
void removeAt(int parentFd, const char* name, const std::string& path, bool onlyOwned, uid_t uid, Failure& failure) {
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) failure.note(path, errno);
        return;
    }
    if (onlyOwned && st.st_uid != uid) return;
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(parentFd, name, 0) != 0 && errno != ENOENT) failure.note(path, errno);
        return;
    }
    // O_NOFOLLOW: a folder swapped for a link meanwhile is not entered.
    int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) failure.note(path, errno);
        return;
    }
    // The folder has to be emptied first, because AT_REMOVEDIR takes an empty one; removeEntries
    // also closes fd.
    removeEntries(fd, path, onlyOwned, uid, failure);
    if (::unlinkat(parentFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT) failure.note(path, errno);
}

// Removes the entries of the open folder; takes the descriptor.
void removeEntries(int dirFd, const std::string& path, bool onlyOwned, uid_t uid, Failure& failure) {
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        failure.note(path, errno);
        ::close(dirFd);
        return;
    }
    // The names are collected before anything is removed, since deleting entries while readdir
    // runs may affect what it returns.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    for (const auto& n : names) removeAt(::dirfd(dir), n.c_str(), path + "/" + n, onlyOwned, uid, failure);
    ::closedir(dir);
}

}  // namespace

FileError::FileError(const std::string& path, const std::string& reason, int code)
    : std::runtime_error(path + ": " + reason), path_(path), reason_(reason), code_(code) {}

std::function<int(const char*, const char*)>& renameFunctionForTesting() {
    // A function-local static is built on first use, so it is ready even for calls made during
    // static initialization.
    static std::function<int(const char*, const char*)> f;
    return f;
}

std::function<int(int fd)>& syncFunctionForTesting() {
    static std::function<int(int)> f;
    return f;
}

int syncFile(int fd) {
    if (auto& f = syncFunctionForTesting()) return f(fd);
    return ::fsync(fd);
}

int renameFile(const std::string& from, const std::string& to) {
    if (auto& f = renameFunctionForTesting()) return f(from.c_str(), to.c_str());
    return ::rename(from.c_str(), to.c_str());
}

Bytes readFile(const std::string& path, std::size_t limit, std::string_view magic, std::string_view what) {
    // Without blocking: opening a FIFO for reading would wait for a writer.
    Descriptor d(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (d.fd < 0) fail(path, errno);
    // The checks use the open descriptor rather than the path, so they describe the very file that
    // is read below.
    struct stat st;
    if (::fstat(d.fd, &st) != 0) fail(path, errno);
    if (S_ISDIR(st.st_mode)) throw FileError(path, "is a folder, not a file", EISDIR);
    if (!S_ISREG(st.st_mode)) throw FileError(path, "is not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > limit)
        throw FileError(path, "is too large (" + std::to_string(st.st_size) + " bytes, at most " +
                                  std::to_string(limit) + ")", EFBIG);
    // O_NONBLOCK served the open alone; the reads that follow expect ordinary blocking behaviour.
    int flags = ::fcntl(d.fd, F_GETFL);
    if (flags >= 0) ::fcntl(d.fd, F_SETFL, flags & ~O_NONBLOCK);
    const auto tooLarge = [&] { return FileError(path, "is too large (at most " + std::to_string(limit) + " bytes)", EFBIG); };
    // Reads into data from have until the buffer is full or the file ends.
    auto readInto = [&](Bytes& data, std::size_t& have, std::size_t upTo) {
        // One read may return fewer bytes than asked for, or be interrupted by a signal, so the
        // loop goes on until upTo or the end of the file. False means that the end was reached.
        while (have < upTo) {
            ssize_t n = ::read(d.fd, data.data() + have, upTo - have);
            if (n < 0) {
                if (errno == EINTR) continue;
                fail(path, errno);
            }
            if (n == 0) return false;
            have += static_cast<std::size_t>(n);
        }
        return true;
    };
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    Bytes data;
    std::size_t have = 0;
    try {
        if (!magic.empty()) {
            // The magic first, in a buffer of its own size: a foreign file costs no more.
            data.resize(magic.size());
            // The bytes stay in data and have counts them, so the later reads continue behind the
            // magic instead of starting again.
            readInto(data, have, magic.size());
            if (have < magic.size() || std::memcmp(data.data(), magic.data(), magic.size()) != 0)
                throw FileError(path, "is not " + std::string(what.empty() ? "of the expected kind" : what));
        }
        // One byte more than fstat gave tells whether the file grew since.
        data.resize(std::max(size, have) + (size < limit ? 1 : 0));
        // For a file of 100 bytes under a larger limit the buffer is 101: reading 100 leaves it
        // unfilled and the work is done. A full buffer means there may be more.
        bool more = readInto(data, have, data.size());
        while (more) {
            // The file grew while it was read: on within the limit.
            if (have > limit) throw tooLarge();
            // The buffer doubles, from at least 4096 bytes, but stops at one byte over the limit.
            // That extra byte is how an oversized file shows itself; SIZE_MAX is excluded because
            // adding one would wrap to 0.
            data.resize(std::min(limit < SIZE_MAX ? limit + 1 : limit, std::max<std::size_t>(data.size() * 2, 4096)));
            more = readInto(data, have, data.size());
        }
        if (have > limit) throw tooLarge();
        // Cuts off the spare room, so the size of the result is the number of bytes read.
        data.resize(have);
    } catch (const std::bad_alloc&) {
        throw FileError(path, "is too large for the memory available", ENOMEM);
    }
    return data;
}

Bytes readArchiveFile(const std::string& path, std::size_t limit) {
    return readFile(path, limit, archiveMagic(), "an archive (bad magic)");
}

mode_t modeForReplacing(const std::string& path, bool folder) {
    struct stat st;
    // stat follows links, so a link to a regular file gives the mode of that file.
    if (::stat(path.c_str(), &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)))
        return st.st_mode & 07777;
    // With a umask of 022 a new file gets 0644 and a new folder 0755.
    return (folder ? 0777 : 0666) & ~currentUmask();
}

std::string writeTemporaryFile(const std::string& folder, const std::string& name, const Bytes& data, mode_t mode) {
    // Lies in the target's folder because rename cannot cross file systems. For "/x" and "a" the
    // template is "/x/.a.saving-XXXXXX", and mkostemp fills in the last six characters in place,
    // hence the writable buffer.
    std::string tmpl = folder + "/." + name + ".saving-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    Descriptor d(::mkostemp(buf.data(), O_CLOEXEC));
    if (d.fd < 0) fail(folder, errno);
    const std::string tmp(buf.data());
    // Does not return: it deletes the unfinished file and throws. The error number is passed by
    // value, so the unlink cannot overwrite it.
    auto discard = [&](int e) {
        ::unlink(tmp.c_str());
        fail(tmp, e ? e : EIO);
    };
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(d.fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        // A write that makes no progress is reported as a full disk, since repeating it could loop
        // forever.
        if (n <= 0) discard(n < 0 ? errno : ENOSPC);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // mkostemp creates the file with mode 0600, and fchmod sets the wanted one without applying
    // the umask. Syncing before the rename keeps a crash from leaving the final name on unwritten
    // data.
    if (::fchmod(d.fd, mode) != 0 || syncFile(d.fd) != 0) discard(errno);
    const int fd = d.fd;
    // Ownership leaves the guard first, so the descriptor is not closed twice; closing by hand
    // lets a late write error be seen.
    d.fd = -1;
    if (::close(fd) != 0) discard(errno);
    return tmp;
}

void syncFolder(const std::string& folder) {
    // Failures are ignored here: the rename has already taken place, and commitTemporaryFile does
    // not report it as failed.
    Descriptor d(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd >= 0) syncFile(d.fd);
}

void commitTemporaryFile(const std::string& temporary, const std::string& path) {
    if (renameFile(temporary, path) != 0) {
        // errno is saved before the unlink, which may change it.
        int e = errno ? errno : EIO;
        ::unlink(temporary.c_str());
        fail(path, e);
    }
    syncFolder(folderOf(path));
}

void writeFileAtomically(const std::string& given, const Bytes& data) {
    std::string path = given;
    struct stat st;
    // Resolving the link first puts the temporary file beside the real file, and the rename then
    // replaces that file instead of the link.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) path = resolved;
    }
    const std::string tmp = writeTemporaryFile(folderOf(path), baseOf(path), data, modeForReplacing(path));
    commitTemporaryFile(tmp, path);
}

void removePath(const std::string& path, bool onlyOwned) {
    if (path.empty()) return;
    const std::string folder = folderOf(path), name = baseOf(path);
    // Refuses paths such as "/", "a/" and "a/..", whose last part names no entry that could be
    // removed from its parent.
    if (name.empty() || name == "." || name == "..") throw FileError(path, "cannot be removed", EINVAL);
    Descriptor parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.fd < 0) {
        // Without the parent folder the entry cannot exist either, so it counts as already
        // removed.
        if (errno == ENOENT) return;
        fail(path, errno);
    }
    Failure failure;
    removeAt(parent.fd, name.c_str(), path, onlyOwned, ::getuid(), failure);
    if (failure.code) fail(failure.path, failure.code);
}

}  // namespace kit
