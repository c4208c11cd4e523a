/*
 * Builds a panel that shows one canvas's layers and turns clicks and typing in it into calls on
 * that canvas. The way in is updateControls, which finds the main document's canvas and passes it
 * to loadLayersOfViewAndSelectTag; that fills the rows, selects one and loads the name and note
 * fields. The way out starts at a callback or signal wired in loadNib, which resolves a row to a
 * layer by its tag, calls view_ and then refreshes what it changed. view_ and the selected row are
 * the shared state, so the rows must be current before currentLayer is asked.
 */
#include "panels/LayerInspector.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "canvas/GraphicView.h"
#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "model/Layer.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Beep.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(LayerInspector, KPPanelOwner, 0)

namespace {

// The panel is never narrower or wider than this, nor lower.
constexpr float minWidth = 220, minHeight = 240;

// Return and Tab take the typed name; leaving the field any other way puts it back.
class NameFieldFilter : public QObject {
public:
    explicit NameFieldFilter(LayerInspector* owner) : owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            int key = static_cast<QKeyEvent*>(event)->key();
            // The key is only observed: the name is taken here and the event then goes on, so Tab
            // still moves the focus. The FocusOut that follows finds the new name already stored
            // and puts that same name back.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) owner_->infoFieldEnded(true);
        } else if (event->type() == QEvent::FocusOut) {
            owner_->infoFieldEnded(false);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Borrowed: the filter is a child of the name field, whose widget tree the inspector owns.
    LayerInspector* owner_;
};

// A null layer and a layer without a name both read as an empty title.
std::string layerTitle(const Layer* l) { return l && l->layerName() ? *l->layerName() : std::string(); }

// Only the first %@ is filled in and the inserted text is not searched again, so a layer title
// that itself holds %@ stays as typed. With "128", "at most %@ characters" becomes "at most 128
// characters"; text without %@ comes back unchanged.
std::string replaced(std::string text, const std::string& with) {
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, with);
    return text;
}

}  // namespace

LayerInspector::LayerInspector() = default;

LayerInspector::~LayerInspector() {
    // controls_ is held by the unique_ptr and is also a Qt child of the panel's widget. Detaching
    // it leaves the unique_ptr as the one that deletes it.
    if (controls_) controls_->setParent(nullptr);
}

LayerInspector* LayerInspector::instance() {
    // Kept to the end of the process: its widgets never outlive the Qt application.
    static LayerInspector* shared = [] {
        kit::Ref<LayerInspector> made = kit::make<LayerInspector>();
        // This extra reference outlasts made, which lets go at the end of the lambda; without it
        // the returned pointer would dangle.
        made->retain();
        return made.get();
    }();
    return shared;
}

std::optional<std::string> LayerInspector::refusalOfName(const std::string& name) {
    if (name.empty()) return kit::localized("Pellum", "A layer needs a name.");
    // The length is counted in QString's UTF-16 units, not in the bytes of the UTF-8 string: an
    // accented letter of two bytes counts as 1, a character outside the basic plane as 2. A length
    // of 128 still passes, 129 does not.
    if (QString::fromStdString(name).size() > qsizetype(maxNameLength))
        return replaced(kit::localized("Pellum", "A layer's name has at most %@ characters."), std::to_string(maxNameLength));
    return std::nullopt;
}

