/*
 * Shows the submenus of the main menu as torn-off Qt menus and takes them down again, with the
 * item's title deciding which. The action only starts a short timer, whose timeout does the work.
 * Showing first computes all the places with layout(), making a QMenu for each submenu on the way
 * to learn its width, and then tears them off there. torn_ holds what is on screen until
 * recursiveImplode() deletes it.
 */
#include "app/ExplodingMenu.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include "app/MainMenu.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Menu.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(ExplodingMenu, kit::Object, 0)

float ExplodingMenu::largest = 300;

namespace {

kit::Size& testingScreen() {
    static kit::Size s{0, 0};
    return s;
}

bool isServices(const kit::Menu* m) {
    // Both titles are tested, since the menu may carry the plain or the localized one.
    return m->title() == "Services" || m->title() == kit::localized("tamberLib", "Services");
}

// Shares one running x and y through the recursion, so a submenu's own submenus follow directly
// after it. On a screen 1000 wide, widths 400, 400 and 300 land at (0, 0), (400, 0) and, as 1100
// is too much, (0, 300).
void explode(kit::Menu* menu, kit::Size screen, const std::function<float(kit::Menu*)>& widthOf, float* x, float* y,
             std::vector<ExplodingMenu::Placement>* out) {
    for (const kit::Menu::Entry& e : menu->entries()) {
        kit::Menu* sub = e.submenu.get();
        // Skipping Services here leaves out its submenus too.
        if (!sub || isServices(sub)) continue;
        float w = widthOf(sub);
        // The test for x > 0 keeps a menu wider than the screen from moving down past an empty
        // row.
        if (*x + w > screen.width && *x > 0) {
            *x = 0;
            *y += ExplodingMenu::largest;
        }
        out->push_back({sub, kit::Point(*x, *y)});
        *x += w;
        explode(sub, screen, widthOf, x, y, out);
    }
}

}  // namespace

ExplodingMenu::ExplodingMenu() = default;
ExplodingMenu::~ExplodingMenu() { recursiveImplode(); }

ExplodingMenu* ExplodingMenu::shared() {
    static kit::Ref<ExplodingMenu> shared = kit::make<ExplodingMenu>();
    return shared.get();
}

void ExplodingMenu::setScreenSizeForTesting(kit::Size size) { testingScreen() = size; }

kit::Size ExplodingMenu::screenSize() {
    if (testingScreen().width > 0) return testingScreen();
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {0, 0};
    QRect g = s->geometry();
    return {float(g.width()), float(g.height())};
}

kit::Menu* ExplodingMenu::submenuForMenu(kit::Menu* menu) {
    if (!menu) return nullptr;
    for (const kit::Menu::Entry& e : menu->entries())
        if (e.submenu) return e.submenu.get();
    return nullptr;
}

std::vector<ExplodingMenu::Placement> ExplodingMenu::layout(kit::Menu* main, kit::Size screen,
                                                            const std::function<float(kit::Menu*)>& widthOf) {
    std::vector<Placement> out;
    float x = 0, y = 0;
    if (main) explode(main, screen, widthOf, &x, &y, &out);
    return out;
}

void ExplodingMenu::explodeMenus(kit::Object* sender) {
    if (screenSize().height <= 600) {
        kit::runAlert(kit::localized("tamberLib", "Show Menus"),
                      kit::localized("tamberLib", "Cannot Show all the menus because your screen is too small. Sorry."),
                      kit::localized("tamberLib", "OK"));
        return;
    }
    if (!pending_) {
        pending_ = std::make_unique<QTimer>();
        pending_->setSingleShot(true);
        QObject::connect(pending_.get(), &QTimer::timeout, [this] {
            // Moving the sender out leaves pendingSender_ empty and keeps the item alive until the
            // call ends.
            kit::Ref<kit::Object> s = std::move(pendingSender_);
            _explodeMenus(s.get());
        });
    }
    // Restarting replaces a waiting request, so two quick calls lead to one toggle.
    pending_->stop();
    pendingSender_ = kit::Ref<kit::Object>(sender);
    pending_->start(1);
}

void ExplodingMenu::_explodeMenus(kit::Object* sender) {
    auto* cell = dynamic_cast<kit::MenuItem*>(sender);
    if (!cell) return;
    if (cell->title() == kit::localized("tamberLib", "Show Menus")) {
        largest = 300;
        cell->setTitle(kit::localized("tamberLib", "Hide Menus"));
        recursiveImplode();
        kit::Size screen = screenSize();
        std::vector<QMenu*> made;
        // Called once for each placed menu, in order, so made[i] belongs to places[i].
        auto widthOf = [&made](kit::Menu* m) {
            QMenu* q = m->makeQMenu(nullptr);
            q->setTearOffEnabled(true);
            made.push_back(q);
            return float(q->sizeHint().width());
        };
        std::vector<Placement> places = layout(MainMenu::shared(), screen, widthOf);
        for (std::size_t i = 0; i < places.size() && i < made.size(); ++i) {
            made[i]->showTearOffMenu(QPoint(int(places[i].topLeft.x), int(places[i].topLeft.y)));
            torn_.push_back(made[i]);
        }
    } else {
        recursiveImplode();
        cell->setTitle(kit::localized("tamberLib", "Show Menus"));
    }
}

void ExplodingMenu::recursiveImplode() {
    // A QPointer turns null when Qt deletes its menu elsewhere, and such entries are skipped.
    for (QPointer<QMenu>& m : torn_) {
        if (!m) continue;
        m->hideTearOffMenu();
        delete m.data();
    }
    torn_.clear();
}

}  // namespace pellum
