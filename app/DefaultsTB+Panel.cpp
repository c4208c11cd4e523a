// The preferences panel: a column of page buttons beside the page shown. Pages are made
// on first use and kept; each control writes its key as it changes.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/AppVellix.h"
#include "app/DefaultsPL.h"
#include "model/DefaultsAccess.h"
#include "model/Graphic.h"
#include "panels/SliderDualActing.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/ColorWell.h"
#include "platform/appkit/FontPanel.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/Panel.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

// The English text serves as the key of the lookup, so changing a title here also changes which
// entry of the table is looked up.
QString text(const char* table, const char* key) { return QString::fromStdString(kit::localized(table, key)); }

// The position of a title is the number of the page its button opens, so reordering the titles
// alone would put them on the wrong pages.
const char* const pageTitles[DefaultsTB::PageCount] = {"Launch", "Document", "Objects", "Tools",
                                                       "Printing", "Anti-Alias", "Colors", "Bitmaps"};

// A number as the field shows it: whole numbers without a point.
QString numberText(double v, bool integer) {
    // Whole numbers are rounded, so 2.6 shows as 3. Others get six significant digits, which hides
    // the noise of a float: 0.1f shows as 0.1. From a million up the text turns to exponent form,
    // so 1234567 shows as 1.23457e+06.
    if (integer) return QString::number(static_cast<long long>(std::lround(v)));
    return QString::number(v, 'g', 6);
}

// Rows of a page: a label and its control, or a control across both columns.
void addRow(QGridLayout* form, QWidget* w) { form->addWidget(w, form->rowCount(), 0, 1, 2); }
void addRow(QGridLayout* form, const QString& label, QWidget* w) {
    // Read once, before anything is added: the label makes the grid grow, and a second reading
    // would put the control one row below its label.
    int row = form->rowCount();
    form->addWidget(new QLabel(label), row, 0);
    form->addWidget(w, row, 1);
}

}  // namespace

DefaultsTB::DefaultsTB() = default;
DefaultsTB::~DefaultsTB() = default;

// Answers a reference to the one stored function, so assigning to it replaces the chooser for
// every folder button; the buttons fetch it at each click. A replacement must answer an empty
// string for a cancelled choice, since the caller then leaves the key alone.
std::function<std::string(const std::string&, const std::string&)>& DefaultsTB::folderChooser() {
    static std::function<std::string(const std::string&, const std::string&)> chooser =
        [](const std::string& title, const std::string& start) {
            kit::Ref<kit::OpenPanel> panel = kit::OpenPanel::openPanel();
            panel->setTitle(title);
            panel->setCanChooseDirectories(true);  // with no file types: folders only
            panel->setAllowsMultipleSelection(false);
            if (panel->runModalForDirectoryFileTypes(start, {}) != kit::PanelOKButton) return std::string();
            return panel->filename();
        };
    return chooser;
}

// ---- The panel -------------------------------------------------------------------------------

void DefaultsTB::showPanel(kit::Object* sender) {
    (void)sender;
    // The panel is built at the first request and reused afterwards, with its pages and the page
    // last shown.
    if (!preferencePanel_) loadNib();
    preferencePanel_->makeKeyAndOrderFront();
}

// The stored number is passed on unchecked; loadNib brings it into range.
int DefaultsTB::startNib() const { return TBGetDefaultIntValue("LastLoadedPreferences"); }

