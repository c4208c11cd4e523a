/*
 * Builds the controls of the URL pane and carries data both ways between them and the selection.
 * takeValuesFromVXG() fills the controls from a graphic's record; a user's edit ends in
 * updateHTMLRecord(), which has htmlRecord() read the controls and puts the result on the selected
 * graphics inside one change. updateUI() derives the enabled state from the link switch and the
 * chosen kind of link, so it runs after either of them changes. The control pointers stay null
 * until makeLayout() sets them, which is why methods call view() before using them. The weblinks
 * functions hold no state and work on the widgets passed in.
 */
#include "export/TBHTMLInspector.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/DocumentVellix.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/changes/SelectorChange.h"
#include "model/HTMLRecord.h"
#include "panels/InspectorController.h"
#include "panels/PaneWidgets.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(TBHTMLInspector, InspectorGV, 0)

const char* const kThisDocumentHREF = "This document";

namespace weblinks {

// Goes from the view to its window and from there to the window's delegate. A null view, a canvas
// without a window or a delegate of another class gives an empty list rather than an error.
std::vector<std::string> anchorsForPage(GraphicView* view, int page) {
    auto* canvas = dynamic_cast<GraphicViewTamberDesign*>(view);
    kit::Window* w = canvas ? canvas->window() : nullptr;
    auto* doc = w ? dynamic_cast<DocumentVellix*>(w->delegate()) : nullptr;
    return doc ? doc->anchorsForPage(page) : std::vector<std::string>();
}

// Serves both as the first item of the pop-up and as the text selectedAnchor() compares with, so
// both must take it from here to agree in every language.
QString noAnchorTitle() { return QString::fromStdString(kit::localized("Pellum", "No anchor")); }

// Spaces around the number are ignored: " 7 " gives 7. Empty text, "3a", a number too large for
// int and a null field all give 0.
int intValue(const QLineEdit* field) {
    bool ok = false;
    const int n = field ? field->text().trimmed().toInt(&ok) : 0;
    return ok ? n : 0;
}

void fillAnchorPopup(QComboBox* popup, GraphicView* view, bool local, int page,
                     const std::optional<std::string>& anchor) {
    popup->clear();
    popup->addItem(noAnchorTitle());
    if (local)
        for (const std::string& a : anchorsForPage(view, page)) popup->addItem(QString::fromStdString(a));
    int at = 0;
    if (anchor && !anchor->empty()) {
        const int found = popup->findText(QString::fromStdString(*anchor), Qt::MatchExactly);
        // Index 0 is the "No anchor" item and -1 means not found, so both leave the selection at
        // 0. With anchors "top" and "end" listed, "end" is found at 2.
        if (found > 0) at = found;
    }
    popup->setCurrentIndex(at);
}

// No pop-up, no selection, empty text and the "No anchor" title all read as no anchor, so callers
// have one case to test.
std::optional<std::string> selectedAnchor(const QComboBox* popup) {
    if (!popup || popup->currentIndex() < 0) return std::nullopt;
    const QString t = popup->currentText();
    if (t.isEmpty() || t == noAnchorTitle()) return std::nullopt;
    return t.toStdString();
}

// An empty address is ignored. A missing anchor goes on as an empty string, together with the page
// number.
void follow(GraphicView* view, bool local, const std::string& url, int page, const std::optional<std::string>& anchor) {
    if (!view) return;
    if (!local) {
        if (!url.empty()) view->openTheURL(url);
        return;
    }
    view->seekPageAnchor(page, anchor.value_or(std::string()));
}

QStringList offeredURLs() {
    return {"https://", "http://", "mailto:", "ftp://", "index.html"};
}

QComboBox* makeURLField() {
    auto* field = new QComboBox;
    field->setEditable(true);
    // Pressing Return on a typed address leaves the offered list as it is.
    field->setInsertPolicy(QComboBox::NoInsert);
    field->addItems(offeredURLs());
    field->setCurrentIndex(-1);
    field->setEditText("");
    return field;
}

}  // namespace weblinks

namespace {

// The tag becomes the button's id in the group. Other methods read it through checkedId(): 0 is a
// link into this document, 1 an address.
QRadioButton* radio(QButtonGroup* group, QBoxLayout* into, const char* title, int tag) {
    auto* b = new QRadioButton(paneText(title));
    group->addButton(b, tag);
    into->addWidget(b);
    return b;
}

QLineEdit* labelledField(QGridLayout* grid, int row, const char* title) {
    grid->addWidget(new QLabel(paneText(title)), row, 0);
    auto* f = new QLineEdit;
    // The label is not tied to the field as its buddy, so the field gets the title as its own
    // accessible name.
    f->setAccessibleName(paneText(title));
    grid->addWidget(f, row, 1);
    return f;
}

}  // namespace

