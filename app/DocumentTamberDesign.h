// DocumentTamberDesign: the object behind one document window. It owns the window, the
// scroll view and the page canvas shown there, its print info, name and folder, and is
// the window's delegate and the undo manager of every edit made in its window.
#pragma once

#include <functional>
#include <string>

#include "app/AppTamberDesign.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "model/AppServices.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Zone.h"

namespace kit {
class Pasteboard;
}

namespace pellum {

class DrawSpellText;

class DocumentTamberDesign : public ChangeManager, public kit::WindowDelegate, public DocumentServices,
                             public kit::FieldEditorSupplier {
    KIT_CLASS(DocumentTamberDesign)
public:
    DocumentTamberDesign();
    ~DocumentTamberDesign() override;

    // A new untitled document with its window.
    static kit::Ref<DocumentTamberDesign> newDocument();
    // A document with its zone and print info, without a window (the loaders make it).
    static kit::Ref<DocumentTamberDesign> newNoWindow();
    // Closes every document without asking and frees them; the application calls it
    // after its run ends, while the window system still stands.
    static void releaseAllDocuments();
    // The documents whose windows are open, in the order made.
    static std::vector<DocumentTamberDesign*> allDocuments();

    // ---- Zones --------------------------------------------------------------------------------
    static kit::Ref<kit::Zone> newZone();
    static void reuseZone(kit::Ref<kit::Zone> zone);
    kit::Zone* zone() const { return zone_.get(); }

    // ---- Construction -------------------------------------------------------------------------
    void getPI();
    virtual void initThings();
    virtual void finishInitializing();
    // What a document read from a file does once its window is made.
    virtual void initThingForLoadingWithTitle(const std::string& title) { (void)title; }
    virtual kit::Ref<GraphicViewTamberDesign> makeView(const kit::Rect& frame);
    virtual bool releaseWhenClosed() const { return false; }
    kit::Window* createWindowForViewRect(GraphicViewTamberDesign* view, const kit::Rect* rect);
    static kit::Size getContentSizeForViewScrollView(GraphicViewTamberDesign* view, TiledScrollView* scrollView = nullptr);
    // The class of the zoom accessory beside the horizontal scroller.
    virtual TiledScrollView::AccessoryFactory zoomClass() const;
    // The zoom accessory when it shows the selection's name; null otherwise.
    ZoomAccessory* zoomAccessory() override;

    // ---- Names ----------------------------------------------------------------------------------
    const std::string& name() const { return name_; }
    std::string docName() const override { return name_; }
    const std::string& directory() const { return directory_; }
    std::string filename();
    bool setName(const std::string* path);
    bool setNameAndDirectory(const std::string* name, const std::string* directory);
    static std::string untitledName();
    virtual std::string fileSuffix() const { return "pellum"; }
    virtual bool wantsPlainTitle() const { return false; }
    bool isSameAs(const std::string& path);
    bool haveSavedDocument() const { return haveSavedDocument_; }
    void setHaveSavedDocument(bool flag) { haveSavedDocument_ = flag; }
    // Restarts the untitled numbering (tests).
    static void resetUntitledCounter();

    // ---- Accessors ------------------------------------------------------------------------------
    GraphicViewTamberDesign* view() override { return view_.get(); }
    GraphicViewTamberDesign* canvas() const { return view_.get(); }
    kit::Window* window() const { return window_.get(); }
    TiledScrollView* scrollView() const { return scrollView_.get(); }
    PrintInfo* printInfo() const { return printInfo_.get(); }
    void setPrintInfo(PrintInfo* info);

    // ---- Window services ------------------------------------------------------------------------
    void scrollToTop();
    void resetCursor();
    // The I-beam while a text is edited on the page, else the application's cursor.
    QCursor cursor() const;
    void resetScrollers();
    // Lays the scroll view out around the page; the content size it needs into size.
    void resetScrollersAndGetSize(kit::Size* size);
    // Shows or hides the rulers (the View menu's Show Ruler / Hide Ruler).
    void hideRuler(kit::Object* sender = nullptr);
    virtual void updateInspector();
    // Whether the window shows the edited mark.
    bool isDocumentEdited() const;

    // ---- Undo-manager hooks -----------------------------------------------------------------------
    void changeWasDone() override;
    void changeWasUndone() override;
    void changeWasRedone() override;
    // An inspector edit: one left without an undo record marks the document edited.
    void attributesChanged() override;
    // The change manager's marks, shown in the window as they change.
    void dirty() override;
    void clean() override;
    void dirtyDocument() { dirty(); }
    void cleanDocument() { clean(); }

    // ---- Text editing ------------------------------------------------------------------------------
    // The rich field editor for text graphics (and the application), a plain one for other
    // graphics, the window's own for anything else.
    kit::TextView* windowWillReturnFieldEditorToObject(kit::Window* window, kit::Object* client) override;
    // Ends any editing in the window.
    void clearEditor();
    // A date text at the top right of the page, as one new graphic.
    void insertDate(kit::Object* sender = nullptr);

    // ---- Services requestor (DocumentTamberDesign+Services.cpp) --------------------------------
    // The documents offer their file to other programs' services: file names out, nothing
    // back. The first call of the process registers that; later calls do nothing.
    static void registerForServicesMenu();
    static bool registeredForServices();
    // This document for a request of its file's name; null without a file or for other
    // types.
    DocumentTamberDesign* validRequestorForSendTypeReturnType(const std::string& sendType, const std::string& returnType);
    // The file's name on the pasteboard (an edited document asks "Service" to save first).
    bool writeSelectionToPasteboardTypes(kit::Pasteboard* pasteboard, const std::vector<std::string>& types);

    // ---- Menu validation ----------------------------------------------------------------------------
    virtual bool validateMenuItem(kit::MenuItem* item);

    // ---- Saving (the file format comes with the document package) -----------------------------
    // Saves the document; false when it could not be saved (then nothing is lost).
    virtual bool save(kit::Object* sender);
    using SaveHandler = std::function<bool(DocumentTamberDesign*)>;
    static void setSaveHandler(SaveHandler handler);

    // ---- Closing --------------------------------------------------------------------------------------
    bool windowShouldCloseCancellable(kit::Object* sender, bool cancellable);
    bool windowShouldClose(kit::Window* window) override;
    void windowWillClose(kit::Window* window) override;
    void windowDidBecomeKey(kit::Window* window) override;
    void close(kit::Object* sender = nullptr);
    // Closes the window without asking (after the question was answered).
    void closeWindowNow();
    virtual void closeDocument();
    bool isClosed() const { return closed_; }

protected:
    void registerWindowActions();
    void showEditedMark();

    kit::Ref<GraphicViewTamberDesign> view_;
    kit::Ref<kit::Window> window_;
    kit::Ref<TiledScrollView> scrollView_;
    kit::Ref<PrintInfo> printInfo_;
    std::string name_;
    std::string directory_;
    bool haveSavedDocument_ = false;
    kit::Ref<kit::Zone> zone_;
    bool closed_ = false;
    bool closingAsked_ = false;
    kit::Ref<DrawSpellText> richEditor_;
    kit::Ref<DrawSpellText> plainEditor_;
};

}  // namespace pellum
