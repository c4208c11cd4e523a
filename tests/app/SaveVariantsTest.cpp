// Copies and parts of a document: Save To in each format of its pop-up, the selection
// switch, templates, single-image files, Import's link-or-copy choice and mailing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentPackage.h"
#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "app/SaveToPanels.h"
#include "model/AppServices.h"
#include "model/Rectangle.h"
#include "panels/Pattern.h"
#include "panels/TBPanelAccessory.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {
namespace {

// A 40 by 30 rectangle, left unselected so that a test's selection holds just what the test
// selects.
kit::Ref<Graphic> box(float x, float y) {
    auto g = kit::make<Rectangle>();
    g->setBounds({x, y, 40, 30});
    g->activate();
    g->deselect();
    return g;
}

// Writes the characters alone, with no terminating zero.
void writeText(const std::string& path, const std::string& text) {
    kit::writeFileAtomically(path, kit::Bytes(text.begin(), text.end()));
}

// A file that cannot be opened reads as empty, so the expectations on its content fail without a
// crash.
QByteArray bytesOf(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts the first page only. A package that cannot be read gives 9999, which matches no count
// expected here, so the failure shows up in the comparison.
std::size_t graphicsInPackage(const std::string& path) {
    DocumentContents back;
    return readDocumentFile(path, back).ok ? back.pages.front()->glist().size() : 9999;
}

// Runs the real save and open commands with nobody at the screen: the hooks record each alert and
// file panel and answer them at once. Each test starts from an unsaved document named
// Letter.pellum that holds two unselected boxes.
struct SaveVariants : testing::Test {
    kit::Ref<AppVellix> app;
    kit::Ref<DocumentVellix> doc;
    std::vector<kit::AlertRequest> alerts;
    // Read when an alert comes up, so a test can change it between two commands.
    int answer = kit::AlertDefaultReturn;
    std::vector<kit::FilePanelRequest> panels;
    // Acts as the user while a panel is open and returns the chosen paths. When unset, the hook
    // returns no path, which is how Cancel looks.
    std::function<std::vector<std::string>(const kit::FilePanelRequest&)> onPanel;
    QTemporaryDir dir;

    void SetUp() override {
        DefaultsTB::sharedInstance();
        Pattern::registerLibrary();
        // The application object is shared, so one is made only if none exists yet.
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        // Both hooks capture this fixture, so TearDown() has to remove them before it goes away.
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return answer;
        });
        kit::setFilePanelHook([this](const kit::FilePanelRequest& r) {
            panels.push_back(r);
            return onPanel ? onPanel(r) : std::vector<std::string>{};
        });
        doc = DocumentVellix::newDocument();
        ASSERT_TRUE(doc && doc->canvas());
        // Only the name is set and no file is written. The panels take their proposed name and
        // folder from it.
        const std::string letter = temp("Letter.pellum");
        doc->setName(&letter);
        // These two boxes are the 2 that the tests below count.
        for (float x : {50.f, 200.f}) doc->canvas()->placeGraphicAt(box(x, 100).get(), {x, 100});
        doc->canvas()->deselectAll();
    }
    void TearDown() override {
        kit::setAlertHook(nullptr);
        kit::setFilePanelHook(nullptr);
        // The accessory controls are reached through static functions and outlive the document, so
        // a format or switch left set would carry over into the next test.
        SaveToPanels::formatPopUp()->setCurrentIndex(0);
        SaveToPanels::selectionButton()->setChecked(false);
        // Documents a test opened by itself, such as those from a template, are closed here; empty
        // entries and ones already closed are passed over.
        for (auto& d : FileOpening::openedDocuments())
            if (d && !d->isClosed()) d->closeWindowNow();
        FileOpening::openedDocuments().clear();
        if (doc) doc->closeWindowNow();
    }
    std::string temp(const char* name) const { return dir.filePath(name).toStdString(); }
    // The Save To panel answered: the format chosen in its pop-up, a name without extension.
    void chooseInSaveTo(int tag, const std::string& path, bool selection = false) {
        // Copies its arguments, because it runs later, during saveTo(). The controls are set while
        // the panel is up, as a user would do it.
        onPanel = [=](const kit::FilePanelRequest&) {
            SaveToPanels::formatPopUp()->setCurrentIndex(tag);
            SaveToPanels::selectionButton()->setChecked(selection);
            return std::vector<std::string>{path};
        };
    }
};

