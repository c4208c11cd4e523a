/*
 * Drives a panel that walks a document's pages and nested graphics by name. Window notifications
 * or the menu action set doc_, and updateForDocument then reloads the columns, whose cells the
 * browser asks for through the delegate methods. No list of graphics is stored: the look-ups walk
 * from the page chosen in column 0 along the browser's path whenever they are called. Choosing an
 * item fills the fields and sets the enabling level, and edits find their graphic again before
 * they change it. docChanged_ and needToReloadColumn_ tell the delegate which columns to call
 * stale, so both must be set before the columns are validated.
 */
#include "bundles/pagewalk/Pagewalk.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "canvas/changes/SelectorChange.h"
#include "canvas/changes/ViewNameChange.h"
#include "model/DefaultsAccess.h"
#include "model/Group.h"
#include "model/HTMLRecord.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Application.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"

namespace pellum {

KIT_DEFINE_CLASS_WITH(Pagewalk, kit::Responder, 0, [] { return static_cast<kit::Object*>(Pagewalk::sharedInstance()); },
                      false)
KIT_BUNDLE_PRINCIPAL_CLASS(Pagewalk)

namespace {

// Paths join names with a character no name is typed with, so a title or a note may
// hold a slash.
const std::string Separator = "\x1f";

// Replaces one separator a pass and searches from the start again; it ends because the slash put
// in is not itself the separator. A path of \x1f, Home, \x1f, Logo reads /Home/Logo.
std::string shown(std::string path) {
    for (std::size_t at; (at = path.find(Separator)) != std::string::npos;) path.replace(at, Separator.size(), "/");
    return path;
}

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string text(const QLineEdit* f) { return f->text().toStdString(); }

// The copy holds references of its own, but look-ups that return a bare pointer out of it drop the
// copy on return. From then on the page's or group's own list keeps the graphic alive, so a caller
// that changes the document should hold a reference.
Pagewalk::Graphics listOf(const GraphicList& list) { return {list.begin(), list.end()}; }

// The rename of a graphic: its note, recorded for that graphic whether it is selected or not.
class BrowsedNoteChange : public SelectorChange {
public:
    BrowsedNoteChange(GraphicView* view, Graphic* graphic)
        : SelectorChange(view, functions(), 11, "Name") {
        graphicsToChange_.emplace();
        graphicsToChange_->push_back(kit::Ref<Graphic>(graphic));
    }

private:
    static SelectorFunctions functions() {
        SelectorFunctions f;
        f.get = [](Graphic& g) -> SelectorValue { return g.note(); };
        // A value that holds no optional string clears the note, just as a stored empty optional
        // does.
        f.set = [](Graphic& g, const SelectorValue& v) {
            auto* s = std::get_if<std::optional<std::string>>(&v);
            g.setNote(s ? *s : std::nullopt);
        };
        return f;
    }
};

}  // namespace

Pagewalk::Pagewalk() {
    // The panel and browser come before the observers, whose handlers use panel_ and browser_
    // without a null check.
    makePanel();
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, [this](const kit::Notification& n) { aWindowBecameMain(n); },
                       kit::WindowDidBecomeMainNotification);
    center.addObserver(this, [this](const kit::Notification& n) { aWindowWillClose(n); },
                       kit::WindowWillCloseNotification);
    center.addObserver(this, [this](const kit::Notification& n) { updateNotification(n); },
                       TBPageChangedNotification);
}

Pagewalk::~Pagewalk() {
    // The observer blocks capture this, so they must go before the object does. The panel's
    // delegate is the member resizer_, which would dangle if something else still held the panel.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    if (panel_) panel_->setDelegate(nullptr);
}

Pagewalk* Pagewalk::sharedInstance() {
    // Kept to the end of the process: its widgets never outlive the Qt application.
    static Pagewalk* shared = [] {
        auto* p = new Pagewalk;
        p->retain();
        return p;
    }();
    return shared;
}

