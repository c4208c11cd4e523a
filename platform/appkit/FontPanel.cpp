/*
 * Shows Qt's font dialog as one shared panel and passes its choices on to the responders. A change
 * in the dialog runs chooseFont, which stores the face in the font manager and then sends the
 * action; in the other direction, orderFront and setPanelFont show the manager's font in the
 * dialog. The dialog is made at the first orderFront, so the other methods have to cope with its
 * absence.
 */
#include "platform/appkit/FontPanel.h"

#include <QFontDatabase>
#include <QCoreApplication>
#include <QFontDialog>

#include "platform/appkit/Application.h"
#include "platform/appkit/FontManager.h"

namespace kit {

FontPanel& FontPanel::sharedFontPanel() {
    static FontPanel panel;
    return panel;
}

FontPanel::FontPanel() = default;
FontPanel::~FontPanel() = default;

void FontPanel::setFloatingPanel(bool flag) {
    floating_ = flag;
    if (dialog_) dialog_->setWindowFlag(Qt::WindowStaysOnTopHint, flag);
}

void FontPanel::orderFront() {
    if (!dialog_) {
        dialog_ = std::make_unique<QFontDialog>();
        // The dialog goes with the Qt application, not after it.
        qAddPostRoutine([] { sharedFontPanel().dialog_.reset(); });
        dialog_->setOption(QFontDialog::NoButtons, true);
        dialog_->setOption(QFontDialog::ScalableFonts, true);
        dialog_->setWindowTitle(QStringLiteral("Font"));
        QObject::connect(dialog_.get(), &QFontDialog::currentFontChanged, [this](const QFont& f) {
            // A font sized in pixels reports a point size of -1; 12 is passed for it instead.
            chooseFont(f.family().toStdString(), f.styleName().toStdString(),
                       float(f.pointSizeF() > 0 ? f.pointSizeF() : 12));
        });
    }
    setPanelFont(FontManager::sharedFontManager().selectedFont().get());
    // Qt hides a window whose flags change, so this comes before show().
    if (floating_) dialog_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog_->show();
    dialog_->raise();
}

void FontPanel::orderOut() {
    if (dialog_) dialog_->hide();
}

void FontPanel::releaseDialog() { dialog_.reset(); }

bool FontPanel::isVisible() const { return dialog_ && dialog_->isVisible(); }

void FontPanel::setPanelFont(const Font* font) {
    if (!dialog_ || !font) return;
    std::string family;
    bool bold = false, italic = false;
    FontManager::familyAndTraits(font->name(), &family, &bold, &italic);
    QFont q(QString::fromStdString(family));
    q.setBold(bold);
    q.setItalic(italic);
    q.setPointSizeF(font->pointSize());
    // Without the blocker, setCurrentFont would emit currentFontChanged, and the font being shown
    // would go through chooseFont as if the user had picked it.
    QSignalBlocker block(dialog_.get());
    dialog_->setCurrentFont(q);
}

void FontPanel::chooseFont(const std::string& family, const std::string& style, float size) {
    std::string name = FontManager::postScriptNameForFamilyStyle(family, style);
    // The face is stored first, so that a responder converting its font during the action finds
    // it.
    FontManager::sharedFontManager().chooseFace(name, size);
    Application::shared().sendAction("changeFont:", nullptr, nullptr);
}

}  // namespace kit