// Lays out the controls in their starting state (this document, page 1, no anchor) and then
// connects them. The view is the context of the connections, so they end with it.
QWidget* TBHTMLInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("TBHTMLInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    hasHTMLRecordSwitch_ = makeSwitch(column, "Link");
    thisDocOrURLMatrix_ = new QButtonGroup(view);
    auto* kinds = new QHBoxLayout;
    column->addLayout(kinds);
    radio(thisDocOrURLMatrix_, kinds, "This document", 0)->setChecked(true);
    radio(thisDocOrURLMatrix_, kinds, "URL", 1);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    pageNumField_ = labelledField(grid, 0, "Page");
    pageNumField_->setText("1");
    grid->addWidget(new QLabel(paneText("Anchor")), 1, 0);
    destAnchorPopup_ = new QComboBox;
    grid->addWidget(destAnchorPopup_, 1, 1);
    grid->addWidget(new QLabel(paneText("URL")), 2, 0);
    urlField_ = weblinks::makeURLField();
    grid->addWidget(urlField_, 2, 1);
    commentField_ = labelledField(grid, 3, "Comment");
    anchorNameField_ = labelledField(grid, 4, "Anchor Name");
    altText_ = new QLabel(paneText("Alternate Image"));
    grid->addWidget(altText_, 5, 0);
    altImageURLField_ = new QLineEdit;
    grid->addWidget(altImageURLField_, 5, 1);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    loadImageButton_ = new QPushButton(paneText("Image..."));
    openButton_ = new QPushButton(paneText("Open"));
    buttons->addWidget(loadImageButton_);
    buttons->addStretch(1);
    buttons->addWidget(openButton_);
    column->addStretch(1);
    weblinks::fillAnchorPopup(destAnchorPopup_, nullptr, false, 1, std::nullopt);

    // The signals connected below come from the user's actions, not from setChecked(), setText()
    // or setCurrentIndex(). This lets takeValuesFromVXG() fill the controls without starting a
    // change.
    auto edit = [this] { updateHTMLRecord(); };
    QObject::connect(hasHTMLRecordSwitch_, &QCheckBox::clicked, view, edit);
    // A new kind or page goes through loadAnchors(), so the pop-up is refilled before the record
    // is read and an anchor of the previous page is not stored with the new one.
    QObject::connect(thisDocOrURLMatrix_, &QButtonGroup::idClicked, view, [this](int) { loadAnchors(); });
    QObject::connect(pageNumField_, &QLineEdit::editingFinished, view, [this] { loadAnchors(); });
    QObject::connect(destAnchorPopup_, &QComboBox::activated, view, edit);
    QObject::connect(urlField_->lineEdit(), &QLineEdit::editingFinished, view, edit);
    QObject::connect(urlField_, &QComboBox::activated, view, [this](int) {
        // The kind must switch to URL first: htmlRecord() looks at the checked button and would
        // otherwise store a link into this document instead of the picked address.
        comboBoxChangedSelection();
        updateHTMLRecord();
    });
    for (QLineEdit* f : {commentField_, anchorNameField_, altImageURLField_})
        QObject::connect(f, &QLineEdit::editingFinished, view, edit);
    QObject::connect(loadImageButton_, &QPushButton::clicked, view, [this] { loadImagePath(); });
    QObject::connect(openButton_, &QPushButton::clicked, view, [this] { openAURL(); });
    return view;
}

// With the switch off, an anchor name alone still makes a record: "top" gives one that holds just
// the source anchor, and an empty name gives null. With it on, the record describes a link, and
// the anchor name goes along even when empty.
kit::Ref<HTMLRecord> TBHTMLInspector::htmlRecord() {
    view();
    const std::string anchor = anchorNameField_->text().toStdString();
    if (!hasHTMLRecordSwitch_->isChecked()) {
        if (anchor.empty()) return nullptr;
        auto r = kit::make<HTMLRecord>();
        r->initForSourceAnchor(anchor);
        return r;
    }
    const bool local = thisDocOrURLMatrix_->checkedId() == 0;
    const std::string href = local ? std::string(kThisDocumentHREF) : urlField_->currentText().toStdString();
    auto r = kit::make<HTMLRecord>();
    // The destination anchor is passed for local links alone, since the pop-up may still show one
    // after the kind has changed to URL.
    r->initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor(
        href, commentField_->text().toStdString(), local, weblinks::intValue(pageNumField_), anchor,
        local ? destinationAnchor() : std::nullopt);
    const std::string alt = altImageURLField_->text().toStdString();
    if (!alt.empty()) r->setAltImageURL(alt);
    return r;
}

// Without a canvas there is nothing to edit and just the controls are refreshed. Otherwise the
// record is built once and given to each selected graphic; a null record goes to them as null. The
// assignments must lie between startChange() and endChange() to belong to the change.
void TBHTMLInspector::updateHTMLRecord(kit::Object* sender) {
    (void)sender;
    GraphicView* canvas = controller_ ? controller_->graphicView() : nullptr;
    if (!canvas) {
        updateUI();
        return;
    }
    kit::Ref<HTMLRecord> record = htmlRecord();
    kit::Ref<SelectorChange> change = SelectorChange::htmlRecordChange(canvas, "URL Info");
    change->startChange();
    controller_->graphicsPerform([&](Graphic& g) { g.setHtmlRecord(record.get()); });
    updateUI();
    change->endChange();
}

