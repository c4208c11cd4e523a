// Drag and drop into windows: a view that registers types and answers the destination
// protocol receives drags from other programs (and from our own windows) over it.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.h"

namespace kit {

class Pasteboard;
class View;

enum DragOperation : int { DragOperationNone = 0, DragOperationCopy = 1, DragOperationLink = 2, DragOperationGeneric = 4 };

// One drag over a destination.
class DraggingInfo {
public:
    DraggingInfo(Pasteboard* pasteboard, Point location, int sourceMask, std::uint32_t modifiers, QImage image = {})
        : pasteboard_(pasteboard), location_(location), mask_(sourceMask), modifiers_(modifiers), image_(std::move(image)) {}
    Pasteboard* draggingPasteboard() const { return pasteboard_; }
    // In the window's coordinates.
    Point draggingLocation() const { return location_; }
    int draggingSourceOperationMask() const { return mask_; }
    std::uint32_t modifierFlags() const { return modifiers_; }
    const QImage& draggedImage() const { return image_; }
    // The local files the drag names, in order (from its text/uri-list).
    std::vector<std::string> filenames() const;

private:
    Pasteboard* pasteboard_;
    Point location_;
    int mask_;
    std::uint32_t modifiers_;
    QImage image_;
};

class DraggingDestination {
public:
    virtual ~DraggingDestination() = default;
    // The pasteboard types the destination takes.
    virtual std::vector<std::string> registeredDraggedTypes() const = 0;
    virtual int draggingEntered(DraggingInfo& info) = 0;
    virtual int draggingUpdated(DraggingInfo& info) { return draggingEntered(info); }
    virtual void draggingExited(DraggingInfo& info) { (void)info; }
    virtual bool performDragOperation(DraggingInfo& info) = 0;
    virtual void concludeDragOperation(DraggingInfo& info) { (void)info; }
};

// The local paths of a text/uri-list: file URLs only, decoded; others are skipped.
std::vector<std::string> filenamesFromURIList(const std::string& list);

}  // namespace kit
