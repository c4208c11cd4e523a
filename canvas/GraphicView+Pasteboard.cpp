// The pasteboard commands of the canvas: cut, copy, copy all and paste of the program's
// own graphics-list data, foreign text and images, the step between repeated pastes, and
// the PostScript and TIFF made only when another program asks for them.
#include <cerrno>
#include <cmath>
#include <cstdio>

#include <algorithm>

#include "canvas/changes/CutGraphicsChange.h"
#include "canvas/GraphicView.h"
#include "model/MarkerPropagationHold.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/PageLinks.h"
#include "canvas/changes/PasteGraphicsChange.h"
#include "canvas/PasteboardTypes.h"
#include "model/AppServices.h"
#include "model/Image.h"
#include "model/TextGraphic.h"
#include "platform/appkit/DataLink.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {

namespace {

// The step between consecutive pastes and the first graphic of the second paste of a
// series, shared by all canvases; the graphic is used only while it is on the canvas.
kit::Point pasteOffset;
// Returning a reference lets pasteAndLink assign through the call. The holder is allocated once
// and never freed, so no destructor runs for it at exit, and the graphic it refers to stays
// referenced until a later series replaces it.
kit::Ref<Graphic>& secondPaste() {
    static auto* g = new kit::Ref<Graphic>();  // kept for the process
    return *g;
}

// Reads own-type data through the checked unarchiver; nothing for damaged data.
std::optional<GraphicList> readList(const std::vector<std::uint8_t>& data);

// An absent type, damaged data and an empty list all give nullopt, so a caller that gets a list
// may use its front element without another test.
std::optional<GraphicList> readOwnType(kit::Pasteboard* pb) {
    auto data = pb->dataForType(VellixPBType);
    if (!data) return std::nullopt;
    return readList(*data);
}

}  // namespace

// The reference leads to one static function that callers may replace or clear.
// pasteForeignDataFromPasteboardAndLinkAt tests it for emptiness before the call and takes a null
// result as a reason to try text instead.
GraphicView::ImagePaster& GraphicView::imagePasterHook() {
    // Foreign picture data becomes an image graphic.
    static ImagePaster hook = [](kit::Pasteboard& pasteboard, const std::string& type) -> kit::Ref<Graphic> {
        std::optional<kit::Bytes> data = pasteboard.dataForType(type);
        if (!data) return nullptr;
        kit::Ref<Image> image = kit::make<Image>();
        std::string error;
        if (!image->initWithPasteboardData(type, *data, &error)) {
            std::fprintf(stderr, "Paste: %s\n", error.c_str());
            return nullptr;
        }
        return image;
    };
    return hook;
}

namespace {

// The list drawn by a document page the size of the scrap canvas.
template <kit::Bytes (GraphicViewTamberDesign::*render)(const GraphicList&)>
std::optional<std::vector<std::uint8_t>> renderOnPage(GraphicView& scrap, const GraphicList& list) {
    // The template argument picks the member function, so each instantiation is a plain function
    // that fits ListRenderer. Only the frame of the scrap canvas is used here; it must therefore
    // have its final size before the call. Empty bytes become nullopt, which makes convertTo set
    // nothing.
    GraphicViewTamberDesign page(scrap.frame());
    kit::Bytes data = (page.*render)(list);
    if (data.empty()) return std::nullopt;
    return data;
}

}  // namespace

GraphicView::ListRenderer& GraphicView::psRendererHook() {
    static ListRenderer hook = renderOnPage<&GraphicViewTamberDesign::dataForPSUsingList>;
    return hook;
}

GraphicView::ListRenderer& GraphicView::tiffRendererHook() {
    static ListRenderer hook = renderOnPage<&GraphicViewTamberDesign::dataForTIFFUsingList>;
    return hook;
}

GraphicView::ListRenderer& GraphicView::pngRendererHook() {
    static ListRenderer hook = renderOnPage<&GraphicViewTamberDesign::dataForPNGUsingList>;
    return hook;
}

GraphicView::ListRenderer& GraphicView::textRendererHook() {
    static ListRenderer hook = renderOnPage<&GraphicViewTamberDesign::textUsingList>;
    return hook;
}

