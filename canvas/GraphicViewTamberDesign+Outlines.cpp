// GraphicViewTamberDesign: the paths of a text turned into outlines join the page.
#include "canvas/GraphicViewTamberDesign.h"

namespace pellum {

void GraphicViewTamberDesign::addOutlinePaths(std::vector<kit::Ref<Graphic>>& paths) {
    GraphicList list(paths.begin(), paths.end());
    processAddList(list);
    for (auto it = list.rbegin(); it != list.rend(); ++it) insertGraphicNoDraw(it->get());
}

}  // namespace pellum
