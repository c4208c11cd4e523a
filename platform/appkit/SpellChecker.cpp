/*
 * Checks words with an Enchant dictionary and drives the panel that offers replacements.
 * checkSpellingOfStringStartingAt cuts the text into words with Qt's boundary finder and asks
 * isCorrect about them, which looks at the tag's ignored words before the dictionary. Without a
 * dictionary nothing is reported as misspelled and there are no guesses. The panel edits no text:
 * its buttons send actions through the application, with the panel as sender.
 */
#include "platform/appkit/SpellChecker.h"

#include <enchant.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <QWidget>
#include <clocale>
#include <cstdlib>

#include "platform/appkit/Application.h"
#include "platform/appkit/Window.h"

namespace kit {

KIT_DEFINE_CLASS(SpellingPanel, Object, 0)

// ---- The checker ---------------------------------------------------------------------------

struct SpellChecker::Enchant {
    EnchantBroker* broker = nullptr;
    EnchantDict* dict = nullptr;
    // The dictionary came from the broker and has to be given back to it before the broker itself
    // is freed.
    ~Enchant() {
        if (dict) enchant_broker_free_dict(broker, dict);
        if (broker) enchant_broker_free(broker);
    }
};

namespace {

// "de_DE.UTF-8" gives "de_DE"; "C" and "POSIX" give nothing.
std::string localeLanguage() {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* n : names) {
        const char* v = std::getenv(n);
        // An empty variable counts as unset and the next one is asked.
        if (!v || !*v) continue;
        std::string s(v);
        s = s.substr(0, s.find_first_of(".@"));
        // Ends the search instead of going on: with LC_ALL=C and LANG=de_DE the answer is empty,
        // and the constructor goes on to en_US.
        if (s == "C" || s == "POSIX") return {};
        return s;
    }
    return {};
}

}  // namespace

SpellChecker& SpellChecker::shared() {
    static SpellChecker* checker = new SpellChecker();  // kept for the process
    return *checker;
}

SpellChecker::SpellChecker() : enchant_(std::make_unique<Enchant>()) {
    enchant_->broker = enchant_broker_init();
    // The first language that loads ends the loop. If none does, language() still answers "en_US"
    // while hasDictionary() is false.
    for (const std::string& lang : {localeLanguage(), std::string("en_US")})
        if (!lang.empty() && setLanguage(lang)) break;
}

bool SpellChecker::setLanguage(const std::string& language) {
    // The old dictionary goes before the new one is looked for, so a failed change leaves the
    // checker with no dictionary but with the new language name.
    if (enchant_->dict) enchant_broker_free_dict(enchant_->broker, enchant_->dict);
    enchant_->dict = nullptr;
    language_ = language;
    if (!enchant_->broker || language.empty() || !enchant_broker_dict_exists(enchant_->broker, language.c_str()))
        return false;
    enchant_->dict = enchant_broker_request_dict(enchant_->broker, language.c_str());
    return enchant_->dict != nullptr;
}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::hasDictionary() { return enchant_->dict != nullptr; }

void SpellChecker::ignoreWordInSpellDocumentWithTag(const std::string& word, int tag) {
    if (!word.empty()) ignored_[tag].insert(word);
}

bool SpellChecker::isCorrect(const std::string& word, int tag) {
    // With no dictionary every word passes, so nothing gets marked by mistake.
    if (!enchant_->dict) return true;
    auto it = ignored_.find(tag);
    if (it != ignored_.end() && it->second.count(word)) return true;
    // Enchant answers 0 for a word it knows. The length is in UTF-8 bytes, not characters.
    return enchant_dict_check(enchant_->dict, word.data(), static_cast<ssize_t>(word.size())) == 0;
}

TextRange SpellChecker::checkSpellingOfStringStartingAt(const std::u16string& text, size_t start, bool wrap, int tag,
                                                        int* wordCount) {
    if (wordCount) *wordCount = 0;
    if (!enchant_->dict) return {};
    const QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    start = std::min(start, text.size());
    auto firstFrom = [&](size_t from, size_t to) -> TextRange {
        QTextBoundaryFinder words(QTextBoundaryFinder::Word, s);
        words.setPosition(static_cast<qsizetype>(from));
        // A start within a word moves on to the next boundary, so half a word is not checked. In
        // "helo wrld" a start of 2 moves to 4, and "wrld" at 5 is the first word seen.
        if (!words.isAtBoundary()) words.toNextBoundary();
        // The limit applies to where a word starts, not where it ends. The wrapped pass up to 2 in
        // "helo wrld" therefore still checks "helo" whole, the word the first pass skipped.
        for (qsizetype a = words.position(); a >= 0 && static_cast<size_t>(a) < to;) {
            qsizetype b = words.toNextBoundary();
            if (b < 0) break;
            QStringView w = QStringView(s).mid(a, b - a);
            bool letters = false, digits = false;
            for (QChar c : w) letters |= c.isLetter(), digits |= c.isDigit();
            // The pieces between boundaries include spaces and punctuation, which have no letters.
            // Words with digits, such as "mp3", are neither counted nor checked.
            if (letters && !digits && (words.boundaryReasons() & QTextBoundaryFinder::EndOfItem)) {
                if (wordCount) ++*wordCount;
                if (!isCorrect(w.toString().toStdString(), tag)) return {static_cast<size_t>(a), static_cast<size_t>(b - a)};
            }
            a = b;
        }
        return {};
    };
    TextRange r = firstFrom(start, text.size());
    // The count of words goes on from the first pass instead of starting again.
    if (r.length == 0 && wrap && start > 0) r = firstFrom(0, start);
    return r;
}