// Compares addresses along the whole list without looking into the given graphic. pasteAndLink
// needs this because a remembered graphic may have been deleted since, while its reference still
// keeps the object alive.
bool GraphicView::onCanvas(const Graphic* graphic) const {
    if (!graphic) return false;
    for (const auto& g : glist_)
        if (g.get() == graphic) return true;
    return false;
}

// ---- Copy ----------------------------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> GraphicView::copySelection() const {
    // Nothing is archived for an empty selection. The bytes are what readList later turns back
    // into graphics through coreRead, so the writing and reading sides must change together.
    if (slist_.empty()) return std::nullopt;
    kit::Archiver coder;
    coreWriteListView(coder, slist_, this);
    return coder.archiverData();
}

// A null wanted list stands for all types. The program's own type is declared whatever the list
// says, since the other forms are made from it. The result is this canvas, or null when nothing is
// selected or there is no pasteboard.
GraphicView* GraphicView::copyToPasteboardTypes(kit::Pasteboard* pasteboard, const std::vector<std::string>* wanted) {
    if (slist_.empty() || !pasteboard) return nullptr;
    TypeList types{VellixPBType};
    if (!wanted || IncludesType(*wanted, kit::PostScriptPboardType)) types.push_back(kit::PostScriptPboardType);
    if (!wanted || IncludesType(*wanted, kit::TIFFPboardType)) types.push_back(kit::TIFFPboardType);
    // What most desktop programs read: a PNG picture, and the text when there is some.
    if (!wanted || IncludesType(*wanted, kit::PNGPboardType)) types.push_back(kit::PNGPboardType);
    // Text is promised only if at least one selected graphic has some; a selection of plain shapes
    // offers pictures alone.
    if ((!wanted || IncludesType(*wanted, kit::StringPboardType)) &&
        std::any_of(slist_.begin(), slist_.end(), [](const kit::Ref<Graphic>& g) { return g->hasText(); }))
        types.push_back(kit::StringPboardType);
    if (std::string(program_invocation_short_name) == "Pellum") {
        types.push_back(PellumUBXPboardType);
        types.push_back(TheUBX_ApplicationInfoPboardType);
    }
    // The owner is the class, not this canvas: the lazy data can be made after it is gone.
    pasteboard->declareTypesOwner(types, &GraphicView::pasteboardProvideDataForType);
    // The own data is stored at once, unlike the pictures and text, which are only promised above.
    // pasteboardProvideDataForType reads this data back to make them, so without it a later
    // request would yield nothing.
    if (auto data = copySelection()) pasteboard->setDataForType(*data, VellixPBType);
    writeLinkToPasteboardTypes(pasteboard, wanted);
    return this;
}

void GraphicView::copy(const void* sender) {
    (void)sender;
    // An empty selection leaves the pasteboard and the paste counters as they were.
    if (slist_.empty()) return;
    kit::Pasteboard* pb = kit::Pasteboard::general();
    copyToPasteboard(pb);
    // The count is read after the types were declared, so that it belongs to the new contents.
    // Storing it as the last pasted count too makes the next paste look like a repeat: with
    // consecutivePastes_ at 1 it lands one step away from the original instead of exactly on top
    // of it.
    lastPastedChangeCount_ = lastCopiedChangeCount_ = pb->changeCount();
    consecutivePastes_ = 1;
    originalPaste_ = slist_.front();
}

void GraphicView::copyAll(const void* sender) {
    // copy reads only slist_, so the whole canvas stands in as the selection for the length of the
    // call and the real selection is put back afterwards. originalPaste_ becomes the front graphic
    // of the canvas.
    GraphicList saved = slist_;
    slist_ = glist_;
    copy(sender);
    slist_ = std::move(saved);
}

void GraphicView::cut(const void* sender) {
    if (slist_.empty()) return;
    kit::Ref<Change> change = kit::make<CutGraphicsChange>(this);
    // The bracket opens before the copy and the deletion, so both fall inside the one change.
    ChangeBracket bracket(change.get());
    copy(sender);
    lastCutChangeCount_ = lastCopiedChangeCount_;
    delete_(sender);
    // This must follow copy, which sets the counter to 1. At 0 the next paste is moved by zero
    // steps, back to where the graphics were cut, and they may keep their identifiers.
    consecutivePastes_ = 0;
}

