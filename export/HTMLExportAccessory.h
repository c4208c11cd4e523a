// The accessory of the Export as HTML panel: the export type (all pages in one file, one
// file per page, or the current page only), a switch that leaves graphics out, a switch
// that centres the page table, and the button of the document's web settings. The type
// and the centring switch live in the defaults "HTMLStyle" and "HTMLCenterTable".
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "platform/foundation/Object.h"

namespace pellum {

class DocumentVellix;

class HTMLExportAccessory : public kit::Object {
    KIT_CLASS(HTMLExportAccessory)
public:
    ~HTMLExportAccessory() override;
    // The one accessory, made on first use, prepared for the document.
    static HTMLExportAccessory* newFor(DocumentVellix* doc);

    void loadNib();
    // The matrix shows "HTMLStyle", the centring switch "HTMLCenterTable".
    void loadDefaults();
    // With one page only one file per page is offered.
    void setDoc(DocumentVellix* doc);
    DocumentVellix* doc() const { return doc_; }
    QWidget* accessoryView() const { return accessoryView_; }

    // 0 all pages in one file, 2 one file per page, 4 the current page only.
    int htmlExportType() const;
    bool inhibitGraphics() const;
    int outputMethod() const { return 0; }
    // "HTMLStyle" and "HTMLEmptyMethod" take the panel's choice.
    void saveDefaults();
    // The centring switch's action: written at once.
    void changeFloatInTable(bool on);
    // The Options button: the document's page web settings.
    void runOptionsPanel();
    void changeExportType() {}
    void updateUI() {}

    QButtonGroup* htmlTypeMatrix() const { return htmlTypeMatrix_; }
    QCheckBox* noGraphicsSwitch() const { return noGraphicsSwitch_; }
    QCheckBox* floatInTableSwitch() const { return floatInTableSwitch_; }
    QPushButton* optionsButton() const { return optionsButton_; }

private:
    QPointer<QButtonGroup> htmlTypeMatrix_;
    QPointer<QCheckBox> noGraphicsSwitch_;
    QPointer<QCheckBox> floatInTableSwitch_;
    QPointer<QWidget> accessoryView_;
    QPointer<QPushButton> optionsButton_;
    DocumentVellix* doc_ = nullptr;
};

}  // namespace pellum
