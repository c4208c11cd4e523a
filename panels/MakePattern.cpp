/*
 * Keeps one pattern-editing window for the process and turns what is drawn on its canvas into a
 * Pattern shown in a preview. Loading runs one way: editPattern copies a pattern and
 * updateForPattern spreads the copy over the name field, the step boxes, the tile box and the
 * canvas. Editing runs the other way: canvas, step and name changes, undo and redo reach ok(),
 * which builds a new Pattern from the controls and gives it to the preview. The flag loading_
 * keeps the two directions apart, so filling the controls doesn't start a rebuild from half-loaded
 * values. Saving and deleting start from the preview's pattern, not from the canvas.
 */
#include "panels/MakePattern.h"
#include "panels/ToolBar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cctype>
#include <cmath>

#include "model/InspectorServices.h"
#include "panels/Info.h"
#include "panels/InspectorController.h"
#include "panels/PatternPalette.h"
#include "panels/PatternView.h"
#include "panels/ShowPatternView.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Menu.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Resources.h"

namespace pellum {

KIT_DEFINE_CLASS(MakePattern, DocumentTamberDesign, 0)

namespace {

// Side of the square canvas in points. At zoom 4 it covers 480 points, so initThings asks for a
// content of 480 + 40 + 230 = 750 by 520.
constexpr float kCanvasPoints = 120;
constexpr int kControlsWidth = 230;

std::string tl(const char* key) { return kit::localized("tamberLib", key); }

// Returned by reference so that new_() can store the editor in it; it is null until then.
MakePattern*& sharedEditor() {
    static MakePattern* editor = nullptr;
    return editor;
}

// The window's content: the canvas's scroll view, and the editor's controls beside it.
class EditorContent : public kit::View {
public:
    EditorContent(TiledScrollView* scroll, QWidget* controls) : scroll_(scroll), controls_(controls) {}
    // Gives the controls a fixed strip on the right and the scroll view the rest: a width of 750
    // leaves 520 for the canvas. Below 230 the scroll view gets zero width, not a negative one.
    void setFrame(const kit::Rect& frame) override {
        kit::View::setFrame(frame);
        const kit::Size s = frame.size;
        const float left = std::max(0.0f, s.width - kControlsWidth);
        scroll_->setFrame(kit::Rect(0, 0, left, s.height));
        // The controls are a child of the window's widget, not a subview of this view, so their
        // top is moved down by the height of the menu bar.
        if (controls_)
            controls_->setGeometry(int(left), window() ? int(window()->menuBarHeight()) : 0, kControlsWidth,
                                   int(s.height));
    }

private:
    TiledScrollView* scroll_;
    QWidget* controls_;
};

// The tools of the editor: image name, then the class it makes ("pointer" selects).
const char* const kTools[] = {"pointer", "Rectangle", "Circle", "RoundBox", "MStraightLine",
                              "MPolyLine", "MBezier", "Star", "MScribble"};

// The palette and the library open patterns here.
[[maybe_unused]] const bool editorHooked = [] {
    // Installed while the program's statics are initialised. On first use new_() opens the editor
    // with an empty pattern, which editPattern then replaces with a copy of p.
    PatternPalette::editPatternHook() = [](Pattern* p) {
        MakePattern* editor = MakePattern::new_();
        editor->editPattern(p);
        editor->orderFront();
    };
    return true;
}();

}  // namespace

MakePattern::MakePattern() = default;
MakePattern::~MakePattern() = default;

// Never creates the editor, so callers must expect null before the first new_().
MakePattern* MakePattern::existing() { return sharedEditor(); }

MakePattern* MakePattern::new_() {
    if (MakePattern* e = sharedEditor()) {
        if (e->window()) e->window()->makeKeyAndOrderFront();
        return e;
    }
    // The local reference ends with this function; the extra retain is what keeps the raw pointer
    // in sharedEditor() valid afterwards.
    kit::Ref<MakePattern> editor = kit::make<MakePattern>();
    editor->retain();  // kept for the process
    // Stored before the setup below, so that a request for the editor made during the setup finds
    // this one and doesn't make a second.
    sharedEditor() = editor.get();
    editor->getPI();
    // Must precede the calls below: it builds the name field, the tool buttons and the preview
    // that they work on.
    editor->initThings();
    editor->nextUniqueName(false);
    editor->window()->makeKeyAndOrderFront();
    editor->selectTool(0);
    editor->newPattern();
    return editor.get();
}

// The cast holds because makeView makes the canvas a PatternView.
PatternView* MakePattern::patternView() const { return static_cast<PatternView*>(canvas()); }

kit::Ref<GraphicViewTamberDesign> MakePattern::makeView(const kit::Rect& frame) {
    (void)frame;
    // The canvas has a fixed size whatever frame is asked for. The callbacks capture this, which
    // stays valid because the editor is retained for the process.
    auto view = kit::make<PatternView>(kit::Rect(0, 0, kCanvasPoints, kCanvasPoints));
    view->controller = [this] {
        if (!loading_) ok();
    };
    // Null stands for the selection tool; otherwise this is the class of graphic to draw.
    view->toolClass = [this] { return currentGraphic_; };
    view->editPattern = [this](Pattern* p) { editPattern(p); };
    return view;
}

void MakePattern::initThings() {
    DocumentTamberDesign::initThings();
    window()->setTitle(kit::localized("tamberLib", "Pattern Editor"));
    // The starting zoom is setup and not a user's edit, so it is set with changes disabled.
    ChangeManager::disableChanges();
    canvas()->setZoom(4);
    scrollView()->synchPopupToZoom(4);
    ChangeManager::enableChanges();
    buildControls();
    TiledScrollView* scroll = scrollView();
    // Holds the scroll view while setContentView replaces the content it came from; without this
    // reference it could be released before addSubview takes it.
    kit::Ref<TiledScrollView> keep(scroll);
    auto content = kit::make<EditorContent>(scroll, controls_);
    window()->setContentView(content.get());
    content->addSubview(scroll);
    window()->setContentSize({4 * kCanvasPoints + 40 + kControlsWidth, 4 * kCanvasPoints + 40});
    content->setFrame(kit::Rect(0, 0, window()->contentSize().width, window()->contentSize().height));
    // Qt doesn't show a child added to an already visible parent by itself, so the controls are
    // shown explicitly.
    controls_->show();
}

void MakePattern::buildControls() {
    controls_ = new QWidget(window()->widget());
    controls_->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(controls_);
    auto* toolBox = new QWidget;
    auto* toolGrid = new QGridLayout(toolBox);
    toolGrid->setSpacing(2);
    tools_ = new QButtonGroup(controls_);
    tools_->setExclusive(true);
    // The counter is at once the button's id, the index into kTools and the grid position, five to
    // a row: Star is 7, so it goes to row 1, column 2.
    int i = 0;
    for (const char* name : kTools) {
        auto* b = new QToolButton;
        b->setCheckable(true);
        b->setIcon(QIcon(QString::fromStdString(kit::resourcePath(std::string("images/tools/") + name + ".png"))));
        b->setIconSize({24, 24});
        b->setToolTip(QString::fromStdString(ToolBar::toolTitle(name)));
        tools_->addButton(b, i);
        toolGrid->addWidget(b, i / 5, i % 5);
        ++i;
    }
    // idClicked comes from clicks only, so the setChecked in selectTool doesn't call back here.
    QObject::connect(tools_, &QButtonGroup::idClicked, [this](int id) { selectTool(id); });
    column->addWidget(toolBox);

    auto* form = new QFormLayout;
    nameField_ = new QLineEdit;
    nameField_->setMaxLength(255);
    // textEdited reports typing but not setText, so the flag marks just a name the user typed;
    // savePattern uses it to apply a name that was not confirmed with Return.
    QObject::connect(nameField_, &QLineEdit::textEdited, [this] { nameChanged_ = true; });
    QObject::connect(nameField_, &QLineEdit::returnPressed, [this] { changePatternName(); });
    form->addRow(QString::fromStdString(tl("Name:")), nameField_);
    // Takes the member pointer by reference and fills it in. The start value of 24 is set before
    // the signals are connected, so building the box doesn't call ok().
    auto step = [this](QDoubleSpinBox*& box) {
        box = new QDoubleSpinBox;
        box->setRange(-1000, 1000);  // beyond the slider's -20 .. 50 when typed
        box->setDecimals(1);
        box->setSingleStep(1.0);
        box->setValue(24);
        QObject::connect(box, &QDoubleSpinBox::editingFinished, [this] { ok(); });
        QObject::connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), [this](double) {
            if (!loading_) ok();
        });
        return box;
    };
    form->addRow(QString::fromStdString(tl("X Step:")), step(xStep_));
    form->addRow(QString::fromStdString(tl("Y Step:")), step(yStep_));
    auto* tiling = new QComboBox;
    tiling->addItem(QString::fromStdString(tl("Constant spacing")), 1);
    tiling->addItem(QString::fromStdString(tl("No distortion")), 2);
    tiling->addItem(QString::fromStdString(tl("Faster tiling")), 3);
    QObject::connect(tiling, qOverload<int>(&QComboBox::activated),
                     [this, tiling](int index) { changeTilingType(tiling->itemData(index).toInt()); });
    form->addRow(QString::fromStdString(tl("Tiling:")), tiling);
    column->addLayout(form);

    showView_ = new ShowPatternView;
    showView_->setFixedSize(120, 120);
    showView_->updateForPattern = [this](Pattern* p) { updateForPattern(p); };
    column->addWidget(showView_, 0, Qt::AlignHCenter);
    auto* show = new QCheckBox(QString::fromStdString(tl("Show Pattern")));
    QObject::connect(show, &QCheckBox::toggled, [this](bool on) { patternView()->setShowPattern(on); });
    column->addWidget(show);

    auto* buttons = new QGridLayout;
    auto button = [&](const char* title, int r, int c, std::function<void()> action) {
        auto* b = new QPushButton(QString::fromStdString(tl(title)));
        QObject::connect(b, &QPushButton::clicked, std::move(action));
        buttons->addWidget(b, r, c);
    };
    button("Save", 0, 0, [this] { savePattern(); });
    button("Delete", 0, 1, [this] { deletePattern(); });
    button("New", 1, 0, [this] { newPattern(); });
    button("Next Name", 1, 1, [this] { nextUniqueName(true); });
    button("Patterns...", 2, 0, [] {
        if (PatternPalette* p = PatternPalette::new_()) p->orderFront();
    });
    column->addLayout(buttons);
    column->addStretch();
}

