// The preferences object: registers the generic defaults and answers typed reads.
#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace kit {
class ColorWell;
class Panel;
}  // namespace kit

namespace pellum {

class SliderDualActing;

// The default library folder: $XDG_DATA_HOME/Pellum, or ~/.local/share/Pellum when
// XDG_DATA_HOME is unset or not absolute, each missing level made (mode 0777 less the
// umask). Empty when the home folder is "/" or a level cannot be made.
std::string defaultLibraryDirectory();

class DefaultsTB : public kit::Object {
    KIT_CLASS(DefaultsTB)
public:
    // Appends the generic keys and their registered values, in registration order.
    static void loadDictionary(kit::UserDefaults::Table& dictionary);

    // The one preferences object of the process (a DefaultsPL); the first call
    // registers the defaults (DefaultsPL::initialize).
    static DefaultsTB* sharedInstance();
    static DefaultsTB* new_() { return sharedInstance(); }

    // Near the end of start-up: asks for an untitled document when "StartWithDoc" is
    // set, no file request came in and a maker is given.
    void finalInit(const std::function<void()>& newUntitledDocument);
    // A file is being opened at start-up: no untitled document is needed.
    void dontNeedOne();
    static bool normalStart();

    bool boolDefaultFor(std::string_view key) const;
    int intDefaultFor(std::string_view key) const;
    float floatDefaultFor(std::string_view key) const;
    std::string stringDefaultFor(std::string_view key) const;
    kit::Ref<kit::Color> colorDefaultFor(std::string_view key) const;

    // ---- The preferences panel (DefaultsTB+Panel.cpp) ------------------------------------------
    // Eight pages chosen from a column of buttons; every control writes its key the
    // moment it changes, and a page shows the present defaults each time it is shown.
    enum Page { LaunchPage, DocumentPage, ObjectPage, ToolsPage, PrintingPage, Expert1Page, Expert2Page, Expert3Page };
    static constexpr int PageCount = 8;

    void showPanel(kit::Object* sender = nullptr);
    void runDefaultsPanelFor(kit::Object* sender) { showPanel(sender); }
    void loadNib();
    int startNib() const;
    // The chooser's choice: shows the page and keeps its number in "LastLoadedPreferences".
    void loadSwapView(int row);
    void loadSwapNumber(int page);
    // The page, made on first use, its controls set from the defaults; null out of range.
    QWidget* contentViewForNumber(int page);
    void loadNibNumber(int page);
    void updatePage(int page);
    void deactivateWellsInView(QWidget* view);
    kit::Panel* preferencePanel() const { return preferencePanel_.get(); }
    // The page shown now, -1 before the panel is loaded.
    int shownPage() const;
    // A control by its outlet name ("knobSizeField"); null when its page is not made.
    QWidget* control(const std::string& outlet) const;
    // The folder chooser of "DefaultSavePath" and "GroupArtDirectory" (the tests answer
    // it in place of the panel).
    static std::function<std::string(const std::string& title, const std::string& start)>& folderChooser();

protected:
    DefaultsTB();
    ~DefaultsTB() override;

    // Builds the rows of a page; the product adds its own after the generic ones.
    virtual void buildPage(int page, QGridLayout* form);

    // ---- Rows: a control bound to its key; its updater runs each time the page shows ----------
    QCheckBox* addSwitch(int page, QGridLayout* form, const char* outlet, const char* title, const char* key,
                         bool negated = false, std::function<void(bool)> effect = {});
    // A field of a number: fix turns what was typed into what is written (and shown).
    QLineEdit* addNumberField(int page, QGridLayout* form, const char* outlet, const char* title, const char* key,
                              bool integer, std::function<double(double)> fix = {}, bool ignoreEmpty = false,
                              std::function<void(double)> effect = {});
    QLineEdit* addTextField(int page, QGridLayout* form, const char* outlet, const char* title, const char* key,
                            const char* chooserTitle = nullptr, std::function<std::string()> chooserStart = {});
    kit::ColorWell* addColorWell(int page, QGridLayout* form, const char* outlet, const char* title, const char* key,
                                 std::function<void(const kit::Color*)> effect = {});
    // A matrix of exclusive choices, ids the tags; asFlag writes (tag = 1) as a boolean.
    QButtonGroup* addMatrix(int page, QGridLayout* form, const char* outlet, const char* title, const char* key,
                            const std::vector<std::pair<int, const char*>>& cells, bool asFlag,
                            std::function<void(int)> effect = {}, bool shown = true);
    // A slider with its field; the key holds the value divided by scale.
    SliderDualActing* addSlider(int page, QGridLayout* form, const char* outlet, const char* title, const char* key,
                                float scale, bool integer);
    void addUpdater(int page, std::function<void()> updater);
    void setOutlet(const char* outlet, QWidget* w);

private:
    kit::Ref<kit::Panel> preferencePanel_;
    QWidget* swapView_ = nullptr;
    QWidget* shown_ = nullptr;
    QButtonGroup* choiceMatrix_ = nullptr;
    bool haveLoaded_[10] = {};
    QWidget* pages_[PageCount] = {};
    std::vector<std::function<void()>> updaters_[PageCount];
    std::map<std::string, QPointer<QWidget>> outlets_;
    QWidget* contents_ = nullptr;
};

}  // namespace pellum
