// Saving: the package folder, backups, and failures that lose nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentPackage.h"
#include "app/DocumentVellix.h"
#include "model/Group.h"
#include "model/PSGraphic.h"
#include "model/DefaultsAccess.h"
#include "panels/Pattern.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {

namespace {

// Saves small documents through saveDocumentPackageWithAlerts into a temporary folder, then reads
// the disk back to see what a good or a failed save leaves behind. documentOf builds a one-page
// document whose number of graphics tells one version from another, graphicsIn reads that number
// back from a path, and bytesOf lets archives be compared byte for byte. The fixture answers
// alerts through a hook and collects them, so a test can check the message of a failure. The
// SaveBackUpFile default is shared state: a test sets it before it saves, and TearDown turns it
// off.
DocumentContents documentOf(int graphics) {
    DocumentContents doc;
    auto page = kit::make<GraphicView>();
    for (int i = 0; i < graphics; ++i) {
        auto g = kit::make<Graphic>();
        g->init();
        // The index becomes the x origin, so documentOf(3) has graphics at x 0, 1 and 2.
        g->setBounds({float(i), 0, 5, 5});
        page->mutableGlist().push_back(g);
    }
    doc.pages.push_back(page);
    return doc;
}

// An unreadable file gives 9999, a count that no test here saves, so it fails the comparison
// instead of passing for an empty page. A file that does read must hold at least one page, since
// front() needs one.
std::size_t graphicsIn(const std::string& path) {
    DocumentContents back;
    FileResult r = readDocumentFile(path, back);
    return r.ok ? back.pages.front()->glist().size() : 9999;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every test gets a fixture object of its own, so the folder and the alert list start empty.
// QTemporaryDir removes the folder with its contents when the fixture is destroyed.
class Saving : public ::testing::Test {
protected:
    void SetUp() override {
        Pattern::registerLibrary();
        // The hook keeps a pointer to this fixture, which is why TearDown must remove it before
        // the object goes.
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return int(kit::AlertDefaultReturn);
        });
    }
    void TearDown() override {
        kit::setAlertHook(nullptr);
        // The default lives on after the fixture, so a test that turned backups on would otherwise
        // change how the next one saves.
        TBWriteDefaultBoolValue("SaveBackUpFile", false);
    }
    // Builds a path inside the temporary folder without creating anything there.
    std::string at(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
    std::vector<kit::AlertRequest> alerts;
};

}  // namespace

TEST_F(Saving, BackupHoldsThePreviousVersion) {
    TBWriteDefaultBoolValue("SaveBackUpFile", true);
    const std::string letter = at("Letter.pellum");
    ASSERT_TRUE(saveDocumentPackageWithAlerts(letter, documentOf(1)));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(at("Letter~.pellum"))));  // nothing to back up yet
    ASSERT_TRUE(saveDocumentPackageWithAlerts(letter, documentOf(2)));
    // The backup is one version deep. After saves of 1, 2 and 3 graphics the package holds 3 and
    // the backup 2; the version with 1 has been pushed out.
    ASSERT_TRUE(saveDocumentPackageWithAlerts(letter, documentOf(3)));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(graphicsIn(letter), 3u);
    EXPECT_EQ(graphicsIn(at("Letter~.pellum")), 2u);
    // The tilde goes between the base name and the extension, so a backup still ends in .pellum.
    EXPECT_EQ(backupPathFor("/x/Letter.pellum"), "/x/Letter~.pellum");
}

TEST_F(Saving, WithoutBackupTheFileIsReplacedInPlace) {
    // SaveBackUpFile is not written in this test, which relies on the default being off.
    const std::string doc = at("Plain.pellum");
    ASSERT_TRUE(saveDocumentPackageWithAlerts(doc, documentOf(1)));
    ASSERT_TRUE(saveDocumentPackageWithAlerts(doc, documentOf(4)));
    EXPECT_EQ(graphicsIn(doc), 4u);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(at("Plain~.pellum"))));
    struct stat st;
    ASSERT_EQ(::stat(doc.c_str(), &st), 0);
    // st_mtime counts whole seconds, and the slack of five covers a slow run between the save and
    // this line.
    EXPECT_LE(std::abs(static_cast<long>(st.st_mtime - ::time(nullptr))), 5);  // the folder's date is now
}