void TBHTMLInspector::loadImagePath(kit::Object* sender) {
    (void)sender;
    view();
    const std::string path = HTMLRecord::loadAlternateImagePath();
    // A cancelled panel changes nothing.
    if (path.empty()) return;
    altImageURLField_->setText(QString::fromStdString(path));
    // htmlRecord() leaves out the alternate image while the switch is off. Setting it from code
    // sends no clicked signal, hence the explicit update that follows.
    hasHTMLRecordSwitch_->setChecked(true);
    updateHTMLRecord();
}

void TBHTMLInspector::loadAnchors(kit::Object* sender) {
    (void)sender;
    view();
    // Passing no anchor selects "No anchor". The list is filled for the page even when URL is the
    // chosen kind; the pop-up is then just disabled.
    loadDestPopupPNumAnchor(true, weblinks::intValue(pageNumField_), std::nullopt);
    updateHTMLRecord();
}

void TBHTMLInspector::loadDestPopupPNumAnchor(bool local, int page, const std::optional<std::string>& anchor) {
    view();
    weblinks::fillAnchorPopup(destAnchorPopup_, controller_ ? controller_->graphicView() : nullptr, local, page, anchor);
    // A count of 1 means that "No anchor" is the sole item, so there is nothing to choose.
    destAnchorPopup_->setEnabled(thisDocOrURLMatrix_->checkedId() == 0 && destAnchorPopup_->count() > 1);
}

// Does not call view(), being const; before the layout exists the pop-up is null and the answer is
// no anchor.
std::optional<std::string> TBHTMLInspector::destinationAnchor() const {
    return weblinks::selectedAnchor(destAnchorPopup_);
}

// Follows what the controls show at the moment, not the record stored in the graphic.
void TBHTMLInspector::openAURL(kit::Object* sender) {
    (void)sender;
    view();
    weblinks::follow(controller_ ? controller_->graphicView() : nullptr, thisDocOrURLMatrix_->checkedId() != 1,
                     urlField_->currentText().toStdString(), weblinks::intValue(pageNumField_), destinationAnchor());
}

// The page field and the URL field exclude each other: with the switch on and URL chosen, the
// first is disabled and the second enabled. The anchor name field is left alone because a graphic
// can have an anchor without a link.
void TBHTMLInspector::updateUI(kit::Object* sender) {
    (void)sender;
    view();
    const bool on = hasHTMLRecordSwitch_->isChecked();
    const bool local = thisDocOrURLMatrix_->checkedId() == 0;
    for (QAbstractButton* b : thisDocOrURLMatrix_->buttons()) b->setEnabled(on);
    altImageURLField_->setEnabled(on);
    commentField_->setEnabled(on);
    openButton_->setEnabled(on);
    loadImageButton_->setEnabled(on);
    pageNumField_->setEnabled(on && local);
    urlField_->setEnabled(on && !local);
    altText_->setStyleSheet(on ? "color: black" : "color: #555555");
    destAnchorPopup_->setEnabled(local && destAnchorPopup_->count() > 1);
}

// Without a record the switch goes off and the anchor name is cleared, while the other fields keep
// their last values. The kind is set before the pop-up is loaded, because
// loadDestPopupPNumAnchor() reads it.
void TBHTMLInspector::takeValuesFromVXG(Graphic* graphic) {
    view();
    const HTMLRecord* r = graphic ? graphic->htmlRecord() : nullptr;
    if (!r) {
        hasHTMLRecordSwitch_->setChecked(false);
        anchorNameField_->setText("");
    } else {
        // Pages count from 1 here, so a record with page 0 or less shows as page 1.
        const int p = r->pageNumber() > 0 ? r->pageNumber() : 1;
        hasHTMLRecordSwitch_->setChecked(!r->hasSourceAnchorOnly());
        anchorNameField_->setText(QString::fromStdString(r->sourceAnchor()));
        thisDocOrURLMatrix_->button(r->linksToThisDoc() ? 0 : 1)->setChecked(true);
        pageNumField_->setText(QString::number(p));
        urlField_->setEditText(QString::fromStdString(r->HREF().value_or(std::string())));
        loadDestPopupPNumAnchor(true, p, r->destinationAnchor());
        altImageURLField_->setText(QString::fromStdString(r->altImageURL().value_or(std::string())));
        commentField_->setText(QString::fromStdString(r->comment()));
    }
    updateUI();
}

void TBHTMLInspector::comboBoxChangedSelection() {
    view();
    thisDocOrURLMatrix_->button(1)->setChecked(true);
    updateUI();
    // The cursor is moved later, from the event loop, when the handling of the pick has returned.
    // With the field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(100, urlField_, [this] { goToEndOfText(); });
}

void TBHTMLInspector::goToEndOfText() {
    if (urlField_ && urlField_->lineEdit()) urlField_->lineEdit()->end(false);
}

}  // namespace pellum
