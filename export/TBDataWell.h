// TBDataWell: a small bezelled control showing the icon of a data format. Pressing the
// mouse in it writes the content in that format to a temporary file and drags the file
// (as a file URL) to another program or a folder. It is also a drop target for files whose
// extension it accepts, which it hands to its master.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

namespace kit {
class Pasteboard;
}

namespace pellum {

// What a well hands dropped files to.
class DataWellMaster {
public:
    virtual ~DataWellMaster() = default;
    // Answers whether the file was taken.
    virtual bool loadTheFile(const std::string& path) = 0;
};

class TBDataWell : public QWidget {
public:
    // initFrame:forOwner:
    explicit TBDataWell(QWidget* parent = nullptr, DataWellMaster* master = nullptr);
    ~TBDataWell() override;

    // ---- Hooks for subclasses -----------------------------------------------------------
    // Writes the current type's data for a drag; false drags nothing.
    virtual bool copyDataTo(kit::Pasteboard& pasteboard);
    virtual bool acceptsExtension(const std::string& extension) const;
    virtual void getIcons() {}
    virtual bool loadTheFile(const std::string& path);
    virtual Qt::DropActions dragOperationAllowed() const { return Qt::CopyAction; }
    // The icon at the current type; null when the well is empty.
    virtual QPixmap currentImage();
    // Copy inside the application and out of it.
    virtual Qt::DropActions draggingSourceOperationMaskForLocal(bool local) const;

    int dataType() const { return dataMode_; }
    // Out-of-range types are logged and refused.
    void switchToDataType(int type);
    void advanceState();
    void clear();
    int typeCount() const { return int(imageList_.size()); }

    // The first of NAME_1.EXT, NAME_2.EXT, ... under which nothing exists; kept as
    // tempFileName().
    virtual std::string nextUniqueNameUsing(const std::string& path);
    const std::string& tempFileName() const { return tempName_; }
    std::string getPSTempFileName();
    std::string getEPSTempFileName();

    bool isDragging() const { return isDragging_; }
    // The drag out of the well, as a press at its centre starts it.
    void mouseDown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    DataWellMaster* master_ = nullptr;
    int dataMode_ = -1;
    std::vector<QPixmap> imageList_;
    Qt::DropActions dragStatus_ = Qt::IgnoreAction;
    bool isDragging_ = false;
    std::string tempName_;
};

}  // namespace pellum
