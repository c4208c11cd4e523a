// Drops on a document page as Qt drag events: colours onto a graphic's slot, files as
// graphics with the alerts of the Link wish, unimportable files, other programs' data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "app/DocumentVellix.h"
#include "model/Image.h"
#include "model/Rectangle.h"
#include "model/TextGraphic.h"
#include "panels/Pattern.h"
#include "platform/appkit/Alert.h"

namespace pellum {
namespace {

class Drops : public ::testing::Test {
protected:
    void SetUp() override {
        Pattern::registerLibrary();
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return answer;
        });
        doc = DocumentVellix::newDocument();
        rect = kit::make<Rectangle>();
        rect->init();
        rect->setBounds({100, 100, 80, 60});
        rect->deselect();
        doc->canvas()->insertGraphic(rect.get());
    }
    void TearDown() override {
        doc->closeWindowNow();
        kit::setAlertHook(nullptr);
    }
    // Sends enter, move and drop at the page point; answers whether the drop was taken
    // and sets the operation the move was answered with.
    bool drop(QMimeData* md, kit::Point pagePoint, Qt::DropActions actions, Qt::DropAction* answered = nullptr) {
        kit::Window* w = doc->window();
        kit::Point inWindow = doc->canvas()->hostView()->convertPointToView(pagePoint, nullptr);
        QPointF at(inWindow.x, w->contentSize().height - inWindow.y + w->menuBarHeight());
        QWidget* widget = w->widget();
        QDragEnterEvent enter(at.toPoint(), actions, md, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        QDragMoveEvent move(at.toPoint(), actions, md, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        if (answered) *answered = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        if (!move.isAccepted()) return false;
        QDropEvent dropped(at, actions, md, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &dropped);
        delete md;
        return dropped.isAccepted();
    }
    QMimeData* files(const std::vector<QString>& paths) {
        auto* md = new QMimeData;
        QList<QUrl> urls;
        for (const auto& p : paths) urls << QUrl::fromLocalFile(p);
        md->setUrls(urls);
        return md;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return dir.filePath(name);
    }
    QString png(const QString& name) {
        QImage(24, 16, QImage::Format_RGB32).save(dir.filePath(name));
        return dir.filePath(name);
    }
    int countOf(const char* cls) {
        int n = 0;
        for (auto& g : doc->canvas()->glist()) n += g->className() == cls;
        return n;
    }

    kit::Ref<DocumentVellix> doc;
    kit::Ref<Rectangle> rect;
    QTemporaryDir dir;
    std::vector<kit::AlertRequest> alerts;
    int answer = kit::AlertDefaultReturn;
};

TEST_F(Drops, ColourGoesToTheSlotUnderThePointerAndUndoes) {
    auto* md = new QMimeData;
    md->setData("application/x-color", QByteArray("#00ff00"));
    Qt::DropAction op;
    ASSERT_TRUE(drop(md, {140, 130}, Qt::CopyAction | Qt::MoveAction, &op));
    kit::Color* c = rect->fillColor();
    ASSERT_TRUE(c);
    float r, g, b;
    c->getRGB(&r, &g, &b);
    EXPECT_NEAR(g, 1.0, 0.01);
    EXPECT_NEAR(r, 0.0, 0.01);
    std::string title;
    doc->ChangeManager::validateMenuItem("undoChange:", title);
    EXPECT_NE(title.find("Basic Color"), std::string::npos) << title;
    // Nothing there takes a colour: refused.
    auto* miss = new QMimeData;
    miss->setData("application/x-color", QByteArray("#0000ff"));
    EXPECT_FALSE(drop(miss, {400, 500}, Qt::CopyAction, &op));
    EXPECT_EQ(op, Qt::IgnoreAction);
}

TEST_F(Drops, FilesBecomeGraphicsAtThePoint) {
    const QString broken = write("broken.png", "not a picture");
    EXPECT_TRUE(drop(files({broken, png("a.png"), png("b.png")}), {300, 300}, Qt::CopyAction));
    EXPECT_EQ(countOf("Image"), 2);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Unable to import that image into Pellum.");
    // A file that cannot be imported, without the Link wish: nothing, and no alert.
    alerts.clear();
    EXPECT_FALSE(drop(files({write("data.bin", QByteArray(64, '\x01'))}), {300, 300}, Qt::CopyAction));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(doc->canvas()->glist().size(), 3u);
}

TEST_F(Drops, LinkWishAsksHowTheFileAppears) {
    const QString rtf = write("note.rtf", "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 Linked words}");
    Qt::DropAction op;
    answer = kit::AlertDefaultReturn;  // File Contents
    ASSERT_TRUE(drop(files({rtf}), {300, 300}, Qt::LinkAction, &op));
    EXPECT_EQ(op, Qt::LinkAction);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].defaultButton, "File Contents");
    EXPECT_EQ(alerts[0].alternateButton, "File Icon");
    EXPECT_EQ(alerts[0].otherButton, "Link Button");
    TextGraphic* text = nullptr;
    for (auto& g : doc->canvas()->glist())
        if (auto* t = dynamic_cast<TextGraphic*>(g.get())) text = t;
    ASSERT_TRUE(text);
    ASSERT_TRUE(text->link());
    EXPECT_EQ(QString::fromStdString(text->link()->sourceFilename()), QFileInfo(rtf).absoluteFilePath());
    // An unimportable file with the wish offers File Icon or Link Button.
    alerts.clear();
    answer = kit::AlertAlternateReturn;  // Link Button
    ASSERT_TRUE(drop(files({write("data.bin", QByteArray(64, '\x01'))}), {200, 400}, Qt::LinkAction));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].defaultButton, "File Icon");
    EXPECT_EQ(alerts[0].alternateButton, "Link Button");
    EXPECT_EQ(countOf("Image"), 1);
}

TEST_F(Drops, OtherProgramsDataIsPasted) {
    auto* md = new QMimeData;
    md->setText("dropped words");
    EXPECT_TRUE(drop(md, {300, 300}, Qt::CopyAction));
    EXPECT_EQ(countOf("TextGraphic"), 1);
}

}  // namespace
}  // namespace pellum
