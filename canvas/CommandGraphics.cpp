/*
 * Supplies the table of functions through which commands build groups, bound text, joined paths
 * and splines. The first call to shared() fills every entry using the concrete graphic classes,
 * and later calls return the same modifiable table, so a replaced entry affects all callers.
 * Several makers answer null when the inputs don't suit them. The two member functions at the end
 * tolerate unset entries.
 */
#include "canvas/CommandGraphics.h"

#include <algorithm>

#include "model/BoxGroup.h"
#include "model/ClipGroup.h"
#include "model/Group.h"
#include "model/TextGraphic.h"
#include "paths/MBezier.h"
#include "paths/MPolyBez.h"
#include "paths/PathText.h"
#include "paths/VXGraphic.h"

namespace pellum {

namespace {

template <class G>
kit::Ref<Graphic> groupOf(const GraphicList& list, const kit::Rect& box) {
    kit::Ref<G> group = kit::make<G>();
    group->initListBounds(std::vector<kit::Ref<Graphic>>(list.begin(), list.end()), box);
    return group;
}

// The program's own group, path and text classes.
CommandGraphics madeOfTheGraphicClasses() {
    CommandGraphics c;
    c.boxGroup = groupOf<BoxGroup>;
    c.clipGroup = groupOf<ClipGroup>;
    c.pathText = [](const GraphicList& list) -> kit::Ref<Graphic> {
        kit::Ref<PathText> p = Graphic::newGraphic<PathText>();
        // The new object is released with p when initList() fails, and the caller gets null.
        return p->initList({list.begin(), list.end()}) ? kit::Ref<Graphic>(p) : nullptr;
    };
    c.joinPaths = [](Graphic* a, Graphic* b) -> kit::Ref<Graphic> {
        auto* first = dynamic_cast<MPoly*>(a);
        auto* second = dynamic_cast<MPoly*>(b);
        // A null argument also fails the cast, so both graphics must exist and be MPoly before
        // anything is made.
        if (!first || !second) return nullptr;
        kit::Ref<MPolyBez> joined = Graphic::newGraphic<MPolyBez>();
        return joined->initFromFirstSecond(first, second) ? kit::Ref<Graphic>(joined) : nullptr;
    };
    c.spline = [](Graphic* g) -> kit::Ref<Graphic> { return MBezier::initFromGraphic(g); };
    c.textGraphic = [](const std::string& text, const kit::Font* font, GraphicView* view) -> kit::Ref<Graphic> {
        kit::Ref<TextGraphic> t = Graphic::newGraphic<TextGraphic>();
        return t->setTextFontAlignmentView(text, font, -23, view) ? kit::Ref<Graphic>(t) : nullptr;
    };
    c.effectsGraphic = [](const std::string& text, const kit::Font* font) -> kit::Ref<Graphic> {
        kit::Ref<VXGraphic> v = Graphic::newGraphic<VXGraphic>();
        // Without a font the graphic keeps the one it was made with.
        if (font) v->setFont(font);
        v->setStringValue(text);
        return v;
    };
    c.transferSubGraphics = [](Graphic* group, GraphicList& list, std::size_t index) {
        if (auto* g = dynamic_cast<Group*>(group)) {
            g->transferSubGraphicsToAt(list, std::min(index, list.size()));
        } else if (auto* p = dynamic_cast<PathText*>(group)) {
            p->transferSubGraphicsToAt(list, index);
        } else {
            // For other classes the members are only copied into the list: they also stay in the
            // group and keep their coordinates. An index past the end appends, so 9 in a list of 4
            // becomes 4.
            std::vector<kit::Ref<Graphic>> members = group->subGraphics();
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), members.begin(),
                        members.end());
        }
    };
    c.setSubGraphics = [](Graphic* group, const GraphicList& members) {
        // A graphic that is not a Group is left unchanged.
        if (auto* g = dynamic_cast<Group*>(group)) g->setSubGraphics({members.begin(), members.end()});
    };
    return c;
}

}  // namespace

CommandGraphics& CommandGraphics::shared() {
    static CommandGraphics graphics = madeOfTheGraphicClasses();
    return graphics;
}

void CommandGraphics::transferSubGraphicsToAt(Graphic* group, GraphicList& list, std::size_t index) const {
    if (transferSubGraphics) {
        transferSubGraphics(group, list, index);
        return;
    }
    // Same plain insertion as for other classes above, used when the entry is unset.
    std::vector<kit::Ref<Graphic>> members = group->subGraphics();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), members.begin(),
                members.end());
}

void CommandGraphics::setSubGraphicsOf(Graphic* group, const GraphicList& members) const {
    if (setSubGraphics) setSubGraphics(group, members);
}

}  // namespace pellum
