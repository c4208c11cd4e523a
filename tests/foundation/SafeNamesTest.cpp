// Names and PostScript text from outside, checked before they become file names,
// PostScript names or part of a job.
#include <gtest/gtest.h>

#include "platform/foundation/SafeNames.h"

using namespace std::string_literals;

// The two checks are independent. ".." and ".hidden" pass as PostScript names but not as file
// names, while "two words" and "x{" are the reverse. Length counts as well: 128 characters are
// still a file name but too long for a PostScript name, and 201 are too long for both.
TEST(SafeNames, FileAndPostScriptNames) {
    struct Case {
        // A std::string, so that a NUL can stand inside: with the s suffix "nul\0x" keeps all five
        // characters instead of ending at "nul".
        std::string name;
        bool file, postScript;
    } cases[] = {
        {"Waves", true, true},
        {"Default_Pattern", true, true},
        {"Brick-2.1", true, true},
        {"", false, false},
        {"../../x", false, false},
        {"a/b", false, false},
        {"..", false, true},
        {".hidden", false, true},
        {"a..b", false, true},
        {"nul\0x"s, false, false},
        {"line\nbreak", false, false},
        {"two words", true, false},
        {"x)def", true, false},
        {"x{", true, false},
        {"caf\xc3\xa9", true, false},
        {std::string(128, 'a'), true, false},
        {std::string(201, 'a'), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kit::isSafeFileName(c.name), c.file) << c.name;
        EXPECT_EQ(kit::isPostScriptName(c.name), c.postScript) << c.name;
    }
}

TEST(SafeNames, PostScriptTokens) {
    // Brackets inside the comment and the strings must not count towards the balance. The text
    // also holds nested and escaped parentheses, a hexadecimal string and a <~ ~> string, each of
    // which has its own end.
    const std::string pattern =
        "<<\n/PaintType 1 /PatternType 1 /TilingType 1\n/BBox [0.000000 0.000000 24.000000 24.000000]\n"
        "/XStep 24.000000 /YStep 24.000000\n/PaintProc {\nbegin\n"
        "% a comment with ) and } in it\n0 0 m 10 10 l s (a (nested) \\) string) pop <0aFf> pop <~87cURD]i~> pop\n"
        "\nend\n}\n>>\nmatrix  makepattern /Waves exch def\n";
    std::string why;
    EXPECT_TRUE(kit::isSafePostScript(pattern, &why)) << why;
    // The writer's own alpha setting reads back, across a line break too.
    EXPECT_TRUE(kit::isSafePostScript("0 setgray /.setfillconstantalpha where {pop 0.5 .setfillconstantalpha\n0.5 "
                                      ".setstrokeconstantalpha} if 0 0 m",
                                      &why))
        << why;
    struct Case {
        // The reason is a fragment looked for in the message, so each case must fail on the
        // expected ground and not merely fail. The first case holds both a surplus brace and the
        // word file; the brace comes first and is the one reported.
        std::string text, reason;
    } cases[] = {
        {"{ 0 0 m } } (x) (w) file", "closes nothing"},
        {"/PaintProc { begin end ", "does not end"},
        {"(never closed", "string that does not end"},
        {"<0g>", "hexadecimal"},
        {"1 > 2", "'>' outside"},
        {"[ 1 2 }", "closes nothing"},
        {"(/tmp/x) deletefile", "deletefile"},
        {"/file load", "'file'"},
        {"//run", "'run'"},
        {"(de) (letefile) cvn", "cvn"},
        {"(code) cvx exec", "cvx"},
        {"systemdict begin", "systemdict"},
        {"true .setsafe", ".setsafe"},
        {"<< /PageSize [1 1] >> setpagedevice", "setpagedevice"},
        {"1 \x80 2", "binary"},
        // Only the writer's exact alpha setting is taken.
        {"/.setfillconstantalpha where {pop (x) .setfillconstantalpha 1 .setstrokeconstantalpha} if", "constantalpha"},
        {"/.setfillconstantalpha where {pop 1 .setfillconstantalpha 1 .setstrokeconstantalpha} if deletefile",
         "deletefile"},
        {"/file where {pop 1 .setfillconstantalpha 1 .setstrokeconstantalpha} if", "'file'"},
    };
    // Strings can be turned into names at run time, as in "(de) (letefile) cvn", so the converting
    // operator is itself refused. The last cases show that the alpha phrase excuses nothing around
    // it: followed by deletefile, it is refused for deletefile.
    for (const auto& c : cases) {
        EXPECT_FALSE(kit::isSafePostScript(c.text, &why)) << c.text;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << ": " << why;
    }
}
