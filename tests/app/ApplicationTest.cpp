// The application object's state, folders and quitting, and the document's names.
#include <gtest/gtest.h>
#include <QProcess>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "model/DateFunctions.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Alert.h"

namespace pellum {
namespace {

struct AppFixture : testing::Test {
    void SetUp() override {
        DefaultsTB::sharedInstance();
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
    }
    void TearDown() override { kit::setAlertHook(nullptr); }
    kit::Ref<AppVellix> app;
};

TEST_F(AppFixture, UnitsConversion) {
    TBWriteDefaultIntValue("RulerUnits", 1);
    EXPECT_EQ(convertToPoints(1), 28);
    EXPECT_FLOAT_EQ(fconvertToPoints(1), 28.346457f);
    TBWriteDefaultIntValue("RulerUnits", 7);
    EXPECT_FLOAT_EQ(AppTamberDesign::conversion(), 72);
    TBWriteDefaultIntValue("RulerUnits", 0);
}

TEST_F(AppFixture, UnixErrorMessages) {
    EXPECT_EQ(AppTamberDesign::unixError(3), "Unknown error");
    EXPECT_EQ(AppTamberDesign::unixError(ENOSPC), "No space on disk left. Empty trash.");
}

TEST_F(AppFixture, CursorsComeFromTheirPicturesWithTheirHotSpots) {
    QCursor cross = AppTamberDesign::crossCursor(), pencil = AppTamberDesign::pencilCursor();
    ASSERT_FALSE(cross.pixmap().isNull());
    ASSERT_FALSE(pencil.pixmap().isNull());
    EXPECT_EQ(cross.pixmap().size(), QSize(16, 16));
    EXPECT_EQ(cross.hotSpot(), QPoint(7, 7));
    EXPECT_EQ(pencil.hotSpot(), QPoint(0, 15));
}

TEST_F(AppFixture, TemporaryFolderIsPrivateAndRemovedAtQuit) {
    std::string dir = AppVellix::shared()->temporaryDirectory();
    std::filesystem::path p(dir);
    EXPECT_NE(p.filename().string().find("-" + std::to_string(today())), std::string::npos);
    struct stat st;
    ASSERT_EQ(::lstat(p.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // A link inside points elsewhere: the quit removes the link, not what it names.
    std::string outside = p.parent_path().parent_path().string() + "/h10-keep-" + std::to_string(::getpid());
    std::ofstream(outside) << "keep";
    std::filesystem::create_symlink(outside, p / "link");
    // And links to a folder, beside the folder and inside a folder of ours.
    const std::string outsideFolder = outside + "-folder";
    std::filesystem::create_directories(outsideFolder + "/inner");
    std::ofstream(outsideFolder + "/inner/file") << "keep";
    std::filesystem::create_symlink(outsideFolder, p / "folder-link");
    std::filesystem::create_directories(p / "ours");
    std::filesystem::create_directory_symlink(outsideFolder, p / "ours" / "folder-link");
    EXPECT_TRUE(AppVellix::shared()->cleanUpWorld());
    EXPECT_FALSE(std::filesystem::exists(p.parent_path()));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(outsideFolder + "/inner/file"));
    std::filesystem::remove(outside);
    std::filesystem::remove_all(outsideFolder);
}

// Without a private folder the program has no temporary folder: the shared one is
// never used in its place.
TEST_F(AppFixture, NoPrivateTemporaryFolderMeansNone) {
    AppTamberDesign::removeTemporaryDirectory();
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    const std::string file = std::filesystem::temp_directory_path().string() + "/h13-not-a-folder-" +
                             std::to_string(::getpid());
    std::ofstream(file) << "x";
    for (const std::string& tmp : {file, std::string("/no/such/folder")}) {
        ::setenv("TMPDIR", tmp.c_str(), 1);
        EXPECT_EQ(AppVellix::shared()->temporaryDirectory(), "") << tmp;
        AppTamberDesign::removeTemporaryDirectory();
    }
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    std::filesystem::remove(file);
    // Made again once the folder can be made.
    EXPECT_NE(AppVellix::shared()->temporaryDirectory(), "");
    AppTamberDesign::removeTemporaryDirectory();
}

TEST_F(AppFixture, LibraryFolderIgnoresAFileAsSavePath) {
    std::string file = std::filesystem::temp_directory_path().string() + "/h10-file-" + std::to_string(::getpid());
    std::ofstream(file) << "x";
    std::string saved = TBGetDefaultStringValue("DefaultSavePath");
    TBWriteDefaultStringValue("DefaultSavePath", file);
    EXPECT_NE(AppTamberDesign::libraryDirectory(), file);
    TBWriteDefaultStringValue("DefaultSavePath", saved);
    std::filesystem::remove(file);
}

TEST_F(AppFixture, UntitledDocumentsAreNumberedAndQuitReviewStopsAtRefusal) {
    DocumentTamberDesign::resetUntitledCounter();
    auto a = DocumentVellix::newDocument();
    auto b = DocumentVellix::newDocument();
    EXPECT_EQ(a->name(), "Untitled_1.pellum");
    EXPECT_EQ(b->name(), "Untitled_2.pellum");
    // The title is the file's name; the window stands for the whole path.
    EXPECT_EQ(a->window()->title(), "Untitled_1.pellum");
    EXPECT_EQ(a->window()->representedFilename(), a->filename());
    // Both edited and not empty.
    for (auto* d : {a.get(), b.get()}) {
        auto g = kit::make<Graphic>();
        g->setBounds({10, 10, 10, 10});
        d->canvas()->insertGraphic(g.get());
        d->dirtyDocument();
        EXPECT_TRUE(d->isDocumentEdited());
    }
    // Review: the first asked (the last window) is not saved ("Don't Save"), the second
    // is cancelled: the quit stops, the first is closed.
    int asked = 0;
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        if (r.title == "Quit") return int(kit::AlertDefaultReturn);
        ++asked;
        return asked == 1 ? int(kit::AlertAlternateReturn) : int(kit::AlertOtherReturn);
    });
    EXPECT_FALSE(AppVellix::shared()->cleanUpWorld());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(b->isClosed());
    EXPECT_FALSE(a->isClosed());
    // Quit Anyway leaves the document unsaved.
    kit::setAlertHook([](const kit::AlertRequest&) { return int(kit::AlertAlternateReturn); });
    EXPECT_TRUE(AppVellix::shared()->cleanUpWorld());
    EXPECT_TRUE(a->isDirty());
    a->closeWindowNow();
}

}  // namespace
}  // namespace pellum

namespace pellum {
namespace {

// The program opens each menu of its windows and the font panel, and quits: it ends
// normally, status 0.
TEST(Quitting, AfterEveryMenuAndTheFontPanelWereOpenedTheProgramEndsWithStatusZero) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QString(PELLUM_BINARY_DIR) + "/tests/quit_probe", {});
    ASSERT_TRUE(probe.waitForStarted(10000));
    ASSERT_TRUE(probe.waitForFinished(60000));
    const std::string output = probe.readAll().toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(probe.exitCode(), 0) << output;
    EXPECT_EQ(output.find("Caught signal"), std::string::npos) << output;
}

}  // namespace
}  // namespace pellum