// Keeps the checked button and currentGraphic_ in agreement: an index out of range, or a name
// without a registered class, ends at button 0 with a null class, which means selecting.
void MakePattern::selectTool(int index) {
    clearEditor();
    if (window()) window()->makeFirstResponder(canvas()->hostView());
    if (index < 0 || index >= int(std::size(kTools))) index = 0;
    const std::string name = kTools[index];
    currentGraphic_ = name == "pointer" ? nullptr : kit::Class::named(name);
    if (!currentGraphic_) index = 0;
    if (QAbstractButton* b = tools_->button(index)) b->setChecked(true);
    resetCursor();
}

// The palette is raised first so that the editor's window ends up in front of it with the
// keyboard.
void MakePattern::orderFront(kit::Object* sender) {
    (void)sender;
    if (PatternPalette* p = PatternPalette::new_()) p->orderFront();
    window()->makeKeyAndOrderFront();
    window()->makeFirstResponder(canvas()->hostView());
    canvas()->updateInspector();
}

// Turns origin and size into two corners: origin (49, 50) with size 24 by 24 gives 49, 50, 73, 74.
std::array<float, 4> MakePattern::bbox() const {
    const kit::Rect& r = patternView()->bboxRect();
    return {r.origin.x, r.origin.y, r.origin.x + r.size.width, r.origin.y + r.size.height};
}

