// Start-up and opening: the deferred launch, the command line, dispatch by kind.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QApplication>
#include <QtGui/qevent.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/AppDelegatePellum.h"
#include "app/DefaultsTB.h"
#include "app/FileOpening.h"
#include "model/DefaultsAccess.h"
#include "panels/MakePattern.h"
#include "panels/Pattern.h"
#include "panels/ShowPatternView.h"
#include "platform/appkit/Alert.h"

namespace pellum {

namespace {

// Takes AppDelegatePellum through launch and activation and hands FileOpening files of several
// kinds, then checks which documents, alerts and splash steps come of it. A launch has two parts:
// applicationDidFinishLaunching sets inited, and restInited follows in the same call or, with
// DontActivate on, at the first activation. The list of opened documents is shared by the whole
// process, so the fixture closes and empties it after each test. savedDocument writes the packages
// to open, with a chosen number of graphics by which they are recognised.
std::size_t openDocumentCount() {
    std::size_t n = 0;
    // A closed document can still be in the list, so the list's size is not the number of open
    // ones.
    for (auto& d : FileOpening::openedDocuments()) n += d->isClosed() ? 0 : 1;
    return n;
}

// The windows are closed first, because emptying the list only drops references and calls no
// closeWindowNow.
void closeAll() {
    for (auto& d : FileOpening::openedDocuments())
        if (!d->isClosed()) d->closeWindowNow();
    FileOpening::openedDocuments().clear();
}

std::string savedDocument(const QTemporaryDir& dir, const char* name, int graphics) {
    DocumentContents doc;
    auto page = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 612, 792));
    for (int i = 0; i < graphics; ++i) {
        auto g = kit::make<Graphic>();
        g->init();
        // Graphics 5 wide stand at x 0, 10, 20 and so on, so they do not overlap.
        g->setBounds({float(i * 10), 5, 5, 5});
        page->mutableGlist().push_back(g);
    }
    doc.pages.push_back(page);
    std::string path = dir.filePath(name).toStdString();
    // ASSERT returns without a value and would not compile in a function that returns a string.
    // After a failed save the path is still returned, with the failure recorded.
    EXPECT_TRUE(saveDocumentPackage(path, doc, false).ok);
    return path;
}

// A test that needs a delegate makes its own, after it has set the defaults that the launch will
// read.
class Launch : public ::testing::Test {
protected:
    void SetUp() override {
        Pattern::registerLibrary();
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return int(kit::AlertDefaultReturn);
        });
    }
    void TearDown() override {
        // The documents close while the hook is still in place, so an alert raised by closing is
        // collected.
        closeAll();
        kit::setAlertHook(nullptr);
        TBWriteDefaultBoolValue("DontActivate", false);
    }
    QTemporaryDir dir;
    std::vector<kit::AlertRequest> alerts;
};

}  // namespace

TEST_F(Launch, CommandLineFilesOpenInPlaceOfTheUntitledDocument) {
    const std::string a = savedDocument(dir, "A.pellum", 2);
    const std::string b = savedDocument(dir, "B.pellum", 3);
    AppDelegatePellum delegate;
    // The second file named relative to the folder the program starts in.
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // The arguments are the program's own path, A by its full path, a path that does not exist, B
    // by the archive inside its package and relative to the current folder, and a name in dir that
    // was never created. Two documents come of them.
    delegate.setArguments({"/usr/bin/Pellum", a, dir.filePath("missing.pellum").toStdString(), "B.pellum/document.pellum",
                           dir.filePath("Pellum").toStdString()});
    delegate.applicationDidFinishLaunching();
    // The current folder belongs to the whole process, so it is put back before the first ASSERT
    // that could end the test.
    QDir::setCurrent(started);
    ASSERT_TRUE(delegate.restInited());
    EXPECT_FALSE(DefaultsTB::normalStart());
    const auto& docs = FileOpening::openedDocuments();
    ASSERT_EQ(docs.size(), 2u);
    const std::size_t u = 0;
    EXPECT_EQ(docs[u]->filename(), a);
    // B was named by a relative path to its inner archive, yet the document carries the full path
    // of the package folder. Both steps are needed for a later open of the same package to be
    // recognised.
    EXPECT_EQ(docs[u + 1]->filename(), b);
    EXPECT_EQ(docs[u + 1]->canvas()->glist().size(), 3u);
    std::vector<std::string> want{"Loading Useful Art...", "Loading Tutorial Art...", "Loading User Art...",
                                  "Loading Inspector...", "Just about done..."};
    EXPECT_EQ(delegate.stepsShown(), want);

    // Activation later never repeats the splash; the same path opens no second window.
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(delegate.stepsShown().size(), want.size());
    // Comparing pointers shows that the document already open is handed back, not a second one
    // with the same content.
    EXPECT_EQ(FileOpening::documentFromFile(a), docs[u].get());
    EXPECT_EQ(FileOpening::openedDocuments().size(), 2u + u);
    // The missing path was named in one alert.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find(dir.filePath("missing.pellum").toStdString()), std::string::npos);
}

TEST_F(Launch, DontActivateWaitsForTheFirstActivation) {
    TBWriteDefaultBoolValue("DontActivate", true);
    AppDelegatePellum delegate;
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(delegate.inited());
    EXPECT_FALSE(delegate.restInited());
    EXPECT_TRUE(delegate.stepsShown().empty());
    delegate.applicationDidBecomeActive();
    EXPECT_TRUE(delegate.restInited());
    // normalStart is static, and another test in the process may have changed it, so either result
    // is accepted as long as the documents agree: one untitled document on a normal start,
    // otherwise none.
    EXPECT_EQ(openDocumentCount(), DefaultsTB::normalStart() ? 1u : 0u);
}

