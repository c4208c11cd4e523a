/*
 * Fills a row of tool buttons inside a container widget and turns the chosen button's image name
 * into a graphic class. A click runs the matrix's action, which calls setCurrentGraphic; that
 * looks the class up, stores it and hands it to the handler. loadNib places the built-in buttons
 * before it asks the shared ToolManager for the plug-in ones, so the built-in columns stay fixed.
 */
#include "panels/ToolBar.h"

#include <QWidget>

#include "app/DataWellProvider.h"
#include "model/Graphic.h"
#include "panels/ToolManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Resources.h"

#include <map>

namespace pellum {

KIT_DEFINE_CLASS(ToolBar, kit::Object, 0)

const std::vector<ToolBar::Tool>& ToolBar::builtInTools() {
    // The order gives the columns and the tag is a separate key: Star has tag 7 but sits in column
    // 6. "pointer" must stay first because the fallback selects cell (0,0), and editParaText and
    // editMetaText look up tags 10 and 11.
    static const std::vector<Tool> tools = {
        // The shapes make their effect classes; with Command held, their plain twins.
        {"pointer", 0},   {"MRectangle", 1}, {"MCircle", 2},      {"MRoundBox", 3},
        {"MScribble", 5}, {"Arc", 6},       {"Star", 7},         {"TextGraphic", 10}, {"VXGraphic", 11},
        {"MBezier", 12},  {"MPolyBez", 13}, {"MPolyLine", 14},
        {"MLine", 15},    {"MCurve", 16},   {"MStraightLine", 17}, {"PaintBrush", 18},
    };
    return tools;
}

ExportWell* ToolBar::dataWell() const {
    DataWellProvider* wells = DataWellProvider::shared();
    return wells && toolsContainer_ ? wells->exportWellInWindowOf(toolsContainer_) : nullptr;
}

QPixmap ToolBar::toolImage(const std::string& name) {
    QPixmap pix;
    pix.load(QString::fromStdString(kit::resourcePath("images/tools/" + name + ".png")));
    return pix;
}

const kit::Class* ToolBar::classForImageName(const std::string& name) {
    if (name.empty() || name == "pointer") return nullptr;
    const kit::Class* cls = kit::Class::named(name);
    if (!cls || !cls->isSubclassOf(Graphic::classObject()) || !cls->canCreate()) return nullptr;
    return cls;
}

std::string ToolBar::toolTitle(const std::string& name) {
    if (name == "pointer") return kit::localized("Pellum", "Select");
    static std::map<std::string, std::string> titles;
    auto it = titles.find(name);
    if (it != titles.end()) return it->second;
    std::string title = name;
    if (const kit::Class* cls = classForImageName(name)) {
        // Only an instance can tell its title, so a graphic is made just to be asked; the map then
        // keeps the answer for later calls.
        kit::Ref<kit::Object> made = cls->create();
        if (auto* g = kit::cast<Graphic>(made)) title = g->title();
    }
    // A graphic whose title is its own text has none yet.
    if (title.empty()) title = kit::localized("tamberLib", name);
    return titles.emplace(name, title).first->second;
}

ToolBar::ToolBar() : tools_(std::make_unique<ToolMatrix>()) { loadNib(); }

// Deleting the container also deletes the matrix widget inside it. This runs before tools_ is
// destroyed, and the matrix's QPointer is null by then, so the widget is not deleted twice.
ToolBar::~ToolBar() {
    // A strip the document did not take goes with its container.
    if (toolsContainer_ && !toolsContainer_->parent()) delete toolsContainer_.data();
}

void ToolBar::loadNib() {
    auto* container = new QWidget;
    toolsContainer_ = container;
    const auto& builtIn = builtInTools();
    tools_->renewRowsCols(1, static_cast<int>(builtIn.size()));
    for (std::size_t i = 0; i < builtIn.size(); ++i)
        tools_->setCell(0, static_cast<int>(i), builtIn[i].imageName, toolImage(builtIn[i].imageName), builtIn[i].tag);
    tools_->sizeToCells();
    tools_->widget()->setParent(container);
    tools_->widget()->move(2, 2);
    container->resize(tools_->widget()->width() + 4, 2 * ToolMatrix::cellSize + 5);
    tools_->selectCellAtRowCol(0, 0);
    tools_->setAction([this] { setCurrentGraphic(tools_.get()); });
    ToolManager::sharedInstance().addToolsToToolbar(tools_.get());
    if (container->width() < tools_->widget()->width() + 4)
        container->resize(tools_->widget()->width() + 4, container->height());
}

float ToolBar::height() {
    static float cached = 0;
    if (cached == 0) {
        // The temporary strip has no parent, so its container goes with it. Two rows of 28 plus 5
        // make the container 61 high, and the cached height is 60.
        ToolBar strip;
        cached = static_cast<float>(strip.toolsContainer()->height()) - 1.0f;
    }
    return cached;
}

void ToolBar::setCurrentGraphic(ToolMatrix* sender) {
    ToolMatrix* m = sender ? sender : tools_.get();
    const kit::Class* cls = sender ? classForImageName(m->selectedImageName()) : nullptr;
    // A null sender, the pointer and a name without a creatable graphic class all end here.
    // Selecting a cell does not run the action, so this does not recurse.
    if (!cls) m->selectCellAtRowCol(0, 0);
    current_ = cls;
    if (handler_) handler_(cls);
}

void ToolBar::editParaText() {
    tools_->selectCellWithTag(10);
    setCurrentGraphic(tools_.get());
}

void ToolBar::editMetaText() {
    tools_->selectCellWithTag(11);
    setCurrentGraphic(tools_.get());
}

void ToolBar::select() { setCurrentGraphic(nullptr); }

}  // namespace pellum
