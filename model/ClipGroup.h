// ClipGroup ("Mask Group"): a group whose first member's path clips all its other members;
// the path is stroked as an outline when the outline is switched on.
#pragma once

#include "model/Group.h"

namespace pellum {

class ClipGroup : public Group {
    KIT_CLASS(ClipGroup)
public:
    Graphic* init() override;
    std::string title() const override;
    void changeUseOutline(bool flag) override;
    void drawCore() override;
};

}  // namespace pellum
