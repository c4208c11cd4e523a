// The pattern library's folders, files and removal, the procedure and preview of a
// pattern, and the Patterns palette: columns, click or hold, and adding with a name taken.
#include <gtest/gtest.h>

#include <QDir>
#include <QDrag>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "app/DocumentVellix.h"
#include "canvas/GraphicViewVellix.h"
#include "model/Circle.h"
#include "panels/GetValue.h"
#include "panels/Pattern.h"
#include "panels/PatternMatrix.h"
#include "panels/PatternPalette.h"
#include "paths/MRectangle.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/SafeNames.h"
#include "tests/support/SeedCorpus.h"

namespace pellum {
namespace {

kit::Ref<Pattern> makePattern(const std::string& name, float step = 8, kit::Ref<kit::Array> graphics = nullptr) {
    float box[4] = {0, 0, 8, 8};
    auto p = kit::make<Pattern>();
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics(name, box, 1, step, step,
                                                          graphics ? graphics : kit::Array::array());
    return p;
}

// A personal pattern folder of its own, and every alert answered and kept.
class PatternFolders : public ::testing::Test {
protected:
    void SetUp() override {
        Pattern::registerLibrary();
        Pattern::patternHash();
        const char* old = std::getenv("XDG_DATA_HOME");
        saved = old ? old : "";
        ASSERT_TRUE(QDir().mkpath(home.filePath("data/Pellum/patterns")));
        ::setenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit().constData(), 1);
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            if (answers.empty()) return int(kit::AlertDefaultReturn);
            int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    void TearDown() override {
        kit::setAlertHook(nullptr);
        kit::Application::shared().setModalTestHook({});
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    }
    std::string personal(const std::string& name) const {
        return home.filePath(QString::fromStdString("data/Pellum/patterns/" + name + ".pattern")).toStdString();
    }
    std::string write(const QString& folder, const std::string& file, const Pattern* p) {
        QDir().mkpath(home.filePath(folder));
        const std::string path = home.filePath(folder + "/" + QString::fromStdString(file)).toStdString();
        kit::writeFileAtomically(path, Pattern::dataForPattern(p));
        return path;
    }
    // A name no other test of the run uses.
    static std::string unique(const char* base) {
        static int n = 0;
        return std::string(base) + std::to_string(QCoreApplication::applicationPid()) + "_" + std::to_string(++n);
    }
    QTemporaryDir home;
    std::string saved;
    std::vector<kit::AlertRequest> alerts;
    std::vector<int> answers;
};

}  // namespace

// The first folder that holds a name gives its pattern; later files of that name, damaged
// files and entries that are no files add nothing.
TEST_F(PatternFolders, TheFirstFolderOfANameWins) {
    write("personal", "Dots.pattern", makePattern("Dots", 4).get());
    write("shared", "Dots.pattern", makePattern("Dots", 9).get());
    write("shared", "Waves.pattern", makePattern("Waves", 6).get());
    QFile broken(home.filePath("shared/Broken.pattern"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an archive");
    broken.close();
    QDir().mkpath(home.filePath("shared/Folder.pattern"));
    Pattern::Table table;
    Pattern::loadDirEntriesIntoFromDirectory(home.filePath("personal").toStdString(), table, 0);
    Pattern::loadDirEntriesIntoFromDirectory(home.filePath("shared").toStdString(), table, 3);
    Pattern::loadDirEntriesIntoFromDirectory(home.filePath("missing").toStdString(), table, 2);
    struct Case {
        const char* name;
        float step;
        int where;
    } const cases[] = {{"Dots", 4, 0}, {"Waves", 6, 3}};
    ASSERT_EQ(table.size(), 2u);
    for (const Case& k : cases) {
        ASSERT_TRUE(table.count(k.name)) << k.name;
        EXPECT_EQ(table[k.name]->xStep(), k.step) << k.name;
        EXPECT_EQ(table[k.name]->whereStored(), k.where) << k.name;
    }
}

// A file whose pattern bears another name asks "Load Pattern": OK renames the pattern
// and rewrites the file, Cancel keeps the stored name and the file.
TEST_F(PatternFolders, LoadPatternAsksAboutAFileRenamedOutside) {
    for (int answer : {int(kit::AlertDefaultReturn), int(kit::AlertAlternateReturn)}) {
        SCOPED_TRACE(answer);
        const std::string path = write("renamed", "Alpha.pattern", makePattern("Beta").get());
        alerts.clear();
        answers = {answer};
        kit::Ref<Pattern> p = Pattern::readPatternFromFile(path);
        ASSERT_TRUE(p);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Load Pattern");
        EXPECT_NE(alerts[0].message.find("Pattern Beta's name was changed externally to Alpha"), std::string::npos);
        const bool ok = answer == kit::AlertDefaultReturn;
        EXPECT_EQ(p->patternName(), ok ? "Alpha" : "Beta");
        answers = {int(kit::AlertAlternateReturn)};
        EXPECT_EQ(Pattern::readPatternFromFile(path)->patternName(), ok ? "Alpha" : "Beta");
    }
    // A file name that cannot name a pattern is never taken, and nothing is asked.
    alerts.clear();
    const std::string hostile = write("renamed", "x showpage.pattern", makePattern("Calm").get());
    EXPECT_EQ(Pattern::readPatternFromFile(hostile)->patternName(), "Calm");
    EXPECT_TRUE(alerts.empty());
}

// Removal: names not in the library and "Default_Pattern" stay; a personal pattern goes
// with its file, and graphics of open documents that used it fall back to the default.
TEST_F(PatternFolders, RemovalFallsBackToTheDefaultPattern) {
    ASSERT_TRUE(Pattern::patternExists("Default_Pattern"));  // the one shipped
    EXPECT_FALSE(Pattern::removePattern(Pattern::patternForName("Default_Pattern")));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Default Pattern");
    EXPECT_TRUE(Pattern::patternExists("Default_Pattern"));
    alerts.clear();
    kit::Ref<Pattern> stranger = makePattern(unique("Stranger"));
    EXPECT_FALSE(Pattern::removePattern(stranger.get()));
    EXPECT_TRUE(alerts.empty());

    const std::string name = unique("Doomed");
    ASSERT_TRUE(Pattern::addPattern(makePattern(name).get()));
    ASSERT_TRUE(QFile::exists(QString::fromStdString(personal(name))));
    kit::Ref<DocumentVellix> doc = DocumentVellix::newDocument();
    auto filled = kit::make<MRectangle>();
    filled->init();
    filled->setBounds({10, 10, 40, 40});
    filled->setPatternName(name);
    doc->canvas()->insertGraphic(filled.get());
    ASSERT_TRUE(filled->usePattern());
    EXPECT_TRUE(Pattern::removePattern(Pattern::patternForName(name)));
    EXPECT_FALSE(Pattern::patternExists(name));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(personal(name))));
    EXPECT_EQ(filled->patternName(), "Default_Pattern");
    EXPECT_TRUE(alerts.empty());
    doc->closeWindowNow();
}

// A pattern file that is a link: the link goes, what it names stays.
TEST_F(PatternFolders, RemovalNeverFollowsALink) {
    const std::string name = unique("Linked");
    const std::string outside = write("elsewhere", "Kept.pattern", makePattern(name).get());
    ASSERT_TRUE(Pattern::addPattern(makePattern(name).get()));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(personal(name))));
    ASSERT_TRUE(QFile::link(QString::fromStdString(outside), QString::fromStdString(personal(name))));
    EXPECT_TRUE(Pattern::removePattern(Pattern::patternForName(name)));
    EXPECT_FALSE(QFileInfo(QString::fromStdString(personal(name))).isSymLink());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(outside)));
}

