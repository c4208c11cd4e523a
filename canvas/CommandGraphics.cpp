#include "canvas/CommandGraphics.h"

namespace pellum {

CommandGraphics& CommandGraphics::shared() {
    static CommandGraphics graphics;
    return graphics;
}

void CommandGraphics::transferSubGraphicsToAt(Graphic* group, GraphicList& list, std::size_t index) const {
    if (transferSubGraphics) {
        transferSubGraphics(group, list, index);
        return;
    }
    std::vector<kit::Ref<Graphic>> members = group->subGraphics();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), members.begin(),
                members.end());
}

void CommandGraphics::setSubGraphicsOf(Graphic* group, const GraphicList& members) const {
    if (setSubGraphics) setSubGraphics(group, members);
}

}  // namespace pellum
