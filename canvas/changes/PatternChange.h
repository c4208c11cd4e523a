// PatternChange: a fill pattern set on the selection; groups record each member.
#pragma once

#include "canvas/changes/SimpleGraphicsChange.h"

namespace pellum {

class PatternChange : public SimpleGraphicsChange {
    KIT_CLASS(PatternChange)
public:
    PatternChange() = default;
    explicit PatternChange(GraphicView* view) : SimpleGraphicsChange(view) {}
    std::string changeName() const override { return operationTitle("Pattern"); }
    const kit::Class* changeDetailClass() const override;
};

class PatternDetail : public ChangeDetail {
    KIT_CLASS(PatternDetail)
public:
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;

private:
    bool oldUsePattern_ = false;
    bool newUsePattern_ = false;
    // A pattern comes with the fill switched on.
    bool oldUseFill_ = false;
    bool newUseFill_ = false;
    std::string oldPattern_;
    std::string newPattern_;
};

}  // namespace pellum
