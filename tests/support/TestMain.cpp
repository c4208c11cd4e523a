// Test entry: a headless Qt application and a private home for settings.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Settings and library folders of a test run never touch the user's own.
    // A death test's child process runs this program again: it keeps its parent's folder.
    const bool child = getenv("PELLUM_TEST_HOME") != nullptr;
    char tmpl[] = "/tmp/pellum-test-XXXXXX";
    const char* home = child ? nullptr : mkdtemp(tmpl);
    if (home) {
        setenv("PELLUM_TEST_HOME", home, 1);
        setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
        // Scratch files too: test programs running side by side never share them.
        const std::string scratch = std::string(home) + "/tmp/";
        std::filesystem::create_directories(scratch);
        setenv("TEST_TMPDIR", scratch.c_str(), 1);
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    if (home) {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    return rc;
}
