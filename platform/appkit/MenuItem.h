// A menu command as responders see it when they validate it: title, action and tag.
#pragma once

#include <string>

#include "platform/foundation/Object.h"

namespace kit {

class Responder;

class MenuItem : public Object {
    KIT_CLASS(MenuItem)
public:
    MenuItem() = default;
    MenuItem(std::string title, std::string action, std::string keyEquivalent = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    const std::string& action() const { return action_; }
    void setAction(std::string a) { action_ = std::move(a); }
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string k) { keyEquivalent_ = std::move(k); }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    // 0 off, 1 on (a check mark), -1 mixed.
    int state() const { return state_; }
    void setState(int s) { state_ = s; }
    // The responder the action goes to, not owned; null: along the responder chain.
    Responder* target() const { return target_; }
    void setTarget(Responder* r) { target_ = r; }

private:
    std::string title_, action_, keyEquivalent_;
    int tag_ = 0;
    bool enabled_ = true;
    int state_ = 0;
    Responder* target_ = nullptr;
};

}  // namespace kit