// Builds the button column, the box for the pages and the panel around them, then shows the
// starting page. The box and its layout must exist before that last step, because loadSwapNumber
// puts the page into them.
void DefaultsTB::loadNib() {
    if (preferencePanel_) return;
    contents_ = new QWidget;
    auto* row = new QHBoxLayout(contents_);
    auto* column = new QVBoxLayout;
    choiceMatrix_ = new QButtonGroup(contents_);
    choiceMatrix_->setExclusive(true);
    for (int n = 0; n < PageCount; ++n) {
        auto* b = new QPushButton(text("tamberLib", pageTitles[n]));
        b->setCheckable(true);
        b->setObjectName(QStringLiteral("choice%1").arg(n));
        // The button's id is the page number, so the click handler can pass it straight to
        // loadSwapView.
        choiceMatrix_->addButton(b, n);
        column->addWidget(b);
    }
    column->addStretch();
    row->addLayout(column);
    swapView_ = new QWidget;
    // The layout belongs to swapView_ through its parent argument. loadSwapNumber reaches it by
    // swapView_->layout(), which would be null without this line.
    new QVBoxLayout(swapView_);
    swapView_->setObjectName(QStringLiteral("swapView"));
    swapView_->setMinimumSize(420, 360);
    row->addWidget(swapView_, 1);
    QObject::connect(choiceMatrix_, &QButtonGroup::idClicked, [this](int id) { loadSwapView(id); });

    // Each side is raised to its minimum on its own: a hint of 500 by 450 gives 560 by 450.
    const QSize size = contents_->sizeHint().expandedTo({560, 400});
    preferencePanel_ = kit::make<kit::Panel>(kit::Rect(200, 300, float(size.width()), float(size.height())),
                                             kit::localized("tamberLib", "Preferences"));
    contents_->setParent(preferencePanel_->widget());
    contents_->resize(size);
    // A widget given a new parent is left hidden by Qt, so it has to be shown explicitly.
    contents_->show();
    // The name comes from the object's actual class, so a subclass keeps its panel's frame under
    // its own name.
    preferencePanel_->setFrameAutosaveName(isa()->name());

    int start = startNib();
    // A stored number outside the pages, such as -1, falls back to the first page instead of
    // indexing past the arrays.
    if (start < 0 || start >= PageCount) start = 0;
    // loadSwapNumber rather than loadSwapView, so merely opening the panel does not write
    // "LastLoadedPreferences".
    loadSwapNumber(start);
    // setChecked does not emit idClicked, so the button is marked without loading the page a
    // second time.
    if (QAbstractButton* b = choiceMatrix_->button(start)) b->setChecked(true);
}

// The page number is not stored; it is found by comparing the shown widget with the kept pages.
// Before the first page is shown the answer is -1.
int DefaultsTB::shownPage() const {
    if (!shown_) return -1;
    for (int n = 0; n < PageCount; ++n)
        if (pages_[n] == shown_) return n;
    return -1;
}

// The path of a click: it shows the page and remembers its number, which startNib reads when the
// panel is next built.
void DefaultsTB::loadSwapView(int row) {
    if (row < 0 || row >= PageCount) return;
    loadSwapNumber(row);
    TBWriteDefaultIntValue("LastLoadedPreferences", row);
}

// Swaps the page in the box. The new page is fetched first, so a bad number leaves the old page in
// place; then the old page finishes its editing and leaves the layout, and the new one enters.
void DefaultsTB::loadSwapNumber(int page) {
    QWidget* current = shown_;
    // This call also refreshes the controls, so choosing the page already shown still rereads its
    // keys although nothing is swapped.
    QWidget* view = contentViewForNumber(page);
    if (!view || view == current) return;
    if (current) {
        // Done while the page is still in place, so that no colour well of a hidden page stays
        // active.
        deactivateWellsInView(current);
        // A field being edited ends its editing (and writes its key) before its page goes.
        if (QWidget* f = current->window()->focusWidget(); f && current->isAncestorOf(f)) f->clearFocus();
    }
    // The page shown leaves the box and stays alive for later.
    if (current) {
        current->hide();
        // Removing a widget from a layout neither deletes it nor changes its parent, so the page
        // remains a child of swapView_ with its controls intact.
        swapView_->layout()->removeWidget(current);
    }
    swapView_->layout()->addWidget(view);
    view->show();
    shown_ = view;
}

// Building happens once, refreshing at every request, so a key changed elsewhere shows up the next
// time its page is chosen.
QWidget* DefaultsTB::contentViewForNumber(int page) {
    if (page < 0 || page >= PageCount) return nullptr;
    if (!haveLoaded_[page]) loadNibNumber(page);
    updatePage(page);
    return pages_[page];
}

void DefaultsTB::loadNibNumber(int page) {
    if (page < 0 || page >= PageCount || haveLoaded_[page]) return;
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("page%1").arg(page));
    auto* form = new QGridLayout(view);
    // A virtual call: a subclass adds its own rows to the same form here, before the stretch below
    // closes it.
    buildPage(page, form);
    // The row after the last one takes the spare height, which keeps the real rows together at the
    // top.
    form->setRowStretch(form->rowCount(), 1);
    pages_[page] = view;
    haveLoaded_[page] = true;
    // As a child of swapView_ the page is deleted with it, even when it is not in the layout.
    view->setParent(swapView_);
    // Hidden explicitly, since otherwise the page could appear along with its parent before it is
    // chosen.
    view->hide();
}