void LayerInspector::loadNib() {
    controls_ = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(controls_.get());
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);

    auto* heads = new QHBoxLayout;
    auto head = [&](const char* text, int width) {
        auto* l = new QLabel(QString::fromStdString(kit::localized("Pellum", text)));
        if (width) l->setFixedWidth(width);
        heads->addWidget(l);
    };
    // The first two headings take the widths of the matrix's own columns, 130 and 40, to line up
    // with them; width 0 leaves the last one unfixed.
    head("Layer", LayoutMatrix::nameWidth);
    head("Visible", LayoutMatrix::switchWidth);
    head("Locked", 0);
    column->addLayout(heads);

    scrollView_ = new QScrollArea;
    scrollView_->setCursor(Qt::ArrowCursor);
    layersMatrix_ = new LayoutMatrix;
    layersMatrix_->placeIn(scrollView_);
    scrollView_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scrollView_, 1);
    // These callbacks and the connections below hold a bare this. That works because their senders
    // live under controls_, which this object owns.
    layersMatrix_->action = [this](NiftyMatrix*) { loadALayer(); };
    layersMatrix_->visibleChanged = [this](int row) { changeVisible(row); };
    layersMatrix_->lockedChanged = [this](int row) { changeLocked(row); };
    layersMatrix_->cellDidMove = [this](NiftyMatrix*) { cellDidMove(); };
    layersMatrix_->nameEdited = [this](int row, const std::string& name) { nameCellEnded(row, name); };

    auto* addDelete = new QHBoxLayout;
    addButton_ = new QPushButton(QString::fromStdString(kit::localized("Pellum", "Add")));
    deleteButton_ = new QPushButton(QString::fromStdString(kit::localized("Pellum", "Delete")));
    addDelete->addWidget(addButton_);
    addDelete->addWidget(deleteButton_);
    column->addLayout(addDelete);

    auto* form = new QFormLayout;
    infoField_ = new QLineEdit;
    noteField_ = new QLineEdit;
    numberField_ = new QLabel;
    form->addRow(QString::fromStdString(kit::localized("Pellum", "Name")), infoField_);
    form->addRow(QString::fromStdString(kit::localized("Pellum", "Note")), noteField_);
    form->addRow(QString::fromStdString(kit::localized("Pellum", "Graphics")), numberField_);
    column->addLayout(form);
    messageField_ = new QLabel;
    messageField_->setWordWrap(true);
    column->addWidget(messageField_);

    auto* graphics = new QHBoxLayout;
    addGraphicsButton_ = new QPushButton(QString::fromStdString(kit::localized("Pellum", "Put Selection")));
    viewGraphicsButton_ = new QPushButton(QString::fromStdString(kit::localized("Pellum", "Select All")));
    graphics->addWidget(addGraphicsButton_);
    graphics->addWidget(viewGraphicsButton_);
    column->addLayout(graphics);
    addSelectionSwitch_ = new QCheckBox(QString::fromStdString(kit::localized("Pellum", "New layer takes selection")));
    addSelectionSwitch_->setChecked(TBGetDefaultBoolValue("NewLayerAddsSelection"));
    column->addWidget(addSelectionSwitch_);

    nameFilter_ = new NameFieldFilter(this);
    nameFilter_->setParent(infoField_);
    infoField_->installEventFilter(nameFilter_);
    QObject::connect(noteField_, &QLineEdit::editingFinished, [this] { noteFieldEnded(); });
    QObject::connect(addButton_, &QPushButton::clicked, [this] { addALayer(); });
    QObject::connect(deleteButton_, &QPushButton::clicked, [this] { deleteALayer(); });
    QObject::connect(addGraphicsButton_, &QPushButton::clicked, [this] { selectALayer(); });
    QObject::connect(viewGraphicsButton_, &QPushButton::clicked, [this] { viewGraphicsInLayer(); });
    // clicked, unlike toggled, is not sent by setChecked, so setting the box from code does not
    // write the default back.
    QObject::connect(addSelectionSwitch_, &QCheckBox::clicked, [this] { changeAddSelection(); });

    auto panel = kit::make<kit::Panel>(kit::Rect(120, 200, minWidth, 360), kit::localized("Pellum", "Layers"));
    // The panel has to be set before the last two calls, since windowDidResize and
    // loadLayersOfView both return early without one. The direct windowDidResize call gives
    // controls_ its first size, and the final load puts fields and buttons in their state for no
    // canvas.
    setPanel(panel);
    controls_->setParent(panel->widget());
    controls_->show();
    panel->setFloatingPanel(!TBGetDefaultBoolValue("DontFloatPanels"));
    panel->setBecomesKeyOnlyIfNeeded(true);
    panel->setDelegate(this);
    windowDidResize(panel.get());
    loadLayersOfView(nullptr);
}

void LayerInspector::windowDidResize(kit::Window* window) {
    (void)window;
    if (!panel() || !controls_) return;
    kit::Size s = panel()->contentSize();
    controls_->resize(int(s.width), int(s.height));
}

