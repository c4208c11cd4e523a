// Data links between documents and to files: Paste and Link, refresh on save or when a
// file changes, links kept through reopening, Link buttons.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include "app/DocumentVellix.h"
#include "canvas/PageLinks.h"
#include "canvas/PasteboardTypes.h"
#include "model/Image.h"
#include "panels/DataLinkPanel.h"
#include "panels/Pattern.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/Pasteboard.h"

namespace pellum {
namespace {

// Links pictures on a document's canvas to other documents or to files, changes the source and
// checks that the picture, the link and the links panel follow. Documents are saved through a file
// panel hook that returns panelAnswer, so a test sets the path before it saves, and alerts are
// gathered for checking. Documents made through keep stay referenced in docs until TearDown closes
// them or a test clears the list. File changes are reported by calling fileDidChange directly, so
// no test waits for a notice from the system.
class DocumentLinks : public ::testing::Test {
protected:
    void SetUp() override {
        Pattern::registerLibrary();
        DocumentVellix::installSaving();
        DocumentVellix::installLinkReader();
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return kit::AlertDefaultReturn;
        });
        // Reads panelAnswer each time a panel is asked for, so a test can change the answer
        // between saves. An empty list means cancel.
        kit::setFilePanelHook([this](const kit::FilePanelRequest&) { return panelAnswer; });
    }
    void TearDown() override {
        // Documents are closed while the hooks are still in place, so an alert or panel raised by
        // closing would still be answered.
        for (auto& d : docs) d->closeWindowNow();
        kit::setAlertHook(nullptr);
        kit::setFilePanelHook(nullptr);
    }
    // Passes null through without storing it, so callers can assert on the result and TearDown
    // never meets a null entry.
    kit::Ref<DocumentVellix> keep(kit::Ref<DocumentVellix> d) {
        if (d) docs.push_back(d);
        return d;
    }
    // A saved document holding one rectangle-like graphic of the given width.
    kit::Ref<DocumentVellix> savedSource(float width, const std::string& name) {
        auto doc = keep(DocumentVellix::newDocument());
        auto g = kit::make<Graphic>();
        g->init();
        g->setBounds({20, 20, width, 30});
        doc->canvas()->insertGraphic(g.get());
        doc->dirtyDocument();
        // Must be set before save, because a new document has no file yet and gets its path from
        // the panel hook.
        panelAnswer = {dir.filePath(QString::fromStdString(name)).toStdString()};
        // EXPECT is used since ASSERT returns without a value and cannot stand in a function that
        // returns a document.
        EXPECT_TRUE(doc->save(nullptr));
        return doc;
    }
    // A new document holding a picture linked to a new 30 by 20 PNG file.
    struct LinkedPicture {
        kit::Ref<DocumentVellix> doc;
        kit::Ref<Image> image;
        // Null when any step of the setup failed, so tests assert on this before using the rest.
        kit::Ref<DataLink> link;
        std::string png;
    };
    LinkedPicture linkedPicture() {
        LinkedPicture made{keep(DocumentVellix::newDocument()), kit::make<Image>(), nullptr,
                           dir.filePath("pic.png").toStdString()};
        QImage(30, 20, QImage::Format_RGB32).save(QString::fromStdString(made.png));
        if (!made.image->initWithFile(made.png, nullptr)) return made;
        GraphicView* v = made.doc->canvas();
        // The link comes from the link manager of the same canvas that will hold the picture.
        kit::Ref<DataLink> link = v->linkManager()->linkToFile(made.png);
        if (link && v->addLinkToGraphicAtUpdate(link.get(), made.image, {200, 200}, 1)) made.link = link;
        return made;
    }
    // Searches only the page now showing, front to back, and gives null when it holds no Image.
    // The pointer does not own the picture, so it must not be used once the document has let the
    // picture go.
    Image* onlyImage(DocumentVellix& doc) {
        for (auto& g : doc.canvas()->glist())
            if (auto* image = dynamic_cast<Image*>(g.get())) return image;
        return nullptr;
    }
    // Declared first and so destroyed last: the references in docs are released before the
    // directory and its files are removed.
    QTemporaryDir dir;
    std::vector<kit::AlertRequest> alerts;
    std::vector<kit::Ref<DocumentVellix>> docs;
    std::vector<std::string> panelAnswer;
};

