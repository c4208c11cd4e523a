/*
 * Checks a store of settings that keeps the user's values in a file and falls back on registered
 * ones held in memory. Each fixture test works in a temporary folder of its own. Values are
 * written through one object and read back through a second, which has only the file to go by.
 * Other tests put a damaged, blocked or unreadable file in the way and look at the error output,
 * at the files left behind and at the values still served.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/foundation/UserDefaults.h"

namespace fs = std::filesystem;
using kit::UserDefaults;

namespace {

// Gives each test a fresh folder and removes it afterwards, so no stored value passes from one
// test to the next.
class UserDefaultsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "pellum-defaults-XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw when something cannot be removed.
        fs::remove_all(dir, ec);
    }
    void writeFile(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement, and
        // the text is there for the next reader. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir;
};

TEST_F(UserDefaultsTest, TypedReadsConvertRegisteredStrings) {
    // Numbers are read from the start of the text, so "6." gives 6 and "abc" gives 0. A yes in any
    // of these spellings is true but still counts as 0. For other text the boolean follows the
    // whole number: "-3" is true, while "0.5" has the integer 0 and is false.
    struct Case {
        const char* text;
        bool b;
        long long i;
        double d;
    } cases[] = {
        {"yes", true, 0, 0},    {"YES", true, 0, 0},    {"Yes", true, 0, 0},  {"no", false, 0, 0},
        {"NO", false, 0, 0},    {"1", true, 1, 1},      {"0", false, 0, 0},   {"6.", true, 6, 6},
        {"1.0", true, 1, 1.0},  {"10.0", true, 10, 10}, {"75", true, 75, 75}, {"-3", true, -3, -3},
        {"0.5", false, 0, 0.5}, {"", false, 0, 0},      {"abc", false, 0, 0}, {" 12", true, 12, 12},
        {"+4", true, 4, 4},
    };
    UserDefaults u(dir);
    UserDefaults::Table table;
    // The prefix gives the empty text a key that is not empty, "k_".
    for (const Case& c : cases) table.emplace_back(std::string("k_") + c.text, std::string(c.text));
    u.registerDefaults(table);
    for (const Case& c : cases) {
        std::string key = std::string("k_") + c.text;
        SCOPED_TRACE(key);
        EXPECT_EQ(u.boolForKey(key), c.b);
        EXPECT_EQ(u.integerForKey(key), c.i);
        EXPECT_DOUBLE_EQ(u.doubleForKey(key), c.d);
        EXPECT_EQ(u.stringForKey(key), c.text);
        // A string is not converted to data or to an array; both reads come back empty.
        EXPECT_TRUE(u.dataForKey(key).empty());
        EXPECT_TRUE(u.stringArrayForKey(key).empty());
    }
    // Registration does not touch the disk.
    EXPECT_FALSE(fs::exists(u.path()));
}

TEST_F(UserDefaultsTest, AbsentKeysReadEmptyAndUserValuesWin) {
    UserDefaults u(dir);
    // Only this read tells an absent key from a stored zero or empty value; the typed reads below
    // give 0, false or empty.
    EXPECT_EQ(u.objectForKey("Nothing"), nullptr);
    EXPECT_FALSE(u.boolForKey("Nothing"));
    EXPECT_EQ(u.integerForKey("Nothing"), 0);
    EXPECT_EQ(u.doubleForKey("Nothing"), 0.0);
    EXPECT_EQ(u.stringForKey("Nothing"), "");
    EXPECT_TRUE(u.dataForKey("Nothing").empty());

    u.registerDefaults({{"KnobSize", std::string("5")}});
    u.setIntegerForKey(9, "KnobSize");
    EXPECT_EQ(u.integerForKey("KnobSize"), 9);
    EXPECT_EQ(u.stringForKey("KnobSize"), "9");
    // Registering again changes only the fallback. The user's 9 still wins, and once it is removed
    // the newer 7 shows, not the first 5.
    u.registerDefaults({{"KnobSize", std::string("7")}});
    EXPECT_EQ(u.integerForKey("KnobSize"), 9);
    u.removeObjectForKey("KnobSize");
    EXPECT_EQ(u.integerForKey("KnobSize"), 7);
    // Looks at the user's values alone, so the registered 7 does not count.
    EXPECT_EQ(u.persistentObjectForKey("KnobSize"), nullptr);

    u.setBoolForKey(true, "Flag");
    EXPECT_EQ(u.integerForKey("Flag"), 1);
    EXPECT_EQ(u.stringForKey("Flag"), "YES");
    u.setFloatForKey(2.75f, "F");
    // The fraction is cut off, not rounded: 2.75 gives 2.
    EXPECT_EQ(u.integerForKey("F"), 2);
    EXPECT_TRUE(u.boolForKey("F"));
}

TEST_F(UserDefaultsTest, EveryValueTypeSurvivesANewObject) {
    UserDefaults::Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    // Tabs and line ends separate fields and entries in the file, and the backslash starts an
    // escape, so a value or key that holds them must be escaped on writing.
    const std::string awkward = "tab\there\nnew line\\back\rslash \xc3\xa9";
    {
        // The block ends this object before the next one reads the folder.
        UserDefaults u(dir);
        u.setStringForKey(awkward, "S");
        u.setStringForKey("", "Empty");
        u.setIntegerForKey(INT64_MIN, "Min");
        u.setIntegerForKey(INT64_MAX, "Max");
        u.setDoubleForKey(0.1, "D");
        u.setDoubleForKey(-1e300, "Big");
        u.setFloatForKey(0.950266f, "F");
        u.setBoolForKey(false, "No");
        u.setBoolForKey(true, "Yes");
        u.setDataForKey(all, "Data");
        u.setDataForKey({}, "NoData");
        u.setStringArrayForKey({"100", "", "a\tb", "\\"}, "ExtraZooms");
        u.setStringArrayForKey({}, "NoZooms");
        u.setStringForKey("odd key", "key\twith\nbreaks");
        // Set and then removed, to show that a removal reaches the file too.
        u.setStringForKey("gone", "Removed");
        u.removeObjectForKey("Removed");
    }
    UserDefaults u(dir);
    EXPECT_EQ(u.stringForKey("S"), awkward);
    // An absent key would also read as "", so the stored object must be there as well. The same
    // goes for No, NoData and NoZooms below.
    ASSERT_NE(u.persistentObjectForKey("Empty"), nullptr);
    EXPECT_EQ(u.stringForKey("Empty"), "");
    EXPECT_EQ(u.integerForKey("Min"), INT64_MIN);
    EXPECT_EQ(u.integerForKey("Max"), INT64_MAX);
    // Compared exactly: the number must be written with enough digits to read back as the same
    // double.
    EXPECT_EQ(u.doubleForKey("D"), 0.1);
    EXPECT_EQ(u.doubleForKey("Big"), -1e300);
    EXPECT_EQ(u.floatForKey("F"), 0.950266f);
    ASSERT_NE(u.persistentObjectForKey("No"), nullptr);
    EXPECT_FALSE(u.boolForKey("No"));
    EXPECT_TRUE(u.boolForKey("Yes"));
    EXPECT_EQ(u.dataForKey("Data"), all);
    ASSERT_NE(u.persistentObjectForKey("NoData"), nullptr);
    EXPECT_TRUE(u.dataForKey("NoData").empty());
    EXPECT_EQ(u.stringArrayForKey("ExtraZooms"),
              (UserDefaults::StringArray{"100", "", "a\tb", "\\"}));
    ASSERT_NE(u.persistentObjectForKey("NoZooms"), nullptr);
    EXPECT_EQ(u.stringForKey("key\twith\nbreaks"), "odd key");
    EXPECT_EQ(u.persistentObjectForKey("Removed"), nullptr);

    // Written by rename: nothing but the file itself is left in the folder.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Defaults"});
}

TEST_F(UserDefaultsTest, DamagedFileIsSetAsideAndRegisteredValuesServe) {
    testing::internal::CaptureStderr();
    // The capture begins before the object is made, because making it already looks for the file.
    UserDefaults probe(dir);
    std::string path = probe.path();
    std::string err0 = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err0, "");  // no file yet: nothing to report

    const std::string garbage = "PellumDefaults 1\nKnobSize\tq\t9\n";
    writeFile(path, garbage);
    testing::internal::CaptureStderr();
    {
        UserDefaults u(dir);
        u.registerDefaults({{"KnobSize", std::string("5")}});
        EXPECT_EQ(u.integerForKey("KnobSize"), 5);
        EXPECT_EQ(u.persistentObjectForKey("KnobSize"), nullptr);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_NE(err.find(path + ".damaged"), std::string::npos) << err;
    EXPECT_EQ(readFile(path + ".damaged"), garbage);
    // The damaged file was moved, not copied, so its old place is free for a new one.
    EXPECT_FALSE(fs::exists(path));

    // A second damaged file does not replace the first copy.
    writeFile(path, "something else entirely");
    testing::internal::CaptureStderr();
    // Making the object is enough to read the file and set it aside; its messages are captured
    // only to keep the test output quiet.
    UserDefaults u(dir);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(path + ".damaged"), garbage);
    EXPECT_EQ(readFile(path + ".damaged.1"), "something else entirely");

    // Writing works again afterwards.
    u.setIntegerForKey(11, "KnobSize");
    // The second object reads from disk, so the setter must have written the value without a call
    // to synchronize().
    EXPECT_EQ(UserDefaults(dir).integerForKey("KnobSize"), 11);
}

TEST_F(UserDefaultsTest, ParseRejectsDamage) {
    // An entry is a line of key, type letter and value, parted by tabs, below a fixed header. One
    // bad line rejects the whole text. The long integer has twenty digits, beyond the largest
    // 64-bit value of 9223372036854775807, and is refused rather than clipped.
    const char* bad[] = {
        "",                               // empty file
        "Other 1\n",                      // foreign header
        "PellumDefaults 1\nK\ti\t12",     // cut short: no final line end
        "PellumDefaults 1\nK\n",          // no type
        "PellumDefaults 1\nK\tz\tv\n",    // unknown type
        "PellumDefaults 1\nK\ti\t12x\n",  // bad integer
        "PellumDefaults 1\nK\ti\t99999999999999999999\n",
        "PellumDefaults 1\nK\tf\t1.5.2\n",       // bad number
        "PellumDefaults 1\nK\tb\tyes\n",         // bad boolean
        "PellumDefaults 1\nK\td\tabc\n",         // odd data
        "PellumDefaults 1\nK\td\tzz\n",          // not hex
        "PellumDefaults 1\nK\ts\ta\\q\n",        // unknown escape
        "PellumDefaults 1\nK\ts\ta\\\n",         // escape at the end
        "PellumDefaults 1\nK\ts\ta\tb\n",        // two fields for a scalar
        "PellumDefaults 1\nK\ts\ta\nK\ts\tb\n",  // key given twice
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // parse throws, while an object made on such a file reports it and goes on with registered
        // values.
        EXPECT_THROW(UserDefaults::parse(text), std::runtime_error);
    }
    // A header without entries is a valid, empty table.
    EXPECT_TRUE(UserDefaults::parse("PellumDefaults 1\n").empty());
}

TEST_F(UserDefaultsTest, FailedWriteIsReportedAndKeepsTheValue) {
    // A plain file stands where a folder is needed, so creating the path below it fails.
    std::string blocked = dir + "/file";
    writeFile(blocked, "x");
    UserDefaults u(blocked + "/Pellum");  // its folder cannot be made
    testing::internal::CaptureStderr();
    // The setter does not throw when writing fails. It reports the failure and keeps the value in
    // memory, where the last line finds it.
    u.setStringForKey("v", "K");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot be written"), std::string::npos) << err;
    EXPECT_FALSE(u.synchronize());
    EXPECT_EQ(u.stringForKey("K"), "v");
}

TEST_F(UserDefaultsTest, UnreadableFileIsNeverReplaced) {
    // The inner folder serves as a witness: if the store had cleared or replaced what is there, it
    // would be gone.
    fs::create_directories(dir + "/Defaults/inside");  // a folder where the file belongs
    testing::internal::CaptureStderr();
    UserDefaults u(dir);
    // The value is held in memory only, and the attempt to store it must leave the folder as it
    // was.
    u.setStringForKey("v", "K");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
    EXPECT_EQ(u.stringForKey("K"), "v");
    EXPECT_TRUE(fs::is_directory(dir + "/Defaults/inside"));
}

TEST(UserDefaultsFolder, FollowsXdgConfigHome) {
    const char* old = getenv("XDG_CONFIG_HOME");
    // Copied, because setenv may invalidate the text that old points to. Afterwards old is only
    // tested for null, which tells an unset variable from an empty one.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/some/where", 1);
    EXPECT_EQ(UserDefaults::defaultFolder(), "/some/where/Pellum");
    setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    if (!home.empty()) {
        EXPECT_EQ(UserDefaults::defaultFolder(), home + "/.config/Pellum");
    }
    // Put back before the last check, since defaultFolder() follows the variable as it is at the
    // time of the call. The checks above are EXPECTs, so a failed one does not skip this step.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    // The test program's standard defaults live in its private configuration folder.
    EXPECT_EQ(UserDefaults::standardUserDefaults().folder(), UserDefaults::defaultFolder());
}

}  // namespace