std::optional<kit::Size> LayerInspector::windowWillResizeToSize(kit::Window* window, kit::Size size) {
    (void)window;
    // The width is pinned and only the height follows the drag: a request for 300 by 100 gives 220
    // by 240, one for 300 by 500 gives 220 by 500.
    return kit::Size{minWidth, std::max(size.height, minHeight)};
}

// Any step of this chain may give null: no main window, a delegate that is no document, a view
// that is no GraphicView. The panel then keeps what it shows; empty() is the call that clears it.
void LayerInspector::updateControls() {
    kit::Window* main = kit::Application::shared().mainWindow();
    auto* doc = main ? dynamic_cast<DocumentServices*>(main->delegate()) : nullptr;
    auto* canvas = doc ? dynamic_cast<GraphicView*>(doc->view()) : nullptr;
    if (canvas) loadLayersOfViewAndSelectTag(canvas, canvas->lastLayerSelected());
}

void LayerInspector::empty(kit::Object* sender) {
    (void)sender;
    loadLayersOfView(nullptr);
}

// The order matters. The rows are rebuilt for the new canvas first, then the wanted row is
// selected, and only then are currentLayer and updateButtons asked, as both read the selection. A
// tag that no row has selects nothing, just as a negative one does.
void LayerInspector::loadLayersOfViewAndSelectTag(GraphicView* canvas, int tag) {
    if (!panel()) return;
    view_ = kit::Ref<GraphicView>(canvas);
    messageField_->clear();
    updateMatrixInfo();
    layersMatrix_->selectRow(tag < 0 ? -1 : layersMatrix_->rowWithTag(tag));
    if (tag == -2) layerWasLoaded(nullptr, true);
    else layerWasLoaded(currentLayer(), false);
    updateButtons();
}

void LayerInspector::updateMatrixInfo() {
    std::vector<LayoutMatrix::Row> rows;
    kit::Array* list = view_ ? view_->layerListMade() : nullptr;
    for (std::size_t i = 0; list && i < list->count(); ++i)
        if (auto* l = dynamic_cast<Layer*>(list->objectAt(i)))
            rows.push_back({layerTitle(l), l->number(), l->isVisible(), l->isLocked()});
    // Row indices may mean other layers after the renewal, so the selection is remembered by tag
    // and looked up again. If layer 3 was in row 1 and now stands in row 2, row 2 is selected; if
    // it is gone, nothing is.
    const int selected = layersMatrix_->selectedRow();
    const int tag = selected >= 0 ? layersMatrix_->rowAt(selected).tag : -1;
    layersMatrix_->renewRows(std::move(rows));
    if (tag >= 0) layersMatrix_->selectRow(layersMatrix_->rowWithTag(tag));
}

Layer* LayerInspector::currentLayer() const {
    if (!view_) return nullptr;
    const int row = layersMatrix_->selectedRow();
    // Every caller that changes a layer gets it from here or from a row's tag, which is the
    // layer's number and not its place in the list.
    const int tag = row < 0 ? 0 : layersMatrix_->rowAt(row).tag;
    return tag < 0 ? nullptr : view_->layerForNum(tag);
}

// Three cases: a layer fills and enables both fields; several layers show a fixed text in a
// disabled name field; none leaves both empty and disabled. infoFieldEnded relies on the disabled
// state so that the fixed text is never taken as a name.
void LayerInspector::layerWasLoaded(Layer* layer, bool multiple) {
    if (layer) infoField_->setText(QString::fromStdString(layerTitle(layer)));
    else if (multiple) infoField_->setText(QString::fromStdString(kit::localized("Pellum", "Multiple layers selected")));
    else infoField_->clear();
    infoField_->setEnabled(!multiple && layer);
    noteField_->setText(QString::fromStdString(layer ? layer->layerNote() : std::string()));
    noteField_->setEnabled(layer != nullptr);
}

// isGlist true counts among all graphics of the canvas, false among the selected ones only.
// Without a canvas the count is 0.
int LayerInspector::graphicCountForLayerNumber(int number, bool isGlist) const {
    if (!view_) return 0;
    const GraphicList& list = isGlist ? view_->glist() : view_->selectedGraphics();
    return int(std::count_if(list.begin(), list.end(), [number](const auto& g) { return g->layerNumber() == number; }));
}

