// EffectInspector: what the effect panes share. An edit of one attribute is one change
// over the selection (its follow-up on the pane runs after the change starts); two
// colours swap as one change drawn once; an optional control is taken out of its
// container and kept, so the layout closes up and the control comes back to its place.
#pragma once

#include <functional>
#include <string_view>

#include "panels/InspectorGV.h"

class QLineEdit;

namespace kit {
class ColorWell;
}

class QBoxLayout;

namespace pellum {

class MetaGraphic;

class EffectInspector : public InspectorGV {
    KIT_CLASS(EffectInspector)
public:
    // Redisplays the controls that are shown; answers the pane.
    virtual EffectInspector* displayChangesAfterBlit() { return this; }
    // Whether the control sits in its container now.
    static bool isShownIn(const QWidget* control, const QWidget* container);

protected:
    using Op = std::function<void(Graphic&)>;
    // One change of the named pair: start, follow-up, the setter over the selection, end.
    void recordNamed(std::string_view getter, std::string_view setter, int type, std::string_view title,
                     const Op& op, const std::function<void()>& followUp = {});
    // The same for a pair given by functions.
    void recordPair(SelectorFunctions pair, int type, std::string_view title, const Op& op,
                    const std::function<void()>& followUp = {});
    // An edit left without an undo record (the document is still marked edited).
    void performUnrecorded(const Op& op);
    // Swaps the wells' colours as one change; the canvas draws once, after the second
    // setter. setFirst receives the colour the first setter takes.
    void flipColors(kit::ColorWell* wellA, kit::ColorWell* wellB, std::string_view getter1, std::string_view getter2,
                    std::string_view setter1, std::string_view setter2, std::string_view title,
                    const std::function<void(Graphic&, const kit::Color*)>& first, bool firstTakesA,
                    const std::function<void(Graphic&, const kit::Color*)>& second);
    // Takes the control out of its container (kept by the pane's view) or puts it back.
    void hideShowIn(QWidget* control, QWidget* container, bool show);
    // The pane's view keeps the size its layout asks for as controls come and go.
    void fitToLayout();
    // A container of one optional control: its layout closes up when the control leaves.
    static QWidget* makeContainer(QBoxLayout* into);
    // The line a shared action writes when no control of the pane sent it.
    static void noOneAnswered(const char* line);
    // The value of an open field, refused (the old one shown again) when a document
    // could not read it back; answers whether it is taken.
    static bool takeField(QLineEdit* field, float old, float* value);
};

// A colour well with its accessible title and a label (the title when none is given).
kit::ColorWell* makeWell(QBoxLayout* into, const char* title, const char* label = nullptr);
// A pair of an effect graphic for a record: only effect graphics answer.
SelectorFunctions metaPoint(kit::Point (*get)(const MetaGraphic&), void (*set)(MetaGraphic&, kit::Point));
// Whether copies, fill steps, neon strokes and rose copies stay within what a document
// reads back on every effect graphic of the list, with one of the four replaced (which:
// 0 copies, 1 fill steps, 2 neon strokes, 3 rose copies).
bool countFitsSelection(const GraphicList& list, int which, float n);

}  // namespace pellum
