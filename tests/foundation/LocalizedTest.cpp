/*
 * Checks the reading of string tables and the lookup of localized text. Parsing tests install a
 * message handler that gathers Qt log lines in one shared vector, so good input can be held to
 * silence and damaged input to a line that names its source. Lookup tests then expect the key
 * itself wherever a table or entry is missing. The last tests read the shipped tables and check
 * how resource paths are joined.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Localized.h"
#include "platform/foundation/Resources.h"

namespace {

// Qt's handler is a plain function pointer that carries no state of its own, so its lines gather
// here, shared by the whole file.
std::vector<std::string> logged;

void collect(QtMsgType, const QMessageLogContext&, const QString& msg) {
    logged.push_back(msg.toStdString());
}

// Collects the log lines written while it lives.
struct LogCapture {
    QtMessageHandler previous;
    LogCapture() {
        // Each capture starts from nothing, which lets the loops below judge one case without the
        // lines of the one before.
        logged.clear();
        previous = qInstallMessageHandler(collect);
    }
    // Runs also when an ASSERT leaves the test early, so collect does not stay installed for later
    // tests.
    ~LogCapture() { qInstallMessageHandler(previous); }
};

TEST(StringTable, ReadsEntriesEscapesAndComments) {
    LogCapture log;
    kit::StringTable t = kit::parseStringTable(
        "\xEF\xBB\xBF/* header\n   over two lines */\n"
        "\"Open\" = \"Ouvrir\";\n"
        "// a line comment \"x\" = \"y\";\n"
        "\"Say \\\"hi\\\"\" = \"back\\\\slash\\nnew line\";  // trailing\n"
        "  \"Spaced\"   =   \"out\"  ;\n"
        "\"Empty\" = \"\";\n"
        "\"A\" = \"1\"; \"B\" = \"2\";\n"
        "\"Open\" = \"Ouvrir encore\";\n",
        "test");
    EXPECT_TRUE(logged.empty());
    // "Open" is given twice but counts once, which leaves Open, Say "hi", Spaced, Empty, A and B.
    EXPECT_EQ(t.size(), 6u);
    EXPECT_EQ(t["Open"], "Ouvrir encore");  // a later entry replaces an earlier one
    // C++ takes off one layer of escapes first. The parser then sees two backslashes and a
    // backslash with n, and gives one backslash and a real line break.
    EXPECT_EQ(t["Say \"hi\""], "back\\slash\nnew line");
    EXPECT_EQ(t["Spaced"], "out");
    EXPECT_EQ(t["Empty"], "");
    EXPECT_EQ(t["A"], "1");
    EXPECT_EQ(t["B"], "2");
    EXPECT_EQ(t.count("x"), 0u);
}

TEST(StringTable, SkipsDamagedLinesAndKeepsTheRest) {
    struct Case {
        const char* damaged;
    } cases[] = {
        {"\"unterminated = \"value\";"},
        {"\"no equals\" \"value\";"},
        {"\"no semicolon\" = \"value\""},
        {"bare = \"value\";"},
        {"\"key\" = value;"},
        {"\"escape at end\\"},
        {"\xff\xfe garbage"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        std::string text =
            std::string("\"before\" = \"1\";\n") + c.damaged + "\n\"after\" = \"2\";\n";
        kit::StringTable t = kit::parseStringTable(text, "broken.strings");
        EXPECT_EQ(t.size(), 2u) << c.damaged;
        EXPECT_EQ(t["before"], "1") << c.damaged;
        EXPECT_EQ(t["after"], "2") << c.damaged;
        // An ASSERT, because the next line reads logged[0].
        ASSERT_EQ(logged.size(), 1u) << c.damaged;
        EXPECT_NE(logged[0].find("broken.strings:2"), std::string::npos) << logged[0];
    }
}

TEST(StringTable, UnterminatedCommentKeepsEarlierEntries) {
    LogCapture log;
    // The comment swallows everything to the end of the text, so "b" is no entry, and one line is
    // logged.
    kit::StringTable t = kit::parseStringTable("\"a\" = \"1\";\n/* never closed\n\"b\" = \"2\";\n");
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(t["a"], "1");
    EXPECT_EQ(logged.size(), 1u);
}

TEST(StringTable, MissingFileIsAnEmptyTable) {
    EXPECT_TRUE(kit::loadStringTable("/nonexistent/folder/x.strings").empty());
}

TEST(Localized, AnswersTheKeyWhenTableOrEntryIsMissing) {
    EXPECT_EQ(kit::localized("NoSuchTable", "Hello"), "Hello");
    EXPECT_EQ(kit::localized("tamberLib", "No such entry here"), "No such entry here");
    EXPECT_EQ(kit::localized("../strings/tamberLib", "January"), "January");
    EXPECT_EQ(kit::localized("", "x"), "x");
    EXPECT_EQ(kit::localized("tamberLib", "January"), "January");
    // The placeholder comes back as it stands; filling it in is left to the caller.
    EXPECT_EQ(kit::localized("Operations", "Undo %@"), "Undo %@");
}

TEST(Localized, ShippedTablesParseCleanly) {
    const std::string folder = kit::resourcePath("strings");
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    for (const char* name :
         {"tamberLib", "tamberLibOperations", "Operations", "Pellum", "FindPanel"}) {
        std::string path = folder + "/" + name + ".strings";
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        LogCapture log;
        kit::loadStringTable(path);
        EXPECT_TRUE(logged.empty()) << path << ": " << (logged.empty() ? "" : logged[0]);
    }
    // A lower bound, so that adding entries does not break the test.
    EXPECT_GE(kit::loadStringTable(folder + "/tamberLib.strings").size(), 43u);
}

TEST(Resources, FallsBackToTheSourceTreeAndJoins) {
    // Test programs are not installed, so the source tree's folder serves.
    EXPECT_EQ(std::filesystem::path(kit::resourcePath()),
              (std::filesystem::path(PELLUM_SOURCE_DIR) / "resources").lexically_normal());
    EXPECT_EQ(kit::resourcePath("strings/x.strings"), kit::resourcePath() + "/strings/x.strings");
    // A leading slash still joins below the folder, whereas the / operator of std::filesystem
    // would take "/strings" as absolute and drop the folder.
    EXPECT_EQ(kit::resourcePath("/strings"), kit::resourcePath() + "/strings");
    EXPECT_EQ(kit::resourcePath(""), kit::resourcePath());
}

}  // namespace
