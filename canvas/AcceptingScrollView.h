// AcceptingScrollView: a tiled scroll view that takes dragged patterns itself and hands
// each, with its drag image, to its document view's delegate (the pattern palette).
#pragma once

#include <QImage>
#include <string>

#include "canvas/TiledScrollView.h"

namespace pellum {

// What the document view's delegate answers for pattern drops.
class PatternDropDelegate {
public:
    virtual ~PatternDropDelegate() = default;
    // The drag type it takes.
    virtual std::string pasteboardType() const = 0;
    virtual bool addPatternImage(kit::Object* pattern, const QImage& image) = 0;
};

// A document view with such a delegate.
class PatternDropDelegateHolder {
public:
    virtual ~PatternDropDelegateHolder() = default;
    virtual PatternDropDelegate* delegate() const = 0;
};

class AcceptingScrollView : public TiledScrollView {
    KIT_CLASS(AcceptingScrollView)
public:
    AcceptingScrollView();
    explicit AcceptingScrollView(const kit::Rect& frame);
    // Takes the place of the scroll view: its frame, its superview and its document view,
    // which it gives up.
    static kit::Ref<AcceptingScrollView> initFrom(TiledScrollView* old);

    std::vector<std::string> registeredDraggedTypes() const override;
    int draggingEntered(kit::DraggingInfo& info) override;
    int draggingUpdated(kit::DraggingInfo& info) override;
    void draggingExited(kit::DraggingInfo& info) override { (void)info; }
    bool performDragOperation(kit::DraggingInfo& info) override;
    void concludeDragOperation(kit::DraggingInfo& info) override { (void)info; }

private:
    PatternDropDelegate* documentDelegate() const;
};

}  // namespace pellum