// A file that cannot be written is told with its path; no folder at all writes nothing.
TEST_F(PatternFolders, AnUnwritablePatternFileIsTold) {
    const std::string name = unique("Blocked");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(personal(name))));  // a folder where the file goes
    EXPECT_FALSE(Pattern::writePatternToOwnFile(makePattern(name).get()));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find(personal(name)), std::string::npos) << alerts[0].message;
    alerts.clear();
    // Without a personal folder (its place is a file) nothing is written or told.
    QFile blocker(home.filePath("nofolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ::setenv("XDG_DATA_HOME", home.filePath("nofolder").toLocal8Bit().constData(), 1);
    EXPECT_TRUE(Pattern::writePatternToOwnFile(makePattern(unique("Nowhere")).get()));
    EXPECT_TRUE(alerts.empty());
}

// The procedure names the tile box from 0, 0 and the steps, and its drawing code is the
// tile graphics' EPS without the EPS's own comments; a step of 0 becomes 0.1.
TEST(PatternProcedure, BoxStepsAndTheTileDrawing) {
    auto dot = Graphic::newGraphic<Circle>();
    dot->setBounds(kit::Rect(2, 2, 6, 6));
    dot->setFill(1);
    auto graphics = kit::Array::array();
    graphics->addObject(dot);
    float box[4] = {100, 50, 124, 74};
    auto p = kit::make<Pattern>();
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics("Tile24", box, 1, 24, 24, graphics);
    const std::string& proc = p->paintProc();
    EXPECT_NE(proc.find("/BBox [0.000000 0.000000 24.000000 24.000000]"), std::string::npos) << proc;
    EXPECT_NE(proc.find("/XStep 24.000000 /YStep 24.000000"), std::string::npos);
    EXPECT_NE(proc.find("arc"), std::string::npos);  // the dot
    for (const char* comment : {"%!PS", "%%BoundingBox", "%%Trailer", "%%EOF", "%%Creator"})
        EXPECT_EQ(proc.find(comment), std::string::npos) << comment;
    EXPECT_NE(proc.find("matrix  makepattern /Tile24 exch def"), std::string::npos);
    std::string why;
    EXPECT_TRUE(kit::isSafePostScript(proc, &why)) << why;  // what is written reads back
    struct Steps {
        float given, stored;
    } const steps[] = {{0, 0.1f}, {-3, -3}, {7.5f, 7.5f}};
    for (const Steps& s : steps) {
        auto q = kit::make<Pattern>();
        q->initPatternNameBboxTilingTypeXStepYStepAndGraphics("S", box, 1, s.given, s.given, kit::Array::array());
        EXPECT_FLOAT_EQ(q->xStep(), s.stored);
        EXPECT_FLOAT_EQ(q->yStep(), s.stored);
    }
}

// The preview shows the tile, framed, and leaves the flag that says the procedure was sent.
TEST(PatternProcedure, PreviewShowsTheTile) {
    auto solid = Graphic::newGraphic<Circle>();
    solid->setBounds(kit::Rect(0, 0, 8, 8));
    solid->setFill(1);
    auto graphics = kit::Array::array();
    graphics->addObject(solid);
    kit::Ref<Pattern> p = makePattern("PreviewDots", 8, graphics);
    p->setInitialized(true);
    const QImage& image = p->image();
    EXPECT_EQ(image.deviceIndependentSize().toSize(), QSize(28, 28));
    EXPECT_TRUE(p->initialized());
    int dark = 0;
    for (int y = 8; y < 48; ++y)
        for (int x = 8; x < 48; ++x) dark += qGray(image.pixel(x, y)) < 64;
    EXPECT_GT(dark, 400);   // the dots
    EXPECT_LT(dark, 1500);  // and the white between them
    // The frame at both sides: the whole 28 points are drawn, not a part of them enlarged.
    int leftFrame = 0, rightFrame = 0;
    for (int y = 4; y < 52; ++y) {
        leftFrame += qGray(image.pixel(1, y)) < 128;
        rightFrame += qGray(image.pixel(53, y)) < 128;
    }
    EXPECT_GT(leftFrame, 40);
    EXPECT_GT(rightFrame, 40);
    EXPECT_EQ(&p->image(), &image);
}

// Palette columns for a width: whole cells, a remainder over 13 points rounds up.
TEST(PatternPaletteSizing, ColumnsForAWidth) {
    const float extra = 40;
    struct Case {
        float width;
        int columns;
    } const cases[] = {{extra + 28 * 4 + 14, 5}, {extra + 28 * 4 + 13, 4}, {extra + 27, 1}, {10, 1}, {extra + 28, 1}};
    for (const Case& k : cases) {
        float width = 0;
        EXPECT_EQ(PatternPalette::columnsForWidth(k.width, extra, &width), k.columns) << k.width;
        EXPECT_EQ(width, extra + 28 * k.columns);
    }
}

// Adding through the palette: a new name gets a cell and a file; a name taken asks, and
// Update replaces the cell in place, Cancel changes nothing, Rename asks again while the
// answer is taken.
TEST_F(PatternFolders, PaletteAddsUpdatesAndRenames) {
    PatternPalette* palette = PatternPalette::new_();
    ASSERT_TRUE(palette);
    const std::string name = unique("Added");
    ASSERT_TRUE(palette->addPatternToMatrix(makePattern(name, 5).get()));
    int row = -1, column = -1;
    ASSERT_TRUE(palette->cellOfPatternNamed(name, row, column));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(personal(name))));
    EXPECT_TRUE(alerts.empty());

    answers = {int(kit::AlertDefaultReturn)};  // Update
    ASSERT_TRUE(palette->addPatternToMatrix(makePattern(name, 11).get()));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Add A Pattern");
    int row2 = -1, column2 = -1;
    ASSERT_TRUE(palette->cellOfPatternNamed(name, row2, column2));
    EXPECT_EQ(std::make_pair(row2, column2), std::make_pair(row, column));
    EXPECT_EQ(Pattern::patternForName(name)->xStep(), 11);
    EXPECT_EQ(Pattern::readPatternFromFile(personal(name))->xStep(), 11);

    answers = {int(kit::AlertAlternateReturn)};  // Cancel
    EXPECT_FALSE(palette->addPatternToMatrix(makePattern(name, 3).get()));
    EXPECT_EQ(Pattern::patternForName(name)->xStep(), 11);

    // Rename: a name taken or unusable is asked again; the new name joins the library.
    const std::string renamed = unique("Renamed");
    std::vector<std::string> typed = {"Default_Pattern", "two words", renamed};
    GetStringValue* panel = GetStringValue::instance();
    kit::Application::shared().setModalTestHook([&](kit::Window*) {
        panel->stringField()->setText(QString::fromStdString(typed.front()));
        typed.erase(typed.begin());
        panel->okButton()->click();
    });
    answers = {int(kit::AlertOtherReturn)};
    std::vector<std::string> opened;
    PatternPalette::editPatternHook() = [&](Pattern* p) { opened.push_back(p->patternName()); };
    EXPECT_TRUE(palette->addPatternToMatrix(makePattern(name, 2).get()));
    PatternPalette::editPatternHook() = nullptr;
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(Pattern::patternForName(name)->xStep(), 11);
    ASSERT_TRUE(Pattern::patternExists(renamed));
    EXPECT_EQ(Pattern::patternForName(renamed)->xStep(), 2);
    EXPECT_EQ(opened, std::vector<std::string>{renamed});
    EXPECT_TRUE(QFile::exists(QString::fromStdString(personal(renamed))));
}

