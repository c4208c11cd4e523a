// The bounded whole-file reader, the atomic writer and removal that never follows links.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fcntl.h>
#include <cerrno>
#include <cstdint>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/FileAccess.h"

namespace {

class FileAccess : public ::testing::Test {
protected:
    std::string at(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    // Goes through the atomic writer under test, so a failed write reaches the caller as a
    // FileError.
    void put(const std::string& name, const std::string& text) {
        kit::writeFileAtomically(at(name), kit::Bytes(text.begin(), text.end()));
    }
    std::string text(const std::string& name) {
        kit::Bytes b = kit::readFile(at(name));
        return std::string(b.begin(), b.end());
    }
    // lstat looks at a link itself, not at its target. The mask removes the file type and keeps
    // the permission bits; 0 stands for a path that cannot be examined.
    static mode_t modeOf(const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // gtest makes a new fixture for each test, so each gets an empty folder of its own, removed
    // with the fixture.
    QTemporaryDir dir;
};

}  // namespace

TEST_F(FileAccess, ReadsRegularFilesAndRefusesEverythingElseWithAReason) {
    put("plain", "hello");
    EXPECT_EQ(text("plain"), "hello");
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(at("folder"))));
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {at("fifo"), "not a regular file"},  // opened without waiting for a writer
        {"/dev/zero", "not a regular file"},
        {at("folder"), "is a folder"},
        {at("missing"), "No such file"},
    };
    for (const auto& c : cases) {
        try {
            kit::readFile(c.path);
            // ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.path << " was read";
        } catch (const kit::FileError& e) {
            // The message has to name the path as well as the reason.
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST_F(FileAccess, SizeIsCappedAtTheLimit) {
    put("ten", "0123456789");
    // The limit is inclusive: ten bytes pass with 10 and fail with 9.
    EXPECT_EQ(kit::readFile(at("ten"), 10).size(), 10u);
    EXPECT_THROW(kit::readFile(at("ten"), 9), kit::FileError);
    put("empty", "");
    EXPECT_TRUE(kit::readFile(at("empty")).empty());
}

// The limit is checked from fstat before any buffer is made: a sparse file of a terabyte
// is too large, not more than memory holds.
TEST_F(FileAccess, AHugeFileIsRefusedBeforeItsBufferIsMade) {
    const std::string huge = at("huge");
    {
        int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // Extends the file without writing data. off_t(1) makes the shift 64 bits wide; shifting a
        // plain int by 40 would be undefined.
        ASSERT_EQ(::ftruncate(fd, off_t(1) << 40), 0);
        ::close(fd);
    }
    try {
        kit::readFile(huge);
        ADD_FAILURE() << "read";
    } catch (const kit::FileError& e) {
        // The code tells a refusal for size apart from a read that failed in some other way.
        EXPECT_EQ(e.code(), EFBIG) << e.what();
    }
}

// One buffer of the file's size and a byte: no doubling, no buffer of the limit's size.
TEST_F(FileAccess, AFileIsReadIntoABufferOfItsOwnSize) {
    // 4095 and 4096 lie on both sides of a common page size; 300000 takes in many pages.
    for (std::size_t n : {std::size_t(1), std::size_t(4095), std::size_t(4096), std::size_t(300000)}) {
        SCOPED_TRACE(n);
        kit::Bytes data(n);
        // The cast wraps at 256, so i = 37 gives 259 and is stored as 3. Changing bytes reveal
        // shifted or missing data that a constant fill would hide.
        for (std::size_t i = 0; i < n; ++i) data[i] = std::uint8_t(i * 7);
        kit::writeFileAtomically(at("sized"), data);
        kit::Bytes back = kit::readFile(at("sized"));
        EXPECT_EQ(back, data);
        // Capacity, not size, shows how much was reserved.
        EXPECT_LE(back.capacity(), n + 1);
        EXPECT_EQ(kit::readFile(at("sized"), n), data);  // exactly at the limit
    }
}

// With a magic, a file that does not start with it is refused from its first bytes.
TEST_F(FileAccess, AMagicIsCheckedFromTheFirstBytes) {
    const std::string magic(kit::archiveMagic());
    put("archive", magic + std::string(100000, 'x'));
    // The magic is part of what is returned, not stripped.
    EXPECT_EQ(kit::readArchiveFile(at("archive")).size(), magic.size() + 100000);
    struct Case {
        const char* name;
        // "short" is a true beginning of the magic, so a comparison over only the bytes present
        // would wrongly accept it.
        std::string text;
    } cases[] = {{"random", std::string(200000, 'r')}, {"short", magic.substr(0, 2)}, {"empty", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.name, c.text);
        try {
            kit::readArchiveFile(at(c.name));
            ADD_FAILURE() << "read";
        } catch (const kit::FileError& e) {
            EXPECT_NE(e.reason().find("not an archive"), std::string::npos) << e.what();
        }
    }
}

TEST_F(FileAccess, AtomicWriteKeepsTheModeFollowsALinkAndLeavesNoTemporaryFile) {
    put("doc", "one");
    // The writer replaces the file by a new one, so the mode has to be carried over to it on
    // purpose.
    ASSERT_EQ(::chmod(at("doc").c_str(), 0600), 0);
    put("doc", "two");
    EXPECT_EQ(text("doc"), "two");
    EXPECT_EQ(modeOf(at("doc")), 0600u);

    ASSERT_EQ(::symlink(at("doc").c_str(), at("link").c_str()), 0);
    // A rename onto the link's own path would replace the link by a regular file; the writer has
    // to find the target and replace that.
    put("link", "three");
    EXPECT_TRUE(S_ISLNK([&] { struct stat st; ::lstat(at("link").c_str(), &st); return st.st_mode; }()));
    EXPECT_EQ(text("doc"), "three");
    // Hidden entries are listed too, so a leftover temporary file would show even with a leading
    // dot in its name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              (QStringList{"doc", "link"}));
}

TEST_F(FileAccess, FailedRenameKeepsThePreviousFile) {
    put("doc", "kept");
    // The hook stays in place until it is set back to nullptr. The check that follows is an
    // EXPECT, so a failure there does not skip the reset.
    kit::renameFunctionForTesting() = [](const char*, const char*) {
        errno = EXDEV;
        return -1;
    };
    EXPECT_THROW(put("doc", "lost"), kit::FileError);
    kit::renameFunctionForTesting() = nullptr;
    EXPECT_EQ(text("doc"), "kept");
    // The temporary file must be gone as well, though it never reached its final name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"doc"});
}

// The new file's bytes are on disk before it takes the old one's place, and the folder
// after; a failed sync keeps the previous file.
TEST_F(FileAccess, TheTemporaryFileIsSyncedBeforeTheRenameAndTheFolderAfter) {
    put("doc", "kept");
    std::vector<std::string> steps;
    // Only a descriptor arrives here, so fstat tells whether it is the file or the folder.
    auto what = [](int fd) {
        struct stat st;
        return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? std::string("sync folder") : std::string("sync file");
    };
    // Records the step and then does the real fsync, so the write runs its full course. Both hooks
    // refer to locals of this test and must be cleared before it ends.
    kit::syncFunctionForTesting() = [&](int fd) {
        steps.push_back(what(fd));
        return ::fsync(fd);
    };
    kit::renameFunctionForTesting() = [&](const char* from, const char* to) {
        steps.push_back("rename");
        return ::rename(from, to);
    };
    put("doc", "new");
    // Before the rename, so a crash cannot leave the name on unwritten data; the folder after it,
    // because the rename is a change to the folder.
    EXPECT_EQ(steps, (std::vector<std::string>{"sync file", "rename", "sync folder"}));
    // Fails from the first sync on, which is that of the temporary file, so the rename is never
    // reached and "new" stays.
    kit::syncFunctionForTesting() = [](int) {
        errno = EIO;
        return -1;
    };
    EXPECT_THROW(put("doc", "lost"), kit::FileError);
    kit::syncFunctionForTesting() = nullptr;
    kit::renameFunctionForTesting() = nullptr;
    EXPECT_EQ(text("doc"), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"doc"});
}

TEST_F(FileAccess, RemovalNeverFollowsLinks) {
    // Someone else's folder, reached through links at the top and inside ours.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(at("theirs/inner"))));
    put("theirs/precious", "keep");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(at("ours/sub"))));
    put("ours/sub/file", "x");
    // A recursive removal of ours meets this link on its way down; it has to unlink it and not
    // descend.
    ASSERT_EQ(::symlink(at("theirs").c_str(), at("ours/sub/to-theirs").c_str()), 0);
    ASSERT_EQ(::symlink(at("theirs").c_str(), at("top-link").c_str()), 0);

    // Only the link goes, though the path leads to a folder.
    kit::removePath(at("top-link"));
    kit::removePath(at("ours"));
    // A path that does not exist is no error.
    kit::removePath(at("never-there"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"theirs"});
    // The listing shows only that the folder is there; its contents are checked separately.
    EXPECT_EQ(text("theirs/precious"), "keep");
    EXPECT_TRUE(QDir(QString::fromStdString(at("theirs/inner"))).exists());
}

TEST_F(FileAccess, RemovalReportsWhatItCouldNotRemove) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(at("locked/inner"))));
    put("locked/inner/file", "x");
    // Without write permission on the folder its entries cannot be unlinked, though they can still
    // be listed and read. The mode is restored afterwards so that the temporary folder can be
    // cleaned up.
    ASSERT_EQ(::chmod(at("locked/inner").c_str(), 0500), 0);
    // An EXPECT, so that the mode is restored even if nothing was thrown.
    EXPECT_THROW(kit::removePath(at("locked")), kit::FileError);
    ::chmod(at("locked/inner").c_str(), 0700);
    EXPECT_EQ(text("locked/inner/file"), "x");
}
