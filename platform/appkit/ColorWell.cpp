/*
 * Draws a clickable colour swatch and ties it to one shared colour dialog, with helpers that
 * convert between Color and QColor. A click switches the well on or off. While it is active, a
 * colour picked in the dialog passes through colorChosen to takeColorFrom, which stores it and
 * calls the action. The panel holds one active well at a time, so activate releases the old one
 * before it takes over.
 */
#include "platform/appkit/ColorWell.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include "platform/foundation/UserDefaults.h"

namespace kit {

float whiteComponent(const Color* c) {
    if (!c) return 0;
    if (c->space() == Color::Space::CalibratedWhite) return c->component(0);
    float r = 0, g = 0, b = 0;
    c->getRGB(&r, &g, &b);
    // The weights add up to 1, so pure white gives 1; red 1, green 0.5 and blue 0 give 0.3 + 0.295
    // = 0.595.
    return 0.3f * r + 0.59f * g + 0.11f * b;
}

QColor toQColor(const Color* c) {
    if (!c) return QColor(Qt::black);
    float r = 0, g = 0, b = 0, a = 1;
    c->getRGB(&r, &g, &b, &a);
    return QColor::fromRgbF(r, g, b, a);
}

Ref<Color> fromQColor(const QColor& q) {
    // Equal 8-bit channels make a grey: 128, 128, 128 becomes white 128/255, about 0.5.
    if (q.red() == q.green() && q.green() == q.blue())
        return Color::colorWithCalibratedWhite(q.redF(), q.alphaF());
    return Color::colorWithCalibratedRGB(q.redF(), q.greenF(), q.blueF(), q.alphaF());
}

ColorWell::ColorWell(QWidget* parent) : QWidget(parent), color_(Color::black()) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(28, 20);
}

ColorWell::~ColorWell() {
    // An active well lets go of the panel here, so that no later colour is sent to it.
    if (active_) ColorPanel::shared().setActiveWell(nullptr);
}

void ColorWell::setColor(const Color* c) {
    color_ = c ? c->copy() : Color::black();
    update();
}

void ColorWell::takeColorFrom(const Color* c) {
    setColor(c);
    if (action_) action_(this);
}

void ColorWell::activate() {
    ColorPanel& panel = ColorPanel::shared();
    if (ColorWell* old = panel.activeWell(); old && old != this) old->deactivate();
    active_ = true;
    panel.setActiveWell(this);
    panel.dialog()->setCurrentColor(toQColor(color_.get()));
    panel.orderFront();
    update();
}

void ColorWell::deactivate() {
    if (!active_) return;
    active_ = false;
    if (ColorPanel::shared().activeWell() == this) ColorPanel::shared().setActiveWell(nullptr);
    update();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, palette().button());
    p.setPen(active_ ? palette().highlight().color() : palette().mid().color());
    p.drawRect(r);
    // At the size hint of 40 by 24 this is 32 by 16, and the grey quarter covers its top left 16
    // by 8.
    QRect swatch = r.adjusted(4, 4, -3, -3);
    // A checker under translucent colours.
    p.fillRect(swatch, Qt::white);
    p.fillRect(swatch.adjusted(0, 0, -swatch.width() / 2, -swatch.height() / 2), Qt::lightGray);
    p.fillRect(swatch, toQColor(color_.get()));
    p.setPen(Qt::black);
    p.drawRect(swatch);
}

void ColorWell::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    if (active_)
        deactivate();
    else
        activate();
}

ColorPanel& ColorPanel::shared() {
    static ColorPanel panel;
    return panel;
}

QColorDialog* ColorPanel::dialog() {
    if (!dialog_) {
        dialog_ = new QColorDialog;
        dialog_->setObjectName("ColorPanel");
        dialog_->setOption(QColorDialog::NoButtons, true);
        dialog_->setOption(QColorDialog::DontUseNativeDialog, true);
        dialog_->setModal(false);
        QObject::connect(dialog_, &QColorDialog::currentColorChanged,
                         [this](const QColor& q) { colorChosen(fromQColor(q).get()); });
    }
    // Read again on each call, so a changed default shows the next time the panel is brought up.
    bool alpha = UserDefaults::standardUserDefaults().boolForKey("AllowAlpha");
    dialog_->setOption(QColorDialog::ShowAlphaChannel, alpha);
    return dialog_;
}

void ColorPanel::orderFront() {
    QColorDialog* d = dialog();
    d->show();
    d->raise();
}

void ColorPanel::setActiveWell(ColorWell* well) { well_ = well; }

void ColorPanel::colorChosen(const Color* c) {
    if (!well_ || !c) return;
    // A colour equal to the well's is dropped, so an echo of it from the dialog sends no action.
    if (toQColor(well_->color()) == toQColor(c)) return;
    well_->takeColorFrom(c);
}

}  // namespace kit
