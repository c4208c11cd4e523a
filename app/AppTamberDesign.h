// AppTamberDesign: the application object's generic part. It keeps the process-wide state
// that every subsystem asks for: current document and tool, inspector, units, cursors,
// folders, print settings and flags; and it runs the quit review. It stands beside the
// kit application (kit::Application::shared()) as its delegate, so it follows it in the
// action chain.
#pragma once

#include <QCursor>
#include <memory>
#include <string>
#include <vector>

#include "model/AppServices.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Responder.h"
#include "platform/foundation/Object.h"

namespace kit {
class TextView;
class Window;
class MenuItem;
struct Event;
}  // namespace kit

namespace pellum {

class DocumentTamberDesign;
class DocumentVellix;
class InspectorServices;
class GraphicCanvas;

// Page size and margins of the document's printer settings (points).
struct PrintInfo : public kit::Object {
    KIT_CLASS(PrintInfo)
public:
    kit::Size paperSize{612, 792};
    float leftMargin = 72, rightMargin = 72, topMargin = 72, bottomMargin = 72;
    bool landscape = false;
    float scale = 1;  // the print scaling factor
};

class AppTamberDesign : public kit::Responder, public kit::ApplicationDelegate, public AppServices {
    KIT_CLASS(AppTamberDesign)
public:
    AppTamberDesign();
    ~AppTamberDesign() override;

    // The application object; null before one is made.
    static AppTamberDesign* shared();

    virtual int appNumber() const { return 0; }

    // ---- Windows and documents ---------------------------------------------------------------
    // The main window's delegate when it is a document.
    virtual DocumentTamberDesign* currentDocument() const;
    // Every document window, from the last made to the first.
    static std::vector<kit::Window*> windowsLastFirst();
    static DocumentTamberDesign* documentInWindow(kit::Window* window);
    virtual int layoutCount() const;
    bool canUndo() const;
    void freeUndoBuffers(kit::Object* sender = nullptr);
    void redrawWindows();

    // ---- Zoom while loading ------------------------------------------------------------------
    float zoom() const override;
    void setIsLoadingDocument(bool flag) { isLoadingDocument_ = flag; }
    bool isLoadingDocument() const { return isLoadingDocument_; }
    void setLoadZoom(float z) { loadZoom_ = z; }
    void setHaveOpenedDocument(bool flag) { haveOpenedDocument_ = flag; }

    // ---- Current tool ------------------------------------------------------------------------
    // The graphic class the current tool creates; null for the selection arrow.
    virtual const kit::Class* currentGraphic() const { return currentGraphic_; }
    virtual void setCurrentGraphic(const kit::Class* graphicClass);
    // A class by the name of a tool image: null for "pointer", none or an unknown name.
    static const kit::Class* classForToolName(const std::string& name);
    bool graphicNotValid() override;
    void select(kit::Object* sender = nullptr) { (void)sender; setCurrentGraphic(nullptr); }
    void endEditMode() override { setCurrentGraphic(nullptr); }
    virtual int currentLayer() const override { return 0; }
    void setMode(int mode) { cursorMode_ = mode; }
    int cursorMode() const { return cursorMode_; }

    // ---- Inspector ---------------------------------------------------------------------------
    InspectorServices* inspector() override { return inspector_; }
    void setInspector(InspectorServices* inspector) { inspector_ = inspector; }
    InspectorServices* vellixController() { return inspector(); }

    // ---- Cursors -----------------------------------------------------------------------------
    static QCursor crossCursor();
    static QCursor zoomInCursor();
    static QCursor zoomOutCursor();
    static QCursor handCursor();
    static QCursor pencilCursor();
    static QCursor autoTraceCursor();
    static QCursor questionCursor();
    static QCursor horizCursor();
    static QCursor vertCursor();
    // The cursor for the pushed mode and the current tool.
    virtual QCursor cursor() const;
    // The cursor a graphic class names ("IBeam", "pencilCursor"); the cross-hair otherwise.
    static QCursor cursorOfGraphicClass(const kit::Class* graphicClass);
    unsigned char cursorPushed() const { return cursorPushed_; }
    // The modifier keys of an event choose a temporary cursor.
    void sendEvent(const kit::Event& event);

    // ---- Units -------------------------------------------------------------------------------
    static int defaultUnits();
    static float conversion();

    // ---- Errors ------------------------------------------------------------------------------
    static std::string unixError(int error);

