// GetValue and GetStringValue: modal panels that ask for a number and for a string.
#pragma once

#include <optional>
#include <string>

#include "app/EditorController.h"

class QLineEdit;

namespace pellum {

class GetValue : public EditorController {
    KIT_CLASS(GetValue)
public:
    GetValue();
    // The one panel of the process.
    static GetValue* new_();
    // The number typed and confirmed; -1 when cancelled or when the field holds no number.
    int runModal();
    QLineEdit* numberField() const { return numberField_; }

private:
    QLineEdit* numberField_ = nullptr;
};

class GetStringValue : public EditorController {
    KIT_CLASS(GetStringValue)
public:
    GetStringValue();
    static GetStringValue* instance();
    // The string confirmed; nothing when cancelled or empty.
    std::optional<std::string> runModalForString(const std::string& s);
    QLineEdit* stringField() const { return stringField_; }

private:
    QLineEdit* stringField_ = nullptr;
};

}  // namespace pellum