void DefaultsTB::updatePage(int page) {
    if (page < 0 || page >= PageCount) return;
    // Updaters run in the order their rows were added, each copying one key into its control.
    for (auto& u : updaters_[page]) u();
}

void DefaultsTB::deactivateWellsInView(QWidget* view) {
    if (!view) return;
    // ColorWell has no meta-object of its own: found among the widgets by its C++ type.
    for (QWidget* w : view->findChildren<QWidget*>())
        if (auto* well = dynamic_cast<kit::ColorWell*>(w)) well->deactivate();
}

// An unknown name answers null, so callers test the result before using it.
QWidget* DefaultsTB::control(const std::string& outlet) const {
    auto it = outlets_.find(outlet);
    return it == outlets_.end() ? nullptr : it->second.data();
}

void DefaultsTB::setOutlet(const char* outlet, QWidget* w) {
    w->setObjectName(QString::fromLatin1(outlet));
    // Names are shared by all pages: registering a name again makes it stand for the newer widget.
    outlets_[outlet] = w;
}

void DefaultsTB::addUpdater(int page, std::function<void()> updater) { updaters_[page].push_back(std::move(updater)); }

// ---- Rows --------------------------------------------------------------------------------------

QCheckBox* DefaultsTB::addSwitch(int page, QGridLayout* form, const char* outlet, const char* title, const char* key,
                                 bool negated, std::function<void(bool)> effect) {
    auto* box = new QCheckBox(text("tamberLib", title));
    setOutlet(outlet, box);
    addRow(form, box);
    // The lambdas outlive this call, so they hold their own copy of the key rather than the
    // caller's pointer.
    std::string k = key;
    addUpdater(page, [box, k, negated] {
        // Without the blocker, filling the box would emit toggled, and the handler below would
        // write the key back and run the effect on a mere refresh.
        QSignalBlocker block(box);
        // Comparing with negated flips the value only for negated switches: a stored true shows
        // unticked when negated is true and ticked when it is false.
        box->setChecked(TBGetDefaultBoolValue(k) != negated);
    });
    QObject::connect(box, &QCheckBox::toggled, [k, negated, effect](bool on) {
        // The same flip in the other direction: ticking "Activate at launch" gives true != true,
        // so false is written to "DontActivate".
        TBWriteDefaultBoolValue(k, on != negated);
        // The effect gets the state of the box, before any negation, and runs after the key is
        // written.
        if (effect) effect(on);
    });
    return box;
}

QLineEdit* DefaultsTB::addNumberField(int page, QGridLayout* form, const char* outlet, const char* title,
                                      const char* key, bool integer, std::function<double(double)> fix,
                                      bool ignoreEmpty, std::function<void(double)> effect) {
    auto* field = new QLineEdit;
    field->setMaximumWidth(90);
    setOutlet(outlet, field);
    addRow(form, text("tamberLib", title), field);
    std::string k = key;
    addUpdater(page, [field, k, integer] {
        QSignalBlocker block(field);
        field->setText(numberText(integer ? TBGetDefaultIntValue(k) : TBGetDefaultFloatValue(k), integer));
    });
    // Emitted on Return and when the field loses the focus; loadSwapNumber relies on the second
    // when it clears the focus of a page about to go. The text is parsed, bounded, cut to a whole
    // number if need be, corrected by fix, shown again and only then stored.
    QObject::connect(field, &QLineEdit::editingFinished, [field, k, integer, fix, ignoreEmpty, effect] {
        QString t = field->text().trimmed();
        // The key keeps its value, and the field stays blank until the page is refreshed.
        if (t.isEmpty() && ignoreEmpty) return;
        bool ok = false;
        double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v)) v = 0;
        // Bounded as the readers bound it.
        v = std::clamp(v, -1e7, 1e7);
        // Cut towards zero and before fix, so fix sees the whole number: 0.5 undo levels become 0,
        // which fix raises to 1.
        if (integer) v = std::trunc(v);
        if (fix) v = fix(v);
        QSignalBlocker block(field);
        // The corrected number replaces what was typed, so the user sees what is stored.
        field->setText(numberText(v, integer));
        if (integer) TBWriteDefaultIntValue(k, int(v));
        else TBWriteDefaultFloatValue(k, float(v));
        if (effect) effect(v);
    });
    return field;
}

