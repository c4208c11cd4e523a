// Pictures and groups placed from data: graphics lists read from the pasteboard or a file,
// and picture data.
#include "canvas/GraphicView.h"
#include "model/DefaultsAccess.h"
#include "model/Group.h"
#include "model/Image.h"
#include "platform/graphics/PSWriter.h"

#include <cmath>
#include <cstdio>

namespace pellum {

// Places pictures and graphics lists on the page, and turns the program's own pictures into EPS
// for graphics that need PostScript. Lists and picture data both end in placeGraphicAt, after
// being grouped or scaled as needed. The EPS half is reached through the shared CanvasServices
// object, which is registered at program start.
bool GraphicView::useGiffer(const Graphic* graphic) const {
    if (TBGetDefaultBoolValue("useGifs")) return true;
    if (!graphic || !backgroundImageVisible()) return false;
    auto* image = dynamic_cast<const Image*>(graphic);
    // With a background image showing, just an opaque Image gives false; other kinds of graphic
    // and images that aren't opaque give true.
    return !(image && image->isOpaque());
}

kit::Ref<Graphic> makeGroupOfList(const GraphicList& list, const kit::Rect& box) {
    kit::Ref<Group> group = kit::make<Group>();
    group->initListBounds(std::vector<kit::Ref<Graphic>>(list.begin(), list.end()), box);
    return group;
}

// An empty list leaves the page and the selection alone. One graphic is placed as it is, several
// as a single Group.
void GraphicView::readNewImageList(const GraphicList& list) {
    if (list.empty()) return;
    dirty();
    deselectAll(this);
    kit::Ref<Graphic> g = list.size() == 1 ? list.front() : makeGroupOfList(list, getBBoxOfArray(list));
    placeGraphicAt(g.get(), {0, 0});
}

bool GraphicView::loadImageFromDataAtAllowAlpha(const kit::Bytes& data, kit::Point p, bool allowAlpha,
                                                std::string* error) {
    (void)allowAlpha;
    kit::Ref<Image> image = kit::make<Image>();
    if (!image->initWithData(data, error)) return false;
    // Brings the new image from scale 1 to the canvas's current scale before it is placed; at
    // zoom_ 2 it is zoomed from 1 to 2.
    if (zoom_ != 1) {
        const float one = 1;
        image->zoomGraphicToFrom(&zoom_, &one);
    }
    return placeGraphicAt(image.get(), p) != nullptr;
}

}  // namespace pellum

namespace pellum {

namespace {

// EPS of one graphic: its extended bounds as the box, the procedure set, the graphic.
std::optional<kit::Bytes> epsOfGraphic(Graphic* g, std::string* error) {
    if (!g) {
        if (error) *error = "the file holds no graphics that can be read";
        return std::nullopt;
    }
    const kit::Rect e = g->extendedBounds();
    char box[160];
    // Rounds outwards so the whole-number box covers the graphic: 10.4 to 20.2 becomes 10 to 21.
    // Each "%%" prints one percent sign.
    std::snprintf(box, sizeof box, "%%%%BoundingBox: %d %d %d %d", int(std::floor(e.minX())), int(std::floor(e.minY())),
                  int(std::ceil(e.maxX())), int(std::ceil(e.maxY())));
    kit::PSWriter writer;
    writer.writeTrustedCode("%!PS-Adobe-3.0 EPSF-3.0");
    writer.writeTrustedCode(box);
    writer.writeTrustedCode("%%EndComments");
    writer.PSInit();
    {
        kit::ScopedContext scope(&writer);
        // Drawn deselected and then restored, so the output doesn't depend on the selection.
        const bool selected = g->isSelected();
        g->deselect();
        g->draw(kit::Rect());
        if (selected) g->select();
    }
    const std::string text = writer.takeText();
    return kit::Bytes(text.begin(), text.end());
}

// What graphics ask of the canvas class: PostScript of the program's own pictures, made
// in memory (the user's clipboard is never touched).
class CanvasClassServices : public CanvasServices {
public:
    std::optional<std::vector<std::uint8_t>> postScriptForImageFile(const std::string& path,
                                                                  std::string* error) const override {
        return epsOfGraphic(GraphicView::graphicFromFile(path).get(), error);
    }
    std::optional<std::vector<std::uint8_t>> postScriptForGraphicsListData(const std::vector<std::uint8_t>& data,
                                                                         std::string* error) const override {
        return epsOfGraphic(GraphicView::loadPellumListFromData(data).get(), error);
    }
};

CanvasClassServices canvasClassServices;
// The comma expression runs the registration during static initialisation. It must stay below
// canvasClassServices, as objects in one source file are initialised in order of definition.
[[maybe_unused]] const bool registered = (CanvasServices::setShared(&canvasClassServices), true);

}  // namespace

}  // namespace pellum
