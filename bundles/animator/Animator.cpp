/*
 * Builds the animation panel in code and moves its settings between three places: the controls,
 * the member variables and AnimationRecord objects. getVariables reads the controls into the
 * variables and ends with sanityCheck, while loadUIFromVars writes the variables back out.
 * orderFront must come first, because it creates the controls that the other methods read. bbox_
 * is the state shared with the canvases: the frame methods change it and ask the current canvas to
 * redraw the area, and a drawing hook set in the constructor paints it through drawBBox.
 * aboutToClose_ stops that painting while the panel is going away.
 */
#include "bundles/animator/Animator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <string>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>

#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "canvas/GraphicViewVellix.h"
#include "model/DefaultsAccess.h"
#include "model/TimeMonitor.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Beep.h"
#include "platform/appkit/ColorWell.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/SavePanel.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/PSContext.h"

namespace pellum {

namespace {
// Declared ahead of its definition because the class macro below takes its address.
kit::Object* sharedAnimatorForFactory();
}

KIT_DEFINE_CLASS_WITH(Animator, kit::Responder, 0, &sharedAnimatorForFactory, false)
KIT_BUNDLE_PRINCIPAL_CLASS(Animator)

namespace {

// Hands out the shared object instead of building a second one, so an object made through the
// class factory has the same panel and settings as sharedInstance().
kit::Object* sharedAnimatorForFactory() { return Animator::sharedInstance(); }

// The folder of the bundle this code was loaded from (its .so lies inside it).
std::string bundleFolder() {
    // dladdr finds the loaded library that contains a given address, so a function of this very
    // file leads to this bundle and not to the main program. A library at /a/b/Animator.so gives
    // /a/b. A failed lookup gives an empty string, which text() checks for.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&sharedAnimatorForFactory), &info) || !info.dli_fname) return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

// Whole numbers as the cells show them; text that is no number reads as 0.
int toInt(const QString& s) {
    bool ok = false;
    double v = s.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return 0;
    v = std::trunc(v);
    return int(std::clamp(v, -1.0e6, 1.0e6));
}

// Follows the same rules as toInt but keeps the fraction, so "12.5" stays 12.5 and empty text
// gives 0.
float toFloat(const QString& s) {
    bool ok = false;
    double v = s.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return 0;
    return float(std::clamp(v, -1.0e6, 1.0e6));
}

// Seven significant digits hide the noise of float storage: 0.1f is slightly more than 0.1 as a
// double but shows as "0.1". They are also enough to write the limit of 1000000 without an
// exponent.
QString shown(float v) { return QString::number(double(v), 'g', 7); }

}  // namespace

// ---- Forms and matrices -----------------------------------------------------------------------

int AnimatorForm::intValueAt(int i) const { return toInt(cellAt(i)->text()); }
// cellAt uses vector::at, so an index with no cell throws instead of reading past the end. That
// includes index 0 as long as loadNib has not filled the form.
float AnimatorForm::floatValueAt(int i) const { return toFloat(cellAt(i)->text()); }
void AnimatorForm::setIntValueAt(int i, int v) { cellAt(i)->setText(QString::number(v)); }
void AnimatorForm::setFloatValueAt(int i, float v) { cellAt(i)->setText(shown(v)); }

// Gives -1 both before the group exists and when no radio button is checked.
int AnimatorMatrix::selectedTag() const { return group ? group->checkedId() : -1; }
// A tag that no button carries leaves the selection as it was. Checking a button in code does not
// emit idClicked, so selecting a cell here does not run the handler connected to the group.
void AnimatorMatrix::selectCellWithTag(int tag) {
    if (!group) return;
    if (QAbstractButton* b = group->button(tag)) b->setChecked(true);
}

// ---- The one instance --------------------------------------------------------------------------

Animator* Animator::sharedInstance() {
    // A function-local static is initialised once, on the first call, even if several threads
    // arrive together. The constructor must not call sharedInstance() itself, because that would
    // re-enter this initialisation.
    static Animator* shared = [] {
        auto* a = new Animator;
        a->retain();  // kept for the process
        return a;
    }();
    return shared;
}

// Registers the commands under their action names and sets the canvas hook. The panel is not built
// here, so the hook may run while panel_ is still null; drawBBox then returns at once. The hook
// captures nothing and looks up the instance each time it draws.
Animator::Animator() {
    bgColor_ = kit::Color::white();
    registerAction("animateTest:", [this](kit::Object* s) { animateTest(s); });
    registerAction("saveTiffs:", [this](kit::Object* s) { saveTiffs(s); });
    registerAction("resetVariables:", [this](kit::Object* s) { resetVariables(s); });
    registerAction("updateFrame:", [this](kit::Object* s) { updateFrame(s); });
    registerAction("saveParams:", [this](kit::Object* s) { saveParams(s); });
    registerAction("loadParams:", [this](kit::Object* s) { loadParams(s); });
    registerAction("loadHelp:", [this](kit::Object* s) { loadHelp(s); });
    // The frame box is drawn over every document canvas.
    GraphicViewVellix::additionalGraphicsHook() = [](GraphicViewVellix*, const kit::Rect&) {
        Animator::sharedInstance()->drawBBox();
    };
}

// The panel is reference counted and may outlive this object, so it must not keep a delegate
// pointer to it.
Animator::~Animator() {
    if (panel_) panel_->setDelegate(nullptr);
}

// The table is loaded on the first call and kept. If the bundle folder is unknown the table stays
// empty and each key comes back as its own text, which still reads well because the keys used for
// the controls are the English titles.
std::string Animator::text(std::string_view key) {
    static const kit::StringTable table = [] {
        const std::string folder = bundleFolder();
        return folder.empty() ? kit::StringTable() : kit::loadStringTable(folder + "/Resources/Animator.strings");
    }();
    auto it = table.find(key);
    return it == table.end() ? std::string(key) : it->second;
}

// Looked up afresh on each call, since the current document can change while the panel is open.
// Null when there is no application, document or canvas, so callers have to test the result.
GraphicViewTamberDesign* Animator::currentCanvas() const {
    AppTamberDesign* app = AppTamberDesign::shared();
    DocumentTamberDesign* doc = app ? app->currentDocument() : nullptr;
    return doc ? doc->canvas() : nullptr;
}

// ---- Building the panel -----------------------------------------------------------------------

void Animator::loadNib() {
    // Has to run once per object: makeForm appends to form.cells, so a second run would add new
    // cells behind the old ones and index 0 would still mean the old cell. orderFront ensures this
    // by testing panel_.
    auto t = [](const char* key) { return QString::fromStdString(text(key)); };
    auto* content = new QWidget;
    auto* top = new QVBoxLayout(content);
    top->setContentsMargins(8, 8, 8, 8);
    top->setSpacing(6);

    auto makeForm = [&](AnimatorForm& form, const char* name, std::initializer_list<const char*> titles) {
        form.widget = new QWidget;
        form.widget->setObjectName(name);
        auto* l = new QHBoxLayout(form.widget);
        l->setContentsMargins(0, 0, 0, 0);
        int i = 0;
        // The order of the titles fixes the cell indexes used everywhere else. In frameForm 0 is
        // X, 1 is Y, 2 is W and 3 is H; in the pair forms 0 is X and 1 is Y.
        for (const char* title : titles) {
            l->addWidget(new QLabel(t(title)));
            auto* cell = new QLineEdit;
            cell->setObjectName(QString("%1.%2").arg(name).arg(i++));
            cell->setMaximumWidth(64);
            l->addWidget(cell);
            form.cells.push_back(cell);
        }
        return form.widget;
    };
    auto makeField = [&](const char* name) {
        auto* f = new QLineEdit;
        f->setObjectName(name);
        f->setMaximumWidth(64);
        return f;
    };
    auto makeSwitch = [&](const char* title, const char* name) {
        auto* b = new QCheckBox(t(title));
        b->setObjectName(name);
        return b;
    };
    auto makeMatrix = [&](AnimatorMatrix& m, const char* name, std::initializer_list<std::pair<const char*, int>> cells) {
        m.widget = new QWidget;
        m.widget->setObjectName(name);
        m.group = new QButtonGroup(m.widget);
        auto* l = new QHBoxLayout(m.widget);
        l->setContentsMargins(0, 0, 0, 0);
        for (auto [title, tag] : cells) {
            auto* r = new QRadioButton(t(title));
            r->setObjectName(QString("%1.%2").arg(name).arg(tag));
            m.group->addButton(r, tag);
            l->addWidget(r);
        }
        // The first listed cell starts out selected, so the list must not be empty.
        m.selectCellWithTag(cells.begin()->second);
        return m.widget;
    };
    // These tags are what getVariables stores as the interpolation numbers and what records carry,
    // so renumbering them would change the meaning of existing settings.
    const std::initializer_list<std::pair<const char*, int>> methods = {
        {"Linear", 0}, {"Sine", 1}, {"Exponential", 2}, {"Logarithmic", 3}};

    // Frame box, with the arrow buttons and 'Current'.
    auto* frameBox = new QGroupBox(t("Frame"));
    auto* fl = new QGridLayout(frameBox);
    fl->addWidget(makeForm(frameForm, "frameForm", {"X:", "Y:", "W:", "H:"}), 0, 0, 1, 5);
    const char* cellNames[] = {"X", "Y", "W", "H"};
    // The tag doubles as the cell index in frameForm, which is how incrementBBox and decrementBBox
    // know which number to change.
    for (int tag = 0; tag < 4; ++tag) {
        auto* cellButtons = new QHBoxLayout;
        auto* down = new QToolButton;
        down->setText("-");
        down->setObjectName(QString("decrementBBox.%1").arg(tag));
        auto* up = new QToolButton;
        up->setText("+");
        up->setObjectName(QString("incrementBBox.%1").arg(tag));
        cellButtons->addWidget(new QLabel(cellNames[tag]));
        cellButtons->addWidget(down);
        cellButtons->addWidget(up);
        QObject::connect(down, &QToolButton::clicked, [this, tag] { decrementBBox(tag); });
        QObject::connect(up, &QToolButton::clicked, [this, tag] { incrementBBox(tag); });
        fl->addLayout(cellButtons, 1, tag);
    }
    auto* current = new QPushButton(t("Current"));
    current->setObjectName("updateFrame");
    // Passing a sender that is not null marks this as a user's request, so updateFrame beeps or
    // shows an alert when it finds nothing to measure. The call from orderFront passes null and
    // stays silent.
    QObject::connect(current, &QPushButton::clicked, [this] { updateFrame(this); });
    fl->addWidget(current, 1, 4);
    // editingFinished comes on Return and also when the cell loses focus, so it can arrive with
    // nothing changed; changeTheFrame compares the boxes for that reason. Setting the text in code
    // does not emit it, so filling the cells does not start a redraw.
    for (QLineEdit* cell : frameForm.cells)
        QObject::connect(cell, &QLineEdit::editingFinished, [this] { changeTheFrame(this); });
    top->addWidget(frameBox);

    // Frames, first number, background and alpha.
    auto* frames = new QHBoxLayout;
    frames->addWidget(new QLabel(t("Frames:")));
    numberFramesField = makeField("numberFramesField");
    frames->addWidget(numberFramesField);
    frames->addWidget(new QLabel(t("First number:")));
    startNumField = makeField("startNumField");
    frames->addWidget(startNumField);
    frames->addWidget(new QLabel(t("Background:")));
    bgColorWell = new kit::ColorWell;
    bgColorWell->setObjectName("bgColorWell");
    bgColorWell->setAction([this](kit::ColorWell*) { changeColor(this); });
    frames->addWidget(bgColorWell);
    alphaSwitch = makeSwitch("Transparent", "alphaSwitch");
    frames->addWidget(alphaSwitch);
    frames->addStretch(1);
    top->addLayout(frames);

    // Scale and translation: start and end pairs, a loop switch for each axis and the method.
    auto pairGroup = [&](const char* title, const std::string& name, AnimatorForm& start, AnimatorForm& end,
                         QCheckBox*& loopX, QCheckBox*& loopY, AnimatorMatrix& method) {
        // Used for both scale and translation. The switches are passed as references to pointers,
        // so the widgets made here end up in the caller's outlet members.
        auto* box = new QGroupBox(t(title));
        auto* l = new QGridLayout(box);
        l->addWidget(new QLabel(t("Start")), 0, 0);
        l->addWidget(makeForm(start, (name + "StartForm").c_str(), {"X:", "Y:"}), 0, 1);
        l->addWidget(new QLabel(t("End")), 1, 0);
        l->addWidget(makeForm(end, (name + "EndForm").c_str(), {"X:", "Y:"}), 1, 1);
        loopX = makeSwitch("Loop X", (name + "LoopButton").c_str());
        loopY = makeSwitch("Loop Y", (name + "LoopYButton").c_str());
        l->addWidget(loopX, 0, 2);
        l->addWidget(loopY, 1, 2);
        l->addWidget(makeMatrix(method, (name + "MethodMatrix").c_str(), methods), 2, 0, 1, 3);
        top->addWidget(box);
    };
    pairGroup("Scale (%)", "scale", scaleStartForm, scaleEndForm, scaleLoopButton, scaleLoopYButton, scaleMethodMatrix);
    pairGroup("Translation (points)", "trans", transStartForm, transEndForm, transLoopButton, transLoopYButton,
              transMethodMatrix);

    // Rotation.
    auto* rot = new QGroupBox(t("Rotation (degrees)"));
    auto* rl = new QGridLayout(rot);
    rl->addWidget(new QLabel(t("Start")), 0, 0);
    rotationStartField = makeField("rotationStartField");
    rl->addWidget(rotationStartField, 0, 1);
    rl->addWidget(new QLabel(t("End")), 0, 2);
    rotationEndField = makeField("rotationEndField");
    rl->addWidget(rotationEndField, 0, 3);
    rotationLoopButton = makeSwitch("Loop", "rotationLoopButton");
    clockWiseSwitch = makeSwitch("Clockwise", "clockWiseSwitch");
    rl->addWidget(rotationLoopButton, 0, 4);
    rl->addWidget(clockWiseSwitch, 0, 5);
    rl->addWidget(makeMatrix(rotationMethodMatrix, "rotationMethodMatrix", methods), 1, 0, 1, 6);
    top->addWidget(rot);

    // Playing and the commands.
    auto* play = new QHBoxLayout;
    slowSwitch = makeSwitch("Slow", "slowSwitch");
    continuousSwitch = makeSwitch("Continuous", "continuousSwitch");
    play->addWidget(slowSwitch);
    play->addWidget(continuousSwitch);
    play->addStretch(1);
    top->addLayout(play);
    auto* commands = new QGridLayout;
    auto button = [&](const char* title, const char* name, int row, int col, void (Animator::*action)(kit::Object*)) {
        auto* b = new QPushButton(t(title));
        b->setObjectName(name);
        // The member pointer is called on the shared object, with that object as the sender, so
        // these commands also count as coming from the user.
        QObject::connect(b, &QPushButton::clicked, [this, action] { (this->*action)(this); });
        commands->addWidget(b, row, col);
        return b;
    };
    button("Play", "animateTest", 0, 0, &Animator::animateTest)->setDefault(true);
    button("Save Frames...", "saveTiffs", 0, 1, &Animator::saveTiffs);
    button("Reset", "resetVariables", 0, 2, &Animator::resetVariables);
    saveToGraphicButton = button("Store", "saveParams", 1, 0, &Animator::saveParams);
    button("Fetch", "loadParams", 1, 1, &Animator::loadParams);
    button("Help", "loadHelp", 1, 2, &Animator::loadHelp);
    top->addLayout(commands);
    // Only wired in the layout.
    saveField = new QLineEdit;
    saveField->setObjectName("saveField");
    saveField->hide();

    // The frame-file save panel's accessory: GIF or TIFF frames.
    savePanelAccessory = new QWidget;
    savePanelAccessory->setObjectName("savePanelAccessory");
    auto* al = new QHBoxLayout(savePanelAccessory);
    al->addWidget(makeMatrix(saveAsGIFMatrix, "saveAsGIFMatrix", {{"GIF frames", 0}, {"TIFF frames", 1}}));
    QObject::connect(saveAsGIFMatrix.group, &QButtonGroup::idClicked, [this](int) { changeSaveType(this); });

    // Initial states of the layout.
    numberFramesField->setText("10");
    startNumField->setText("1");
    continuousSwitch->setChecked(false);
    alphaSwitch->setChecked(false);
    clockWiseSwitch->setChecked(true);

    // Measured while the content is complete but not yet in the panel, so that the panel can be
    // created at the size its controls need.
    const QSize size = content->sizeHint();
    // panel_ is set only after the controls exist. Methods such as getVariables, updateBBox and
    // loadUIFromVars rely on this: a panel_ that is not null means the outlets can be used.
    panel_ = kit::make<kit::Panel>(kit::Rect(60, 200, float(size.width()), float(size.height())), text("Animator"));
    content->setParent(panel_->widget());
    auto* host = new QVBoxLayout(panel_->widget());
    host->setContentsMargins(0, 0, 0, 0);
    host->addWidget(content);
    // setParent hides a widget, so it has to be shown again after the move.
    content->show();
    panel_->setFrameAutosaveName("Animator");
}

void Animator::orderFront(kit::Object* sender) {
    (void)sender;
    // The first call builds the controls, fills in the starting values and then takes the frame
    // from the selection, if there is one. Later calls skip this, so what the user typed survives
    // closing and reopening the panel.
    if (!panel_) {
        loadNib();
        setVariables(nullptr);
        updateFrame(nullptr);
        panel_->setFloatingPanel(true);
        panel_->setDelegate(this);
    }
    // Cleared before the panel is shown and the canvas redrawn, otherwise drawBBox would still
    // refuse to draw after an earlier close.
    aboutToClose_ = false;
    panel_->makeKeyAndOrderFront();
    redisplay();
}

// ---- Controls and variables -------------------------------------------------------------------

void Animator::setVariables(kit::Object* sender) {
    (void)sender;
    bgColorWell->setColor(kit::Color::white().get());
    scaleStartForm.setFloatValueAt(0, 25);
    scaleStartForm.setFloatValueAt(1, 25);
    scaleEndForm.setFloatValueAt(0, 100);
    scaleEndForm.setFloatValueAt(1, 100);
    for (int i = 0; i < 2; ++i) {
        transStartForm.setFloatValueAt(i, 0);
        transEndForm.setFloatValueAt(i, 0);
    }
    rotationStartField->setText("180");
    rotationEndField->setText("0");
    getVariables();
}

// Sets each start equal to its end, so getVariables finds no scale, translation or rotation to
// animate, and turns continuous play on. Loop switches, methods, frame count and frame box keep
// their values.
void Animator::resetVariables(kit::Object* sender) {
    (void)sender;
    if (!panel_) return;
    bgColorWell->setColor(kit::Color::white().get());
    for (int i = 0; i < 2; ++i) {
        scaleStartForm.setFloatValueAt(i, 100);
        scaleEndForm.setFloatValueAt(i, 100);
        transStartForm.setFloatValueAt(i, 0);
        transEndForm.setFloatValueAt(i, 0);
    }
    rotationStartField->setText("0");
    rotationEndField->setText("0");
    continuousSwitch->setChecked(true);
    getVariables();
    GraphicViewTamberDesign* view = currentCanvas();
    // With graphics selected, the neutral values are passed on to them as well, not just shown in
    // the panel. This must follow getVariables, so that the members already hold the reset values.
    if (view && !view->selectedGraphics().empty()) saveToGraphic(nullptr);
    redisplay();
}

// Copies the controls into the members, which makes the controls the authority: a member changed
// without loadUIFromVars is overwritten here. Scales are typed in percent and kept as factors, so
// 25 becomes 0.25.
void Animator::getVariables() {
    if (!panel_) return;
    useAlpha_ = alphaSwitch->isChecked();
    // A well without a colour leaves the previous background in place. bgColor_ takes a copy, not
    // the well's own object.
    if (kit::Color* c = bgColorWell->color()) bgColor_ = c->copy();
    numFrames_ = toInt(numberFramesField->text());
    startNum_ = toInt(startNumField->text());
    sxStart_ = scaleStartForm.floatValueAt(0) / 100;
    syStart_ = scaleStartForm.floatValueAt(1) / 100;
    sxEnd_ = scaleEndForm.floatValueAt(0) / 100;
    syEnd_ = scaleEndForm.floatValueAt(1) / 100;
    txStart_ = transStartForm.floatValueAt(0);
    tyStart_ = transStartForm.floatValueAt(1);
    txEnd_ = transEndForm.floatValueAt(0);
    tyEnd_ = transEndForm.floatValueAt(1);
    rotStart_ = toFloat(rotationStartField->text());
    rotEnd_ = toFloat(rotationEndField->text());
    loopScale_ = scaleLoopButton->isChecked();
    loopYScale_ = scaleLoopYButton->isChecked();
    loopTrans_ = transLoopButton->isChecked();
    loopYTrans_ = transLoopYButton->isChecked();
    loopRot_ = rotationLoopButton->isChecked();
    scaleInterp_ = scaleMethodMatrix.selectedTag();
    transInterp_ = transMethodMatrix.selectedTag();
    rotInterp_ = rotationMethodMatrix.selectedTag();
    clockWise_ = clockWiseSwitch->isChecked();
    // A kind of change counts as used when its start and end differ on at least one axis: a
    // translation from 0,0 to 0,50 sets useTrans_, one from 0,0 to 0,0 does not.
    useScale_ = sxEnd_ != sxStart_ || syEnd_ != syStart_;
    useTrans_ = txEnd_ != txStart_ || tyEnd_ != tyStart_;
    useRot_ = rotEnd_ != rotStart_;
    updateBBox();
    // Runs last because it corrects the values just read, along with the cells they came from.
    sanityCheck();
}

void Animator::sanityCheck() {
    struct Cell {
        // A reference, so although the loop copies each Cell, the assignment below reaches the
        // member itself.
        float& value;
        AnimatorForm& form;
        int index;
    };
    for (Cell c : {Cell{sxStart_, scaleStartForm, 0}, Cell{syStart_, scaleStartForm, 1}, Cell{sxEnd_, scaleEndForm, 0},
                   Cell{syEnd_, scaleEndForm, 1}}) {
        // Only an exact zero is replaced; negative scales pass through. The member gets the factor
        // 0.1 and the cell the matching 10 percent, so the next read gives the same value.
        if (c.value == 0) {
            c.value = 0.1f;
            c.form.setFloatValueAt(c.index, 10);
        }
    }
    // Worked out again because the replacement can make the two ends equal. A start of 0 and an
    // end of 10 percent first count as different, but after the correction both are 0.1 and no
    // scaling is left.
    useScale_ = sxEnd_ != sxStart_ || syEnd_ != syStart_;
    // Catches zero, negative counts and text that is no number, which toInt reads as 0. The result
    // is at least one frame.
    if (numFrames_ < 2) {
        numFrames_ = 1;
        numberFramesField->setText("1");
    }
    numFrames_ = std::min(numFrames_, AnimationRecord::kMaxFrames);
}

// The reverse of getVariables: factors go back to percent, so 0.25 shows as 25. A new setting has
// to be added in both methods, and in the two record methods below, or it is lost on one of the
// ways.
void Animator::loadUIFromVars() {
    if (!panel_) return;
    alphaSwitch->setChecked(useAlpha_);
    bgColorWell->setColor(bgColor_ ? bgColor_.get() : kit::Color::white().get());
    frameForm.setFloatValueAt(0, bbox_.origin.x);
    frameForm.setFloatValueAt(1, bbox_.origin.y);
    frameForm.setFloatValueAt(2, bbox_.size.width);
    frameForm.setFloatValueAt(3, bbox_.size.height);
    numberFramesField->setText(QString::number(numFrames_));
    startNumField->setText(QString::number(startNum_));
    scaleStartForm.setFloatValueAt(0, sxStart_ * 100);
    scaleStartForm.setFloatValueAt(1, syStart_ * 100);
    scaleEndForm.setFloatValueAt(0, sxEnd_ * 100);
    scaleEndForm.setFloatValueAt(1, syEnd_ * 100);
    transStartForm.setFloatValueAt(0, txStart_);
    transStartForm.setFloatValueAt(1, tyStart_);
    transEndForm.setFloatValueAt(0, txEnd_);
    transEndForm.setFloatValueAt(1, tyEnd_);
    rotationStartField->setText(shown(rotStart_));
    rotationEndField->setText(shown(rotEnd_));
    scaleLoopButton->setChecked(loopScale_);
    scaleLoopYButton->setChecked(loopYScale_);
    transLoopButton->setChecked(loopTrans_);
    transLoopYButton->setChecked(loopYTrans_);
    rotationLoopButton->setChecked(loopRot_);
    scaleMethodMatrix.selectCellWithTag(scaleInterp_);
    transMethodMatrix.selectCellWithTag(transInterp_);
    rotationMethodMatrix.selectCellWithTag(rotInterp_);
    clockWiseSwitch->setChecked(clockWise_);
}

kit::Ref<AnimationRecord> Animator::animationRecord() {
    // Reads the controls first, so the record holds what the panel shows now, after sanityCheck's
    // corrections, and not what was last stored in the members.
    getVariables();
    auto r = kit::make<AnimationRecord>();
    // The arguments go by position, and many neighbours share a type, so the compiler will not
    // notice two swapped values. The order is start X and Y, then end X and Y, for scale and then
    // for translation.
    r->initBBox(bbox_, bgColor_.get(), numFrames_, startNum_, sxStart_, syStart_, sxEnd_, syEnd_, txStart_, tyStart_,
                txEnd_, tyEnd_, rotStart_, rotEnd_, useAlpha_, loopScale_, loopYScale_, loopTrans_, loopYTrans_,
                loopRot_, clockWise_, scaleInterp_, transInterp_, rotInterp_);
    return r;
}

// Takes over a record's values; null changes nothing. It does not redraw the canvas, so a caller
// that wants the new box to appear has to see to that.
void Animator::loadAnimationRecord(const AnimationRecord* r) {
    if (!r) return;
    bbox_ = r->bRect();
    // The colour is copied, so the panel and the record do not share one object. A record without
    // a colour gives white.
    bgColor_ = r->bgColor() ? r->bgColor()->copy() : kit::Color::white();
    numFrames_ = r->numFrames();
    startNum_ = r->startFrame();
    sxStart_ = r->sxStart();
    syStart_ = r->syStart();
    sxEnd_ = r->sxEnd();
    syEnd_ = r->syEnd();
    txStart_ = r->txStart();
    tyStart_ = r->tyStart();
    txEnd_ = r->txEnd();
    tyEnd_ = r->tyEnd();
    rotStart_ = r->rotStart();
    rotEnd_ = r->rotEnd();
    useAlpha_ = r->hasAlpha();
    loopScale_ = r->loopXScale();
    loopYScale_ = r->loopYScale();
    loopTrans_ = r->loopXTrans();
    loopYTrans_ = r->loopYTrans();
    loopRot_ = r->loopRotation();
    clockWise_ = r->clockwise();
    scaleInterp_ = r->scaleInterpolation();
    transInterp_ = r->transInterpolation();
    rotInterp_ = r->rotInterpolation();
    useScale_ = r->useScale();
    useTrans_ = r->useTrans();
    useRot_ = r->useRot();
    // Without a panel this returns at once, but the members have still taken the record's values.
    loadUIFromVars();
}

// ---- The frame box ----------------------------------------------------------------------------

void Animator::updateBBox() {
    if (!panel_) return;
    bbox_ = kit::Rect(float(frameForm.intValueAt(0)), float(frameForm.intValueAt(1)), float(frameForm.intValueAt(2)),
                      float(frameForm.intValueAt(3)));
}

void Animator::updateFrame(kit::Object* sender) {
    GraphicViewTamberDesign* view = currentCanvas();
    if (!view) {
        if (sender) kit::beep();
        return;
    }
    if (view->selectedGraphics().empty()) {
        if (sender)
            kit::runAlert(kit::localized("Pellum", "Animation"),
                          kit::localized("Pellum", "Nothing is selected, or no graphics have animation parameters. "
                                                   "Select the objects you wish to animate first. Refer to 'Help' "
                                                   "for more info."),
                          kit::localized("tamberLib", "OK"));
        return;
    }
    // Kept before updateBBox replaces it, so that redisplayOld can erase the box where it used to
    // be.
    const kit::Rect old = bbox_;
    const kit::Rect b = view->getBBoxOfArrayExtended(view->selectedGraphics(), false);
    frameForm.setFloatValueAt(0, b.origin.x);
    frameForm.setFloatValueAt(1, b.origin.y);
    frameForm.setFloatValueAt(2, b.size.width);
    frameForm.setFloatValueAt(3, b.size.height);
    updateBBox();
    redisplayOld(old);
}

// Works on the whole number in the cell, so 12.5 becomes 13. Tags outside 0 to 3 have no cell and
// are ignored.
void Animator::incrementBBox(int tag) {
    if (!panel_ || tag < 0 || tag > 3) return;
    const kit::Rect old = bbox_;
    frameForm.setIntValueAt(tag, frameForm.intValueAt(tag) + 1);
    updateBBox();
    redisplayOld(old);
}

void Animator::decrementBBox(int tag) {
    if (!panel_ || tag < 0 || tag > 3) return;
    const int v = frameForm.intValueAt(tag);
    // Tags 2 and 3 are width and height, which may not step below zero. Tags 0 and 1 are the
    // origin and may become negative.
    if (tag > 1 && v <= 0) {
        kit::beep();
        return;
    }
    const kit::Rect old = bbox_;
    frameForm.setIntValueAt(tag, v - 1);
    updateBBox();
    redisplayOld(old);
}

void Animator::changeTheFrame(kit::Object* sender) {
    (void)sender;
    const kit::Rect old = bbox_;
    updateBBox();
    if (old != bbox_) redisplayOld(old);
}

void Animator::changeColor(kit::Object* sender) {
    (void)sender;
    if (kit::Color* c = bgColorWell->color()) bgColor_ = c->copy();
    redisplay();
}

void Animator::loadHelp(kit::Object* sender) {
    (void)sender;
    if (AppVellix* app = AppVellix::shared()) app->openTutorial("12_Animator_Help.pellum");
}

void Animator::redisplay() { redisplayOld(bbox_); }

// Redraws the area of the old box and, if the box has changed, of the new one too, in a single
// rectangle around both. redisplay passes the current box, so only that area is redrawn.
void Animator::redisplayOld(const kit::Rect& old) {
    GraphicViewTamberDesign* view = currentCanvas();
    if (!view) return;
    // A negative inset enlarges the rectangle by 4 on each side. drawBBox strokes up to 2.5
    // outside the box, so a smaller margin than that would leave traces of the lines behind.
    kit::Rect r = kit::insetRect(old, -4, -4);
    if (old != bbox_) r = kit::unionRect(r, kit::insetRect(bbox_, -4, -4));
    view->cacheAndUpdateLinks(r, false);
    view->flushWindow();
}

bool Animator::drawBBox() {
    // isVisible alone is not enough: the closing message arrives while the panel is still on
    // screen, and aboutToClose_ keeps the box out of the redraw made at that moment.
    if (!panel_ || !panel_->isVisible() || aboutToClose_) return false;
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return false;
    const kit::Rect& b = bbox_;
    // Saving and restoring the graphics state keeps the colour and line width set here from
    // affecting whatever the canvas draws next.
    ctx->gsave();
    ctx->setColor(bgColor_ ? bgColor_.get() : kit::Color::white().get());
    ctx->rectfill(b.origin.x, b.origin.y, b.size.width, b.size.height);
    ctx->setlinewidth(1);
    ctx->setgray(0);
    // A stroke lies half on each side of its path. With width 1, this black line covers 1.5 to 2.5
    // outside the box and the red one 0.5 to 1.5, so the two touch without overlapping and neither
    // covers the filled area.
    ctx->rectstroke(b.origin.x - 2, b.origin.y - 2, b.size.width + 4, b.size.height + 4);
    ctx->setrgbcolor(1, 0, 0);
    ctx->rectstroke(b.origin.x - 1, b.origin.y - 1, b.size.width + 2, b.size.height + 2);
    ctx->grestore();
    return true;
}

// ---- Window handling ----------------------------------------------------------------------------

void Animator::redrawAllDocs() {
    // Set before the redraw, because the hook runs drawBBox for the canvases being redrawn and
    // would otherwise paint the box again.
    aboutToClose_ = true;
    if (AppTamberDesign* app = AppTamberDesign::shared()) app->redrawWindows();
}

// Closing and miniaturizing are treated alike: the box disappears from the documents. The flag is
// cleared by orderFront or when the panel is deminiaturized.
void Animator::windowWillClose(kit::Window*) { redrawAllDocs(); }
void Animator::windowWillMiniaturize(kit::Window*) { redrawAllDocs(); }
void Animator::windowDidDeminiaturize(kit::Window*) { aboutToClose_ = false; }

}  // namespace pellum
