// AppVellix: the product's application object. The current tool belongs to the main
// window's document; quitting reviews the unsaved documents and removes the per-run
// temporary folder.
#pragma once

#include <functional>
#include <string>

#include "app/AppTamberDesign.h"

namespace kit {
class Pasteboard;
}

namespace pellum {

class DocumentVellix;
class GraphicViewTamberDesign;
class TextGraphic;

class AppVellix : public AppTamberDesign {
    KIT_CLASS(AppVellix)
public:
    AppVellix();
    static AppVellix* shared();

    int appNumber() const override { return 86; }
    DocumentVellix* currentVellixDocument() const;
    int layoutCount() const override;

    const kit::Class* currentGraphic() const override;
    void setCurrentGraphic(const kit::Class* graphicClass) override;
    int currentLayer() const override { return 0; }
    DocumentServices* mainDocument() override;

    bool cleanUpWorld() override;
    bool validateMenuItem(kit::MenuItem* item) override;

    // Export flags.
    bool isMakingGIF() const override { return makingGIF_; }
    void setIsMakingGIF(bool f) { makingGIF_ = f; }
    bool isMakingJPEG() const override { return isMakingJPEG_; }
    void setIsMakingJPEG(bool f) { isMakingJPEG_ = f; }
    bool isExportingHTML() const override { return isExportingHTML_; }
    void setIsExportingHTML(bool f) { isExportingHTML_ = f; }
    void setWantsAlpha(bool f) { wantsAlpha_ = f; }
    bool wantsAlpha() const override;
    bool isMakingPicture() const override { return makingGIF_ || isMakingJPEG_; }
    int bitDepth() const override;

    // The user's template folder, or with the flag the shared one; missing levels are made.
    static std::string templateDirectory(bool shared);
    // The New From Template panel is to give a plain new document.
    static void noFileSelected();
    // Services for other programs (on the D-Bus session bus through ServicesProvider):
    // the pasteboard's text as a text block, one Undo step; its graphics or picture as
    // the front document's selection. Both run the deferred launch first.
    void createTextBlockUserDataError(kit::Pasteboard& pasteboard, const std::string& userData, std::string* error);
    void getEPSUserDataError(kit::Pasteboard& pasteboard, const std::string& userData, std::string* error);
    // As getEPS, then the picture now selected is traced ("traceTIFFIn:", registered by
    // the tracer's module).
    void autotraceUserDataError(kit::Pasteboard& pasteboard, const std::string& userData, std::string* error);
    // The pasteboard's plain text as a new text effect of the mode the user data names, in
    // the front document, one Undo step.
    void textEffectUserDataError(kit::Pasteboard& pasteboard, const std::string& userData, std::string* error);

    // Makes the menu bar of the application's windows (actions by name, Ctrl shortcuts).
    void registerActions();

    // The default page layout: the file "OS_PrintInfo" in the library folder, read back
    // (new settings when it is missing or damaged); saving writes the shared settings
    // there atomically, or alerts "Save Page Layout".
    static std::string printInfoPath();
    kit::Ref<PrintInfo> defaultPrintInfo() override;
    bool saveDefaultPrintInfo() override;

    // Sent to every product document when the preferences change.
    void updateUnits(int units);
    void updateUseCache(bool flag);

    // ---- Panels and bundles (AppVellix+Panels.cpp) ---------------------------------------------
    // The colour panel, with opacity when "AllowAlpha" is on.
    void orderFrontColorPicker(kit::Object* sender);
    void showHelp(kit::Object* sender);
    // The Animator bundle, loaded on first use, in front.
    void loadAnimator(kit::Object* sender);
    // The page browser bundle, loaded on first use, in front with the current document.
    void orderFrontPagewalk(kit::Object* sender);
    void explodeMenus(kit::Object* sender);
    // A copy of the named document of the shipped "Tutorials" folder as a new untitled
    // document; null (and a beep) for a name that is no plain file name there.
    DocumentVellix* openTutorial(const std::string& fileName);

    // ---- Web documents (AppVellix+Web.cpp) -------------------------------------------------
    // Opens a document that comes with the program ("Tutorials/14_HTML_Sample"), in HTML
    // mode, in front; an alert when it is missing.
    DocumentVellix* loadHTMLFile(const std::string& name);
    void newHTML(kit::Object* sender);
    void HTMLHelp(kit::Object* sender);
    void HTMLSample(kit::Object* sender);
    // The HTML of a text graphic of a page of the document; registered by the web export.
    using TextToHTMLHook = std::function<std::string(TextGraphic*, DocumentVellix*, GraphicViewTamberDesign*)>;
    static TextToHTMLHook& textToHTMLHook();
    // The service: the pasteboard's RTF (or plain text) as HTML, which replaces the
    // pasteboard's contents as plain text; the front document (a new one when none is
    // open) lends its page settings. An error when there is no text or no converter.
    void convertRTFToHTMLUserDataError(kit::Pasteboard& pasteboard, const std::string& userData, std::string* error);


private:
    void registerPanelActions();
    void registerWebActions();
    bool makingGIF_ = false;
    bool wantsAlpha_ = false;
    bool isMakingJPEG_ = false;
    bool isExportingHTML_ = false;
};

}  // namespace pellum
