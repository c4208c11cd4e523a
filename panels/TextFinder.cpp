/*
 * Carries out find and replace commands on the focused text through a small adapter interface,
 * implemented once for kit text views, once for Qt's multi-line edits and once for line edits. A
 * command asks textObjectToSearchIn for a new adapter, searches a string copy of the text and
 * applies the result as ranges. findString_ is the shared state: the panel's field feeds it before
 * a search, and the find pasteboard is read into it or written from it as the application gains or
 * loses activation, with changed_ telling whether there is anything to write. The controls are
 * built on first use, so the search and replace commands test them for null.
 */
#include "panels/TextFinder.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/appkit/Application.h"
#include "platform/appkit/Beep.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(TextFinder, kit::Object, 0)

FoundRange findStringSelectedRangeOptionsWrap(const QString& receiver, const QString& s, FoundRange selected,
                                             unsigned options, bool wrap) {
    const qsizetype length = receiver.size();
    // Clamping keeps 0 <= start <= end <= length even when the selection reaches past the end of
    // the receiver, so the two parts searched below are always valid.
    const qsizetype start = std::clamp<qsizetype>(selected.location, 0, length);
    const qsizetype end = std::clamp<qsizetype>(selected.location + selected.length, start, length);
    const Qt::CaseSensitivity cs = (options & CaseInsensitiveSearch) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool backwards = options & BackwardsSearch;
    // The occurrence inside [from, to): the first, or the last when searching backwards.
    auto within = [&](qsizetype from, qsizetype to) -> FoundRange {
        // An empty search string counts as no match, so callers can take length 0 as failure. The
        // size test also keeps to - s.size() from going negative, which lastIndexOf would read as
        // an offset from the end.
        if (s.isEmpty() || to - from < s.size()) return {};
        // lastIndexOf takes the last position where a match may start, so a match found from to -
        // s.size() ends at to at the latest.
        const qsizetype at = backwards ? receiver.lastIndexOf(s, to - s.size(), cs) : receiver.indexOf(s, from, cs);
        // Both searches can run beyond the part asked for: indexOf goes on past to, lastIndexOf
        // goes on below from. A result of -1 is also caught here, since from is at least 0.
        if (at < from || at + s.size() > to) return {};
        return {at, s.size()};
    };
    // The selected text belongs to neither part, which is what makes repeated finds advance. In
    // "abcabc" with {3, 3} selected, a forward search for "abc" tries [6, 6), finds nothing, and
    // wraps to [0, 3), giving {0, 3}.
    FoundRange found = backwards ? within(0, start) : within(end, length);
    if (found.length == 0 && wrap) found = backwards ? within(end, length) : within(0, start);
    return found;
}

