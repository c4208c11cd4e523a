// Documents on disk through the document object: save, reopen, revert.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <QDir>
#include <signal.h>
#include <sys/resource.h>

#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "app/ZoomMultiPageAccessory.h"
#include "canvas/TiledScrollView.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/OpenPanel.h"
#include "panels/Pattern.h"
#include "platform/appkit/Alert.h"

namespace pellum {

namespace {

// Boxes are 8 by 8 at y 10, and x starts again at 0 on every call: n = 3 gives x 0, 10 and 20, and
// a second call lays its boxes over the same places. The tests therefore tell states apart by the
// number of graphics.
void addGraphics(DocumentVellix& doc, int n) {
    for (int i = 0; i < n; ++i) {
        auto g = kit::make<Graphic>();
        g->init();
        g->setBounds({float(10 * i), 10, 8, 8});
        g->deselect();
        // The graphic goes straight into the page's list and nothing here marks the document
        // edited, so a test that needs the edited state calls dirtyDocument() itself.
        doc.canvas()->mutableGlist().push_front(g);
    }
}

class DocumentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Pattern::registerLibrary();
        DocumentVellix::installSaving();
        // The hook records each alert and reads the answer only when asked, so a test can change
        // its mind between two calls. It captures the fixture, which is why TearDown has to take
        // it out again.
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return answer;
        });
        kit::setFilePanelHook([this](const kit::FilePanelRequest& r) {
            panels.push_back(r);
            return panelAnswer;
        });
    }
    void TearDown() override {
        // Closes whatever is still listed. Tests that close their windows themselves and then open
        // more clear the list first.
        for (auto& d : docs) d->closeWindowNow();
        kit::setAlertHook(nullptr);
        kit::setFilePanelHook(nullptr);
        // Put back here and not in the test that turns it on, because a failed ASSERT leaves that
        // test early and later tests would then make backups too.
        TBWriteDefaultBoolValue("SaveBackUpFile", false);
    }
    // A null document passes through unlisted, so a failed open can be checked on the returned
    // value and TearDown never meets a null entry.
    kit::Ref<DocumentVellix> keep(kit::Ref<DocumentVellix> d) {
        if (d) docs.push_back(d);
        return d;
    }
    QTemporaryDir dir;
    std::vector<kit::AlertRequest> alerts;
    std::vector<kit::Ref<DocumentVellix>> docs;
    int answer = kit::AlertDefaultReturn;
    std::vector<kit::FilePanelRequest> panels;
    std::vector<std::string> panelAnswer;  // none: Cancel
};

