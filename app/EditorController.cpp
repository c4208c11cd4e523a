#include "app/EditorController.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/appkit/Application.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(EditorController, kit::Object, 0)

EditorController::~EditorController() {
    if (contents_) contents_->setParent(nullptr);
}

void EditorController::ok(kit::Object*) { kit::Application::shared().stopModal(); }

void EditorController::revert(kit::Object*) { kit::Application::shared().abortModal(); }

void EditorController::makeWindow(const std::string& title, QWidget* inner, bool withButtons) {
    contents_ = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(contents_.get());
    column->addWidget(inner);
    if (withButtons) {
        okRevertMatrix_ = new QWidget;
        auto* row = new QHBoxLayout(okRevertMatrix_);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch();
        revertButton_ = new QPushButton(QString::fromStdString(kit::localized("tamberLib", "Cancel")));
        okButton_ = new QPushButton(QString::fromStdString(kit::localized("tamberLib", "OK")));
        okButton_->setDefault(true);
        row->addWidget(revertButton_);
        row->addWidget(okButton_);
        column->addWidget(okRevertMatrix_);
        QObject::connect(okButton_, &QPushButton::clicked, [this] { ok(); });
        QObject::connect(revertButton_, &QPushButton::clicked, [this] { revert(); });
    }
    const QSize size = contents_->sizeHint().expandedTo({260, 0});
    window_ = kit::make<kit::Panel>(kit::Rect(300, 400, float(size.width()), float(size.height())), title);
    contents_->setParent(window_->widget());
    contents_->resize(size);
    contents_->show();
}

}  // namespace pellum
