// GraphicView: the canvas archive of every stored version and the graphics-list data,
// the program's own exchange format of graphics with the patterns they use.
#include <cmath>
#include <cstdio>

#include "canvas/GraphicView.h"
#include "canvas/PatternLibrary.h"
#include "model/BitSwap.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/List.h"
#include "platform/foundation/String.h"

namespace pellum {

namespace {

// The class is looked up by its name at run time, so the test needs no header for it. A nil object
// or a name with no class gives false.
bool isKindNamed(const kit::Object* o, const char* name) {
    const kit::Class* c = kit::Class::named(name);
    return o && c && o->isKindOfClass(*c);
}

// The elements of an array or of an older list; a nil object gives an empty list.
std::vector<kit::Ref<kit::Object>> elementsOf(const kit::Ref<kit::Object>& o, kit::Unarchiver& coder,
                                              const char* what) {
    if (!o) return {};
    if (auto* a = kit::cast<kit::Array>(o)) return a->objects();
    if (auto* l = kit::cast<kit::List>(o)) return l->objects();
    // fail has to leave by an exception: no value is returned after it, and the callers use what
    // they get as checked.
    coder.fail(std::string(what) + ": a list was expected, not " + o->className());
}

// One nil or foreign element fails the whole read instead of being skipped, so code that gets this
// list may use its elements without a null test, as the replaceWithImage loop does.
GraphicList graphicsOf(const kit::Ref<kit::Object>& o, kit::Unarchiver& coder) {
    GraphicList list;
    for (const auto& e : elementsOf(o, coder, "graphics")) {
        auto* g = kit::cast<Graphic>(e);
        if (!g) coder.fail("graphics: unexpected " + (e ? e->className() : std::string("nil")));
        list.push_back(kit::Ref<Graphic>(g));
    }
    return list;
}

// As strict as graphicsOf, but the library decides what a pattern is, not a cast. The result is a
// fresh array, so checkAndLoadPatterns can replace entries in it without changing the decoded
// object.
kit::Ref<kit::Array> patternsOf(const kit::Ref<kit::Object>& o, kit::Unarchiver& coder) {
    auto patterns = kit::Array::array();
    for (const auto& e : elementsOf(o, coder, "patterns")) {
        if (!PatternLibrary::isPattern(e.get()))
            coder.fail("patterns: unexpected " + (e ? e->className() : std::string("nil")));
        patterns->addObject(e);
    }
    return patterns;
}

kit::Ref<kit::Array> arrayOf(const GraphicList& list) {
    auto a = kit::Array::array();
    for (const auto& g : list) a->addObject(g);
    return a;
}

}  // namespace

// Returned by reference so that another maker can be put in. It may be left empty: graphicFromList
// then falls back to makeGroupOfList, while the group command does nothing.
GraphicView::GroupMaker& GraphicView::groupMakerHook() {
    static GroupMaker maker = makeGroupOfList;
    return maker;
}

// Empty until someone sets it. initWithCoder calls it for versions 3 to 399, with the zoom as
// stored, before that value is tested or fitted to the page.
std::function<void(float)>& GraphicView::loadZoomHook() {
    static std::function<void(float)> hook;
    return hook;
}

void GraphicView::setLayerList(kit::Ref<kit::Array> layers) {
    layerList_ = std::move(layers);
    // Tested on the member, since the parameter has been moved from.
    hasLayers_ = static_cast<bool>(layerList_);
}

// ---- Flags ---------------------------------------------------------------------------------

void GraphicView::writeGViewFlags(kit::Archiver& coder) const {
    // Seven values in the order readGViewFlags takes them. The letters in the string must match
    // the arguments in number and type, here and in the reader.
    coder.encode("CCCCCCC", groupInSlist_, cacheing_, suspendLinkUpdate_, showGrid_, locked_, gridDisabled_,
                 readAnotherFlag_);
}

void GraphicView::readGViewFlags(kit::Unarchiver& coder) {
    coder.decode("CCCCCCC", &groupInSlist_, &cacheing_, &suspendLinkUpdate_, &showGrid_, &locked_, &gridDisabled_,
                 &readAnotherFlag_);
}

void GraphicView::writeThemOtherFlags(kit::Archiver& coder) const {
    // The flag is written as set just when a list follows, because the reader decodes an object on
    // the strength of this flag alone.
    const bool layers = hasLayers_ && layerList_;
    coder.encode("CC", hasGuides(), layers);
    if (layers) coder.encode("@", layerList_);
}

void GraphicView::readThemOtherFlags(kit::Unarchiver& coder) {
    coder.decode("CC", &hasGuides_, &hasLayers_);
    // The list is in the stream only when the flag says so. Decoding it regardless would take the
    // next object, the edit view, for the layers.
    if (hasLayers_) {
        kit::Ref<kit::Object> list;
        coder.decode("@", &list);
        auto layers = kit::Array::array();
        for (const auto& e : elementsOf(list, coder, "layers")) {
            if (!isKindNamed(e.get(), "Layer"))
                coder.fail("layers: unexpected " + (e ? e->className() : std::string("nil")));
            layers->addObject(e);
        }
        layerList_ = layers;
    } else {
        nextLayerNumber_ = 0;
        layerList_ = nullptr;
    }
}

// ---- Patterns ------------------------------------------------------------------------------

void GraphicView::getPatternListOfInto(const GraphicList& list, kit::Array& patterns) {
    PatternLibrary* library = PatternLibrary::shared();
    // Goes from the back of the list to the front and down into groups. One array is shared by all
    // levels, so a pattern used both inside and outside a group is still added once.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Graphic* g = it->get();
        if (!g) continue;
        if (isKindNamed(g, "Group")) {
            auto subs = g->subGraphics();
            getPatternListOfInto(GraphicList(subs.begin(), subs.end()), patterns);
        } else if (g->usePattern() && library) {
            const std::string name = g->patternName();
            kit::Ref<kit::Object> p = library->patternForName(name);
            // A name the library has no pattern for is passed over, so the result can be shorter
            // than the set of names in use.
            if (!p) continue;
            bool known = false;
            // Patterns are compared by name, not by pointer. Three graphics using "A", "B" and "A"
            // give two entries.
            for (const auto& q : patterns.objects()) known = known || library->nameOfPattern(q.get()) == name;
            if (!known) patterns.addObject(p);
        }
    }
}

