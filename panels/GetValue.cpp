/*
 * Asks the user for a whole number or a string in a modal window. The static accessors hand out
 * one kept panel per class, whose constructor builds the field. A run goes through confirmed,
 * which blocks until the modal loop ends and hides the window; after that the text is read and
 * checked.
 */
#include "panels/GetValue.h"

#include <QIntValidator>
#include <QLineEdit>

#include "platform/appkit/Application.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(GetValue, EditorController, 0)
KIT_DEFINE_CLASS(GetStringValue, EditorController, 0)

namespace {
// Kept to the end of the process: its widgets never outlive the Qt application.
template <class T>
T* keptInstance() {
    // The extra retain keeps the object alive once the local Ref lets go of its own reference;
    // without it the stored pointer would dangle.
    static T* shared = [] {
        kit::Ref<T> made = kit::make<T>();
        made->retain();
        return made.get();
    }();
    return shared;
}

// Runs the window modally; whether it ended by OK.
bool confirmed(kit::Panel* window, QLineEdit* field) {
    field->selectAll();
    field->setFocus();
    const int result = kit::Application::shared().runModalForWindow(window);
    window->orderOut();
    return result == kit::Application::RunStopped;
}
}  // namespace

GetValue::GetValue() {
    numberField_ = new QLineEdit;
    numberField_->setValidator(new QIntValidator(numberField_));
    QObject::connect(numberField_, &QLineEdit::returnPressed, [this] { ok(); });
    makeWindow(kit::localized("Pellum", "Value"), numberField_);
}

GetValue* GetValue::new_() { return keptInstance<GetValue>(); }

int GetValue::runModal() {
    if (!confirmed(window(), numberField_)) return -1;
    bool ok = false;
    // An empty field fails the conversion and gives -1, while 42 gives 42.
    const int value = numberField_->text().trimmed().toInt(&ok);
    return ok ? value : -1;
}

GetStringValue::GetStringValue() {
    stringField_ = new QLineEdit;
    QObject::connect(stringField_, &QLineEdit::returnPressed, [this] { ok(); });
    makeWindow(kit::localized("Pellum", "Name"), stringField_);
}

GetStringValue* GetStringValue::instance() { return keptInstance<GetStringValue>(); }

std::optional<std::string> GetStringValue::runModalForString(const std::string& s) {
    // The text goes in before confirmed selects it, so typing replaces the suggestion.
    stringField_->setText(QString::fromStdString(s));
    if (!confirmed(window(), stringField_) || stringField_->text().isEmpty()) return std::nullopt;
    return stringField_->text().toStdString();
}

}  // namespace pellum
