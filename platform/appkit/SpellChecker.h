// The shared spell checker on Enchant: the dictionary of the locale's language (else
// en_US), words ignored per document tag, guesses, and the spelling panel that shows the
// misspelled word with its guesses.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/appkit/TextView.h"
#include "platform/foundation/Object.h"

class QLineEdit;
class QListWidget;
class QWidget;

namespace kit {

// The spelling panel: the word, its guesses, and Correct, Ignore and Find Next, which
// go to the key window's first responder as "changeSpelling:", "ignoreSpelling:" and
// "checkSpelling:" with the panel as sender.
class SpellingPanel : public Object {
    KIT_CLASS(SpellingPanel)
public:
    SpellingPanel();
    ~SpellingPanel() override;
    void orderFront();
    bool isVisible() const;
    // The word in the field: the misspelled one, a chosen guess or what the user typed.
    std::string stringValue() const;
    void setWord(const std::string& word, const std::vector<std::string>& guesses);
    std::vector<std::string> guesses() const;
    void chooseGuess(int row);
    void correct();
    void ignore();
    void findNext();

private:
    std::unique_ptr<QWidget> window_;
    QLineEdit* word_ = nullptr;
    QListWidget* guesses_ = nullptr;
};

class SpellChecker {
public:
    static SpellChecker& shared();
    ~SpellChecker();

    // Whether a dictionary could be loaded.
    bool hasDictionary();
    const std::string& language() const { return language_; }
    // Checks in that language from now on; without its dictionary nothing can be checked
    // (false).
    bool setLanguage(const std::string& language);
    int uniqueSpellDocumentTag() { return ++lastTag_; }
    void closeSpellDocumentWithTag(int tag) { ignored_.erase(tag); }
    void ignoreWordInSpellDocumentWithTag(const std::string& word, int tag);
    bool isCorrect(const std::string& word, int tag);
    // The first misspelled word at or after the offset (UTF-16), with wrap then from the
    // start up to it; length 0 when every word is right or there is no dictionary.
    TextRange checkSpellingOfStringStartingAt(const std::u16string& text, size_t start, bool wrap, int tag,
                                              int* wordCount = nullptr);
    std::vector<std::string> guessesForWord(const std::string& word);
    SpellingPanel& spellingPanel();
    // Shows the word and its guesses in the panel; the empty word when none is left.
    void updateSpellingPanelWithMisspelledWord(const std::string& word);

private:
    SpellChecker();
    struct Enchant;
    std::unique_ptr<Enchant> enchant_;
    std::string language_;
    int lastTag_ = 0;
    std::map<int, std::set<std::string>> ignored_;
    Ref<SpellingPanel> panel_;
};

}  // namespace kit