// The activation comes from the Qt application: its first change to the active state.
TEST_F(Launch, DontActivateStartsAtTheApplicationsFirstActivation) {
    TBWriteDefaultBoolValue("DontActivate", true);
    AppDelegatePellum delegate;
    delegate.applicationDidFinishLaunching();
    EXPECT_FALSE(delegate.restInited());
    // Qt's event of a change of the application's state: first inactive, then active.
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    // sendEvent delivers the event before it returns, so the effect can be checked on the next
    // line without running an event loop.
    QCoreApplication::sendEvent(qApp, &inactive);
    EXPECT_FALSE(delegate.restInited());
    QApplicationStateChangeEvent active(Qt::ApplicationActive);
    QCoreApplication::sendEvent(qApp, &active);
    EXPECT_TRUE(delegate.restInited());
    EXPECT_FALSE(delegate.stepsShown().empty());
}

TEST_F(Launch, OpeningByKind) {
    // A graphics-list file goes into the front document.
    const std::string art = dir.filePath("art.pellumImage").toStdString();
    auto g = kit::make<Graphic>();
    g->init();
    ASSERT_TRUE(GraphicView::writePellumListToFileForView({g}, art, nullptr));
    // Nothing has been opened in this test yet, so the call also has to provide the document that
    // receives the art.
    kit::Object* doc = FileOpening::documentFromFile(art);
    ASSERT_TRUE(kit::cast<DocumentVellix>(doc));
    EXPECT_EQ(static_cast<DocumentVellix*>(doc)->canvas()->glist().size(), 1u);

    // A picture goes into the front document too; a file of no known kind is refused with
    // an alert naming it.
    const std::string tiff = PELLUM_SOURCE_DIR "/../shared/corpus/tiff/rgb8-lzw.tif";
    // The same pointer comes back and the count goes from 1 to 2, so the picture joined the
    // existing document.
    ASSERT_EQ(FileOpening::documentFromFile(tiff), doc);
    EXPECT_EQ(static_cast<DocumentVellix*>(doc)->canvas()->glist().size(), 2u);
    const QString notes = dir.filePath("notes.xyz");
    QFile n(notes);
    ASSERT_TRUE(n.open(QIODevice::WriteOnly));
    n.write("plain words");
    n.close();
    EXPECT_FALSE(FileOpening::documentFromFile(notes.toStdString()));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find(notes.toStdString()), std::string::npos);
    alerts.clear();

    // A pattern file is adopted by the library and shown in the pattern editor.
    float box[4] = {0, 0, 4, 4};
    auto p = kit::make<Pattern>();
    // The box is 4 by 4 and both steps are 4, so neighbouring tiles meet without a gap or an
    // overlap.
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics("OpeningTestPattern", box, 1, 4, 4, kit::Array::array());
    const std::string patternFile = dir.filePath("OpeningTestPattern.pattern").toStdString();
    ASSERT_TRUE(Pattern::writePatternToFile(p.get(), patternFile));
    // The return type is the general kit::Object because the result depends on the kind of file: a
    // document for art and pictures, the pattern editor here, and null when the file is refused.
    auto* editor = kit::cast<MakePattern>(FileOpening::documentFromFile(patternFile));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(Pattern::patternExists("OpeningTestPattern"));
    EXPECT_EQ(editor->nameField()->text().toStdString(), "OpeningTestPattern");
    EXPECT_EQ(editor->showView()->pattern()->xStep(), 4);
    // closeAll walks the opened documents and does not reach the editor's window, so it is taken
    // off the screen here.
    editor->window()->orderOut();

    // A damaged package: an alert naming it, no document.
    const QString broken = dir.filePath("Broken.pellum");
    QDir().mkpath(broken);
    QFile f(broken + "/document.pellum");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PLMA\x01\0\0\0V");
    f.close();
    // Earlier steps of this test left a document in the list, so the size is compared with this
    // value and not with zero.
    const std::size_t before = FileOpening::openedDocuments().size();
    EXPECT_FALSE(FileOpening::documentFromFile(broken.toStdString()));
    EXPECT_EQ(FileOpening::openedDocuments().size(), before);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find(broken.toStdString()), std::string::npos);

    // A template opens as a new, never saved document.
    const std::string t = savedDocument(dir, "Letterhead.pellum", 1);
    DocumentVellix* clone = FileOpening::cloneFile(t);
    ASSERT_TRUE(clone);
    EXPECT_FALSE(clone->haveSavedDocument());
    EXPECT_EQ(clone->canvas()->glist().size(), 1u);
}

TEST_F(Launch, TemplateAndArtFolders) {
    const std::string local = FileOpening::templateDirectory(false);
    EXPECT_NE(local.find("/Templates"), std::string::npos);
    // Nothing in this test creates the folder, so it must exist by the time its path has been
    // returned.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(local)).isDir());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(FileOpening::imageDirectory())).isDir());
}

// Last: a request to open a file keeps the untitled document from being made.
TEST_F(Launch, FileRequestFirstMakesNoUntitledDocument) {
    const std::string a = savedDocument(dir, "Requested.pellum", 1);
    AppDelegatePellum delegate;
    // The request comes before applicationDidFinishLaunching, and this order is the point of the
    // test: the launch must find that a file has already been asked for.
    EXPECT_TRUE(delegate.applicationOpenFile(a));
    EXPECT_TRUE(delegate.startedByDoubleClick());
    ASSERT_EQ(openDocumentCount(), 1u);
    EXPECT_EQ(FileOpening::openedDocuments()[0]->filename(), a);
    delegate.applicationDidFinishLaunching();
    // The count is still one, so the launch neither added an untitled document nor opened the
    // requested file again.
    EXPECT_EQ(openDocumentCount(), 1u);
}

}  // namespace pellum
