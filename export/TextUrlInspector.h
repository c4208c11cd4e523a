// TextUrlInspector: the Text Link pane. While a text graphic is edited it shows the link
// of the characters at the start of the selection, changes the link of the whole run,
// puts a new link on the selection, deletes it and follows it. It inspects no graphics
// and its edits change the text directly.
#pragma once

#include <optional>
#include <string>

#include "panels/InspectorGV.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kit {
class TextView;
}

namespace pellum {

class TextUrlInspector : public InspectorGV {
    KIT_CLASS(TextUrlInspector)
public:
    std::string inspectorName() const override { return "Text Link"; }
    bool canInspect(Graphic* graphic) override { (void)graphic; return false; }
    void takeValuesFromVXG(Graphic* graphic) override { (void)graphic; }
    void loadValuesIntoVXG(Graphic* graphic) override { (void)graphic; }

    void showTextLinkNumberInText(const std::string* link, int number, kit::TextView* text) override;
    void emptyInspector();
    void updateLink(kit::Object* sender = nullptr);
    void deleteLink(kit::Object* sender = nullptr);
    void openAURL(kit::Object* sender = nullptr);
    void loadAnchors(kit::Object* sender = nullptr);
    void loadDestPopupPNumAnchor(bool local, int page, const std::optional<std::string>& anchor);
    std::optional<std::string> destinationAnchor() const;
    void updateUI(kit::Object* sender = nullptr);
    void comboBoxChangedSelection();
    void goToEndOfText();
    // Editing began or ended in the page field (kind 0) or the URL field (kind 1).
    void controlTextDidBeginEditing(QObject* control);
    void controlTextDidEndEditing(QObject* control) { controlTextDidBeginEditing(control); }

    kit::TextView* editedText() const { return text_.get(); }
    // The text is gone (its editing ended).
    void forgetText() { text_ = nullptr; }

    QComboBox* urlField() { view(); return urlField_; }
    QLineEdit* pageNumField() { view(); return pageNumField_; }
    QButtonGroup* thisDocOrURLMatrix() { view(); return thisDocOrURLMatrix_; }
    QPushButton* openButton() { view(); return openButton_; }
    QComboBox* destAnchorPopup() { view(); return destAnchorPopup_; }
    QLineEdit* anchorNameField() { view(); return anchorNameField_; }
    QPushButton* updateButton() { view(); return updateButton_; }
    QPushButton* deleteButton() { view(); return deleteButton_; }

protected:
    QWidget* makeLayout() override;

private:
    kit::Ref<kit::TextView> text_;
    QComboBox* urlField_ = nullptr;
    QLineEdit* pageNumField_ = nullptr;
    QButtonGroup* thisDocOrURLMatrix_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QComboBox* destAnchorPopup_ = nullptr;
    QLineEdit* anchorNameField_ = nullptr;
    QPushButton* updateButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
};

}  // namespace pellum
