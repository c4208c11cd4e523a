// The layers panel: the layers of the main document's canvas, one row each, added,
// deleted, named, annotated, locked, hidden, shown, reordered and chosen from one panel.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "panels/KPPanelOwner.h"
#include "panels/LayoutMatrix.h"
#include "platform/appkit/Window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace pellum {

class GraphicView;
class Layer;

class LayerInspector : public KPPanelOwner, public kit::WindowDelegate {
    KIT_CLASS(LayerInspector)
public:
    LayerInspector();
    ~LayerInspector() override;
    static LayerInspector* instance();

    // A name typed for a layer: empty or longer than this many characters is refused.
    static constexpr std::size_t maxNameLength = 128;
    // The reason a name is refused, or nothing when it is taken.
    static std::optional<std::string> refusalOfName(const std::string& name);

    void loadNib() override;
    void updateControls() override;
    // Does nothing before the panel is loaded; tag -2 stands for several layers, -1 for none.
    void loadLayersOfViewAndSelectTag(GraphicView* view, int tag);
    void loadLayersOfView(GraphicView* view) { loadLayersOfViewAndSelectTag(view, -1); }
    void empty(kit::Object* sender = nullptr);
    GraphicView* view() const { return view_.get(); }

    // The layer of the selected row, layer 0 with no row selected, none without a canvas.
    Layer* currentLayer() const;
    int graphicCountForLayerNumber(int number, bool isGlist) const;
    void updateButtons();

    // ---- Actions ---------------------------------------------------------------------------
    void addALayer();
    void deleteALayer();
    void changeVisible(int row);
    void changeLocked(int row);
    void loadALayer();
    void selectALayer();
    void viewGraphicsInLayer();
    void changeAddSelection();
    void cellDidMove();

    std::optional<kit::Size> windowWillResizeToSize(kit::Window* window, kit::Size size) override;
    void windowDidResize(kit::Window* window) override;

    // ---- The panel's controls --------------------------------------------------------------
    LayoutMatrix* layersMatrix() const { return layersMatrix_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QLineEdit* infoField() const { return infoField_; }
    QLineEdit* noteField() const { return noteField_; }
    QLabel* numberField() const { return numberField_; }
    QLabel* messageField() const { return messageField_; }
    QPushButton* addGraphicsButton() const { return addGraphicsButton_; }
    QPushButton* viewGraphicsButton() const { return viewGraphicsButton_; }
    QCheckBox* addSelectionSwitch() const { return addSelectionSwitch_; }
    QWidget* controls() const { return controls_.get(); }

    // The name field ended: by Return or Tab the name is taken, else it is put back.
    void infoFieldEnded(bool byReturnOrTab);
    void noteFieldEnded();
    // A name typed into a row of the name column.
    void nameCellEnded(int row, const std::string& name);

private:
    void updateMatrixInfo();
    // Names the layer, or shows why the name is refused and changes nothing.
    bool takeName(const std::string& name, int number);
    void layerWasLoaded(Layer* layer, bool multiple);

    kit::Ref<GraphicView> view_;
    std::unique_ptr<QWidget> controls_;
    LayoutMatrix* layersMatrix_ = nullptr;
    QScrollArea* scrollView_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QLineEdit* infoField_ = nullptr;
    QLineEdit* noteField_ = nullptr;
    QLabel* numberField_ = nullptr;
    QLabel* messageField_ = nullptr;
    QPushButton* addGraphicsButton_ = nullptr;
    QPushButton* viewGraphicsButton_ = nullptr;
    QCheckBox* addSelectionSwitch_ = nullptr;
    QObject* nameFilter_ = nullptr;
};

}  // namespace pellum
