// TBDragButton: a button that takes drops of its registered types and hands each dropped
// value to its target: every dropped file by name, in order, else the first matching
// type's string or data.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPushButton>

namespace pellum {

class TBDragButton : public QPushButton {
public:
    // Receives a file name, a string or the bytes of the data.
    using DragAction = std::function<void(const std::string& value)>;

    explicit TBDragButton(const QString& title = {}, QWidget* parent = nullptr);

    // Pasteboard types (MIME types); the file-names type takes dropped files.
    void setAcceptableTypes(std::vector<std::string> types);
    const std::vector<std::string>& acceptableTypes() const { return types_; }
    void setDragAction(DragAction action) { dragAction_ = std::move(action); }
    // The first registered type that the types hold.
    std::optional<std::string> hasMyType(const std::vector<std::string>& types) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::vector<std::string> types_;
    DragAction dragAction_;
};

}  // namespace pellum
