// ColorWell: a small swatch that shows a colour and, once clicked, is connected to the
// shared colour panel: the panel's colour goes to the active well, which sends its
// action. ColorPanel: the one non-modal colour chooser (opacity shown when the default
// "AllowAlpha" is on).
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/graphics/Color.h"

class QColorDialog;

namespace kit {

class ColorWell : public QWidget {
public:
    explicit ColorWell(QWidget* parent = nullptr);
    ~ColorWell() override;

    Color* color() const { return color_.get(); }
    // Shows the colour; no action is sent.
    void setColor(const Color* c);
    // Sets the colour as the user would: the action is sent.
    void takeColorFrom(const Color* c);
    void setAction(std::function<void(ColorWell*)> action) { action_ = std::move(action); }

    bool isActive() const { return active_; }
    // Connects the well to the colour panel and shows the panel.
    void activate();
    void deactivate();

    QSize sizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    Ref<Color> color_;
    std::function<void(ColorWell*)> action_;
    bool active_ = false;
};

class ColorPanel {
public:
    static ColorPanel& shared();
    // The dialog, made (hidden) on first use.
    QColorDialog* dialog();
    void orderFront();
    ColorWell* activeWell() const { return well_; }
    void setActiveWell(ColorWell* well);
    // The colour chosen in the panel goes to the active well.
    void colorChosen(const Color* c);

private:
    QPointer<QColorDialog> dialog_;
    QPointer<ColorWell> well_;
};

// The white level of a colour in the calibrated white space.
float whiteComponent(const Color* c);
QColor toQColor(const Color* c);
Ref<Color> fromQColor(const QColor& q);

}  // namespace kit
