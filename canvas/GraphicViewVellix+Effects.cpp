// GraphicViewVellix: Copy and Paste Effects, effect files and their drop, the conversion of
// an older canvas, addresses, and pages and anchors.
#include <QDesktopServices>
#include <QUrl>
#include <cstdio>

#include "canvas/GraphicViewVellix.h"
#include "canvas/changes/PasteEffectsChange.h"
#include "model/AppServices.h"
#include "model/Group.h"
#include "model/HTMLRecord.h"
#include "model/InspectorServices.h"
#include "model/TextGraphic.h"
#include "model/TextLinkRecord.h"
#include "paths/MetaGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/Opener.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

// An effect file holds one graphic: anything larger is not one of ours.
constexpr std::size_t kMaxEffectFileSize = std::size_t(16) << 20;

void effectFileAlert(const std::string& path, const std::string& why) {
    kit::runAlert(kit::localized("Pellum", "Effects"), path + ": " + why, kit::localized("tamberLib", "OK"));
}

}  // namespace

// ---- Copy and Paste Effects ---------------------------------------------------------------------

kit::Ref<Graphic>& GraphicViewVellix::copiedEffects() {
    // Made on the first call and then shared by every canvas in the process, so effects copied on
    // one page can be pasted on another. It holds null until a copy succeeds.
    static kit::Ref<Graphic> effects;
    return effects;
}

void GraphicViewVellix::copyEffects(const void* sender) {
    (void)sender;
    // Exactly one MetaGraphic must be selected; otherwise the method returns early and the effects
    // copied before stay available.
    if (slist_.size() != 1 || !dynamic_cast<MetaGraphic*>(slist_.front().get())) return;
    // The slot gets a deep copy, not the selected graphic itself, so editing or deleting that
    // graphic later leaves the copied effects alone.
    kit::Ref<Graphic> copy = slist_.front()->deepCopy();
    if (!copy) return;
    copy->disposeOfPointers();
    copiedEffects() = copy;
}

void GraphicViewVellix::pasteEffects(const void* sender) {
    (void)sender;
    pasteEffectsWithGraphic(copiedEffects().get());
}

void GraphicViewVellix::pasteEffectsWithGraphic(const Graphic* graphic) {
    // Null covers a paste before any copy. Returning here also means no PasteEffectsChange is made
    // when there is nothing to paste or nothing selected.
    if (!graphic || slist_.empty()) return;
    {
        // The graphics must change while the bracket is open. The inner block closes it before
        // updateInspector runs, and as the bracket is declared after the change it is destroyed
        // first, while the change still exists.
        auto change = kit::make<PasteEffectsChange>(this);
        ChangeBracket bracket(change.get());
        graphicsPerformAndDraw([graphic](Graphic& g) { g.takeEffectsFrom(graphic); }, true);
        flushWindow();
    }
    updateInspector();
}

// ---- Effect files ---------------------------------------------------------------------------------

kit::Ref<Graphic> GraphicViewVellix::graphicFromFXData(const kit::Bytes& data) {
    kit::Ref<kit::Object> root = kit::Unarchiver::unarchiveObjectWithData(data);
    kit::Ref<Graphic> g(kit::cast<MetaGraphic>(root.get()));
    // The cast gives null both for an empty archive and for a root of another class; the message
    // tells the two apart.
    if (!g) throw kit::ArchiveError(root ? "it holds a " + root->className() + ", not a path or text graphic"
                                         : "it holds no graphic");
    return g;
}

