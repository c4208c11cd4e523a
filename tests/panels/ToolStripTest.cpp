// The tool strip: built-in buttons, the class a button chooses, and tool plug-ins loaded
// from a Tools folder (in a process of their own: plug-ins load once per process).
#include <gtest/gtest.h>

#include <QToolButton>
#include <QWidget>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/DocumentPackage.h"
#include "model/Graphic.h"
#include "panels/ToolBar.h"
#include "panels/ToolManager.h"

namespace pellum {
namespace {

namespace fs = std::filesystem;

TEST(ToolStrip, ButtonsChooseTheirClassAndUnknownOnesFallBackToSelection) {
    ToolBar strip;
    // Starts as a class rather than null, so that a null choice can be told from a handler that
    // was never called.
    const kit::Class* chosen = &Graphic::classObject();
    strip.setCurrentGraphicHandler([&](const kit::Class* c) { chosen = c; });
    ToolMatrix* m = strip.tools();
    EXPECT_EQ(m->imageNameAt(0, 0), "pointer");
    for (int col = 0; col < m->numberOfColumns(); ++col) {
        std::string name = m->imageNameAt(0, col);
        EXPECT_FALSE(ToolBar::toolImage(name).isNull()) << name;
        m->performClickAt(0, col);
        // Null for a button with no graphic class, such as the pointer; the handler must then
        // report null too.
        const kit::Class* expected = ToolBar::classForImageName(name);
        EXPECT_EQ(chosen, expected) << name;
        // A name without a graphic class selects the first cell again.
        if (!expected) EXPECT_EQ(m->selectedColumn(), 0) << name;
    }
    strip.editParaText();
    // The text tool has tag 10. Where no TextGraphic class is registered, the strip falls back to
    // the cell with tag 0.
    EXPECT_EQ(m->tagAt(m->selectedRow(), m->selectedColumn()), kit::Class::named("TextGraphic") ? 10 : 0);
    strip.select();
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(m->selectedColumn(), 0);
}

// A name with no blank that has a capital after a small letter or a digit: "MScribble".
bool looksLikeAClassName(const std::string& s) {
    // A blank settles it at once: "Round Box 2" counts as words in spite of its digit.
    if (s.find(' ') != std::string::npos) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The casts are needed because the character tests are undefined for negative char values,
        // which letters outside ASCII can have.
        if (std::isdigit(static_cast<unsigned char>(s[i]))) return true;
        if (i > 0 && std::islower(static_cast<unsigned char>(s[i - 1])) && std::isupper(static_cast<unsigned char>(s[i])))
            return true;
    }
    return false;
}

TEST(ToolStrip, ButtonsAndGraphicsAreNamedInWordsNotClassNames) {
    ToolBar strip;
    ToolMatrix* m = strip.tools();
    for (int col = 0; col < m->numberOfColumns(); ++col) {
        const std::string name = m->imageNameAt(0, col);
        const std::string tip = m->buttonAt(0, col)->toolTip().toStdString();
        EXPECT_FALSE(tip.empty()) << name;
        EXPECT_FALSE(looksLikeAClassName(tip)) << name << " -> " << tip;
    }
    EXPECT_EQ(m->buttonAt(0, 0)->toolTip(), "Select");
    // The status field names a selected graphic by its title.
    for (kit::Class* c : kit::Class::allClasses()) {
        // Walks the registered classes, so a graphic class added later is checked without a change
        // here. Classes that are not graphics or cannot be created have no title to ask for.
        if (!c->isSubclassOf(Graphic::classObject()) || !c->canCreate()) continue;
        if (c->name().find("Probe") != std::string::npos) continue;  // this program's fakes
        kit::Ref<kit::Object> made = c->create();
        // The cast pointer is only borrowed; the reference above keeps the object alive until the
        // end of the turn.
        auto* g = kit::cast<Graphic>(made);
        if (!g) continue;
        EXPECT_FALSE(looksLikeAClassName(g->title())) << c->name() << " -> " << g->title();
    }
}

TEST(ToolStrip, ARectangleButtonCreatesRectangles) {
    const kit::Class* rect = ToolBar::classForImageName("Rectangle");
    ASSERT_NE(rect, nullptr);
    kit::Ref<kit::Object> made = rect->create();
    EXPECT_NE(kit::cast<Graphic>(made), nullptr);
}

TEST(ToolStrip, WithoutPlugInsTheStripKeepsItsButtons) {
    ToolBar strip;
    EXPECT_EQ(strip.tools()->numberOfRows(), 1);
    // The number of columns is taken from the built-in list, so adding a tool there needs no edit
    // here.
    EXPECT_EQ(strip.tools()->numberOfColumns(), static_cast<int>(ToolBar::builtInTools().size()));
    EXPECT_GT(ToolBar::height(), 0.0f);
}

// Copies a built test bundle into the folder as "<Name>.bundle/<Name>.so".
void install(const fs::path& tools, const std::string& name, const std::string& folder) {
    // The folder name is separate from the library name, so a working library can be put in a
    // folder that the loader must ignore.
    fs::create_directories(tools / folder);
    fs::copy_file(fs::path(PELLUM_BINARY_DIR) / "tests" / "bundles" / (name + ".so"), tools / folder / (name + ".so"),
                  fs::copy_options::overwrite_existing);
}

TEST(ToolPlugIns, ABundleAddsAButtonAndAWrongVersionIsSkipped) {
    // In this style the child process starts the test program afresh and runs this test again from
    // the top, so it has loaded no plug-ins yet. The setup before the exit check therefore runs in
    // the child as well, where the process id gives a folder of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::path tools = fs::temp_directory_path() / ("pellum-tools-" + std::to_string(::getpid()));
    fs::remove_all(tools);
    install(tools, "TestTool", "TestTool.bundle");
    install(tools, "OldTool", "OldTool.bundle");
    install(tools, "TestTool", "Odd.Bundle");         // other letter case: not a bundle
    install(tools, "TestTool", "TestTool.bundle.bak");  // a further extension: not a bundle
    // Of the four folders only the first gives a class; the second is logged and skipped. The
    // child exits with 0 only if the strip has exactly one extra column, and the log line is
    // matched in its error output.
    EXPECT_EXIT(
        {
            ToolManager::setToolsFolderForTesting(tools.string());
            ToolBar strip;
            const auto& classes = ToolManager::sharedInstance().classList();
            int builtIn = static_cast<int>(ToolBar::builtInTools().size());
            ToolMatrix* m = strip.tools();
            const kit::Class* chosen = nullptr;
            strip.setCurrentGraphicHandler([&](const kit::Class* c) { chosen = c; });
            bool ok = classes.size() == 1 && classes[0]->name() == "TestTool" && m->numberOfRows() == 1 &&
                      m->numberOfColumns() == builtIn + 1 && m->imageNameAt(0, builtIn) == "TestTool";
            if (ok) {
                // Columns count from 0, so the index equal to the number of built-in tools is the
                // first one after them, the plug-in's.
                m->performClickAt(0, builtIn);
                kit::Ref<kit::Object> made = chosen ? chosen->create() : nullptr;
                ok = chosen && chosen->name() == "TestTool" && kit::cast<Graphic>(made) != nullptr;
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "skipping tool OldTool.bundle");
    fs::remove_all(tools);
}

// Bundles that cannot be used: each is skipped with one log line, and the classes a
// skipped bundle registered while it loaded are not reachable (nor dangling).
TEST(ToolPlugIns, SkippedBundlesLeaveNoClassesAndEachLogsOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::path tools = fs::temp_directory_path() / ("pellum-skipped-tools-" + std::to_string(::getpid()));
    fs::remove_all(tools);
    // Each of the four bundles fails in its own way: a library without a registration function,
    // one of the wrong version, a folder without a library, and a file that is no library at all.
    install(tools, "NoExportTool", "NoExportTool.bundle");
    install(tools, "OldTool", "OldTool.bundle");
    fs::create_directories(tools / "Empty.bundle");
    fs::create_directories(tools / "Broken.bundle");
    { std::ofstream(tools / "Broken.bundle" / "Broken.so") << "not a shared object"; }
    // Four line ends mean one log line for each bundle. Reading the name of every registered class
    // would touch any entry whose library is gone. The captured log is written out again at the
    // end, since the pattern is matched against the child's real error output.
    EXPECT_EXIT(
        {
            ToolManager::setToolsFolderForTesting(tools.string());
            ::testing::internal::CaptureStderr();
            ToolBar strip;
            const std::string log = ::testing::internal::GetCapturedStderr();
            bool ok = ToolManager::sharedInstance().classList().empty() && !kit::Class::named("NoExportTool") &&
                      !kit::Class::named("OldTool");
            for (kit::Class* c : kit::Class::allClasses()) ok = ok && !c->name().empty();
            int lines = 0;
            for (char ch : log) lines += ch == '\n';
            ok = ok && lines == 4;
            for (const char* name : {"NoExportTool", "OldTool", "Empty", "Broken"})
                ok = ok && log.find(std::string("skipping tool ") + name + ".bundle: ") != std::string::npos;
            std::fputs(log.c_str(), stderr);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "skipping tool NoExportTool.bundle: no registration function");
    fs::remove_all(tools);
}

// A document holding a plug-in's graphic opens before any tool strip has loaded the
// plug-ins, as when the program starts with it. Written and read in processes of their
// own, so the class comes only from the Tools folder.
TEST(ToolPlugIns, ADocumentWithAPlugInGraphicOpensBeforeAnyToolStrip) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each child runs this test again under its own process id, so a path built from the id would
    // differ between them. The first process stores the path in the environment; the children
    // inherit it and skip this step, so the writer and the reader use the same folder.
    if (!getenv("PELLUM_TOOL_DOCUMENT"))
        setenv("PELLUM_TOOL_DOCUMENT", (fs::temp_directory_path() / ("pellum-tool-doc-" + std::to_string(::getpid()))).c_str(), 1);
    const fs::path where = getenv("PELLUM_TOOL_DOCUMENT");
    const fs::path tools = where / "Tools", document = where / "Tool.pellum";
    // The writing process. Exit code 2 means the plug-in did not load, and 1 that saving failed.
    // The old folder is removed inside the child, so the reader cannot find a document left by an
    // earlier run.
    EXPECT_EXIT(
        {
            fs::remove_all(where);
            install(tools, "TestTool", "TestTool.bundle");
            ToolManager::setToolsFolderForTesting(tools.string());
            const auto& classes = ToolManager::sharedInstance().classList();
            if (classes.size() != 1) std::exit(2);
            kit::Ref<kit::Object> made = classes[0]->create();
            auto* g = kit::cast<Graphic>(made);
            g->init();
            g->setBounds({10, 10, 40, 40});
            DocumentContents doc;
            doc.printInfo = kit::make<PrintInfoArchive>();
            auto page = kit::make<GraphicView>(kit::Rect(0, 0, 612, 792));
            page->mutableGlist().push_back(kit::Ref<Graphic>(g));
            doc.pages.push_back(page);
            std::exit(saveDocumentPackage(document.string(), doc, false).ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The reading process. It makes no tool strip, so reading the document has to bring in the
    // plug-ins. Exit code 2 means the class was known beforehand, which would make the test
    // worthless; 1 means the read failed, and 3 that the page or its graphic is wrong.
    EXPECT_EXIT(
        {
            if (kit::Class::named("TestTool")) std::exit(2);
            ToolManager::setToolsFolderForTesting(tools.string());
            DocumentContents back;
            FileResult r = readDocumentFile(document.string(), back);
            if (!r.ok) {
                // An exit code cannot carry the reason, so the error text goes to the error
                // output, which the test framework shows when the check fails.
                std::fprintf(stderr, "%s\n", r.error.c_str());
                std::exit(1);
            }
            std::exit(back.pages.size() == 1 && back.pages[0]->glist().size() == 1 &&
                              back.pages[0]->glist()[0]->className() == "TestTool"
                          ? 0
                          : 3);
        },
        ::testing::ExitedWithCode(0), "");
    // Removed only now, because the second process reads what the first one wrote.
    fs::remove_all(where);
}

}  // namespace
}  // namespace pellum
