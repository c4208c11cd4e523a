// TBHTMLInspector: the URL pane. It shows and edits the web record of the selected
// graphic (a link into this document or to an address, the comment, the graphic's own
// anchor and an alternate image) and follows the link. Each edit replaces the record of
// every selected graphic as one "URL Info" change.
#pragma once

#include <optional>
#include <string>

#include "panels/InspectorGV.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pellum {

class HTMLRecord;

// The href of a link into this document; the export makes the page file's name.
extern const char* const kThisDocumentHREF;

class TBHTMLInspector : public InspectorGV {
    KIT_CLASS(TBHTMLInspector)
public:
    std::string inspectorName() const override { return "URL Inspector"; }
    void takeValuesFromVXG(Graphic* graphic) override;
    // New graphics get no web record from the pane.
    void loadValuesIntoVXG(Graphic* graphic) override { (void)graphic; }

    // The record the controls describe; null for none.
    kit::Ref<HTMLRecord> htmlRecord();
    void updateHTMLRecord(kit::Object* sender = nullptr);
    void loadImagePath(kit::Object* sender = nullptr);
    void loadAnchors(kit::Object* sender = nullptr);
    void loadDestPopupPNumAnchor(bool local, int page, const std::optional<std::string>& anchor);
    std::optional<std::string> destinationAnchor() const;
    void openAURL(kit::Object* sender = nullptr);
    void updateUI(kit::Object* sender = nullptr);
    void comboBoxChangedSelection();
    void goToEndOfText();

    QCheckBox* hasHTMLRecordSwitch() { view(); return hasHTMLRecordSwitch_; }
    QLineEdit* pageNumField() { view(); return pageNumField_; }
    QButtonGroup* thisDocOrURLMatrix() { view(); return thisDocOrURLMatrix_; }
    QComboBox* urlField() { view(); return urlField_; }
    QLineEdit* commentField() { view(); return commentField_; }
    QLineEdit* altImageURLField() { view(); return altImageURLField_; }
    QPushButton* openButton() { view(); return openButton_; }
    QComboBox* destAnchorPopup() { view(); return destAnchorPopup_; }
    QLineEdit* anchorNameField() { view(); return anchorNameField_; }
    QPushButton* loadImageButton() { view(); return loadImageButton_; }
    QLabel* altText() { view(); return altText_; }

protected:
    QWidget* makeLayout() override;

private:
    QCheckBox* hasHTMLRecordSwitch_ = nullptr;
    QLineEdit* pageNumField_ = nullptr;
    QButtonGroup* thisDocOrURLMatrix_ = nullptr;
    QComboBox* urlField_ = nullptr;
    QLineEdit* commentField_ = nullptr;
    QLineEdit* altImageURLField_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QComboBox* destAnchorPopup_ = nullptr;
    QLineEdit* anchorNameField_ = nullptr;
    QPushButton* loadImageButton_ = nullptr;
    QLabel* altText_ = nullptr;
};

// What both link panes share: the anchors of a page of the canvas's document, the
// "No anchor" item and the integer value of a field (0 for no number).
namespace weblinks {
std::vector<std::string> anchorsForPage(GraphicView* view, int page);
QString noAnchorTitle();
int intValue(const QLineEdit* field);
// The pop-up emptied, "No anchor" and the page's anchors when local; the item titled
// anchor selected, else "No anchor".
void fillAnchorPopup(QComboBox* popup, GraphicView* view, bool local, int page,
                     const std::optional<std::string>& anchor);
std::optional<std::string> selectedAnchor(const QComboBox* popup);
// Follows a link: an address through openTheURL, a page and anchor through seekPageAnchor.
void follow(GraphicView* view, bool local, const std::string& url, int page, const std::optional<std::string>& anchor);
// The addresses the URL boxes offer.
QStringList offeredURLs();
// An editable URL box offering them, empty.
QComboBox* makeURLField();
}  // namespace weblinks

}  // namespace pellum
