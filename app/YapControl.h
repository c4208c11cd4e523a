// YapControl: the PostScript workbench: the shared output window and its view, the code
// windows, and opening code files.
#pragma once

#include <string>
#include <vector>

#include "platform/appkit/Window.h"
#include "platform/foundation/Object.h"

class QPushButton;

namespace pellum {

class YapDocument;
class YapOutput;
struct PrintInfo;

class YapControl : public kit::Object, public kit::WindowDelegate {
    KIT_CLASS(YapControl)
public:
    YapControl();
    ~YapControl() override;
    // The one controller, made with its output window on first use.
    static YapControl* sharedInstance();
    static YapControl* new_() { return sharedInstance(); }
    // The controller when it has been made; null otherwise.
    static YapControl* existing();

    // The output window in front and a new code window.
    YapDocument* createWindow(kit::Object* sender = nullptr);
    YapDocument* newWindow(kit::Object* sender = nullptr);
    // Open...: a file of the types "ps" and "eps" or without extension into a new window.
    void openDocument(kit::Object* sender = nullptr);
    YapDocument* appOpenFile(const std::string& path);

    kit::Window* outputWindow() const { return outputWindow_.get(); }
    YapOutput* outputView() const { return outputView_; }
    QPushButton* stopButton() const { return stopButton_; }
    PrintInfo* printInfo() const;
    // The output view takes the paper size of the print settings, each side 72 to 1728.
    void setPageSizeFromPrintInfo(kit::Object* sender = nullptr);
    // The page layout panel on the output's print settings.
    void changeLayout(kit::Object* sender = nullptr);
    // Print: the output view inside 24-point margins of its print settings; NO when it
    // failed or was cancelled.
    bool doPrint(kit::Object* sender = nullptr);
    // The output's print settings become the application's shared ones.
    void windowDidBecomeKey(kit::Window* window) override;

    const std::vector<kit::Ref<YapDocument>>& codeWindows() const { return windows_; }
    // Quit: every edited code window asks; NO when one was cancelled.
    bool reviewUnsaved();
    // A code window closed: the controller lets it go.
    void codeWindowClosed(YapDocument* document);

private:
    kit::Ref<kit::Window> outputWindow_;
    YapOutput* outputView_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    kit::Ref<kit::Object> printInfo_;
    std::vector<kit::Ref<YapDocument>> windows_;
    std::vector<kit::Ref<YapDocument>> closed_;
};

}  // namespace pellum
