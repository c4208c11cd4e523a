/*
 * Builds the web settings window, moves values between its controls and either the defaults or a
 * PageHtmlRecord, and runs it modally. HTMLPreferences loads a default record once and writes the
 * controls to the defaults on OK. PageHTMLOptions reuses the same window behind a chooser:
 * editSettings() picks a record by item, runModalForRecord() loads it into the controls, and
 * getRecordFromUI() makes the replacement that is handed to the document's manager. whichPage_
 * ties these steps together and must be set before the window runs, since the title, the enabled
 * controls and the new record depend on it.
 */
#include "export/HTMLPreferences.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/DocumentVellix.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/PageHtmlManager.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/ColorWell.h"
#include "platform/appkit/Panel.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(HTMLPreferences, EditorController, 0)
KIT_DEFINE_CLASS(PageHTMLOptions, HTMLPreferences, 0)

namespace {

QString text(const char* key) { return QString::fromStdString(kit::localized("Pellum", key)); }

// Kept to the end of the process, like the other panels.
template <class T>
T* keptInstance() {
    // The static belongs to the template instance, so HTMLPreferences and PageHTMLOptions each
    // keep an object and a window of their own. The extra retain() outlasts the local Ref, and
    // loadNib() runs before the first caller gets the pointer.
    static T* shared = [] {
        kit::Ref<T> made = kit::make<T>();
        made->retain();
        made->loadNib();
        return made.get();
    }();
    return shared;
}

// Text that is not a whole int counts as 0: " 8 " gives 8, while "", "12.5" and "8px" give 0.
// Negative numbers pass through, as no range is checked here.
int intOf(const QLineEdit* f) {
    bool ok = false;
    const int n = f->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

int checked(const QButtonGroup* g) { return g->checkedId(); }

void selectTag(QButtonGroup* g, int tag) {
    // A tag without a button leaves the present choice as it was.
    if (QAbstractButton* b = g->button(tag)) b->setChecked(true);
}

// Makes a row of exclusive radio buttons whose ids are the given tags, so that the checked id can
// be read back as the setting's value. The owner is the group's parent and deletes it; the buttons
// get their parent through the layout.
QButtonGroup* matrix(QWidget* owner, QBoxLayout* into, std::initializer_list<std::pair<int, const char*>> cells) {
    auto* g = new QButtonGroup(owner);
    auto* row = new QHBoxLayout;
    into->addLayout(row);
    for (const auto& [tag, title] : cells) {
        auto* b = new QRadioButton(text(title));
        g->addButton(b, tag);
        row->addWidget(b);
    }
    row->addStretch(1);
    return g;
}

}  // namespace

HTMLPreferences::HTMLPreferences() = default;

HTMLPreferences* HTMLPreferences::new_() { return keptInstance<HTMLPreferences>(); }

void HTMLPreferences::buildWindow(const std::string& title) {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    // Tag 0 is what useMaster() tests for; tag 1 is what PageHTMLOptions tests for before it
    // enables the controls.
    useDefaultOrCustomMatrix_ = matrix(inner, column, {{0, "Use the document's settings"}, {1, "Custom settings"}});
    auto* form = new QFormLayout;
    column->addLayout(form);
    headerField_ = new QPlainTextEdit;
    headerField_->setFixedHeight(54);
    footerField_ = new QPlainTextEdit;
    footerField_->setFixedHeight(54);
    customTitleField_ = new QLineEdit;
    form->addRow(text("Header"), headerField_);
    form->addRow(text("Footer"), footerField_);
    form->addRow(text("Title"), customTitleField_);
    auto* urlRow = new QHBoxLayout;
    useURLSwitch_ = new QCheckBox(text("Background image"));
    urlField_ = new QLineEdit;
    urlRow->addWidget(useURLSwitch_);
    urlRow->addWidget(urlField_, 1);
    form->addRow(urlRow);
    bodyStringField_ = new QLineEdit;
    form->addRow(text("Body"), bodyStringField_);
    auto* wells = new QHBoxLayout;
    auto well = [&](const char* title) {
        auto* w = new kit::ColorWell;
        wells->addWidget(new QLabel(text(title)));
        wells->addWidget(w);
        // The action captures this alone, because it runs long after the local wells layout
        // pointer and the title are gone.
        w->setAction([this](kit::ColorWell*) { updateBodyString(); });
        return w;
    };
    bgColorWell_ = well("Background");
    textColorWell_ = well("Text");
    linkColorWell_ = well("Link");
    alinkColorWell_ = well("Active");
    vlinkColorWell_ = well("Visited");
    column->addLayout(wells);
    dynamicBGSwitch_ = new QCheckBox(text("Background from the page"));
    column->addWidget(dynamicBGSwitch_);
    column->addWidget(new QLabel(text("Contents")));
    useTextMatrix_ = matrix(inner, column, {{-1, "None"}, {1, "Text list"}, {0, "Picture table"}});
    useNavigationBarSwitch_ = new QCheckBox(text("Navigation bar"));
    useNavBarBelowSwitch_ = new QCheckBox(text("Navigation bar below"));
    gifsAlphaSwitch_ = new QCheckBox(text("Transparent GIFs"));
    for (QCheckBox* c : {useNavigationBarSwitch_, useNavBarBelowSwitch_, gifsAlphaSwitch_}) column->addWidget(c);
    auto* numbers = new QFormLayout;
    column->addLayout(numbers);
    leftMarginField_ = new QLineEdit;
    topMarginField_ = new QLineEdit;
    gridSizeField_ = new QLineEdit;
    factorField_ = new QLineEdit("75");
    numbers->addRow(text("Left margin"), leftMarginField_);
    numbers->addRow(text("Top margin"), topMarginField_);
    numbers->addRow(text("Table grid"), gridSizeField_);
    numbers->addRow(text("JPEG quality"), factorField_);
    column->addWidget(new QLabel(text("Blank cells")));
    // These tags are the very numbers changeBlankData() stores in "HTMLHardSpace".
    blankDataMatrix_ = matrix(inner, column, {{1, "Nothing"}, {2, "Space"}, {3, "Hard space"}});
    biggerFontsSwitch_ = new QCheckBox(text("Bigger font sizes"));
    column->addWidget(biggerFontsSwitch_);

    // The signals connected here (textEdited, clicked, idClicked) come from the user's actions,
    // not from setText() or setChecked(). loadDefaults() can therefore fill the controls without
    // marking the body as changed or rebuilding its string. The handlers are called through this,
    // so the overrides of changeUseMaster() and changeBGColor() in PageHTMLOptions take effect
    // although the connections are made here.
    QObject::connect(urlField_, &QLineEdit::textEdited, inner, [this] { changeURLString(); });
    QObject::connect(useURLSwitch_, &QCheckBox::clicked, inner, [this] { updateBodyString(); });
    QObject::connect(bodyStringField_, &QLineEdit::textEdited, inner, [this] { changeBodyString(); });
    QObject::connect(useDefaultOrCustomMatrix_, &QButtonGroup::idClicked, inner, [this](int) { changeUseMaster(); });
    QObject::connect(dynamicBGSwitch_, &QCheckBox::clicked, inner, [this](bool on) { changeBGColor(on ? 1 : 0); });
    QObject::connect(blankDataMatrix_, &QButtonGroup::idClicked, inner, [this](int) { changeBlankData(); });
    makeWindow(title, inner);
}

void HTMLPreferences::loadNib() {
    if (loaded_) return;
    loaded_ = true;
    buildWindow(kit::localized("Pellum", "HTML Preferences"));
    // The record is kept in precord_ because the body string handlers also update it while the
    // window is in use.
    precord_ = defaultPageRecord();
    loadDefaults(precord_.get());
    updateUI();
}

// Blocks in a nested modal loop until the window is ended. Only RunStopped counts as OK; with any
// other result the callers drop what the controls hold.
bool HTMLPreferences::runWindow() {
    window_->makeKeyAndOrderFront();
    const int result = kit::Application::shared().runModalForWindow(window_.get());
    window_->orderOut();
    return result == kit::Application::RunStopped;
}

void HTMLPreferences::runModalPreferences() {
    loadNib();
    gridSizeField_->selectAll();
    gridSizeField_->setFocus();
    if (runWindow()) saveDefaults();
}

// The pellum:: qualifier is needed: the bare name would find this member first and call itself
// without end.
kit::Ref<PageHtmlRecord> HTMLPreferences::defaultPageRecord() { return pellum::defaultPageRecord(); }

// Copies the record into the controls; a null record leaves them untouched. bodyChanged_ starts
// from the record's own flag, so a body string set by hand stays marked as such when the settings
// are saved again.
void HTMLPreferences::loadDefaults(const PageHtmlRecord* r) {
    if (!r) return;
    bodyChanged_ = r->userSetBody();
    headerField_->setPlainText(QString::fromStdString(r->header()));
    footerField_->setPlainText(QString::fromStdString(r->footer()));
    customTitleField_->setText(QString::fromStdString(r->pageTitlePrefix()));
    bodyStringField_->setText(QString::fromStdString(r->bodyString()));
    // This also sets the background image switch: ticked for a URL with text, cleared for an empty
    // one.
    setURLString(r->imageURL());
    // Only -1 and 1 are passed on as they are; any other number, such as 5, selects tag 0.
    selectTag(useTextMatrix_, r->textTOC() == -1 || r->textTOC() == 1 ? r->textTOC() : 0);
    useNavigationBarSwitch_->setChecked(r->useNavigationBar());
    useNavBarBelowSwitch_->setChecked(r->useNavigationBarBelow());
    gifsAlphaSwitch_->setChecked(r->gifsHaveAlpha());
    dynamicBGSwitch_->setChecked(r->bgColorFromView());
    selectTag(useDefaultOrCustomMatrix_, r->useMaster() ? 0 : 1);
    leftMarginField_->setText(QString::number(r->leftMargin()));
    topMarginField_->setText(QString::number(r->topMargin()));
    gridSizeField_->setText(QString::number(r->gridSize()));
    bgColorWell_->setColor(r->bgColor());
    textColorWell_->setColor(r->textColor());
    linkColorWell_->setColor(r->linkColor());
    alinkColorWell_->setColor(r->alinkColor());
    vlinkColorWell_->setColor(r->vlinkColor());
    // This one comes from the defaults and not from the record, so it is the same whichever record
    // is shown.
    biggerFontsSwitch_->setChecked(TBGetDefaultBoolValue("HTML_BiggerFontSizes"));
}

void HTMLPreferences::saveDefaults() {
    TBWriteDefaultStringValue("HTMLHeader", header());
    TBWriteDefaultStringValue("HTMLFooter", footer());
    TBWriteDefaultStringValue("HTMLTitle", pageTitlePrefix());
    // imageURL() is empty while the switch is off, so saving then clears the stored URL even if
    // the field still holds text.
    TBWriteDefaultStringValue("HTMLBackgroundImageURL", imageURL());
    // The body string is stored only when it was set by hand. Otherwise an empty string is
    // written, and the generated text in the field is not kept.
    TBWriteDefaultStringValue("HTMLBodyString", bodyChanged_ ? bodyStringField_->text().toStdString() : std::string());
    TBWriteDefaultBoolValue("HTMLUseBGImageURL", useURLSwitch_->isChecked());
    TBWriteDefaultIntValue("HTMLLeftTableMargin", leftMargin());
    TBWriteDefaultIntValue("HTMLTopTableMargin", topMargin());
    TBWriteDefaultIntValue("HTMLTableCoalesce", gridSize());
    TBWriteDefaultIntValue("HTMLTOCIsText", textTOC());
    TBWriteDefaultBoolValue("HTMLUseNavigationBar", useNavigationBar());
    TBWriteDefaultBoolValue("HTMLUseNavigationBarBelow", useNavigationBarBelow());
    TBWriteDefaultBoolValue("HTMLUseDocHTMLInfo", useMaster());
    TBWriteDefaultBoolValue("HTMLBColorIsFromView", dynamicBGSwitch_->isChecked());
    TBWriteDefaultColorValue("HTMLBgColor", bgColorWell_->color());
    TBWriteDefaultColorValue("HTMLTextColor", textColorWell_->color());
    TBWriteDefaultColorValue("HTMLLinkColor", linkColorWell_->color());
    TBWriteDefaultColorValue("HTMLAlinkColor", alinkColorWell_->color());
    TBWriteDefaultColorValue("HTMLVlinkColor", vlinkColorWell_->color());
    TBWriteDefaultBoolValue("HTML_BiggerFontSizes", biggerFontsSwitch_->isChecked());
}

std::string HTMLPreferences::header() const { return headerField_->toPlainText().toStdString(); }
std::string HTMLPreferences::footer() const { return footerField_->toPlainText().toStdString(); }
std::string HTMLPreferences::pageTitlePrefix() const { return customTitleField_->text().toStdString(); }
int HTMLPreferences::textTOC() const { return checked(useTextMatrix_); }
bool HTMLPreferences::useNavigationBar() const { return useNavigationBarSwitch_->isChecked(); }
bool HTMLPreferences::useNavigationBarBelow() const { return useNavBarBelowSwitch_->isChecked(); }
bool HTMLPreferences::useMaster() const { return checked(useDefaultOrCustomMatrix_) == 0; }
int HTMLPreferences::leftMargin() const { return intOf(leftMarginField_); }
int HTMLPreferences::topMargin() const { return intOf(topMarginField_); }
int HTMLPreferences::gridSize() const { return intOf(gridSizeField_); }

// The switch decides, not the text: with it off the answer is empty, and the text stays in the
// field for when it is ticked again.
std::string HTMLPreferences::imageURL() const {
    if (!useURLSwitch_->isChecked()) return {};
    return urlField_->text().toStdString();
}

void HTMLPreferences::setURLString(const std::string& s) {
    urlField_->setText(QString::fromStdString(s));
    useURLSwitch_->setChecked(!s.empty());
}

void HTMLPreferences::changeURLString(kit::Object* sender) {
    (void)sender;
    // Typing a URL turns the switch on, but deleting the text does not turn it off.
    if (!urlField_->text().isEmpty()) useURLSwitch_->setChecked(true);
}

// Tag 1 resets the background to white, since no view is passed; any other tag leaves the colour
// well alone. The body string is rebuilt either way, because it contains the background colour.
void HTMLPreferences::changeBGColor(int tag) {
    if (tag == 1) takeColorFromView(nullptr);
    updateBodyString();
}

void HTMLPreferences::takeColorFromView(GraphicView* view) {
    // White stands in when there is no view or the view has no colour. The local Ref holds the
    // colour until setColor() has returned.
    kit::Ref<kit::Color> white = kit::Color::colorWithCalibratedWhite(1);
    bgColorWell_->setColor(view && view->bgColor() ? view->bgColor() : white.get());
}

// Rebuilds the body string from the five colours and the image URL, replacing whatever the field
// held, and marks the record's body as generated. setText() does not emit textEdited, so this does
// not lead into changeBodyString().
void HTMLPreferences::updateBodyString(kit::Object* sender) {
    (void)sender;
    bodyStringField_->setText(QString::fromStdString(PageHtmlRecord::bodyStringForBGTextLinkAlinkVlinkImageURL(
        bgColorWell_->color(), textColorWell_->color(), linkColorWell_->color(), alinkColorWell_->color(),
        vlinkColorWell_->color(), imageURL())));
    if (precord_) precord_->setUserSetBody(false);
}

void HTMLPreferences::changeBodyString(kit::Object* sender) {
    (void)sender;
    bodyChanged_ = true;
    // An emptied field still counts as changed, but the record keeps the last string that was not
    // empty: deleting "ab" one letter at a time leaves it with "a".
    if (!bodyStringField_->text().isEmpty() && precord_) {
        precord_->setBodyString(bodyStringField_->text().toStdString());
        precord_->setUserSetBody(true);
    }
}

void HTMLPreferences::changeBlankData(kit::Object* sender) {
    (void)sender;
    // Written to the defaults at the click, so this choice does not wait for OK.
    TBWriteDefaultIntValue("HTMLHardSpace", checked(blankDataMatrix_));
}

// ---- PageHTMLOptions --------------------------------------------------------------------------

PageHTMLOptions* PageHTMLOptions::new_() { return keptInstance<PageHTMLOptions>(); }

// Replaces the base version: it builds the same settings window under another title, then the
// chooser panel. No record is loaded here, because runModalForRecord() loads one each time the
// settings window opens.
void PageHTMLOptions::loadNib() {
    if (loaded_) return;
    loaded_ = true;
    buildWindow(kit::localized("Pellum", "Page HTML"));
    panelContents_ = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(panelContents_.get());
    column->addWidget(new QLabel(text("Settings of")));
    popupList_ = new QComboBox;
    column->addWidget(popupList_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* edit = new QPushButton(text("Edit..."));
    auto* done = new QPushButton(QString::fromStdString(kit::localized("tamberLib", "OK")));
    row->addWidget(edit);
    row->addWidget(done);
    column->addLayout(row);
    // activated is emitted when the user picks an item, even the current one again, but not for
    // setCurrentIndex(). editSettings() can therefore move the selection without opening a second
    // window.
    QObject::connect(popupList_, &QComboBox::activated, panelContents_.get(), [this](int i) { editSettingsSoon(i); });
    QObject::connect(edit, &QPushButton::clicked, panelContents_.get(),
                     [this] { editSettingsSoon(popupList_->currentIndex()); });
    // Ends the chooser's modal loop, which lets runModalForDoc() go on after its
    // runModalForWindow() call.
    QObject::connect(done, &QPushButton::clicked, panelContents_.get(), [] { kit::Application::shared().stopModal(); });
    // The width is at least 240 and the height is the layout's own: a hint of 180 by 110 becomes
    // 240 by 110.
    const QSize size = panelContents_->sizeHint().expandedTo({240, 0});
    panel_ = kit::make<kit::Panel>(kit::Rect(260, 500, float(size.width()), float(size.height())),
                                   kit::localized("Pellum", "Web Settings"));
    // The unique_ptr still owns the contents after this. It is declared after panel_, so it is
    // destroyed first, and the widget leaves its Qt parent before the panel releases it.
    panelContents_->setParent(panel_->widget());
    panelContents_->resize(size);
    panelContents_->show();
}

void PageHTMLOptions::runModalForDoc(DocumentVellix* doc) {
    loadNib();
    doc_ = doc;
    loadPopup();
    panel_->makeKeyAndOrderFront();
    kit::Application::shared().runModalForWindow(panel_.get());
    panel_->orderOut();
    // A timer still running when the chooser closes now finds a different number and opens
    // nothing.
    pendingEdit_ = -1;
}

void PageHTMLOptions::loadPopup() {
    popupList_->clear();
    popupList_->addItem(text("Document HTML"));
    const int pages = doc_ ? doc_->numberPages() : 0;
    const QString page = text("Page %d HTML");
    // Page n lands at item n, behind the document at item 0, so three pages give four items.
    // replace() changes the string in place, hence the fresh copy for each page.
    for (int i = 1; i <= pages; ++i) popupList_->addItem(QString(page).replace("%d", QString::number(i)));
}

// Opens the item after 100 ms, and only if it is still the last one asked for. With item 2 and
// then item 3 picked in that time, the first timer sees 3 and stops, and the second opens item 3.
// Picking one item twice opens it once, as the first timer resets pendingEdit_.
void PageHTMLOptions::editSettingsSoon(int index) {
    pendingEdit_ = index;
    QTimer::singleShot(100, panelContents_.get(), [this, index] {
        if (pendingEdit_ != index) return;
        // Reset before the call, because editSettings() blocks in a modal loop in which a second
        // timer for the same item can still fire.
        pendingEdit_ = -1;
        editSettings(index);
    });
}

void PageHTMLOptions::editSettings(int index) {
    if (index < 0 || !doc_) return;
    // Set before the window runs: runModalForRecord() and getRecordFromUI() read it to tell a page
    // from the document.
    whichPage_ = index;
    PageHtmlManager* manager = doc_->pageHtmlManager();
    if (!manager) return;
    if (popupList_->currentIndex() != index) popupList_->setCurrentIndex(index);
    // Items count pages from 1 and the manager from 0, so item 3 asks for page index 2. The same
    // shift is needed when the answer is stored below.
    PageHtmlRecord* shown = index == 0 ? manager->masterRecord() : manager->recordForPage(index - 1);
    kit::Ref<PageHtmlRecord> answer = runModalForRecord(shown);
    // Nothing is marked or replaced when the window was cancelled or there was no record to show.
    if (!answer) return;
    // Web settings change the document without an undo record.
    doc_->dirty();
    if (index == 0) manager->setMasterRecord(answer.get());
    else manager->setRecordForPage(answer.get(), index - 1);
}

kit::Ref<PageHtmlRecord> PageHTMLOptions::runModalForRecord(PageHtmlRecord* record) {
    loadNib();
    if (!record) return nullptr;
    precord_ = record;
    loadDefaults(record);
    // An index outside the chooser's list, as when the list has not been filled yet, falls back to
    // the document's title.
    const QString title = popupList_->count() > whichPage_ && whichPage_ >= 0 ? popupList_->itemText(whichPage_)
                                                                              : text("Document HTML");
    window_->setTitle(title.toStdString());
    // Only a page can choose between the document's settings and its own. For the document's
    // record the two buttons are disabled and all controls that enableUI() governs are usable.
    const bool page = whichPage_ > 0;
    for (QAbstractButton* b : useDefaultOrCustomMatrix_->buttons()) b->setEnabled(page);
    if (page) {
        gridSizeField_->selectAll();
        gridSizeField_->setFocus();
        // Reads the button that loadDefaults() has just checked, so the record must be loaded
        // first. A page that follows the document shows its values but does not let them be
        // edited.
        enableUI(checked(useDefaultOrCustomMatrix_) == 1);
    } else {
        enableUI(true);
    }
    kit::Ref<PageHtmlRecord> answer = runWindow() ? getRecordFromUI() : nullptr;
    return answer;
}

// Makes a new record from the controls instead of changing the one shown, so the caller decides
// whether it replaces the old one.
kit::Ref<PageHtmlRecord> PageHTMLOptions::getRecordFromUI() {
    auto r = kit::make<PageHtmlRecord>();
    r->initWithHeaderFooterTitlePrefixImageURLBgColorTextColorLinkColorAlinkColorVlinkColorTextTOCNavigationBarNavigationBarBelowBgColorIsFromViewGifsAlphaLeftMarginTopMarginGridSizeFactor(
        header(), footer(), pageTitlePrefix(), imageURL(), bgColorWell_->color(), textColorWell_->color(),
        linkColorWell_->color(), alinkColorWell_->color(), vlinkColorWell_->color(), textTOC(), useNavigationBar(),
        useNavigationBarBelow(), dynamicBGSwitch_->isChecked(), true, leftMargin(), topMargin(), gridSize(),
        intOf(factorField_));
    // The document's record has nothing to follow, so the flag is set for pages only.
    if (whichPage_ > 0) r->setUseMaster(useMaster());
    // Done after the init call, so that a body string set by hand is put over whatever the init
    // made of the colours and the URL.
    if (bodyChanged_) {
        r->setUserSetBody(true);
        r->setBodyString(bodyStringField_->text().toStdString());
    }
    return r;
}

void PageHTMLOptions::enableUI(bool flag) {
    for (kit::ColorWell* w : {bgColorWell_, textColorWell_, linkColorWell_, alinkColorWell_, vlinkColorWell_})
        w->setEnabled(flag);
    // The element type is spelled out because the controls are of different classes, and a bare
    // braced list would give the loop no common type.
    for (QWidget* w : std::initializer_list<QWidget*>{dynamicBGSwitch_, useURLSwitch_, urlField_, bodyStringField_,
                                                      customTitleField_, gridSizeField_, useNavigationBarSwitch_,
                                                      useNavBarBelowSwitch_, topMarginField_, leftMarginField_,
                                                      factorField_})
        w->setEnabled(flag);
    // Header and footer become read-only instead of disabled, so long text can still be scrolled,
    // selected and copied.
    footerField_->setReadOnly(!flag);
    headerField_->setReadOnly(!flag);
    for (QAbstractButton* b : useTextMatrix_->buttons()) b->setEnabled(flag);
}

void PageHTMLOptions::changeUseMaster(kit::Object* sender) {
    (void)sender;
    // Called on the user's click on either button: custom settings (tag 1) unlock the controls,
    // the document's settings (tag 0) lock them. The values in them are not changed.
    enableUI(checked(useDefaultOrCustomMatrix_) == 1);
}

void PageHTMLOptions::changeBGColor(int tag) {
    if (tag != 0) {
        if (precord_) bgColorWell_->setColor(precord_->bgColor());
    } else {
        // Page item n is held at n - 1 in the page list, so item 3 reads element 2. The document's
        // item, or a number past the last page, gives no view, and takeColorFromView() then uses
        // white.
        GraphicView* view = doc_ && whichPage_ > 0 && whichPage_ <= doc_->numberPages()
                                ? doc_->pageList()[std::size_t(whichPage_ - 1)].get()
                                : nullptr;
        takeColorFromView(view);
    }
    updateBodyString();
}

}  // namespace pellum
