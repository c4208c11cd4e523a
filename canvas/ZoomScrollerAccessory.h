// ZoomScrollerAccessory: the zoom pop-up beside the horizontal scroller of a document's
// scroll view. Its items are percentages in rising order and a last item "Set..." that
// asks for a custom percentage. Every zoom the page reaches gets an item, and custom zooms
// are kept under the defaults key "ExtraZooms" (whole percentages written with "%d") for
// every new pop-up.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/AppServices.h"
#include "platform/foundation/Object.h"

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kit {
class Panel;
}

namespace pellum {

class GraphicViewTamberDesign;
class TiledScrollView;
class WidgetView;

class ZoomScrollerAccessory : public kit::Object, public ZoomAccessory {
    KIT_CLASS(ZoomScrollerAccessory)
public:
    ZoomScrollerAccessory();
    ~ZoomScrollerAccessory() override;

    static kit::Ref<ZoomScrollerAccessory> newForView(TiledScrollView* view);
    // Keeps the view, builds the controls and fills the pop-up.
    virtual void getStuffFor(TiledScrollView* view);
    WidgetView* accessoryView() const { return accessoryView_.get(); }
    TiledScrollView* view() const { return view_; }
    QComboBox* zoomPopup() const { return zoomPopup_; }
    void freeThings();

    // The most custom zooms read from the defaults, and the largest percentage taken.
    static constexpr std::size_t kMaxExtraZooms = 100;
    static constexpr int kMaxPercent = 6400;
    // A whole positive percentage of at most kMaxPercent read from the text; nothing else.
    static std::optional<int> percentFrom(const std::string& text);

    virtual void attachList() { attachListAndReadDefaults(1.0f, true); }
    void attachListAndReadDefaults(float zoom, bool readDefaults);
    void synchToZoom(float zoom) { synchToZoomAndDefaultsSaved(zoom, true); }
    void synchToZoomAndDefaultsSaved(float zoom, bool save);
    void addZoomToList(int percent) { addZoomToListAndDwrite(percent, false); }
    void addZoomToListAndDwrite(int percent, bool write);
    void dwriteZoom(int percent);
    void dreadZooms();
    void removeDwites();
    void removeSeventyFive();

    // Item titles, in order ("Set..." last).
    std::vector<std::string> titles() const;
    std::string selectedTitle() const;
    int indexOfTitle(const std::string& title) const;

    // Actions.
    void zoomFromPopUp(kit::Object* sender = nullptr);
    void zoomIn(kit::Object* sender = nullptr);
    void zoomOut(kit::Object* sender = nullptr);
    // Applies the selected item's percentage to the canvas.
    void setZoom();

    // The custom-zoom panel, run modally.
    void runCustomZoomPanel();
    kit::Panel* customPanel() const { return panel_.get(); }
    QLineEdit* scaleField() const { return scaleField_; }
    void ok(kit::Object* sender = nullptr);
    void cancel(kit::Object* sender = nullptr);
    void addNewTitle();

    // The name of the selection or a status text, for accessories with a name field.
    virtual bool showsGraphicName() const { return false; }
    void setSelectedGraphicName(const std::string& name) override { (void)name; }

    // The document's current canvas; null outside a scroll view.
    GraphicViewTamberDesign* canvas() const;
    // The zoom in force: the canvas's, 1 without one.
    float currentZoom() const;

protected:
    // The strip of controls; subclasses add theirs after the pop-up.
    QWidget* strip() const { return strip_; }
    QHBoxLayout* stripLayout() const { return layout_; }
    // Width of the strip.
    virtual float stripWidth() const { return 80; }
    void makeCanvasFirstResponder();

private:
    void selectTitle(const std::string& title);
    std::string setTitle() const;
    void loadCustomPanel();

    TiledScrollView* view_ = nullptr;  // owns this accessory
    kit::Ref<WidgetView> accessoryView_;
    QWidget* strip_ = nullptr;         // owned by the accessory view
    QHBoxLayout* layout_ = nullptr;
    QComboBox* zoomPopup_ = nullptr;
    kit::Ref<kit::Panel> panel_;
    QLineEdit* scaleField_ = nullptr;
    QPushButton* okButton_ = nullptr;
    bool syncing_ = false;
};

}  // namespace pellum
