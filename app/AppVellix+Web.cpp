// AppVellix: the web documents that come with the program, and rich text to HTML for
// other programs.
#include <sys/stat.h>

#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "canvas/PasteboardTypes.h"
#include "canvas/changes/Change.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Resources.h"

namespace pellum {

void AppVellix::registerWebActions() {
    registerAction("newHTML:", [this](kit::Object* s) { newHTML(s); });
    registerAction("HTMLHelp:", [this](kit::Object* s) { HTMLHelp(s); });
    registerAction("HTMLSample:", [this](kit::Object* s) { HTMLSample(s); });
}

// Opens a bundled document by its resource name without the extension and marks it as HTML. The
// result is null if the file is missing or does not open, but the alert appears just for the
// missing file.
DocumentVellix* AppVellix::loadHTMLFile(const std::string& name) {
    const std::string path = kit::resourcePath(name + ".pellum");
    struct stat st {};
    // The path is tested here so that the alert can name the missing document: Manual/08_HTML_Help
    // is looked up as Manual/08_HTML_Help.pellum.
    if (::stat(path.c_str(), &st) != 0) {
        std::string message = kit::localized("Pellum", "Couldn't find HTML file:  %@.pellum");
        kit::runAlert(kit::localized("Pellum", "Online Manual"), formatObject(message, name),
                      kit::localized("tamberLib", "OK"));
        return nullptr;
    }
    DocumentVellix* doc = FileOpening::openDocFromFile(path);
    if (!doc) return nullptr;
    doc->setIsHTML(true);
    if (GraphicView* view = doc->canvas()) view->cleanUpDirt();
    if (kit::Window* w = doc->window()) w->makeKeyAndOrderFront();
    return doc;
}

void AppVellix::newHTML(kit::Object* sender) {
    (void)sender;
    loadHTMLFile("Tutorials/99_HTMLTemplate");
}

void AppVellix::HTMLHelp(kit::Object* sender) {
    (void)sender;
    loadHTMLFile("Manual/08_HTML_Help");
}

void AppVellix::HTMLSample(kit::Object* sender) {
    (void)sender;
    loadHTMLFile("Tutorials/14_HTML_Sample");
}

AppVellix::TextToHTMLHook& AppVellix::textToHTMLHook() {
    // One hook for the whole process, handed out by reference so that another module can assign
    // it. It is empty until then, and convertRTFToHTMLUserDataError tests for that before calling
    // it.
    static TextToHTMLHook hook;
    return hook;
}

void AppVellix::convertRTFToHTMLUserDataError(kit::Pasteboard& pasteboard, const std::string& userData,
                                              std::string* error) {
    (void)userData;
    // Lets each early return below set the message in one statement, also when the caller passed a
    // null error.
    auto fail = [error](const std::string& text) {
        if (error) *error = text;
    };
    std::string type;
    // RTF is tried first and the empty test stops plain text from replacing it, so a pasteboard
    // with both types is read as RTF.
    for (const char* t : {kit::RTFPboardType, kit::StringPboardType})
        if (type.empty() && IncludesType(pasteboard.types(), t)) type = t;
    if (type.empty()) return fail(kit::localized("Pellum", "Error: Pasteboard doesn't contain Text or RTF."));
    if (!textToHTMLHook()) return fail("The web export is not available.");
    DocumentVellix* doc = FileOpening::topDocument();
    // Building the text graphic needs a canvas, so a document is created when none is open. The
    // cheaper tests for type and hook come first, so a request that fails them opens no window.
    if (!doc) doc = FileOpening::newDocument();
    GraphicViewTamberDesign* view = doc ? doc->canvas() : nullptr;
    if (!view) return fail("There is no document to convert the text in.");
    std::optional<std::string> text = pasteboard.stringForType(type);
    auto graphic = kit::make<TextGraphic>();
    if (!text || !graphic->initFromDataIn(&*text, view))
        return fail(kit::localized("Pellum", "Error: Pasteboard doesn't contain Text or RTF."));
    // The graphic serves as input for the hook and is not inserted into the document here.
    std::string html = textToHTMLHook()(graphic.get(), doc, view);
    // Declaring the type comes before setting its data and replaces the types that came with the
    // request. The input was copied into text earlier, so it is no longer needed on the
    // pasteboard.
    pasteboard.declareTypesOwner({kit::StringPboardType}, nullptr);
    pasteboard.setStringForType(html, kit::StringPboardType);
}

}  // namespace pellum
