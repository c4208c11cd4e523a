// The PostScript code windows and their output view: code run by Ghostscript into the
// view with the time or the error in the title, the limits and Stop, the dragged box and
// the EPS header, names, saving and the questions that keep code from being lost.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "MenuBarWindow.h"
#include "app/AppTamberDesign.h"
#include "app/MainMenu.h"
#include "app/YapControl.h"
#include "app/YapDocument.h"
#include "app/YapOutput.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/PageLayout.h"
#include "platform/appkit/PrintOperation.h"
#include "panels/TextFinder.h"
#include "platform/appkit/Beep.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/Task.h"

namespace pellum {
namespace {

// Fixture for the code windows. The control is a shared instance that outlives each test, so
// whatever a test changes in it or in the hooks has to be put back. Alerts never wait for a user:
// they are recorded in alerts and answered with the current value of answer.
struct CodeWindows : testing_support::MenuBarWindow {
    void SetUp() override {
        MenuBarWindow::SetUp();
        YapDocument::resetCounters();
        control = YapControl::sharedInstance();
        folder = std::string(getenv("TEST_TMPDIR"));
        gridWas = TBGetDefaultBoolValue("GridShownInUserPS");
        // The hook reads answer when the alert comes up, so a test sets it just before the call
        // that asks. It holds a pointer to this fixture and must be removed in TearDown.
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return answer;
        });
    }
    void TearDown() override {
        // Walks a copy of the list, so that closing a window may shorten the control's own list
        // without upsetting the loop.
        for (const auto& w : std::vector<kit::Ref<YapDocument>>(control->codeWindows())) w->closeNow();
        kit::setAlertHook({});
        kit::setFilePanelHook({});
        kit::PrintOperation::printPanelHookForTesting() = nullptr;
        kit::PageLayout::modalHookForTesting() = nullptr;
        TBWriteDefaultBoolValue("GridShownInUserPS", gridWas);  // the tests switch it
        MenuBarWindow::TearDown();
    }
    bool gridWas = true;
    YapOutput* output() const { return control->outputView(); }
    // The colour of the output at a point of the view (origin lower left).
    QColor at(int x, int y) const { return output()->cacheWindow().pixelColor(x, int(output()->frameSize().height) - 1 - y); }
    bool run(const std::string& code) { return output()->executePostScriptData(code); }
    std::string title() const { return control->outputWindow()->title(); }

    YapControl* control = nullptr;
    std::string folder;
    std::vector<kit::AlertRequest> alerts;
    int answer = kit::AlertDefaultReturn;
};

bool haveGhostscript() { return !kit::Task::findProgram("gs").empty(); }

// The item of a menu of the window's own menu bar, validated as the user opens it.
QAction* windowItem(kit::Window* window, const QString& menu, const QString& title) {
    // Gives null when the bar, the menu or the item is missing. Callers that trigger the result
    // directly rely on the item being there.
    auto* bar = window->widget()->findChild<QMenuBar*>();
    if (!bar) return nullptr;
    for (QAction* a : bar->actions())
        if (QString(a->text()).remove(QLatin1Char('&')) == menu && a->menu()) {
            // Menus refresh their items when they are about to show. Without this signal
            // isEnabled() could tell the state of an earlier moment.
            emit a->menu()->aboutToShow();
            for (QAction* i : a->menu()->actions())
                if (i->text().section('\t', 0, 0) == title) return i;
        }
    return nullptr;
}

// Prints through the window's Print... item into a PDF and gives the first sheet at 72 dpi.
QImage printedSheet(kit::Window* window, const std::string& pdf) {
    // Takes the place of the print panel: it sends the job to a PDF file, and true stands for the
    // user's OK. The path is captured by value because the hook stays installed after this
    // function returns, until TearDown clears it.
    kit::PrintOperation::printPanelHookForTesting() = [pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    QAction* print = windowItem(window, "File", "Print...");
    if (!print || !print->isEnabled()) return {};
    print->trigger();
    const QString png = QString::fromStdString(pdf + ".png");
    QProcess gs;
    gs.start("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dFirstPage=1", "-dLastPage=1", "-sDEVICE=png16m",
                    "-r72", "-o", png, QString::fromStdString(pdf)});
    // A missing or disabled menu item, a Ghostscript timeout and an unreadable PNG all give a null
    // image, so callers check isNull() before measuring anything.
    if (!gs.waitForFinished(30000)) return {};
    return QImage(png);
}