QLineEdit* DefaultsTB::addTextField(int page, QGridLayout* form, const char* outlet, const char* title,
                                    const char* key, const char* chooserTitle,
                                    std::function<std::string()> chooserStart) {
    auto* field = new QLineEdit;
    setOutlet(outlet, field);
    std::string k = key;
    addUpdater(page, [field, k] {
        QSignalBlocker block(field);
        field->setText(QString::fromStdString(TBGetDefaultStringValue(k)));
    });
    // The text is stored as typed, without trimming or a check that the folder exists.
    QObject::connect(field, &QLineEdit::editingFinished,
                     [field, k] { TBWriteDefaultStringValue(k, field->text().toStdString()); });
    if (!chooserTitle) {
        addRow(form, text("tamberLib", title), field);
        return field;
    }
    // The field and its button share one cell of the form. The outlet name stays with the field,
    // and the button's object name adds "Chooser", as in "saveDocsFieldChooser".
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    auto* choose = new QPushButton(text("tamberLib", "Set..."));
    choose->setObjectName(QString::fromLatin1(outlet) + QStringLiteral("Chooser"));
    row->addWidget(choose);
    addRow(form, text("tamberLib", title), box);
    std::string chooser = chooserTitle;
    QObject::connect(choose, &QPushButton::clicked, [field, k, chooser, chooserStart] {
        std::string start = field->text().toStdString();
        // What the field shows is the first choice for the starting folder; chooserStart is asked
        // only when the field is empty.
        if (start.empty() && chooserStart) start = chooserStart();
        std::string chosen = folderChooser()(chooser, start);
        if (chosen.empty()) return;
        field->setText(QString::fromStdString(chosen));
        // Setting the text from code does not emit editingFinished, so the key has to be written
        // here as well.
        TBWriteDefaultStringValue(k, chosen);
    });
    return field;
}

kit::ColorWell* DefaultsTB::addColorWell(int page, QGridLayout* form, const char* outlet, const char* title,
                                         const char* key, std::function<void(const kit::Color*)> effect) {
    auto* well = new kit::ColorWell;
    setOutlet(outlet, well);
    addRow(form, text("tamberLib", title), well);
    std::string k = key;
    addUpdater(page, [well, k] { well->setColor(TBGetDefaultColorValue(k).get()); });
    // The key is written before the effect runs, so an effect that reads the default finds the new
    // colour.
    well->setAction([k, effect](kit::ColorWell* w) {
        TBWriteDefaultColorValue(k, w->color());
        if (effect) effect(w->color());
    });
    return well;
}

QButtonGroup* DefaultsTB::addMatrix(int page, QGridLayout* form, const char* outlet, const char* title,
                                    const char* key, const std::vector<std::pair<int, const char*>>& cells,
                                    bool asFlag, std::function<void(int)> effect, bool shown) {
    auto* box = new QWidget;
    setOutlet(outlet, box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // A button group is exclusive by default, so checking one button clears the others; being a
    // child of box, it is deleted with the row.
    auto* group = new QButtonGroup(box);
    for (const auto& [tag, name] : cells) {
        auto* b = new QRadioButton(text("tamberLib", name));
        // Each button can be found by outlet and tag, for example "compMatrix_5".
        b->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(outlet)).arg(tag));
        group->addButton(b, tag);
        row->addWidget(b);
    }
    row->addStretch();
    addRow(form, text("tamberLib", title), box);
    std::string k = key;
    // Without an updater the row never reads its key: no button is checked until the user picks
    // one, and the pick is then written as usual.
    if (shown)
        addUpdater(page, [group, k, asFlag, effect] {
            // A flag has just the tags 1 and 0; otherwise the stored number is itself the tag.
            int tag = asFlag ? (TBGetDefaultBoolValue(k) ? 1 : 0) : TBGetDefaultIntValue(k);
            QSignalBlocker block(group);
            if (QAbstractButton* b = group->button(tag)) b->setChecked(true);
            // Unlike the effect of a switch or a number field, this one also runs at each refresh,
            // so it must be harmless to repeat. It suits effects that enable or disable a
            // dependent control.
            if (effect) effect(tag);
        });
    QObject::connect(group, &QButtonGroup::idClicked, [k, asFlag, effect](int tag) {
        // For a flag, tag 1 writes true and any other tag false.
        if (asFlag) TBWriteDefaultBoolValue(k, tag == 1);
        else TBWriteDefaultIntValue(k, tag);
        if (effect) effect(tag);
    });
    return group;
}

