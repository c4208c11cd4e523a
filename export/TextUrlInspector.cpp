/*
 * Shows and edits the link at the start of the selection in a text view. showTextLinkNumberInText
 * remembers the view in text_ and copies the stored link into the controls; updateLink and
 * deleteLink go the other way and write to that view, at whatever its selection is by then. The
 * checked button's id (0 this document, 1 URL, 2 no link) decides how the fields are taken, and
 * updateUI enables the other controls to match it.
 */
#include "export/TextUrlInspector.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "export/TBHTMLInspector.h"
#include "export/TextViewLinks.h"
#include "model/TextLinkRecord.h"
#include "panels/InspectorController.h"
#include "panels/PaneWidgets.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Window.h"

namespace pellum {

KIT_DEFINE_CLASS(TextUrlInspector, InspectorGV, 0)

QWidget* TextUrlInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("TextUrlInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    thisDocOrURLMatrix_ = new QButtonGroup(view);
    auto* kinds = new QHBoxLayout;
    column->addLayout(kinds);
    // The ids follow the order of the titles, and the rest of the class uses them as bare numbers,
    // so moving or inserting a title here changes what those numbers mean.
    int tag = 0;
    for (const char* title : {"This document", "URL", "No link"}) {
        auto* b = new QRadioButton(paneText(title));
        thisDocOrURLMatrix_->addButton(b, tag++);
        kinds->addWidget(b);
    }
    thisDocOrURLMatrix_->button(2)->setChecked(true);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    grid->addWidget(new QLabel(paneText("Page")), 0, 0);
    pageNumField_ = new QLineEdit("1");
    grid->addWidget(pageNumField_, 0, 1);
    grid->addWidget(new QLabel(paneText("Anchor")), 1, 0);
    destAnchorPopup_ = new QComboBox;
    grid->addWidget(destAnchorPopup_, 1, 1);
    grid->addWidget(new QLabel(paneText("URL")), 2, 0);
    urlField_ = weblinks::makeURLField();
    grid->addWidget(urlField_, 2, 1);
    grid->addWidget(new QLabel(paneText("Anchor Name")), 3, 0);
    anchorNameField_ = new QLineEdit;
    grid->addWidget(anchorNameField_, 3, 1);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    updateButton_ = new QPushButton(paneText("Set Link"));
    deleteButton_ = new QPushButton(paneText("Delete Link"));
    openButton_ = new QPushButton(paneText("Open"));
    buttons->addWidget(updateButton_);
    buttons->addWidget(deleteButton_);
    buttons->addStretch(1);
    buttons->addWidget(openButton_);
    column->addStretch(1);
    weblinks::fillAnchorPopup(destAnchorPopup_, nullptr, false, 1, std::nullopt);

    // These signals answer to the user, not to setText or setChecked, so filling the fields from a
    // link does not switch the checked button. view is the context object, so the connections end
    // with it.
    QObject::connect(thisDocOrURLMatrix_, &QButtonGroup::idClicked, view, [this](int) { updateUI(); });
    QObject::connect(pageNumField_, &QLineEdit::textEdited, view, [this] { controlTextDidBeginEditing(pageNumField_); });
    // Finishing the page field does more than refill the anchor list: loadAnchors also writes the
    // link to the text.
    QObject::connect(pageNumField_, &QLineEdit::editingFinished, view, [this] { loadAnchors(); });
    QObject::connect(urlField_->lineEdit(), &QLineEdit::textEdited, view,
                     [this] { controlTextDidBeginEditing(urlField_); });
    QObject::connect(urlField_, &QComboBox::activated, view, [this](int) { comboBoxChangedSelection(); });
    QObject::connect(updateButton_, &QPushButton::clicked, view, [this] { updateLink(); });
    QObject::connect(deleteButton_, &QPushButton::clicked, view, [this] { deleteLink(); });
    QObject::connect(openButton_, &QPushButton::clicked, view, [this] { openAURL(); });
    // Shows no link until a text is shown.
    openButton_->setEnabled(false);
    destAnchorPopup_->setEnabled(false);
    return view;
}

// Resets only the controls and leaves text_ alone, so updateLink still has a target afterwards.
void TextUrlInspector::emptyInspector() {
    view();
    thisDocOrURLMatrix_->button(2)->setChecked(true);
    urlField_->setEditText("");
    pageNumField_->setText("1");
    openButton_->setEnabled(false);
    anchorNameField_->setText("");
    destAnchorPopup_->setEnabled(false);
}

void TextUrlInspector::showTextLinkNumberInText(const std::string* link, int number, kit::TextView* t) {
    (void)link;
    (void)number;
    view();
    // A caret at the very end has no character to read a link from: in a text of 5 characters,
    // location 5 is already out of range.
    if (!t || t->textStorage().length() == 0 || t->selectedRange().location >= t->textStorage().length())
        return emptyInspector();
    kit::Window* w = t->window();
    const kit::Event* e = w ? w->currentEvent() : nullptr;
    // Key presses are excluded so that a keyboard shortcut with Command does not open the link.
    const bool commandClick = e && e->command() && e->type != kit::EventType::KeyDown;
    // Taken before the check for a link, so that Set Link can add one to text that has none yet.
    text_ = t;
    kit::TextStorage& storage = t->textStorage();
    size_t s = 0, n = 0;
    const std::string v = storage.namedAt(kTextLinkAttribute, t->selectedRange().location, 0, storage.length(), &s, &n);
    if (v.empty()) return emptyInspector();
    const bool local = TextLinkRecord::isLocal(v);
    const std::string href = TextLinkRecord::HREFOnly(v).value_or(std::string());
    const std::string source = TextLinkRecord::sourceAnchor(v).value_or(std::string());
    const std::optional<std::string> dest = TextLinkRecord::destinationAnchor(v);
    const int page = TextLinkRecord::pageNumberForLink(v);
    // A link that is neither local nor has an address, just a source anchor, shows as "No link"
    // with its name still in the anchor field.
    thisDocOrURLMatrix_->button(local ? 0 : href.empty() ? 2 : 1)->setChecked(true);
    anchorNameField_->setText(QString::fromStdString(source));
    if (local) {
        pageNumField_->setText(QString::number(page));
        urlField_->setEditText("");
    } else {
        urlField_->setEditText(QString::fromStdString(href));
    }
    // This has to come before updateUI, which enables the popup by the number of entries loaded
    // here.
    loadDestPopupPNumAnchor(true, page, dest);
    updateUI();
    // Comes last because openAURL reads the controls, not the link string.
    if (commandClick) openAURL();
}

void TextUrlInspector::updateLink(kit::Object* sender) {
    (void)sender;
    view();
    kit::TextView* t = text_.get();
    if (!t) return;
    const bool local = thisDocOrURLMatrix_->checkedId() == 0;
    const int page = weblinks::intValue(pageNumField_);
    const std::string url = urlField_->currentText().toStdString();
    const std::string source = anchorNameField_->text().toStdString();
    kit::TextStorage& storage = t->textStorage();
    const size_t at = t->selectedRange().location;
    size_t s = 0, n = 0;
    // s and n receive the extent of the run that carries the link, so the caret may be anywhere in
    // it and the whole link is rewritten. At the end of the text the empty string stands for no
    // link, and the other branch is taken.
    const std::string v = at < storage.length() ? storage.namedAt(kTextLinkAttribute, at, 0, storage.length(), &s, &n)
                                                : std::string();
    if (!v.empty()) {
        storage.setNamed(kTextLinkAttribute,
                         TextLinkRecord::HREFLinksToDocPageNumberSourceAnchorDestAnchor(url, local, page, source,
                                                                                        destinationAnchor()),
                         s, n);
        t->didChangeText();
    } else {
        textlinks::urlFromURI(t, url, std::nullopt, local, page, source, destinationAnchor());
    }
    updateUI();
}

void TextUrlInspector::deleteLink(kit::Object* sender) {
    (void)sender;
    kit::TextView* t = text_.get();
    if (!t) return;
    kit::TextStorage& storage = t->textStorage();
    // Only attributes change below, not characters, so this range is still valid when it is set
    // again after didChangeText.
    const kit::TextRange kept = t->selectedRange();
    if (kept.location >= storage.length()) return;
    size_t s = 0, n = 0;
    if (storage.namedAt(kTextLinkAttribute, kept.location, 0, storage.length(), &s, &n).empty()) return;
    // The link goes from its full run, even if only part is selected: with a link at 4 of length 4
    // and the caret at 6, all four characters lose it. The underline must go too, since
    // getHTMLCode in TextToHTML.cpp takes underlined runs for links and would use up a record on
    // it.
    storage.modify(s, n, [](kit::TextAttributes& a) {
        a.named.erase(kTextLinkAttribute);
        a.underline = false;
    });
    t->didChangeText();
    t->setSelectedRange(kept);
    emptyInspector();
}

void TextUrlInspector::openAURL(kit::Object* sender) {
    (void)sender;
    view();
    // Works from what the controls show now, including edits not yet set on the text. Address and
    // page are both passed; the flag says whether the target is in this document.
    weblinks::follow(controller_ ? controller_->graphicView() : nullptr, thisDocOrURLMatrix_->checkedId() == 0,
                     urlField_->currentText().toStdString(), weblinks::intValue(pageNumField_), destinationAnchor());
}

void TextUrlInspector::loadAnchors(kit::Object* sender) {
    (void)sender;
    view();
    // The old anchor belonged to the previous page, so none is asked for. The list is refilled
    // before updateLink, which takes the destination from it.
    loadDestPopupPNumAnchor(true, weblinks::intValue(pageNumField_), std::nullopt);
    updateLink();
}

void TextUrlInspector::loadDestPopupPNumAnchor(bool local, int page, const std::optional<std::string>& anchor) {
    view();
    weblinks::fillAnchorPopup(destAnchorPopup_, controller_ ? controller_->graphicView() : nullptr, local, page, anchor);
}

std::optional<std::string> TextUrlInspector::destinationAnchor() const {
    return weblinks::selectedAnchor(destAnchorPopup_);
}

void TextUrlInspector::updateUI(kit::Object* sender) {
    (void)sender;
    view();
    const int tag = thisDocOrURLMatrix_->checkedId();
    openButton_->setEnabled(tag == 0 || tag == 1);
    // A single entry leaves nothing to choose, so the popup is enabled from two entries up.
    destAnchorPopup_->setEnabled(tag == 0 && destAnchorPopup_->count() > 1);
}

void TextUrlInspector::comboBoxChangedSelection() {
    view();
    // setChecked does not emit idClicked, so updateUI has to be called by hand.
    thisDocOrURLMatrix_->button(1)->setChecked(true);
    updateUI();
    // The caret moves only after the combo box has handled the choice. With urlField_ as context,
    // the call is dropped if the field is gone by then.
    QTimer::singleShot(100, urlField_, [this] { goToEndOfText(); });
}

void TextUrlInspector::goToEndOfText() {
    if (urlField_ && urlField_->lineEdit()) urlField_->lineEdit()->end(false);
}

// Typing in a field picks the matching kind: with "No link" checked, a digit typed as the page
// number checks button 0. Nothing changes if that kind is already chosen or the control is neither
// field.
void TextUrlInspector::controlTextDidBeginEditing(QObject* control) {
    view();
    int kind = -1;
    if (control == pageNumField_) kind = 0;
    else if (control == urlField_ || control == urlField_->lineEdit()) kind = 1;
    if (kind < 0 || kind == thisDocOrURLMatrix_->checkedId()) return;
    thisDocOrURLMatrix_->button(kind)->setChecked(true);
    updateUI();
}

}  // namespace pellum