TEST_F(DocumentLinks, PasteAndLinkRefreshesWhenTheSourceIsSavedAndSurvivesReopening) {
    auto source = savedSource(40, "Source");
    GraphicView* sv = source->canvas();
    sv->selectAll();
    sv->copy();
    ASSERT_TRUE(IncludesType(kit::Pasteboard::general()->types(), kit::DataLinkPboardType));

    auto dest = keep(DocumentVellix::newDocument());
    dest->canvas()->pasteAndLink();
    Image* image = onlyImage(*dest);
    ASSERT_TRUE(image) << "no linked picture was pasted";
    ASSERT_TRUE(image->link());
    // The link names the source by its file, which is why the source has to be saved before it is
    // copied.
    EXPECT_EQ(image->link()->sourceFilename(), source->filename());
    const float before = image->image()->size().width;

    // The source grows and is saved: the linked picture follows.
    Graphic* g = sv->glist().front().get();
    // The width goes from 40 to 120, a growth of 80. Asking for more than 50 leaves room for any
    // margin around the picture.
    g->setBounds({20, 20, 120, 30});
    source->dirtyDocument();
    ASSERT_TRUE(source->save(nullptr));
    EXPECT_GT(image->image()->size().width, before + 50);
    EXPECT_TRUE(dest->isDocumentEdited());

    // Both saved, closed and reopened: the destination's link is back.
    panelAnswer = {dir.filePath("Dest").toStdString()};
    ASSERT_TRUE(dest->save(nullptr));
    // The paths are copied out before the documents close, since both are reopened by name below.
    const std::string destPath = dest->filename(), sourcePath = source->filename();
    for (auto& d : docs) d->closeWindowNow();
    // Emptied so that TearDown does not close these documents a second time.
    docs.clear();
    auto reopened = keep(DocumentVellix::newFromFile(destPath));
    ASSERT_TRUE(reopened);
    Image* again = onlyImage(*reopened);
    ASSERT_TRUE(again && again->link());
    EXPECT_EQ(again->link()->sourceFilename(), sourcePath);
    // The closed source is read from its file when it changes.
    auto src2 = keep(DocumentVellix::newFromFile(sourcePath));
    ASSERT_TRUE(src2);
    src2->canvas()->glist().front()->setBounds({20, 20, 40, 30});
    src2->dirtyDocument();
    ASSERT_TRUE(src2->save(nullptr));
    // The saved source was 120 wide and is now 40 again. The limit of before + 10 lies well under
    // the larger width, so a picture that was not refreshed fails here.
    EXPECT_LT(again->image()->size().width, before + 10);
}

// Linked pictures on every page of a document follow their source on the first page of
// another, whichever pages show.
TEST_F(DocumentLinks, EveryPageOfADocumentFollowsItsLinks) {
    auto source = savedSource(40, "Pages");
    GraphicView* sv = source->canvas();
    auto dest = keep(DocumentVellix::newDocument());
    dest->addPages(2);
    ASSERT_EQ(dest->numberPages(), 3);
    std::vector<Image*> pictures;
    for (int page = 1; page <= 3; ++page) {
        // The source is copied afresh for each page, so every paste works from a new copy on the
        // pasteboard.
        sv->selectAll();
        sv->copy();
        // The page must show before the paste, because both canvas() and onlyImage work on the
        // page that shows.
        dest->goToPage(page);
        dest->canvas()->pasteAndLink();
        pictures.push_back(onlyImage(*dest));
        ASSERT_TRUE(pictures.back() && pictures.back()->link()) << "page " << page;
    }
    const float before = pictures[0]->image()->size().width;
    source->addPages(1);  // the source shows its second page
    // sv must still be the first page's view while the source shows its second, so the edits below
    // are made on a page that is not showing.
    ASSERT_NE(source->canvas(), sv);
    // The destination shows page 2 while the source grows to 120, then page 1 while it shrinks to
    // 60. From the first width of 40 these are changes of 80 and 20, and all three pictures must
    // match them within 5.
    for (int shown : {2, 1}) {
        SCOPED_TRACE(shown);
        dest->goToPage(shown);
        sv->glist().front()->setBounds({20, 20, shown == 2 ? 120.0f : 60.0f, 30});
        source->dirtyDocument();
        ASSERT_TRUE(source->save(nullptr));
        for (std::size_t i = 0; i < pictures.size(); ++i)
            EXPECT_NEAR(pictures[i]->image()->size().width, before + (shown == 2 ? 80 : 20), 5) << "page " << i + 1;
    }
}

