// The pattern editor and its canvas: names made usable, steps, the tile box dragged by
// its edges, pictures refused, and a tile drawn, previewed and saved into the library.
#include <gtest/gtest.h>

#include <map>

#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include "canvas/PasteboardTypes.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/Rectangle.h"
#include "panels/Info.h"
#include "panels/MakePattern.h"
#include "panels/PatternPalette.h"
#include "panels/PatternView.h"
#include "panels/ShowPatternView.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Dragging.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {

TEST(PatternEditorNames, NamesAreMadeUsable) {
    // A first character that is not a letter becomes an underscore, as do spaces, tabs, hyphens
    // and slashes later on; a dot is kept except in first place. So "9 lives here" starts with two
    // underscores, one for the digit and one for the space. An empty entry gets a fixed name.
    struct Case {
        const char* typed;
        const char* name;
    } const cases[] = {
        {"9 lives here", "__lives_here"}, {"", "Unnamed_Pattern"}, {"a.b-c/d", "a.b_c_d"},
        {"Waves2", "Waves2"},             {".hidden", "_hidden"},   {"tab\there", "tab_here"},
    };
    for (const Case& k : cases) {
        const std::string name = MakePattern::cleanName(k.typed);
        EXPECT_EQ(name, k.name) << k.typed;
        EXPECT_TRUE(Pattern::isUsableName(name)) << k.typed;
    }
    // Halves go up, 24.5 to 25, and -0.6 becomes -1, which cutting off the fraction would not
    // give.
    struct Step {
        double value;
        int step;
    } const steps[] = {{23.6, 24}, {24.4, 24}, {24.5, 25}, {-0.6, -1}, {0, 0}};
    for (const Step& s : steps) EXPECT_EQ(MakePattern::roundedStep(s.value), s.step) << s.value;
}

// An edge dragged past the opposite one flips the box; without "Extra_Precise" the box
// takes whole-point edges around it.
TEST(PatternEditorCanvas, TileBoxEdges) {
    // The box runs from 10 to 30 in both directions; the results below follow from that.
    const kit::Rect box{10, 10, 20, 20};
    // One bit per edge, so a corner is two edges joined with |.
    enum { left = 1, right = 2, bottom = 4, top = 8 };
    struct Case {
        const char* what;
        int edges;
        // Just the coordinate that belongs to a dragged edge counts: for the right edge the 0
        // given as y has no effect.
        kit::Point p;
        bool precise;
        kit::Rect result;
    } const cases[] = {
        {"right edge inward", right, {25, 0}, true, {10, 10, 15, 20}},
        {"right edge past the left", right, {4, 0}, true, {4, 10, 6, 20}},
        {"left edge past the right", left, {36, 0}, true, {30, 10, 6, 20}},
        {"top edge below the bottom", top, {0, 6}, true, {10, 6, 20, 4}},
        {"corner", left | bottom, {5, 5}, true, {5, 5, 25, 25}},
        {"fractions rounded outward", right, {20.6f, 0}, false, {10, 10, 11, 20}},
    };
    // Dragging the right edge to 4 leaves the left edge at 10 as the new right one, so the box
    // runs from 4 to 10 with width 6. Without precision, a right edge at 20.6 goes out to 21,
    // which gives width 11.
    for (const Case& k : cases)
        EXPECT_EQ(PatternView::draggedBox(box, k.edges, k.p, k.precise), k.result) << k.what;
    // The edge is dragged to where it already is, and the box still changes: 10.3 to 20.6 becomes
    // 10 to 21. The right edge, which is not held, is rounded as well.
    EXPECT_EQ(PatternView::draggedBox({10.3f, 10, 10.3f, 5}, left, {10.3f, 0}, false), kit::Rect(10, 10, 11, 5));

    // At zoom 4 an edge is hit within half a point.
    PatternView view(kit::Rect(0, 0, 120, 120));
    view.setZoom(4);
    view.updateBBox(box);
    // The left edge is at 10, so 10.5 is just near enough and 10.6 is not. A point near two edges
    // reports both, and the middle of the box reports none.
    EXPECT_EQ(view.edgesHitAt({10.5f, 20}), left);
    EXPECT_EQ(view.edgesHitAt({30, 29.5f}), right | top);
    EXPECT_EQ(view.edgesHitAt({10.6f, 20}), 0);
    EXPECT_EQ(view.edgesHitAt({20, 20}), 0);
}