// Places a box of 24 by 24 near the middle, on whole points. For bounds of 120 by 120 the corner
// is (48 + 1, 48 + 2), so the box is 49, 50, 73, 74. The caller supplies room for four floats.
void MakePattern::setDefaultBbox(float* box) const {
    const kit::Size s = canvas()->bounds().size;
    box[0] = std::floor((s.width - 24) / 2 + 1);
    box[1] = std::floor((s.height - 24) / 2 + 2);
    box[2] = box[0] + 24;
    box[3] = box[1] + 24;
}

// A null box leaves the tile box as it is and only has the canvas redrawn.
void MakePattern::updateBBoxFormAndView(const float* box) {
    if (box) patternView()->updateBBox(kit::Rect(box[0], box[1], box[2] - box[0], box[3] - box[1]));
    canvas()->cleanUpDirt();
}

void MakePattern::newPattern(kit::Object* sender) {
    (void)sender;
    float box[4];
    setDefaultBbox(box);
    // The name has to be settled before currentName() reads it. This may rebuild the preview from
    // the old drawing under the new name, but editPattern below replaces that at once.
    nextUniqueName(false);
    auto p = kit::make<Pattern>();
    // Steps of 24 equal the sides of the default box, so the tiles meet without gap or overlap.
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics(currentName(), box, 1, 24, 24, kit::Array::array());
    editPattern(p.get());
}