namespace {
// The depth and the queue belong to the whole program, not to one view, so a deferral holds back
// the patterns of every page and list read meanwhile.
int deferralDepth = 0;
std::vector<kit::Ref<kit::Object>>& deferredPatterns() {
    static std::vector<kit::Ref<kit::Object>> list;
    return list;
}
}  // namespace

// Needs a matching end call. Without it the depth stays above zero and later patterns pile up in
// the queue instead of reaching the library.
void GraphicView::beginDeferringPatternLoads() { ++deferralDepth; }

void GraphicView::endDeferringPatternLoads(bool load) {
    // The depth has to come down before the load, or checkAndLoadPatterns would put the same
    // patterns back into the queue. With load false the outermost end drops them.
    auto pending = endDeferringPatternLoadsKeeping();
    if (load && pending->count()) checkAndLoadPatterns(*pending);
}

kit::Ref<kit::Array> GraphicView::endDeferringPatternLoadsKeeping() {
    auto pending = kit::Array::array();
    // An end without a begin leaves the depth at 0 rather than below it.
    if (deferralDepth > 0) --deferralDepth;
    // An inner end returns an empty array and leaves the queue alone. After two begins, the first
    // end brings the depth to 1 and gives nothing; the second brings it to 0 and gives all that
    // was queued.
    if (deferralDepth > 0) return pending;
    for (auto& p : deferredPatterns()) pending->addObject(p);
    deferredPatterns().clear();
    return pending;
}

void GraphicView::checkAndLoadPatterns(kit::Array& patterns) {
    // While loads are deferred the patterns are just queued, and the caller's array keeps its own
    // definitions.
    if (deferralDepth > 0) {
        for (const auto& p : patterns.objects())
            if (p) deferredPatterns().push_back(p);
        return;
    }
    PatternLibrary* library = PatternLibrary::shared();
    if (!library) return;
    for (std::size_t i = patterns.count(); i-- > 0;) {
        kit::Ref<kit::Object> p(patterns.objectAt(i));
        if (!p) continue;
        if (!library->addPattern(p.get())) {
            // The library's definition of a known name wins.
            if (kit::Ref<kit::Object> known = library->patternForName(library->nameOfPattern(p.get()))) {
                // Both the array and the steps below go on with the library's object. If the
                // library refuses a pattern but knows none of its name, the pattern read from the
                // archive is kept.
                p = known;
                patterns.replaceObjectAtWith(i, p);
            }
        }
        library->initProcInServer(p.get());
        library->setInitialized(p.get(), false);
    }
}

