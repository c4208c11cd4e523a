// Responders: objects that take events and perform actions by name. An action travels
// the chain of next responders (view, superview, window, the window's delegate, the
// application) to the first responder that registered it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/appkit/Event.h"
#include "platform/foundation/Object.h"

namespace kit {

class MenuItem;

class Responder : public Object {
    KIT_CLASS(Responder)
public:
    using Action = std::function<void(Object* sender)>;

    Responder() = default;
    ~Responder() override;

    // The next responder: the one set, else what the class answers (a view's superview
    // or window).
    virtual Responder* nextResponder() const { return next_; }
    void setNextResponder(Responder* r) { next_ = r; }

    // Registers an action this responder answers; a later one of the same name replaces it.
    void registerAction(std::string name, Action action);
    template <class T>
    void registerAction(std::string name, void (T::*method)(Object*)) {
        T* self = static_cast<T*>(this);
        registerAction(std::move(name), [self, method](Object* sender) { (self->*method)(sender); });
    }
    void unregisterAction(std::string_view name);
    bool respondsToAction(std::string_view name) const;
    // Performs an action of this responder only; NO when it has none of that name.
    bool perform(std::string_view name, Object* sender);

    // The first responder of the chain from here that answers the action; null when none.
    virtual Responder* targetForAction(std::string_view name);
    // Performs the action at the first responder of the chain that answers it; NO when
    // none does.
    bool tryToPerform(std::string_view name, Object* sender);
    // Whether the item's command is available now; YES unless the class says otherwise.
    virtual bool validateMenuItem(MenuItem* item);

    virtual bool acceptsFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // Event entry points; each passes the event to the next responder.
    virtual void mouseDown(const Event& e);
    virtual void mouseDragged(const Event& e);
    virtual void mouseUp(const Event& e);
    virtual void rightMouseDown(const Event& e);
    virtual void rightMouseDragged(const Event& e);
    virtual void rightMouseUp(const Event& e);
    virtual void mouseMoved(const Event& e);
    virtual void keyDown(const Event& e);
    virtual void scrollWheel(const Event& e);
    virtual void keyUp(const Event& e);
    virtual void flagsChanged(const Event& e);

private:
    Responder* next_ = nullptr;
    std::map<std::string, Action, std::less<>> actions_;
};

}  // namespace kit