namespace {

// A kit text view: the rich text views and the canvas's field editors.
class KitText : public TextFinder::Text {
public:
    // Holds a reference to the view for as long as the adapter exists. Ranges count UTF-16 units,
    // the same units as QString indexes, so they pass through without conversion.
    explicit KitText(kit::TextView* view) : view_(view) {}
    QString string() const override { return QString::fromStdU16String(view_->textStorage().string()); }
    FoundRange selectedRange() const override {
        const kit::TextRange r = view_->selectedRange();
        return {qsizetype(r.location), qsizetype(r.length)};
    }
    void setSelectedRange(FoundRange r) override { view_->setSelectedRange({size_t(r.location), size_t(r.length)}); }
    // Edits the text storage directly; the view hears of it through didChangeText, which the
    // finder calls once after its replacements.
    void replaceRange(FoundRange r, const QString& s) override {
        view_->textStorage().replace(size_t(r.location), size_t(r.length), s.toStdU16String());
    }
    void didChangeText() override { view_->didChangeText(); }

private:
    kit::Ref<kit::TextView> view_;
};

// A plain Qt text edit.
template <class Edit>
class QtText : public TextFinder::Text {
public:
    explicit QtText(Edit* edit) : edit_(edit) {}
    QString string() const override { return edit_->toPlainText(); }
    FoundRange selectedRange() const override {
        const QTextCursor c = edit_->textCursor();
        return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
    }
    // The anchor goes to the start and the cursor to the end of the range, so ensureCursorVisible
    // afterwards brings the end of the match into view.
    void setSelectedRange(FoundRange r) override {
        QTextCursor c = edit_->textCursor();
        c.setPosition(int(r.location));
        c.setPosition(int(r.location + r.length), QTextCursor::KeepAnchor);
        edit_->setTextCursor(c);
    }
    // Ignores the range and scrolls to the cursor, so setSelectedRange must be called first.
    void scrollRangeToVisible(FoundRange) override { edit_->ensureCursorVisible(); }
    // Works through a separate cursor on the document, leaving the selection for the finder to set
    // afterwards.
    void replaceRange(FoundRange r, const QString& s) override {
        QTextCursor c(edit_->document());
        c.setPosition(int(r.location));
        c.setPosition(int(r.location + r.length), QTextCursor::KeepAnchor);
        c.insertText(s);
    }
    // Groups the replacements that follow into one undo step. The edit block belongs to the
    // document, so edits made through replaceRange's own cursor join it; batch_ is kept so that
    // endEditing closes the same block.
    void beginEditing() override {
        batch_ = QTextCursor(edit_->document());
        batch_.beginEditBlock();
    }
    void endEditing() override { batch_.endEditBlock(); }

private:
    // Not owned. Adapters are made for one command and dropped at its end.
    Edit* edit_;
    QTextCursor batch_;
};

class LineText : public TextFinder::Text {
public:
    explicit LineText(QLineEdit* edit) : edit_(edit) {}
    QString string() const override { return edit_->text(); }
    FoundRange selectedRange() const override {
        // Without a selection selectionStart() returns -1, so the cursor position stands in as an
        // empty range.
        if (!edit_->hasSelectedText()) return {edit_->cursorPosition(), 0};
        return {edit_->selectionStart(), edit_->selectionLength()};
    }
    void setSelectedRange(FoundRange r) override { edit_->setSelection(int(r.location), int(r.length)); }
    void replaceRange(FoundRange r, const QString& s) override {
        // insert() replaces the selected text, so the range has to be selected first; the previous
        // selection is lost.
        edit_->setSelection(int(r.location), int(r.length));
        edit_->insert(s);
    }

private:
    QLineEdit* edit_;
};

// Follows the application's activation.
class Activation : public QObject {
public:
    explicit Activation(TextFinder* finder) : finder_(finder) {
        // Becoming active reloads the search string each time. Of the other states, just the first
        // one after being active writes it back, so going from inactive to hidden does not write
        // twice.
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                active_ = true;
                finder_->appDidActivate();
            } else if (active_) {
                active_ = false;
                finder_->addWillDeactivate();
            }
        });
    }

private:
    TextFinder* finder_;
    bool active_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
};

QString localizedQ(const char* table, const char* key) { return QString::fromStdString(kit::localized(table, key)); }

}  // namespace

// changed_ has to be set before loading, because a successful load clears it. If the pasteboard
// holds no string, it stays true.
TextFinder::TextFinder() {
    if (qApp) activation_ = new Activation(this);
    findString_ = QString();
    changed_ = true;
    loadFindStringFromPasteboard();
}

TextFinder::~TextFinder() {
    delete activation_;
    // The controls are children of the panel's widget but owned by controls_. Detaching them
    // leaves the unique_ptr as their one owner.
    if (controls_) controls_->setParent(nullptr);
}

TextFinder* TextFinder::sharedInstance() {
    // Held for the life of the process.
    static TextFinder* shared = [] {
        kit::Ref<TextFinder> made = kit::make<TextFinder>();
        // Balances the release done by the local reference when the lambda returns; without it the
        // returned pointer would dangle.
        made->retain();
        return made.get();
    }();
    return shared;
}

// ---- The find pasteboard ----------------------------------------------------------------

bool TextFinder::usesSystemFindBuffer() { return qApp && QGuiApplication::clipboard()->supportsFindBuffer(); }

void TextFinder::appDidActivate() { loadFindStringFromPasteboard(); }

void TextFinder::addWillDeactivate() { loadFindStringToPasteboard(); }

