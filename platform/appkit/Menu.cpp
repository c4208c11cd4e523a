/*
 * Keeps a tree of menu entries and builds Qt menus, menu bars and key shortcuts from it. The Qt
 * objects are views: they hold references to the menu and its items, and a click or a key press
 * both end in performActionForItem, which validates the item and sends its action. Changes to the
 * entries raise a generation count, by which an opening Qt menu sees that it has to be filled
 * again; titles, check marks and enabled states are copied at each opening.
 */
#include "platform/appkit/Menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QWidget>

#include "platform/appkit/Application.h"
#include "platform/appkit/Window.h"

namespace kit {

KIT_DEFINE_CLASS(Menu, Object, 0)

namespace {

// One validator serves all menus. It is empty until setValidator fills it, and validate then falls
// back on the application.
Menu::Validator& validatorSlot() {
    static Menu::Validator v;
    return v;
}

// Reads back the pointer that fillQMenu stored. It stays valid because the action's triggered
// connection holds a reference to the same item, even after the entry is removed from the menu.
MenuItem* itemOf(const QAction* action) {
    return reinterpret_cast<MenuItem*>(action->data().value<quintptr>());
}

QString menuText(const std::string& title) {
    // A plain ampersand, not a mnemonic.
    return QString::fromStdString(title).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The menu bar's titles, each with the first letter no title before it took as its
// mnemonic (Alt and the letter open the menu).
std::vector<QString> menuBarTitles(const std::vector<std::string>& titles) {
    std::vector<QString> out;
    QString taken;
    for (const std::string& t : titles) {
        // "File", "Format", "Edit" become "&File", "F&ormat", "&Edit": the f is taken when
        // "Format" comes up, so its o is used. A title whose letters are all taken gets no
        // mnemonic.
        QString text = menuText(t);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i].toLower();
            if (!c.isLetter() || taken.contains(c)) continue;
            taken += c;
            text.insert(i, QLatin1Char('&'));
            break;
        }
        out.push_back(text);
    }
    return out;
}

}  // namespace

Menu::Menu(std::string title) : title_(std::move(title)) {}

Menu::~Menu() = default;

MenuItem* Menu::addItem(std::string title, std::string action, std::string keyEquivalent, int tag) {
    auto item = make<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent));
    item->setTag(tag);
    entries_.push_back({item, nullptr});
    ++generation_;
    // The entry holds the reference; the caller gets a plain pointer and must take a reference of
    // its own to keep the item past its removal.
    return item.get();
}

void Menu::removeItemAtIndex(int index) {
    if (index < 0 || index >= int(entries_.size())) return;
    entries_.erase(entries_.begin() + index);
    ++generation_;
}

// Submenus and separators have a null item, so without the null test a null argument would match
// the first of them.
int Menu::indexOfItem(const MenuItem* item) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (item && entries_[i].item.get() == item) return int(i);
    return -1;
}

Menu* Menu::addSubmenu(Ref<Menu> submenu) {
    if (!submenu) return nullptr;
    entries_.push_back({nullptr, submenu});
    ++generation_;
    return submenu.get();
}

void Menu::addSeparator() {
    entries_.push_back({nullptr, nullptr});
    ++generation_;
}

// Searches depth first in entry order: an item inside a submenu is found before a later item of
// this menu.
MenuItem* Menu::itemWithAction(std::string_view action) const {
    for (const Entry& e : entries_) {
        if (e.item && e.item->action() == action) return e.item.get();
        if (e.submenu)
            if (MenuItem* i = e.submenu->itemWithAction(action)) return i;
    }
    return nullptr;
}

MenuItem* Menu::itemWithTitle(std::string_view title) const {
    for (const Entry& e : entries_) {
        if (e.item && e.item->title() == title) return e.item.get();
        if (e.submenu)
            if (MenuItem* i = e.submenu->itemWithTitle(title)) return i;
    }
    return nullptr;
}

// Looks at this menu's own submenus only, unlike the two item searches above, which go down the
// tree.
Menu* Menu::submenuWithTitle(std::string_view title) const {
    for (const Entry& e : entries_)
        if (e.submenu && e.submenu->title() == title) return e.submenu.get();
    return nullptr;
}

// ---- Validation ------------------------------------------------------------------------------

void Menu::setValidator(Validator validator) { validatorSlot() = std::move(validator); }

bool Menu::validate(MenuItem* item) {
    if (!item) return false;
    bool ok;
    // An installed validator's answer is written to the item here; the other branch writes nothing
    // itself and leaves that to the application.
    if (validatorSlot()) {
        ok = validatorSlot()(item);
        item->setEnabled(ok);
    } else {
        ok = Application::shared().validate(item);
    }
    return ok;
}

// Items without an action keep the enabled state they were given. Qt actions are not touched here;
// the aboutToShow handler copies the new states to them afterwards.
void Menu::update() {
    for (const Entry& e : entries_)
        if (e.item && !e.item->action().empty()) validate(e.item.get());
}

