// The preferences panel: pages chosen from the column of buttons, every row written
// through its control the moment it changes, with the bounds and effects of its key.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "MenuBarWindow.h"
#include "app/DefaultsTB.h"
#include "app/MainMenu.h"
#include "model/DefaultsAccess.h"
#include "model/Graphic.h"
#include "panels/SliderDualActing.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/ColorWell.h"
#include "platform/appkit/Panel.h"

namespace pellum {
namespace {

// Drives the preferences panel through its widgets and checks what lands in the stored defaults. A
// test shows the panel, picks a page by its button, acts on a control found by its outlet name and
// then reads the key back. A page's controls exist only after that page has first been shown, so
// choose() comes before the helpers that fetch a control. The panel object and the defaults are
// shared, so a value written by one step is what the next step finds.
struct Preferences : testing_support::MenuBarWindow {
    void SetUp() override {
        MenuBarWindow::SetUp();
        prefs = DefaultsTB::sharedInstance();
    }
    void TearDown() override {
        // The hook set by the transparent colours test captures that test's locals by reference.
        // They are gone once its body returns, so the hook is dropped before the base class tears
        // down.
        kit::setAlertHook({});
        MenuBarWindow::TearDown();
    }
    // The page chosen as the user does, from its button.
    void choose(int page) {
        // The page buttons are told apart by object name, so page 5 is looked up as "choice5".
        auto* b = prefs->preferencePanel()->widget()->findChild<QPushButton*>(QStringLiteral("choice%1").arg(page));
        // A failed ASSERT leaves this helper only. The calling test carries on with whatever page
        // was shown before.
        ASSERT_TRUE(b);
        b->click();
        ASSERT_EQ(prefs->shownPage(), page);
    }
    // An unknown outlet and a control of another class both end as null here, since the cast of a
    // null pointer is null. The failure is recorded with the outlet's name but does not stop the
    // test, so callers check the result before using it.
    template <class T>
    T* get(const char* outlet) {
        auto* w = dynamic_cast<T*>(prefs->control(outlet));
        EXPECT_TRUE(w) << outlet;
        return w;
    }
    void type(const char* outlet, const char* text) {
        QLineEdit* f = get<QLineEdit>(outlet);
        if (!f) return;
        f->setText(QString::fromLatin1(text));
        // Setting the text from code does not emit editingFinished, which Qt keeps for Return or
        // loss of focus, so the signal is sent by hand.
        emit f->editingFinished();
    }
    // Goes through the text field paired with the slider, not its knob, and ends with Return. The
    // input is therefore the number as shown in the field, which need not be the number stored.
    void slide(const char* outlet, const char* text) {
        auto* s = get<SliderDualActing>(outlet);
        if (!s) return;
        s->textPal()->setText(QString::fromLatin1(text));
        emit s->textPal()->returnPressed();
    }
    // A matrix is a box of radio buttons, each named after the outlet and its tag: compMatrix with
    // tag 6 is the button "compMatrix_6".
    void pick(const char* outlet, int tag) {
        QWidget* box = prefs->control(outlet);
        ASSERT_TRUE(box) << outlet;
        auto* b = box->findChild<QRadioButton*>(QStringLiteral("%1_%2").arg(QString::fromLatin1(outlet)).arg(tag));
        ASSERT_TRUE(b) << outlet << " " << tag;
        b->click();
    }
    DefaultsTB* prefs = nullptr;
};

TEST_F(Preferences, TheLastPageShownComesBackAndAChoiceIsKept) {
    // Has to be written before the menu item opens the panel, because the page to show is taken
    // from this key.
    TBWriteDefaultIntValue("LastLoadedPreferences", 3);
    QAction* item = action(open("Info"), "Preferences...");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    ASSERT_TRUE(prefs->preferencePanel());
    EXPECT_TRUE(prefs->preferencePanel()->isVisible());
    EXPECT_EQ(prefs->shownPage(), 3);
    EXPECT_TRUE(get<QCheckBox>("inspectorFollowsSwitch"));
    EXPECT_EQ(prefs->control("knobSizeField"), nullptr);  // a page is made when first shown
    choose(5);
    EXPECT_EQ(TBGetDefaultIntValue("LastLoadedPreferences"), 5);
    // The pages used in these tests run from 0 to 7, so 8 and -1 are the first numbers outside at
    // either end. Both must give null and not a page.
    EXPECT_EQ(prefs->contentViewForNumber(8), nullptr);
    EXPECT_EQ(prefs->contentViewForNumber(-1), nullptr);
}

TEST_F(Preferences, EverySwitchWritesItsKeyAndShowsIt) {
    struct Row {
        int page;
        const char* outlet;
        const char* key;
        // True where the box shows the opposite of its key. With DontActivate stored as false the
        // box is checked, because false != true; a click then unchecks it and stores true.
        bool negated;
    };
    const Row rows[] = {
        {0, "colorPanelSwitch", "StartWithColorPanel", false},  {0, "inspectorSwitch", "StartWithInspector", false},
        {0, "newDocSwitch", "StartWithDoc", false},             {0, "activateOnLaunchSwitch", "DontActivate", true},
        {0, "patternSwitch", "StartWithPatternPanel", false},   {0, "layerSwitch", "LoadLayersPanelOnLaunch", false},
        {0, "floatPanelsSwitch", "DontFloatPanels", true},      {1, "xPlatformSwitch", "CrossPlatformCompatibility", false},
        {1, "startWithRulersSwitch", "StartWithRulers", false}, {1, "showPageBorderSwitch", "DontDrawPageBorder", false},
        {1, "backUpSwitch", "SaveBackUpFile", false},           {1, "embedPellumInEPSSwitch", "EmbedPellumObjectsInEPS", false},
        {2, "lockDrawsMinimumSwitch", "LockDrawsMinimum", false}, {2, "showCenterMarksSwitch", "DrawCenterMarks", false},
        {2, "extraPreciseSwitch", "Extra_Precise", false},      {2, "dontUseCacheSwitch", "Dont_Cache_Graphics", false},
        {3, "inspectorFollowsSwitch", "InspectorFollowsDoc", false}, {3, "gridInPSSwitch", "GridShownInUserPS", false},
        {3, "blobSwitch", "BrushIsBlobby", false},              {3, "cycleSwitch", "BrushCycles", false},
        {3, "goingUpSwitch", "BrushStartsSmall", false},        {4, "printFileNameSwitch", "PrintFileNameAndDate", false},
        {4, "printBackgroundSwitch", "PrintBackground", false}, {4, "printZoomedSwitch", "PrintVisibleWhenZoomed", false},
        {5, "startWithOverSampleSwitch", "UseAntialias", false}, {5, "textWithOverSampleSwitch", "TextUseAntialias", false},
        {5, "exportOverSampleSwitch", "AntiAliasAlways", false}, {5, "protectedAntiAliasSwitch", "ProtectedAntialias", true},
        {7, "tiffHasAlphaSwitch", "TIFFHasAlpha", false},       {7, "exportAllRepsSwitch", "TIFFExportAllReps", false},
    };
    prefs->showPanel();
    for (const Row& r : rows) {
        choose(r.page);
        QCheckBox* box = get<QCheckBox>(r.outlet);
        // get() has already recorded the failure, so only this row is given up and the remaining
        // switches are still tested.
        if (!box) continue;
        const bool before = TBGetDefaultBoolValue(r.key);
        EXPECT_EQ(box->isChecked(), before != r.negated) << r.outlet;
        box->click();
        // The click must flip the stored value whether or not the row is negated; only what the
        // box shows depends on that.
        EXPECT_EQ(TBGetDefaultBoolValue(r.key), !before) << r.outlet;
        // Changed elsewhere, shown again when the page comes back.
        TBWriteDefaultBoolValue(r.key, before);
        // A detour over another page, page 1 for page 0 and page 0 for the others, so that coming
        // back makes the panel read the key again. The same box pointer is used afterwards, so the
        // page's widgets have to survive the switch.
        choose(r.page == 0 ? 1 : 0);
        choose(r.page);
        EXPECT_EQ(box->isChecked(), before != r.negated) << r.outlet;
    }
    EXPECT_EQ(TBGetDefaultFloatValue("GridShownInUserPS"), 1.0f);  // through the float writer
}

TEST_F(Preferences, FieldsSlidersAndMatricesWriteBoundedValues) {
    struct Row {
        int page;
        const char* outlet;
        enum { Field, Slider, Matrix } kind;
        const char* input;
        const char* key;
        double expected;
        const char* shown;  // the field afterwards; null: not checked
    };
    // The order of the rows matters, because they share the stored defaults. The knob size goes in
    // as 3 and is raised to 5, then 7 is taken as it is, and the empty input must leave that 7 in
    // place. Other bounds show as -2 becoming 0 for the line width and 0 becoming 1 for the undo
    // levels. The gamma field works in hundredths, so 150 is stored as 1.5.
    const Row rows[] = {
        {2, "knobSizeField", Row::Field, "3", "KnobSize", 5, "5"},
        {2, "knobSizeField", Row::Field, "7", "KnobSize", 7, "7"},
        {2, "knobSizeField", Row::Field, "", "KnobSize", 7, ""},  // empty: nothing written
        {2, "lineWidthField", Row::Field, "-2", "LineWidth", 0, "0"},
        {2, "lineWidthField", Row::Field, "2.5", "LineWidth", 2.5, "2.5"},
        {1, "undoLevelsField", Row::Field, "0", "UndoLevels", 1, "1"},
        {5, "demoIntervalField", Row::Field, "7", "DemoTimeInterval", 7, "7"},
        {5, "demoIntervalField", Row::Field, "", "DemoTimeInterval", 7, ""},
        {3, "minLineView", Row::Field, "2", "BrushMinWidth", 2, "2"},
        {3, "maxLineView", Row::Field, "40", "BrushMaxWidth", 40, "40"},
        {7, "factorField", Row::Field, "20", "TIFFCompressionFactor", 20, "20"},
        {4, "jpegGammaSlider", Row::Slider, "150", "JpegGamma", 1.5, nullptr},
        {4, "jpegQualitySlider", Row::Slider, "80", "JPEG_Compression", 80, nullptr},
        {3, "deltaSlider", Row::Slider, "0.5", "BrushDelta", 0.5, nullptr},
        {7, "bgTiffTransSlider", Row::Slider, "0.25", "TIFFLockedPercent", 0.25, nullptr},
        {4, "useScreenFontsMatrix", Row::Matrix, "0", "UseScreenFonts", 0, nullptr},
        {4, "gifJpegMatrix", Row::Matrix, "1", "useGifs", 1, nullptr},
        {4, "compactHTMLMatrix", Row::Matrix, "1", "HTMLCompactOutput", 1, nullptr},
        {5, "disableAliasMatrix", Row::Matrix, "1", "EnableAntialias", 1, nullptr},
        {1, "cacheLinksMatrix", Row::Matrix, "0", "CopyLinkLocally", 0, nullptr},
        {7, "compMatrix", Row::Matrix, "5", "TIFFCompressionMethod", 5, nullptr},
        {7, "bitDepthMatrix", Row::Matrix, "264", "TIFFBitDepth", 264, nullptr},
    };
    prefs->showPanel();
    // A registered "yes" shows as the cell of tag 1.
    choose(4);
    // Looked up without pick(), which would click it and hide what the page showed by itself. It
    // has to be read before the rows run, since one of them picks tag 0.
    auto* use = prefs->control("useScreenFontsMatrix")->findChild<QRadioButton*>("useScreenFontsMatrix_1");
    ASSERT_TRUE(use);
    EXPECT_TRUE(use->isChecked());
    for (const Row& r : rows) {
        choose(r.page);
        // Names the row in failures raised inside the helpers, where the source position is the
        // same for each row.
        SCOPED_TRACE(std::string(r.outlet) + " <- \"" + r.input + "\"");
        if (r.kind == Row::Field) type(r.outlet, r.input);
        else if (r.kind == Row::Slider) slide(r.outlet, r.input);
        else pick(r.outlet, std::atoi(r.input));
        // Most matrices store a yes or no, so the expected number is reduced to a truth value. The
        // three keys named here are compared as numbers instead: bit depth 264, for example, would
        // be lost as a plain yes.
        if (r.kind == Row::Matrix && std::string(r.key) != "TIFFCompressionMethod" && std::string(r.key) != "TIFFBitDepth" &&
            std::string(r.key) != "UseScreenFonts")
            EXPECT_EQ(TBGetDefaultBoolValue(r.key), r.expected != 0);
        else
            EXPECT_NEAR(TBGetDefaultFloatValue(r.key), r.expected, 1e-5);
        // The pointer is tested before its first character is read. Rows with an empty expected
        // text check the stored value only.
        if (r.shown && *r.shown) EXPECT_EQ(get<QLineEdit>(r.outlet)->text().toStdString(), r.shown);
    }
    // The knob size must also reach the graphics themselves. 7 is the last value the rows above
    // left there.
    EXPECT_EQ(Graphic::knobWidth(), 7);
    // The JPEG factor is for the JPEG method only.
    choose(7);
    EXPECT_FALSE(prefs->control("factorField")->isEnabled());
    // The rows above ended with method 5 selected, which is why the field starts out disabled.
    // Going to 6 and back shows that it follows the choice both ways, at once and without leaving
    // the page.
    pick("compMatrix", 6);
    EXPECT_TRUE(prefs->control("factorField")->isEnabled());
    pick("compMatrix", 5);
    EXPECT_FALSE(prefs->control("factorField")->isEnabled());
}

TEST_F(Preferences, UnitsReachTheDocumentsAndColoursTheirKeys) {
    prefs->showPanel();
    choose(1);
    auto* units = get<QComboBox>("metricPopUp");
    ASSERT_TRUE(units);
    units->setCurrentIndex(2);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // the test sends it itself.
    emit units->activated(2);
    EXPECT_EQ(TBGetDefaultIntValue("RulerUnits"), 2);
    // Changing the units must reach the open document as well as the key, and it counts as an edit
    // that makes the document dirty.
    EXPECT_EQ(doc->canvas()->units(), 2);
    EXPECT_TRUE(doc->isDirty());

    choose(6);
    auto* well = get<kit::ColorWell>("outlineWell");
    ASSERT_TRUE(well);
    kit::Ref<kit::Color> red = kit::Color::colorWithCalibratedRGB(1, 0, 0, 1);
    well->takeColorFrom(red.get());
    EXPECT_TRUE(TBGetDefaultColorValue("InitialOutlineColor")->isEqual(red.get()));

    choose(2);
    well = get<kit::ColorWell>("selectionHandleWell");
    kit::Ref<kit::Color> green = kit::Color::colorWithCalibratedRGB(0, 1, 0, 1);
    well->takeColorFrom(green.get());
    EXPECT_TRUE(TBGetDefaultColorValue("SelectionHandleColor")->isEqual(green.get()));
}

TEST_F(Preferences, TransparentColoursAskFirstAndCancelLeavesThemOff) {
    int asked = 0;
    // Captured by reference below, so assigning to it later changes what the next alert returns
    // without setting a new hook.
    int answer = kit::AlertAlternateReturn;  // "Cancel"
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        ++asked;
        EXPECT_EQ(r.title, "Transparent (Alpha) Colors");
        EXPECT_EQ(r.defaultButton, "I understand");
        return answer;
    });
    prefs->showPanel();
    choose(4);
    QCheckBox* alpha = get<QCheckBox>("allowAlphaSwitch");
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(alpha->isChecked());  // registered "yes"
    alpha->click();                    // off: nothing asked
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(TBGetDefaultBoolValue("AllowAlpha"));
    // Switching on raises the alert, and the answer is still Cancel: the box has to jump back to
    // unchecked and the key has to stay false.
    alpha->click();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(alpha->isChecked());
    EXPECT_FALSE(TBGetDefaultBoolValue("AllowAlpha"));
    answer = kit::AlertDefaultReturn;
    alpha->click();
    EXPECT_TRUE(alpha->isChecked());
    EXPECT_TRUE(TBGetDefaultBoolValue("AllowAlpha"));
}

