/*
 * Keeps done changes at the front of changeList_ and undone ones behind them, with
 * numberOfDoneChanges_ as the boundary between the two. A starting change passes through
 * changeInProgress(), which may refuse it, fold it into the one being recorded or let the last one
 * absorb it; changeComplete() then lists it. Undo and redo move the boundary without touching the
 * list, and lastChange_ and nextChange_ are unowned pointers to the entries on either side. The
 * edited state compares the boundary with its position at the last clean().
 */
#include "canvas/ChangeManager.h"

#include <algorithm>

#include "canvas/changes/Change.h"
#include "platform/foundation/Assertion.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(ChangeManager, kit::Object, 0)

namespace {

ChangeManager*& appTarget() {
    static ChangeManager* manager = nullptr;
    return manager;
}

void fault(bool ok, int code) {
    if (ok) return;
    kit::assertion(false, "Fault in Undo system: Code " + std::to_string(code));
}

}  // namespace

ChangeManager* ChangeManager::applicationTarget() { return appTarget(); }
void ChangeManager::setApplicationTarget(ChangeManager* manager) { appTarget() = manager; }

ChangeManager::ChangeManager() { changeList_.reserve(maxChanges); }

ChangeManager::~ChangeManager() {
    if (appTarget() == this) appTarget() = nullptr;
    reset();
}

bool ChangeManager::changeInProgress(Change* change) {
    if (changesDisabled_ > 0) {
        change->disable();
        return false;
    }
    // A change started inside another is folded in or refused; when folded in it still saves its
    // own state, but changeInProgress_ stays with the outer one.
    if (changeInProgress_) {
        if (changeInProgress_->incorporateChange(change)) {
            change->saveBeforeChange();
            return true;
        }
        change->disable();
        return false;
    }
    if (lastChange_) {
        if (lastChange_->subsumeChange(change)) {
            change->disable();
            return false;
        }
        lastChange_->finishChange();
    }
    change->saveBeforeChange();
    // Saving may disable the change; it then isn't held as current, though the caller still gets
    // true.
    if (!change->disabled()) changeInProgress_ = change;
    return true;
}

bool ChangeManager::changeComplete(Change* change) {
    fault(!change->changeInProgress(), 7);
    fault(!change->disabled(), 8);
    fault(change->hasBeenDone(), 9);
    // An incorporated change ends here: it saves its after state but gets no list entry of its
    // own, since the outer change stands for both.
    if (change != changeInProgress_.get()) {
        change->saveAfterChange();
        return false;
    }
    if (numberOfUndoneChanges_ > 0) {
        fault(numberOfDoneChanges_ != maxChanges, 10);
        // The undone changes are dropped: the saved position among them is lost, unless
        // only changes of the view lie between it and here.
        if (numberOfDoneChangesAtLastClean_ > numberOfDoneChanges_) {
            // With 5 done at the last clean and 2 undone since, entries 3 and 4 are about to go.
            // If either changes the document, the clean state can't be reached again; otherwise
            // the clean position moves back to 3.
            if (documentChangesBetween(numberOfDoneChanges_, numberOfDoneChangesAtLastClean_))
                someChangesForgotten_ = true;
            else
                numberOfDoneChangesAtLastClean_ = numberOfDoneChanges_;
        }
        while (static_cast<int>(changeList_.size()) > numberOfDoneChanges_) changeList_.pop_back();
        nextChange_ = nullptr;
        numberOfUndoneChanges_ = 0;
    }
    if (numberOfDoneChanges_ == maxChanges) {
        fault(numberOfUndoneChanges_ == 0, 11);
        fault(nextChange_ == nullptr, 12);
        // A saved position at the start stays where it was when the first change only
        // changed the view.
        if (numberOfDoneChangesAtLastClean_ > 0 || changeList_.front()->changesDocument())
            someChangesForgotten_ = true;
        changeList_.erase(changeList_.begin());
        --numberOfDoneChanges_;
    }
    kit::Ref<Change> keep(change);
    changeList_.push_back(keep);
    ++numberOfDoneChanges_;
    lastChange_ = change;
    changeInProgress_ = nullptr;
    change->saveAfterChange();
    changeWasDone();
    return true;
}

void ChangeManager::changeAbandoned(Change* change) {
    if (changeInProgress_.get() == change) changeInProgress_ = nullptr;
}

bool ChangeManager::canUndo() const {
    if (!lastChange_) return false;
    fault(!lastChange_->changeInProgress(), 1);
    fault(!lastChange_->disabled(), 2);
    fault(lastChange_->hasBeenDone(), 3);
    return true;
}

