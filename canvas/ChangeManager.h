// ChangeManager: the undo list of one document. At most 10 done changes, the changes
// undone after them, the change being recorded, merging and nesting of changes, a
// disable counter, the edited state and the Undo and Redo menu titles.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"

namespace pellum {

class Change;
class GraphicView;

class ChangeManager : public kit::Object {
    KIT_CLASS(ChangeManager)
public:
    static constexpr int maxChanges = 10;

    ChangeManager();
    ~ChangeManager() override;

    // Accepts or refuses a starting change.
    bool changeInProgress(Change* change);
    // Records an ending change.
    bool changeComplete(Change* change);
    // Forgets a change in progress that will never end normally.
    void changeAbandoned(Change* change);

    bool canUndo() const;
    bool canRedo() const;
    void undoChange();
    void redoChange();
    void undoOrRedoChange();

    // Menu validation by action ("undoOrRedoChange:", "undoChange:", "redoChange:");
    // sets the title and answers whether the item is enabled.
    bool validateMenuItem(std::string_view action, std::string& title) const;
    static void updateMenuCellWith(std::string& cellTitle, const std::string& title);

    bool isDirty() const;
    // Virtual so that a document can show its edited state.
    virtual void dirty();
    virtual void clean();
    void reset();
    void disableChanges();
    void enableChanges();

    // Hooks after a change was recorded, undone, redone.
    virtual void changeWasDone() {}
    virtual void changeWasUndone() {}
    virtual void changeWasRedone() {}

    // ---- State, for the document and for checks ------------------------------------------
    const std::vector<kit::Ref<Change>>& changeList() const { return changeList_; }
    Change* lastChange() const { return lastChange_; }
    Change* nextChange() const { return nextChange_; }
    Change* currentChange() const { return changeInProgress_.get(); }
    int numberOfDoneChanges() const { return numberOfDoneChanges_; }
    int numberOfUndoneChanges() const { return numberOfUndoneChanges_; }
    bool someChangesForgotten() const { return someChangesForgotten_; }
    int changesDisabled() const { return changesDisabled_; }

    // The manager that the application's search finds (key window, main window,
    // application); set by the application, null when there is none.
    static ChangeManager* applicationTarget();
    static void setApplicationTarget(ChangeManager* manager);

protected:
    // Fields in declared order; subclasses (the documents) may read them.
    std::vector<kit::Ref<Change>> changeList_;
    Change* lastChange_ = nullptr;
    Change* nextChange_ = nullptr;
    kit::Ref<Change> changeInProgress_;
    int numberOfDoneChanges_ = 0;
    int numberOfUndoneChanges_ = 0;
    int numberOfDoneChangesAtLastClean_ = 0;
    bool someChangesForgotten_ = false;
    int changesDisabled_ = 0;

private:
    // Whether any change between the two positions of the list changes the document.
    bool documentChangesBetween(int from, int to) const;

    // Raises the disable counter for its scope.
    struct DisableScope {
        explicit DisableScope(ChangeManager& m) : m_(m) { ++m_.changesDisabled_; }
        ~DisableScope() { if (m_.changesDisabled_ > 0) --m_.changesDisabled_; }
        ChangeManager& m_;
    };
};

}  // namespace pellum