TEST_F(SaveVariants, SaveToWritesTheFormatOfThePopUpAndLeavesTheDocumentAsItWas) {
    struct Case {
        int tag;
        const char* extension;
    } cases[] = {{1, "eps"}, {2, "tiff"}, {0, "pellum"}, {3, "pellumImage"}};
    // Made dirty first, so that the isDirty() check below shows that saving a copy does not count
    // as saving the document.
    doc->dirtyDocument();
    const std::string title = doc->window()->title(), file = doc->filename();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // The same base each time; the extension added for the format keeps the four files apart.
        const std::string base = temp("copy");
        chooseInSaveTo(c.tag, base);
        doc->saveTo();
        ASSERT_FALSE(panels.empty());
        EXPECT_EQ(panels.back().title, "Save To");
        // The document's name without its extension, as each format adds its own.
        EXPECT_EQ(panels.back().fileName, "Letter");
        EXPECT_EQ(panels.back().directory, dir.path().toStdString());
        const std::string written = base + "." + c.extension;
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(written)));
        const QByteArray head = bytesOf(written).left(20);
        if (c.tag == 1) EXPECT_TRUE(head.startsWith("%!PS-Adobe-3.0 EPSF")) << head.toStdString();
        // TIFF files start with II for little-endian or MM for big-endian byte order, and either
        // will do.
        if (c.tag == 2) EXPECT_TRUE(head.startsWith("II*") || head.startsWith("MM")) << head.toStdString();
        if (c.tag == 0) EXPECT_EQ(graphicsInPackage(written), 2u);
        if (c.tag == 3) {
            kit::Ref<Graphic> back = GraphicView::graphicFromFile(written);
            ASSERT_TRUE(back);
            // The file holds a single graphic, so the two boxes come back as parts of one group.
            EXPECT_EQ(back->subGraphics().size(), 2u);
        }
        EXPECT_EQ(doc->window()->title(), title);
        EXPECT_EQ(doc->filename(), file);
        EXPECT_TRUE(doc->isDirty());
        EXPECT_FALSE(doc->haveSavedDocument());
    }
    EXPECT_TRUE(alerts.empty());
}

TEST_F(SaveVariants, ThePellumImageFormatSavesThePageOrOnlyTheSelection) {
    // Without the switch every graphic is saved and stays selected.
    chooseInSaveTo(3, temp("all"));
    // Nothing is selected beforehand, so the two selected graphics found afterwards come from the
    // save itself.
    doc->saveTo();
    ASSERT_TRUE(GraphicView::graphicFromFile(temp("all.pellumImage")));
    EXPECT_EQ(GraphicView::graphicFromFile(temp("all.pellumImage"))->subGraphics().size(), 2u);
    EXPECT_EQ(doc->canvas()->selectedGraphics().size(), 2u);
    // With it, only the selection: one graphic, saved as itself.
    doc->canvas()->deselectAll();
    doc->canvas()->selectGraphic(doc->canvas()->glist().front().get());
    chooseInSaveTo(3, temp("one"), true);
    doc->saveTo();
    kit::Ref<Graphic> one = GraphicView::graphicFromFile(temp("one.pellumImage"));
    ASSERT_TRUE(one);
    // A lone graphic is not wrapped in a group, so it has no parts.
    EXPECT_TRUE(one->subGraphics().empty());
    EXPECT_EQ(doc->canvas()->selectedGraphics().size(), 1u);
}

TEST_F(SaveVariants, ACancelledOrFailedSaveToWritesNothingAndAFailureAlertsWithThePath) {
    chooseInSaveTo(1, "");
    // The hook now returns no path, as when the panel is cancelled; that is no error and brings no
    // alert.
    onPanel = nullptr;
    doc->saveTo();
    EXPECT_TRUE(alerts.empty());
    // The parent folders do not exist and the save does not create them, so writing has to fail.
    const std::string missing = temp("no/such/folder/x");
    chooseInSaveTo(2, missing);
    doc->saveTo();
    ASSERT_EQ(alerts.size(), 1u);
    // The alert names the full path with the extension added, not just what was typed.
    EXPECT_NE(alerts.back().message.find(missing + ".tiff"), std::string::npos) << alerts.back().message;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(missing + ".tiff")));
}

