/*
 * Gathers changes into one step and replays them as a unit, passing over disabled ones in both
 * directions. Subsuming and finishing are handed on to the newest sub-change alone.
 */
#include "canvas/changes/MultipleChange.h"

namespace pellum {

KIT_DEFINE_CLASS(MultipleChange, Change, 0)

MultipleChange::~MultipleChange() = default;

std::string MultipleChange::changeName() const {
    if (name_) return *name_;
    if (lastChange_) return lastChange_->changeName();
    return {};
}

void MultipleChange::undoChange() {
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it)
        if (!(*it)->disabled()) (*it)->undoChange();
    Change::undoChange();
}

void MultipleChange::redoChange() {
    for (auto& c : changes_)
        if (!c->disabled()) c->redoChange();
    Change::redoChange();
}

bool MultipleChange::subsumeChange(Change* change) { return lastChange_ && lastChange_->subsumeChange(change); }

bool MultipleChange::incorporateChange(Change* change) {
    // The newest sub-change gets first refusal; only what it declines becomes an entry of its own.
    if (lastChange_ && lastChange_->incorporateChange(change)) return true;
    changes_.push_back(kit::Ref<Change>(change));
    // A plain pointer is enough, as changes_ holds the reference.
    lastChange_ = change;
    return true;
}

void MultipleChange::finishChange() {
    if (lastChange_) lastChange_->finishChange();
}

}  // namespace pellum
