// SimpleGraphicsChange: the record of one attribute set on every selected graphic. A
// following change of the same kind over the same selection may merge into it.
#pragma once

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class SimpleGraphicsChange : public GraphicsChange {
    KIT_CLASS(SimpleGraphicsChange)
public:
    SimpleGraphicsChange() = default;
    explicit SimpleGraphicsChange(GraphicView* view) : GraphicsChange(view) {}

    void saveBeforeChange() override;
    bool subsumeChange(Change* change) override;
    void undoDetails() override;
    void redoDetails() override;
    // Merges an identical change into this one; NO here.
    virtual bool subsumeIdenticalChange(Change* change) { (void)change; return false; }
};

}  // namespace pellum