kit::Ref<Graphic> GraphicViewVellix::graphicFromFXFile(const std::string& path, std::string* error) {
    // An empty path gives null and leaves the error text untouched, which loadEffectsFile treats
    // as nothing to report.
    if (path.empty()) return nullptr;
    try {
        // The size limit passed is 16 << 20, or 16,777,216 bytes. Reading and decoding share one
        // try block, so a standard exception from either becomes a null result plus its text.
        return graphicFromFXData(kit::readArchiveFile(path, kMaxEffectFileSize));
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return nullptr;
}

bool GraphicViewVellix::saveGraphicToFXFile(const Graphic* graphic, const std::string& path, std::string* error) {
    if (!graphic || path.empty()) return false;
    try {
        // The archive is built in full before the write is called, so an exception during encoding
        // leaves a file already at the path unchanged.
        kit::writeFileAtomically(path, kit::Archiver::archivedDataWithRootObject(graphic));
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return false;
}

bool GraphicViewVellix::saveFXFile(const std::string& path) {
    if (slist_.size() != 1 || !dynamic_cast<MetaGraphic*>(slist_.front().get())) return false;
    std::string why;
    if (saveGraphicToFXFile(slist_.front().get(), path, &why)) return true;
    effectFileAlert(path, why);
    return false;
}

bool GraphicViewVellix::loadEffectsFile(const std::string& path) {
    std::string why;
    kit::Ref<Graphic> g = graphicFromFXFile(path, &why);
    if (!g) {
        if (!path.empty()) effectFileAlert(path, why);
        return false;
    }
    // The effects go to whatever is selected now. True means the file gave a graphic, even if an
    // empty selection left nothing to change.
    pasteEffectsWithGraphic(g.get());
    return true;
}

// A null path only asks whether a drop at p would be accepted and changes nothing; with a path the
// drop is carried out. Without Shift, Control or Alternate the effects go onto the graphic under
// p; with one of them the file's graphic itself is placed at p.
bool GraphicViewVellix::acceptsEffectAtPointModifiers(const std::string* path, kit::Point p, std::uint32_t flags) {
    kit::Window* w = window();
    const std::uint32_t mods = kit::ShiftKeyMask | kit::ControlKeyMask | kit::AlternateKeyMask;
    if (!(flags & mods)) {
        Graphic* target = nullptr;
        // The test uses bounds, not the drawn shape, and where graphics overlap the first match in
        // list order wins.
        for (auto& g : glist_)
            if (kit::pointInRect(p, g->bounds()) && dynamic_cast<MetaGraphic*>(g.get())) {
                target = g.get();
                break;
            }
        if (!target) return false;
        if (!path) return true;
        if (w) w->makeKeyAndOrderFront(nullptr);
        // The target has to be selected before the load, because loadEffectsFile pastes into the
        // selection.
        selectGraphicAndDraw(target, false);
        return loadEffectsFile(*path);
    }
    if (!path) return true;
    std::string why;
    kit::Ref<Graphic> g = graphicFromFXFile(*path, &why);
    if (!g) {
        effectFileAlert(*path, why);
        return false;
    }
    return placeGraphicAt(g.get(), p) != nullptr;
}

// ---- Older canvases -------------------------------------------------------------------------------

kit::Ref<GraphicViewVellix> GraphicViewVellix::newFromGraphicView(GraphicView* old) {
    if (!old) return nullptr;
    kit::Ref<GraphicViewVellix> view = kit::make<GraphicViewVellix>(old->frame());
    view->doNewStuff(old);
    // Comes after doNewStuff, which reads the old list; by now the new view holds its own
    // references to the graphics.
    old->forgetGlist();
    return view;
}

void GraphicViewVellix::doNewStuff(GraphicView* old) {
    for (auto& g : old->glist()) {
        if (auto* group = dynamic_cast<Group*>(g.get())) group->translateGraphics();
        glist_.push_back(g);
    }
    showGrid_ = old->gridIsVisible();
    setGridEnabled(old->gridIsEnabled());
    setGridSpacing(old->gridSpacingRegardless());
    // Without a colour in the old canvas, the new view keeps the one it has.
    if (old->gridColor()) setGridColor(old->gridColor());
    getSelection();
    resetGUP();
}

// ---- Addresses ----------------------------------------------------------------------------------

bool GraphicViewVellix::openTheURL(const std::string& url) {
    const kit::OpenTarget kind = kit::classifyOpenTarget(url);
    // An address read from a document that is not the web or mail opens only when asked.
    if (kind == kit::OpenTarget::File || kind == kit::OpenTarget::Document) {
        char message[2048];
        std::snprintf(message, sizeof message, kit::localized("tamberLib", "Open %s?").c_str(), url.c_str());
        // Open is the alternate button, so any other answer, Cancel included, returns without
        // opening.
        if (kit::runAlert(kit::localized("tamberLib", "Open"), message, kit::localized("tamberLib", "Cancel"),
                          kit::localized("tamberLib", "Open")) != kit::AlertAlternateReturn)
            return false;
    }
    std::string why;
    if (kit::openAddressOrFile(url, &why)) return true;
    // Qt is a second try for web and mail addresses alone; a file or document that failed above is
    // not passed on. StrictMode makes QUrl reject a malformed address instead of repairing it.
    if (kind == kit::OpenTarget::WebOrMail &&
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode)))
        return true;
    std::fprintf(stderr, "could not open URL:%s\n", url.c_str());
    return false;
}

