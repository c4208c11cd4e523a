// Pattern fills: the library pattern is defined in whichever context draws, so the screen
// shows the tiles that print shows.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "PatternTestGraphic.h"

#include "model/PatternServices.h"
#include "panels/Pattern.h"
#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {
namespace {

// A 10-point tile whose left half is red.
kit::Ref<Pattern> halfRedPattern(const std::string& name, const std::string& tileFill = {}) {
    auto g = kit::make<PatternTestGraphic>();
    g->init();
    g->setBounds({0, 0, 5, 10});
    if (!tileFill.empty()) g->setPatternName(tileFill);
    float box[4] = {0, 0, 10, 10};
    auto p = kit::make<Pattern>();
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics(name, box, 1, 10, 10,
                                                           kit::make<kit::Array>(std::vector<kit::Ref<kit::Object>>{g}));
    return p;
}

QImage filledOnScreen(const std::string& name) {
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    kit::PainterContext ctx(&img);
    ctx.setAntialiasing(false);
    {
        kit::ScopedContext focus(&ctx);
        PatternServices::setPatternNamed(name);
        ctx.rectfill(0, 0, 40, 40);
    }
    ctx.end();
    return img;
}

TEST(PatternFill, ShowsOnScreenAsInPrint) {
    Pattern::registerLibrary();
    ASSERT_TRUE(Pattern::addPattern(halfRedPattern("HalfRed").get()));
    QImage img = filledOnScreen("HalfRed");
    for (int y : {5, 25}) {
        EXPECT_EQ(img.pixelColor(2, y), QColor(Qt::red)) << y;
        EXPECT_EQ(img.pixelColor(12, y), QColor(Qt::red)) << y;
        EXPECT_EQ(img.pixelColor(7, y), QColor(Qt::white)) << y;  // the tile's empty half
    }

    kit::PSWriter print;
    print.PSInit();
    {
        kit::ScopedContext focus(&print);
        PatternServices::setPatternNamed("HalfRed");
        print.rectfill(0, 0, 40, 40);
        PatternServices::setPatternNamed("HalfRed");  // defined once in the job
    }
    const std::string& t = print.text();
    EXPECT_NE(t.find("/PellumPattern.HalfRed << /PatternType 1"), std::string::npos);
    EXPECT_EQ(t.find("makepattern def"), t.rfind("makepattern def"));
    EXPECT_NE(t.find("PellumPattern.HalfRed setpattern"), std::string::npos);
    EXPECT_EQ(t.find("/HalfRed setpattern"), std::string::npos);
}

// A tile graphic filled with its own pattern draws without it rather than for ever.
TEST(PatternFill, PatternInsideItselfEnds) {
    Pattern::registerLibrary();
    ASSERT_TRUE(Pattern::addPattern(halfRedPattern("Itself", "Itself").get()));
    QImage img = filledOnScreen("Itself");
    EXPECT_EQ(img.pixelColor(7, 5), QColor(Qt::white));
}

// A pipe or a folder under a pattern's name is not read (a pipe would never end).
TEST(PatternFile, OnlyRegularFilesAreRead) {
    QTemporaryDir dir;
    const std::string pipe = dir.filePath("Pipe.pattern").toStdString();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(Pattern::readPatternFromFile(pipe), nullptr);
    ASSERT_TRUE(QDir(dir.path()).mkdir("Folder.pattern"));
    EXPECT_EQ(Pattern::readPatternFromFile(dir.filePath("Folder.pattern").toStdString()), nullptr);
    const std::string file = dir.filePath("HalfRed.pattern").toStdString();
    ASSERT_TRUE(Pattern::writePatternToFile(halfRedPattern("HalfRed").get(), file));
    kit::Ref<Pattern> back = Pattern::readPatternFromFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->patternName(), "HalfRed");
}

}  // namespace
}  // namespace pellum
