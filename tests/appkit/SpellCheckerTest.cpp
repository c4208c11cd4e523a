// The shared spell checker: misspelled words by their UTF-16 ranges, wrapping, words
// ignored per document, guesses, and the panel that shows them.
#include <gtest/gtest.h>

#include "platform/appkit/SpellChecker.h"
#include "platform/appkit/TextStorage.h"

namespace kit {
namespace {

// Runs the process-wide spell checker over short UTF-16 texts and its panel. Tests take document
// tags from the checker, so words ignored under one tag do not affect another test, and SetUp
// stops a test early when no dictionary is installed.
struct Spelling : ::testing::Test {
    SpellChecker& checker = SpellChecker::shared();
    void SetUp() override { ASSERT_TRUE(checker.hasDictionary()) << "no spelling dictionary (hunspell-en-us)"; }
};

TEST_F(Spelling, FindsTheFirstMisspelledWordFromTheOffset) {
    const std::u16string text = utf8ToUtf16("Good \U0001F600 hello wrold, it's 42nd fine; bda.");
    const int tag = checker.uniqueSpellDocumentTag();
    // The emoji takes two UTF-16 units, so wrold starts at 14, where counting characters would
    // give 13.
    const size_t wrold = text.find(u"wrold"), bda = text.find(u"bda");
    struct Case {
        size_t start;
        bool wrap;
        TextRange found;
    };
    // A length of 0 means nothing was found. From behind bda a search without wrapping ends empty,
    // while a wrapping one comes round to wrold; a start beyond the end of the text is allowed and
    // finds nothing.
    const Case cases[] = {
        {0, false, {wrold, 5}},
        {wrold + 2, false, {bda, 3}},  // from inside a word: the next word
        {bda + 3, false, {0, 0}},
        {bda + 3, true, {wrold, 5}},
        {text.size() + 10, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        TextRange r = checker.checkSpellingOfStringStartingAt(text, c.start, c.wrap, tag);
        EXPECT_EQ(r.location, c.found.location);
        EXPECT_EQ(r.length, c.found.length);
    }
    int words = 0;
    checker.checkSpellingOfStringStartingAt(u"one two three", 0, false, tag, &words);
    EXPECT_EQ(words, 3);
}

TEST_F(Spelling, IgnoredWordsBelongToTheirDocument) {
    const int mine = checker.uniqueSpellDocumentTag(), other = checker.uniqueSpellDocumentTag();
    const std::u16string text = u"a Pellumish word";
    checker.ignoreWordInSpellDocumentWithTag("Pellumish", mine);
    EXPECT_EQ(checker.checkSpellingOfStringStartingAt(text, 0, false, mine).length, 0u);
    EXPECT_EQ(checker.checkSpellingOfStringStartingAt(text, 0, false, other).location, 2u);
    // Closing a document forgets its ignored words, so the old tag reports the word at 2 again.
    checker.closeSpellDocumentWithTag(mine);
    EXPECT_EQ(checker.checkSpellingOfStringStartingAt(text, 0, false, mine).location, 2u);
}

TEST_F(Spelling, ThePanelShowsTheWordAndItsGuesses) {
    checker.updateSpellingPanelWithMisspelledWord("helo");
    SpellingPanel& panel = checker.spellingPanel();
    EXPECT_EQ(panel.stringValue(), "helo");
    // A copy, so the comparison after chooseGuess does not depend on what the panel does with its
    // own list.
    std::vector<std::string> guesses = panel.guesses();
    ASSERT_FALSE(guesses.empty());
    EXPECT_NE(std::find(guesses.begin(), guesses.end(), "hello"), guesses.end());
    panel.chooseGuess(0);
    EXPECT_EQ(panel.stringValue(), guesses[0]);
    checker.updateSpellingPanelWithMisspelledWord("");
    EXPECT_EQ(panel.stringValue(), "");
    EXPECT_TRUE(panel.guesses().empty());
}

}  // namespace
}  // namespace kit