TEST_F(Saving, FailedSaveAlertsAndLosesNothing) {
    TBWriteDefaultBoolValue("SaveBackUpFile", true);
    const std::string letter = at("Kept.pellum");
    // With backups on, these two saves leave 2 graphics in Kept.pellum and 1 in Kept~.pellum, so
    // the failing save below has both a package and a backup that it could lose.
    ASSERT_TRUE(saveDocumentPackageWithAlerts(letter, documentOf(1)));
    ASSERT_TRUE(saveDocumentPackageWithAlerts(letter, documentOf(2)));
    const QByteArray before = bytesOf(QString::fromStdString(letter + "/document.pellum"));
    const QByteArray backupBefore = bytesOf(QString::fromStdString(at("Kept~.pellum") + "/document.pellum"));

    // The archive's place is taken by a folder: the rename into place cannot succeed.
    TBWriteDefaultBoolValue("SaveBackUpFile", false);
    // The good archive is moved out and not deleted, so its bytes can still be compared at the
    // end.
    ASSERT_TRUE(QDir().rename(QString::fromStdString(letter + "/document.pellum"),
                              QString::fromStdString(at("saved-archive"))));
    // A file cannot be renamed over a folder. The blocker inside also keeps the folder from being
    // removed as an empty one, and finding it afterwards shows that the save did not clear its way
    // by force.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(letter + "/document.pellum/blocker")));
    EXPECT_FALSE(saveDocumentPackageWithAlerts(letter, documentOf(7)));
    // The list has been filling since the start of the test, so a count of one also shows that the
    // two good saves raised no alert.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Save");
    EXPECT_NE(alerts[0].message.find("Cannot save " + letter), std::string::npos);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(letter + "/document.pellum/blocker")).isDir());
    EXPECT_EQ(bytesOf(QString::fromStdString(at("Kept~.pellum") + "/document.pellum")), backupBefore);
    // Hidden entries are listed too, so a temporary file left behind under a name with a leading
    // dot would show up here.
    EXPECT_EQ(QDir(QString::fromStdString(letter)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"document.pellum"});
    EXPECT_EQ(bytesOf(QString::fromStdString(at("saved-archive"))), before);
}

// A package reached through a link: saving with backups updates the package the link
// names, keeps the link, and never empties a folder through a link.
TEST_F(Saving, LinkedPackageWithBackupsKeepsEveryVersion) {
    TBWriteDefaultBoolValue("SaveBackUpFile", true);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("store")));
    // The package and the link stand in different folders, which tells the two possible places for
    // a backup apart: it belongs beside the package, as store/Real~.pellum, and not beside the
    // link.
    const std::string real = at("store/Real.pellum"), link = at("Linked.pellum");
    ASSERT_TRUE(saveDocumentPackageWithAlerts(real, documentOf(1)));
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    // The first save through the link finds no backup yet, while the later two must replace one.
    // After 1 graphic saved directly and then 2, 3 and 4 through the link, the package holds 4 and
    // its backup 3.
    for (int n = 2; n <= 4; ++n) ASSERT_TRUE(saveDocumentPackageWithAlerts(link, documentOf(n))) << n;
    EXPECT_TRUE(alerts.empty());
    struct stat st;
    // lstat describes the link itself, where stat would follow it and report the package folder.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(graphicsIn(link), 4u);
    EXPECT_EQ(graphicsIn(real), 4u);
    EXPECT_EQ(graphicsIn(at("store/Real~.pellum")), 3u);
    // entryList sorts by name unless told otherwise, so the order is fixed. A backup named after
    // the link would appear here as a third entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"Linked.pellum", "store"}));
}