void MakePattern::editPattern(Pattern* pattern) {
    if (!pattern) return;
    // Editing works on a deep copy, so the pattern passed in, which may belong to the library,
    // isn't changed by it.
    kit::Ref<Pattern> copy = pattern->deepCopy();
    updateForPattern(copy.get());
    showView_->setPattern(copy);
}

// Without a pattern in the library under the graphic's name, the editor comes forward with its
// present contents.
void MakePattern::editPatternInGraphic(Graphic* graphic) {
    if (graphic && graphic->usePattern())
        if (Pattern* p = Pattern::patternForName(graphic->patternName())) editPattern(p);
    orderFront();
}

void MakePattern::updateForPattern(Pattern* pattern) {
    if (!pattern) return;
    // Setting the step boxes emits valueChanged, and the canvas has its own callback. Without the
    // flag either could run ok() midway and build a pattern from the new name and the old
    // graphics.
    loading_ = true;
    nameField_->setText(QString::fromStdString(pattern->patternName()));
    xStep_->setValue(pattern->xStep());
    yStep_->setValue(pattern->yStep());
    updateBBoxFormAndView(pattern->bbox());
    patternView()->setGraphics(pattern->graphics());
    canvas()->cleanUpDirt();
    loading_ = false;
    if (window()) window()->makeFirstResponder(canvas()->hostView());
    canvas()->updateInspector();
}

void MakePattern::ok(kit::Object* sender) {
    (void)sender;
    // The preview is still null while the controls are being built, and there is nothing to
    // rebuild for then.
    if (loading_ || !showView_) return;
    clearEditor();
    kit::Ref<kit::Array> graphics = patternView()->allGraphicsCopied();
    // Halves round upwards: 12.5 becomes 13 and -2.5 becomes -2. The boxes keep showing the typed
    // decimals.
    const int y = roundedStep(yStep_->value()), x = roundedStep(xStep_->value());
    const std::array<float, 4> box = bbox();
    auto p = kit::make<Pattern>();
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics(currentName(), box.data(), 1, float(x), float(y), graphics);
    showView_->setPattern(p);
}

void MakePattern::changeTilingType(int type) {
    if (Pattern* p = showView_->pattern()) {
        p->setTilingType(type);
        showView_->update();
    }
}

void MakePattern::changePatternName() {
    clearEditor();
    if (!nameField_->text().isEmpty()) ok();
}

std::string MakePattern::cleanName(const std::string& text) {
    if (text.empty()) return "Unnamed_Pattern";
    std::string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Works on bytes, so a letter of two bytes in UTF-8 becomes two underscores, and "9
        // dots.v2" becomes "__dots.v2". The cast to unsigned matters because isalnum is undefined
        // for negative values.
        const auto c = static_cast<unsigned char>(out[i]);
        const bool keep = c < 128 && (std::isalnum(c) || c == '.') && !(i == 0 && std::isdigit(c));
        if (!keep) out[i] = '_';
    }
    // A name of the library is one file name: no leading dot.
    if (out.front() == '.') out.front() = '_';
    return out;
}

// Writes the cleaned name back, so the field and the pattern agree. An empty field thereby turns
// into "Unnamed_Pattern", so test for emptiness before calling this.
std::string MakePattern::currentName() {
    const std::string text = nameField_->text().toStdString();
    const std::string name = cleanName(text);
    if (name != text) nameField_->setText(QString::fromStdString(name));
    return name;
}

std::string MakePattern::uniquePatternName() {
    const std::string login = Info::loginName().empty() ? std::string("pattern") : Info::loginName();
    const std::string dir = Pattern::getPatternDir();
    // With login "ana", ana_1 on disk and ana_2 in the library, the result is ana_3. The name is
    // cleaned before the tests so that the tested name is the one used. An empty directory skips
    // the disk test.
    for (int n = 1;; ++n) {
        const std::string name = cleanName(login + "_" + std::to_string(n));
        const bool onDisk = !dir.empty() && QFileInfo::exists(QString::fromStdString(dir + "/" + name + ".pattern"));
        if (!onDisk && !Pattern::patternExists(name)) return name;
    }
}

