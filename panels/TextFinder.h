// TextFinder: the one Find panel of the application. It finds the next or previous
// occurrence of a string in the text that has the keyboard in the main window (a text view,
// a canvas's field editor or a plain Qt text field), replaces the selection, or replaces every
// occurrence in the whole text or in the selection. The search string follows the find
// pasteboard each time the application becomes active, and goes back to it on leaving.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QString>

#include "platform/appkit/Panel.h"
#include "platform/foundation/Object.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace pellum {

// Search options of findStringSelectedRangeOptionsWrap.
enum FindOptions : unsigned { CaseInsensitiveSearch = 1, BackwardsSearch = 4 };

struct FoundRange {
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const FoundRange&) const = default;
};

// The occurrence of s in the receiver after the selected range (before it, backwards),
// wrapping to the other side when asked; length 0 when there is none.
FoundRange findStringSelectedRangeOptionsWrap(const QString& receiver, const QString& s, FoundRange selected,
                                             unsigned options, bool wrap);

class TextFinder : public kit::Object {
    KIT_CLASS(TextFinder)
public:
    // The tag of the Replace All scope that means the entire text.
    static constexpr int entireTextTag = 42;
    static constexpr int selectionTag = 43;

    // A text the panel searches in.
    class Text {
    public:
        virtual ~Text() = default;
        virtual QString string() const = 0;
        virtual FoundRange selectedRange() const = 0;
        virtual void setSelectedRange(FoundRange r) = 0;
        virtual void scrollRangeToVisible(FoundRange) {}
        virtual void replaceRange(FoundRange r, const QString& s) = 0;
        virtual void beginEditing() {}
        virtual void endEditing() {}
        // Told once after replacements.
        virtual void didChangeText() {}
    };

    TextFinder();
    ~TextFinder() override;
    static TextFinder* sharedInstance();

    void appDidActivate();
    void addWillDeactivate();
    void loadFindStringFromPasteboard();
    void loadFindStringToPasteboard();
    // Whether the system has a find buffer; else a pasteboard of this process serves.
    static bool usesSystemFindBuffer();

    void loadUI();
    kit::Panel* findPanel();
    const QString& findString() const { return findString_; }
    void setFindString(const QString& s);
    bool findStringChangedSinceLastPasteboardUpdate() const { return changed_; }
    bool lastFindWasSuccessful() const { return lastFindWasSuccessful_; }

    // The text that has the keyboard in the main window; null when none.
    std::unique_ptr<Text> textObjectToSearchIn() const;
    // Tests: the text to search in instead of the main window's.
    void setTextObjectForTesting(std::function<std::unique_ptr<Text>()> supplier) { testText_ = std::move(supplier); }

    bool find(bool forward);
    void orderFrontFindPanel(kit::Object* sender = nullptr);
    void findNext(kit::Object* sender = nullptr);
    void findPrevious(kit::Object* sender = nullptr);
    void findNextAndOrderFindPanelOut(kit::Object* sender = nullptr);
    void replace(kit::Object* sender = nullptr);
    void replaceAndFind(kit::Object* sender = nullptr);
    void replaceAll(kit::Object* sender = nullptr);
    // The selected text of the focused text becomes the search string.
    void enterSelection(kit::Object* sender = nullptr);

    // ---- The panel's controls (null until loaded) -------------------------------------------
    QLineEdit* findTextField() const { return findTextField_; }
    QLineEdit* replaceTextField() const { return replaceTextField_; }
    QCheckBox* ignoreCaseButton() const { return ignoreCaseButton_; }
    QPushButton* findNextButton() const { return findNextButton_; }
    QButtonGroup* replaceAllScopeMatrix() const { return replaceAllScopeMatrix_; }
    QLabel* statusField() const { return statusField_; }

private:
    void setStatus(const std::string& text);
    unsigned options(bool forward) const;

    QString findString_;
    kit::Ref<kit::Panel> panel_;
    std::unique_ptr<QWidget> controls_;
    QLineEdit* findTextField_ = nullptr;
    QLineEdit* replaceTextField_ = nullptr;
    QCheckBox* ignoreCaseButton_ = nullptr;
    QPushButton* findNextButton_ = nullptr;
    QButtonGroup* replaceAllScopeMatrix_ = nullptr;
    QLabel* statusField_ = nullptr;
    bool changed_ = false;
    bool lastFindWasSuccessful_ = false;
    QObject* activation_ = nullptr;
    std::function<std::unique_ptr<Text>()> testText_;
};

}  // namespace pellum