void LayerInspector::updateButtons() {
    Layer* cur = currentLayer();
    const int inLayer = cur ? graphicCountForLayerNumber(cur->number(), true) : 0;
    const int selectedInLayer = cur ? graphicCountForLayerNumber(cur->number(), false) : 0;
    const int selected = view_ ? int(view_->selectedGraphics().size()) : 0;
    numberField_->setText(cur ? QString::number(inLayer) : QString());
    // Putting the selection into the layer needs at least one selected graphic that is not there
    // yet: with 3 selected and 2 already in the layer the button is on, with all 3 there it is
    // off. A locked layer takes none.
    addGraphicsButton_->setEnabled(cur && selected > 0 && selected > selectedInLayer && !cur->isLocked());
    viewGraphicsButton_->setEnabled(cur && inLayer > 0 && !cur->isLocked());
    kit::Array* list = view_ ? view_->layerList() : nullptr;
    // The last remaining layer and layer 0 cannot be deleted; currentLayer falls back to layer 0
    // when no row is selected.
    deleteButton_->setEnabled(cur && list && list->count() > 1 && cur->number() != 0);
    addButton_->setEnabled(view_ != nullptr);
}

void LayerInspector::addALayer() {
    if (!view_) return;
    GraphicList none;
    view_->addLayerWith(kit::localized("Pellum", "Layer"), addSelectionSwitch_->isChecked() ? view_->selectedGraphics() : none);
    // The new layer is found as the last object of the list, and its number becomes the canvas's
    // choice before the reload, so that row comes up selected.
    auto* added = dynamic_cast<Layer*>(view_->layerListMade()->lastObject());
    const int number = added ? added->number() : 0;
    view_->setLastLayerSelected(number);
    loadLayersOfViewAndSelectTag(view_.get(), number);
}

void LayerInspector::deleteALayer() {
    const int row = layersMatrix_->selectedRow();
    // No selected row gives -1 here, not the 0 of currentLayer, so both that case and layer 0 end
    // in the beep.
    const int t = row < 0 ? -1 : layersMatrix_->rowAt(row).tag;
    if (!view_ || t <= 0) {
        kit::beep();
        return;
    }
    const std::string title = layersMatrix_->rowAt(row).title;
    const int answer = kit::runAlert(kit::localized("Pellum", "Delete Layer"),
                                     replaced(kit::localized("Pellum", "Really delete Layer '%@' and its graphics?"), title),
                                     kit::localized("tamberLib", "OK"), kit::localized("tamberLib", "Cancel"),
                                     kit::localized("Pellum", "Keep graphics"));
    // OK deletes the layer with its graphics and "Keep graphics" deletes the layer alone; any
    // other answer, Cancel included, changes nothing.
    if (answer != kit::AlertDefaultReturn && answer != kit::AlertOtherReturn) return;
    // A reference of its own keeps the canvas alive and at hand even if the deletion makes the
    // panel load another view_.
    kit::Ref<GraphicView> keep = view_;
    keep->deleteLayerAndGraphics(t, answer == kit::AlertDefaultReturn);
    if (t == keep->lastLayerSelected()) keep->setLastLayerSelected(0);
    loadLayersOfView(keep.get());
}

// The matrix has flipped its switch before calling this, so r.visible is the wanted state, not the
// old one. The row is copied because the canvas call may renew the rows. changeLocked works the
// same way.
void LayerInspector::changeVisible(int row) {
    if (!view_ || row < 0 || row >= layersMatrix_->rowCount()) return;
    const LayoutMatrix::Row r = layersMatrix_->rowAt(row);
    if (r.visible) view_->showLayer(r.tag);
    else view_->hideLayer(r.tag);
    updateButtons();
}

void LayerInspector::changeLocked(int row) {
    if (!view_ || row < 0 || row >= layersMatrix_->rowCount()) return;
    const LayoutMatrix::Row r = layersMatrix_->rowAt(row);
    if (r.locked) view_->lockLayer(r.tag);
    else view_->unlockLayer(r.tag);
    updateButtons();
}

