// Pictures and groups placed from data: graphics lists read from the pasteboard or a file,
// and picture data.
#include "canvas/GraphicView.h"
#include "model/Group.h"
#include "model/Image.h"

namespace pellum {

kit::Ref<Graphic> makeGroupOfList(const GraphicList& list, const kit::Rect& box) {
    kit::Ref<Group> group = kit::make<Group>();
    group->initListBounds(std::vector<kit::Ref<Graphic>>(list.begin(), list.end()), box);
    return group;
}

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
    if (zoom_ != 1) {
        const float one = 1;
        image->zoomGraphicToFrom(&zoom_, &one);
    }
    return placeGraphicAt(image.get(), p) != nullptr;
}

}  // namespace pellum
