// YapDocument: one PostScript code window: a plain-text editor of PostScript source that
// opens and saves ".ps" and ".eps" files, runs the code in the shared output view,
// inserts an EPS header with the box dragged out there, and turns the code into a
// graphic of the top document. Closing an edited window asks to save it.
#pragma once

#include <string>
#include <string_view>

#include "platform/appkit/Window.h"
#include "platform/foundation/Object.h"

class QPlainTextEdit;

namespace pellum {

class YapControl;
struct PrintInfo;

class YapDocument : public kit::Object, public kit::WindowDelegate {
    KIT_CLASS(YapDocument)
public:
    YapDocument();
    ~YapDocument() override;

    // A new code window, placed in the cascade and named "PS untitled N", in front.
    static kit::Ref<YapDocument> newForController(YapControl* controller);
    // A new code window holding the file; null (after "Can't open file.") when it cannot
    // be read.
    static kit::Ref<YapDocument> newFromFile(const std::string& path, YapControl* controller);
    // Restarts the untitled numbering and the cascade (tests).
    static void resetCounters();

    // The file's text (UTF-8; other bytes read as Latin-1) replaces the code; the window
    // takes the file's name. NO, with the text and name as they were, when it cannot be
    // read.
    bool loadTextFromFile(const std::string& path);
    // Writes the code to the path atomically; the window takes its name and is no longer
    // edited. NO after "Can't save file.", with name and edited state unchanged.
    bool saveDocument(const std::string& path);
    // Save: to the window's file, or asks for one first. Save As always asks.
    bool savePS(kit::Object* sender = nullptr);
    bool savePSAs(kit::Object* sender = nullptr);
    void openPS(kit::Object* sender = nullptr);
    // A dropped file: an edited window asks first (Save, Don't Save, Cancel).
    bool dropFile(const std::string& path);

    // Runs the code in the output view.
    void execute(kit::Object* sender = nullptr);
    // The conformance check: short code fails quietly; "%!PS-Adobe" passes; otherwise the
    // user chooses (OK fails, Try Anyway passes, Insert Header inserts one and passes).
    bool hasHeader();
    enum class HeaderCheck { TooShort, Conforming, NotConforming };
    static HeaderCheck checkHeader(std::string_view code);
    // The EPS header for the box, inserted before the code.
    void emitHeader(kit::Object* sender = nullptr);
    static std::string emitHeaderToDateBbox(const std::string& title, const std::string& date, kit::Rect box,
                                            const std::string& user);
    // The code on the general pasteboard as PostScript and as text.
    void copyToPS(kit::Object* sender = nullptr);
    // The code as a graphic pasted into the top document (a new one when none is open).
    void makeGraphic(kit::Object* sender = nullptr);
    // Pasted PostScript data is read as Latin-1; other pastes as text.
    void pasteIn(kit::Object* sender = nullptr);

    // Print: the code on sheets of the code print settings, inside 24-point margins; NO
    // when it failed or was cancelled.
    bool doPrint(kit::Object* sender = nullptr);
    // The print settings of code texts: the default page with 24-point margins, kept.
    static PrintInfo* codePrintInfo();
    // The shared find panel on the code: in front (the code keeps the keyboard), the next
    // or previous occurrence, the selection as the search string (an empty one beeps).
    void findPanel(kit::Object* sender = nullptr);
    void findNext(kit::Object* sender = nullptr);
    void findPrevious(kit::Object* sender = nullptr);
    void enterSelection(kit::Object* sender = nullptr);
    void jumpToSelection(kit::Object* sender = nullptr);

    const std::string& docName() const { return name_; }
    const std::string& directory() const { return directory_; }
    std::string filename() const;
    bool setNameAndDirectory(const std::string* name, const std::string* folder);
    bool isEdited() const { return edited_; }
    void setEdited(bool flag);
    std::string text() const;
    void setText(const std::string& text);
    kit::Window* window() const { return window_.get(); }
    QPlainTextEdit* textView() const { return text_; }
    void orderCodeWindowFront(kit::Object* sender = nullptr);

    // The window asks before an edited code is lost: NO keeps it open.
    bool windowShouldClose(kit::Window* window) override;
    void windowWillClose(kit::Window* window) override;
    // Closes without asking.
    void closeNow();

private:
    // Save, Don't Save or Cancel for the edited code; NO for Cancel or a failed save.
    bool askToSave();
    YapControl* controller_ = nullptr;  // not owned: the shared controller
    kit::Ref<kit::Window> window_;
    QPlainTextEdit* text_ = nullptr;
    std::string name_, directory_;
    bool edited_ = false;
    bool closed_ = false;
};

}  // namespace pellum