void TextFinder::loadFindStringFromPasteboard() {
    QString s;
    if (usesSystemFindBuffer()) s = QGuiApplication::clipboard()->text(QClipboard::FindBuffer);
    else if (auto got = kit::Pasteboard::named("Find")->stringForType(kit::StringPboardType)) s = QString::fromStdString(*got);
    // An empty pasteboard leaves the current search string alone.
    if (s.isEmpty()) return;
    // Assigned directly and not through setFindString, which would mark the string as changed
    // although it now equals the pasteboard's.
    findString_ = s;
    if (findTextField_) {
        findTextField_->setText(s);
        findTextField_->selectAll();
    }
    changed_ = false;
}

void TextFinder::loadFindStringToPasteboard() {
    // Skips the write when the string has not changed since the last exchange, so the pasteboard's
    // content is not replaced needlessly.
    if (!changed_) return;
    if (usesSystemFindBuffer()) {
        QGuiApplication::clipboard()->setText(findString_, QClipboard::FindBuffer);
    } else {
        kit::Pasteboard* pb = kit::Pasteboard::named("Find");
        pb->declareTypesOwner({kit::StringPboardType}, nullptr);
        pb->setStringForType(findString_.toStdString(), kit::StringPboardType);
    }
    changed_ = false;
}

// ---- The panel ----------------------------------------------------------------------------

void TextFinder::loadUI() {
    // A non-null find field means that the panel is already built; a later call just refreshes the
    // field from findString_.
    if (!findTextField_) {
        controls_ = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(controls_.get());
        auto* grid = new QGridLayout;
        findTextField_ = new QLineEdit;
        replaceTextField_ = new QLineEdit;
        grid->addWidget(new QLabel(localizedQ("FindPanel", "Find:")), 0, 0);
        grid->addWidget(findTextField_, 0, 1);
        grid->addWidget(new QLabel(localizedQ("FindPanel", "Replace with:")), 1, 0);
        grid->addWidget(replaceTextField_, 1, 1);
        column->addLayout(grid);

        auto* options = new QHBoxLayout;
        ignoreCaseButton_ = new QCheckBox(localizedQ("FindPanel", "Ignore case"));
        ignoreCaseButton_->setChecked(true);
        options->addWidget(ignoreCaseButton_);
        options->addStretch();
        options->addWidget(new QLabel(localizedQ("FindPanel", "Replace All in:")));
        replaceAllScopeMatrix_ = new QButtonGroup(controls_.get());
        auto* entire = new QRadioButton(localizedQ("FindPanel", "Entire text"));
        auto* selection = new QRadioButton(localizedQ("FindPanel", "Selection"));
        // The tags serve as button ids, so checkedId() in replaceAll tells the scope directly.
        replaceAllScopeMatrix_->addButton(entire, entireTextTag);
        replaceAllScopeMatrix_->addButton(selection, selectionTag);
        entire->setChecked(true);
        options->addWidget(entire);
        options->addWidget(selection);
        column->addLayout(options);

        statusField_ = new QLabel;
        column->addWidget(statusField_);

        auto* buttons = new QHBoxLayout;
        auto button = [&](const char* title, void (TextFinder::*action)(kit::Object*)) {
            auto* b = new QPushButton(localizedQ("FindPanel", title));
            // Push buttons inside a dialog are auto-default unless told otherwise and can then
            // take the Return key; Next is made the default explicitly below.
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, [this, action] { (this->*action)(nullptr); });
            buttons->addWidget(b);
            return b;
        };
        button("Replace All", &TextFinder::replaceAll);
        button("Replace", &TextFinder::replace);
        button("Replace & Find", &TextFinder::replaceAndFind);
        button("Previous", &TextFinder::findPrevious);
        findNextButton_ = button("Next", &TextFinder::findNext);
        findNextButton_->setDefault(true);
        column->addLayout(buttons);
        QObject::connect(findTextField_, &QLineEdit::returnPressed, [this] { findNextAndOrderFindPanelOut(); });

        panel_ = kit::make<kit::Panel>(kit::Rect(200, 300, 460, 150), kit::localized("FindPanel", "Find"));
        // setParent leaves a widget hidden, hence the show(). No layout ties the controls to the
        // panel, so they are given the panel's own 460 by 150 size.
        controls_->setParent(panel_->widget());
        controls_->resize(460, 150);
        controls_->show();
        panel_->setFrameAutosaveName("Find");
    }
    findTextField_->setText(findString_);
}

