/*
 * Runs the life of an undoable edit: a change finds its manager at the start, then is either
 * completed or abandoned with it. ChangeBracket ties this to a scope, starting the change on
 * construction and ending it on destruction unless end() or abandon() came first. Title helpers
 * for the operations follow.
 */
#include "canvas/changes/Change.h"

#include "canvas/ChangeManager.h"
#include "canvas/GraphicView.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(Change, kit::Object, 0)

Change::Change() = default;
Change::~Change() = default;

bool Change::startChange() { return startChangeIn(nullptr); }

bool Change::startChangeIn(GraphicView* view) {
    flags_.changeInProgress = true;
    // The given view's manager is preferred, then the edited view's, then the application's
    // target.
    changeManager_ = calcTargetForActionIn("changeInProgress:", view ? view : editedView());
    if (!changeManager_) return true;  // no document: the edit runs unrecorded
    bool accepted = changeManager_->changeInProgress(this);
    return accepted && !disabled();
}

bool Change::endChange() {
    kit::Ref<Change> keep(this);  // the manager may drop its last reference
    // Without a manager the edit stands but nothing is recorded. A disabled or empty change is
    // abandoned, and false tells the caller that no record was kept.
    if (!changeManager_ || disabled() || changedNothing()) {
        flags_.changeInProgress = false;
        if (changeManager_) flags_.disabled = true;
        if (changeManager_) changeManager_->changeAbandoned(this);
        return false;
    }
    // Flags are settled before the manager is told, so it sees a finished change.
    flags_.hasBeenDone = true;
    flags_.changeInProgress = false;
    return changeManager_->changeComplete(this);
}

void Change::abandonChange() {
    kit::Ref<Change> keep(this);
    flags_.changeInProgress = false;
    flags_.disabled = true;
    if (changeManager_) changeManager_->changeAbandoned(this);
}

ChangeManager* Change::calcTargetForActionIn(std::string_view action, GraphicView* view) {
    (void)action;  // managers are the only answerers of changeInProgress:
    if (view) {
        if (ChangeManager* m = view->changeManager()) return m;
    }
    return ChangeManager::applicationTarget();
}

// ---- ChangeBracket ----------------------------------------------------------------------

ChangeBracket::ChangeBracket(Change* change, GraphicView* view)
    : change_(change), exceptions_(std::uncaught_exceptions()) {
    if (change_) started_ = view ? change_->startChangeIn(view) : change_->startChange();
}

ChangeBracket::~ChangeBracket() {
    if (ended_ || !change_) return;
    // Compares with the count at construction, so a bracket made during unwinding still ends
    // normally unless a further exception leaves its scope.
    if (std::uncaught_exceptions() > exceptions_) {
        change_->abandonChange();
    } else {
        try {
            change_->endChange();
        } catch (...) {
            // A fault while recording must not escape a destructor; the change is dropped.
            change_->abandonChange();
        }
    }
}

void ChangeBracket::abandon() {
    if (ended_ || !change_) return;
    ended_ = true;
    change_->abandonChange();
}

bool ChangeBracket::end() {
    if (ended_ || !change_) return false;
    // Set before the call, so that if endChange throws, the destructor does not end the change a
    // second time.
    ended_ = true;
    return change_->endChange();
}

// ---- Titles -------------------------------------------------------------------------------

std::string operationTitle(std::string_view key) { return kit::localized("tamberLibOperations", key); }

// Fills only the first "%@"; a format without one comes back unchanged.
std::string formatObject(std::string_view format, std::string_view argument) {
    std::string out(format);
    auto at = out.find("%@");
    if (at != std::string::npos) out.replace(at, 2, argument);
    return out;
}

}  // namespace pellum