void GraphicView::writePatternsOfTo(const GraphicList& list, kit::Archiver& coder) const {
    auto patterns = kit::Array::array();
    getPatternListOfInto(list, *patterns);
    // Written even when empty, so that the reader finds an object at this place in the stream.
    coder.encode("@", patterns);
}

void GraphicView::readPatternsOfFrom(const GraphicList& list, kit::Unarchiver& coder) {
    (void)list;
    kit::Ref<kit::Object> o;
    coder.decode("@", &o);
    auto patterns = patternsOf(o, coder);
    checkAndLoadPatterns(*patterns);
}

// ---- The canvas archive --------------------------------------------------------------------

void GraphicView::encodeWithCoder(kit::Archiver& coder) const {
    // The order of these fields is the format: it is what initWithCoder reads for version 410 and
    // later. A field added, moved or retyped here needs a new version number and a branch there.
    coder.encodeRect(frame_);
    coder.encode("ff@", zoom_, gridSpacing_, arrayOf(glist_));
    writeGViewFlags(coder);
    coder.encodeObject(gridColor_);
    writePatternsOfTo(glist_, coder);
    writeThemOtherFlags(coder);
    coder.encodeObject(nullptr);  // the edit view: the text editor is made afresh
    kit::Ref<kit::String> title;
    // A page without a title writes nil, which reads back as no title and not as an empty one.
    if (pageTitle_) title = kit::String::stringWithString(*pageTitle_);
    coder.encode("@@", title, ivarDictionary_);
}