// A file that cannot be opened reads as empty. Two missing files would thus compare equal, so
// check that the bytes are not empty before relying on a comparison.
QByteArray bytesOf(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(DocumentFiles, SaveReopenAndRevert) {
    auto doc = keep(DocumentVellix::newDocument());
    addGraphics(*doc, 3);
    const std::string path = dir.filePath("Notes.pellum").toStdString();
    doc->dirtyDocument();
    // An untitled document asks for a name; the package extension is added.
    const std::string folder = doc->directory();
    // The name is given without its extension, while the path expected below ends in ".pellum".
    panelAnswer = {dir.filePath("Notes").toStdString()};
    ASSERT_TRUE(doc->save(nullptr)) << (alerts.empty() ? "" : alerts[0].message);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].kind, kit::FilePanelRequest::Save);
    EXPECT_EQ(panels[0].title, "Save");
    EXPECT_EQ(panels[0].directory, folder);
    EXPECT_EQ(doc->filename(), path);
    EXPECT_FALSE(doc->isDirty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path + "/document.pellum")));

    // A second document on the same path; the first stays open as the model its graphics are
    // compared with.
    auto back = keep(DocumentVellix::newFromFile(path));
    ASSERT_TRUE(back) << (alerts.empty() ? "" : alerts[0].message);
    // Must stop the test on failure, since the loop below indexes both lists up to 2.
    ASSERT_EQ(back->canvas()->glist().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(back->canvas()->glist()[i]->isEqual(doc->canvas()->glist()[i].get())) << i;
    EXPECT_EQ(back->filename(), path);
    EXPECT_TRUE(back->haveSavedDocument());
    EXPECT_FALSE(back->isDirty());

    // Edited, then reverted: the saved pages come back and the edited mark goes.
    addGraphics(*back, 2);
    back->dirtyDocument();
    // The answer is still the default button, which agrees to the revert: 3 saved and 2 added
    // graphics go back to 3.
    back->revertToSaved();
    EXPECT_EQ(back->canvas()->glist().size(), 3u);
    EXPECT_FALSE(back->isDirty());
    // The saved page replaces the edited one; were it appended, there would be 2.
    EXPECT_EQ(back->pageList().size(), 1u);

    // Cancel changes nothing.
    addGraphics(*back, 1);
    back->dirtyDocument();
    // The alternate button is the one that calls the revert off, so the 3 saved graphics and the
    // new one stay, 4 in all.
    answer = kit::AlertAlternateReturn;
    back->revertToSaved();
    EXPECT_EQ(back->canvas()->glist().size(), 4u);
    EXPECT_TRUE(back->isDirty());

    // A file that can no longer be read leaves the edited pages as they are.
    answer = kit::AlertDefaultReturn;
    QFile damaged(QString::fromStdString(path + "/document.pellum"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("PLMA garbage");
    damaged.close();
    // The revert is agreed to this time, so only the failed read can keep the 4 graphics. The file
    // has to be read successfully before the present pages are given up.
    back->revertToSaved();
    EXPECT_EQ(back->canvas()->glist().size(), 4u);
    EXPECT_TRUE(back->isDirty());
}

// A document opens on the page and at the zoom it was saved with, and its page strip and
// zoom pop-up say so.
TEST_F(DocumentFiles, AReopenedDocumentShowsItsSavedPageAndZoom) {
    auto doc = keep(DocumentVellix::newDocument());
    // One page at the start and two more make 3. Page 2 is neither the first nor the last, so
    // opening at either end would be noticed.
    doc->addPages(2);
    doc->goToPage(2);
    doc->canvas()->setZoom(2);
    const std::string path = dir.filePath("Pages.pellum").toStdString();
    ASSERT_TRUE(doc->saveToFile(path));
    auto back = keep(DocumentVellix::newFromFile(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->currentPageNumber(), 2);
    auto* strip = dynamic_cast<ZoomMultiPageAccessory*>(back->scrollView()->zoomAccessory());
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->pageNumberField()->text(), "2");
    const std::string total = strip->totalPagesField()->text().toStdString();
    // Only the digit of the page count is looked for; the field's other wording is left open.
    EXPECT_NE(total.find('3'), std::string::npos) << total;
    EXPECT_EQ(strip->selectedTitle(), "200%");
}

// Two documents saved at the same place open one beside the other, not exactly stacked.
TEST_F(DocumentFiles, DocumentsSavedAtOnePlaceOpenApart) {
    std::vector<std::string> paths;
    for (const char* name : {"One.pellum", "Two.pellum"}) {
        auto doc = keep(DocumentVellix::newDocument());
        doc->window()->setFrameOrigin({200, 300});
        paths.push_back(dir.filePath(name).toStdString());
        ASSERT_TRUE(doc->saveToFile(paths.back()));
        // Closed before the next one is made, so that no earlier window stands at the place when
        // the files are opened again.
        doc->closeWindowNow();
    }
    docs.clear();
    auto one = keep(DocumentVellix::newFromFile(paths[0]));
    auto two = keep(DocumentVellix::newFromFile(paths[1]));
    ASSERT_TRUE(one && two);
    one->window()->orderFront();
    two->window()->orderFront();
    EXPECT_FALSE(one->window()->frame().origin == two->window()->frame().origin);
}

TEST_F(DocumentFiles, UnreadableFileOpensNoDocument) {
    const QString path = dir.filePath("Broken.pellum");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a document");
    f.close();
    // Reading a bad file must leave the counter for graphic identifiers where it was.
    const int counter = Graphic::currentGraphicIdentifier();
    EXPECT_FALSE(keep(DocumentVellix::newFromFile(path.toStdString())));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find(path.toStdString()), std::string::npos);
    EXPECT_EQ(Graphic::currentGraphicIdentifier(), counter);
}

TEST_F(DocumentFiles, SaveAsCancelledOrFailedKeepsTheDocument) {
    auto doc = keep(DocumentVellix::newDocument());
    addGraphics(*doc, 1);
    doc->dirtyDocument();
    const std::string before = doc->filename();
    EXPECT_FALSE(doc->saveAs());  // cancelled
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(doc->filename(), before);

    panelAnswer = {dir.filePath("no/such/folder/Lost").toStdString()};
    EXPECT_FALSE(doc->saveAs());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Save");
    // The new name may be taken over only after a successful write; otherwise the next plain save
    // would go to a place that does not exist.
    EXPECT_EQ(doc->filename(), before);
    EXPECT_TRUE(doc->isDirty());
    EXPECT_FALSE(doc->haveSavedDocument());
}

TEST_F(DocumentFiles, ReopenedWindowGoesWhereItWasSaved) {
    auto doc = keep(DocumentVellix::newDocument());
    addGraphics(*doc, 1);
    const kit::Rect where(37, 61, 420, 350);
    doc->window()->setFrame(where);
    // Read back from the window, so the comparison uses the frame it really took and not the one
    // asked for.
    const kit::Rect saved = doc->window()->frame();
    panelAnswer = {dir.filePath("Placed.pellum").toStdString()};
    ASSERT_TRUE(doc->saveAs());
    doc->closeWindowNow();  // closed, so that nothing covers the place
    docs.clear();
    auto back = keep(DocumentVellix::newFromFile(panelAnswer[0]));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->window()->frame(), saved);
}

