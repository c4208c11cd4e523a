// PerformTextGraphicsChange: one edit of a text graphic's whole text made off screen in
// the shared editText view. The record keeps the text before and after the edit.
#pragma once

#include <optional>
#include <string>

#include "canvas/changes/Change.h"
#include "canvas/GraphicView.h"

namespace kit {
class TextView;
}

namespace pellum {

class TextGraphic;

class PerformTextGraphicsChange : public Change {
    KIT_CLASS(PerformTextGraphicsChange)
public:
    PerformTextGraphicsChange() = default;
    // title: the name of the text edit the record takes in.
    PerformTextGraphicsChange(TextGraphic* graphic, GraphicView* view, std::string title);

    // The shared off-screen text view the edit is made on.
    static kit::TextView* editText();
    // Puts the graphic's text into editText, all of it selected.
    void loadGraphic();
    // Gives the graphic editText's font and text.
    void unloadGraphic();

    GraphicView* editedView() const override { return graphicView_; }
    std::string changeName() const override { return title_; }
    void undoChange() override;
    void redoChange() override;

private:
    void restore(const std::optional<std::string>& rtf);

    kit::Ref<TextGraphic> graphic_;
    GraphicView* graphicView_ = nullptr;
    std::string title_;
    std::optional<std::string> before_;
    std::optional<std::string> after_;
};

}  // namespace pellum