TEST_F(SaveVariants, ATemplateIsSavedInTheTemplateFolderAndOpensAsANewDocument) {
    const std::string folder = FileOpening::templateDirectory(false);
    ASSERT_FALSE(folder.empty());
    // This folder is not the fixture's temporary one, so the process number keeps test runs at the
    // same time from sharing a file, and the test removes it at the end.
    const std::string path = folder + "/Invoice-" + std::to_string(::getpid()) + ".pellum";
    onPanel = [&](const kit::FilePanelRequest& r) {
        EXPECT_EQ(r.title, "Save To Template");
        EXPECT_EQ(r.directory, folder);
        EXPECT_TRUE(r.accessoryView == SaveTemplateAccessory::instance()->accessoryView());
        return std::vector<std::string>{path};
    };
    doc->saveTemplate();
    ASSERT_EQ(graphicsInPackage(path), 2u);
    EXPECT_EQ(doc->filename(), temp("Letter.pellum"));

    // New From Template: the panel starts in the folder of the accessory's choice again.
    OpenTemplateAccessory::instance()->selectTag(0);
    // Moved elsewhere on purpose: the folder check in the next hook passes only if the panel is
    // put back before it opens.
    FileOpening::templatePanel()->setDirectory("/");
    onPanel = [&](const kit::FilePanelRequest& r) {
        EXPECT_EQ(r.title, "New From Template");
        EXPECT_EQ(r.directory, folder);
        return std::vector<std::string>{path};
    };
    DocumentVellix* fromTemplate = FileOpening::newOrTemplate();
    ASSERT_TRUE(fromTemplate);
    EXPECT_EQ(fromTemplate->canvas()->glist().size(), 2u);
    // Has to count as never saved, or a plain save could write over the template.
    EXPECT_FALSE(fromTemplate->haveSavedDocument());
    // Named after the template, but saving never proposes the template folder.
    EXPECT_EQ(fromTemplate->name(), QFileInfo(QString::fromStdString(path)).fileName().toStdString());
    EXPECT_NE(fromTemplate->directory(), folder);

    // Its New Document button gives a plain new document.
    onPanel = [](const kit::FilePanelRequest&) {
        // The click comes while the panel is up and no path is returned, just as for Cancel, so
        // the click alone is what tells the two apart.
        OpenTemplateAccessory::instance()->newDocumentButton()->click();
        return std::vector<std::string>{};
    };
    DocumentVellix* plain = FileOpening::newOrTemplate();
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->canvas()->isEmpty());
    // Cancelled: nothing.
    onPanel = nullptr;
    EXPECT_EQ(FileOpening::newOrTemplate(), nullptr);
    // The package is a folder with the document inside, so it takes more than removing one file.
    QFile::remove(QString::fromStdString(path + "/document.pellum"));
    QDir(QString::fromStdString(path)).removeRecursively();
}

TEST_F(SaveVariants, SaveImageAddsToTheArtMenuOnlyWhatWasWritten) {
    std::vector<std::string> added;
    // Stands in for the receiver of new menu entries and records each path. It refers to a local
    // of this test, so it is cleared at the end.
    SaveToPanels::userEffects() = [&](const std::string& p) { added.push_back(p); };
    onPanel = [&](const kit::FilePanelRequest& r) {
        EXPECT_EQ(r.title, "Save Image");
        SaveToPanels::addToMenuSwitch()->setChecked(true);
        return std::vector<std::string>{temp("art")};
    };
    // Nothing selected: the alert, no file, nothing added.
    doc->saveImage();
    // Stops here if no alert came, since back() on an empty list is undefined.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.back().title, "Save Image");
    EXPECT_EQ(alerts.back().message, "Can't save file.");
    EXPECT_TRUE(added.empty());
    doc->canvas()->selectAll();
    doc->saveImage();
    // The path passed on has the extension, so it names the file as written, not as typed.
    ASSERT_EQ(added, std::vector<std::string>{temp("art.pellumImage")});
    // Open Image places the file's graphics as one graphic; a damaged file alerts.
    ASSERT_TRUE(doc->readImage(temp("art.pellumImage")));
    // The two boxes plus one: the file's pair arrives as a single group.
    EXPECT_EQ(doc->canvas()->glist().size(), 3u);
    // Three bytes that do not form a graphic file; reading has to fail with an alert.
    kit::writeFileAtomically(temp("bad.pellumImage"), kit::Bytes{1, 2, 3});
    EXPECT_FALSE(doc->readImage(temp("bad.pellumImage")));
    EXPECT_EQ(alerts.back().title, "Open Image");
    // The switch is shared between documents, so it is turned off again for later tests.
    SaveToPanels::addToMenuSwitch()->setChecked(false);
    SaveToPanels::userEffects() = nullptr;
}

