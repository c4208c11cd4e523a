// LockGraphicsChange: the record of locking the selection; UnlockGraphicsChange of
// unlocking every locked graphic of the page (the layer locks are not part of it).
#pragma once

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class LockGraphicsChange : public GraphicsChange {
    KIT_CLASS(LockGraphicsChange)
public:
    LockGraphicsChange() = default;
    explicit LockGraphicsChange(GraphicView* view) : GraphicsChange(view) {}
    std::string changeName() const override { return operationTitle("Lock"); }
    const kit::Class* changeDetailClass() const override { return nullptr; }
    void undoChange() override;
    void redoDetails() override;
};

class UnlockGraphicsChange : public GraphicsChange {
    KIT_CLASS(UnlockGraphicsChange)
public:
    UnlockGraphicsChange() = default;
    explicit UnlockGraphicsChange(GraphicView* view) : GraphicsChange(view) {}
    std::string changeName() const override { return operationTitle("Unlock"); }
    const kit::Class* changeDetailClass() const override { return nullptr; }
    void saveBeforeChange() override;
    void undoDetails() override;
    void redoChange() override;
};

}  // namespace pellum
