// InspectorGV: the base of every pane that inspects the graphics of a canvas. Panes hold
// no graphics: each time they are shown they read the canvas's selection again, and each
// edit goes to the canvas through the controller as one undoable change.
#pragma once

#include <functional>
#include <string_view>

#include "canvas/changes/Change.h"
#include "canvas/GraphicView.h"
#include "canvas/changes/SelectorChange.h"
#include "panels/Inspector.h"

namespace pellum {

class InspectorGV : public Inspector {
    KIT_CLASS(InspectorGV)
public:
    InspectorGV();
    ~InspectorGV() override;

    // Shows the canvas's one selected graphic, if any.
    virtual void loadInspectorIn(const GraphicList& slist, GraphicView* view);
    virtual void loadGraphicIn(Graphic* graphic, GraphicView* view);
    // Not used by the controllers; prints a diagnostic.
    virtual void loadViewSlist(GraphicView* view, const GraphicList& slist);
    InspectorGV* loadView(GraphicView* view) { (void)view; return this; }
    virtual void loadValueOf(kit::Object* control) { (void)control; }

    // The anti-alias switch of any pane: one "Anti-Alias" change over the selection.
    void changeUseOfOverSample(bool state);

protected:
    // One undoable change around an edit of the selection (nothing without a canvas).
    void recordEdit(Change* change, const std::function<void(Graphic&)>& op);
    // The same with a SelectorChange over a named getter/setter pair.
    void recordSelectorEdit(std::string_view getter, std::string_view setter, int type, std::string_view title,
                            const std::function<void(Graphic&)>& op);
    // An edit from a control with an up action: the first step opens one change, every
    // step performs, and the up action (last) ends it, so a drag is one change; a value
    // typed or stepped arrives only as the up action and is one change too.
    void sliderEdit(kit::Ref<Change>& open, const std::function<kit::Ref<Change>()>& make,
                    const std::function<void(Graphic&)>& op, bool last);
};

// An attribute of one graphic class for a selector record: only instances of T answer.
template <class T, class V>
SelectorFunctions classPair(V (*get)(const T&), void (*set)(T&, V)) {
    SelectorFunctions f;
    f.answeringClass = &T::classObject();
    f.get = [get](Graphic& g) -> SelectorValue { return get(static_cast<T&>(g)); };
    f.set = [set](Graphic& g, const SelectorValue& v) {
        if (auto* x = std::get_if<V>(&v)) set(static_cast<T&>(g), *x);
    };
    return f;
}

}  // namespace pellum
