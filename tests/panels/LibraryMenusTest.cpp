// The art and document library menus: entries sorted after the fixed items, adding that
// copies first and lists after, removal only inside the library folder, Open All stopped
// by a click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include "panels/Effects.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"

namespace pellum {
namespace {

class LibraryMenus : public ::testing::Test {
protected:
    void SetUp() override {
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return int(kit::AlertDefaultReturn);
        });
        menu = kit::make<kit::Menu>("User Art");
        menu->addItem("Add Image...", "addUserArt:");
        deleteItem = menu->addItem("Delete Image...", "deleteUserArt:");
        folder = dir.filePath("art").toStdString();
    }
    void TearDown() override {
        kit::setAlertHook(nullptr);
        kit::setFilePanelHook(nullptr);
    }
    std::string put(const QString& where, const QString& name, const QByteArray& bytes = "art") {
        QDir().mkpath(where);
        QFile f(where + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return (where + "/" + name).toStdString();
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& e : menu->entries())
            if (e.item) out.push_back(e.item->title());
        return out;
    }
    kit::Ref<Effects> build() {
        auto e = kit::make<Effects>();
        e->setMenu(menu.get());
        e->setDeleteCell(deleteItem);
        EXPECT_TRUE(e->buildEffectsListInKindUsingTo(folder, "pellumImage", [this](const std::string& p) {
            opened.push_back(p);
            if (onOpen) onOpen();
        }));
        return e;
    }
    QTemporaryDir dir;
    kit::Ref<kit::Menu> menu;
    kit::MenuItem* deleteItem = nullptr;
    std::string folder;
    std::vector<kit::AlertRequest> alerts;
    std::vector<std::string> opened;
    std::function<void()> onOpen;
};

}  // namespace

// Entries follow the fixed items in plain order, capitals first; the delete command is
// enabled only with entries; a missing folder of the user is made.
TEST_F(LibraryMenus, EntriesFollowTheFixedItemsInPlainOrder) {
    const QString art = QString::fromStdString(folder);
    auto empty = build();
    EXPECT_TRUE(QFileInfo(art).isDir());
    EXPECT_FALSE(deleteItem->isEnabled());
    for (const char* n : {"b.pellumImage", "A.pellumImage", "a.PELLUMIMAGE", "notes.txt"}) put(art, n);
    menu = kit::make<kit::Menu>("User Art");
    menu->addItem("Add Image...", "addUserArt:");
    deleteItem = menu->addItem("Delete Image...", "deleteUserArt:");
    auto e = build();
    EXPECT_EQ(e->menuCount(), 2);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Add Image...", "Delete Image...", "A", "a", "b"}));
    EXPECT_TRUE(deleteItem->isEnabled());
    EXPECT_EQ(e->deleteListMatrix()->count(), 3);
    // Choosing an entry opens its file.
    EXPECT_TRUE(e->openEffect(menu->itemWithTitle("a")));
    EXPECT_EQ(opened, std::vector<std::string>{folder + "/a.PELLUMIMAGE"});
    // A folder of the program's own that is missing is never made.
    auto shipped = kit::make<Effects>();
    shipped->setMenu(menu.get());
    EXPECT_FALSE(shipped->buildEffectsListInKindUsingTo("NoSuchShippedFolder", "pellum", nullptr));
}