// The backup has been rotated when the new archive cannot be renamed into place: the
// package and the backup go back as they were.
TEST_F(Saving, RenameFailureAfterTheBackupRotatedPutsEverythingBack) {
    TBWriteDefaultBoolValue("SaveBackUpFile", true);
    const std::string letter = at("Turn.pellum"), backup = at("Turn~.pellum");
    ASSERT_TRUE(saveDocumentPackageWithAlerts(letter, documentOf(1)));
    ASSERT_TRUE(saveDocumentPackageWithAlerts(letter, documentOf(2)));
    const QByteArray archive = bytesOf(QString::fromStdString(letter + "/document.pellum"));
    const QByteArray previous = bytesOf(QString::fromStdString(backup + "/document.pellum"));
    std::vector<std::string> renames;
    kit::renameFunctionForTesting() = [&](const char* from, const char* to) {
        renames.push_back(std::string(from) + " -> " + to);
        // Renames whose source carries .saving- in its name fail, and the rest go through to the
        // system. That lets the backup rotate first and be put back afterwards.
        if (std::string(from).find(".saving-") != std::string::npos) {
            // A failing rename returns -1 and leaves its cause in errno, so the hook has to supply
            // both.
            errno = EIO;
            return -1;
        }
        return ::rename(from, to);
    };
    const bool saved = saveDocumentPackageWithAlerts(letter, documentOf(3));
    // Cleared before the first ASSERT that could end the test, because the hook refers to the
    // local renames list, which is gone once this function returns.
    kit::renameFunctionForTesting() = nullptr;
    EXPECT_FALSE(saved);
    // The bound is a minimum because putting things back may take further renames. Fewer than
    // three would mean that the save failed before it reached the case under test.
    EXPECT_GE(renames.size(), 3u);  // old backup aside, package to backup, archive into place
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("Cannot save " + letter), std::string::npos);
    EXPECT_EQ(bytesOf(QString::fromStdString(letter + "/document.pellum")), archive);
    EXPECT_EQ(bytesOf(QString::fromStdString(backup + "/document.pellum")), previous);
    // An old backup still lying under its set-aside name would be an extra entry here, and a
    // package that was not moved back would be a missing one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"Turn.pellum", "Turn~.pellum"}));
    for (const std::string& p : {letter, backup})
        EXPECT_EQ(QDir(QString::fromStdString(p)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"document.pellum"});
}

TEST_F(Saving, PermissionModesStayAsTheyWere) {
    auto modeOf = [](const std::string& p) {
        struct stat st;
        // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky
        // bits. A path that cannot be examined gives 0, which matches none of the modes expected
        // below.
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    const std::string plain = at("plain.pellum");
    // This document is a single archive file with no package folder around it. The save takes
    // either form, so both are tried.
    kit::writeFileAtomically(plain, archiveDocument(documentOf(1)));
    // Under a common umask of 022 a new file gets 0644 and a new folder 0755. The narrower 0600
    // and 0700 therefore last only if the save carries the old modes over to whatever it creates.
    ASSERT_EQ(::chmod(plain.c_str(), 0600), 0);
    const std::string package = at("Private.pellum");
    ASSERT_TRUE(saveDocumentPackageWithAlerts(package, documentOf(1)));
    ASSERT_EQ(::chmod(package.c_str(), 0700), 0);
    ASSERT_EQ(::chmod((package + "/document.pellum").c_str(), 0600), 0);
    // Both rounds work on the same two documents, so the second starts from the modes that the
    // first one left.
    for (bool backup : {false, true}) {
        SCOPED_TRACE(backup ? "with backup" : "without backup");
        TBWriteDefaultBoolValue("SaveBackUpFile", backup);
        ASSERT_TRUE(saveDocumentPackageWithAlerts(plain, documentOf(2)));
        ASSERT_TRUE(saveDocumentPackageWithAlerts(package, documentOf(2)));
        EXPECT_EQ(modeOf(plain), 0600u);
        EXPECT_EQ(modeOf(package), 0700u);
        EXPECT_EQ(modeOf(package + "/document.pellum"), 0600u);
    }
}

// A document whose file was made read-only is refused with the reason, as it stands.
TEST_F(Saving, AReadOnlyDocumentFileIsNotReplaced) {
    const std::string plain = at("Locked.pellum");
    kit::writeFileAtomically(plain, archiveDocument(documentOf(1)));
    const std::string package = at("LockedPackage.pellum");
    ASSERT_TRUE(saveDocumentPackageWithAlerts(package, documentOf(1)));
    const std::string archive = package + "/document.pellum";
    for (const std::string& file : {plain, archive}) {
        SCOPED_TRACE(file);
        // The folder around the file stays writable, so a rename over the file would be permitted.
        // The refusal has to come from looking at the mode of the file itself.
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        const QByteArray before = bytesOf(QString::fromStdString(file));
        alerts.clear();
        // The read-only file and the path to save can differ: for the package, the archive inside
        // is locked while the save is given the folder.
        EXPECT_FALSE(saveDocumentPackageWithAlerts(file == plain ? plain : package, documentOf(3)));
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].message.find("read-only"), std::string::npos) << alerts[0].message;
        EXPECT_EQ(bytesOf(QString::fromStdString(file)), before);
        // Writable again, it is saved.
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        EXPECT_TRUE(saveDocumentPackageWithAlerts(file == plain ? plain : package, documentOf(3)));
        // For the package this reads the inner archive directly; readDocumentFile takes that path
        // as well as the folder's.
        EXPECT_EQ(graphicsIn(file), 3u);
    }
}

