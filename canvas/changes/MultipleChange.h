// MultipleChange: several changes as one Undo step. While it is in progress it takes in
// every change started inside it; undo runs them from the last to the first, redo from
// the first to the last. Its title is the name it was given (already localised), else
// the title of its last sub-change.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "canvas/changes/Change.h"

namespace pellum {

class MultipleChange : public Change {
    KIT_CLASS(MultipleChange)
public:
    MultipleChange() = default;
    explicit MultipleChange(std::optional<std::string> name) { setName(std::move(name)); }
    static kit::Ref<MultipleChange> initChangeName(std::optional<std::string> name) {
        return kit::make<MultipleChange>(std::move(name));
    }
    ~MultipleChange() override;

    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    std::string changeName() const override;
    void undoChange() override;
    void redoChange() override;
    bool subsumeChange(Change* change) override;
    bool incorporateChange(Change* change) override;
    void finishChange() override;
    const std::vector<kit::Ref<Change>>& changes() const { return changes_; }

private:
    Change* lastChange_ = nullptr;
    std::vector<kit::Ref<Change>> changes_;
    std::optional<std::string> name_;
};

}  // namespace pellum
