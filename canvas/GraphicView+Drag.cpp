// Drops on a page: colours onto the slot of the graphic under the pointer, effect files,
// files as graphics (or, with the Link wish, as linked pictures, link buttons or icons),
// saved link files, and other programs' image and text data.
#include <cstdio>
#include <filesystem>

#include "canvas/GraphicView.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/PageLinks.h"
#include "canvas/CanvasInspector.h"
#include "canvas/PasteboardTypes.h"
#include "canvas/PatternLibrary.h"
#include "canvas/changes/PatternChange.h"
#include "canvas/changes/SelectorChange.h"
#include "model/AppServices.h"
#include "model/Image.h"
#include "model/PatternServices.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/DataLink.h"
#include "platform/appkit/Dragging.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/Image.h"

namespace pellum {

namespace {

// Answers drags over a page in two phases. While the pointer moves, draggingEntered sorts the
// pasteboard by type and sets dragCopyOk_, dragLinkOk_ and hasFXFile_, which draggingUpdated reads
// on later moves and the drop reads again, so draggingEntered has to run first. On the drop,
// CanvasHostView sends colours, patterns and effect files to performDragOperation, and other files
// and data to concludeDragOperationAt, which places them as graphics or links. The colour and
// pattern methods serve both phases: a null colour or pattern asks whether something under the
// point would take it, a real one applies it inside a recorded change.
std::string extensionOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // Drops the dot, so "a/note.rtf" gives "rtf". The empty case is split off because substr(1) on
    // an empty string throws.
    return ext.empty() ? ext : ext.substr(1);
}

std::string tamber(const char* key) { return kit::localized("tamberLib", key); }

void unableToImport() { kit::runAlert("", tamber("Unable to import that image into Pellum."), ""); }

}  // namespace

// The comparison is exact, with case counted and no dot, because extensionOf has already cut the
// dot off.
bool isLinkFile(const std::string& path) { return extensionOf(path) == kit::DataLinkFilenameExtension; }
bool isRTFFile(const std::string& path) { return extensionOf(path) == "rtf"; }

std::vector<std::string> GraphicView::registeredDraggedTypes() const {
    std::vector<std::string> t{kit::FilenamesPboardType, kit::ColorPboardType, NEW_PATTERN_DRAG_PBTYPE,
                               kit::RTFPboardType, kit::StringPboardType};
    for (const auto& i : imagePasteboardTypes()) t.push_back(i);
    return t;
}