void MakePattern::nextUniqueName(bool alert) {
    const std::string unique = uniquePatternName();
    if (!nameField_) return;
    // A new name goes through changePatternName so that the preview's pattern carries it too. The
    // alert appears only when the field already holds the free name and the user asked; newPattern
    // passes false and stays silent.
    if (unique != nameField_->text().toStdString()) {
        nameField_->setText(QString::fromStdString(unique));
        changePatternName();
    } else if (alert) {
        std::string text = tl("This button looks for the next unique pattern name in your library. '%@' is the next "
                              "unique name");
        // A translation without the placeholder is shown unchanged.
        if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, unique);
        kit::runAlert(tl("Next Pattern Name"), text, tl("OK"));
    }
}

void MakePattern::savePattern(kit::Object* sender) {
    (void)sender;
    if (nameChanged_) {
        nameChanged_ = false;
        changePatternName();
    }
    // Has to come before ok(), which would replace the empty text with a made-up name.
    if (nameField_->text().isEmpty()) {
        kit::runAlert(tl("Save Pattern"), tl("Please name the pattern first."), tl("OK"));
        return;
    }
    ok();
    Pattern* shown = showView_->pattern();
    if (!shown) return;
    // Writing the pattern to data and reading it back gives the library an object of its own,
    // apart from the one in the preview. When that fails nothing is stored.
    kit::Ref<Pattern> copy = Pattern::readPatternFromData(Pattern::dataForPattern(shown));
    if (!copy) return;
    if (PatternPalette* palette = PatternPalette::new_()) palette->addPatternImage(copy.get(), QImage());
    else Pattern::addPattern(copy.get());
}

void MakePattern::deletePattern(kit::Object* sender) {
    (void)sender;
    clearEditor();
    Pattern* shown = showView_->pattern();
    if (!shown) return;
    const std::string name = shown->patternName();
    // The preview holds a copy, so the library's own object is looked up by name. A pattern that
    // was never saved isn't found, and the command ends without asking.
    Pattern* stored = Pattern::patternForName(name);
    if (!stored) return;
    std::string text = tl("Really delete pattern '%s'?. This operation cannot be undone.");
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
    if (kit::runAlert(tl("Delete Pattern"), text, tl("OK"), tl("Cancel")) != kit::AlertDefaultReturn) return;
    if (Pattern::removePattern(stored)) {
        // The preview lets go of the deleted pattern before newPattern starts an empty one under a
        // free name.
        showView_->forgetPattern();
        newPattern();
    }
}

// Never edited; every change of the canvas rebuilds the pattern.
void MakePattern::dirty() { clean(); }
// Doing, undoing and redoing share one path: the pattern is rebuilt whole from the canvas, so it
// doesn't matter which change took place.
void MakePattern::changeWasDone() {
    clean();
    ok();
}
void MakePattern::changeWasUndone() {
    clean();
    ok();
}
void MakePattern::changeWasRedone() {
    clean();
    ok();
}

// Answering false keeps the window alive for new_(), which reuses the same editor.
bool MakePattern::windowShouldClose(kit::Window* window) {
    // Closing only takes the window off the screen; the next request shows it again.
    if (window) window->orderOut();
    return false;
}

void MakePattern::windowDidBecomeKey(kit::Window* window) {
    DocumentTamberDesign::windowDidBecomeKey(window);
    if (AppTamberDesign* app = AppTamberDesign::shared())
        if (auto* inspector = dynamic_cast<InspectorController*>(app->inspector())) inspector->updateForView(canvas());
}

bool MakePattern::validateMenuItem(kit::MenuItem* item) {
    if (!item) return false;
    const std::string& a = item->action();
    // Commands that make no sense for a document without a file of its own are turned off by
    // action name; closing is allowed before the base class is asked.
    for (const char* off : {"save:", "revertToSaved:", "saveAs:", "saveTo:", "saveLink:", "hideRuler:"})
        if (a == off) return false;
    if (a == "close:") return true;
    return DocumentTamberDesign::validateMenuItem(item);
}

}  // namespace pellum
