// The text of a page's text graphics in reading order, as rich or plain text.
#include "canvas/GraphicViewTamberDesign.h"
#include "model/TextGraphic.h"
#include "platform/appkit/TextView.h"

namespace pellum {

// Puts graphics in order from the greatest maxY down, and from left to right where tops are equal,
// then writes out their text. The writers get their list from textGraphicsInReadingOrder, which
// has the recursive group sort open each group at the place the group itself took. The result is a
// new list, so glist_ keeps its own order.
void GraphicViewTamberDesign::sort(GraphicList& list) {
    if (list.size() < 2) return;
    GraphicList sorted;
    for (auto& g : list) {
        const kit::Rect b = g->bounds();
        const float top = b.maxY(), left = b.minX();
        auto at = sorted.begin();
        for (; at != sorted.end(); ++at) {
            const kit::Rect o = (*at)->bounds();
            // Equal positions pass on, so they keep their order. Tops 700, 700, 650 with lefts 50,
            // 10, 5 come out as lefts 10, 50, 5.
            if (o.maxY() < top || (o.maxY() == top && o.minX() > left)) break;
        }
        sorted.insert(at, g);
    }
    list = std::move(sorted);
}

Graphic* GraphicViewTamberDesign::textGraphicIn(const GraphicList& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (hasText(it->get())) return it->get();
    return nullptr;
}

void GraphicViewTamberDesign::groupSortIntoUsingGraphicTestAndListTest(const GraphicList& list,
                                                                       GraphicList& destination,
                                                                       const GraphicTest& graphicTest,
                                                                       const ListTest& listTest) const {
    GraphicList chosen;
    for (auto& g : list)
        if (graphicTest(g.get())) chosen.push_back(g);
    sort(chosen);
    // The chosen graphics go before what destination already holds, and the loop below opens
    // groups in all of it.
    destination.insert(destination.begin(), chosen.begin(), chosen.end());
    const kit::Class* groupClass = kit::Class::named("Group");
    for (auto it = destination.begin(); it != destination.end();) {
        if (!groupClass || !(*it)->isKindOfClass(*groupClass)) {
            ++it;
            continue;
        }
        // The reference keeps the group alive after its entry is erased, while its members are
        // copied.
        kit::Ref<Graphic> group = *it;
        it = destination.erase(it);
        const GraphicList members(group->subGraphics().begin(), group->subGraphics().end());
        // A group whose members fail the list test is dropped whole.
        if (!listTest(members)) continue;
        GraphicList inner;
        groupSortIntoUsingGraphicTestAndListTest(members, inner, graphicTest, listTest);
        it = destination.insert(it, inner.begin(), inner.end());
        // The recursion has already opened the groups inside inner, so the walk resumes behind it.
        it += std::ptrdiff_t(inner.size());
    }
}

GraphicList GraphicViewTamberDesign::textGraphicsInReadingOrder() const {
    GraphicList out;
    // Groups pass the graphic test too, so their text members take their place.
    const kit::Class* groupClass = kit::Class::named("Group");
    // If no Group class is registered, only graphics with text pass.
    auto test = [groupClass](Graphic* g) { return hasText(g) || (groupClass && g->isKindOfClass(*groupClass)); };
    groupSortIntoUsingGraphicTestAndListTest(glist_, out, test, textGraphicIn);
    return out;
}

bool GraphicViewTamberDesign::writeRTFToText(kit::TextView* text) const {
    if (!text) return false;
    for (auto& g : textGraphicsInReadingOrder())
        if (auto* t = dynamic_cast<TextGraphic*>(g.get())) t->writeRTFToText(text);
    return true;
}

void GraphicViewTamberDesign::appendRTFToData(std::string& data) const {
    // The view is a temporary collector; its RTF is appended, so earlier content of data stays.
    kit::TextView text;
    writeRTFToText(&text);
    data += text.RTF();
}

void GraphicViewTamberDesign::appendASCIIToData(std::string& data) const {
    for (auto& g : textGraphicsInReadingOrder())
        if (auto* t = dynamic_cast<TextGraphic*>(g.get())) t->writeASCIIToData(data);
}

}  // namespace pellum