TEST_F(DocumentLinks, LinkedFileFollowsItsFileAndNeverModeBreaksAway) {
    LinkedPicture made = linkedPicture();
    ASSERT_TRUE(made.link);
    const std::string png = made.png;
    GraphicView* v = made.doc->canvas();
    kit::Ref<Image> image = made.image;
    kit::Ref<DataLink> link = made.link;
    EXPECT_EQ(image->image()->size().width, 30);
    QImage(60, 20, QImage::Format_RGB32).save(QString::fromStdString(png));
    auto* manager = dynamic_cast<PageLinkManager*>(v->linkManager());
    // The file was rewritten above, but the picture is expected to follow only through this call,
    // from 30 to 60 wide.
    manager->platformManager().fileDidChange(png);
    EXPECT_EQ(image->image()->size().width, 60);
    // The links panel shows the selected linked picture.
    DataLinkPanel* panel = DataLinkPanel::instance();
    panel->loadPanel();
    v->selectAll();
    // The panel takes its link from the selection, so the selection is made first and then passed
    // on by updateInspector.
    v->updateInspector();
    ASSERT_EQ(panel->link(), link.get());
    EXPECT_EQ(panel->sourceText(), png);
    EXPECT_EQ(panel->modeShown(), kit::DataLink::UpdateWhenSourceSaved);
    // Never: no update, and breaking the link removes the graphic.
    panel->chooseMode(DataLink::UpdateNever);
    EXPECT_EQ(link->updateMode(), DataLink::UpdateNever);
    QImage(90, 20, QImage::Format_RGB32).save(QString::fromStdString(png));
    manager->platformManager().fileDidChange(png);
    // The file is 90 wide by now; staying at 60 shows that the change was ignored.
    EXPECT_EQ(image->image()->size().width, 60);
    panel->breakLink();
    EXPECT_TRUE(v->glist().empty());
    // With the graphic gone nothing is selected, and this update lets the panel drop its link.
    v->updateInspector();
    EXPECT_EQ(panel->link(), nullptr);
}

// The source file gone, an update says so and the panel shows the link broken; the picture
// stays, and the link works again once the file is back.
TEST_F(DocumentLinks, AnUpdateFromAMissingFileAlertsAndShowsTheLinkBroken) {
    LinkedPicture made = linkedPicture();
    ASSERT_TRUE(made.link);
    GraphicView* v = made.doc->canvas();
    DataLinkPanel* panel = DataLinkPanel::instance();
    panel->loadPanel();
    v->selectAll();
    v->updateInspector();
    ASSERT_EQ(panel->link(), made.link.get());
    // Cleared so that the counts below include only alerts from the missing file.
    alerts.clear();
    std::remove(made.png.c_str());
    auto* manager = dynamic_cast<PageLinkManager*>(v->linkManager());
    manager->platformManager().fileDidChange(made.png);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Import Link");
    EXPECT_EQ(alerts[0].message, "Unable to import linked data.");
    EXPECT_EQ(panel->sourceText(), made.png + " (broken)");
    ASSERT_EQ(v->glist().size(), 1u);
    // A failed update must leave the old picture as it was, 30 wide, and not empty or remove it.
    EXPECT_EQ(made.image->image()->size().width, 30);
    // Trying again while the file is still gone raises a second alert; a link already shown as
    // broken does not fail silently.
    panel->updateNow();
    EXPECT_EQ(alerts.size(), 2u);
    QImage(45, 20, QImage::Format_RGB32).save(QString::fromStdString(made.png));
    panel->updateNow();
    // Still 2, because this update found the file again and had nothing to report.
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_EQ(made.image->image()->size().width, 45);
    EXPECT_EQ(panel->sourceText(), made.png);
}

