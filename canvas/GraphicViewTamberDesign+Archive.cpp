// GraphicViewTamberDesign: the page-settings block that follows the canvas archive
// (background image, layer counter, page colour, ruler units, guides, the page's web
// record), written at the current version and read at every stored one.
#include <cstdint>

#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/PageHtmlRecord.h"
#include "model/BitSwap.h"
#include "platform/foundation/List.h"
#include "platform/foundation/String.h"

namespace pellum {

namespace {

// The guides of an archive: an array, or the list of an older one.
std::vector<kit::Ref<Guide>> guidesOf(const kit::Ref<kit::Object>& o, kit::Unarchiver& coder) {
    // An absent object stands for an archive without guides and gives an empty vector. Both
    // container kinds are reduced to one plain vector first, so the element check below is written
    // once.
    std::vector<kit::Ref<Guide>> guides;
    if (!o) return guides;
    std::vector<kit::Ref<kit::Object>> items;
    if (auto* a = kit::cast<kit::Array>(o)) items = a->objects();
    else if (auto* l = kit::cast<kit::List>(o)) items = l->objects();
    else coder.fail("guides: a list was expected, not " + o->className());
    for (const auto& e : items) {
        auto* g = kit::cast<Guide>(e);
        // A nil element fails the cast as well, so it is reported by that word instead of being
        // asked for its class name.
        if (!g) coder.fail("guides: unexpected " + (e ? e->className() : std::string("nil")));
        guides.push_back(kit::Ref<Guide>(g));
    }
    return guides;
}

}  // namespace

PageHtmlRecord* GraphicViewTamberDesign::pageHtmlRecord() const {
    // The field is held as a plain Object reference, so the typed pointer comes from a cast on
    // each call. The pointer is borrowed; the view keeps the reference.
    return kit::cast<PageHtmlRecord>(pageHtmlRecord_.get());
}

void GraphicViewTamberDesign::setPageHtmlRecord(PageHtmlRecord* record) {
    if (record == pageHtmlRecord()) return;
    pageHtmlRecord_ = kit::Ref<kit::Object>(record);
}

void GraphicViewTamberDesign::encodeWithCoder(kit::Archiver& coder) const {
    // initWithCoder reads the page settings only when this flag is set, so it is raised before the
    // base class writes its part.
    readAnotherFlag_ = true;
    GraphicView::encodeWithCoder(coder);
    // A white page stores no colour at all; the reader puts white back when the flag is clear.
    const bool useBgColor = bgColor_ && !bgColor_->isEqual(kit::Color::white().get());
    // Both must hold, so the flag cannot announce an image object that is not written after it.
    const bool hasImage = hasImage_ && templateImage_;
    // The order and types must match the decode call for versions from 300 on. The fourth value is
    // a constant 0 which the reader takes and drops.
    coder.encode("CCIICCCI", hasImage, imageVisible_, nextLayerNumber_, 0, useBgColor, displayDisabled_,
                 tooBigToCache_, units_ & 3);
    if (hasImage) coder.encode("@", templateImage_);
    if (useBgColor) coder.encodeObject(bgColor_);
    if (hasGuides()) {
        auto guides = kit::Array::array();
        for (const auto& g : guideList_) guides->addObject(g);
        coder.encode("@", guides);
    }
    coder.encode("@", pageHtmlRecord_);
}

void GraphicViewTamberDesign::initWithCoder(kit::Unarchiver& coder) {
    GraphicView::initWithCoder(coder);
    const int v = coder.versionForClassName("GraphicView");
    bool useBgColor = false;
    hasImage_ = false;
    imageVisible_ = false;
    templateImage_ = nullptr;
    templateImagePath_.clear();
    displayDisabled_ = false;
    tooBigToCache_ = false;
    units_ = 0;
    if (readAnotherFlag_) {
        if (v <= 299) {
            std::int16_t stored = 0;
            coder.decode("s", &stored);
            // The low bit is the colour flag, then come display and cache flags, then two bits of
            // units. A word of 0x13 gives a page colour, display disabled, cache flag clear and
            // units 2.
            const std::uint16_t word = TBSwapShortBitFields(static_cast<std::uint16_t>(stored));
            useBgColor = word & 1;
            displayDisabled_ = (word >> 1) & 1;
            tooBigToCache_ = (word >> 2) & 1;
            units_ = (word >> 3) & 3;
        } else {
            std::uint32_t layerNumber = 0, reserved = 0, units = 0;
            coder.decode("CCIICCCI", &hasImage_, &imageVisible_, &layerNumber, &reserved, &useBgColor,
                         &displayDisabled_, &tooBigToCache_, &units);
            // The stored number is unsigned, so one above the int range is refused before the cast
            // could turn it negative.
            if (layerNumber > 0x7fffffffu) coder.fail("page with an impossible layer number");
            nextLayerNumber_ = static_cast<int>(layerNumber);
            units_ = static_cast<int>(units & 3);
            if (hasImage_) {
                // The image is an object from version 420, a string object holding a path from
                // 400, and a plain C string before that.
                if (v >= 420) {
                    coder.decode("@", &templateImage_);
                    if (templateImage_) templateImage_->setGraphicView(this);
                } else if (v >= 400) {
                    kit::Ref<kit::String> path;
                    coder.decode("@", &path);
                    if (path) templateImagePath_ = path->string();
                } else {
                    coder.decode("*", &templateImagePath_);
                }
            }
        }
    }
    if (useBgColor) {
        kit::Ref<kit::Color> color =
            v <= 399 ? kit::decodeNXColor(coder) : coder.decodeObjectOfClass<kit::Color>();
        bgColor_ = color ? color : kit::Color::white();
    } else {
        bgColor_ = kit::Color::white();
    }
    useBgColor_ = useBgColor;
    guideList_.clear();
    if (hasGuides_) {
        kit::Ref<kit::Object> list;
        coder.decode("@", &list);
        guideList_ = guidesOf(list, coder);
    }
    pageHtmlRecord_ = nullptr;
    if (v >= 411) {
        kit::Ref<PageHtmlRecord> record;
        coder.decode("@", &record);
        pageHtmlRecord_ = record;
    }
    // An older page names its background image's file in templateImagePath.
    if (hasImage_ && v <= 419) reinitTemplateFromFile(templateImagePath_);
    // The graphics are told of the view after its settings are complete, and the host's geometry
    // follows last.
    for (const auto& g : glist_) g->readInByView(this);
    updateHostGeometry();
}

}  // namespace pellum