void Pagewalk::makePanel() {
    panel_ = kit::make<kit::Panel>(kit::Rect(140, 220, 480, 420), kit::localized("Pellum", "Page Browser"));
    panel_->setFloatingPanel(!TBGetDefaultBoolValue("DontFloatPanels"));
    controls_ = new QWidget(panel_->widget());
    auto* column = new QVBoxLayout(controls_);
    column->setContentsMargins(6, 6, 6, 6);

    browser_ = new kit::Browser;
    // Must be the same separator that selectCurrentPage and selectTheGraphic build their paths
    // with, or the browser would not split those paths into the names they join.
    browser_->setPathSeparator(Separator);
    browser_->setDelegate(this);
    browser_->action = [this] { selectAnItem(); };
    browser_->doubleAction = [this] { editMe(); };
    browser_->editingEnded = [this](int row, int col, const std::string& t, kit::Browser::TextMovement m) {
        return editingEnded(row, col, t, m);
    };
    column->addWidget(browser_, 1);

    auto* grid = new QGridLayout;
    auto label = [](const char* key) { return new QLabel(q(kit::localized("Pellum", key))); };
    nameField_ = new QLineEdit;
    grid->addWidget(label("Name"), 0, 0);
    grid->addWidget(nameField_, 0, 1, 1, 2);
    displayButton_ = new QPushButton(q(kit::localized("Pellum", "Display")));
    getCurrentButton_ = new QPushButton(q(kit::localized("Pellum", "Get Current")));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(displayButton_);
    buttons->addWidget(getCurrentButton_);
    grid->addLayout(buttons, 1, 1, 1, 2);
    URLtext_ = label("URL");
    urlField_ = new QLineEdit;
    grid->addWidget(URLtext_, 2, 0);
    grid->addWidget(urlField_, 2, 1, 1, 2);
    ALTtext_ = label("ALT");
    altField_ = new QLineEdit;
    grid->addWidget(ALTtext_, 3, 0);
    grid->addWidget(altField_, 3, 1, 1, 2);
    useThisImageField_ = new QLineEdit;
    openImageButton_ = new QPushButton(q(kit::localized("Pellum", "Image...")));
    grid->addWidget(openImageButton_, 4, 0);
    grid->addWidget(useThisImageField_, 4, 1, 1, 2);
    column->addLayout(grid);

    QObject::connect(nameField_, &QLineEdit::returnPressed, [this] { changeTheName(); });
    for (QLineEdit* f : {urlField_, altField_, useThisImageField_})
        QObject::connect(f, &QLineEdit::returnPressed, [this] { changeHtmlRecord(); });
    QObject::connect(displayButton_, &QPushButton::clicked, [this] { findSelectedInDoc(); });
    QObject::connect(getCurrentButton_, &QPushButton::clicked, [this] { selectTheGraphic(); });
    QObject::connect(openImageButton_, &QPushButton::clicked, [this] { loadImagePath(); });

    panel_->setFrameAutosaveName("NameBrowser");
    // Resizer does nothing while its controls are null, so they are set first. The direct call
    // below gives the controls their first size without waiting for a resize.
    resizer_.controls = controls_;
    panel_->setDelegate(&resizer_);
    resizer_.windowDidResize(panel_.get());
    controls_->show();
    browser_->loadColumnZero();
    updateEnabledGraphic(-1, nullptr);
}

void Pagewalk::Resizer::windowDidResize(kit::Window* window) {
    kit::Size size = window->contentSize();
    if (controls) controls->setGeometry(0, 0, int(size.width), int(size.height));
}

// ---- Following the application -----------------------------------------------------------------

DocumentVellix* Pagewalk::document() const {
    if (!doc_) return nullptr;
    // doc_ is compared as an address with the open documents and handed out only when found there,
    // so a pointer left from a document that is gone yields null. Other methods go through here
    // before they use the document.
    for (DocumentTamberDesign* d : DocumentTamberDesign::allDocuments())
        if (d == doc_) return doc_;
    return nullptr;
}

void Pagewalk::orderFront(kit::Object* sender) {
    (void)sender;
    panel_->makeKeyAndOrderFront(nullptr);
}

void Pagewalk::update(kit::Object* sender) {
    (void)sender;
    AppVellix* app = AppVellix::shared();
    updateForDocument(app ? app->currentDocument() : nullptr);
}

void Pagewalk::updateForDocument(DocumentTamberDesign* given) {
    auto* d = dynamic_cast<DocumentVellix*>(given);
    // A null document counts as a change too. The flag stays set while the panel is hidden, so the
    // first call that finds it visible reloads the columns even if the document is the same by
    // then.
    if (d != doc_ || !d) docChanged_ = true;
    doc_ = d;
    if (!panel_->isVisible()) return;
    const bool changed = docChanged_;
    if (!changed && !browser_->selectedCell()) selectCurrentPage();
    // Runs while docChanged_ may still be true, which makes browserIsColumnValid refuse all
    // columns and so reloads them. The flag is cleared before the current page is selected, or the
    // fresh columns would still count as stale; the local copy remembers that there was a change.
    needToReloadAndSelect();
    // The columns show the document now.
    docChanged_ = false;
    if (changed && document()) selectCurrentPage();
    updateUI();
}

