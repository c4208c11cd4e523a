// EditorController: the base of the modal editor panels. Its OK button stops the
// application's modal run over its window, its Cancel button aborts it.
#pragma once

#include <memory>
#include <string>

#include "platform/appkit/Panel.h"
#include "platform/foundation/Object.h"

class QBoxLayout;
class QPushButton;
class QWidget;

namespace pellum {

class EditorController : public kit::Object {
    KIT_CLASS(EditorController)
public:
    EditorController() = default;
    ~EditorController() override;

    void ok(kit::Object* sender = nullptr);
    void revert(kit::Object* sender = nullptr);
    kit::Panel* window() const { return window_.get(); }
    // The OK and Cancel buttons.
    QWidget* okRevertMatrix() const { return okRevertMatrix_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* revertButton() const { return revertButton_; }

protected:
    // Makes the window around the contents, the OK and Cancel buttons below them.
    void makeWindow(const std::string& title, QWidget* contents, bool withButtons = true);
    QWidget* contents() const { return contents_.get(); }
    // Subclasses with a layout of their own make the window themselves.
    kit::Ref<kit::Panel> window_;

private:
    std::unique_ptr<QWidget> contents_;
    QWidget* okRevertMatrix_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* revertButton_ = nullptr;
};

}  // namespace pellum
