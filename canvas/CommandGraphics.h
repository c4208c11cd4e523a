// CommandGraphics: what the group and path commands ask of the graphic classes that make
// groups, bound text and Bezier paths. Those classes register their makers at start-up;
// an entry left unset answers nil, so the command refuses and records nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "canvas/GraphicView.h"

namespace pellum {

struct CommandGraphics {
    using ListMaker = std::function<kit::Ref<Graphic>(const GraphicList&, const kit::Rect&)>;
    // initList:bounds: of BoxGroup and ClipGroup (the plain Group is GraphicView::groupMakerHook).
    ListMaker boxGroup;
    ListMaker clipGroup;
    // initList: of PathText.
    std::function<kit::Ref<Graphic>(const GraphicList&)> pathText;
    // initFromFirst:second: of MPolyBez; nil when the two do not join.
    std::function<kit::Ref<Graphic>(Graphic*, Graphic*)> joinPaths;
    // initFromGraphic: of MBezier; nil when no path can be made of the graphic.
    std::function<kit::Ref<Graphic>(Graphic*)> spline;
    // A TextGraphic set with setText:font:alignment:view: (alignment -23 keeps its own).
    std::function<kit::Ref<Graphic>(const std::string&, const kit::Font*, GraphicView*)> textGraphic;
    // A VXGraphic given the string and font, its drawing rectangle made from scratch.
    std::function<kit::Ref<Graphic>(const std::string&, const kit::Font*)> effectsGraphic;
    // The group's members leave it and are inserted into the list at the index, rewritten
    // into page coordinates. Unset: the members are inserted as they stand.
    std::function<void(Graphic* group, GraphicList& list, std::size_t index)> transferSubGraphics;
    // The group holds exactly these members again, in group coordinates.
    std::function<void(Graphic* group, const GraphicList& members)> setSubGraphics;

    static CommandGraphics& shared();

    void transferSubGraphicsToAt(Graphic* group, GraphicList& list, std::size_t index) const;
    void setSubGraphicsOf(Graphic* group, const GraphicList& members) const;
};

}  // namespace pellum