void Pagewalk::empty(DocumentVellix* closing) {
    // The window of another document may close while this one is browsed, and that leaves the
    // panel alone.
    if (!closing || closing != doc_) return;
    // Forgotten before the columns are validated: document() is then null, so the delegate calls
    // the columns invalid and reports zero rows for them.
    doc_ = nullptr;
    docChanged_ = true;
    updateEnabledGraphic(-1, nullptr);
    nameField_->clear();
    browser_->validateVisibleColumns();
}

void Pagewalk::aWindowBecameMain(const kit::Notification& n) {
    auto* w = static_cast<kit::Window*>(n.object());
    // Windows whose delegate is not a document are passed over, the browser's own panel among
    // them, since its delegate is the Resizer. Bringing the panel forward thus keeps the browsed
    // document.
    if (auto* d = w ? dynamic_cast<DocumentVellix*>(w->delegate()) : nullptr) updateForDocument(d);
}

void Pagewalk::aWindowWillClose(const kit::Notification& n) {
    auto* w = static_cast<kit::Window*>(n.object());
    if (auto* d = w ? dynamic_cast<DocumentVellix*>(w->delegate()) : nullptr) empty(d);
}

void Pagewalk::updateNotification(const kit::Notification& n) {
    // A page change in the browsed document reloads no column and leaves the browser's choice
    // where it is; only the enabling is worked out again.
    if (doc_ && n.object() == static_cast<kit::Object*>(doc_)) updateUI();
}

// ---- Look-ups -----------------------------------------------------------------------------------

std::string Pagewalk::titleForCount(int n) const {
    DocumentVellix* d = document();
    return d ? HTMLRecord::titleForCountNameDoc(n, d->docName(), d) : std::string();
}

std::vector<std::string> Pagewalk::pathComponents(const std::string& path) const {
    return browser_->pathComponents(path);
}

GraphicView* Pagewalk::viewInBrowser() const {
    DocumentVellix* d = document();
    int row = browser_->selectedRowInColumn(0);
    // The chosen row can be past the end when pages have been removed since the column was loaded,
    // so it is checked against the present page count.
    if (!d || row < 0 || row >= d->numberPages()) return nullptr;
    return d->pageList()[std::size_t(row)].get();
}

Graphic* Pagewalk::findGraphicWithNameIn(const std::string& name, const Graphics& list) {
    // Searched from the end, so of two graphics called Logo at places 0 and 3 the one at 3 is
    // found. A graphic with an empty name is never matched.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        std::string n = (*it)->graphicName();
        if (!n.empty() && n == name) return it->get();
    }
    return nullptr;
}

// Goes down one group for each level. parts[0] is the page title, so parts[i] names the item
// chosen in column i. For Home, Box, Logo, level 1 finds Box in the given list and returns its
// members. A path that is too short, an unknown name or a graphic that is no group gives nullopt,
// which differs from the empty list of an empty group.
std::optional<Pagewalk::Graphics> Pagewalk::graphicsAtLevelInTopLevelGraphicsPath(int level, const Graphics& list,
                                                                                  const std::string& path) const {
    std::vector<std::string> parts = pathComponents(path);
    Graphics current = list;
    for (int i = 1; i <= level; ++i) {
        if (i >= int(parts.size())) return std::nullopt;
        Graphic* g = findGraphicWithNameIn(parts[std::size_t(i)], current);
        if (!kit::cast<Group>(g)) return std::nullopt;
        current = g->subGraphics();
    }
    return current;
}

// Level 0 is the page's own list, shown in column 1, so a column asks for its number less one. The
// page comes from the row chosen in column 0, not from the title in the path.
std::optional<Pagewalk::Graphics> Pagewalk::graphicsForPathLevel(const std::string& path, int level) const {
    GraphicView* page = viewInBrowser();
    if (!page || level < 0) return std::nullopt;
    Graphics top = listOf(page->graphics());
    if (level == 0) return top;
    return graphicsAtLevelInTopLevelGraphicsPath(level, top, path);
}