TEST_F(SaveVariants, ImportCopiesOrLinksAsTheAccessoryChooses) {
    ImportLinkCopyAcc* acc = ImportLinkCopyAcc::sharedInstance();
    const std::string picture = PELLUM_SOURCE_DIR "/../shared/corpus/tiff/rgb8-lzw.tif";
    // 0 copies and 1 links; the number is also the index of the button to click.
    for (int tag : {0, 1}) {
        SCOPED_TRACE(tag);
        onPanel = [&](const kit::FilePanelRequest& r) {
            EXPECT_TRUE(r.accessoryView == acc->accessoryView());
            acc->linkOrCopyMatrix()->button(tag)->click();
            return std::vector<std::string>{picture};
        };
        // Counted in each round, because the picture from the first round is still on the page in
        // the second.
        const std::size_t before = doc->canvas()->glist().size();
        alerts.clear();
        answer = kit::AlertDefaultReturn;  // "File Contents"
        doc->import();
        EXPECT_EQ(acc->isLink(), tag == 1);
        ASSERT_EQ(doc->canvas()->glist().size(), before + 1);
        // A copy asks nothing and keeps no link; a link asks how it shows and follows its file.
        EXPECT_EQ(bool(doc->canvas()->glist().front()->link()), tag == 1);
        EXPECT_EQ(alerts.size(), tag == 1 ? 1u : 0u);
    }
    // The accessory is shared and remembers its choice, so it is set back to copying.
    acc->linkOrCopyMatrix()->button(0)->click();
}

TEST_F(SaveVariants, MailingWritesNumberedCopiesInThePrivateFolderAndAttachesThem) {
    const std::string log = temp("mail.log"), script = temp("fake-mail");
    // Appends each argument on a line of its own. A split path would show up as extra lines, and a
    // second mailing would add to the log instead of replacing it.
    writeText(script, std::string("#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + log + "\n"));
    // The owner's execute permission is needed for the script to be started as a program.
    QFile::setPermissions(QString::fromStdString(script), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    DocumentVellix::mailProgram() = script;
    const std::string folder = AppServices::shared().temporaryDirectory();
    std::vector<std::string> copies;
    // The default answer goes on to mail the copy; the alternate one prepares the copy but does
    // not mail it.
    for (int answerWith : {int(kit::AlertDefaultReturn), int(kit::AlertAlternateReturn)}) {
        answer = answerWith;
        DocumentVellix* copy = doc->prepareForMailing();
        ASSERT_TRUE(copy);
        copies.push_back(copy->filename());
        EXPECT_EQ(copy->canvas()->glist().size(), 2u);
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back().title, "Links Removed");
        EXPECT_NE(alerts.back().message.find(copy->filename()), std::string::npos);
    }
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(QFileInfo(QString::fromStdString(copies[0])).path().toStdString(), folder);
    const std::string first = QFileInfo(QString::fromStdString(copies[0])).fileName().toStdString();
    const std::string second = QFileInfo(QString::fromStdString(copies[1])).fileName().toStdString();
    EXPECT_EQ(first.substr(0, 7), "Letter_");
    // "Letter_" is seven characters long and stoi stops at the first character that is not a
    // digit: after Letter_4.pellum the next copy must be number 5, whatever the first number was.
    EXPECT_EQ(std::stoi(second.substr(7)), std::stoi(first.substr(7)) + 1);
    // Only the first was mailed (the second answer was Cancel), as one argument vector.
    EXPECT_EQ(bytesOf(log).toStdString(), "--attach\n" + copies[0] + "\n");
    // Preparing copies leaves the document under its own name.
    EXPECT_EQ(doc->filename(), temp("Letter.pellum"));

    // A mail program that fails alerts with its error.
    writeText(script, std::string("#!/bin/sh\necho 'no mail client' >&2\nexit 3\n"));
    // Drops the alerts of the two mailings above, so the one counted next belongs to the failure.
    alerts.clear();
    EXPECT_FALSE(doc->mailFile(copies[0]));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts.back().message.find("no mail client"), std::string::npos) << alerts.back().message;
    // The program's name is shared by all documents, so later tests must not find the failing
    // script there.
    DocumentVellix::mailProgram() = "xdg-email";
}

}  // namespace
}  // namespace pellum
