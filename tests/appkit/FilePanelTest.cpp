// Open and save panels through the panel hook: what they ask and what they answer.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/SavePanel.h"

namespace kit {

class FilePanels : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook stands in for the user: it keeps the request and returns a copy of answer. An
        // empty answer means Cancel, so each test sets answer before it runs a panel.
        setFilePanelHook([this](const FilePanelRequest& r) {
            asked.push_back(r);
            return answer;
        });
    }
    // The hook refers to this fixture, so it must not outlive it.
    void TearDown() override { setFilePanelHook(nullptr); }
    std::vector<FilePanelRequest> asked;
    std::vector<std::string> answer;
};

TEST_F(FilePanels, SavePanelAddsTheRequiredExtension) {
    auto panel = SavePanel::savePanel();
    panel->setTitle("Save");
    panel->setRequiredFileType("pellum");
    struct Case { const char* chosen; const char* named; };
    // A missing extension is added, one already there is not doubled, and a closing slash is
    // dropped. The name ending in .pellumx shows that the whole extension has to match: it gets
    // .pellum added.
    for (Case c : {Case{"/d/Letter", "/d/Letter.pellum"}, Case{"/d/Letter.pellum", "/d/Letter.pellum"},
                   Case{"/d/Letter.pellum/", "/d/Letter.pellum"}, Case{"/d/a.pellumx", "/d/a.pellumx.pellum"}}) {
        answer = {c.chosen};
        ASSERT_EQ(panel->runModalForDirectoryFile("/d", "Untitled_1.pellum"), PanelOKButton) << c.chosen;
        EXPECT_EQ(panel->filename(), c.named);
    }
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().kind, FilePanelRequest::Save);
    EXPECT_EQ(asked.back().directory, "/d");
    EXPECT_EQ(asked.back().fileName, "Untitled_1.pellum");
    EXPECT_EQ(asked.back().types, std::vector<std::string>{"pellum"});

    // Cancel also clears the name chosen in the earlier run, so filename cannot hand out an old
    // choice.
    answer.clear();
    EXPECT_EQ(panel->runModal(), PanelCancelButton);
    EXPECT_EQ(panel->filename(), "");
}

TEST_F(FilePanels, OpenPanelAnswersOneOrAllChoices) {
    auto panel = OpenPanel::openPanel();
    answer = {"/a/x.pellum", "/a/y.pellum"};
    ASSERT_EQ(panel->runModalForDirectoryFileTypes("/a", {"pellum"}), PanelOKButton);
    // Two paths were answered, but without multiple selection the panel keeps only the first.
    EXPECT_EQ(panel->filenames(), std::vector<std::string>{"/a/x.pellum"});
    panel->setAllowsMultipleSelection(true);
    ASSERT_EQ(panel->runModal(), PanelOKButton);
    EXPECT_EQ(panel->filenames(), answer);
    EXPECT_EQ(asked.back().kind, FilePanelRequest::Open);
    EXPECT_TRUE(asked.back().allowsMultipleSelection);

    answer.clear();
    EXPECT_EQ(panel->runModal(), PanelCancelButton);
    EXPECT_TRUE(panel->filenames().empty());
}

TEST(FilePanelsHeadless, WithoutAHookTheyCancel) {
    setFilePanelHook(nullptr);
    // With no hook and no screen to show a panel on, both kinds answer Cancel at once instead of
    // waiting for a user.
    EXPECT_EQ(OpenPanel::openPanel()->runModal(), PanelCancelButton);
    EXPECT_EQ(SavePanel::savePanel()->runModal(), PanelCancelButton);
}

}  // namespace kit

// A package folder in the Open panel is one file: choosing it chooses the folder, the
// panel does not walk into it.
TEST(FileDialogs, PackagesAreChosenAsFiles) {
    QTemporaryDir dir;
    // The package is a real folder with a file inside, so an ordinary file dialog could walk into
    // it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("Letter.pellum"));
    QFile inner(dir.path() + "/Letter.pellum/document.pellum");
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.close();
    kit::FilePanelRequest req;
    req.title = "Open";
    req.directory = dir.path().toStdString();
    req.types = {"pellumImage", "pellum"};
    // The extension is listed both as a type that may be opened and as a package; the second list
    // marks which folders count as files.
    req.packageTypes = {"pellum"};
    const std::string package = QFileInfo(dir.path() + "/Letter.pellum").absoluteFilePath().toStdString();
    for (bool byOpenButton : {true, false}) {
        SCOPED_TRACE(byOpenButton);
        // A new dialog for each pass, so the second cannot pass on the result of the first.
        kit::PanelFileDialog dialog(req);
        if (byOpenButton) dialog.selectFile(QString::fromStdString(package));
        dialog.open();
        // The folder's list is read in the background.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (byOpenButton) {
            dialog.accept();  // the Open button
        } else {
            // Entering the package must itself count as the choice: the dialog closes as accepted
            // with the folder's path, without a call to accept.
            dialog.setDirectory(QString::fromStdString(package));  // a double click enters it
        }
        // Leaves as soon as the dialog closes and gives up after 20 rounds, so a dialog that stays
        // open fails the checks below instead of hanging the test.
        for (int i = 0; i < 20 && dialog.isVisible(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.chosen(), std::vector<std::string>{package});
    }
}
