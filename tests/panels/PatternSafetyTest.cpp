// Pattern names and procedure text that come from documents, files and the pasteboard:
// a name never becomes a path or PostScript name unchecked, and stored procedure text
// reaches a job only when it is well-formed and harmless.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

#include "canvas/GraphicView.h"
#include "panels/Pattern.h"
#include "platform/foundation/Archiver.h"
#include "platform/graphics/PSWriter.h"

namespace pellum {
namespace {

using namespace std::string_literals;

kit::Ref<Pattern> patternNamed(const std::string& name) {
    float box[4] = {0, 0, 8, 8};
    auto p = kit::make<Pattern>();
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics(name, box, 1, 8, 8, kit::Array::array());
    return p;
}

class PatternSafety : public ::testing::Test {
protected:
    void SetUp() override {
        Pattern::registerLibrary();
        Pattern::patternHash();  // the library is loaded before the folder moves
        const char* old = std::getenv("XDG_DATA_HOME");
        saved = old ? old : "";
        hadOld = old != nullptr;
        ASSERT_TRUE(QDir().mkpath(home.filePath("data/Pellum/patterns")));
        ::setenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        if (hadOld) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }
    // Every file below the temporary home.
    QStringList filesUnderHome() const {
        QStringList out;
        std::function<void(const QString&)> walk = [&](const QString& d) {
            for (const QFileInfo& i : QDir(d).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                if (i.isDir()) walk(i.filePath());
                else out << i.filePath();
            }
        };
        walk(home.path());
        return out;
    }
    QTemporaryDir home;
    std::string saved;
    bool hadOld = false;
};

}  // namespace

// Pattern file, pasteboard and document data all go through the pattern reader: an
// unusable name refuses the data and writes nothing anywhere.
TEST_F(PatternSafety, UnusableNamesAreRefusedAndWriteNoFile) {
    for (const std::string& name : {"../../Escape"s, "sub/dir"s, ".hidden"s, "two words"s, "x) def"s, "nul\0x"s,
                                    "line\nbreak"s, ""s}) {
        SCOPED_TRACE(name);
        const kit::Bytes data = Pattern::dataForPattern(patternNamed(name).get());
        EXPECT_THROW(Pattern::readPatternFromData(data), kit::ArchiveError);
        // Graphics-list data carrying the pattern (a document's pages read patterns alike).
        auto patterns = kit::Array::array();
        patterns->addObject(patternNamed(name));
        auto g = kit::make<Graphic>();
        g->init();
        auto graphics = kit::Array::array();
        graphics->addObject(g);
        auto root = kit::Array::array();
        root->addObject(patterns);
        root->addObject(graphics);
        EXPECT_FALSE(GraphicView::loadPellumListFromData(kit::Archiver::archivedDataWithRootObject(root.get())));
        EXPECT_FALSE(Pattern::patternExists(name));
    }
    EXPECT_TRUE(filesUnderHome().isEmpty()) << filesUnderHome().join(", ").toStdString();
    // A usable name is taken and written into the personal folder.
    const kit::Bytes good = Pattern::dataForPattern(patternNamed("SafetyTestPattern").get());
    kit::Ref<Pattern> read = Pattern::readPatternFromData(good);
    ASSERT_TRUE(read);
    EXPECT_TRUE(Pattern::addPattern(read.get()));
    EXPECT_EQ(filesUnderHome(), QStringList{home.filePath("data/Pellum/patterns/SafetyTestPattern.pattern")});
}

// Stored procedure text that would escape its procedure or reach files is dropped and
// the procedure built afresh from the tile's graphics.
TEST_F(PatternSafety, HarmfulStoredProcedureNeverReachesAJob) {
    kit::Ref<Pattern> p = patternNamed("SafetyProc");
    const std::string tail = "matrix  makepattern /SafetyProc exch def";
    const std::string evil = "} (/etc/passwd) deletefile { pop pop ";
    ASSERT_EQ(tail.size(), evil.size() + 3);
    kit::Bytes data = Pattern::dataForPattern(p.get());
    auto at = std::search(data.begin(), data.end(), tail.begin(), tail.end());
    ASSERT_NE(at, data.end());
    std::string replacement = evil + "   ";
    std::copy(replacement.begin(), replacement.end(), at);

    kit::Ref<Pattern> read = Pattern::readPatternFromData(data);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->paintProc().find("deletefile"), std::string::npos);
    kit::PSWriter writer;
    {
        kit::ScopedContext scope(&writer);
        read->setInitialized(false);
        read->set();
    }
    const std::string job = writer.takeText();
    EXPECT_EQ(job.find("deletefile"), std::string::npos);
    EXPECT_NE(job.find("makepattern"), std::string::npos);
    EXPECT_NE(job.find("SafetyProc setpattern"), std::string::npos);
}

}  // namespace pellum