kit::Panel* TextFinder::findPanel() {
    if (!findTextField_) loadUI();
    return panel_.get();
}

// Setting the same string again does nothing, so changed_ keeps its value and the pasteboard is
// not rewritten for a repeated search.
void TextFinder::setFindString(const QString& s) {
    if (s == findString_) return;
    findString_ = s;
    if (findTextField_) {
        findTextField_->setText(s);
        findTextField_->selectAll();
    }
    changed_ = true;
}

void TextFinder::setStatus(const std::string& text) {
    if (statusField_) statusField_->setText(QString::fromStdString(text));
}

// Combines the flags by bit: backwards with "Ignore case" checked gives 4 | 1 = 5. Until the panel
// is loaded there is no check box, and searches are case-sensitive.
unsigned TextFinder::options(bool forward) const {
    unsigned o = forward ? 0u : unsigned(BackwardsSearch);
    if (ignoreCaseButton_ && ignoreCaseButton_->isChecked()) o |= CaseInsensitiveSearch;
    return o;
}

// ---- The text searched ----------------------------------------------------------------

std::unique_ptr<TextFinder::Text> TextFinder::textObjectToSearchIn() const {
    if (testText_) return testText_();
    kit::Window* main = kit::Application::shared().mainWindow();
    if (!main) return nullptr;
    // The kit's first responder is tried before Qt's focus widget. A view that is neither editable
    // nor selectable falls through to the Qt checks.
    if (auto* view = dynamic_cast<kit::TextView*>(main->firstResponder()))
        if (view->editable || view->selectable) return std::make_unique<KitText>(view);
    // focusWidget() remembers the window's last focused child even while another window is active,
    // so the text is still found when the user is typing in the Find panel.
    QWidget* focus = main->widget() ? main->widget()->focusWidget() : nullptr;
    if (auto* e = qobject_cast<QTextEdit*>(focus)) return std::make_unique<QtText<QTextEdit>>(e);
    if (auto* e = qobject_cast<QPlainTextEdit*>(focus)) return std::make_unique<QtText<QPlainTextEdit>>(e);
    if (auto* e = qobject_cast<QLineEdit*>(focus)) return std::make_unique<LineText>(e);
    return nullptr;
}

// ---- Finding and replacing --------------------------------------------------------------

bool TextFinder::find(bool forward) {
    // Cleared first, so that no text, an empty text and no match all end in the beep and "Not
    // found" below.
    lastFindWasSuccessful_ = false;
    std::unique_ptr<Text> text = textObjectToSearchIn();
    if (text) {
        const QString string = text->string();
        if (!string.isEmpty()) {
            const FoundRange r =
                findStringSelectedRangeOptionsWrap(string, findString_, text->selectedRange(), options(forward), true);
            if (r.length > 0) {
                // Select before scrolling: the Qt multi-line adapter scrolls to the cursor that
                // this call places.
                text->setSelectedRange(r);
                text->scrollRangeToVisible(r);
                lastFindWasSuccessful_ = true;
            }
        }
    }
    if (!lastFindWasSuccessful_) {
        kit::beep();
        setStatus(kit::localized("FindPanel", "Not found"));
    } else {
        setStatus({});
    }
    return lastFindWasSuccessful_;
}

void TextFinder::orderFrontFindPanel(kit::Object*) {
    // Must come first, since it builds the find field used on the next lines.
    kit::Panel* panel = findPanel();
    findTextField_->selectAll();
    findTextField_->setFocus();
    panel->makeKeyAndOrderFront();
}

void TextFinder::findNext(kit::Object*) {
    // Once the panel exists its field decides what is searched for; before that, findString_ is
    // used as it stands.
    if (findTextField_) setFindString(findTextField_->text());
    find(true);
}

void TextFinder::findPrevious(kit::Object*) {
    if (findTextField_) setFindString(findTextField_->text());
    find(false);
}

