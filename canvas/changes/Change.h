// Change: the root of every undo record. The code that edits makes a fresh change,
// brackets the edit with startChange (or startChangeIn with the canvas) and endChange,
// and lets go of it: from then on the change belongs to the undo list or to nobody.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"

namespace pellum {

class ChangeManager;
class GraphicView;

class Change : public kit::Object {
    KIT_CLASS(Change)
public:
    Change();
    ~Change() override;

    // Finds the manager and asks it to accept the change. YES when the edit is being
    // recorded or when there is no manager at all.
    bool startChange();
    bool startChangeIn(GraphicView* view);
    // YES only when the change became a new entry of the undo list.
    bool endChange();
    // Leaves the change unrecorded after a failed edit: the manager forgets it as its
    // change in progress, so later changes are accepted again.
    void abandonChange();

    ChangeManager* changeManager() const { return changeManager_; }
    Change* disable() { flags_.disabled = true; return this; }
    bool disabled() const { return flags_.disabled; }
    bool hasBeenDone() const { return flags_.hasBeenDone; }
    bool changeInProgress() const { return flags_.changeInProgress; }

    // The manager of the document that owns the view: the view's own document first,
    // then the application's search through the key and main windows.
    static ChangeManager* calcTargetForActionIn(std::string_view action, GraphicView* view);

    // The canvas the change edits; startChange looks for that canvas's document.
    virtual GraphicView* editedView() const { return nullptr; }

    // ---- What a change class overrides ---------------------------------------------------
    virtual std::string changeName() const { return {}; }
    virtual void saveBeforeChange() {}
    virtual void saveAfterChange() {}
    virtual void undoChange() { flags_.hasBeenDone = false; }
    virtual void redoChange() { flags_.hasBeenDone = true; }
    virtual bool subsumeChange(Change* change) { (void)change; return false; }
    virtual bool incorporateChange(Change* change) { (void)change; return false; }
    virtual void finishChange() {}
    // YES when the edit left everything as it was: endChange then records nothing.
    virtual bool changedNothing() const { return false; }
    // NO for a change of how the page is shown, not of what the document holds: it can be
    // undone but does not mark the document edited.
    virtual bool changesDocument() const { return true; }

private:
    struct {
        bool disabled = false;
        bool hasBeenDone = false;
        bool changeInProgress = false;
    } flags_;
    ChangeManager* changeManager_ = nullptr;
};

// Brackets an edit: starts the change when made and ends it when it goes out of scope.
// When the scope is left by an exception the change is abandoned instead of recorded.
class ChangeBracket {
public:
    explicit ChangeBracket(Change* change, GraphicView* view = nullptr);
    ~ChangeBracket();
    ChangeBracket(const ChangeBracket&) = delete;
    ChangeBracket& operator=(const ChangeBracket&) = delete;

    // What startChange answered.
    bool started() const { return started_; }
    // Ends the change now; answers what endChange answered.
    bool end();
    // Leaves the change unrecorded (the edit changed nothing).
    void abandon();

private:
    kit::Ref<Change> change_;
    bool started_ = false;
    bool ended_ = false;
    int exceptions_ = 0;
};

// The title of a change from the table "tamberLibOperations".
std::string operationTitle(std::string_view key);
// The format with its first "%@" replaced by the argument.
std::string formatObject(std::string_view format, std::string_view argument);

}  // namespace pellum