// Returns nullopt when the type is absent or its bytes don't parse, and performDragOperation then
// refuses the drop. Exactly 8 bytes are read as binary channels; other lengths are read as the
// text of a colour.
std::optional<kit::Ref<kit::Color>> GraphicView::colorFromPasteboard(kit::Pasteboard& pasteboard) {
    auto data = pasteboard.dataForType(kit::ColorPboardType);
    if (!data) return std::nullopt;
    // Four 16-bit channels, red, green, blue and alpha, as desktops drag colours.
    if (data->size() == 8) {
        // Each channel is put together low byte first, whatever the host's byte order: bytes FF 7F
        // make 0x7FFF, and 32767 / 65535 is about 0.5.
        auto ch = [&](int i) { return ((*data)[std::size_t(2 * i)] | ((*data)[std::size_t(2 * i + 1)] << 8)) / 65535.0f; };
        return kit::Color::colorWithCalibratedRGB(ch(0), ch(1), ch(2), ch(3));
    }
    // The data need not end in a zero byte, so the length is passed explicitly and capped at 32.
    // Text such as "#ff0000" becomes 1, 0, 0 with alpha 1.
    QColor c(QString::fromLatin1(reinterpret_cast<const char*>(data->data()), qsizetype(std::min<std::size_t>(data->size(), 32))).trimmed());
    if (!c.isValid()) return std::nullopt;
    return kit::Color::colorWithCalibratedRGB(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
}

// Builds the change record for the slot that a colour dropped at p would fill. The graphic answers
// with a code from 1 to 8 that picks a row of the table, so the rows must stay in the order of
// those codes: 4 picks the fourth row, "color" with "changeColor:". The result is null when there
// is no graphic, no point or no matching slot.
kit::Ref<SelectorChange> GraphicView::colorChangeForGraphicAt(Graphic* graphic, kit::Point* p) {
    static const struct {
        const char* getter;
        const char* setter;
        const char* title;
    } colourSlots[] = {
        {"shadColor", "changeShadColor:", "Shadow Color"},
        {"outEndColor", "changeOutEndColor:", "Neon Color"},
        {"outColor", "changeOutColor:", "Outline Color"},
        {"color", "changeColor:", "Basic Color"},
        {"multipleEndColor", "changeMultipleEndColor:", "Multiple End Color"},
        {"multipleStartColor", "changeMultipleStartColor:", "Multiple Start Color"},
        {"fillStartColor", "changeFillStartColor:", "Fill Start Color"},
        {"fillEndColor", "changeFillEndColor:", "Fill End Color"},
    };
    if (!graphic || !p) return nullptr;
    const int code = graphic->whatWillBeColoredAt(*p);
    // Keeps code - 1 inside the eight rows; a new slot needs both a new row and a higher limit
    // here.
    if (code < 1 || code > 8) return nullptr;
    const auto& s = colourSlots[code - 1];
    return kit::make<SelectorChange>(this, s.getter, s.setter, 4, s.title);
}

// Walks glist_ in order and stops at the first graphic that names an acceptor, which may be a
// different graphic from the one in the list. Returns false when none does.
bool GraphicView::acceptsColorAtPoint(const kit::Color* color, kit::Point p) {
    for (const auto& g : glist_) {
        Graphic* acceptor = g->colorAcceptorAt(p);
        if (!acceptor) continue;
        // Hovering ends here, before the selection, the window or the graphic is touched.
        if (!color) return true;
        // The slot is looked up before the colour goes in, so the record describes the state that
        // the drop is about to change.
        kit::Ref<SelectorChange> change = colorChangeForGraphicAt(acceptor, &p);
        if (kit::View* v = canvasView(); v && v->window()) v->window()->makeKeyAndOrderFront();
        deselectAll(this);
        selectGraphicAndDraw(acceptor, false);
        {
            ChangeBracket bracket(change.get(), this);
            acceptor->acceptColorAtPoint(color, p);
        }
        cache(acceptor->extendedBounds());
        flushWindow();
        updateInspector();
        return true;
    }
    return false;
}

// Works like acceptsColorAtPoint, but the library must first check the pattern and give it a name,
// and it is the name that the graphic receives.
bool GraphicView::acceptsPatternAtPoint(kit::Object* pattern, kit::Point p) {
    PatternLibrary* library = PatternLibrary::shared();
    kit::Ref<kit::Object> checked;
    bool checkedOnce = false;
    // The list is copied: the library's question runs the event loop.
    const GraphicList graphics = glist_;
    // The entries of the copy are counted references, so a graphic taken off the page while the
    // question is open stays alive for this loop.
    for (const auto& g : graphics) {
        Graphic* acceptor = g->patternAcceptorAt(p);
        if (!acceptor) continue;
        if (!pattern) return true;
        if (checkedOnce) return true;  // refused by the library: this graphic ends the walk
        // Limits a drop to one checkPattern call, even where several acceptors lie under the
        // pointer.
        checkedOnce = true;
        checked = library ? kit::Ref<kit::Object>(library->checkPattern(pattern)) : nullptr;
        const std::string name = checked ? library->nameOfPattern(checked.get()) : std::string();
        // The name is empty when there is no library, when the check returned null, or when the
        // checked pattern has no name. Nothing has been selected or changed by then.
        if (name.empty()) continue;
        if (kit::View* v = canvasView(); v && v->window()) v->window()->makeKeyAndOrderFront();
        deselectAll(this);
        selectGraphicAndDraw(acceptor, false);
        {
            kit::Ref<PatternChange> change = kit::make<PatternChange>(this);
            ChangeBracket bracket(change.get(), this);
            acceptor->acceptPatternAtPoint(name, p);
        }
        library->setInitialized(checked.get(), false);
        cache(acceptor->extendedBounds());
        flushWindow();
        CanvasInspector::shared().loadFillInspector();
        updateInspector();
        return true;
    }
    return false;
}

// Copy is tested first, so a mask holding both bits gives Copy or None. Link results when the
// source offers Link without Copy and a link manager was present at entry.
int GraphicView::dragOperation(int sourceMask) const {
    if (sourceMask & kit::DragOperationCopy) return dragCopyOk_ ? kit::DragOperationCopy : kit::DragOperationNone;
    if ((sourceMask & kit::DragOperationLink) && dragLinkOk_) return kit::DragOperationLink;
    return kit::DragOperationNone;
}

// The order of the tests matters, since one drag can carry several types: colour wins over
// pattern, then picture data, then file names, then other foreign data.
int GraphicView::draggingEntered(kit::DraggingInfo& info) {
    dragCopyOk_ = dragLinkOk_ = hasFXFile_ = false;
    kit::Pasteboard* pb = info.draggingPasteboard();
    const TypeList types = pb->types();
    const kit::Point p = canvasPointOfDrag(info);
    if (IncludesType(types, kit::ColorPboardType)) {
        if (acceptsColorAtPoint(nullptr, p)) return kit::DragOperationGeneric;
    } else if (IncludesType(types, NEW_PATTERN_DRAG_PBTYPE)) {
        if (acceptsPatternAtPoint(nullptr, p)) return kit::DragOperationCopy;
    } else if (!MatchTypes(types, imagePasteboardTypes()).empty()) {
        dragCopyOk_ = true;
    } else if (IncludesType(types, kit::FilenamesPboardType)) {
        std::vector<std::string> files = info.filenames();
        // The first file decides for the whole drag; effect files further down the list don't make
        // it an effect drag.
        if (!files.empty() && extensionOf(files.front()) == "pellumFX") {
            // Set before the point is tested, so a drag that enters over a spot which refuses the
            // effect is tested again on each later move.
            hasFXFile_ = true;
            if (!acceptsEffectAtPointModifiers(nullptr, p, info.modifierFlags())) return kit::DragOperationNone;
            const auto m = info.modifierFlags();
            return m & (kit::ControlKeyMask | kit::AlternateKeyMask | kit::CommandKeyMask) ? kit::DragOperationCopy
                                                                                        : kit::DragOperationGeneric;
        }
        dragCopyOk_ = !files.empty();
    } else if (!ForeignPasteType(types).empty()) {
        // Text, after file names: desktops send a file list with its text as well.
        dragCopyOk_ = true;
    }
    dragLinkOk_ = linkManager_ != nullptr;
    return dragOperation(info.draggingSourceOperationMask());
}

// Colours, patterns and effects depend on what lies under the pointer, so they are asked again on
// each move. Other drags reuse the flags from draggingEntered, and just the source's mask can
// change the answer.
int GraphicView::draggingUpdated(kit::DraggingInfo& info) {
    kit::Pasteboard* pb = info.draggingPasteboard();
    const kit::Point p = canvasPointOfDrag(info);
    if (IncludesType(pb->types(), kit::ColorPboardType))
        return acceptsColorAtPoint(nullptr, p) ? kit::DragOperationGeneric : kit::DragOperationNone;
    if (IncludesType(pb->types(), NEW_PATTERN_DRAG_PBTYPE))
        return acceptsPatternAtPoint(nullptr, p) ? kit::DragOperationCopy : kit::DragOperationNone;
    if (hasFXFile_) {
        if (!acceptsEffectAtPointModifiers(nullptr, p, info.modifierFlags())) return kit::DragOperationNone;
        return info.modifierFlags() & (kit::ControlKeyMask | kit::AlternateKeyMask | kit::CommandKeyMask)
                   ? kit::DragOperationCopy
                   : kit::DragOperationGeneric;
    }
    return dragOperation(info.draggingSourceOperationMask());
}

bool GraphicView::performDragOperation(kit::DraggingInfo& info) {
    kit::Pasteboard* pb = info.draggingPasteboard();
    const kit::Point p = canvasPointOfDrag(info);
    if (IncludesType(pb->types(), kit::ColorPboardType)) {
        auto color = colorFromPasteboard(*pb);
        // The test for a colour must come first: a drop with unreadable data is refused without
        // reaching the graphics.
        return color && acceptsColorAtPoint(color->get(), p);
    }
    if (IncludesType(pb->types(), NEW_PATTERN_DRAG_PBTYPE)) {
        // Damaged drag data refuses the drop.
        PatternServices* patterns = PatternServices::shared();
        kit::Ref<kit::Object> pattern = patterns ? patterns->readPatternFromPasteboard(*pb) : nullptr;
        // A null pattern passed on would count as a hover question and could return true with
        // nothing applied, so it is stopped here.
        return pattern && acceptsPatternAtPoint(pattern.get(), p);
    }
    if (hasFXFile_) {
        std::vector<std::string> files = info.filenames();
        return !files.empty() && acceptsEffectAtPointModifiers(&files.front(), p, info.modifierFlags());
    }
    concludeDragOperationAt(info);
    return false;  // concluded here
}

// Tries each dropped file, and falls back to the pasteboard's own data when none of them was
// handled. Returns whether anything was.
bool GraphicView::concludeDragOperationAt(kit::DraggingInfo& info) {
    kit::Pasteboard* pb = info.draggingPasteboard();
    const kit::Point p = canvasPointOfDrag(info);
    // Asks the hover logic once more, so the drop does what the last feedback promised. This
    // relies on the flags from draggingEntered.
    const bool link = draggingUpdated(info) == kit::DragOperationLink;
    bool any = false;
    for (const std::string& path : info.filenames()) {
        if (isLinkFile(path)) {
            // The call stands left of "|| any" so that it runs for each file, even after an
            // earlier success. A result of -1 also counts as handled: the user has already seen an
            // alert, and the fallback below is not tried on its account.
            any = createGraphicForDraggedLinkAt(path, p) != 0 || any;
        } else {
            any = createGraphicForDraggedFileAtAndLink(path, p, link) || any;
        }
    }
    if (!any) any = pasteForeignDataFromPasteboardAndLinkAt(pb, 0, p);
    if (any) {
        AppServices::shared().graphicNotValid();
        if (kit::View* v = canvasView(); v && v->window()) v->window()->makeKeyAndOrderFront();
        updateInspector();
    }
    return any;
}

// Returns true once a graphic is on the page. A file that can't be imported and isn't to be linked
// gives false without an alert, which leaves the pasteboard fallback to the caller; a failure
// after that point shows one.
bool GraphicView::createGraphicForDraggedFileAtAndLink(const std::string& path, kit::Point p, bool link) {
    const std::string ext = extensionOf(path);
    const bool importable = isImageFile(path) || isRTFFile(path) || ext == "pellumImage" || isPlainTextFile(path);
    // Without a link manager the Link wish turns into a plain import, so the file must then be of
    // an importable kind.
    if (!linkManager_) link = false;
    if (!link && !importable) return false;
    kit::Ref<Graphic> g;
    std::string error;
    if (link) {
        // Contents, the file's icon or a link button, as the user answers.
        g = linkedGraphicForFile(path, ext, &error);
    } else if (ext == "pellumImage" || isRTFFile(path) || isImageFile(path)) {
        g = graphicForFile(path, ext, false, &error);
    } else {
        auto t = kit::make<TextGraphic>();
        // g stays null when the text can't be read, which leads to the alert below.
        if (t->initWithContentsOfFileIn(path, this)) g = t;
    }
    bool placed = false;
    if (g && !link) {
        placed = placeGraphicAt(g.get(), p) != nullptr;
    } else if (g) {
        // A linked graphic goes onto the page together with its link, so it is not passed to
        // placeGraphicAt here.
        kit::Ref<DataLink> l = linkManager_->linkToFile(path);
        placed = l && addLinkToGraphicAtUpdate(l.get(), g, p, 1);
    }
    if (!placed) unableToImport();
    return placed;
}

// Returns 1 when the link was placed, 0 when there is no link manager and nothing was tried, and
// -1 when reading or placing failed and the user was told.
int GraphicView::createGraphicForDraggedLinkAt(const std::string& path, kit::Point p) {
    if (!linkManager_) return 0;
    std::string error;
    kit::Ref<kit::DataLink> l = kit::DataLink::fromFile(path, &error);
    if (l && addLinkToGraphicAtUpdate(PageLink::forLink(l.get()).get(), nullptr, p, -1)) return 1;
    if (!l) std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    unableToImport();
    return -1;
}

// The drag's location is in window coordinates, which the null view stands for, as in AppKit. With
// no canvas view it is returned unconverted.
kit::Point GraphicView::canvasPointOfDrag(const kit::DraggingInfo& info) const {
    kit::View* v = canvasView();
    return v ? v->convertPointFromView(info.draggingLocation(), nullptr) : info.draggingLocation();
}

}  // namespace pellum

