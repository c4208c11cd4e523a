// Suggestion: the form for suggestions and problem reports. It is mailed to the support
// address or printed for posting, with the sender's details and the program's version.
#pragma once

#include <memory>
#include <string>

#include "platform/appkit/Panel.h"
#include "platform/foundation/Object.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pellum {

struct PrintInfo;

class Suggestion : public kit::Object {
    KIT_CLASS(Suggestion)
public:
    Suggestion();
    ~Suggestion() override;
    // The shared form, made on first use.
    static Suggestion* new_();

    // The version and program name filled in, the problem text selected, in front.
    void orderFront(kit::Object* sender = nullptr);
    void emailSuggestion(kit::Object* sender = nullptr);
    void printSuggestion(kit::Object* sender = nullptr);
    // The header of the report: for posting, the address to post it to.
    std::string getMessage(bool snail) const;
    // The whole report sent or printed; the form empties and closes only when that worked.
    bool subprocessOutput(const std::string& extra);
    // To "SupportEmail", or the built-in address when it is empty.
    bool nextMail(const std::string& text);
    bool reallyPrintSuggestion(const std::string& text);
    static std::string supportAddress();
    static std::string postalAddress();

    kit::Panel* window() const { return window_.get(); }
    QLineEdit* nameCell() const { return nameCell_; }
    QLineEdit* companyCell() const { return companyCell_; }
    QLineEdit* appNameCell() const { return appNameCell_; }
    QLineEdit* versionCell() const { return versionCell_; }
    QPlainTextEdit* problemText() const { return problemScrollText_; }
    QPushButton* mailButton() const { return mailButton_; }
    QPushButton* printButton() const { return printButton_; }
    PrintInfo* printInfo() const;
    const void* printView() const { return printView_.get(); }

private:
    bool doitNow();
    struct PrintView;
    kit::Ref<kit::Panel> window_;
    QLineEdit* nameCell_ = nullptr;
    QLineEdit* companyCell_ = nullptr;
    QLineEdit* appNameCell_ = nullptr;
    QLineEdit* versionCell_ = nullptr;
    QPlainTextEdit* problemScrollText_ = nullptr;
    QPushButton* mailButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    kit::Ref<kit::Object> printInfo_;
    std::unique_ptr<PrintView> printView_;
    bool isSnailMail_ = false;
};

}  // namespace pellum