// Adding copies first and lists only what was copied; a name in use copies nothing; a
// file already at the destination is never replaced.
TEST_F(LibraryMenus, AddingCopiesFirstAndNeverReplaces) {
    auto e = build();
    const QString elsewhere = dir.filePath("elsewhere");
    EXPECT_TRUE(e->addEffectNamed(put(elsewhere, "Sun.pellumImage", "sun")));
    EXPECT_EQ(titles().back(), "Sun");
    QFile copy(QString::fromStdString(folder + "/Sun.pellumImage"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "sun");
    EXPECT_TRUE(alerts.empty());

    struct Case {
        const char* what;
        std::string source;
        const char* alert;
    } const cases[] = {
        {"name in use", put(dir.filePath("other"), "Sun.pellumImage", "other sun"), "Image name Sun is already in use"},
        {"a file already there, not listed", put(elsewhere, "Moon.pellumImage", "new moon"), "Can't save image file"},
        {"unreadable", (elsewhere + "/Missing.pellumImage").toStdString(), "Can't save image file"},
    };
    put(QString::fromStdString(folder), "Moon.pellumImage", "old moon");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        alerts.clear();
        const std::size_t before = e->effectsList().size();
        EXPECT_FALSE(e->addEffectNamed(k.source));
        EXPECT_EQ(e->effectsList().size(), before);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].message.find(k.alert), std::string::npos) << alerts[0].message;
    }
    copy.seek(0);
    EXPECT_EQ(copy.readAll(), "sun");
    QFile moon(QString::fromStdString(folder + "/Moon.pellumImage"));
    ASSERT_TRUE(moon.open(QIODevice::ReadOnly));
    EXPECT_EQ(moon.readAll(), "old moon");
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).entryList({"*.tmp*", ".*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Deleting removes only files of the library folder; after a removal the later entries
// still remove their own items.
TEST_F(LibraryMenus, DeletingStaysInsideTheFolder) {
    const QString art = QString::fromStdString(folder);
    for (const char* n : {"One.pellumImage", "Two.pellumImage", "Three.pellumImage"}) put(art, n);
    auto e = build();
    // The delete panel: row 1 is "Three" (sorted: One, Three, Two).
    e->deleteListMatrix()->setCurrentRow(1);
    e->acceptDelete();
    EXPECT_FALSE(QFile::exists(art + "/Three.pellumImage"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Add Image...", "Delete Image...", "One", "Two"}));
    // The open panel: a same-named file elsewhere stays, and so does the entry.
    const std::string outside = put(dir.filePath("outside"), "Two.pellumImage");
    kit::setFilePanelHook([&](const kit::FilePanelRequest&) { return std::vector<std::string>{outside}; });
    e->deleteEffect();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(outside)));
    EXPECT_TRUE(QFile::exists(art + "/Two.pellumImage"));
    EXPECT_EQ(titles().back(), "Two");
    // The listed one goes, with its own item though the tags moved.
    kit::setFilePanelHook([&](const kit::FilePanelRequest&) { return std::vector<std::string>{folder + "/Two.pellumImage"}; });
    e->deleteEffect();
    EXPECT_FALSE(QFile::exists(art + "/Two.pellumImage"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Add Image...", "Delete Image...", "One"}));
    // A link in the folder goes itself, never what it names.
    const std::string target = put(dir.filePath("outside"), "Kept.pellumImage");
    ASSERT_TRUE(QFile::link(QString::fromStdString(target), art + "/Linked.pellumImage"));
    EXPECT_TRUE(e->removeFileOfEntry(folder + "/Linked.pellumImage"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(target)));
}

// Open All opens every entry in order; a click meanwhile stops it and is taken.
TEST_F(LibraryMenus, OpenAllStopsOnAClick) {
    const QString art = QString::fromStdString(folder);
    for (const char* n : {"A.pellumImage", "B.pellumImage", "C.pellumImage"}) put(art, n);
    auto e = build();
    e->openAll();
    EXPECT_EQ(opened.size(), 3u);
    opened.clear();
    QWidget target;
    int reached = 0;
    struct Counter : QObject {
        int* n;
        explicit Counter(int* c) : n(c) {}
        bool eventFilter(QObject*, QEvent* ev) override {
            if (ev->type() == QEvent::MouseButtonPress) ++*n;
            return false;
        }
    } counter(&reached);
    target.installEventFilter(&counter);
    onOpen = [&] {
        QCoreApplication::postEvent(&target, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    };
    e->openAll();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(reached, 0);  // consumed
}

}  // namespace pellum
