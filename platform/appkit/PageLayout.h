// PageLayout: the page-layout panel. Paper (the sizes Qt knows), orientation, a units
// pop-up and four margin cells, with OK and Cancel; it runs modally over a page setup
// and, on OK, writes the panel's values back. Escape and the title bar's close button
// cancel. Subclasses add an accessory and change how the cells read and write.
#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Geometry.h"

class QComboBox;
class QDialog;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace kit {

// What the panel edits: the paper as oriented (points), margins (points), scale.
struct PageSetup {
    Size paperSize{612, 792};
    bool landscape = false;
    float leftMargin = 72, rightMargin = 72, topMargin = 72, bottomMargin = 72;
    float scale = 1;
};

class PageLayout {
public:
    enum { Cancel = 0, OK = 1 };
    // Tags of the controls (the margin cells, the units pop-up).
    enum Tag { LeftMarginTag = 3, RightMarginTag = 4, TopMarginTag = 5, BottomMarginTag = 6, UnitsTag = 54 };

    PageLayout();
    virtual ~PageLayout();

    // Reads the setup into the panel, runs it and, on OK, writes the panel into the setup.
    int runModalWithSetup(PageSetup& setup);

    QDialog* dialog() const;
    QComboBox* unitsPopUp() const;
    QComboBox* paperPopUp() const;
    QRadioButton* landscapeButton() const;
    QRadioButton* portraitButton() const;
    // The margin cell of the tag (3 left, 4 right, 5 top, 6 bottom); null for others.
    QLineEdit* marginCell(int tag) const;
    // Shown below the standard controls; the panel owns it.
    void setAccessoryView(QWidget* view);
    // Clicks OK or Cancel (the keyboard and the buttons come here too).
    void ok();
    void cancel();

    // Units per point of the units pop-up's entry: inches, centimetres, points, picas.
    static float factorForUnits(int index);
    int currentUnits() const;
    void setPopupTitle(int index);
    void convertOldFactorNewFactor(float* oldFactor, float* newFactor) const;

    // The panel's values from the setup, and back (the margins as the cells show them,
    // in the current units).
    virtual void readPrintInfo(const PageSetup& setup);
    virtual void writePrintInfo(PageSetup& setup);
    // The units pop-up changed from the previous entry.
    virtual void pickedUnits(int previous, int index);

    // Tests: runs in place of the modal loop with the panel ready; answers OK or Cancel.
    static std::function<int(PageLayout&)>& modalHookForTesting();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kit