// A save that fails for every user, the superuser too: the file size limit stops the
// new archive half-way, as a full disk would.
TEST_F(DocumentFiles, FailedSaveLosesNothingAndStaysEdited) {
    TBWriteDefaultBoolValue("SaveBackUpFile", true);
    auto doc = keep(DocumentVellix::newDocument());
    addGraphics(*doc, 2);
    const std::string path = dir.filePath("Kept.pellum").toStdString();
    panelAnswer = {path};
    ASSERT_TRUE(doc->save(nullptr));
    addGraphics(*doc, 1);
    doc->dirtyDocument();
    // The second save finds a package already on disk, which gives the backup "Kept~.pellum"
    // something to hold.
    ASSERT_TRUE(doc->save(nullptr));
    const QByteArray archive = bytesOf(path + "/document.pellum");
    const QByteArray backup = bytesOf(dir.filePath("Kept~.pellum/document.pellum").toStdString());
    ASSERT_FALSE(archive.isEmpty());
    ASSERT_FALSE(backup.isEmpty());

    addGraphics(*doc, 40);
    doc->dirtyDocument();
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user's process may
    // raise the soft one again afterwards.
    struct rlimit small = old;
    small.rlim_cur = 256;
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that save() can report.
    auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit is lifted: the limit holds for the whole
    // process, and an ASSERT here would return with it still in force.
    const bool saved = doc->save(nullptr);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(saved);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Save");
    EXPECT_NE(alerts[0].message.find("Cannot save " + path), std::string::npos);
    EXPECT_EQ(bytesOf(path + "/document.pellum"), archive);
    EXPECT_EQ(bytesOf(dir.filePath("Kept~.pellum/document.pellum").toStdString()), backup);
    // Hidden entries are listed as well, so a half-written temporary file left in the package
    // fails the test.
    EXPECT_EQ(QDir(QString::fromStdString(path)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"document.pellum"});
    EXPECT_TRUE(doc->isDirty());
    EXPECT_TRUE(doc->isDocumentEdited());
}

TEST_F(DocumentFiles, OpenStartsInTheSaveFolderAndOpensEachChoice) {
    std::vector<std::string> paths;
    for (const char* name : {"One.pellum", "Two.pellum"}) {
        auto doc = keep(DocumentVellix::newDocument());
        addGraphics(*doc, 1);
        paths.push_back(dir.filePath(name).toStdString());
        panelAnswer = {paths.back()};
        ASSERT_TRUE(doc->saveAs());
    }
    // Forgets the two save panels, so that the first entry below is the open panel.
    panels.clear();
    TBWriteDefaultStringValue("DefaultSavePath", dir.path().toStdString());
    FileOpening::resetOpenPanel();
    // The list is shared by the whole program and may already hold documents, so everything below
    // counts from here.
    const std::size_t before = FileOpening::openedDocuments().size();
    panelAnswer = paths;
    for (auto& d : docs) d->closeWindowNow();
    FileOpening::open();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].kind, kit::FilePanelRequest::Open);
    EXPECT_EQ(panels[0].directory, dir.path().toStdString());
    EXPECT_TRUE(panels[0].allowsMultipleSelection);
    EXPECT_EQ(panels[0].types, (std::vector<std::string>{"pellumImage", "pellum"}));
    EXPECT_EQ(panels[0].packageTypes, (std::vector<std::string>{"pellum"}));
    auto& opened = FileOpening::openedDocuments();
    ASSERT_EQ(opened.size(), before + 2);
    EXPECT_EQ(opened[before]->filename(), paths[0]);
    EXPECT_EQ(opened[before + 1]->filename(), paths[1]);
    // Handed to the fixture, which closes their windows; the shared list is cut back on the next
    // line.
    for (std::size_t i = before; i < opened.size(); ++i) docs.push_back(opened[i]);
    opened.resize(before);  // later tests count the documents they open
}

}  // namespace pellum