bool Menu::performActionForItem(MenuItem* item) {
    if (!item || item->action().empty()) return false;
    // The deferred call holds references to the menu and the item, so both last until it runs. The
    // true answered here means only that the action was put off; validation and sending come
    // later.
    if (Window::isHandlingEvent()) {
        // Nothing runs inside a tracking loop but the loop.
        Window::afterEventHandling([self = Ref<Menu>(this), item = Ref<MenuItem>(item)] {
            self->performActionForItem(item.get());
        });
        return true;
    }
    if (!validate(item)) return false;
    return Application::shared().sendAction(item->action(), item->target(), item);
}

// ---- Qt menus --------------------------------------------------------------------------------

void Menu::showItem(QAction* action, MenuItem* item) {
    // QMenu shows the text after a tab in its shortcut column without making a shortcut of it:
    // "Save" with "Ctrl+S" is passed as "Save", a tab and the key's native name.
    QString text = menuText(item->title());
    if (!item->keyEquivalent().empty())
        text += QLatin1Char('\t') +
                QKeySequence(QString::fromStdString(item->keyEquivalent())).toString(QKeySequence::NativeText);
    if (action->text() != text) action->setText(text);
    action->setEnabled(item->isEnabled());
    // State 0 shows no check box, 1 a checked one and -1 an unchecked one. Qt toggles a checkable
    // action when it is chosen; the next opening sets it back to the item's state.
    action->setCheckable(item->state() != 0);
    action->setChecked(item->state() == 1);
}

QMenu* Menu::makeQMenu(QWidget* parent) {
    auto* menu = new QMenu(menuText(title_), parent);
    fillQMenu(menu);
    // Titles and enabled states are brought up to date as the menu opens, and its entries
    // when they changed.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [self = Ref<Menu>(this), menu] {
        if (menu->property("kit-generation").toInt() != self->generation_) {
            menu->clear();
            self->fillQMenu(menu);
        }
        // Validation comes after the refill and before the copying, since a validator may retitle
        // items as well as enable them. Separators and submenus carry no item and are passed over.
        self->update();
        for (QAction* a : menu->actions())
            if (MenuItem* item = a->isSeparator() || a->menu() ? nullptr : itemOf(a)) showItem(a, item);
    });
    return menu;
}

void Menu::fillQMenu(QMenu* menu) {
    // Records which state of the entries the Qt menu shows: filled at 5, it is filled again at its
    // next opening once an added item has made the count 6.
    menu->setProperty("kit-generation", generation_);
    for (const Entry& e : entries_) {
        if (e.submenu) {
            menu->addMenu(e.submenu->makeQMenu(menu));
        } else if (e.item) {
            QAction* a = menu->addAction(QString());
            a->setData(QVariant::fromValue(quintptr(e.item.get())));
            showItem(a, e.item.get());
            // The key equivalent is shown only: the window's shortcut sends the action, so
            // it is validated at the moment the key is pressed.
            QObject::connect(a, &QAction::triggered, menu, [self = Ref<Menu>(this), item = e.item] {
                self->performActionForItem(item.get());
            });
        } else {
            menu->addSeparator();
        }
    }
}

constexpr const char* shortcutName = "kit-menu-shortcut";

void Menu::addShortcuts(QWidget* widget) {
    for (const Entry& e : entries_) {
        if (e.submenu) e.submenu->addShortcuts(widget);
        // Submenus and separators stop here too, as their item is null.
        if (!e.item || e.item->keyEquivalent().empty()) continue;
        auto* s = new QShortcut(QKeySequence(QString::fromStdString(e.item->keyEquivalent())), widget);
        s->setObjectName(QLatin1String(shortcutName));
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, widget, [self = Ref<Menu>(this), item = e.item] {
            self->performActionForItem(item.get());
        });
    }
}

QMenuBar* Menu::installInWindow(Window* window) {
    if (!window || !window->widget()) return nullptr;
    QWidget* w = window->widget();
    auto* bar = new QMenuBar(w);
    // Keeps the bar inside the window on platforms that would otherwise move it to the system's
    // menu bar.
    bar->setNativeMenuBar(false);
    std::vector<std::string> titles;
    for (const Entry& e : entries_)
        if (e.submenu) titles.push_back(e.submenu->title());
    // The titles are gathered first because each mnemonic depends on the titles before it. The
    // second loop visits the submenus in the same order, so n stays in step. Items directly in
    // this menu get no place in the bar, but their key equivalents still become shortcuts.
    const std::vector<QString> shown = menuBarTitles(titles);
    std::size_t n = 0;
    for (const Entry& e : entries_)
        if (e.submenu) bar->addMenu(e.submenu->makeQMenu(bar))->setText(shown[n++]);
    installShortcutsInWindow(window);
    // F10 opens the first menu.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), w);
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().first());
    });
    window->setMenuBar(bar);
    return bar;
}

void Menu::installShortcutsInWindow(Window* window) {
    if (!window || !window->widget()) return;
    // Only named shortcuts directly under the widget are replaced; the F10 shortcut has no name
    // and stays.
    QWidget* w = window->widget();
    // Shortcuts put in again replace the ones before (two of a key would cancel each other).
    for (QShortcut* old : w->findChildren<QShortcut*>(QLatin1String(shortcutName), Qt::FindDirectChildrenOnly))
        delete old;
    addShortcuts(w);
}

}  // namespace kit