TEST_F(DocumentLinks, PanelLetsGoOfAClosedDocument) {
    LinkedPicture made = linkedPicture();
    ASSERT_TRUE(made.link);
    kit::Ref<DocumentVellix> doc = made.doc;
    GraphicView* v = doc->canvas();
    kit::Ref<DataLink> link = made.link;
    DataLinkPanel* panel = DataLinkPanel::instance();
    panel->loadPanel();
    v->selectAll();
    v->updateInspector();
    ASSERT_EQ(panel->link(), link.get());
    // The document is held by doc, by made and by docs, and the link by link and made. All of
    // these are dropped so that the test itself keeps neither alive; v is a plain pointer and is
    // not used after this.
    link = nullptr;
    made = {};
    // The document and its link manager go; the panel's controls must not reach them.
    doc->closeWindowNow();
    doc = nullptr;
    docs.clear();
    EXPECT_EQ(panel->link(), nullptr);
    EXPECT_EQ(panel->sourceText(), "No link selected");
    // These calls run with no link selected and must simply return. The panel is a shared instance
    // that lives on after the document.
    panel->showOutlines(true);
    panel->updateNow();
    panel->loadPanel();
}

TEST_F(DocumentLinks, SavedLinkFileDropsAsALinkedPicture) {
    auto source = savedSource(40, "Linked");
    source->canvas()->selectAll();
    ASSERT_TRUE(source->saveLink());
    // The link file is expected in the directory of the saved source, under the name given to
    // savedSource.
    const std::string linkFile = dir.filePath("Linked.pellumLink").toStdString();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(linkFile)));
    auto dest = keep(DocumentVellix::newDocument());
    // The result is 1 when a picture was placed; the damaged file below gives -1.
    EXPECT_EQ(dest->canvas()->createGraphicForDraggedLinkAt(linkFile, {200, 200}), 1);
    Image* image = onlyImage(*dest);
    ASSERT_TRUE(image && image->link() && image->isValid());
    EXPECT_EQ(image->link()->sourceFilename(), source->filename());
    // A damaged link file: the alert, nothing placed.
    QFile damaged(QString::fromStdString(linkFile));
    // Opening for writing only empties the file first, so nothing of the real link remains before
    // the new text.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a link");
    damaged.close();
    EXPECT_EQ(dest->canvas()->createGraphicForDraggedLinkAt(linkFile, {200, 200}), -1);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "Unable to import that image into Pellum.");
    EXPECT_EQ(dest->canvas()->glist().size(), 1u);
}

TEST_F(DocumentLinks, PictureSavedWithItsLinkOnlyIsReadFromTheFileOnReopening) {
    const std::string png = dir.filePath("kept.png").toStdString();
    QImage(50, 40, QImage::Format_RGB32).save(QString::fromStdString(png));
    auto doc = keep(DocumentVellix::newDocument());
    auto image = kit::make<Image>();
    ASSERT_TRUE(image->initWithFile(png, nullptr));
    kit::Ref<DataLink> link = doc->canvas()->linkManager()->linkToFile(png);
    ASSERT_TRUE(doc->canvas()->addLinkToGraphicAtUpdate(link.get(), image, {200, 200}, 1));
    // Set before the save, so the document keeps the link without a copy of the picture.
    image->setDontCopyLinkLocally(true);
    panelAnswer = {dir.filePath("OnlyLink").toStdString()};
    ASSERT_TRUE(doc->save(nullptr));
    const std::string path = doc->filename();
    doc->closeWindowNow();
    docs.clear();
    // The picture is a different one now: the reopened image shows the file's.
    QImage(70, 40, QImage::Format_RGB32).save(QString::fromStdString(png));
    auto reopened = keep(DocumentVellix::newFromFile(path));
    ASSERT_TRUE(reopened);
    Image* again = onlyImage(*reopened);
    ASSERT_TRUE(again && again->link() && again->image());
    EXPECT_EQ(again->link()->sourceFilename(), png);
    // The picture was 50 wide when the document was saved. A width of 70 can only have come from
    // the file as it is now.
    EXPECT_EQ(again->originalSize().width, 70);
    // The file gone and the search cancelled: the placeholder stays, still linked.
    reopened->closeWindowNow();
    docs.clear();
    std::remove(png.c_str());
    // Emptied so that the search for the missing file is cancelled; otherwise the hook would still
    // answer with the path of the saved document.
    panelAnswer.clear();
    auto lost = keep(DocumentVellix::newFromFile(path));
    ASSERT_TRUE(lost);
    Image* placeholder = onlyImage(*lost);
    ASSERT_TRUE(placeholder && placeholder->link());
    EXPECT_FALSE(placeholder->isValid());
}