SliderDualActing* DefaultsTB::addSlider(int page, QGridLayout* form, const char* outlet, const char* title,
                                        const char* key, float scale, bool integer) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* slider = new SliderDualActing;
    // The outlet names the slider, not the box around it; the companion field gets the same name
    // with "Field" added.
    setOutlet(outlet, slider);
    auto* field = new QLineEdit;
    field->setMaximumWidth(60);
    field->setObjectName(QString::fromLatin1(outlet) + QStringLiteral("Field"));
    slider->setTextPal(field);
    slider->finalInit();
    row->addWidget(slider, 1);
    row->addWidget(field);
    addRow(form, text("tamberLib", title), box);
    std::string k = key;
    // The key is multiplied by scale on the way in and divided on the way out, so both lambdas
    // must use the same factor, which must not be zero. With a scale of 100, a stored 0.5 shows as
    // 50.
    addUpdater(page, [slider, k, scale] { slider->setFloatValue(TBGetDefaultFloatValue(k) * scale); });
    slider->setUpAction([k, scale, integer](SliderDualActing* s) {
        float v = s->floatValue() / scale;
        // Rounded after the division, so the whole number is in units of the key, not of the
        // slider.
        if (integer) TBWriteDefaultIntValue(k, int(std::lround(v)));
        else TBWriteDefaultFloatValue(k, v);
    });
    return slider;
}

// ---- The generic pages ---------------------------------------------------------------------

