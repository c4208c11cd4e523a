// FXManager: the effects panel, a grid of the effect files of the personal, group and
// shipped folders, each cell a thumbnail with its title. Cells drag out as file names;
// effect files and image files of one path graphic dropped on it are copied into the
// personal folder and join the end of the list.
#pragma once

#include <QPixmap>
#include <optional>
#include <string>
#include <vector>

#include "panels/DragMatrix.h"
#include "platform/appkit/Panel.h"
#include "platform/appkit/Window.h"

class QFontMetrics;
class QScrollArea;

namespace pellum {

class FXMatrix;

class FXManager : public kit::Object, public DragMatrixOwner, public kit::WindowDelegate {
    KIT_CLASS(FXManager)
public:
    static constexpr int cellWidth = 80, imageHeight = 50, cellHeight = 66, columns = 3;

    FXManager();
    ~FXManager() override;
    static FXManager* fxManager();

    // Loads the panel on the first call, then brings it front.
    void loadFXPanel();
    kit::Panel* panel() const { return panel_.get(); }
    FXMatrix* matrix() const { return matrix_; }
    const std::vector<std::string>& fxArray() const { return fxArray_; }

    static std::string personalSaveDirectory();
    void loadFXFileFromDirectory(const std::string& folder);
    void buildListOfFXs();
    void reallyLoadMatrix();
    void fillCellWithPathAt(NiftyMatrix::Cell& cell, const std::string* path, int index) const;
    // A title cut one character at a time (never below 10) until it fits the cell.
    static std::string fitTitle(const std::string& title, int cellWidth, const QFontMetrics& metrics);
    // The effect's graphic drawn into 80 x 50 points; "effects.tiff" when the file is unreadable.
    static QPixmap imageForPath(const std::string& path);
    std::optional<std::string> pathForTag(int tag) const;
    void updateForFile(const std::string& path);

    static std::string uniquePersonalFXPath(const std::string& baseName);
    static std::optional<std::string> copyTheFXFile(const std::string& path);
    bool copyFXFile(const std::string& path);

    std::string pasteboardType() const override;
    bool fillPasteboardForCell(kit::Pasteboard& pasteboard, const NiftyMatrix::Cell& cell) override;
    std::optional<kit::Size> windowWillResizeToSize(kit::Window* window, kit::Size size) override;
    void windowDidResize(kit::Window* window) override;
    void windowDidMove(kit::Window* window) override;

private:
    kit::Ref<kit::Panel> panel_;
    QWidget* container_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    FXMatrix* matrix_ = nullptr;
    std::vector<std::string> fxArray_;
    void fillCell(int index);
};

}  // namespace pellum
