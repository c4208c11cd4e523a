// Info: the information panel, with the user's login name and the program's version.
#pragma once

#include <string>

#include "app/EditorController.h"

class QLabel;

namespace pellum {

class Info : public EditorController {
    KIT_CLASS(Info)
public:
    Info();
    // A new panel.
    static kit::Ref<Info> new_();
    // The one kept for the application's Info command.
    static Info* shared();
    void customize();
    void showIt() { showPanel(); }
    void showPanel(kit::Object* sender = nullptr);
    // Forwards help: to the application.
    void help(kit::Object* sender = nullptr);
    QLabel* youAreField() const { return youAreField_; }
    QLabel* versionField() const { return versionField_; }
    // The login name of the user running the program; empty when unknown.
    static std::string loginName();

private:
    QLabel* youAreField_ = nullptr;
    QLabel* versionField_ = nullptr;
};

}  // namespace pellum
