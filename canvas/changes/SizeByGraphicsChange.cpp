/*
 * Resizes each graphic by the stored delta; a delta of (5, -2) is undone by applying (-5, 2).
 */
#include "canvas/changes/SizeByGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(SizeByGraphicsChange, GraphicsChange, 0)

void SizeByGraphicsChange::undoDetails() {
    kit::Point back{-sizeBy_.x, -sizeBy_.y};
    for (auto& g : graphics_) g->changeSizeBy(&back);
}

void SizeByGraphicsChange::redoDetails() {
    for (auto& g : graphics_) g->changeSizeBy(&sizeBy_);
}

}  // namespace pellum