std::vector<std::string> SpellChecker::guessesForWord(const std::string& word) {
    std::vector<std::string> out;
    if (!enchant_->dict || word.empty()) return out;
    size_t n = 0;
    char** list = enchant_dict_suggest(enchant_->dict, word.data(), static_cast<ssize_t>(word.size()), &n);
    // The strings are copied out, since the list belongs to Enchant and is freed with the
    // dictionary that made it.
    for (size_t i = 0; list && i < n; ++i) out.emplace_back(list[i]);
    if (list) enchant_dict_free_string_list(enchant_->dict, list);
    return out;
}

SpellingPanel& SpellChecker::spellingPanel() {
    // Made at first use, so checking alone creates no widgets.
    if (!panel_) panel_ = make<SpellingPanel>();
    return *panel_;
}

void SpellChecker::updateSpellingPanelWithMisspelledWord(const std::string& word) {
    // The empty word has no guesses, so it clears both the field and the list.
    spellingPanel().setWord(word, guessesForWord(word));
}

// ---- The panel ---------------------------------------------------------------------------

SpellingPanel::SpellingPanel() : window_(std::make_unique<QWidget>(nullptr, Qt::Tool)) {
    window_->setWindowTitle(QStringLiteral("Spelling"));
    // The window becomes the parent of what is laid out in it, so word_ and guesses_ are borrowed
    // pointers that last as long as window_.
    auto* column = new QVBoxLayout(window_.get());
    word_ = new QLineEdit;
    guesses_ = new QListWidget;
    column->addWidget(word_);
    column->addWidget(guesses_);
    auto* row = new QHBoxLayout;
    for (const char* title : {"Correct", "Ignore", "Find Next"}) {
        auto* b = new QPushButton(QString::fromUtf8(title));
        row->addWidget(b);
        const std::string t = title;
        // The window is the context of the connection, so the lambda, which holds this, is
        // disconnected when the panel destroys its window.
        QObject::connect(b, &QPushButton::clicked, window_.get(), [this, t] {
            if (t == "Correct") correct();
            else if (t == "Ignore") ignore();
            else findNext();
        });
    }
    column->addLayout(row);
    QObject::connect(guesses_, &QListWidget::currentRowChanged, window_.get(), [this](int r) { chooseGuess(r); });
}

SpellingPanel::~SpellingPanel() = default;

void SpellingPanel::orderFront() {
    window_->show();
    window_->raise();
}

bool SpellingPanel::isVisible() const { return window_->isVisible(); }

std::string SpellingPanel::stringValue() const { return word_->text().toStdString(); }

void SpellingPanel::setWord(const std::string& word, const std::vector<std::string>& guesses) {
    // Refilling the list can change its current row. Blocked signals keep that from running
    // chooseGuess and replacing the word just set.
    const QSignalBlocker block(guesses_);
    word_->setText(QString::fromStdString(word));
    guesses_->clear();
    for (const std::string& g : guesses) guesses_->addItem(QString::fromStdString(g));
}

std::vector<std::string> SpellingPanel::guesses() const {
    std::vector<std::string> out;
    for (int i = 0; i < guesses_->count(); ++i) out.push_back(guesses_->item(i)->text().toStdString());
    return out;
}

void SpellingPanel::chooseGuess(int row) {
    // The row is -1 when the list has no current row; the field then keeps its text.
    if (row >= 0 && row < guesses_->count()) word_->setText(guesses_->item(row)->text());
}

void SpellingPanel::correct() { Application::shared().sendAction("changeSpelling:", nullptr, this); }
void SpellingPanel::ignore() { Application::shared().sendAction("ignoreSpelling:", nullptr, this); }
void SpellingPanel::findNext() { Application::shared().sendAction("checkSpelling:", nullptr, this); }

}  // namespace kit