// ---- Lazy PostScript and TIFF ------------------------------------------------------------

namespace {

// Renders a list in a scrap canvas and sets the result as the data of the type.
void convertTo(std::optional<GraphicList> list, const std::string& type, kit::Pasteboard& pasteboard) {
    // The pointer stays null for a type that has no renderer, and the test below also covers a
    // missing list and a hook that was cleared. In each case the pasteboard is left alone.
    GraphicView::ListRenderer* render = nullptr;
    if (type == kit::PostScriptPboardType) render = &GraphicView::psRendererHook();
    else if (type == kit::TIFFPboardType) render = &GraphicView::tiffRendererHook();
    else if (type == kit::PNGPboardType) render = &GraphicView::pngRendererHook();
    else if (type == kit::StringPboardType) render = &GraphicView::textRendererHook();
    if (!list || !render || !*render) return;
    // A scrap canvas from the origin to the far corner of the graphics.
    GraphicView scrapper(kit::Rect(0, 0, 792, 1008));
    kit::Rect box = GraphicView::classGetBBoxOfArray(*list);
    // The frame starts at the origin, so it must reach the far edges and not just match the box: a
    // box at (100, 200) of 50 by 30 needs a frame of 150 by 230. The size is set before rendering
    // because renderOnPage copies the frame for its page.
    scrapper.setFrameSize({box.origin.x + box.size.width, box.origin.y + box.size.height});
    if (auto data = (*render)(scrapper, *list)) pasteboard.setDataForType(*data, type);
}

std::optional<GraphicList> readList(const std::vector<std::uint8_t>& data) {
    try {
        kit::Unarchiver coder(data);
        GraphicList list = GraphicView::coreRead(coder);
        // An archive that reads well but holds no graphics is reported like damaged data, which
        // spares the callers a separate case.
        if (list.empty()) return std::nullopt;
        return list;
    } catch (const std::exception& e) {  // damaged data, or more than memory holds
        std::fprintf(stderr, "Pasteboard graphics could not be read: %s\n", e.what());
        return std::nullopt;
    }
}

}  // namespace

// Answers a request for a promised type. The graphics come from the own data on the pasteboard,
// not from a canvas, so edits made after the copy do not show in the result. Other types are
// ignored.
void GraphicView::pasteboardProvideDataForType(kit::Pasteboard& pasteboard, const std::string& type) {
    if (type == kit::PostScriptPboardType || type == kit::TIFFPboardType || type == kit::PNGPboardType ||
        type == kit::StringPboardType)
        convertTo(readOwnType(&pasteboard), type, pasteboard);
}

