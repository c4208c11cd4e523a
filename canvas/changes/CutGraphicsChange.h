// CutGraphicsChange: a cut of the selection; a delete under another title.
#pragma once

#include "canvas/changes/DeleteGraphicsChange.h"

namespace pellum {

class CutGraphicsChange : public DeleteGraphicsChange {
    KIT_CLASS(CutGraphicsChange)
public:
    CutGraphicsChange() = default;
    explicit CutGraphicsChange(GraphicView* view) : DeleteGraphicsChange(view) {}
    std::string changeName() const override { return operationTitle("Cut"); }
};

}  // namespace pellum