TEST_F(Saving, ReadOnlyFolderFails) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_EQ(::chmod(locked.toLocal8Bit().constData(), 0555), 0);
    // EXPECT and not ASSERT, so that even a wrong result reaches the chmod below, which makes the
    // folder writable again.
    EXPECT_FALSE(saveDocumentPackageWithAlerts((locked + "/New.pellum").toStdString(), documentOf(1)));
    ::chmod(locked.toLocal8Bit().constData(), 0755);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(QDir(locked).isEmpty());
}

TEST_F(Saving, MissingFolderFailsWithAnAlert) {
    EXPECT_FALSE(saveDocumentPackageWithAlerts(at("no/such/folder/Doc.pellum"), documentOf(1)));
    ASSERT_EQ(alerts.size(), 1u);
    // This is the system's own text for ENOENT, so the alert has to pass on the cause and not just
    // report that the save failed.
    EXPECT_NE(alerts[0].message.find("No such file"), std::string::npos);
}

// Old PostScript graphics that make no picture, alone or in a group, are kept when the
// document opens, with one alert for all, and the next save stores their PostScript.
TEST_F(Saving, OldPostScriptThatDrawsNothingIsKeptAndTold) {
    DefaultsTB::sharedInstance();
    kit::Ref<AppVellix> app;
    // Another test in the same process may already have made the shared instance. If not, this
    // reference keeps the new one alive until the test ends.
    if (!AppVellix::shared()) app = kit::make<AppVellix>();
    DocumentVellix::installSaving();
    // nosuchprocedure is defined nowhere, so the program stops with an error before it has painted
    // anything.
    const std::string broken = "%!PS\n0 0 moveto nosuchprocedure\n";
    auto old = [&](float x) {
        auto g = kit::make<PSGraphic>();
        g->init();
        g->setBounds({x, 10, 40, 30});
        g->setNewData(kit::Bytes(broken.begin(), broken.end()));
        g->deselect();
        return g;
    };
    DocumentContents contents;
    auto page = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 200, 100));
    page->mutableGlist().push_back(old(10));
    auto member = old(60);
    auto group = kit::make<Group>();
    group->initListBounds({kit::Ref<Graphic>(member.get())}, {60, 10, 40, 30});
    page->mutableGlist().push_back(group);
    contents.pages.push_back(page);
    const std::string path = at("Old.pellum");
    ASSERT_TRUE(saveDocumentPackageWithAlerts(path, contents));

    // Looks at the page's own graphics and one level into groups, which is as deep as this page
    // nests. The result holds plain pointers, so the document that owns the list must outlive it.
    auto psOf = [](const GraphicList& list) {
        std::vector<const PSGraphic*> found;
        for (auto& g : list) {
            if (auto* ps = kit::cast<PSGraphic>(g.get())) found.push_back(ps);
            if (auto* gr = kit::cast<Group>(g.get()))
                for (auto& m : gr->components())
                    if (auto* ps = kit::cast<PSGraphic>(m.get())) found.push_back(ps);
        }
        return found;
    };
    kit::Ref<DocumentVellix> doc = DocumentVellix::newFromFile(path);
    ASSERT_TRUE(doc);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("placeholders"), std::string::npos) << alerts[0].message;
    EXPECT_EQ(psOf(doc->pageList()[0]->glist()).size(), 2u);
    ASSERT_TRUE(doc->saveDocument());
    doc->closeWindowNow();
    // Reading the file into fresh contents makes the comparison cover what was stored, after
    // opening and saving, and not what the open document held in memory.
    DocumentContents back;
    ASSERT_TRUE(readDocumentFile(path, back).ok);
    const auto kept = psOf(back.pages.front()->glist());
    ASSERT_EQ(kept.size(), 2u);
    for (const PSGraphic* ps : kept) EXPECT_EQ(std::string(ps->newData().begin(), ps->newData().end()), broken);
}

}  // namespace pellum