// A quick click opens the cell's pattern in the editor; a press held still drags the
// pattern, which the palette itself then refuses.
TEST_F(PatternFolders, PaletteClickOpensAndHoldDrags) {
    PatternPalette* palette = PatternPalette::new_();
    ASSERT_TRUE(palette);
    const std::string name = unique("Clicked");
    ASSERT_TRUE(palette->addPatternToMatrix(makePattern(name).get()));
    int row = 0, column = 0;
    ASSERT_TRUE(palette->cellOfPatternNamed(name, row, column));
    PatternMatrix* m = palette->patternMatrix();
    const QPoint at = m->cellFrame(row, column).center();
    std::vector<std::string> opened;
    PatternPalette::editPatternHook() = [&](Pattern* p) { opened.push_back(p->patternName()); };
    std::string dragged;
    bool refusedOwn = false;
    PatternMatrix::dragHookForTesting() = [&](QDrag& drag) {
        const QByteArray data = drag.mimeData()->data(NEW_PATTERN_DRAG_PBTYPE);
        writeSeed("pattern", "palette-drag", kit::Bytes(data.begin(), data.end()));
        dragged = Pattern::readPatternFromData(kit::Bytes(data.begin(), data.end()))->patternName();
        refusedOwn = !m->acceptsDrop(drag.mimeData());
        return Qt::IgnoreAction;
    };
    m->doMouseDown(at);
    m->endPressAsClick();
    EXPECT_EQ(opened, std::vector<std::string>{name});
    EXPECT_TRUE(dragged.empty());

    m->doMouseDown(at);
    QTest::qWait(PatternMatrix::holdMilliseconds + 150);
    EXPECT_FALSE(m->pressPending());
    EXPECT_EQ(dragged, name);
    EXPECT_TRUE(refusedOwn);
    EXPECT_EQ(opened.size(), 1u);
    PatternMatrix::dragHookForTesting() = nullptr;
    PatternPalette::editPatternHook() = nullptr;
}

}  // namespace pellum