// Here level is the column number: column 1 reads list level 0. Column 0 would ask for level -1
// and gets null, as does a row outside the list.
Graphic* Pagewalk::graphicForPathLevelAtRow(const std::string& path, int level, int row) const {
    std::optional<Graphics> list = graphicsForPathLevel(path, level - 1);
    if (!list || row < 0 || row >= int(list->size())) return nullptr;
    return (*list)[std::size_t(row)].get();
}

// Finds the graphic by its row in the chosen column, where browsedGraphic goes by the last name in
// the path. Null when nothing or a page is chosen.
Graphic* Pagewalk::selectedGraphic() const {
    int c = browser_->selectedColumn();
    if (c <= 0) return nullptr;
    return graphicForPathLevelAtRow(browser_->path(), c, browser_->selectedRowInColumn(c));
}

Graphic* Pagewalk::browsedGraphic() const {
    int c = browser_->selectedColumn();
    if (c <= 0) return nullptr;
    std::string path = browser_->path();
    std::vector<std::string> parts = pathComponents(path);
    std::optional<Graphics> list = graphicsForPathLevel(path, c - 1);
    return list && !parts.empty() ? findGraphicWithNameIn(parts.back(), *list) : nullptr;
}

// Climbs to the top: for a graphic in group B inside group A the result is A. Null passes through.
Graphic* Pagewalk::firstSelectable(Graphic* graphic) {
    while (graphic && graphic->group()) graphic = graphic->group();
    return graphic;
}

int Pagewalk::enablingForGraphic(Graphic* graphic) {
    if (!graphic) return -1;
    // Tested before the text case, so a text inside a group gives 0 and not 2. A group at the top
    // of its page gives 3. Level 1 never comes from here; selectAnItem passes it for a page.
    if (graphic->group()) return 0;
    if (kit::cast<TextGraphic>(graphic)) return 2;
    return 3;
}

// ---- Columns ------------------------------------------------------------------------------------

int Pagewalk::browserNumberOfRowsInColumn(kit::Browser& browser, int column) {
    DocumentVellix* d = document();
    if (!d) return 0;
    if (column == 0) return d->numberPages();
    std::optional<Graphics> list = graphicsForPathLevel(browser.pathToColumn(column), column - 1);
    return list ? int(list->size()) : 0;
}

void Pagewalk::browserWillDisplayCellAtRowColumn(kit::Browser& browser, kit::BrowserCell& cell, int row,
                                                 int column) {
    cell.font.setPointSize(12);
    if (column == 0) {
        cell.stringValue = titleForCount(row);
        // A page always opens a further column, even when it holds no graphics. In later columns
        // only groups do.
        cell.leaf = false;
        return;
    }
    Graphic* g = graphicForPathLevelAtRow(browser.pathToColumn(column), column, row);
    cell.stringValue = g ? g->graphicName() : std::string();
    cell.leaf = !kit::cast<Group>(g);
}

std::string Pagewalk::browserTitleOfColumn(kit::Browser& browser, int column) {
    if (column == 0) return kit::localized("Pellum", "Page Names");
    // The path to a column ends with the item chosen in the column before it, and that name
    // becomes the title.
    std::vector<std::string> parts = pathComponents(browser.pathToColumn(column));
    return parts.empty() ? std::string() : parts.back();
}

bool Pagewalk::browserIsColumnValid(kit::Browser& browser, int column) {
    (void)browser;
    // needToReloadColumn_ is -1 outside a forced reload and then matches no column.
    return document() && !docChanged_ && column != needToReloadColumn_;
}

void Pagewalk::needToReloadAndSelect() {
    // Row and column are noted before the reload and chosen again after it, so the reload does not
    // cost the user the selection. With nothing chosen the column is -1 and no column is forced.
    int column = browser_->selectedColumn();
    int row = browser_->selectedRowInColumn(column);
    needToReloadColumn_ = column;
    browser_->validateVisibleColumns();
    if (column >= 0) browser_->selectRowInColumn(row, column);
    needToReloadColumn_ = -1;
}

// ---- Browsing -----------------------------------------------------------------------------------

void Pagewalk::selectCurrentPage() {
    DocumentVellix* d = document();
    if (!d) return;
    // The document counts pages from 1 and the browser counts rows from 0, so page 3 is row 2.
    int row = d->currentPageNumber() - 1;
    browser_->selectRowInColumn(row, 0);
    browser_->setPath(Separator + titleForCount(row));
    selectAnItem();
}

