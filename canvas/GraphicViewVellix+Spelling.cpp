// Checking the spelling of every text graphic of the page in reading order: the open
// editor from its selection on, then the next text graphic down the page, wrapping to the
// top, until the round is back where it started.
#include "canvas/GraphicViewVellix.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/SpellChecker.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

// The round in progress: the text graphic it started in, and whether it still has to pass
// through that graphic once more.
Graphic* roundStart = nullptr;
bool oneMorePass = false;

void endRound() {
    roundStart = nullptr;
    oneMorePass = false;
}

}  // namespace

int GraphicViewVellix::spellDocumentTag() {
    if (spellDocTag_ == 0) spellDocTag_ = kit::SpellChecker::shared().uniqueSpellDocumentTag();
    return spellDocTag_;
}

Graphic* GraphicViewVellix::nextTextGraphicAfter(float top, float x) const {
    Graphic* chosen = nullptr;
    float bestT = 0, bestX = 10000;
    for (std::size_t i = glist_.size(); i-- > 0;) {
        Graphic* g = glist_[i].get();
        if (!graphicIsKindNamed(g, "TextGraphic")) continue;
        const kit::Rect b = g->bounds();
        const float t = b.origin.y + b.size.height;
        if (!(t < top || (t == top && b.origin.x > x))) continue;
        if (t > bestT || (t == bestT && b.origin.x < bestX)) {
            chosen = g;
            bestT = t;
            bestX = b.origin.x;
        }
    }
    return chosen;
}

void GraphicViewVellix::checkSpelling(kit::Object* sender) {
    (void)sender;
    kit::SpellChecker& checker = kit::SpellChecker::shared();
    if (!checker.hasDictionary()) {
        kit::runAlert(kit::localized("Pellum", "Spelling"), kit::localized("Pellum", "No dictionary for checking spelling was found."));
        return;
    }
    kit::Window* w = window();
    if (!w) return;
    // Each step opens the next text: a round ends within two passes over the page (the
    // bound stops a text that will not open from turning it for ever).
    std::size_t steps = 3 * glist_.size() + 6;
    while (steps-- > 0) {
        auto* editor = dynamic_cast<kit::TextView*>(w->firstResponder());
        float top = 10000, x = 0;
        if (editor) {
            const std::u16string& text = editor->textStorage().string();
            const kit::TextRange sel = editor->selectedRange();
            kit::TextRange bad = checker.checkSpellingOfStringStartingAt(text, sel.location + sel.length, false,
                                                                         spellDocumentTag());
            if (bad.length) {
                editor->setSelectedRange(bad);
                if (kit::View* shown = editor->superview()) shown->displayRect(editor->frame());
                checker.updateSpellingPanelWithMisspelledWord(
                    kit::utf16ToUtf8(std::u16string_view(text).substr(bad.location, bad.length)));
                endRound();
                return;
            }
            auto* edited = dynamic_cast<Graphic*>(editor->delegate());
            if (edited) {
                if (!roundStart) {
                    roundStart = edited;
                    oneMorePass = true;
                }
                const kit::Rect b = edited->bounds();
                top = b.origin.y + b.size.height;
                x = b.origin.x;
            }
        }
        Graphic* next = nextTextGraphicAfter(top, x);
        w->makeFirstResponder(host_.get());
        if (auto* t = next ? dynamic_cast<TextGraphic*>(next) : nullptr) t->editIn(nullptr, this);
        if (next == roundStart) {
            if (!oneMorePass) {
                checker.updateSpellingPanelWithMisspelledWord("");
                endRound();
                return;
            }
            oneMorePass = false;
        }
    }
    endRound();
}

void GraphicViewVellix::ignoreSpelling(kit::Object* sender) {
    if (auto* panel = dynamic_cast<kit::SpellingPanel*>(sender))
        kit::SpellChecker::shared().ignoreWordInSpellDocumentWithTag(panel->stringValue(), spellDocumentTag());
}

void GraphicViewVellix::showGuessPanel(kit::Object* sender) {
    (void)sender;
    kit::SpellChecker::shared().spellingPanel().orderFront();
}

}  // namespace pellum