void LayerInspector::loadALayer() {
    if (!view_) return;
    messageField_->clear();
    Layer* cur = currentLayer();
    if (!cur) return;
    const int number = cur->number();
    // Chosen first: showing the layer may reload the panel with the canvas's choice.
    view_->setLastLayerSelected(number);
    // Choosing a hidden layer also shows it, and the rows are then read again so that its switch
    // agrees.
    if (!cur->isVisible()) {
        view_->showLayer(number);
        updateMatrixInfo();
    }
    layerWasLoaded(cur, false);
    updateButtons();
}

void LayerInspector::selectALayer() {
    Layer* cur = currentLayer();
    if (!view_ || !cur) return;
    // A copy, so the list handed over stays the same while the canvas regroups its graphics.
    GraphicList selection = view_->selectedGraphics();
    view_->addGraphicsToLayer(selection, cur->number());
    updateButtons();
}

void LayerInspector::viewGraphicsInLayer() {
    Layer* cur = currentLayer();
    if (!view_ || !cur) return;
    view_->selectLayer(cur->number());
    // The rows are read again in case selecting changed a switch; the selection survives by its
    // tag.
    updateMatrixInfo();
    updateButtons();
}

void LayerInspector::changeAddSelection() {
    // loadNib reads the same key to set the box the next time the panel is built.
    TBWriteDefaultBoolValue("NewLayerAddsSelection", addSelectionSwitch_->isChecked());
}

void LayerInspector::infoFieldEnded(bool byReturnOrTab) {
    Layer* cur = currentLayer();
    if (!cur || !infoField_->isEnabled()) return;
    const std::string typed = infoField_->text().toStdString();
    // The tests run in this order so that an unchanged name neither beeps nor reaches the canvas.
    // The field is then rewritten from the layer in every case: it shows the new name if it was
    // taken, else the old one, with any refusal left in messageField_.
    if (byReturnOrTab && typed != layerTitle(cur) && takeName(typed, cur->number())) updateMatrixInfo();
    infoField_->setText(QString::fromStdString(layerTitle(cur)));
}

// Both callers make sure that view_ is set before they come here.
bool LayerInspector::takeName(const std::string& name, int number) {
    if (auto refusal = refusalOfName(name)) {
        messageField_->setText(QString::fromStdString(*refusal));
        kit::beep();
        return false;
    }
    messageField_->clear();
    view_->changeNameOfLayer(name, number);
    return true;
}

void LayerInspector::nameCellEnded(int row, const std::string& name) {
    if (!view_ || row < 0 || row >= layersMatrix_->rowCount()) return;
    const LayoutMatrix::Row cell = layersMatrix_->rowAt(row);
    const int tag = cell.tag;
    // The title is compared first, so closing the editor without a change does nothing, even for a
    // layer whose empty name would be refused.
    if (name == cell.title || !takeName(name, tag)) return;
    updateMatrixInfo();
    layerWasLoaded(currentLayer(), false);
}

void LayerInspector::noteFieldEnded() {
    Layer* cur = currentLayer();
    if (!cur) return;
    const std::string note = noteField_->text().toStdString();
    // editingFinished comes for Return and again when the focus leaves, so an unchanged note must
    // not mark the document as changed. A current layer implies a canvas, hence view_ needs no
    // test.
    if (note == cur->layerNote()) return;
    cur->setLayerNote(note);
    view_->dirty();
}

void LayerInspector::cellDidMove() {
    if (!view_) return;
    const int row = layersMatrix_->movedCellRow(), tag = layersMatrix_->movedCellTag();
    Layer* moved = view_->layerForNum(tag);
    if (row == -1 || tag == -1 || !moved) return;
    // The list may hold the last reference, so this one keeps the layer alive between removal and
    // insertion.
    kit::Ref<kit::Object> keep(moved);
    kit::Array* list = view_->layerListMade();
    list->removeObjectIdenticalTo(moved);
    // row is the place after the move, which fits the list once the layer is out. In A, B, C,
    // moving A to row 2 leaves B, C; 2 is not below the count of 2, so A is appended. Moving C to
    // row 0 leaves A, B, and C goes in front.
    if (std::size_t(row) < list->count()) list->insertObjectAt(keep, std::size_t(row));
    else list->addObject(keep);
    view_->dirty();
    loadALayer();
}

}  // namespace pellum
