/*
 * Keeps a responder's actions in a map by name and sends actions and events along the chain.
 * tryToPerform has targetForAction search this responder and then, through nextResponder, the ones
 * after it, and lets the one found perform the action. Events need no search: the default methods
 * hand them on until a class overrides the method or the chain ends.
 */
#include "platform/appkit/Responder.h"

#include "platform/appkit/MenuItem.h"

namespace kit {

KIT_DEFINE_CLASS(Responder, Object, 0)

Responder::~Responder() = default;

void Responder::registerAction(std::string name, Action action) { actions_[std::move(name)] = std::move(action); }

void Responder::unregisterAction(std::string_view name) {
    // The map compares with std::less<>, so the view is looked up without building a string.
    auto it = actions_.find(name);
    if (it != actions_.end()) actions_.erase(it);
}

bool Responder::respondsToAction(std::string_view name) const { return actions_.find(name) != actions_.end(); }

bool Responder::perform(std::string_view name, Object* sender) {
    auto it = actions_.find(name);
    if (it == actions_.end()) return false;
    // A copy: the action may replace itself while it runs.
    Action action = it->second;
    action(sender);
    return true;
}

Responder* Responder::targetForAction(std::string_view name) {
    if (respondsToAction(name)) return this;
    // The chain has to end in null: an action that nobody answers is asked for all the way to its
    // end.
    Responder* n = nextResponder();
    return n ? n->targetForAction(name) : nullptr;
}

bool Responder::tryToPerform(std::string_view name, Object* sender) {
    Responder* target = targetForAction(name);
    return target && target->perform(name, sender);
}

bool Responder::validateMenuItem(MenuItem*) { return true; }

#define KIT_PASS_ON(method)                                  \
    void Responder::method(const Event& e) {                 \
        if (Responder* n = nextResponder()) n->method(e);    \
    }
KIT_PASS_ON(mouseDown)
KIT_PASS_ON(mouseDragged)
KIT_PASS_ON(mouseUp)
KIT_PASS_ON(rightMouseDown)
KIT_PASS_ON(rightMouseDragged)
KIT_PASS_ON(rightMouseUp)
KIT_PASS_ON(mouseMoved)
KIT_PASS_ON(keyDown)
KIT_PASS_ON(keyUp)
KIT_PASS_ON(flagsChanged)
KIT_PASS_ON(scrollWheel)
#undef KIT_PASS_ON

}  // namespace kit