bool ChangeManager::canRedo() const {
    if (!nextChange_) return false;
    fault(!nextChange_->changeInProgress(), 4);
    fault(!nextChange_->disabled(), 5);
    fault(!nextChange_->hasBeenDone(), 6);
    return true;
}

void ChangeManager::undoChange() {
    if (!canUndo()) return;
    kit::Ref<Change> change(lastChange_);
    change->finishChange();
    {
        // Anything the undo itself starts as a change is refused while the counter is raised, so
        // undoing records nothing new.
        DisableScope off(*this);
        change->undoChange();
    }
    // Of 3 done changes, undoing one leaves numberOfDoneChanges_ at 2: lastChange_ becomes entry 1
    // and nextChange_ the one just undone, entry 2.
    nextChange_ = change.get();
    --numberOfDoneChanges_;
    ++numberOfUndoneChanges_;
    lastChange_ = numberOfDoneChanges_ > 0 ? changeList_[numberOfDoneChanges_ - 1].get() : nullptr;
    changeWasUndone();
}

void ChangeManager::redoChange() {
    if (!canRedo()) return;
    kit::Ref<Change> change(nextChange_);
    {
        DisableScope off(*this);
        change->redoChange();
    }
    lastChange_ = change.get();
    ++numberOfDoneChanges_;
    --numberOfUndoneChanges_;
    nextChange_ = numberOfUndoneChanges_ > 0 ? changeList_[numberOfDoneChanges_].get() : nullptr;
    changeWasRedone();
}

// Undo wins whenever it is possible, so redo is reached only once every done change has been
// undone; with a single change in the list, repeated calls alternate.
void ChangeManager::undoOrRedoChange() {
    if (canUndo()) undoChange();
    else if (canRedo()) redoChange();
}

bool ChangeManager::validateMenuItem(std::string_view action, std::string& title) const {
    auto format = [](std::string_view key, const Change* c) {
        return formatObject(kit::localized("Operations", key), c->changeName());
    };
    if (action == "undoOrRedoChange:") {
        if (canUndo()) {
            updateMenuCellWith(title, format("Undo %@", lastChange_));
            return true;
        }
        if (canRedo()) {
            updateMenuCellWith(title, format("Redo %@", nextChange_));
            return true;
        }
        updateMenuCellWith(title, kit::localized("Operations", "Undo"));
        return false;
    }
    if (action == "undoChange:") {
        bool can = canUndo();
        updateMenuCellWith(title, can ? format("Undo %@", lastChange_) : kit::localized("Operations", "Undo"));
        return can;
    }
    if (action == "redoChange:") {
        bool can = canRedo();
        updateMenuCellWith(title, can ? format("Redo %@", nextChange_) : kit::localized("Operations", "Redo"));
        return can;
    }
    return true;
}

void ChangeManager::updateMenuCellWith(std::string& cellTitle, const std::string& title) {
    if (cellTitle != title) cellTitle = title;
}

// The positions are counts of done changes, in either order: 5 and 3 both ways test entries 3 and
// 4, and equal positions test none.
bool ChangeManager::documentChangesBetween(int from, int to) const {
    if (from > to) std::swap(from, to);
    to = std::min(to, static_cast<int>(changeList_.size()));
    for (int i = std::max(from, 0); i < to; ++i)
        if (changeList_[std::size_t(i)]->changesDocument()) return true;
    return false;
}

bool ChangeManager::isDirty() const {
    return someChangesForgotten_ || documentChangesBetween(numberOfDoneChanges_, numberOfDoneChangesAtLastClean_);
}

// Shares the flag for lost changes, so undoing back cannot clear it; clean() and reset() do.
void ChangeManager::dirty() { someChangesForgotten_ = true; }

void ChangeManager::clean() {
    someChangesForgotten_ = false;
    numberOfDoneChangesAtLastClean_ = numberOfDoneChanges_;
}

void ChangeManager::reset() {
    changeList_.clear();
    numberOfDoneChanges_ = numberOfUndoneChanges_ = numberOfDoneChangesAtLastClean_ = 0;
    someChangesForgotten_ = false;
    lastChange_ = nextChange_ = nullptr;
    changeInProgress_ = nullptr;
    changesDisabled_ = 0;
}

void ChangeManager::disableChanges() { ++changesDisabled_; }

void ChangeManager::enableChanges() {
    // The guard also covers a reset() that zeroed the counter while a caller still had changes
    // disabled.
    if (changesDisabled_ > 0) --changesDisabled_;
}

}  // namespace pellum