TEST_F(DocumentLinks, LinkFilesAndMissingSources) {
    auto doc = keep(DocumentVellix::newDocument());
    GraphicView* v = doc->canvas();
    const std::string png = dir.filePath("gone.png").toStdString();
    QImage(10, 10, QImage::Format_RGB32).save(QString::fromStdString(png));
    auto link = kit::DataLink::linkedToFile(png);
    std::string written, error;
    // Only the directory is passed in; the path of the file made there comes back in written and
    // is read again below.
    ASSERT_TRUE(link->saveLinkIn(dir.path().toStdString(), &error, &written)) << error;
    // A link file becomes a linked picture that fetches its data now.
    auto read = kit::DataLink::fromFile(written, &error);
    ASSERT_TRUE(read) << error;
    // With null for the graphic, the call has to make the picture itself from the link's data. The
    // page starts empty, so the count of 1 below is that picture.
    ASSERT_TRUE(v->addLinkToGraphicAtUpdate(PageLink::forLink(read.get()).get(), nullptr, {100, 100}, -1));
    ASSERT_EQ(v->glist().size(), 1u);
    // Its source gone, the next one fails with the alert and leaves nothing.
    std::remove(png.c_str());
    // Only the picture was removed and the link file is still there, so the failure comes from
    // fetching the data.
    auto lost = kit::DataLink::fromFile(written, &error);
    EXPECT_FALSE(v->addLinkToGraphicAtUpdate(PageLink::forLink(lost.get()).get(), nullptr, {100, 100}, -1));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Unable to import linked data.");
    EXPECT_EQ(v->glist().size(), 1u);
}

TEST(LinksPanel, PaintsItsOwnBackgroundAndEdge) {
    // Over another panel of the same grey, the controls alone must hide what lies behind.
    DataLinkPanel* owner = DataLinkPanel::instance();
    owner->loadPanel();
    // An empty name with direct children only gives the first child widget, which is the one
    // holding the controls.
    QWidget* controls = owner->panel()->widget()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(controls, nullptr);
    QImage behind(controls->size(), QImage::Format_ARGB32_Premultiplied);
    behind.fill(Qt::magenta);
    // DrawChildren without DrawWindowBackground leaves out the background Qt would fill in, so a
    // widget that does not paint its own leaves the magenta showing.
    controls->render(&behind, QPoint(), QRegion(), QWidget::DrawChildren);
    const int w = behind.width(), h = behind.height();
    // Sampled at the middle of the width, 8 pixels above the bottom, and taken as the colour of
    // the face in the checks below.
    const QColor grey = behind.pixelColor(w / 2, h - 8);
    EXPECT_NE(grey, QColor(Qt::magenta));
    // Turns a grey from 0 to 1 into a channel value from 0 to 255; 0.5 gives 127.5, which rounds
    // to 128.
    const int g = qRound(255 * owner->panel()->backgroundGray());
    EXPECT_EQ(grey, QColor(g, g, g));
    // Its border stands out from its face.
    EXPECT_NE(behind.pixelColor(0, h / 2), grey);
    EXPECT_NE(behind.pixelColor(w - 1, h / 2), grey);
}

}  // namespace
}  // namespace pellum
