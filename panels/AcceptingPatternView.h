// AcceptingPatternView: a drop area that writes a dropped pattern's name into a text
// field and has the field tell its action.
#pragma once

#include <QWidget>

class QLineEdit;
class QMimeData;

namespace pellum {

class AcceptingPatternView : public QWidget {
public:
    explicit AcceptingPatternView(QWidget* parent = nullptr);
    void setTextField(QLineEdit* field) { textField_ = field; }
    bool performDrop(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QLineEdit* textField_ = nullptr;
};

}  // namespace pellum
