// Documents on disk through the document object: save, reopen, revert.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/DocumentVellix.h"
#include "panels/Pattern.h"
#include "platform/appkit/Alert.h"

namespace pellum {

namespace {

void addGraphics(DocumentVellix& doc, int n) {
    for (int i = 0; i < n; ++i) {
        auto g = kit::make<Graphic>();
        g->init();
        g->setBounds({float(10 * i), 10, 8, 8});
        g->deselect();
        doc.canvas()->mutableGlist().push_front(g);
    }
}

class DocumentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Pattern::registerLibrary();
        DocumentVellix::installSaving();
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return answer;
        });
    }
    void TearDown() override {
        for (auto& d : docs) d->closeWindowNow();
        kit::setAlertHook(nullptr);
    }
    kit::Ref<DocumentVellix> keep(kit::Ref<DocumentVellix> d) {
        if (d) docs.push_back(d);
        return d;
    }
    QTemporaryDir dir;
    std::vector<kit::AlertRequest> alerts;
    std::vector<kit::Ref<DocumentVellix>> docs;
    int answer = kit::AlertDefaultReturn;
};

}  // namespace

TEST_F(DocumentFiles, SaveReopenAndRevert) {
    auto doc = keep(DocumentVellix::newDocument());
    addGraphics(*doc, 3);
    const std::string path = dir.filePath("Notes.pellum").toStdString();
    doc->setName(&path);
    doc->dirtyDocument();
    ASSERT_TRUE(doc->save(nullptr)) << (alerts.empty() ? "" : alerts[0].message);
    EXPECT_FALSE(doc->isDirty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path + "/document.pellum")));

    auto back = keep(DocumentVellix::newFromFile(path));
    ASSERT_TRUE(back) << (alerts.empty() ? "" : alerts[0].message);
    ASSERT_EQ(back->canvas()->glist().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(back->canvas()->glist()[i]->isEqual(doc->canvas()->glist()[i].get())) << i;
    EXPECT_EQ(back->filename(), path);
    EXPECT_TRUE(back->haveSavedDocument());
    EXPECT_FALSE(back->isDirty());

    // Edited, then reverted: the saved pages come back and the edited mark goes.
    addGraphics(*back, 2);
    back->dirtyDocument();
    back->revertToSaved();
    EXPECT_EQ(back->canvas()->glist().size(), 3u);
    EXPECT_FALSE(back->isDirty());
    EXPECT_EQ(back->pageList().size(), 1u);

    // Cancel changes nothing.
    addGraphics(*back, 1);
    back->dirtyDocument();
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
    back->revertToSaved();
    EXPECT_EQ(back->canvas()->glist().size(), 4u);
    EXPECT_TRUE(back->isDirty());
}

TEST_F(DocumentFiles, UnreadableFileOpensNoDocument) {
    const QString path = dir.filePath("Broken.pellum");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a document");
    f.close();
    const int counter = Graphic::currentGraphicIdentifier();
    EXPECT_FALSE(keep(DocumentVellix::newFromFile(path.toStdString())));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find(path.toStdString()), std::string::npos);
    EXPECT_EQ(Graphic::currentGraphicIdentifier(), counter);
}

}  // namespace pellum
