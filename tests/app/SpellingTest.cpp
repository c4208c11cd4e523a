// Check Spelling over the page's text graphics in reading order, with the spelling
// panel's Ignore and Correct.
#include "DocumentWindowFixture.h"
#include "app/DrawSpellText.h"
#include "canvas/GraphicViewVellix.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/SpellChecker.h"

namespace pellum {
namespace {

struct Spelling : testing_support::DocumentWindowFixture {
    GraphicViewVellix* page() const { return dynamic_cast<GraphicViewVellix*>(canvas); }
    kit::SpellingPanel& panel() { return kit::SpellChecker::shared().spellingPanel(); }
    kit::Ref<TextGraphic> text(float x, float top, const std::string& s) {
        auto t = kit::make<TextGraphic>();
        t->init();
        t->setBounds({x, top - 20, 200, 20});
        t->setTextFontAlignmentView(s, nullptr, 0, nullptr);
        t->setBounds({x, top - 20, 200, 20});
        canvas->insertGraphic(t.get());
        return t;
    }
    kit::TextView* editor() const { return dynamic_cast<kit::TextView*>(doc->window()->firstResponder()); }
    std::string selectedWord() const {
        kit::TextView* e = editor();
        if (!e) return {};
        kit::TextRange r = e->selectedRange();
        return kit::utf16ToUtf8(std::u16string_view(e->textStorage().string()).substr(r.location, r.length));
    }
    TextGraphic* edited() const { return editor() ? dynamic_cast<TextGraphic*>(editor()->delegate()) : nullptr; }
};

TEST_F(Spelling, TheRoundGoesDownThePageAndWraps) {
    ASSERT_TRUE(page());
    ASSERT_TRUE(kit::SpellChecker::shared().hasDictionary());
    // Inserted out of order: reading order is by top edge, then left to right.
    auto low = text(300, 300, "another mistaek");
    auto top = text(50, 700, "good text");
    auto mid = text(300, 500, "bad wrod here");
    auto midLeft = text(20, 500, "fine words");

    page()->checkSpelling();
    EXPECT_EQ(edited(), mid.get());
    EXPECT_EQ(selectedWord(), "wrod");
    EXPECT_EQ(panel().stringValue(), "wrod");
    page()->checkSpelling();
    EXPECT_EQ(edited(), low.get());
    EXPECT_EQ(selectedWord(), "mistaek");
    page()->checkSpelling();  // wraps to the top and finds the first one again
    EXPECT_EQ(edited(), mid.get());
    EXPECT_EQ(selectedWord(), "wrod");

    // Ignored words are right in this page from then on; the round ends where it started.
    page()->ignoreSpelling(&panel());
    page()->checkSpelling();
    EXPECT_EQ(selectedWord(), "mistaek");
    page()->ignoreSpelling(&panel());
    page()->checkSpelling();
    EXPECT_EQ(panel().stringValue(), "");
    (void)top;
    (void)midLeft;
}

TEST_F(Spelling, CorrectReplacesTheWordAndAPageWithoutTextEndsAtOnce) {
    page()->checkSpelling();
    EXPECT_EQ(panel().stringValue(), "");  // no text graphics
    auto t = text(50, 700, "a wrod");
    page()->checkSpelling();
    ASSERT_EQ(selectedWord(), "wrod");
    panel().setWord("word", {});
    EXPECT_TRUE(editor()->tryToPerform("changeSpelling:", &panel()));
    EXPECT_EQ(editor()->string(), "a word");
    page()->checkSpelling();
    EXPECT_EQ(panel().stringValue(), "");
    doc->window()->makeFirstResponder(canvas->hostView());
    EXPECT_EQ(t->string(), "a word");
}

// Without a dictionary the command says so and changes nothing.
TEST_F(Spelling, WithoutADictionaryAnAlertAndNothingElse) {
    auto t = text(50, 700, "a wrod");
    kit::SpellChecker& checker = kit::SpellChecker::shared();
    const std::string language = checker.language();
    ASSERT_FALSE(checker.setLanguage("xx_NONE"));
    std::vector<std::string> alerts;
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        alerts.push_back(r.message);
        return int(kit::AlertDefaultReturn);
    });
    page()->checkSpelling();
    kit::setAlertHook(nullptr);
    EXPECT_TRUE(checker.setLanguage(language));
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(t->isEditing());
    EXPECT_EQ(doc->window()->firstResponder(), canvas->hostView());
}

}  // namespace
}  // namespace pellum

namespace pellum {
namespace {

// The field editor passes Check Spelling and Ignore to the page: the next word is found
// from the text being edited, an ignored word is right from then on.
TEST_F(Spelling, TheFieldEditorPassesTheCommandsToThePage) {
    ASSERT_TRUE(page());
    ASSERT_TRUE(kit::SpellChecker::shared().hasDictionary());
    auto first = text(50, 700, "one wrod");
    auto second = text(50, 400, "two mistaek");
    page()->checkSpelling();
    ASSERT_EQ(edited(), first.get());
    auto* fieldEditor = dynamic_cast<DrawSpellText*>(editor());
    ASSERT_TRUE(fieldEditor);
    EXPECT_TRUE(fieldEditor->perform("checkSpelling:", nullptr));
    EXPECT_EQ(edited(), second.get());
    EXPECT_EQ(selectedWord(), "mistaek");
    fieldEditor = dynamic_cast<DrawSpellText*>(editor());
    ASSERT_TRUE(fieldEditor);
    EXPECT_TRUE(fieldEditor->perform("ignoreSpelling:", &panel()));
    page()->checkSpelling();
    EXPECT_EQ(edited(), first.get());
    EXPECT_EQ(selectedWord(), "wrod");
    page()->checkSpelling();  // "mistaek" is right now: the round does not stop there
    EXPECT_NE(selectedWord(), "mistaek");
}

}  // namespace
}  // namespace pellum