// The result tells only whether the file could be read. Contents that are not a graphics list
// still give true, and convertTo then sets no data.
bool GraphicView::convertFileToPasteboard(const std::string& path, kit::Pasteboard& pasteboard) {
    std::vector<std::uint8_t> data;
    try {
        data = kit::readFile(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
        return false;
    }
    convertTo(readList(data), kit::PostScriptPboardType, pasteboard);
    return true;
}

void GraphicView::writeUBXSourceApplicationToPasteboard(kit::Pasteboard& pasteboard) {
    pasteboard.setStringForType(program_invocation_short_name, TheUBX_ApplicationInfoPboardType);
}

std::optional<std::vector<std::uint8_t>> GraphicView::dataForUBXUsingList(const GraphicList& list) {
    (void)list;
    std::fprintf(stderr, "dataForUBXUsingList: implement in subclass\n");
    return std::nullopt;
}

// ---- Paste ----------------------------------------------------------------------------------

std::optional<GraphicList> GraphicView::pasteFromPasteboardAndLinkAt(kit::Pasteboard* pasteboard, int linkMode,
                                                                      kit::Point p) {
    // Only graphics of the own type are returned. Foreign data is placed on the canvas but gives
    // nullopt, and so does a paste in which every graphic was refused; pasteAndLink then stops
    // without counting a step.
    if (!pasteboard) return std::nullopt;
    // Without a link manager no link can be made, so the request becomes a plain paste, which also
    // lets the own type be read below.
    if (!linkManager()) linkMode = 0;
    std::optional<GraphicList> pasted;
    TypeList types = pasteboard->types();
    if (linkMode == 0 && IncludesType(types, VellixPBType)) pasted = readOwnType(pasteboard);
    if (pasted) {
        deselectAll(this);
        GraphicList kept;
        for (auto& g : *pasted)
            if (allowPasteOf(g.get())) kept.push_back(g);
        pasted = kept;
        // Leaving here, before the change is made, keeps a fully refused paste from recording an
        // empty change.
        if (kept.empty()) return std::nullopt;
        kit::Ref<Change> change = kit::make<PasteGraphicsChange>(this, kept);
        ChangeBracket bracket(change.get(), this);
        // False only for the first paste after a cut, when the originals have left the canvas and
        // their identifiers are free to be used again. pasteAndLink then raises the counter to 1,
        // so a second paste of the same data gets new identifiers.
        const bool newIdentifiers =
            !(pasteboard->changeCount() == lastCutChangeCount_ && consecutivePastes_ == 0);
        // Walking backwards while pushing to the front keeps the order: a, b, c are pushed as c,
        // b, a and end up as a, b, c ahead of the older graphics, in the selection and on the
        // canvas alike.
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            Graphic* g = it->get();
            g->select();
            slist_.push_front(*it);
            glist_.push_front(*it);
            if (g->mightBeLinked()) g->readLinkFromPasteboardUsingManagerUseNewIdentifier(pasteboard, linkManager(), newIdentifiers);
            else g->resetIdentifier();
            if (isGroupLike(g)) groupInSlist_ = true;
            g->wasAddedTo(this);
        }
    } else {
        // The point (0, 0) means that the caller chose no place, so the middle of the visible part
        // is used, rounded to whole units. A visible width of 301 starting at 100 gives 100 +
        // floor(150.5 + 0.5) = 251.
        if (p.x == 0 && p.y == 0) {
            kit::Rect v = visibleRect();
            p = {v.origin.x + std::floor(v.size.width / 2 + 0.5f), v.origin.y + std::floor(v.size.height / 2 + 0.5f)};
        }
        pasteForeignDataFromPasteboardAndLinkAt(pasteboard, linkMode, p);
    }
    if (!slist_.empty()) scrollPointToVisible(getBBoxOfArray(slist_).origin);
    return pasted;
}

// Builds one graphic from the pasteboard and places it. Link mode -1 with a usable link makes a
// link button; otherwise an image is tried first and text second. If no link can be read, the
// contents are still pasted, just without one.
bool GraphicView::pasteForeignDataFromPasteboardAndLinkAt(kit::Pasteboard* pasteboard, int linkMode, kit::Point p) {
    if (!linkManager()) linkMode = 0;
    kit::Ref<DataLink> link;
    if (linkMode != 0) {
        std::string why;
        if (kit::Ref<kit::DataLink> l = kit::DataLink::fromPasteboard(*pasteboard, &why)) link = PageLink::forLink(l.get());
        else std::fprintf(stderr, "Paste and Link: %s\n", why.c_str());
    }
    TypeList types = pasteboard->types();
    kit::Ref<Graphic> graphic;
    if (linkMode == -1 && link) {
        auto button = kit::make<Image>();
        if (button->initWithLinkButton()) graphic = button;
    } else {
        std::string imageType = MatchTypes(types, imagePasteboardTypes());
        if (!imageType.empty() && imagePasterHook()) graphic = imagePasterHook()(*pasteboard, imageType);
        // Reached with no graphic when no image type is offered, when the hook is empty, or when
        // the image data was refused.
        if (!graphic) {
            auto t = kit::make<TextGraphic>();
            if (t->initWithPasteboardIn(*pasteboard, this)) graphic = t;
        }
    }
    // The selection is cleared only after this test, so a paste that finds nothing usable leaves
    // it as it was.
    if (!graphic) return false;
    deselectAll(this);
    if (linkMode == 0 || !link) return placeGraphicAt(graphic.get(), p) != nullptr;
    return addLinkToGraphicAtUpdate(link.get(), graphic, p, 1);
}

