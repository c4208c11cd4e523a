// HTMLPreferences: the web preferences panel, which edits the defaults new documents take
// their web settings from; PageHTMLOptions, its subclass, edits the web settings of one
// document: a chooser lists the document's record and one item per page, and each item
// opens the same settings window for that record. Both windows are modal and end however
// they close (OK, Cancel, Escape or the title bar).
#pragma once

#include <optional>
#include <string>

#include "app/EditorController.h"
#include "canvas/PageHtmlRecord.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace kit {
class ColorWell;
class Panel;
}

namespace pellum {

class DocumentVellix;
class GraphicView;

class HTMLPreferences : public EditorController {
    KIT_CLASS(HTMLPreferences)
public:
    HTMLPreferences();
    // The single instance, made (and its controls loaded) on the first call.
    static HTMLPreferences* new_();
    virtual void loadNib();
    // Runs the window; OK saves the defaults.
    void runModalPreferences();
    static kit::Ref<PageHtmlRecord> defaultPageRecord();
    void loadDefaults(const PageHtmlRecord* record);
    void saveDefaults();

    std::string header() const;
    std::string footer() const;
    std::string pageTitlePrefix() const;
    int textTOC() const;
    bool useNavigationBar() const;
    bool useNavigationBarBelow() const;
    bool useMaster() const;
    int leftMargin() const;
    int topMargin() const;
    int gridSize() const;
    std::string imageURL() const;
    void setURLString(const std::string& s);
    void changeURLString(kit::Object* sender = nullptr);
    virtual void changeBGColor(int tag);
    void takeColorFromView(GraphicView* view);
    void updateBodyString(kit::Object* sender = nullptr);
    void changeBodyString(kit::Object* sender = nullptr);
    void changeBlankData(kit::Object* sender = nullptr);
    virtual void changeUseMaster(kit::Object* sender = nullptr) { (void)sender; }
    void updateUI() {}

    // The controls.
    kit::ColorWell* bgColorWell() const { return bgColorWell_; }
    kit::ColorWell* textColorWell() const { return textColorWell_; }
    kit::ColorWell* vlinkColorWell() const { return vlinkColorWell_; }
    kit::ColorWell* alinkColorWell() const { return alinkColorWell_; }
    kit::ColorWell* linkColorWell() const { return linkColorWell_; }
    QButtonGroup* useDefaultOrCustomMatrix() const { return useDefaultOrCustomMatrix_; }
    QCheckBox* dynamicBGSwitch() const { return dynamicBGSwitch_; }
    QButtonGroup* useTextMatrix() const { return useTextMatrix_; }
    QCheckBox* useNavigationBarSwitch() const { return useNavigationBarSwitch_; }
    QCheckBox* useNavBarBelowSwitch() const { return useNavBarBelowSwitch_; }
    QCheckBox* gifsAlphaSwitch() const { return gifsAlphaSwitch_; }
    QPlainTextEdit* footerField() const { return footerField_; }
    QPlainTextEdit* headerField() const { return headerField_; }
    QLineEdit* customTitleField() const { return customTitleField_; }
    QLineEdit* topMarginField() const { return topMarginField_; }
    QLineEdit* leftMarginField() const { return leftMarginField_; }
    QLineEdit* bodyStringField() const { return bodyStringField_; }
    QCheckBox* useURLSwitch() const { return useURLSwitch_; }
    QLineEdit* urlField() const { return urlField_; }
    QLineEdit* gridSizeField() const { return gridSizeField_; }
    QLineEdit* factorField() const { return factorField_; }
    QButtonGroup* blankDataMatrix() const { return blankDataMatrix_; }
    QCheckBox* biggerFontsSwitch() const { return biggerFontsSwitch_; }
    PageHtmlRecord* precord() const { return precord_.get(); }
    bool bodyChanged() const { return bodyChanged_; }

protected:
    void buildWindow(const std::string& title);
    // Runs the window modally; whether it ended with OK. The window is ordered out.
    bool runWindow();

    kit::ColorWell* bgColorWell_ = nullptr;
    kit::ColorWell* textColorWell_ = nullptr;
    kit::ColorWell* vlinkColorWell_ = nullptr;
    kit::ColorWell* alinkColorWell_ = nullptr;
    kit::ColorWell* linkColorWell_ = nullptr;
    QButtonGroup* useDefaultOrCustomMatrix_ = nullptr;
    QCheckBox* dynamicBGSwitch_ = nullptr;
    QButtonGroup* useTextMatrix_ = nullptr;
    QCheckBox* useNavigationBarSwitch_ = nullptr;
    QCheckBox* useNavBarBelowSwitch_ = nullptr;
    QCheckBox* gifsAlphaSwitch_ = nullptr;
    QPlainTextEdit* footerField_ = nullptr;
    QPlainTextEdit* headerField_ = nullptr;
    QLineEdit* customTitleField_ = nullptr;
    QLineEdit* topMarginField_ = nullptr;
    QLineEdit* leftMarginField_ = nullptr;
    QLineEdit* bodyStringField_ = nullptr;
    QCheckBox* useURLSwitch_ = nullptr;
    QLineEdit* urlField_ = nullptr;
    QLineEdit* gridSizeField_ = nullptr;
    QLineEdit* factorField_ = nullptr;
    QButtonGroup* blankDataMatrix_ = nullptr;
    QCheckBox* biggerFontsSwitch_ = nullptr;
    kit::Ref<PageHtmlRecord> precord_;
    bool bodyChanged_ = false;
    bool loaded_ = false;
};

class PageHTMLOptions : public HTMLPreferences {
    KIT_CLASS(PageHTMLOptions)
public:
    static PageHTMLOptions* new_();
    void loadNib() override;
    // The chooser for the document; each item opens the settings of its record.
    void runModalForDoc(DocumentVellix* doc);
    void loadPopup();
    // Item 0 the document's record, n page n's record in force; OK replaces the record
    // (no undo record) and marks the document edited.
    void editSettings(int index);
    void editSettingsSoon(int index);
    // The settings window for the record, titled as the chosen item; OK answers the new
    // record, Cancel nothing.
    kit::Ref<PageHtmlRecord> runModalForRecord(PageHtmlRecord* record);
    kit::Ref<PageHtmlRecord> getRecordFromUI();
    void enableUI(bool flag);
    void changeUseMaster(kit::Object* sender = nullptr) override;
    void changeBGColor(int tag) override;
    void updateViewsWithRecord() {}

    kit::Panel* panel() const { return panel_.get(); }
    QComboBox* popupList() const { return popupList_; }
    int whichPage() const { return whichPage_; }
    DocumentVellix* doc() const { return doc_; }
    // Which item the settings window serves (0 the document's record).
    void setWhichPage(int n) { whichPage_ = n; }

private:
    DocumentVellix* doc_ = nullptr;
    kit::Ref<kit::Panel> panel_;
    std::unique_ptr<QWidget> panelContents_;
    QComboBox* popupList_ = nullptr;
    int whichPage_ = 0;
    int pendingEdit_ = -1;
};

}  // namespace pellum