void Pagewalk::selectAnItem() {
    int column = browser_->selectedColumn();
    if (column == 0) {
        nameField_->setText(q(titleForCount(browser_->selectedRowInColumn(0))));
        updateEnabledGraphic(1, nullptr);
        return;
    }
    // With no selection at all the column is negative, the graphic is null, and the code below
    // empties the fields and disables the controls.
    Graphic* g = browsedGraphic();
    nameField_->setText(q(g ? g->graphicName() : std::string()));
    HTMLRecord* record = g ? g->htmlRecord() : nullptr;
    if (!record) {
        urlField_->clear();
        altField_->clear();
        useThisImageField_->clear();
    } else {
        urlField_->setText(q(record->HREFForDoc(document()).value_or(std::string())));
        altField_->setText(q(record->comment()));
        useThisImageField_->setText(q(record->altImageURL().value_or(std::string())));
    }
    // Comes after the fields are filled, because levels under 3 empty the link fields again. The
    // link of a text or of a group member is therefore not shown.
    updateEnabledGraphic(enablingForGraphic(g), g);
}

void Pagewalk::updateEnabledGraphic(int level, Graphic* graphic) {
    // Kept for loadImagePath, which checks it before it asks for a file.
    level_ = level;
    if (level < 3) {
        altField_->clear();
        useThisImageField_->clear();
        urlField_->clear();
    }
    DocumentVellix* d = document();
    const int r = browser_->selectedRowInColumn(0);
    const int p = d ? d->currentPageNumber() - 1 : -1;
    if (level < 1) {
        displayButton_->setEnabled(false);
        getCurrentButton_->setEnabled(false);
    } else if (level == 1) {
        // Both buttons matter only when the browser and the document stand on different pages.
        // With page 3 current, p is 2, and choosing row 2 turns them off.
        displayButton_->setEnabled(r != p);
        getCurrentButton_->setEnabled(r != p);
    } else {
        GraphicView* page = viewInBrowser();
        Graphic* chosen = page ? page->selectedGraphic() : nullptr;
        // Display is off when the graphic is already the selection of its page. Get Current stays
        // on in that case if another page is current, since it would move the browser there.
        displayButton_->setEnabled(graphic != chosen);
        getCurrentButton_->setEnabled(graphic != chosen || r != p);
    }
    const bool link = level == 3;
    for (QWidget* w : std::initializer_list<QWidget*>{openImageButton_, urlField_, altField_, useThisImageField_})
        w->setEnabled(link);
    for (QLabel* l : {URLtext_, ALTtext_}) {
        l->setStyleSheet(link ? "color: black" : "color: #555555");
        l->update();
    }
}

void Pagewalk::updateUI() {
    Graphic* g = selectedGraphic();
    updateEnabledGraphic(enablingForGraphic(g), g);
}

void Pagewalk::findSelectedInDoc() {
    DocumentVellix* d = document();
    int row = browser_->selectedRowInColumn(0);
    if (!d || row < 0) return;
    Graphic* g = selectedGraphic();
    // Holds the graphic across the page change, as it is used again afterwards.
    kit::Ref<Graphic> keep(g);
    d->setCurrentPageNumber(row + 1);
    if (g) {
        if (GraphicView* page = viewInBrowser()) {
            page->selectGraphic(firstSelectable(g));
            page->updateInspector();
        }
    }
    updateUI();
}

void Pagewalk::selectTheGraphic() {
    DocumentVellix* d = document();
    GraphicView* page = d ? d->view() : nullptr;
    if (!page) return;
    Graphic* chosen = page->selectedGraphic();
    const int p = d->currentPageNumber() - 1;
    std::string target = Separator + titleForCount(p);
    if (chosen) target += Separator + chosen->graphicName();
    // Choosing the page's row loads column 1 again.
    if (browser_->selectedRowInColumn(0) != p) browser_->selectRowInColumn(p, 0);
    // The path is read back as well, so a browser that reports success but stands elsewhere still
    // goes on to the reload below.
    if (browser_->setPath(target) && browser_->path() == target) {
        selectAnItem();
        return;
    }
    // Column 1 may list the page as it was (a graphic added since): loaded again.
    browser_->selectRowInColumn(p, 0);
    if (chosen) {
        const GraphicList& list = page->graphics();
        // Matched by identity and not by name, so the row is right even when several graphics
        // share a name. If the path still cannot be set, the mismatch is logged and the fields
        // show whatever the browser chose.
        auto it = std::find_if(list.begin(), list.end(), [&](const kit::Ref<Graphic>& g) { return g.get() == chosen; });
        if (it != list.end()) browser_->selectRowInColumn(int(it - list.begin()), 1);
    }
    if (!browser_->setPath(target))
        std::fprintf(stderr, "wanted %s, got %s\n", shown(target).c_str(), shown(browser_->path()).c_str());
    selectAnItem();
}