// Drops on the editor's canvas: a pattern, or the first pattern file that reads, is shown
// for editing; damaged data and other files are refused.
TEST(PatternEditorCanvas, DroppedPatternsAreShownForEditing) {
    PatternView view(kit::Rect(0, 0, 120, 120));
    std::vector<std::string> shown;
    // The view passes a dropped pattern to this callback. Names are recorded here, not pointers,
    // so the checks do not depend on how long the pattern lives.
    view.editPattern = [&](Pattern* p) { shown.push_back(p->patternName()); };
    kit::Pasteboard* pb = kit::Pasteboard::named("pattern editor drop test");
    float box[4] = {0, 0, 8, 8};
    auto p = kit::make<Pattern>();
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics("Dropped", box, 1, 8, 8, kit::Array::array());
    ASSERT_TRUE(Pattern::writePatternToPasteboard(p.get(), *pb));
    // The drop refers to the pasteboard and does not hold its contents, so the same drop serves
    // again after new data is set below.
    kit::DraggingInfo drop(pb, {10, 10}, kit::DragOperationCopy, 0);
    EXPECT_EQ(view.draggingEntered(drop), kit::DragOperationCopy);
    EXPECT_TRUE(view.performDragOperation(drop));
    EXPECT_EQ(shown, std::vector<std::string>{"Dropped"});

    // The type is the right one but the bytes are no valid pattern, so the refusal has to come
    // from reading the data and not from its type.
    pb->setForeignData({{NEW_PATTERN_DRAG_PBTYPE, kit::Bytes{'P', 'L', 'A', 0, 7}}});
    EXPECT_FALSE(view.performDragOperation(drop));

    QDir scratch(QString::fromLocal8Bit(std::getenv("TEST_TMPDIR")));
    const std::string file = scratch.filePath("Second.pattern").toStdString();
    auto second = kit::make<Pattern>();
    second->initPatternNameBboxTilingTypeXStepYStepAndGraphics("Second", box, 1, 8, 8, kit::Array::array());
    ASSERT_TRUE(Pattern::writePatternToFile(second.get(), file));
    // The list has one file URL per line, ended by CR and LF. The picture comes first and is never
    // written to disk, so the view must pass over it to reach the pattern, which does exist.
    const std::string list = "file://" + scratch.filePath("picture.png").toStdString() + "\r\nfile://" + file + "\r\n";
    pb->setForeignData({{kit::FilenamesPboardType, kit::Bytes(list.begin(), list.end())}});
    EXPECT_EQ(view.draggingEntered(drop), kit::DragOperationCopy);
    EXPECT_TRUE(view.performDragOperation(drop));
    EXPECT_EQ(shown.back(), "Second");
    const std::string none = "file://" + scratch.filePath("picture.png").toStdString() + "\r\n";
    pb->setForeignData({{kit::FilenamesPboardType, kit::Bytes(none.begin(), none.end())}});
    // With no pattern file in the list, the drag is refused as soon as it enters.
    EXPECT_EQ(view.draggingEntered(drop), kit::DragOperationNone);
}

TEST(PatternEditorCanvas, PicturesAreRefused) {
    std::vector<kit::AlertRequest> alerts;
    // The hook answers in place of a dialog, with the default button, and records each request for
    // the checks.
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        alerts.push_back(r);
        return int(kit::AlertDefaultReturn);
    });
    PatternView view(kit::Rect(0, 0, 120, 120));
    auto box = kit::make<Rectangle>();
    box->init();
    auto picture = kit::make<Image>();
    picture->init();
    auto inner = kit::make<Group>();
    inner->initListBounds({picture}, {0, 0, 10, 10});
    auto outer = kit::make<Group>();
    // The picture lies two groups deep, behind a harmless rectangle, so the search must go down
    // through nested groups and not stop at the first member.
    outer->initListBounds({box, inner}, {0, 0, 10, 10});
    EXPECT_TRUE(view.allowPasteOf(box.get()));
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(view.allowPasteOf(picture.get()));
    EXPECT_FALSE(view.allowPasteOf(outer.get()));
    // An assertion that ends the test, because the next line reads the second alert by its index.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].title, "Paste Image");

    // Pictures of other programs are refused as well, pasted or offered by a service;
    // text still pastes.
    const kit::Bytes tiff = kit::readFile(PELLUM_SOURCE_DIR "/../shared/corpus/tiff/rgb8-lzw.tif");
    const kit::Bytes hello{'h', 'i'};
    struct Paste {
        const char* what;
        std::map<std::string, kit::Bytes> data;
        bool service;
        // The number of graphics expected on the canvas, which also settles the alerts: nothing
        // placed means exactly one alert, and one graphic placed means none. A picture rules out
        // the text that comes with it, and damaged own data over a TIFF still leads to a single
        // alert.
        std::size_t placed;
    } const pastes[] = {
        {"a TIFF", {{kit::TIFFPboardType, tiff}}, false, 0},
        {"a TIFF through a service", {{kit::TIFFPboardType, tiff}}, true, 0},
        {"a PNG with its text", {{"image/png", tiff}, {kit::StringPboardType, hello}}, false, 0},
        {"damaged own data over a TIFF", {{VellixPBType, hello}, {kit::TIFFPboardType, tiff}}, false, 0},
        {"text", {{kit::StringPboardType, hello}}, false, 1},
    };
    kit::Pasteboard* pb = kit::Pasteboard::named("pattern editor paste test");
    for (const Paste& k : pastes) {
        // Alerts and canvas start fresh for each row, so both counts belong to that row alone.
        alerts.clear();
        PatternView canvas(kit::Rect(0, 0, 120, 120));
        pb->setForeignData(k.data);
        if (k.service) canvas.readSelectionFromPasteboard(pb);
        else canvas.pasteFromPasteboard(pb);
        EXPECT_EQ(canvas.glist().size(), k.placed) << k.what;
        ASSERT_EQ(alerts.size(), k.placed ? 0u : 1u) << k.what;
        if (!k.placed) EXPECT_EQ(alerts[0].title, "Paste Image") << k.what;
    }
    // The hook refers to the local list of alerts and must be gone before that list is.
    kit::setAlertHook(nullptr);
}