void GraphicView::initWithCoder(kit::Unarchiver& coder) {
    frame_ = coder.decodeRect();
    // Written as !(x > 0) so that NaN fails too; an infinite side fails the upper limit. This
    // comes before any image is sized from the page.
    if (!(frame_.size.width > 0) || !(frame_.size.height > 0) || frame_.size.width > kMaxPageSide ||
        frame_.size.height > kMaxPageSide || !std::isfinite(frame_.origin.x) || !std::isfinite(frame_.origin.y))
        coder.fail("page of impossible size " + std::to_string(frame_.size.width) + " x " +
                   std::to_string(frame_.size.height) + " (at most " + std::to_string(int(kMaxPageSide)) +
                   " points a side)");
    // The version picks the layout. From 400 on the fields stand in one run, and 410 adds title
    // and dictionary. From 1 to 399 more data follows the grid colour. Up to 2 there is one flag
    // word and a gray level.
    const int v = coder.versionForClassName("GraphicView");
    kit::Ref<kit::Object> graphics;
    kit::Ref<kit::Object> patterns;
    float zoom = 0;
    // Title, dictionary and layers are missing from some layouts. Cleared first, they can't keep
    // values from before the read.
    pageTitle_.reset();
    ivarDictionary_ = nullptr;
    layerList_ = nullptr;
    hasLayers_ = false;
    readAnotherFlag_ = false;
    if (v >= 400) {
        coder.decode("ff@", &zoom, &gridSpacing_, &graphics);
        readGViewFlags(coder);
        gridColor_ = coder.decodeObjectOfClass<kit::Color>();
        coder.decode("@", &patterns);
        readThemOtherFlags(coder);
        (void)coder.decodeObject();  // the edit view
        if (v >= 410) {
            kit::Ref<kit::String> title;
            coder.decode("@@", &title, &ivarDictionary_);
            if (title) setPageTitle(title->string());
        }
    } else if (v <= 2) {
        std::int16_t stored = 0;
        float gray = 0;
        coder.decode("@sf", &graphics, &stored, &gray);
        // Read as a signed short, then made unsigned so the shifts bring in no sign bits. A word
        // of 0x0801 has bits 0 and 11 set: groupInSlist_ and showGrid_ are on, the other flags
        // off.
        const auto word = static_cast<std::uint16_t>(stored);
        groupInSlist_ = word & 1;
        cacheing_ = (word >> 1) & 1;
        suspendLinkUpdate_ = (word >> 2) & 1;
        showGrid_ = (word >> 11) & 1;
        locked_ = (word >> 12) & 1;
        gridDisabled_ = (word >> 13) & 1;
        readAnotherFlag_ = (word >> 14) & 1;
        gridColor_ = kit::Color::colorWithCalibratedWhite(gray, 1);
    } else {
        // Versions 4 and 5 alone keep a zoom ahead of the graphics. Version 3 and versions 6 to
        // 299 leave it at 0, which becomes 1 further down.
        if (v == 4 || v == 5) coder.decode("f", &zoom);
        if (v <= 299) {
            std::int16_t stored = 0;
            coder.decode("@s", &graphics, &stored);
            std::uint16_t word = TBSwapShortBitFields(static_cast<std::uint16_t>(stored));
            groupInSlist_ = word & 1;
            cacheing_ = (word >> 1) & 1;
            suspendLinkUpdate_ = (word >> 2) & 1;
            // The spacing takes the eight bits from 3 to 10, so it is a whole number up to 255.
            // After the swap, 0x0840 gives spacing 8 from 0x40 and turns showGrid_ on through bit
            // 11.
            gridSpacing_ = static_cast<float>((word >> 3) & 0xff);
            showGrid_ = (word >> 11) & 1;
            locked_ = (word >> 12) & 1;
            gridDisabled_ = (word >> 13) & 1;
            readAnotherFlag_ = (word >> 14) & 1;
        } else {
            coder.decode("ff@", &zoom, &gridSpacing_, &graphics);
            readGViewFlags(coder);
        }
        if (auto& hook = loadZoomHook()) hook(zoom);
        gridColor_ = kit::decodeNXColor(coder);
    }
    // Without this test NaN would pass for a missing zoom and become 1, and infinity would be
    // clamped to the largest zoom.
    if (!std::isfinite(zoom)) coder.fail("page with an impossible zoom");
    // An old page may store no zoom (or 0): it is shown at 1. Otherwise the zoom keeps to
    // the limits, and to what the page's cache can hold at its size.
    if (!(zoom > 0)) zoom = 1.0f;
    zoom_ = zoomThatFits(frame_.size, zoom);
    glist_ = graphicsOf(graphics, coder);
    // The rest of the older layouts. The edit view is dropped but still has to be decoded, in its
    // place after the patterns and flags, to use up its part of the stream.
    if (v >= 1 && v <= 399) {
        if (v >= 5) {
            if (v <= 299) {
                std::int32_t third = 0;
                coder.decode("@i", &patterns, &third);
                // The third flag word: bit 0 guides. These archives carry no layer list.
                hasGuides_ = third & 1;
            } else {
                coder.decode("@", &patterns);
                readThemOtherFlags(coder);
            }
        }
        (void)coder.decodeObject();  // the edit view
    }
    // The patterns of all layouts from 5 on meet here, whichever branch decoded them. Before 5 the
    // archive has none.
    if (v >= 5) {
        auto list = patternsOf(patterns, coder);
        checkAndLoadPatterns(*list);
    }
    patternList_ = nullptr;
    if (!gridColor_) gridColor_ = kit::Color::colorWithCalibratedWhite(0.8333333f, 1);

    // Graphics that stand for an image give their place to it; nil drops the graphic.
    for (std::size_t i = glist_.size(); i-- > 0;) {
        // Going from the end keeps the indices still to come valid when erase drops an element.
        kit::Ref<Graphic> g = glist_[i];
        kit::Ref<Graphic> r = g->replaceWithImage();
        if (!r) glist_.erase(glist_.begin() + static_cast<long>(i));
        else if (r.get() != g.get()) glist_[i] = r;
    }
    // The selection is made again after the replacements; otherwise it could still hold graphics
    // that have left glist_.
    slist_.clear();
    getSelection();
    // The grid lines and the cache are computed from frame_ and zoom_, so both must have their
    // final values. didReadArchive comes last, when the view is complete.
    resetGUP();
    cacheImage_ = createCacheWithSize(bounds().size);
    didReadArchive();
}