    // ---- Folders -----------------------------------------------------------------------------
    static bool createWritableDirectory(const std::string& path);
    // The per-run temporary folder: "<process>-<user>-<day>" inside a folder private to
    // the user (0700, made with mkdtemp, owner checked), made once per run. Empty, with
    // the reason logged, when no private folder can be made.
    std::string temporaryDirectory() const override;
    // Removes the per-run temporary folder and its private parent: only files of this
    // user, never following links.
    static void removeTemporaryDirectory();
    static std::string libraryDirectory(bool create = true);
    static std::string defaultLibraryDirectory();
    static std::string localLibrary(bool flag = false) { (void)flag; return "/LocalLibrary"; }
    std::string currentDirectory() const;

    // ---- Print settings ----------------------------------------------------------------------
    // New print settings; the product's are the ones saved as the default page layout.
    virtual kit::Ref<PrintInfo> defaultPrintInfo();
    // Keeps the shared print settings as the default page layout; the base keeps none.
    virtual bool saveDefaultPrintInfo() { return false; }
    PrintInfo* sharedPrintInfo() const { return sharedPrintInfo_.get(); }
    void setSharedPrintInfo(PrintInfo* info) { sharedPrintInfo_ = kit::Ref<PrintInfo>(info); }

    // ---- Defaults read through the application ----------------------------------------------
    static int undoLevels();
    static bool drawBorder();
    bool drawsPageBorder() const override { return drawBorder(); }
    // "PageBorderColor", light grey when unset.
    kit::Ref<kit::Color> pageBorderColor() const override;
    static bool startWithRulers();
    static bool printFileName();

    // ---- Menus -------------------------------------------------------------------------------
    bool validateMenuItem(kit::MenuItem* item) override;
    // The field editor of the main window while a document edits text there; null otherwise.
    static kit::TextView* mainFieldEditor();
    // Commands of that field editor: alignment of the text, colour of the selection.
    void centerText(kit::Object* sender);
    void leftJustifyText(kit::Object* sender);
    void rightJustifyText(kit::Object* sender);
    void setBlackText(kit::Object* sender);
    void setDarkGrayText(kit::Object* sender);
    void setLightGrayText(kit::Object* sender);
    void setWhiteText(kit::Object* sender);
    // The font panel in front; Bold, Italic (tags 2, 1), Bigger and Smaller (3, 4) sent to
    // the text being edited as "changeFont:".
    void orderFrontFontPanel(kit::Object* sender);
    void changeFontTrait(kit::Object* sender);
    void registerTextActions();

    // ---- Mail (AppTamberDesign+Mail.cpp) -------------------------------------------------------
    // A new message to the recipient with the subject and body, handed to the desktop's
    // mail program (xdg-email, an argument vector). A recipient that is not a plain
    // address, or a mail program that fails, gives the "E-Mail" alert and NO.
    bool sendMailToSubjectBody(const std::string& recipient, const std::string& subject, const std::string& body);
    bool sendMailToSubject(const std::string& recipient, const std::string& subject) {
        return sendMailToSubjectBody(recipient, subject, {});
    }
    // An address the mail program takes as an address: name@domain, no blanks, controls
    // or leading "-", none of the characters that start a mailto query.
    static bool isPlainAddress(const std::string& address);
    // The suggestion form in front.
    void bugReport(kit::Object* sender = nullptr);

    // ---- Quitting ----------------------------------------------------------------------------
    void terminate(kit::Object* sender = nullptr);
    virtual bool cleanUpWorld() { return true; }
    bool anyDirtyDocs() const;
    void saveAll(kit::Object* sender = nullptr);
    static bool isTerminating();
    bool applicationShouldTerminate(kit::Application* app) override;

protected:
    InspectorServices* inspector_ = nullptr;
    const kit::Class* currentGraphic_ = nullptr;
    int cursorMode_ = 0;
    unsigned char cursorPushed_ = 0;
    bool isLoadingDocument_ = false;
    bool haveOpenedDocument_ = false;
    float loadZoom_ = 1.0f;
    kit::Ref<PrintInfo> sharedPrintInfo_;
    bool terminatingAccepted_ = false;
};

// Units conversions at the user interface.
float convertToPoints(float x);
float convertToUnits(float points);
float fconvertToPoints(float x);
float fconvertToUnits(float points);

}  // namespace pellum
