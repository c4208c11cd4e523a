// What graphics ask of the inspector controller and its panes. The inspector subsystem
// registers its controller as the application's inspector (AppServices::inspector).
#pragma once

#include <string>

#include "platform/foundation/Geometry.h"

namespace kit {
class Object;
class TextView;
}

namespace pellum {

class Graphic;

// One pane of the inspector panel; graphics remember panes without owning them.
class InspectorPane {
public:
    virtual ~InspectorPane() = default;
    virtual std::string paneName() const = 0;
    // The size-and-location pane shows a rectangle in the user's units.
    virtual void loadBounds(const kit::Rect& r) { (void)r; }
    // Seeds a new graphic from the pane's controls (a tool's own pane).
    virtual void loadValuesIntoVXG(Graphic* graphic) { (void)graphic; }
};

class InspectorServices {
public:
    virtual ~InspectorServices() = default;
    // The scale-and-rotation pane.
    virtual InspectorPane* graphicInspector() = 0;
    // The line-and-fill pane.
    virtual InspectorPane* graphicInspector2() = 0;
    // The panes of bitmap pictures and of EPS pictures.
    virtual InspectorPane* tiffInspector() { return nullptr; }
    virtual InspectorPane* epsInspector() { return nullptr; }
    // Whether the pane may show for the graphic; false for no pane.
    virtual bool appliesTo(InspectorPane* pane, Graphic* graphic) = 0;
    // Seeds a graphic made by a mouse-down, before it tracks the mouse; effect graphics
    // seed themselves (loadValuesIntoVXG). Answers the controller.
    virtual InspectorServices* initializeGraphic(Graphic* graphic) { (void)graphic; return this; }
    // Brings the inspector panel to the front.
    virtual void orderFront(kit::Object* sender = nullptr) { (void)sender; }
    // A graphic has been completed with the mouse.
    virtual void graphicComplete(Graphic* graphic) { (void)graphic; }
    // The pane showing position and size, when it is showing; else null.
    virtual InspectorPane* nudger() { return nullptr; }
    // Effect graphics: the current graphic, seeding a new one from the panel, the panes
    // remembered for it and the panes chosen for it.
    virtual void setCurrVXG(Graphic* graphic) { (void)graphic; }
    // Shows the web pane of the selection.
    virtual void loadHtmlInspector() {}
    // The text link pane shows the link at the selection of the edited text (the link and
    // number are not used).
    virtual void showTextLinkNumberInText(const std::string* link, int number, kit::TextView* text) {
        (void)link;
        (void)number;
        (void)text;
    }
    virtual void loadValuesIntoVXG(Graphic* graphic) { (void)graphic; }
    virtual void setInspectorsOf(Graphic* graphic) { (void)graphic; }
    virtual InspectorPane* findFirstAppropriateInspectorFor(Graphic* graphic) { (void)graphic; return nullptr; }
    virtual InspectorPane* findSecondAppropriateInspectorFor(Graphic* graphic) { (void)graphic; return nullptr; }
    virtual InspectorPane* objectRadiusInspector() { return nullptr; }
    // The panes of effect lines and of arcs; null until they exist.
    virtual InspectorPane* lineInspector() { return nullptr; }
    virtual InspectorPane* arcInspector() { return nullptr; }
    // A tool's own pane, made for the named tool in the bay; null when there is none.
    virtual InspectorPane* allocInspectorChild(const std::string& name, int bay) {
        (void)name;
        (void)bay;
        return nullptr;
    }
    // The named tool's pane, made with allocInspectorChild on the first call and kept by
    // the controller for its life.
    virtual InspectorPane* toolInspector(const std::string& name, int bay) {
        (void)name;
        (void)bay;
        return nullptr;
    }
    // The decorative box's pane and the size-and-location pane; null where there is none.
    virtual InspectorPane* boxGraphicInspector() { return nullptr; }
    virtual InspectorPane* sizeLocInspector() { return nullptr; }
};

}  // namespace pellum
