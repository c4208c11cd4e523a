/*
 * Checks the path, stream and string helpers, mostly with tables of inputs and expected results.
 * Many of the helpers write into a string the caller passes and also return it, so the tests check
 * both the value and that it is the same object. Others return an optional, where no value and an
 * empty string mean different things. Null input is tried wherever a helper takes C strings. The
 * tests share no state, and the stream test works in a temporary folder of its own.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "model/PathStringUtilities.h"
#include "model/TBRect.h"

using namespace pellum;

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tables fix the direction and not the size.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(PathStringUtilities, GetClassJoinsNameAndSuffix) {
    EXPECT_EQ(getClass("TBRect", nullptr), &TBRect::classObject());
    EXPECT_EQ(getClass("TB", "Rect"), &TBRect::classObject());
    // An unknown joined name gives null, and so does a null first part, even with a suffix.
    EXPECT_EQ(getClass("TBRect", "Inspector"), nullptr);
    EXPECT_EQ(getClass(nullptr, "Rect"), nullptr);
    EXPECT_EQ(classHandler(), -1);
}

TEST(PathStringUtilities, Paths) {
    std::string s = "a/b/c";
    // Cuts at the last separator: the tail is returned and the string keeps what came before it.
    EXPECT_EQ(parsename(s, '/'), "c");
    EXPECT_EQ(s, "a/b");
    std::string t = "name.";
    // A separator at the very end gives an empty tail, which differs from the missing result when
    // there is no separator at all.
    EXPECT_EQ(parsename(t, '.'), "");
    EXPECT_EQ(t, "name");
    std::string u = "plain";
    EXPECT_FALSE(parsename(u, '/').has_value());
    EXPECT_EQ(u, "plain");

    std::string buf = "stale";
    EXPECT_EQ(makepath(buf, "/home/me", "doc.pellum"), "/home/me/doc.pellum");
    EXPECT_EQ(&makepath(buf, "x", "y"), &buf);
    // An absolute second path replaces the folder; a relative or empty one is appended after a
    // slash.
    EXPECT_EQ(CreateFullPath(buf, "/home/me", "/tmp/abs"), "/tmp/abs");
    EXPECT_EQ(CreateFullPath(buf, "/home/me", "rel/file"), "/home/me/rel/file");
    EXPECT_EQ(CreateFullPath(buf, "/home/me", ""), "/home/me/");
}

TEST(PathStringUtilities, StreamsOnDescriptors) {
    namespace fs = std::filesystem;
    // The process number keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("pellum-streams-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "out.txt").string();

    std::FILE* out = nullptr;
    int fd = -1;
    ASSERT_TRUE(OpenOutStream(path, &out, &fd));
    ASSERT_NE(out, nullptr);
    EXPECT_GE(fd, 0);
    std::fputs("first line\n", out);
    CloseStream(out, fd);
    // Asked before anything else is opened, because the system may hand the same descriptor number
    // out again.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // the descriptor is closed too
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The write bits for group and others are cleared on both sides, so they do not count: 0644
    // and 0664 both pass.
    EXPECT_EQ(st.st_mode & 0777 & ~0022u, 0644u & ~0022u);

    // Writing again truncates.
    ASSERT_TRUE(OpenOutStream(path, &out, &fd));
    std::fputs("x", out);
    CloseStream(out, fd);

    std::FILE* in = nullptr;
    ASSERT_TRUE(OpenInStream(path, &in, &fd));
    char line[32] = {};
    ASSERT_NE(std::fgets(line, sizeof line, in), nullptr);
    // Had the old text stayed in the file, the line read would be "xirst line" with its newline.
    EXPECT_STREQ(line, "x");
    CloseStream(in, fd);

    in = nullptr;
    fd = -7;
    // A failed open answers false and leaves the stream null. Opening for output does not create
    // missing folders either.
    EXPECT_FALSE(OpenInStream((dir / "missing").string(), &in, &fd));
    EXPECT_EQ(in, nullptr);
    EXPECT_FALSE(OpenOutStream((dir / "no/such/folder/f").string(), &out, &fd));
    fs::remove_all(dir);
}

// The two functions have opposite signs. For "abc" and "abd" monocaseStrComp is positive and
// strComp negative, and a null against a string is reversed in the same way. Callers cannot swap
// one for the other without turning their test round.
TEST(PathStringUtilities, ComparisonsKeepTheirSignConventions) {
    struct {
        const char *a, *b;
        int mono, comp;  // signs
    } cases[] = {
        {nullptr, nullptr, 0, 0}, {nullptr, "a", -1, 1}, {"a", nullptr, 1, -1},
        {"abc", "ABC", 0, 1},     {"abc", "abd", 1, -1},  // monocase: positive when the first sorts
                                                          // first
        {"abd", "abc", -1, 1},    {"ab", "abc", 1, -1},  {"Apple", "apricot", 1, -1},
        {"", "", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(monocaseStrComp(c.a, c.b)), c.mono)
            << (c.a ? c.a : "NULL") << " " << (c.b ? c.b : "NULL");
        EXPECT_EQ(sign(strComp(c.a, c.b)), c.comp)
            << (c.a ? c.a : "NULL") << " " << (c.b ? c.b : "NULL");
    }
    // The value is the second character minus the first where the strings differ, here 1.
    EXPECT_EQ(monocaseStrComp("abc", "abd"), 'd' - 'c');
    // Only the first three characters count, so the X and Y are not reached; with four they
    // decide.
    EXPECT_EQ(strnComp("abcX", "abcY", 3), 0);
    EXPECT_LT(strnComp("abcX", "abcY", 4), 0);
    EXPECT_EQ(strnComp(nullptr, "a", 1), 1);
    EXPECT_EQ(strnComp("a", nullptr, 1), -1);
    EXPECT_EQ(strnComp(nullptr, nullptr, 1), 0);
}

TEST(PathStringUtilities, Copies) {
    std::string d = "old";
    EXPECT_EQ(strCopy(d, "new"), "new");
    EXPECT_EQ(strCopy(d, nullptr), "");
    d = "old";
    // A null source leaves the target alone and returns null, whereas strCopy() above empties its
    // target.
    EXPECT_EQ(strnCopy(d, nullptr, 3), nullptr);
    EXPECT_EQ(d, "old");
    EXPECT_EQ(*strnCopy(d, "abcdef", 3), "abc");
    EXPECT_EQ(*strnCopy(d, "ab", 5), "ab");
    EXPECT_EQ(strLen(nullptr), 0u);
    EXPECT_EQ(strLen("four"), 4u);

    EXPECT_EQ(copyStringBuffer("x"), "x");
    EXPECT_FALSE(copyStringBuffer(nullptr).has_value());

    // Quotes come off only as a pair around the whole text, so a lone quote stays. For an empty
    // string the buffer form has no value while the string form gives an empty string.
    struct {
        const char* in;
        const char* buffer;  // null: none
        const char* string;
    } quoted[] = {
        {"\"hello\"", "hello", "hello"},
        {"\"\"", "", ""},
        {"\"", "\"", "\""},
        {"\"open", "\"open", "\"open"},
        {"plain", "plain", "plain"},
        {"", nullptr, ""},
        {"a\"b\"", "a\"b\"", "a\"b\""},
    };
    for (const auto& q : quoted) {
        auto b = copyQuotedStringBuffer(q.in);
        EXPECT_EQ(b.has_value(), q.buffer != nullptr) << q.in;
        // EXPECT_EQ does not stop the test, so this guards against reading an optional that turned
        // out empty.
        if (b && q.buffer) {
            EXPECT_EQ(*b, q.buffer) << q.in;
        }
        EXPECT_EQ(copyQuotedString(q.in), q.string) << q.in;
    }
    EXPECT_FALSE(copyQuotedStringBuffer(nullptr).has_value());
}

TEST(PathStringUtilities, Punctuation) {
    EXPECT_TRUE(QMIsPunct('.'));
    EXPECT_TRUE(QMIsPunct('\''));
    // The underscore counts as part of a word, and so it survives the stripping below.
    EXPECT_FALSE(QMIsPunct('_'));
    EXPECT_FALSE(QMIsPunct('a'));
    EXPECT_FALSE(QMIsPunct(' '));
    EXPECT_FALSE(QMIsPunct(0xE9));

    std::string d;
    // Punctuation is removed without leaving a space, so "It's" becomes "Its".
    EXPECT_EQ(stripPunctuation(d, "It's a_b, (c)!"), "Its a_b c");
    EXPECT_EQ(makeLowerCaseAndStripPunctuation(d, "It's A_B, (C)!"), "its a_b c");

    struct {
        const char* in;
        const char* out;  // null: none
    } prefixes[] = {
        {nullptr, nullptr}, {"", nullptr},  {"...", nullptr}, {"abc", nullptr}, {".abc", "abc"},
        {"abc.def", "abc"}, {"--x--", "x"}, {"a b.c", "a b"}, {"__x.", "__x"},
    };
    // Leading punctuation is skipped and the text up to the next punctuation is returned, spaces
    // included: "a b.c" gives "a b". Text with no punctuation, or with nothing else, gives no
    // value.
    for (const auto& p : prefixes) {
        auto r = prefix(p.in);
        EXPECT_EQ(r.has_value(), p.out != nullptr) << (p.in ? p.in : "NULL");
        if (r && p.out) {
            EXPECT_EQ(*r, p.out);
        }
    }

    EXPECT_EQ(firstWord(""), "");
    EXPECT_EQ(firstWord("  ...  "), "");
    // Despite the name, a space does not end the result; punctuation does, as "hello, world"
    // shows.
    EXPECT_EQ(firstWord("  hello world"), "hello world");
    EXPECT_EQ(firstWord("--hello, world"), "hello");
    EXPECT_EQ(firstWord("42nd street."), "42nd street");
}

// Letters and digits wrap within their own range and carry 1, as 'z' to 'a'. Other characters
// become '0' with a carry, except '/', which simply steps to the '0' that follows it.
TEST(PathStringUtilities, IncrementCharIsAnOdometer) {
    struct {
        char in, out;
        int carry;
    } cases[] = {
        {'a', 'b', 0}, {'y', 'z', 0}, {'z', 'a', 1}, {'A', 'B', 0}, {'Z', 'A', 1}, {'0', '1', 0},
        {'8', '9', 0}, {'9', '0', 1}, {' ', '0', 1}, {'/', '0', 0}, {'~', '0', 1}, {'\xff', '0', 1},
    };
    for (const auto& c : cases) {
        // Starts at -1, so a carry of 0 has to be written and cannot be left over.
        int carry = -1;
        EXPECT_EQ(incrementChar(c.in, &carry), c.out) << int(c.in);
        EXPECT_EQ(carry, c.carry) << int(c.in);
    }
    EXPECT_EQ(incrementChar('c', nullptr), 'd');
}

// A letter is raised after white space or punctuation such as a hyphen or bracket, but not after
// an apostrophe or a digit. All other letters are lowered.
TEST(PathStringUtilities, MakeInitialCaps) {
    struct {
        const char *in, *out;
    } cases[] = {
        {"o'NEIL-smith", "O'neil-Smith"},
        {"hello WORLD", "Hello World"},
        {"  two\tspaces\nnew", "  Two\tSpaces\nNew"},
        {"a.b,c(d)e", "A.B,C(D)E"},
        {"3rd time", "3rd Time"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(&makeInitialCaps(s), &s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

}  // namespace