void TextFinder::findNextAndOrderFindPanelOut(kit::Object*) {
    if (!findNextButton_) return;
    // click() runs findNext before it returns, so lastFindWasSuccessful_ already describes this
    // search on the next line. The panel closes on success and stays open, with its text selected
    // for retyping, on failure.
    findNextButton_->click();
    if (lastFindWasSuccessful_) panel_->orderOut();
    else findTextField_->selectAll();
}

void TextFinder::replace(kit::Object*) {
    std::unique_ptr<Text> text = textObjectToSearchIn();
    if (!text) {
        kit::beep();
    } else {
        const QString with = replaceTextField_ ? replaceTextField_->text() : QString();
        // Whatever is selected is replaced, without comparing it to the search string. An empty
        // selection inserts at the cursor, and an empty replacement deletes.
        const FoundRange r = text->selectedRange();
        text->beginEditing();
        text->replaceRange(r, with);
        text->endEditing();
        // Selecting the replacement lets the find in replaceAndFind continue after it, so a
        // replacement that contains the search string is not matched right away.
        text->setSelectedRange({r.location, with.size()});
        text->didChangeText();
    }
    setStatus({});
}

void TextFinder::replaceAndFind(kit::Object* sender) {
    replace(sender);
    findNext(sender);
}

void TextFinder::replaceAll(kit::Object*) {
    std::unique_ptr<Text> text = textObjectToSearchIn();
    if (!text) {
        kit::beep();
        return;
    }
    const QString string = text->string();
    const FoundRange selected = text->selectedRange();
    // Without a loaded panel the scope is the entire text.
    const bool entire = !replaceAllScopeMatrix_ || replaceAllScopeMatrix_->checkedId() == entireTextTag;
    const FoundRange scope = entire ? FoundRange{0, string.size()} : selected;
    const unsigned opts = options(false);
    if (findTextField_) setFindString(findTextField_->text());
    const QString with = replaceTextField_ ? replaceTextField_->text() : QString();

    // From the end of the scope toward its start, so a replacement holding the search string
    // is never searched again.
    int replaced = 0;
    // A copy that receives the same edits as the text, so the text need not be read again after
    // each replacement.
    QString working = string;
    qsizetype remainingEnd = scope.location + scope.length;
    text->beginEditing();
    while (!findString_.isEmpty()) {
        // Searching backwards from an empty selection at the end of what remains.
        const FoundRange r =
            findStringSelectedRangeOptionsWrap(working.left(remainingEnd), findString_, {remainingEnd, 0}, opts, false);
        // A match before the scope ends the loop. In "aXbX" with "bX" selected, {2, 2}, the X at 3
        // is replaced; the next match, at 1, lies before 2 and stops it.
        if (r.length == 0 || r.location < scope.location) break;
        text->replaceRange(r, with);
        working.replace(r.location, r.length, with);
        ++replaced;
        remainingEnd = r.location;
    }
    text->endEditing();
    if (replaced > 0) {
        // The selection grows or shrinks by the total change in length. Replacing X by XX in the
        // selected "bX" of "aXbX" takes the text from 4 to 5 characters, so {2, 2} becomes {2, 3}.
        if (!entire) text->setSelectedRange({scope.location, scope.length + qsizetype(working.size() - string.size())});
        else if (text->selectedRange().location + text->selectedRange().length > working.size())
            text->setSelectedRange({working.size(), 0});
        text->didChangeText();
        // The number is put in as text and not by printf formatting, so it follows the locale's
        // digit grouping.
        QString format = localizedQ("FindPanel", "%d replaced");
        setStatus(format.replace("%d", QLocale().toString(replaced)).toStdString());
    } else {
        kit::beep();
        setStatus(kit::localized("FindPanel", "Not found"));
    }
}

void TextFinder::enterSelection(kit::Object*) {
    std::unique_ptr<Text> text = textObjectToSearchIn();
    if (!text) return kit::beep();
    const FoundRange r = text->selectedRange();
    // An empty selection keeps the current search string.
    if (r.length > 0) setFindString(text->string().mid(r.location, r.length));
}

}  // namespace pellum
