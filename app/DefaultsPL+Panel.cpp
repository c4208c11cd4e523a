// The product's rows of the preferences pages and its expert pages.
#include <QCheckBox>
#include <QGridLayout>
#include <algorithm>
#include <QLineEdit>

#include "app/AppTamberDesign.h"
#include "app/DefaultsPL.h"
#include "model/DefaultsAccess.h"
#include "panels/SliderDualActing.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/FontPanel.h"
#include "platform/appkit/Panel.h"

namespace pellum {

namespace {

// Every panel of the application floats or not at once.
void floatPanels(bool flag) {
    // The window list mixes panels with ordinary windows, so the cast picks out the panels and
    // leaves the rest alone.
    for (kit::Window* w : kit::Application::shared().windows())
        if (auto* p = dynamic_cast<kit::Panel*>(w)) p->setFloatingPanel(flag);
    kit::FontPanel::sharedFontPanel().setFloatingPanel(flag);
}

}  // namespace

// The generic rows go in first, so the product's rows stand below them on a shared page.
// Expert2Page and Expert3Page get no generic rows and are filled here alone.
void DefaultsPL::buildPage(int page, QGridLayout* form) {
    DefaultsTB::buildPage(page, form);
    switch (page) {
        case LaunchPage:
            addSwitch(page, form, "layerSwitch", "Open the layers panel", "LoadLayersPanelOnLaunch");
            // The key says the opposite of the title, hence the negation: ticking the box writes
            // false to "DontFloatPanels". The effect is given the state of the box, not the stored
            // value, so the same tick calls floatPanels(true).
            addSwitch(page, form, "floatPanelsSwitch", "Panels float", "DontFloatPanels", true, floatPanels);
            break;
        case DocumentPage:
            addSwitch(page, form, "embedPellumInEPSSwitch", "Embed graphics in EPS", "EmbedPellumObjectsInEPS");
            // Written only: no page shows it from the key.
            addMatrix(page, form, "cacheLinksMatrix", "Linked images", "CopyLinkLocally",
                      {{1, "Copy into the document"}, {0, "Keep linked"}}, true, {}, false);
            break;
        case ToolsPage: {
            auto* grid = addSwitch(page, form, "gridInPSSwitch", "Grid behind PostScript output", "GridShownInUserPS");
            // addSwitch has already connected a handler that writes a yes-or-no value. It is taken
            // off here so that the handler below is the only one to write the key, as the number 1
            // or 0. The updater is no signal handler and stays, so the box is still filled from
            // the key.
            QObject::disconnect(grid, &QCheckBox::toggled, nullptr, nullptr);
            QObject::connect(grid, &QCheckBox::toggled,
                             [](bool on) { TBWriteDefaultFloatValue("GridShownInUserPS", on ? 1.0f : 0.0f); });
            // The lambda gives the folder where the chooser starts when the field is empty; it is
            // asked at the click, not now.
            addTextField(page, form, "groupArtField", "Group art folder", "GroupArtDirectory", "Our Art Directory",
                         [] { return AppTamberDesign::localLibrary(); });
            addSwitch(page, form, "blobSwitch", "Brush strokes stay as drawn", "BrushIsBlobby");
            addSwitch(page, form, "cycleSwitch", "Brush width cycles", "BrushCycles");
            addSwitch(page, form, "goingUpSwitch", "Brush starts small", "BrushStartsSmall");
            // A negative width is raised to 0, so -3 is stored and shown as 0. Empty text counts
            // as 0 too, because this field does not ignore empty input.
            addNumberField(page, form, "minLineView", "Brush minimum width", "BrushMinWidth", false,
                           [](double v) { return v < 0 ? 0.0 : v; });
            addNumberField(page, form, "maxLineView", "Brush maximum width", "BrushMaxWidth", false,
                           [](double v) { return v < 0 ? 0.0 : v; });
            SliderDualActing* delta = addSlider(page, form, "deltaSlider", "Brush width step", "BrushDelta", 1, false);
            delta->setMaxAllowHigherMinAllowLower(3, true, 0, false);
            delta->setAltStepWholeDefault(0.1f, false, 1);
            delta->setFormatLeftRight(false, 1, 3);
            break;
        }
        case PrintingPage: {
            addSwitch(page, form, "printZoomedSwitch", "Print the visible part when zoomed", "PrintVisibleWhenZoomed");
            // The slider works in hundredths: a stored 2.2 is shown as 220, and a slider at 180
            // writes 1.8. The limits and steps below are therefore in slider units, not in units
            // of the key.
            SliderDualActing* gamma = addSlider(page, form, "jpegGammaSlider", "JPEG gamma", "JpegGamma", 100, false);
            gamma->setMaxAllowHigherMinAllowLower(300, true, 5, false);
            gamma->setAltStepWholeDefault(5, true, 100);
            // The last argument makes the key a whole number: a slider at 74.6 writes 75.
            SliderDualActing* quality =
                addSlider(page, form, "jpegQualitySlider", "JPEG quality", "JPEG_Compression", 1, true);
            quality->setMaxAllowHigherMinAllowLower(100, false, 20, false);
            quality->setAltStepWholeDefault(5, true, 75);
            addMatrix(page, form, "gifJpegMatrix", "Web pictures", "useGifs", {{0, "JPEG"}, {1, "GIF"}}, true);
            addMatrix(page, form, "compactHTMLMatrix", "HTML", "HTMLCompactOutput", {{0, "Readable"}, {1, "Compact"}},
                      true);
            break;
        }
        case Expert1Page:
            // Fractions are cut before the limits apply, so 2.7 becomes 2 and 5000 becomes 3600.
            // Leaving the field empty writes nothing.
            addNumberField(page, form, "demoIntervalField", "Slide show seconds", "DemoTimeInterval", true,
                           [](double v) { return std::clamp(v, 0.0, 3600.0); }, true);
            addSwitch(page, form, "protectedAntiAliasSwitch", "Anti-alias every neon stroke", "ProtectedAntialias",
                      true);
            break;
        case Expert2Page:
            // Each of these keys has an archived colour as its registered default, see
            // loadDictionary.
            addColorWell(page, form, "outlineWell", "Outline", "InitialOutlineColor");
            addColorWell(page, form, "fillWell", "Fill", "InitialFillColor");
            addColorWell(page, form, "neonWell", "Neon", "InitialNeonColor");
            addColorWell(page, form, "shadowWell", "Shadow", "InitialShadowColor");
            addColorWell(page, form, "multipleStartWell", "Multiple start", "InitialMultipleStartColor");
            addColorWell(page, form, "multipleEndWell", "Multiple end", "InitialMultipleEndColor");
            addColorWell(page, form, "fillStartWell", "Fill start", "InitialFillStartColor");
            addColorWell(page, form, "fillEndWell", "Fill end", "InitialFillEndColor");
            break;
        case Expert3Page: {
            QLineEdit* factor = nullptr;
            // The factor counts only for JPEG, tag 6. The matrix is made before the field, so the
            // effect looks the field up by name when it runs and does nothing if it is not there.
            // It runs at each refresh of the page as well as at a click, which keeps the field in
            // step with the stored method.
            addMatrix(page, form, "compMatrix", "TIFF compression", "TIFFCompressionMethod",
                      {{1, "None"}, {5, "LZW"}, {6, "JPEG"}}, false, [this](int tag) {
                          if (QWidget* f = control("factorField")) f->setEnabled(tag == 6);
                      });
            // Empty or unreadable text counts as 0 and is raised to 1; 300 is lowered to 255.
            factor = addNumberField(page, form, "factorField", "JPEG factor", "TIFFCompressionFactor", false,
                                    [](double v) { return std::clamp(v, 1.0, 255.0); });
            factor->setEnabled(TBGetDefaultIntValue("TIFFCompressionMethod") == 6);
            // The tag of the chosen button is itself the number written. A stored number that
            // matches none of the four leaves the buttons as they are.
            addMatrix(page, form, "bitDepthMatrix", "Bitmap depth", "TIFFBitDepth",
                      {{258, "2-bit grey"}, {264, "8-bit grey"}, {516, "12-bit colour"}, {520, "24-bit colour"}},
                      false);
            addSwitch(page, form, "tiffHasAlphaSwitch", "Bitmaps have alpha", "TIFFHasAlpha");
            addSwitch(page, form, "exportAllRepsSwitch", "Export all representations", "TIFFExportAllReps");
            SliderDualActing* opacity =
                addSlider(page, form, "bgTiffTransSlider", "Background dissolve", "TIFFLockedPercent", 1, false);
            opacity->setMaxAllowHigherMinAllowLower(1, false, 0, false);
            opacity->setAltStepWholeDefault(0.05f, false, 1);
            opacity->setFormatLeftRight(false, 1, 2);
            break;
        }
        // The page of object settings ends here: the product adds no rows to the generic ones.
        default:
            break;
    }
}

}  // namespace pellum
