// Object links of a page: its selection described so that a link survives saving, the
// data of a described selection for linked documents, the tracked regions of source
// links, and linked graphics placed, refreshed and dropped when their link breaks.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "canvas/GraphicView.h"
#include "canvas/PageLinks.h"
#include "canvas/PasteboardTypes.h"
#include "model/Image.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"

namespace pellum {

namespace {

// The blank-separated components of description data (up to its first zero byte).
std::vector<std::string> components(const DataLinkSelection& selection) {
    const auto& d = selection.descriptionData();
    std::string text;
    for (std::uint8_t c : d) {
        if (c == 0) break;
        text.push_back(char(c));
    }
    std::vector<std::string> out;
    std::size_t start = 0;
    // Splits at each single blank: "2 2 14 15" gives four parts, two blanks in a row give an empty
    // part between them, and empty text gives one empty part. The result thus has at least one
    // entry, but callers must check the size before they read further.
    for (;;) {
        std::size_t blank = text.find(' ', start);
        out.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return out;
}

// A whole decimal number; nothing for anything else.
std::optional<int> integer(const std::string& s) {
    int v = 0;
    // from_chars ignores the locale and skips no leading blanks. "14x" is refused because reading
    // stops before the end, and a number too large for int because of the error code.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<float> decimal(const std::string& s) {
    if (s.empty() || s.size() > 64) return std::nullopt;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // The whole text must be used up. Infinity and NaN are refused as well, and so is a number
    // like 1e99, which overflows to infinity.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

kit::Ref<DataLinkSelection> selectionOfText(const std::string& text) {
    std::vector<std::uint8_t> data(text.begin(), text.end());
    // The closing zero byte is where components stops reading.
    data.push_back(0);
    return kit::make<DataLinkSelection>(std::move(data));
}

// Edges count as part of the rectangle, so 0 to 10 meets 10 to 20, and a rectangle without width
// or height can still meet another.
bool meets(const kit::Rect& a, const kit::Rect& b) {
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// An inner rectangle that touches the outer edge from within still counts as contained.
bool contains(const kit::Rect& outer, const kit::Rect& inner) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

// Reads the link's source data into the graphic; the rectangle to redraw, empty when
// nothing could be read.
kit::Rect reinitWithPasteboard(Graphic* g, kit::Pasteboard& pasteboard) {
    const TypeList types = pasteboard.types();
    if (auto* image = dynamic_cast<Image*>(g)) {
        // The type is chosen from what the pasteboard offers; without a match no data is asked for
        // and the empty rectangle is returned.
        const std::string type = MatchTypes(types, imagePasteboardTypes());
        std::optional<kit::Bytes> data = type.empty() ? std::nullopt : pasteboard.dataForType(type);
        return data ? image->reinitWithPasteboardData(type, *data) : kit::Rect();
    }
    if (auto* text = dynamic_cast<TextGraphic*>(g)) {
        const std::string type = TextPasteType(types);
        std::optional<std::string> data = type.empty() ? std::nullopt : pasteboard.stringForType(type);
        return data ? text->reinitFromData(*data) : kit::Rect();
    }
    return {};
}

// A picture returns its rectangle directly, while text reports success and fills one in. Both are
// brought to the same answer here, with an empty rectangle for a failure.
kit::Rect reinitFromFile(Graphic* g, const std::string& path) {
    if (auto* image = dynamic_cast<Image*>(g)) return image->reinitFromFile(path);
    if (auto* text = dynamic_cast<TextGraphic*>(g)) {
        kit::Rect r;
        return text->reinitFromFile(path, &r) ? r : kit::Rect();
    }
    return {};
}

}  // namespace

KIT_DEFINE_CLASS(LinkRectObject, kit::Object, 0)

// ---- Describing selections ------------------------------------------------------------------

kit::Ref<DataLinkSelection> GraphicView::currentSelection() {
    if (slist_.empty()) return DataLinkSelection::emptySelection();
    // selectAll_ may be out of date, so it counts only while the selection is as long as the
    // page's list, and it is cleared as soon as the two differ.
    if (selectAll_) {
        if (slist_.size() == glist_.size()) return DataLinkSelection::allSelection();
        selectAll_ = false;
    }
    // Large enough for the longest form written here: five ints of up to 11 characters, four
    // blanks and the zero byte make 60.
    char buf[96];
    if (const kit::Rect* r = linkDragRect()) {
        // Form 0 describes a dragged rectangle. The origin is cut to whole numbers and the size is
        // rounded: origin 10.7, 20.2 with size 99.6 by 50.2 becomes "0 10 20 100 50".
        std::snprintf(buf, sizeof buf, "%d %d %d %d %d", 0, int(r->origin.x), int(r->origin.y),
                      int(r->size.width + 0.5f), int(r->size.height + 0.5f));
        return selectionOfText(buf);
    }
    // Form 2 gives the number of graphics and then their identifiers, from the end of slist_:
    // graphics 9, 12 and 17 become "2 3 17 12 9". The identifiers go into a string and not into
    // buf, because their number has no limit.
    std::snprintf(buf, sizeof buf, "%d %d", 2, int(slist_.size()));
    std::string text = buf;
    for (auto it = slist_.rbegin(); it != slist_.rend(); ++it) text += " " + (*it)->identifierString();
    return selectionOfText(text);
}

// Answers true for a well-formed description of form 0 and nothing else; callers take false to
// mean that the selection names graphics. The rectangle is written only on success, and r may be
// null when just the answer is wanted.
bool GraphicView::getRectForSelection(kit::Rect* r, const DataLinkSelection& selection) {
    if (selection.kind() != DataLinkSelection::Described) return false;
    std::vector<std::string> c = components(selection);
    // Five parts are the form and four numbers. A first part that is no number also compares as
    // unequal to 0 and is refused, and the length test turns away spellings such as 00.
    if (c.size() < 5 || c[0].size() != 1 || integer(c[0]) != 0) return false;
    float v[4];
    for (int i = 0; i < 4; ++i) {
        std::optional<float> f = decimal(c[std::size_t(i) + 1]);
        if (!f) return false;
        v[i] = *f;
    }
    if (r) *r = kit::Rect(v[0], v[1], v[2], v[3]);
    return true;
}

Graphic* GraphicView::findGraphicInSelection(const DataLinkSelection& selection) const {
    if (selection.kind() != DataLinkSelection::Described) return nullptr;
    std::vector<std::string> c = components(selection);
    if (c.size() < 2) return nullptr;
    // The second part is taken as the identifier whatever the form, so this suits the description
    // of a single graphic, such as "1 17".
    std::optional<int> id = integer(c[1]);
    if (!id) return nullptr;
    // The search starts at the end of glist_, so the graphic nearest the end wins.
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it)
        if (Graphic* g = (*it)->graphicIdentifiedBy(*id)) return g;
    return nullptr;
}

// Looks the description up on the page as it stands now: All gives the whole page, form 0 the
// graphics that meet the rectangle, and forms 1 and 2 those named by identifier. Identifiers no
// longer on the page are passed over. The result follows the order of glist_, not that of the
// description.
GraphicList GraphicView::findGraphicsInSelection(const DataLinkSelection& selection) const {
    GraphicList found;
    if (selection.kind() == DataLinkSelection::All) return glist_;
    if (selection.kind() != DataLinkSelection::Described) return found;
    kit::Rect r;
    if (getRectForSelection(&r, selection)) {
        // The bounds are widened by 0.1 on each side, so a graphic that stops just short still
        // counts: one ending at 9.95 meets a rectangle that starts at 10.
        for (const auto& g : glist_)
            if (meets(kit::insetRect(g->bounds(), -0.1f, -0.1f), r)) found.push_back(g);
        return found;
    }
    std::vector<std::string> c = components(selection);
    if (c.size() < 2) return found;
    std::optional<int> form = integer(c[0]);
    std::vector<int> ids;
    if (form == 1) {
        if (auto id = integer(c[1])) ids.push_back(*id);
    } else if (form == 2) {
        std::optional<int> n = integer(c[1]);
        // A negative count has to be refused here, because it would turn into a huge number when
        // converted to size_t below. A count smaller than the list cuts it off: "2 2 14 15 99"
        // names 14 and 15.
        if (!n || *n < 0) return found;
        // Only the identifiers present count; a short list finds what it names.
        for (std::size_t i = 2; i < c.size() && i < std::size_t(*n) + 2; ++i)
            if (auto id = integer(c[i])) ids.push_back(*id);
    }
    for (const auto& g : glist_)
        for (int id : ids)
            if (g->graphicIdentifiedBy(id)) {
                // The page's own entry is listed, not the graphic that graphicIdentifiedBy
                // returned, and the break keeps it from being listed again when several
                // identifiers match it.
                found.push_back(g);
                break;
            }
    return found;
}

// ---- Source side --------------------------------------------------------------------------------

void GraphicView::writeLinkToPasteboardTypes(kit::Pasteboard* pasteboard, const std::vector<std::string>* types) {
    // Other kinds of link manager have no platform manager to make the link with, so nothing is
    // written for them.
    auto* manager = dynamic_cast<PageLinkManager*>(linkManager_);
    if (!manager || !pasteboard) return;
    // A null list sets no limit; otherwise the link is written only if its type is among those
    // asked for.
    if (types && !IncludesType(*types, kit::DataLinkPboardType)) return;
    kit::Ref<kit::DataLink> l = kit::DataLink::linkedToSourceSelection(
        toKitSelection(*currentSelection()), &manager->platformManager(), manager->indexOfPage(this), TypesDrawExports());
    if (l && pasteboard->addTypesOwner({kit::DataLinkPboardType}, {})) l->writeToPasteboard(*pasteboard);
    // The manager's links are written even when no link to the selection could be made above.
    manager->platformManager().writeLinksToPasteboard(*pasteboard);
}

// With a cheap copy only the description of the selection goes to the pasteboard, and the pictures
// are drawn when someone asks for them. Otherwise the graphics themselves are archived at once. A
// selection that finds no graphics gives false before the pasteboard is touched.
bool GraphicView::copyToPasteboardAtCheapCopyAllowed(kit::Pasteboard* pasteboard, const DataLinkSelection& selection,
                                                     bool cheapCopyAllowed) {
    if (!pasteboard) return false;
    GraphicList list = findGraphicsInSelection(selection);
    if (list.empty()) return false;
    if (cheapCopyAllowed) {
        // The pictures are made from the selection when asked, while this page stands.
        kit::Ref<GraphicView> self(this);
        pasteboard->declareTypesOwner(
            {kit::SelectionPboardType, kit::PostScriptPboardType, kit::TIFFPboardType},
            [self](kit::Pasteboard& pb, const std::string& type) {
                auto held = pb.dataForType(kit::SelectionPboardType);
                // The first byte is the kind of selection, as stored below, and the rest is its
                // description. Empty data or a kind beyond Described is refused.
                if (!held || held->empty() || (*held)[0] > DataLinkSelection::Described) return;
                auto sel = (*held)[0] == DataLinkSelection::Described
                               ? kit::make<DataLinkSelection>(std::vector<std::uint8_t>(held->begin() + 1, held->end()))
                               : (*held)[0] == DataLinkSelection::All ? DataLinkSelection::allSelection()
                                                                      : DataLinkSelection::emptySelection();
                // The selection is looked up when the data is asked for, so the picture shows the
                // page as it is then, and no data is given if the graphics are gone by that time.
                GraphicList graphics = self->findGraphicsInSelection(*sel);
                if (graphics.empty()) return;
                ListRenderer& render = type == kit::PostScriptPboardType ? psRendererHook() : tiffRendererHook();
                if (type != kit::PostScriptPboardType && type != kit::TIFFPboardType) return;
                if (render)
                    if (auto data = render(*self, graphics)) pb.setDataForType(*data, type);
            });
        // The layout must match what the callback above reads: one byte for the kind, then the
        // description. For "1 17" with its closing zero that makes six bytes.
        std::vector<std::uint8_t> held{std::uint8_t(selection.kind())};
        held.insert(held.end(), selection.descriptionData().begin(), selection.descriptionData().end());
        pasteboard->setDataForType(held, kit::SelectionPboardType);
        return true;
    }
    // The archived graphics are stored below at once; the PostScript and TIFF forms are left to
    // pasteboardProvideDataForType.
    pasteboard->declareTypesOwner({VellixPBType, kit::PostScriptPboardType, kit::TIFFPboardType},
                                  &GraphicView::pasteboardProvideDataForType);
    kit::Archiver coder;
    coreWriteListView(coder, list, this);
    pasteboard->setDataForType(coder.archiverData(), VellixPBType);
    return true;
}

// Notes the part of the page that a link draws from, so that updateTrackedLinks can tell which
// links an edit concerns. The region is the whole page, a dragged rectangle, or the box around the
// graphics named.
void GraphicView::startTrackingLink(kit::DataLink* l) {
    if (!l) return;
    auto sel = fromKitSelection(l->sourceSelection());
    kit::Rect r;
    bool all = false, dragged = false;
    if (sel->kind() == DataLinkSelection::All) {
        r = bounds();
        all = true;
    } else if (getRectForSelection(&r, *sel)) {
        dragged = true;
    } else {
        GraphicList list = findGraphicsInSelection(*sel);
        if (list.empty()) return;
        r = getBBoxOfArray(list);
    }
    // An earlier entry goes first, so a link has one region and is not told twice about the same
    // edit.
    stopTrackingLink(l);
    auto entry = kit::make<LinkRectObject>();
    entry->setLinkRect(r);
    entry->setLink(l);
    // Dragged rectangles and whole pages are fixed regions; these two marks keep
    // updateTrackedLinks from fitting them to graphics.
    entry->setDragged(dragged);
    entry->setAll(all);
    linkTrackingRects_.push_back(entry);
}

void GraphicView::stopTrackingLink(kit::DataLink* l) {
    std::erase_if(linkTrackingRects_, [&](const kit::Ref<kit::Object>& o) {
        // The cast is not checked, here or in updateTrackedLinks, so linkTrackingRects_ must hold
        // nothing but LinkRectObject entries.
        return static_cast<LinkRectObject*>(o.get())->link() == l;
    });
}

void GraphicView::updateTrackedLinks(const kit::Rect& r) {
    // Copied: telling a link may end its tracking.
    std::vector<kit::Ref<kit::Object>> entries = linkTrackingRects_;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        auto* e = static_cast<LinkRectObject*>(it->get());
        if (!meets(e->linkRect(), r)) continue;
        // Holds the link through the notice, which may end its tracking.
        kit::Ref<kit::DataLink> l(e->link());
        l->noteSourceEdited();
        // An edit inside the region leaves it as it is. One that reaches past it may mean that the
        // graphics moved or grew, so the box is measured again: with a region from 0 to 100, an
        // edit at 20 to 40 keeps it and one at 90 to 120 does not.
        if (e->dragged() || e->all() || contains(e->linkRect(), r)) continue;
        GraphicList list = findGraphicsInSelection(*fromKitSelection(l->sourceSelection()));
        if (!list.empty()) e->setLinkRect(getBBoxOfArray(list));
    }
}

// Frames the selection directly on the view, outside the page's own drawing. The framed area is
// kept in invalidRect_, so that the next call can remove the old frames before it draws new ones.
bool GraphicView::showSelection(const DataLinkSelection& selection) {
    if (invalidRect_) {
        cacheAndUpdateLinks(*invalidRect_, false);
        invalidRect_.reset();
    }
    kit::Rect r;
    kit::Rect area;
    const bool isRect = getRectForSelection(&r, selection);
    GraphicList list = findGraphicsInSelection(selection);
    kit::View* v = canvasView();
    // Nothing is drawn without a view or when focus cannot be had. A successful lockFocus is
    // paired with unlockFocus even if there is no context to draw in.
    auto frame = [&](const kit::Rect& f, float gray, float width) {
        if (!v || !v->lockFocus()) return;
        if (kit::PSContext* ctx = kit::PSContext::current()) {
            ctx->gsave();
            ctx->setgray(gray);
            ctx->setlinewidth(width);
            ctx->rectstroke(f.origin.x, f.origin.y, f.size.width, f.size.height);
            ctx->grestore();
        }
        v->unlockFocus();
    };
    // A dragged rectangle gets its own lighter frame, besides the darker one around the graphics
    // it meets.
    if (isRect) {
        frame(r, 2.0f / 3.0f, 2);
        if (list.empty()) {
            invalidRect_ = kit::insetRect(r, -2, -2);
            scrollPointToVisible(invalidRect_->origin);
            flushWindow();
            // False tells that no graphic was found, although the rectangle itself has been
            // framed.
            return false;
        }
        area = kit::unionRect(r, getBBoxOfArray(list));
    } else {
        if (list.empty()) return false;
        area = getBBoxOfArray(list);
    }
    constexpr float kLinkFrameThickness = 2;
    frame(getBBoxOfArray(list), 1.0f / 3.0f, kLinkFrameThickness);
    // The area to restore must cover the stroke as well, which lies half outside the box. The
    // margin is the frame's thickness plus one, so a box from 10 to 50 is restored from 7 to 53.
    invalidRect_ = kit::insetRect(area, -kLinkFrameThickness - 1, -kLinkFrameThickness - 1);
    scrollPointToVisible(invalidRect_->origin);
    flushWindow();
    return true;
}

// ---- Destination side ------------------------------------------------------------------------------

bool GraphicView::addLinkToGraphicAtUpdate(DataLink* l, kit::Ref<Graphic> graphic, kit::Point p, int update) {
    if (!linkManager_) return false;
    // Without a graphic, an empty one is made to suit the data the link offers. Text is tried
    // first, so a link offering both text and a picture becomes text.
    if (!graphic && l && update != 0) {
        auto* page = dynamic_cast<PageLink*>(l);
        const TypeList types = page && page->kitLink() ? page->kitLink()->types() : TypeList();
        if (!TextPasteType(types).empty()) {
            auto t = kit::make<TextGraphic>();
            t->initEmpty();
            graphic = t;
        } else if (!MatchTypes(types, imagePasteboardTypes()).empty()) {
            auto image = kit::make<Image>();
            image->initEmpty();
            graphic = image;
        }
        // An empty graphic has nothing to show, so the data is fetched at once, whatever update
        // value the caller passed.
        update = -1;
    }
    if (!graphic || !l) return false;
    // The link is still used after the manager and breakLink have had it, so it is held here.
    kit::Ref<DataLink> keep(l);
    kit::Ref<DataLinkSelection> sel = graphic->selection();
    // Registered before the graphic is placed, so a refusal leaves the page unchanged.
    if (!linkManager_->addLinkAt(l, *sel)) return false;
    if (update == 0) l->setUpdateMode(DataLink::UpdateNever);
    graphic->setLink(l);
    if (!placeGraphicAt(graphic.get(), p)) {
        // The link is registered by now and would otherwise stay behind without a graphic on the
        // page.
        l->breakLink();
        return false;
    }
    // Placing gives the graphic a new identifier: the link follows it.
    if (kit::Ref<DataLinkSelection> placed = graphic->selection(); !placed->isEqual(sel.get())) {
        sel = placed;
        linkManager_->addLinkAt(l, *sel);
    }
    if (update == -1) {
        auto* page = dynamic_cast<PageLink*>(l);
        if (page && page->kitLink()) page->kitLink()->updateDestination();
        // The graphic is looked up again by its selection, to check that the page has it and that
        // the update gave it valid contents. If not, it is taken off the page and the call fails.
        Graphic* found = findGraphicInSelection(*sel);
        if (!found || !found->isValid()) {
            // A failed update has said so already.
            if (!page || !page->kitLink() || !page->kitLink()->sourceMissing())
                kit::runAlert(kit::localized("tamberLib", "Import Link"),
                              kit::localized("tamberLib", "Unable to import linked data."));
            removeGraphic(graphic.get());
            return false;
        }
        // The data may have changed the graphic's size since it was placed, so one that is off the
        // canvas or has no width is placed at p again.
        if (!onCanvas(found) || !found->bounds().size.width) placeGraphicAt(found, p);
    }
    return true;
}

// Fills the linked graphic anew from the pasteboard. True means that the graphic was found;
// whether its data could be read shows only in the rectangle, which stays empty if not.
bool GraphicView::pasteFromPasteboardAt(kit::Pasteboard* pasteboard, const DataLinkSelection& selection) {
    Graphic* g = pasteboard ? findGraphicInSelection(selection) : nullptr;
    if (!g) return false;
    kit::Rect r = reinitWithPasteboard(g, *pasteboard);
    // One side above zero is enough, so a flat or narrow area is still redrawn; an empty one is
    // skipped.
    if (r.size.width > 0 || r.size.height > 0) cache(r);
    flushWindow();
    dirty();
    return true;
}

// Does for a file what pasteFromPasteboardAt does for a pasteboard, with the same meaning of the
// result.
bool GraphicView::importFileAt(const std::string& path, const DataLinkSelection& selection) {
    Graphic* g = findGraphicInSelection(selection);
    if (!g) return false;
    kit::Rect r = reinitFromFile(g, path);
    if (r.size.width > 0 || r.size.height > 0) cache(r);
    flushWindow();
    dirty();
    return true;
}

// Redraws the graphics that a broken link belongs to and removes those whose link is never
// updated. A null link, as setLinkManager passes, gathers the areas of linked graphics for a
// redraw and removes nothing.
void GraphicView::breakLinkAndRedrawOutlines(DataLink* l) {
    kit::Ref<DataLink> keep(l);
    std::optional<kit::Rect> area;
    const bool outlines = linkManager_ && linkManager_->areLinkOutlinesVisible();
    // A copy is walked because removeGraphic changes the page's list; its references also keep a
    // removed graphic alive until the loop is done.
    GraphicList walk(glist_.begin(), glist_.end());
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
        Graphic* g = it->get();
        Graphic* linked = g->graphicLinkedBy(l);
        if (!linked) continue;
        if (!l || outlines) area = area ? kit::unionRect(*area, g->extendedBounds()) : g->extendedBounds();
        if (l && linked->link() == l && l->updateMode() == DataLink::UpdateNever) {
            // The area has to be taken before the graphic is removed, or its old place would not
            // be redrawn.
            area = area ? kit::unionRect(*area, g->extendedBounds()) : g->extendedBounds();
            removeGraphic(g);
        }
    }
    // The areas are joined and redrawn once, after the removals.
    if (area) cacheAndUpdateLinks(*area, false);
    flushWindow();
}

// Returned by reference so that the panel's code can set it. Until then it is empty, and
// updateLinksPanel tests for that before calling.
GraphicView::LinksPanelHook& GraphicView::linksPanelHook() {
    static LinksPanelHook hook;
    return hook;
}

void GraphicView::updateLinksPanel() {
    if (!linkManager_) return;
    int count = 0;
    DataLink* last = nullptr;
    for (auto it = slist_.rbegin(); it != slist_.rend(); ++it) {
        Graphic* g = it->get();
        if (!g->graphicLinkedBy(nullptr)) continue;
        if (isGroupLike(g)) {
            // A group may hold several links, so it counts as more than one and ends the search.
            // The panel then gets the link found before it, or null if there was none.
            count += 2;
            break;
        }
        ++count;
        last = g->link();
    }
    if (!linksPanelHook()) return;
    // The last argument says whether more than one link is selected: one linked graphic gives
    // false, two or a group give true.
    if (count == 0) linksPanelHook()(nullptr, linkManager_, false);
    else linksPanelHook()(last, linkManager_, count > 1);
}

void GraphicView::setLinkManager(LinkManager* manager) {
    // The manager can be set once; a later call or a null one is ignored.
    if (linkManager_ || !manager) return;
    linkManager_ = manager;
    // Links are revived over a copy of the list, so glist_ may change meanwhile. This has to come
    // before the redraw below, which looks for graphics that have links.
    for (const auto& g : GraphicList(glist_.begin(), glist_.end())) g->reviveLink(manager);
    breakLinkAndRedrawOutlines(nullptr);
}

void GraphicView::showLinks(const void* sender) {
    (void)sender;
    // Switches the outlines to the opposite of their present state; other kinds of link manager
    // are left alone.
    if (auto* manager = dynamic_cast<PageLinkManager*>(linkManager_))
        manager->platformManager().setLinkOutlinesVisible(!manager->areLinkOutlinesVisible());
}

}  // namespace pellum