TEST_F(Preferences, FolderChoosersFillTheFieldOrLeaveItOnCancel) {
    std::string answer = "/tmp/chosen-folder";
    std::string startSeen;
    // Takes the place of the folder dialog. It notes the folder the dialog would open in, and an
    // empty answer stands for Cancel.
    DefaultsTB::folderChooser() = [&](const std::string&, const std::string& start) {
        startSeen = start;
        return answer;
    };
    prefs->showPanel();
    choose(1);
    QLineEdit* field = get<QLineEdit>("saveDocsField");
    ASSERT_TRUE(field);
    auto* set = field->parentWidget()->findChild<QPushButton*>();
    ASSERT_TRUE(set);
    set->click();
    EXPECT_EQ(TBGetDefaultStringValue("DefaultSavePath"), "/tmp/chosen-folder");
    EXPECT_EQ(field->text().toStdString(), "/tmp/chosen-folder");
    // From here the chooser reports a cancel. The key must keep the first folder, and the chooser
    // must have been offered that folder as its starting point.
    answer.clear();
    set->click();
    EXPECT_EQ(startSeen, "/tmp/chosen-folder");
    EXPECT_EQ(TBGetDefaultStringValue("DefaultSavePath"), "/tmp/chosen-folder");
    type("saveDocsField", "/tmp/typed");
    EXPECT_EQ(TBGetDefaultStringValue("DefaultSavePath"), "/tmp/typed");
}

}  // namespace
}  // namespace pellum