// ---- Graphics-list data --------------------------------------------------------------------

void GraphicView::coreWriteListView(kit::Archiver& coder, const GraphicList& list, const GraphicView* view) {
    (void)view;
    auto patterns = kit::Array::array();
    getPatternListOfInto(list, *patterns);
    // The root has exactly two items, patterns first and graphics second, even when there are no
    // patterns. coreRead checks the count and relies on the order.
    auto root = kit::Array::array();
    root->addObject(patterns);
    root->addObject(arrayOf(list));
    coder.encodeRootObject(root.get());
}

GraphicList GraphicView::coreRead(kit::Unarchiver& coder) {
    kit::Ref<kit::Object> root = coder.decodeObject();
    if (!root) coder.fail("graphics-list data without graphics");
    kit::Ref<kit::Array> patterns;
    GraphicList graphics;
    if (auto* a = kit::cast<kit::Array>(root)) {
        if (a->count() != 2) coder.fail("graphics-list data: the root holds " + std::to_string(a->count()) + " items");
        patterns = patternsOf(kit::Ref<kit::Object>(a->objectAt(0)), coder);
        graphics = graphicsOf(kit::Ref<kit::Object>(a->objectAt(1)), coder);
    } else {
        auto items = elementsOf(root, coder, "graphics-list data");
        // An older list is told by its first element. A pattern means that the graphics follow as
        // a second object; anything else means the list is itself the graphics. An empty list
        // counts as patterns, so a second object is read.
        const bool patternList = items.empty() || PatternLibrary::isPattern(items.front().get());
        if (!patternList) return graphicsOf(root, coder);
        patterns = patternsOf(root, coder);
        graphics = graphicsOf(coder.decodeObject(), coder);
    }
    // Loaded once the graphics have passed their checks, so data that fails there has not reached
    // this call.
    if (patterns->count()) checkAndLoadPatterns(*patterns);
    return graphics;
}

kit::Ref<Graphic> GraphicView::graphicFromList(const GraphicList& list) {
    if (list.empty()) return nullptr;
    // A lock stored with the graphics is dropped before they are handed out, whether alone or in a
    // group.
    for (const auto& g : list) g->unlockGraphic();
    if (list.size() == 1) return list.front();
    auto& maker = groupMakerHook();
    return maker ? maker(list, classGetBBoxOfArray(list)) : makeGroupOfList(list, classGetBBoxOfArray(list));
}

kit::Ref<Graphic> GraphicView::loadPellumListFromData(const kit::Bytes& data) {
    try {
        kit::Unarchiver coder(data);
        return graphicFromList(coreRead(coder));
    } catch (const std::exception& e) {  // damaged data, or more than memory holds
        std::fprintf(stderr, "Graphics data could not be read: %s\n", e.what());
        return nullptr;
    }
}

kit::Ref<Graphic> GraphicView::graphicFromFile(const std::string& path) {
    // This catches a file that can't be read. Bad contents are already reported by
    // loadPellumListFromData, which returns nil.
    try {
        return loadPellumListFromData(kit::readArchiveFile(path));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
        return nullptr;
    }
}

bool GraphicView::loadPellumListFromFileForView(const std::string& path, GraphicView* view) {
    kit::Ref<Graphic> g = graphicFromFile(path);
    // The file is read before the view is touched, so a failed load leaves its selection and
    // contents as they were.
    if (!g || !view) return false;
    view->dirty();
    view->deselectAll(view);
    view->placeGraphic(g.get());
    return true;
}

bool GraphicView::writePellumListToDataForView(const GraphicList& list, kit::Bytes& data, const GraphicView* view) {
    kit::Archiver coder;
    coreWriteListView(coder, list, view);
    data = coder.archiverData();
    return true;
}

bool GraphicView::writePellumListToFileForView(const GraphicList& list, const std::string& path,
                                               const GraphicView* view) {
    // The archive is complete in memory before the file is written.
    kit::Bytes data;
    if (!writePellumListToDataForView(list, data, view)) return false;
    // The write itself is reported: a file that could not be written is a failure.
    try {
        kit::writeFileAtomically(path, data);
        return true;
    } catch (const kit::FileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

}  // namespace pellum