// Pastes from the general pasteboard and shifts repeated pastes of the same contents. The
// unchanged change count marks a repeat; consecutivePastes_ holds how many pastes, or the copy
// itself, came before in the series.
void GraphicView::pasteAndLink(const void* sender, int linkMode) {
    (void)sender;
    kit::Pasteboard* pb = kit::Pasteboard::general();
    auto list = pasteFromPasteboardAndLinkAt(pb, linkMode, {0, 0});
    if (!list || list->empty()) return;
    Graphic* first = list->front().get();
    int count = pb->changeCount();
    // New contents start a series at their archived position. The counter is raised to 1 at the
    // end, so the next paste of them is moved by one step.
    if (count != lastPastedChangeCount_) {
        consecutivePastes_ = 0;
        lastPastedChangeCount_ = count;
        originalPaste_ = first;
    } else {
        const float step = gridDisabled_ ? 9.0f : gridSpacing_;
        if (consecutivePastes_ == 1) {
            pasteOffset = {step, -step};
            secondPaste() = first;
        } else if (consecutivePastes_ == 2) {
            // On the next paste the step is measured from where the second graphic now lies, so
            // the series follows a copy the user has moved. With the original at (100, 100) and
            // the second at (130, 80) the step becomes (30, -20). If either one has left the
            // canvas, the grid step is used again.
            if (onCanvas(secondPaste().get()) && onCanvas(originalPaste_.get())) {
                kit::Point a = secondPaste()->bounds().origin, b = originalPaste_->bounds().origin;
                pasteOffset = {a.x - b.x, a.y - b.y};
            } else {
                pasteOffset = {step, -step};
            }
        }
        // Pasted graphics arrive at their archived position each time, so the step is multiplied
        // and not added to the last place. With a step of (30, -20), counter 2 moves by (60, -40)
        // and counter 3 by (90, -60).
        kit::Point by{pasteOffset.x * consecutivePastes_, pasteOffset.y * consecutivePastes_};
        MarkerPropagationHold hold;
        graphicsPerformAndDraw([&](Graphic& g) { g.moveBy(&by); }, false);
    }
    // Comes after the shift, so a long series that has walked off the canvas is brought back.
    moveSlistIntoBounds();
    ++consecutivePastes_;
    recacheSelection();
    flushWindow();
    AppServices::shared().graphicNotValid();
}

void GraphicView::paste(const void* sender) { pasteAndLink(sender, 0); }

// Leaves the selection alone if its box meets the canvas at all, even if most of it lies outside;
// otherwise moves it to the middle as one group.
void GraphicView::moveSlistIntoBounds() {
    if (slist_.empty()) return;
    kit::Rect box = getBBoxOfArray(slist_), b = bounds();
    // Touching the bounds counts as meeting them (a flat line has an empty box).
    if (box.origin.x <= b.origin.x + b.size.width && box.origin.x + box.size.width >= b.origin.x &&
        box.origin.y <= b.origin.y + b.size.height && box.origin.y + box.size.height >= b.origin.y)
        return;
    // For bounds of 800 by 600 at the origin and a 100 by 50 box at (1000, 700), the move is 400 -
    // 1050 = -650 across and 300 - 725 = -425 in height, before grid adjusts it.
    kit::Point move{b.size.width / 2 - (box.size.width / 2 + box.origin.x),
                    b.size.height / 2 - (box.size.height / 2 + box.origin.y)};
    move = grid(move);
    MarkerPropagationHold hold;
    graphicsPerformAndDraw([&](Graphic& g) { g.moveBy(&move); }, false);
}

// Adds the accepted graphics at their archived positions, ahead of those already in the lists,
// with no step for repeated pastes. The result is true only if allowPasteOf accepted at least one.
bool GraphicView::pasteAll(const void* sender) {
    (void)sender;
    kit::Pasteboard* pb = kit::Pasteboard::general();
    auto list = readOwnType(pb);
    if (!list) return false;
    const bool newIdentifiers = !(pb->changeCount() == lastCutChangeCount_ && consecutivePastes_ == 0);
    bool any = false;
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        Graphic* g = it->get();
        if (!allowPasteOf(g)) continue;
        slist_.push_front(*it);
        glist_.push_front(*it);
        if (g->mightBeLinked()) g->readLinkFromPasteboardUsingManagerUseNewIdentifier(pb, linkManager(), newIdentifiers);
        if (isGroupLike(g)) groupInSlist_ = true;
        any = true;
    }
    return any;
}

}  // namespace pellum