// ---- Pages and anchors -----------------------------------------------------------------------------

void GraphicViewVellix::seekPageAnchor(int page, const std::string& anchor) {
    kit::Window* w = window();
    auto* doc = w ? dynamic_cast<DocumentServices*>(w->delegate()) : nullptr;
    if (doc) doc->setCurrentPageNumber(page);
    if (anchor.empty()) return;
    // Asked for after the page change, since the document may now show a different canvas from
    // this one. The search and selection below run on that canvas, or on this one when there is no
    // document or its view is of another class.
    auto* shown = doc ? dynamic_cast<GraphicViewVellix*>(doc->view()) : this;
    if (!shown) shown = this;
    AnchorRange range;
    Graphic* g = shown->graphicWithSourceAnchorRange(anchor, &range);
    if (!g) return;
    auto* text = dynamic_cast<TextGraphic*>(g);
    if (!text) {
        shown->selectGraphic(g);
        if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->loadHtmlInspector();
        return;
    }
    shown->deselectAll(shown);
    text->editIn(shown);
    // Editing must have begun for a field editor to exist. The range was filled by the search, as
    // a text graphic matches through one of its links.
    if (kit::TextView* fe = text->fieldEditorInUse()) fe->setSelectedRange({std::size_t(range.start), range.length});
    shown->updateInspector();
}

namespace {

// The text links of a text graphic's record, last first.
template <class F>
bool eachTextLinkFromLast(const HTMLRecord* record, F f) {
    kit::Array* links = record ? record->chapterList() : nullptr;
    if (!links) return false;
    // Testing before decrementing keeps the unsigned index from wrapping: three links visit 2, 1,
    // 0 and an empty array visits none. Entries of another class are skipped, and f returning true
    // ends the walk.
    for (std::size_t i = links->count(); i-- > 0;)
        if (auto* link = kit::cast<TextLinkRecord>(links->objectAt(i)); link && f(*link)) return true;
    return false;
}

}  // namespace

// Searches graphics and their links from last to first, so the last of several equal anchors wins.
// A text graphic is matched by its links, any other by its record's own anchor; range is written
// only for a text match.
Graphic* GraphicViewVellix::graphicWithSourceAnchorRange(const std::string& anchor, AnchorRange* range) const {
    if (anchor.empty()) return nullptr;
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it) {
        Graphic* g = it->get();
        const HTMLRecord* record = g->htmlRecord();
        if (!record) continue;
        if (dynamic_cast<TextGraphic*>(g)) {
            if (eachTextLinkFromLast(record, [&](const TextLinkRecord& link) {
                    if (link.sourceAnchor() != anchor) return false;
                    if (range) *range = {link.start(), link.length()};
                    return true;
                }))
                return g;
        } else if (record->sourceAnchor() == anchor) {
            return g;
        }
    }
    return nullptr;
}

// Walks in the same order as graphicWithSourceAnchorRange, so of two equal names the earlier entry
// is the one that search finds. Duplicates are kept.
std::vector<std::string> GraphicViewVellix::anchors() const {
    std::vector<std::string> found;
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it) {
        const HTMLRecord* record = (*it)->htmlRecord();
        if (!record) continue;
        if (dynamic_cast<TextGraphic*>(it->get())) {
            eachTextLinkFromLast(record, [&](const TextLinkRecord& link) {
                if (!link.sourceAnchor().empty()) found.push_back(link.sourceAnchor());
                // False keeps the walk going, so every link is visited.
                return false;
            });
        } else if (!record->sourceAnchor().empty()) {
            found.push_back(record->sourceAnchor());
        }
    }
    return found;
}

}  // namespace pellum
