// What graphics ask of the application object and of the main window's document.
// The application registers its implementation at start-up; until then a neutral one
// answers (zoom 1, layer 0, no inspector, no document).
#pragma once

#include <string>

#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace pellum {

class InspectorServices;
class GraphicCanvas;

// The zoom accessory beside a document's horizontal scroller: its name field shows
// a text while a graphic is tracked.
class ZoomAccessory {
public:
    virtual ~ZoomAccessory() = default;
    virtual void setSelectedGraphicName(const std::string& name) = 0;
};

// The main window's document, as graphics and records see it.
class DocumentServices {
public:
    virtual ~DocumentServices() = default;
    // The canvas of the current page; null when none.
    virtual GraphicCanvas* view() { return nullptr; }
    // The document's file name without its folder.
    virtual std::string docName() const = 0;
    // The title of page n (from 0), made unique among the pages before it; empty for a
    // page without a title or an index outside the pages.
    virtual std::string titleForPage(int n) const { (void)n; return {}; }
    // The link target of page n (from 0) in the web export under way; empty outside one.
    virtual std::string webPageHREF(int n) const { (void)n; return {}; }
    virtual void disableChanges() {}
    virtual void enableChanges() {}
    // The zoom accessory of the document's scroll view; null when it has none that
    // shows names.
    virtual ZoomAccessory* zoomAccessory() { return nullptr; }
    // Shows page n (from 0).
    virtual void setCurrentPageNumber(int n) { (void)n; }
    // The inspector edited the selection of the document's canvas.
    virtual void attributesChanged() {}
};

class AppServices {
public:
    virtual ~AppServices() = default;

    // The registered application; the neutral one when none is registered.
    static AppServices& shared();
    // Registers the application (not owned); null goes back to the neutral one.
    static void setShared(AppServices* app);

    // The single inspector controller; null when there is none (headless).
    virtual InspectorServices* inspector() { return nullptr; }
    // Zoom for graphics: the document being loaded's, else the main canvas's; 1 when none.
    virtual float zoom() const { return 1.0f; }
    // Layer for new graphics; 0 when the main window holds no document.
    virtual int currentLayer() const { return 0; }
    // Clears the current graphic class and answers false.
    virtual bool graphicNotValid() { return false; }
    // The default font for new text.
    virtual kit::Ref<kit::Font> defaultFont();
    // The font of new date texts.
    virtual kit::Ref<kit::Font> currentFont() { return defaultFont(); }
    // The boolean default "LockDrawsMinimum".
    virtual bool lockDrawsMinimum() const;
    // Window depth for cached images (520 for 24-bit colour).
    virtual int bitDepth() const { return 520; }
    virtual bool wantsAlpha() const { return true; }
    // Whether a GIF or JPEG picture is being made.
    virtual bool isMakingPicture() const { return false; }
    virtual bool isMakingGIF() const { return false; }
    virtual bool isMakingJPEG() const { return false; }
    virtual bool isExportingHTML() const { return false; }
    // Page borders: whether they are drawn (NOT "DontDrawPageBorder") and their colour
    // ("PageBorderColor").
    virtual bool drawsPageBorder() const;
    virtual kit::Ref<kit::Color> pageBorderColor() const;
    // The per-run temporary folder.
    virtual std::string temporaryDirectory() const;
    virtual void startEditMode(short type) { (void)type; }
    virtual void endEditMode() {}
    // The main window's document; null when there is none.
    virtual DocumentServices* mainDocument() { return nullptr; }
};

}  // namespace pellum