// The box of the pixels that are not white (image coordinates, top down).
QRect inkOf(const QImage& image) {
    // Starts as a null rectangle, which a union ignores, so the first dark pixel becomes the box;
    // a blank sheet leaves it null. Pure red has a lightness of about 127 and counts as ink, while
    // pale edge pixels of 200 and more do not.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 200) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(CodeWindows, CodeRunsIntoTheViewWithTheTimeOrTheErrorInTheTitle) {
    if (!haveGhostscript()) GTEST_SKIP() << "no gs";
    // Without the grid, what the code leaves unpainted is plain white, as the second colour check
    // expects.
    TBWriteDefaultBoolValue("GridShownInUserPS", false);
    ASSERT_TRUE(run("1 0 0 setrgbcolor 0 0 100 100 rectfill showpage")) << title();
    EXPECT_EQ(at(50, 50), QColor(255, 0, 0));
    EXPECT_EQ(at(150, 150), QColor(255, 255, 255));
    EXPECT_EQ(title().rfind("Postscript Output (Execution Time ", 0), 0u) << title();
    EXPECT_NE(title().find(" ms)"), std::string::npos);

    // The page size is known to the code; an error is told and the next run works again.
    EXPECT_FALSE(run("0 0 1 setrgbcolor 0 0 yapwidth yapheight rectfill nosuchname"));
    EXPECT_NE(title().find("undefined"), std::string::npos) << title();
    EXPECT_NE(title().find("nosuchname"), std::string::npos) << title();
    EXPECT_EQ(at(50, 50), QColor(255, 255, 255));  // erased before the run
    ASSERT_TRUE(run("0 0 1 setrgbcolor 0 0 yapwidth yapheight rectfill"));
    // Close to the upper right corner of a 612 by 792 page, so blue here shows that yapwidth and
    // yapheight cover the page and not just a part of it.
    EXPECT_EQ(at(600, 780), QColor(0, 0, 255));

    // The grid: grey lines every 72 points under the code's picture.
    TBWriteDefaultBoolValue("GridShownInUserPS", true);
    // Code that is only a comment draws nothing, so what shows in the view is the grid alone.
    ASSERT_TRUE(run("% nothing"));
    // x = 72 lies on a vertical grid line, and y = 300 lies between the horizontal ones at 288 and
    // 360. The point (100, 300) further down is between lines both ways and must stay white.
    EXPECT_LT(at(72, 300).red(), 250);
    EXPECT_GT(at(72, 300).red(), 150);
    EXPECT_EQ(at(100, 300), QColor(255, 255, 255));
}

TEST_F(CodeWindows, CodeCannotWriteFilesHangTheProgramOrOutliveStop) {
    if (!haveGhostscript()) GTEST_SKIP() << "no gs";
    const std::string victim = folder + "/written-by-code";
    // A file left by an earlier run would make the exists() check fail for the wrong reason.
    std::remove(victim.c_str());
    EXPECT_FALSE(run("(" + victim + ") (w) file (x) writestring"));
    EXPECT_FALSE(std::filesystem::exists(victim));
    EXPECT_NE(title().find("invalidfileaccess"), std::string::npos) << title();

    // An endless loop ends at the limit while the program goes on answering.
    TBWriteDefaultIntValue("NSNetTimeout", 1);
    int ticks = 0;
    QTimer timer;
    // The timer can only fire if run() handles events while it waits for Ghostscript. At 100 ms a
    // tick, a one second run has room for about ten, and five are asked for to allow for a slow
    // machine.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 1) EXPECT_EQ(title(), "BUSY");
    });
    timer.start(100);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(run("{} loop"));
    EXPECT_GE(ticks, 5);
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_NE(title().find("ran longer than 1 seconds"), std::string::npos) << title();

    // Stop kills the run at once.
    TBWriteDefaultIntValue("NSNetTimeout", 0);
    // A limit of 0 does not mean unlimited but falls back to 60 seconds. The next loop would run
    // that long, so an end within 5 seconds can only come from stop().
    EXPECT_EQ(YapOutput::timeLimitSeconds(), 60);
    // Queued before the run, because run() does not return until the code has ended. The shot
    // fires from the events handled during the wait.
    QTimer::singleShot(300, [this] { output()->stop(); });
    clock.restart();
    EXPECT_FALSE(run("{} loop"));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(title(), "Stopped");
    EXPECT_TRUE(run("% works again"));
}

