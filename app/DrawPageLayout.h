// DrawPageLayout: the documents' page-layout panel. The page layout panel with an
// accessory: the four margins in the drawing units picked in the units pop-up, and a
// button that makes the layout the default for new documents.
#pragma once

#include "platform/appkit/PageLayout.h"

class QPushButton;

namespace pellum {

struct PrintInfo;

class DrawPageLayout : public kit::PageLayout {
public:
    // The one panel, made on first use.
    static DrawPageLayout* pageLayout();

    // Runs the panel on the print info with the units picked; answers OK or Cancel.
    int runModalForUnitsPrintInfo(int units, PrintInfo* info);
    int pickedUnits() const { return pickedUnits_; }
    QPushButton* makeThisDefaultButton() const { return makeThisDefaultButton_; }
    // The make-default button: the panel's values into the print info being edited,
    // then the application keeps them as its default.
    void savePrintInfoAsDefault();

    void pickedUnits(int previous, int index) override;

    // Copies between the panel's setup and a print info.
    static kit::PageSetup setupOf(const PrintInfo& info);
    static void applySetup(const kit::PageSetup& setup, PrintInfo& info);

private:
    DrawPageLayout();
    int pickedUnits_ = 0;
    QPushButton* makeThisDefaultButton_ = nullptr;
    PrintInfo* editing_ = nullptr;  // during a run, not owned
};

}  // namespace pellum
