// SwappableView: an object that builds its window's contents on first use; the contents
// sit in one container view that an owner may put into another window.
#pragma once

#include <string>

#include "platform/appkit/Panel.h"
#include "platform/foundation/Object.h"

class QWidget;

namespace pellum {

class SwappableView : public kit::Object {
    KIT_CLASS(SwappableView)
public:
    SwappableView() = default;
    ~SwappableView() override;

    // Builds the window and its contents (sets window and containerView); empty here.
    virtual void loadNib() {}
    QWidget* containerView() const { return containerView_; }
    kit::Panel* window() const { return window_.get(); }
    std::string title() const;

protected:
    void setWindow(kit::Ref<kit::Panel> window) { window_ = std::move(window); }
    void setContainerView(QWidget* view) { containerView_ = view; }

private:
    kit::Ref<kit::Panel> window_;
    QWidget* containerView_ = nullptr;
};

}  // namespace pellum