TEST(CodeRegion, ADragGivesAPositiveRectangleFromItsLowerLeft) {
    // The row labels read with q as the start of the drag and p as its end. Whatever the
    // direction, the origin is the smaller x and y and the size is the distance between the
    // points, so 110 and 10 give x = 10 and width 100.
    struct Row {
        kit::Point p, q;
        kit::Rect expected;
    };
    const Row rows[] = {
        {{110, 70}, {10, 20}, {10, 20, 100, 50}},   // left to right, upwards
        {{10, 20}, {110, 70}, {10, 20, 100, 50}},   // right to left, downwards
        {{10, 70}, {110, 20}, {10, 20, 100, 50}},   // right to left, upwards
        {{40, 40}, {40, 40}, {40, 40, 0, 0}},       // a click without moving
    };
    for (const Row& r : rows) EXPECT_EQ(YapOutput::getRegion(r.p, r.q), r.expected);
}

TEST(CodeHeader, TheCheckLooksAtTheCharactersAfterTheFirst) {
    using H = YapDocument::HeaderCheck;
    // Ten characters are the least that can be judged: "%!PS-Adob" has nine and is too short,
    // "%!PS-Adobe" has ten and conforms. The first character is not compared, which is why the row
    // beginning with "x" conforms as well.
    const std::pair<const char*, H> rows[] = {
        {"", H::TooShort},
        {"%!PS-Adob", H::TooShort},
        {"%!PS-Adobe", H::Conforming},
        {"%!PS-Adobe-3.0 EPSF-3.0\n0 0 moveto", H::Conforming},
        {"x!PS-Adobe-2.0", H::Conforming},
        {"%!PS\n0 0 moveto", H::NotConforming},
        {"0 0 100 100 rectfill", H::NotConforming},
    };
    for (const auto& [code, expected] : rows) EXPECT_EQ(YapDocument::checkHeader(code), expected) << code;
}

TEST_F(CodeWindows, WindowsAreNamedInTurnAndTheHeaderTakesTheDraggedBox) {
    QAction* item = action(open("Tools"), "PostScript Code...");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    ASSERT_EQ(control->codeWindows().size(), 1u);
    YapDocument* first = control->codeWindows()[0].get();
    YapDocument* second = control->newWindow();
    EXPECT_EQ(first->window()->title(), "PS untitled 1");
    EXPECT_EQ(second->window()->title(), "PS untitled 2");
    EXPECT_TRUE(control->outputWindow()->isVisible());

    // The header's box has whole numbers. The lower left 10.7, 20.2 becomes 10 20. The upper right
    // is added up before its fraction goes: 10.7 + 100.5 = 111.2 gives 111 and 20.2 + 50.9 = 71.1
    // gives 71, where cutting origin and size separately would give 110 and 70.
    output()->setCopyRect({10.7f, 20.2f, 100.5f, 50.9f});
    first->setText("0 0 moveto");
    first->emitHeader();
    const std::string t = first->text();
    // The creation date differs from run to run, so the text is compared up to it here and from
    // the bounding box on below.
    EXPECT_EQ(t.rfind("%!PS-Adobe-2.0 EPSF-2.0\n%%Title: PS untitled 1\n%%Creator: Pellum\n%%CreationDate: ", 0), 0u);
    EXPECT_NE(t.find("\n%%BoundingBox: 10 20 111 71\n%%EndComments\n%%EndProlog\n\n0 0 moveto"), std::string::npos) << t;
    EXPECT_EQ(YapDocument::checkHeader(t), YapDocument::HeaderCheck::Conforming);

    // Not conforming: OK refuses, Try Anyway passes, Insert Header inserts one.
    second->setText("0 0 100 100 rectfill");
    answer = kit::AlertDefaultReturn;
    EXPECT_FALSE(second->hasHeader());
    answer = kit::AlertAlternateReturn;
    EXPECT_TRUE(second->hasHeader());
    answer = kit::AlertOtherReturn;
    EXPECT_TRUE(second->hasHeader());
    EXPECT_EQ(YapDocument::checkHeader(second->text()), YapDocument::HeaderCheck::Conforming);
    // One alert for each of the three calls, the inserting one included.
    EXPECT_EQ(alerts.size(), 3u);
    second->setText("short");
    // Five characters are too few to judge, so the check refuses without asking and the alert
    // count stays at three.
    EXPECT_FALSE(second->hasHeader());
    EXPECT_EQ(alerts.size(), 3u);
}