// ---- Editing ------------------------------------------------------------------------------------

void Pagewalk::editMe(bool fromTab) {
    browser_->endEditing();
    if (!browser_->selectedCell()) return;
    browser_->editSelectedCell();
    if (fromTab) selectAnItem();
}

bool Pagewalk::editingEnded(int row, int column, const std::string& typed, kit::Browser::TextMovement movement) {
    (void)row;
    // An emptied cell renames nothing.
    if (typed.empty() || !browser_->selectedCell()) return false;
    reallyChangeNameByNameField(typed, false);
    using M = kit::Browser::TextMovement;
    if ((movement != M::Tab && movement != M::Backtab) || browser_->numberOfRowsInColumn(column) < 2) return false;
    // The short delay lets this callback return before the next cell is opened for editing.
    // Passing browser_ as the context drops the timer if the browser is destroyed first.
    QTimer::singleShot(10, browser_, [this] { editMe(true); });
    return true;
}

void Pagewalk::changeTheName() {
    std::string name = text(nameField_);
    if (!name.empty()) reallyChangeNameByNameField(name, true);
}

void Pagewalk::reallyChangeNameByNameField(const std::string& name, bool byNameField) {
    GraphicView* page = viewInBrowser();
    const int column = browser_->selectedColumn();
    std::vector<std::string> parts = pathComponents(browser_->path());
    const std::string old = parts.empty() ? std::string() : parts.back();
    if (!page || name.empty() || column < 0 || (byNameField && name == old)) return;
    // Looked up by its old name, so this must come before the cell and the note take the new one.
    // A graphic that cannot be found ends the method with nothing changed.
    Graphic* graphic = column > 0 ? browsedGraphic() : nullptr;
    if (column > 0 && !graphic) return;

    browser_->setStringValueAtRowColumn(name, browser_->selectedRowInColumn(column), column);
    if (column == 0) {
        // The page's own title, which may be unset while the browser shows a made one.
        if (page->pageTitle() != name) {
            auto change = kit::make<ViewNameChange>(page);
            // Made before the title is set and closed at the end of the block, so the change lies
            // inside the bracket.
            ChangeBracket bracket(change.get());
            page->setPageTitle(name);
        }
    } else if (graphic->note() != name) {
        kit::Ref<Graphic> keep(graphic);
        auto change = kit::make<BrowsedNoteChange>(page, graphic);
        ChangeBracket bracket(change.get());
        graphic->setNote(name);
    }
    // A name from the field reloads the chosen column and selects the row again. A name typed in
    // the cell is already in the browser, so only the field has to follow.
    if (byNameField) needToReloadAndSelect();
    else nameField_->setText(q(name));
}

void Pagewalk::changeHtmlRecord() {
    if (browser_->selectedColumn() <= 0) return;
    Graphic* g = browsedGraphic();
    DocumentVellix* d = document();
    if (!g || !d || enablingForGraphic(g) != 3) return;
    // The panel has no controls for the page number and anchors, so they are carried over from the
    // old record; without one the page number starts at 1. They are read before setHtmlRecord
    // replaces that record.
    const HTMLRecord* old = g->htmlRecord();
    std::optional<std::string> none;
    auto record = kit::make<HTMLRecord>();
    record->initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor(
        text(urlField_), text(altField_), old ? old->linksToThisDoc() : false, old ? old->pageNumber() : 1,
        old ? std::optional<std::string>(old->sourceAnchor()) : none,
        old ? std::optional<std::string>(old->destinationAnchor()) : none);
    record->setAltImageURL(text(useThisImageField_));
    g->setHtmlRecord(record.get());
    d->dirty();
}

void Pagewalk::loadImagePath() {
    if (level_ != 3) return;
    std::string path = HTMLRecord::loadAlternateImagePath();
    if (path.empty()) return;
    useThisImageField_->setText(q(path));
    // Setting the text from code does not emit returnPressed, so the record is changed by a direct
    // call.
    changeHtmlRecord();
}

}  // namespace pellum