namespace pellum {

std::vector<std::string> CanvasHostView::registeredDraggedTypes() const {
    return canvas_ ? canvas_->registeredDraggedTypes() : std::vector<std::string>();
}
int CanvasHostView::draggingEntered(kit::DraggingInfo& info) { return canvas_ ? canvas_->draggingEntered(info) : 0; }
int CanvasHostView::draggingUpdated(kit::DraggingInfo& info) { return canvas_ ? canvas_->draggingUpdated(info) : 0; }
// Calls concludeDragOperationAt directly for ordinary files and data, because the canvas's
// performDragOperation returns false for them even when they were placed.
bool CanvasHostView::performDragOperation(kit::DraggingInfo& info) {
    if (!canvas_) return false;
    // Files and foreign data are placed here too: the drop has no later step.
    const auto types = info.draggingPasteboard()->types();
    const bool colourOrEffect =
        IncludesType(types, kit::ColorPboardType) || IncludesType(types, NEW_PATTERN_DRAG_PBTYPE);
    if (colourOrEffect) return canvas_->performDragOperation(info);
    std::vector<std::string> files = info.filenames();
    // path::extension keeps the dot, unlike extensionOf, hence ".pellumFX" here.
    if (!files.empty() && std::filesystem::path(files.front()).extension() == ".pellumFX")
        return canvas_->performDragOperation(info);
    return canvas_->concludeDragOperationAt(info);
}

}  // namespace pellum