TEST_F(CodeWindows, SaveAsksOnceAndEditedCodeIsNeverDroppedUnasked) {
    YapDocument* doc = control->createWindow();
    doc->setText("0 0 moveto");
    EXPECT_TRUE(doc->isEdited());
    int asked = 0;
    const std::string path = folder + "/code.ps";
    // Stands in for the save panel: the returned path is the user's choice, and asked counts how
    // often the panel was needed.
    kit::setFilePanelHook([&](const kit::FilePanelRequest&) {
        ++asked;
        return std::vector<std::string>{path};
    });
    ASSERT_TRUE(doc->savePS());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(doc->window()->title(), path);
    EXPECT_FALSE(doc->isEdited());
    doc->setText("1 1 moveto");
    // The document knows its file from the first save, so this one writes there without the panel,
    // and asked stays at 1.
    ASSERT_TRUE(doc->savePS());
    EXPECT_EQ(asked, 1);
    std::ifstream in(path);
    std::string saved((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(saved, "1 1 moveto");

    // Closing an edited window asks: Cancel keeps it, Don't Save closes it.
    doc->setText("edited");
    // In this alert the Other button is Cancel and the Alternate button is Don't Save. The same
    // answer is still in force for cleanUpWorld() below, which returns false when the review is
    // cancelled.
    answer = kit::AlertOtherReturn;
    EXPECT_FALSE(doc->window()->close());
    EXPECT_EQ(control->codeWindows().size(), 1u);
    EXPECT_EQ(alerts.back().defaultButton, "Save");
    // Quit reviews it: cancelled, the program stays.
    EXPECT_FALSE(app->cleanUpWorld());
    answer = kit::AlertAlternateReturn;
    EXPECT_TRUE(doc->window()->close());
    EXPECT_TRUE(control->codeWindows().empty());
}

TEST_F(CodeWindows, UnreadableFilesAndDropsLoseNothing) {
    YapDocument* doc = control->createWindow();
    doc->setText("kept code");
    const std::string name = doc->window()->title();
    // A failed load must change neither the text nor the title; both are compared after the two
    // attempts.
    EXPECT_FALSE(doc->loadTextFromFile(folder + "/missing.ps"));
    EXPECT_FALSE(doc->loadTextFromFile(folder));  // a folder
    EXPECT_EQ(doc->text(), "kept code");
    EXPECT_EQ(doc->window()->title(), name);
    // Opening through the control fails with an alert and a null result, and adds no empty window
    // to the list.
    EXPECT_EQ(control->appOpenFile(folder + "/missing.ps"), nullptr);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "Can't open file.");
    EXPECT_EQ(control->codeWindows().size(), 1u);

    // A file dropped on the edited window asks first; Cancel keeps the code.
    const std::string dropped = folder + "/dropped.ps";
    { std::ofstream(dropped, std::ios::binary) << "%!PS\n(caf\xe9) show\n"; }
    // Clears the alert of the failed opening, so that the count after the drop is the drop's own.
    alerts.clear();
    answer = kit::AlertOtherReturn;
    doc->dropFile(dropped);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(doc->text(), "kept code");
    answer = kit::AlertAlternateReturn;  // Don't Save
    doc->dropFile(dropped);
    EXPECT_EQ(doc->text(), "%!PS\n(caf\u00e9) show\n");  // not UTF-8: read as Latin-1
    EXPECT_EQ(doc->window()->title(), dropped);
    EXPECT_FALSE(doc->isEdited());

    // Pasted PostScript is Latin-1 too.
    kit::Pasteboard* pb = kit::Pasteboard::general();
    pb->declareTypesOwner({kit::PostScriptPboardType}, nullptr);
    pb->setDataForType(kit::Bytes{'(', 0xe9, ')'}, kit::PostScriptPboardType);
    // Empties the text first, so that what is compared is only what pasteIn() put there.
    doc->setText("");
    doc->pasteIn();
    EXPECT_EQ(doc->text(), "(\u00e9)");
}

TEST_F(CodeWindows, PrintingPutsCodeAndOutputInside24PointMargins) {
    if (!haveGhostscript()) GTEST_SKIP() << "no gs";
    YapDocument* doc = control->createWindow();
    // A line too long for the sheet is broken inside the right margin.
    doc->setText(std::string(120, 'M') + "\n0 0 moveto");
    // Printing a window also makes its print settings the application's shared ones; the checks on
    // sharedPrintInfo() below depend on which window was printed last.
    const QImage code = printedSheet(doc->window(), folder + "/code.pdf");
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(code.size(), QSize(612, 792));
    const QRect ink = inkOf(code);
    EXPECT_GE(ink.left(), 24);
    // The ink may begin up to 3 points right of the margin, because a glyph has some blank space
    // at its own left side.
    EXPECT_LE(ink.left(), 27);
    EXPECT_LE(ink.right(), 612 - 24);
    EXPECT_GE(ink.top(), 24);
    EXPECT_LE(ink.top(), 32);
    // The text has two lines, and the 120 letters do not fit into the 612 - 2 * 24 = 564 points
    // between the margins, so the first line is broken into two.
    EXPECT_GT(ink.height(), 26);  // three lines
    EXPECT_EQ(YapDocument::codePrintInfo()->bottomMargin, 24);
    EXPECT_EQ(app->sharedPrintInfo(), YapDocument::codePrintInfo());

    // The output: its picture inside the margins, its own settings at 24 points.
    TBWriteDefaultBoolValue("GridShownInUserPS", false);
    ASSERT_TRUE(run("1 0 0 setrgbcolor 0 0 100 100 rectfill"));
    control->outputWindow()->makeKeyAndOrderFront();
    const QImage out = printedSheet(control->outputWindow(), folder + "/output.pdf");
    ASSERT_FALSE(out.isNull());
    const QRect red = inkOf(out);
    EXPECT_NEAR(red.left(), 24, 1);
    // Rows are counted from 0 at the top, so 792 - 1 - bottom is the number of empty rows below
    // the ink.
    EXPECT_GE(792 - 1 - red.bottom(), 24);
    // The square is 100 points wide in the code. Only more than 80 is asked for on paper, so a
    // moderately reduced picture passes too.
    EXPECT_GT(red.width(), 80);
    const QColor middle = out.pixelColor(red.center());
    EXPECT_TRUE(middle.red() > 240 && middle.green() < 16 && middle.blue() < 16) << middle.name().toStdString();
    EXPECT_EQ(control->printInfo()->leftMargin, 24);
    EXPECT_EQ(app->sharedPrintInfo(), control->printInfo());
}

TEST_F(CodeWindows, FindCommandsOfTheMenuSearchTheCode) {
    YapDocument* doc = control->createWindow();
    doc->setText("abc foo def foo");
    doc->orderCodeWindowFront();
    TextFinder* finder = TextFinder::sharedInstance();
    QAction* find = windowItem(doc->window(), "Edit", "Find Panel...");
    ASSERT_TRUE(find && find->isEnabled());
    find->trigger();
    ASSERT_TRUE(finder->findPanel()->isVisible());
    finder->findTextField()->setText("foo");
    // Find Panel... left the finder's panel in front. The code window comes back to the front so
    // that the commands act on its text.
    doc->orderCodeWindowFront();
    auto selection = [doc] {
        const QTextCursor c = doc->textView()->textCursor();
        return std::pair(c.selectionStart(), c.selectionEnd());
    };
    // Character positions in "abc foo def foo": the first foo covers 4 to 7 and the second 12 to
    // 15, the end not included. The "def" selected later covers 8 to 11.
    const std::pair<int, int> first(4, 7), second(12, 15);
    windowItem(doc->window(), "Edit", "Find Next")->trigger();
    EXPECT_EQ(selection(), first);
    windowItem(doc->window(), "Edit", "Find Next")->trigger();
    EXPECT_EQ(selection(), second);
    windowItem(doc->window(), "Edit", "Find Previous")->trigger();
    EXPECT_EQ(selection(), first);

    // The selection becomes the search string; an empty one only beeps.
    QTextCursor c = doc->textView()->textCursor();
    c.setPosition(8);
    c.setPosition(11, QTextCursor::KeepAnchor);
    doc->textView()->setTextCursor(c);
    windowItem(doc->window(), "Edit", "Enter Selection")->trigger();
    EXPECT_EQ(finder->findString(), "def");
    c.clearSelection();
    doc->textView()->setTextCursor(c);
    // The beep count keeps running through the whole program, so only the difference is compared.
    const int beeps = kit::beepCount();
    windowItem(doc->window(), "Edit", "Enter Selection")->trigger();
    EXPECT_EQ(finder->findString(), "def");
    EXPECT_EQ(kit::beepCount(), beeps + 1);
}

// The code's origin is at the page's lower left: that is what the output window shows.
TEST_F(CodeWindows, TheOutputWindowShowsThePagesLowerLeft) {
    control->outputWindow()->orderFront();
    // Layout and scroll bar ranges are settled by events; before that the maximum may still be 0.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QScrollArea* scroll = nullptr;
    // The view's direct parent is the scroll area's viewport or a widget in between, so the search
    // climbs until it meets the scroll area.
    for (QWidget* w = output()->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea*>(w);
    ASSERT_TRUE(scroll);
    QScrollBar* up = scroll->verticalScrollBar();
    ASSERT_GT(up->maximum(), 0);  // the page is taller than the window
    // Scroll bars count from the top, so the largest vertical value shows the bottom of the page.
    EXPECT_EQ(up->value(), up->maximum());
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);
    // Scrolled away, a new page size shows the lower left again.
    up->setValue(0);
    control->setPageSizeFromPrintInfo();
    const kit::Size was = control->printInfo()->paperSize;
    // The page grows by 72 points, an inch, so the call that follows really changes the size. The
    // old size is put back at the end because the control is shared with the other tests.
    control->printInfo()->paperSize = kit::Size(was.width, was.height + 72);
    control->setPageSizeFromPrintInfo();
    EXPECT_EQ(up->value(), up->maximum());
    control->printInfo()->paperSize = was;
    control->setPageSizeFromPrintInfo();
}

TEST_F(CodeWindows, MenuBarsSitAboveTheButtonsAndPageLayoutSizesTheOutput) {
    YapDocument* doc = control->createWindow();
    // Each window's bar leaves its buttons in sight.
    for (auto [window, name] : {std::pair(doc->window(), "Run"), std::pair(control->outputWindow(), "")}) {
        // An empty name stands for the output window, whose button comes from the control instead
        // of a search by name.
        QPushButton* b = name[0] ? window->widget()->findChild<QPushButton*>(name) : control->stopButton();
        ASSERT_TRUE(b && window->menuBar());
        EXPECT_GE(b->mapTo(window->widget(), QPoint(0, 0)).y(), window->menuBarHeight()) << name;
    }
    control->outputWindow()->makeKeyAndOrderFront();
    int runs = 0;
    // Each time the dialog runs it switches to landscape, but only the first run is accepted. The
    // second clicks the button as well and then cancels, so an unchanged view shows that the
    // choice was dropped.
    kit::PageLayout::modalHookForTesting() = [&](kit::PageLayout& p) {
        ++runs;
        p.landscapeButton()->click();
        return int(runs == 1 ? kit::PageLayout::OK : kit::PageLayout::Cancel);
    };
    const kit::Size before = output()->frameSize();
    QAction* layout = windowItem(control->outputWindow(), "File", "Page Layout...");
    ASSERT_TRUE(layout && layout->isEnabled());
    layout->trigger();
    EXPECT_EQ(runs, 1);
    // Landscape swaps the sides: a page of 612 by 792 becomes 792 by 612.
    EXPECT_EQ(output()->frameSize().width, before.height);
    EXPECT_EQ(output()->frameSize().height, before.width);
    // Cancelled: the view stays.
    const kit::Size after = output()->frameSize();
    windowItem(control->outputWindow(), "File", "Page Layout...")->trigger();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(output()->frameSize().width, after.width);
    EXPECT_EQ(output()->frameSize().height, after.height);
    control->printInfo()->paperSize = before;
    control->setPageSizeFromPrintInfo();
}

}  // namespace
}  // namespace pellum
