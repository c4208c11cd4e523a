// A page's background image as the page pane sees it: its opacity, and the page that
// may hold one.
#pragma once

namespace pellum {

class DissolveAttributes {
public:
    virtual ~DissolveAttributes() = default;
    virtual float dissolve() const = 0;
    virtual void setDissolve(float opacity) = 0;
};

class BackgroundImageHost {
public:
    virtual ~BackgroundImageHost() = default;
    // The page's background image; null without one.
    virtual DissolveAttributes* backgroundImage() const = 0;
};

}  // namespace pellum
