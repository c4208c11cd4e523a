// The effects panel: the files it lists, the rows it needs as files come, unique names in
// the personal folder, what a dropped file gives, titles and pictures of the cells.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMimeData>
#include <QUrl>

#include "canvas/GraphicView.h"
#include "canvas/GraphicViewVellix.h"
#include "model/Rectangle.h"
#include "panels/FXManager.h"
#include "panels/FXMatrix.h"
#include "paths/MRectangle.h"
#include "platform/foundation/FileAccess.h"
#include "tests/support/SeedCorpus.h"

namespace pellum {
namespace {

// Drives the effects panel with real effect files, written to disk from one small shape. The tests
// save files in the personal folder or a scratch folder, hand them to the shared manager, and
// compare its path list with the rows and cells of its matrix. The manager's list can already hold
// other files, so row and list counts are worked out from its current size, not fixed. Titles and
// pictures are checked through static functions alone, without loading the panel.
kit::Ref<MRectangle> effectShape() {
    auto g = kit::make<MRectangle>();
    g->init();
    g->setBounds({0, 0, 40, 30});
    g->setDrawRect(g->bounds());
    g->changeUseMultiple(true);
    return g;
}

std::string personal(const std::string& file) { return FXManager::personalSaveDirectory() + "/" + file; }

// A failed ASSERT leaves only this helper, not the test that called it.
void writeEffect(const std::string& path) {
    std::string why;
    ASSERT_TRUE(GraphicViewVellix::saveGraphicToFXFile(effectShape().get(), path, &why)) << why;
}

}  // namespace

// Listed files and their rows; a file saved later joins the last row or a new one.
TEST(EffectsPanel, RowsGrowAsFilesCome) {
    // With an empty directory the paths below would start at the root, as "/One.pellumFX".
    ASSERT_FALSE(FXManager::personalSaveDirectory().empty());
    for (const char* f : {"One.pellumFX", "Two.pellumFX", "THREE.PELLUMFX", "Four.pellumFX"}) writeEffect(personal(f));
    QFile notOne(QString::fromStdString(personal("Notes.txt")));
    ASSERT_TRUE(notOne.open(QIODevice::WriteOnly));
    notOne.close();
    // A folder with the effect extension: listing must look at the kind of entry, not just its
    // name.
    QDir().mkpath(QString::fromStdString(personal("Folder.pellumFX")));
    FXManager* m = FXManager::fxManager();
    m->loadFXPanel();
    ASSERT_TRUE(m->matrix());
    // Kept by reference, because the loop below ends only when updateForFile makes this same list
    // grow to a full row.
    const auto& list = m->fxArray();
    const auto listed = [&](const std::string& p) { return std::find(list.begin(), list.end(), p) != list.end(); };
    EXPECT_TRUE(listed(personal("THREE.PELLUMFX")));  // any case when listed
    EXPECT_FALSE(listed(personal("Notes.txt")));
    EXPECT_FALSE(listed(personal("Folder.pellumFX")));
    const int c = FXManager::columns;
    // Rounds up, so a partly filled row counts as a whole one: with 4 columns, 5 files give (5 +
    // 3) / 4 = 2 rows.
    auto rowsFor = [c](std::size_t n) { return int((n + std::size_t(c) - 1) / std::size_t(c)); };
    EXPECT_EQ(m->matrix()->numberOfRows(), rowsFor(list.size()));
    // Fill the last row, then one more makes a new row.
    while (list.size() % std::size_t(c) != 0) {
        // Asked for again on each turn, once the previous file is on disk, so that a new filler
        // does not overwrite an earlier one.
        const std::string p = FXManager::uniquePersonalFXPath("Filler");
        writeEffect(p);
        m->updateForFile(p);
        EXPECT_EQ(m->matrix()->numberOfRows(), rowsFor(list.size()));
    }
    // The list is now an exact multiple of the column count, so the next file has no free cell and
    // must open a row.
    const int rows = m->matrix()->numberOfRows();
    const std::string last = FXManager::uniquePersonalFXPath("Last");
    writeEffect(last);
    m->updateForFile(last);
    EXPECT_EQ(m->matrix()->numberOfRows(), rows + 1);
    // Files fill the matrix row by row, so index n sits at row n / c and column n % c. With 4
    // columns, index 8 is row 2, column 0.
    const int n = int(list.size()) - 1;
    const NiftyMatrix::Cell* cell = m->matrix()->cellAt(n / c, n % c);
    EXPECT_EQ(cell->title, "Last");
    EXPECT_TRUE(cell->enabled);
    EXPECT_EQ(m->pathForTag(cell->tag), last);
    // The new file is in column 0, so this takes the last cell of the same row, which has no file
    // and must be disabled.
    EXPECT_FALSE(m->matrix()->cellAt(n / c, c - 1 == n % c ? 0 : c - 1)->enabled);
    EXPECT_EQ(m->pathForTag(-1), std::nullopt);
    m->panel()->orderOut();
}

// Dropped files: effect files are copied under a unique name, an image file only when its
// graphic is a path graphic; other extensions, unreadable files and plain graphics add nothing.
TEST(EffectsPanel, DroppedFilesAreCopiedOrConverted) {
    FXManager* m = FXManager::fxManager();
    m->loadFXPanel();
    QDir scratch(QString::fromLocal8Bit(std::getenv("TEST_TMPDIR")));
    const std::string glow = scratch.filePath("Glow.pellumFX").toStdString();
    writeEffect(glow);
    // With "Glow" and "Glow_1" both taken in the personal folder, the next free name is "Glow_2".
    writeEffect(personal("Glow.pellumFX"));
    writeEffect(personal("Glow_1.pellumFX"));
    EXPECT_EQ(FXManager::uniquePersonalFXPath("Glow"), personal("Glow_2.pellumFX"));

    auto plain = kit::make<Rectangle>();
    plain->init();
    plain->setBounds({0, 0, 20, 20});
    const std::string plainImage = scratch.filePath("Plain.pellumImage").toStdString();
    ASSERT_TRUE(GraphicView::writePellumListToFileForView({plain}, plainImage, nullptr));
    const std::string shapeImage = scratch.filePath("Shape.pellumImage").toStdString();
    ASSERT_TRUE(GraphicView::writePellumListToFileForView({effectShape()}, shapeImage, nullptr));
    writeSeed("effect_file", "dropped-shape.pellumImage", kit::readFile(shapeImage));
    const std::string damaged = scratch.filePath("Damaged.pellumFX").toStdString();
    kit::writeFileAtomically(damaged, kit::Bytes{'P', 'L', 'A', 1, 2});
    // Listing accepts the extension in capitals, but copyFXFile must refuse it, even though the
    // contents are a good effect.
    const std::string shouting = scratch.filePath("Loud.PELLUMFX").toStdString();
    writeEffect(shouting);

    // "made" is compared only when the file is taken, so it stays empty for refused ones.
    struct Case {
        std::string path;
        bool taken;
        std::string made;
    } const cases[] = {
        {glow, true, personal("Glow_2.pellumFX")},
        {shapeImage, true, personal("Shape.pellumFX")},
        {plainImage, false, ""},
        {damaged, false, ""},
        {shouting, false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        // Read anew for each case, since the files taken earlier have already made the list
        // longer.
        const std::size_t before = m->fxArray().size();
        EXPECT_EQ(m->copyFXFile(k.path), k.taken);
        EXPECT_EQ(m->fxArray().size(), before + (k.taken ? 1 : 0));
        if (k.taken) {
            EXPECT_EQ(m->fxArray().back(), k.made);
            EXPECT_TRUE(GraphicViewVellix::graphicFromFXFile(k.made));
        }
    }
    // A drop of several files is taken when one of them is.
    QMimeData drop;
    // The refused image comes first, so the drop succeeds only if that refusal does not stop the
    // files after it.
    drop.setUrls({QUrl::fromLocalFile(QString::fromStdString(plainImage)),
                  QUrl::fromLocalFile(QString::fromStdString(glow))});
    EXPECT_TRUE(m->matrix()->acceptsDrop(&drop));
    EXPECT_TRUE(m->matrix()->performDrop(&drop));
    // The loop above already used "Glow_2" for the same source, so this copy gets the next number.
    EXPECT_EQ(m->fxArray().back(), personal("Glow_3.pellumFX"));
    m->panel()->orderOut();
}

TEST(EffectsPanel, TitlesAndPictures) {
    QFont font;
    QFontMetrics metrics(font);
    const std::string longTitle(25, 'W');
    const std::string cut = FXManager::fitTitle(longTitle, 40, metrics);
    // size() counts bytes, so a character outside ASCII in the shortened title would count as more
    // than one.
    EXPECT_EQ(cut.size(), 10u);
    EXPECT_EQ(FXManager::fitTitle("Short", 40, metrics), "Short");
    // These 12 characters are more than the 10 left above, yet stay whole: the width decides, not
    // a fixed length.
    const std::string roomy = FXManager::fitTitle("Medium title", 400, metrics);
    EXPECT_EQ(roomy, "Medium title");

    QDir scratch(QString::fromLocal8Bit(std::getenv("TEST_TMPDIR")));
    const std::string damaged = scratch.filePath("Broken.pellumFX").toStdString();
    kit::writeFileAtomically(damaged, kit::Bytes{'x', 'y'});
    // An unreadable file still gets a picture, while the empty path at the end of this test gives
    // a null one.
    const QPixmap fallback = FXManager::imageForPath(damaged);
    ASSERT_FALSE(fallback.isNull());  // "effects.tiff"
    EXPECT_EQ(fallback.size(), QSize(80, 50));
    const std::string good = scratch.filePath("Good.pellumFX").toStdString();
    writeEffect(good);
    const QImage picture = FXManager::imageForPath(good).toImage();
    // Compared in device independent units, because at a pixel ratio of 2 the image itself would
    // be 160 by 100. The loops below walk the real pixels.
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(80, 50));
    // Counts pixels that are not fully transparent. One is enough to show that the shape was
    // drawn, whatever its colours.
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) drawn += qAlpha(picture.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 0);
    EXPECT_TRUE(FXManager::imageForPath("").isNull());
}

}  // namespace pellum
