// MakePattern: the pattern editor, one window for the process. The user draws a tile on
// its canvas (zoom 4), sets the tile box, the steps and the name, and sees the pattern in
// a preview that is rebuilt after every edit; Save hands a copy to the Patterns palette.
// It is a document to its canvas (undo, current tool) but never saves or shows changes.
#pragma once

#include <optional>
#include <string>

#include "app/DocumentTamberDesign.h"
#include "panels/Pattern.h"

class QButtonGroup;
class QDoubleSpinBox;
class QLineEdit;
class QWidget;

namespace pellum {

class PatternView;
class ShowPatternView;

class MakePattern : public DocumentTamberDesign {
    KIT_CLASS(MakePattern)
public:
    MakePattern();
    ~MakePattern() override;
    // The one editor, made on the first call; later calls bring its window to the front.
    static MakePattern* new_();
    static MakePattern* existing();

    PatternView* patternView() const;
    ShowPatternView* showView() const { return showView_; }
    QLineEdit* nameField() const { return nameField_; }
    QDoubleSpinBox* xOffsetSlider() const { return xStep_; }
    QDoubleSpinBox* yOffsetSlider() const { return yStep_; }
    const kit::Class* currentGraphicClass() const { return currentGraphic_; }
    // Chooses the tool of that index (0 the selection tool).
    void selectTool(int index);

    void orderFront(kit::Object* sender = nullptr);
    void newPattern(kit::Object* sender = nullptr);
    // Shows a copy of the pattern for editing.
    void editPattern(Pattern* pattern);
    // The library pattern the graphic fills with, when there is one; the editor comes front.
    void editPatternInGraphic(Graphic* graphic);
    void updateForPattern(Pattern* pattern);
    // Rebuilds the preview's pattern from the canvas, the steps and the name.
    void ok(kit::Object* sender = nullptr);
    void changeTilingType(int type);
    void changePatternName();
    void nextUniqueName(bool alert);
    void savePattern(kit::Object* sender = nullptr);
    void deletePattern(kit::Object* sender = nullptr);
    // The tile box as lower-left x, y, upper-right x, y.
    std::array<float, 4> bbox() const;
    void setDefaultBbox(float* box) const;
    void updateBBoxFormAndView(const float* box);

    // The name field's text made a usable name: empty gives "Unnamed_Pattern"; white
    // space, characters other than letters, digits and ".", and a leading digit become "_".
    static std::string cleanName(const std::string& text);
    std::string currentName();
    // "<login>_<n>" for the first n that names neither a personal file nor a library pattern.
    static std::string uniquePatternName();
    // A slider's value as a whole step.
    static int roundedStep(double value) { return int(std::floor(value + 0.5)); }

    // ---- Document behaviour ----------------------------------------------------------------
    kit::Ref<GraphicViewTamberDesign> makeView(const kit::Rect& frame) override;
    void initThings() override;
    void dirty() override;
    void changeWasDone() override;
    void changeWasUndone() override;
    void changeWasRedone() override;
    bool windowShouldClose(kit::Window* window) override;
    void windowDidBecomeKey(kit::Window* window) override;
    bool validateMenuItem(kit::MenuItem* item) override;
    bool save(kit::Object* sender) override { (void)sender; return false; }
    // The inspector's edits of the selection rebuild the pattern.
    void attributesChanged() override { ok(); }

private:
    void buildControls();
    ShowPatternView* showView_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QDoubleSpinBox* xStep_ = nullptr;
    QDoubleSpinBox* yStep_ = nullptr;
    QButtonGroup* tools_ = nullptr;
    QWidget* controls_ = nullptr;
    const kit::Class* currentGraphic_ = nullptr;
    bool nameChanged_ = false;
    bool loading_ = false;
};

}  // namespace pellum