void DefaultsTB::buildPage(int page, QGridLayout* form) {
    switch (page) {
        case LaunchPage:
            addSwitch(page, form, "activateOnLaunchSwitch", "Activate at launch", "DontActivate", true);
            addSwitch(page, form, "colorPanelSwitch", "Open the colour panel", "StartWithColorPanel");
            addSwitch(page, form, "inspectorSwitch", "Open the inspector", "StartWithInspector");
            addSwitch(page, form, "newDocSwitch", "Open a new document", "StartWithDoc");
            addSwitch(page, form, "patternSwitch", "Open the pattern palette", "StartWithPatternPanel");
            break;
        case DocumentPage: {
            auto* units = new QComboBox;
            setOutlet("metricPopUp", units);
            // The order of the names fixes what is stored: the index of the item is the value of
            // "RulerUnits", 0 for inches up to 3 for picas.
            for (const char* u : {"Inches", "Centimeters", "Points", "Picas"}) units->addItem(text("tamberLib", u));
            addRow(form, text("tamberLib", "Ruler units"), units);
            // attachLists: the first unit until the defaults are shown.
            units->setCurrentIndex(0);
            addUpdater(page, [units] {
                QSignalBlocker block(units);
                int u = TBGetDefaultIntValue("RulerUnits");
                // A stored number outside 0 to 3 shows as inches; the key itself is left as it is
                // until the user chooses.
                units->setCurrentIndex(u >= 0 && u <= 3 ? u : 0);
            });
            // activated comes from the user's choice only, not from setCurrentIndex, so a refresh
            // does not notify the application.
            QObject::connect(units, qOverload<int>(&QComboBox::activated), [](int index) {
                int u = (index < 0 || index > 3) ? 0 : index;
                TBWriteDefaultIntValue("RulerUnits", u);
                if (AppVellix* app = AppVellix::shared()) app->updateUnits(u);
            });
            addSwitch(page, form, "startWithRulersSwitch", "New documents show rulers", "StartWithRulers");
            addSwitch(page, form, "showPageBorderSwitch", "Don't draw the page border", "DontDrawPageBorder");
            addColorWell(page, form, "borderColorWell", "Page border colour", "PageBorderColor");
            addTextField(page, form, "saveDocsField", "Default folder", "DefaultSavePath",
                         "Default Save Directory", [] { return AppTamberDesign::libraryDirectory(); });
            // At least one level is kept: 0, a negative number or unreadable text all become 1.
            addNumberField(page, form, "undoLevelsField", "Undo levels", "UndoLevels", true,
                           [](double v) { return v < 1 ? 1.0 : v; });
            addSwitch(page, form, "backUpSwitch", "Keep a backup file", "SaveBackUpFile");
            addSwitch(page, form, "xPlatformSwitch", "Cross-platform patterns", "CrossPlatformCompatibility");
            break;
        }
        case ObjectPage:
            // Sizes up to 4 become 5 and sizes above 999 become 999, so 3 is stored as 5 and 12
            // stays 12. An empty field changes nothing. The corrected size is also handed to
            // Graphic at once.
            addNumberField(page, form, "knobSizeField", "Knob size", "KnobSize", true,
                           [](double v) { return v <= 4 ? 5.0 : std::min(v, 999.0); }, true,
                           [](double v) { Graphic::setKnobWidth(int(v)); });
            addNumberField(page, form, "lineWidthField", "Line width", "LineWidth", false,
                           [](double v) { return v < 0 ? 0.0 : v; });
            addSwitch(page, form, "lockDrawsMinimumSwitch", "Locked graphics draw minimally", "LockDrawsMinimum");
            addSwitch(page, form, "showCenterMarksSwitch", "Draw centre marks", "DrawCenterMarks");
            addSwitch(page, form, "extraPreciseSwitch", "Extra precise", "Extra_Precise");
            // Not a negated switch: the box and the key agree, but updateUseCache asks the
            // opposite question, so the effect turns the value round.
            addSwitch(page, form, "dontUseCacheSwitch", "Don't cache graphics", "Dont_Cache_Graphics", false,
                      [](bool dontCache) {
                          if (AppVellix* app = AppVellix::shared()) app->updateUseCache(!dontCache);
                      });
            addColorWell(page, form, "selectionHandleWell", "Knob colour", "SelectionHandleColor",
                         [](const kit::Color* c) { Graphic::setHandleColor(c); });
            break;
        case ToolsPage: {
            addSwitch(page, form, "inspectorFollowsSwitch", "Inspector follows the document", "InspectorFollowsDoc");
            auto* follow = new QCheckBox(text("tamberLib", "Tools follow the document"));
            setOutlet("toolsFollowSwitch", follow);
            addRow(form, follow);
            break;
        }
        case PrintingPage: {
            // The handler that addSwitch connects is removed below, because it would store the
            // choice before the user has answered. The updater remains and keeps filling the box
            // from the key.
            QCheckBox* alpha = addSwitch(page, form, "allowAlphaSwitch", "Allow transparent colours", "AllowAlpha");
            // Turning transparency on asks first; the colour panel follows at once.
            QObject::disconnect(alpha, &QCheckBox::toggled, nullptr, nullptr);
            QObject::connect(alpha, &QCheckBox::toggled, [alpha](bool on) {
                if (on) {
                    // Only switching on asks; switching off goes straight to the writing below.
                    int answer = kit::runAlert(
                        kit::localized("tamberLib", "Transparent (Alpha) Colors"),
                        kit::localized("tamberLib",
                                       "Transparent Colors are NOT WYSIWYG, that is, you won't be able to print "
                                       "non-opaque colors, and you may become disappointed with the results. "
                                       "However, they are really cool on the screen!"),
                        kit::localized("tamberLib", "I understand"), kit::localized("tamberLib", "Cancel"));
                    if (answer != kit::AlertDefaultReturn) {
                        // Taking the tick back would emit toggled and enter this handler again;
                        // the blocker prevents that.
                        QSignalBlocker block(alpha);
                        alpha->setChecked(false);
                    }
                }
                // Read from the box again instead of using on, since a refusal has just cleared
                // it: after Cancel, on is still true but false is stored, and the colour panel
                // shows no alpha channel.
                bool state = alpha->isChecked();
                TBWriteDefaultBoolValue("AllowAlpha", state);
                kit::ColorPanel::shared().dialog()->setOption(QColorDialog::ShowAlphaChannel, state);
            });
            addSwitch(page, form, "printFileNameSwitch", "Print file name and date", "PrintFileNameAndDate");
            addSwitch(page, form, "printBackgroundSwitch", "Print the background image", "PrintBackground");
            addMatrix(page, form, "useScreenFontsMatrix", "Screen fonts", "UseScreenFonts",
                      {{1, "Use"}, {0, "Don't use"}}, true);
            break;
        }
        case Expert1Page:
            addSwitch(page, form, "startWithOverSampleSwitch", "New graphics anti-aliased", "UseAntialias");
            addSwitch(page, form, "exportOverSampleSwitch", "Anti-alias exports", "AntiAliasAlways");
            addSwitch(page, form, "textWithOverSampleSwitch", "New text anti-aliased", "TextUseAntialias");
            // Stored as a flag: "Enabled", tag 1, writes true and "Disabled" writes false.
            addMatrix(page, form, "disableAliasMatrix", "Anti-aliasing", "EnableAntialias",
                      {{1, "Enabled"}, {0, "Disabled"}}, true);
            break;
        default:
            break;
    }
}

}  // namespace pellum