// A graphic drawn in the editor is the tile, placed relative to the box; the preview is
// rebuilt at each change, Save puts a copy into the library, and the window never shows
// unsaved changes.
TEST(PatternEditor, DrawnTileIsPreviewedAndSaved) {
    std::vector<kit::AlertRequest> alerts;
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        alerts.push_back(r);
        return int(kit::AlertDefaultReturn);
    });
    MakePattern* editor = MakePattern::new_();
    ASSERT_TRUE(editor);
    // There is one editor, and later calls return the same object. Its state outlives a test,
    // which is why newPattern comes before the checks.
    EXPECT_EQ(MakePattern::new_(), editor);
    editor->newPattern();
    // The process number keeps the name apart from patterns saved by other runs in the same
    // library.
    const std::string name = "EditorTile" + std::to_string(QCoreApplication::applicationPid());
    editor->nameField()->setText(QString::fromStdString(name));
    const kit::Rect box = editor->patternView()->bboxRect();
    auto dot = kit::make<Rectangle>();
    dot->init();
    // The offset from the box's corner is what must appear as the tile's position: 2 and 3 here
    // give an origin of (2, 3), wherever the box lies on the canvas.
    dot->setBounds({box.origin.x + 2, box.origin.y + 3, 6, 6});
    editor->canvas()->insertCreatedGraphic(dot.get());
    Pattern* shown = editor->showView()->pattern();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->patternName(), name);
    // The preview's pattern has XUID 1, while the copy that savePattern puts into the library has
    // 0.
    EXPECT_EQ(shown->XUID(), 1);
    ASSERT_EQ(shown->graphics()->count(), 1u);
    const kit::Rect tile = kit::cast<Graphic>(shown->graphics()->objectAt(0))->bounds();
    EXPECT_EQ(tile.origin, kit::Point(2, 3));
    EXPECT_FALSE(editor->isDocumentEdited());

    // Steps are whole; a tiling type holds until the next edit.
    editor->xOffsetSlider()->setValue(12.4);
    EXPECT_EQ(editor->showView()->pattern()->xStep(), 12);
    editor->changeTilingType(3);
    EXPECT_EQ(editor->showView()->pattern()->tilingType(), 3);
    // ok() counts as such an edit: it rebuilds the preview, and the tiling type goes from 3 back
    // to 1.
    editor->ok();
    EXPECT_EQ(editor->showView()->pattern()->tilingType(), 1);

    editor->savePattern();
    Pattern* stored = Pattern::patternForName(name);
    ASSERT_TRUE(stored);
    // The library must hold an object of its own, so that later edits in the preview do not reach
    // the saved pattern.
    EXPECT_NE(stored, editor->showView()->pattern());
    EXPECT_EQ(stored->XUID(), 0);
    EXPECT_EQ(stored->graphics()->count(), 1u);
    int row = 0, column = 0;
    EXPECT_TRUE(PatternPalette::new_()->cellOfPatternNamed(name, row, column));

    // Delete asks, removes it and starts a new pattern.
    alerts.clear();
    editor->deletePattern();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Delete Pattern");
    EXPECT_FALSE(Pattern::patternExists(name));
    EXPECT_NE(editor->nameField()->text().toStdString(), name);
    EXPECT_TRUE(editor->canvas()->glist().empty());
    editor->window()->orderOut();
    kit::setAlertHook(nullptr);
}

// The next unique name skips personal files and library names.
TEST(PatternEditorNames, NextUniqueName) {
    // Repeats the fallback for an empty login name, so the expected prefix is known in that case
    // too.
    const std::string login = Info::loginName().empty() ? std::string("pattern") : Info::loginName();
    const std::string dir = Pattern::getPatternDir();
    ASSERT_FALSE(dir.empty());
    const std::string first = MakePattern::uniquePatternName();
    // Asking for a name does not reserve it; the file does. One byte that is no pattern is enough,
    // since the name is taken by the file being there.
    kit::writeFileAtomically(dir + "/" + first + ".pattern", kit::Bytes{'x'});
    const std::string second = MakePattern::uniquePatternName();
    EXPECT_NE(second, first);
    // rfind with position 0 tests the start of the string: the name begins with the cleaned login
    // name and an underscore.
    EXPECT_EQ(second.rfind(MakePattern::cleanName(login) + "_", 0), 0u);
    // Removed again so that the personal directory does not keep a file that cannot be read as a
    // pattern.
    kit::removePath(dir + "/" + first + ".pattern");
}

}  // namespace pellum
