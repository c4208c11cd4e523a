// The opener of addresses and files: what opens at once, what asks first, and the
// argument vector it gives xdg-open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "platform/appkit/Alert.h"
#include "platform/appkit/Opener.h"

namespace kit {
namespace {

TEST(Opener, OpensAtOnceOrAsksFirst) {
    // The answers depend on what is on disk, so real entries are made: a directory with the
    // document extension, a plain text file, a script with its execute bits set and a desktop
    // entry.
    const std::string dir = ::testing::TempDir() + "opener";
    std::filesystem::create_directories(dir + "/Letter.pellum");
    std::ofstream(dir + "/notes.txt") << "notes";
    std::ofstream(dir + "/run.sh") << "#!/bin/sh\n";
    ::chmod((dir + "/run.sh").c_str(), 0755);
    std::ofstream(dir + "/app.desktop") << "[Desktop Entry]\n";
    struct Case {
        std::string target;
        bool asks;
        // A row with asks and opens both false is refused outright, with no question and an error
        // text.
        bool opens;  // with the user saying Cancel
    };
    const Case cases[] = {
        {"https://example.org/a?b=c", false, true},
        {"HTTP://example.org", false, true},
        {"mailto:someone@example.org", false, true},
        {dir + "/notes.txt", false, true},
        {dir + "/Letter.pellum", false, true},
        {dir + "/run.sh", true, false},
        {dir + "/app.desktop", true, false},
        {dir, true, false},
        {"file:///etc/passwd", true, false},
        {"javascript:alert(1)", true, false},
        {dir + "/missing.txt", false, false},
        {"-x", false, false},
        {"relative/path", false, false},
    };
    // Every target is tried with both answers, which also shows that the answer changes nothing
    // for targets that raise no question.
    for (bool confirm : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.target + (confirm ? " (confirmed)" : ""));
            int asked = 0;
            std::vector<std::vector<std::string>> runs;
            // The alternate button is the one that goes ahead and the default button cancels, so
            // the hook returns AlertDefaultReturn for a refusal.
            setAlertHook([&](const AlertRequest&) {
                ++asked;
                return confirm ? AlertAlternateReturn : AlertDefaultReturn;
            });
            // Stands in for the launch: it keeps the argument vector and reports success, so a
            // false result from openAddressOrFile comes from its own decision.
            setOpenerHook([&](const std::vector<std::string>& argv) {
                runs.push_back(argv);
                return true;
            });
            std::string error;
            const bool opened = openAddressOrFile(c.target, &error);
            // Both hooks capture locals of this iteration by reference. They are cleared before
            // the checks, since a failing ASSERT returns from the test and would leave them
            // pointing at dead variables.
            setAlertHook({});
            setOpenerHook({});
            // For run.sh, opens is false and asks is true, so the result follows confirm; for
            // missing.txt both are false and it stays false either way.
            const bool expected = c.opens || (c.asks && confirm);
            EXPECT_EQ(opened, expected) << error;
            EXPECT_EQ(asked, c.asks ? 1 : 0);
            if (expected) {
                ASSERT_EQ(runs.size(), 1u);
                // The target is one argument, passed on unchanged: the upper-case HTTP address
                // keeps its case and nothing is quoted for a shell.
                EXPECT_EQ(runs[0], (std::vector<std::string>{"xdg-open", c.target}));
            } else {
                EXPECT_TRUE(runs.empty());
                EXPECT_FALSE(error.empty());
            }
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kit
