// Whole-file reading and writing, and removal, for every file the program keeps.
//
// readFile opens without blocking, refuses anything but a regular file (a FIFO, a
// device, a folder), caps the size and reports every failure as a FileError with the
// path and the reason. writeFileAtomically writes a temporary file beside the target,
// syncs it, renames it into place and syncs the folder; the target's permission mode
// is kept. removePath never follows a symbolic link: a link is removed itself.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/foundation/Archiver.h"

namespace kit {

// A file that cannot be read or written; what() names the path and the reason.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& path, const std::string& reason, int code = 0);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }
    int code() const { return code_; }  // the system error number, 0 when there is none

private:
    std::string path_, reason_;
    int code_;
};

// The folder part of a path ("." when it has none) and its last component.
std::string folderOf(const std::string& path);
std::string baseOf(const std::string& path);

// Files larger than this are refused by default.
constexpr std::size_t DefaultReadLimit = std::size_t(256) << 20;

// The whole regular file at the path (a link to one is followed). It is read into one
// buffer of the size the file has (plus the byte that tells it grew since); with a
// magic, the first bytes are checked before the rest is read, and a file that does not
// start with them is refused as "not <what>".
Bytes readFile(const std::string& path, std::size_t limit = DefaultReadLimit, std::string_view magic = {},
               std::string_view what = {});
// A file that must hold an archive (archiveMagic first).
Bytes readArchiveFile(const std::string& path, std::size_t limit = DefaultReadLimit);

// The permission mode a file replacing the one at the path takes: the mode of what is
// there (a regular file or folder), else the mode a new file gets under the umask.
mode_t modeForReplacing(const std::string& path, bool folder = false);

// Writes the bytes into a new temporary file in the folder, named after the given
// name, with the mode, synced to disk; answers its path.
std::string writeTemporaryFile(const std::string& folder, const std::string& name, const Bytes& data, mode_t mode);
// Renames a temporary file into place and syncs the folder; on failure the temporary
// file is removed and FileError raised.
void commitTemporaryFile(const std::string& temporary, const std::string& path);
// Both: the file at the path is replaced whole or not at all. A link at the path is
// followed, so the file it names is replaced and the link stays.
void writeFileAtomically(const std::string& path, const Bytes& data);

// Flushes a folder's entries (after a rename into it) to disk.
void syncFolder(const std::string& folder);

// Removes what lies at the path: a file or link is unlinked (a link's target is never
// touched), a folder is emptied and removed without following links inside it. With
// onlyOwned, entries of other users are left (with their folders). A path that is
// already gone counts as removed. FileError when something could not be removed.
void removePath(const std::string& path, bool onlyOwned = false);

// For tests: replaces rename(2) in the calls above (null restores it).
std::function<int(const char* from, const char* to)>& renameFunctionForTesting();
// rename(2), or the test's replacement.
int renameFile(const std::string& from, const std::string& to);
// For tests: replaces fsync(2) of the temporary file and of the folder (null restores it).
std::function<int(int fd)>& syncFunctionForTesting();
// fsync(2), or the test's replacement.
int syncFile(int fd);

}  // namespace kit
