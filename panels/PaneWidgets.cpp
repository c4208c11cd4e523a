/*
 * Turns text keys and integer codes into labelled Qt controls and paints the small pictures for
 * matrix cells. The make functions append their widget or row to the layout they are given and
 * return the object a pane needs for reading and connecting it. makeMatrix uses the codes as
 * button ids, so selectedTag hands back the very code a cell was made for. The draw functions
 * share the CellPicture signature and can be passed to makeMatrix, which calls them once per cell
 * while it is being built.
 */
#include "panels/PaneWidgets.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include "app/AppTamberDesign.h"
#include "platform/foundation/Localized.h"

namespace pellum {

QString paneText(const char* key) { return QString::fromStdString(kit::localized("Pellum", key)); }

namespace {
// Titles of buttons and boxes show "&" as itself, not as a mnemonic.
QString plainTitle(const char* key) { return paneText(key).replace('&', "&&"); }
}  // namespace

QButtonGroup* makeMatrix(QWidget* owner, QBoxLayout* into, const std::vector<int>& codes,
                         const std::vector<const char*>& titles, const CellPicture& picture) {
    // The group is no widget and no layout adopts it, so the owner given here is what deletes it.
    auto* group = new QButtonGroup(owner);
    group->setExclusive(true);
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        auto* b = new QToolButton;
        b->setCheckable(true);
        b->setAutoRaise(false);
        // A list of titles shorter than the codes is allowed; the remaining cells get an empty
        // title.
        QString title = i < titles.size() ? paneText(titles[i]) : QString();
        if (picture) {
            QPixmap pix(26, 18);
            pix.fill(Qt::transparent);
            QPainter p(&pix);
            p.setRenderHint(QPainter::Antialiasing);
            picture(codes[i], p, QRect(0, 0, 26, 18));
            // Painting has to be finished before the pixmap is copied into the icon.
            p.end();
            b->setIcon(QIcon(pix));
            b->setIconSize(pix.size());
            b->setToolTip(title);
        } else {
            b->setText(title);
        }
        b->setAccessibleName(title);
        // The code -1 must not be used: Qt takes it as a request to assign an id itself, and
        // selectedTag returns it for no selection.
        group->addButton(b, codes[i]);
        row->addWidget(b);
    }
    row->addStretch(1);
    into->addLayout(row);
    return group;
}

QButtonGroup* makeGrayMatrix(QWidget* owner, QBoxLayout* into) {
    return makeMatrix(owner, into, {0, 1, 2, 3}, {"Black", "Dark Gray", "Light Gray", "White"},
                      [](int code, QPainter& p, const QRect& r) {
                          // Trims the 26 by 18 cell to a 12 by 12 square in its middle.
                          QRect sq = r.adjusted(7, 3, -7, -3);
                          // Spreads the codes evenly over the grey range: 0, 85, 170 and 255 for 0
                          // to 3. The black frame drawn afterwards keeps the white cell visible.
                          int level = code * 255 / 3;
                          p.fillRect(sq, QColor(level, level, level));
                          p.setPen(Qt::black);
                          p.drawRect(sq);
                      });
}

// Only builds the row; connecting the field's signals is left to the caller. Because the label has
// a buddy, an "&" in the title marks a shortcut that moves the focus to the field.
QLineEdit* makeNumberField(QBoxLayout* into, const char* title, const QString& unit, int width) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(paneText(title));
    auto* field = new QLineEdit;
    field->setFixedWidth(width);
    field->setAccessibleName(paneText(title));
    label->setBuddy(field);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(field);
    if (!unit.isEmpty()) row->addWidget(new QLabel(unit));
    into->addLayout(row);
    return field;
}

QCheckBox* makeSwitch(QBoxLayout* into, const char* title) {
    auto* s = new QCheckBox(plainTitle(title));
    into->addWidget(s);
    return s;
}

// The new layout is written through inner without a test, so inner must not be null.
QGroupBox* makeGroup(QBoxLayout* into, const char* title, QBoxLayout** inner) {
    auto* box = new QGroupBox(plainTitle(title));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    into->addWidget(box);
    *inner = layout;
    return box;
}

// A null group answers like one without a checked button, so callers have to handle -1 before
// using the result as a code.
int selectedTag(const QButtonGroup* matrix) { return matrix ? matrix->checkedId() : -1; }

QString unitName() {
    switch (AppTamberDesign::defaultUnits()) {
        case 1:
            return paneText("cm");
        case 2:
            return paneText("pt");
        case 3:
            return paneText("pc");
        // Code 0 and unknown codes both end up as inches.
        default:
            return paneText("in");
    }
}

// ---- Pictures ---------------------------------------------------------------------------------

void drawFillKind(int code, QPainter& p, const QRect& r) {
    QPainterPath star;
    QPointF c = QRectF(r).center();
    const double rad = 7.5;
    for (int i = 0; i < 5; ++i) {
        // Each step turns by 144 degrees, so the path visits every second of the five points and
        // crosses itself. It starts at the top, since y grows downwards.
        double a = -M_PI / 2 + i * 4 * M_PI / 5;
        QPointF q(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
        i == 0 ? star.moveTo(q) : star.lineTo(q);
    }
    star.closeSubpath();
    // The crossing lines enclose a pentagon in the middle. The odd-even rule of code 1 leaves it
    // empty, the winding rule fills it, and code 0 draws just the contour.
    star.setFillRule(code == 1 ? Qt::OddEvenFill : Qt::WindingFill);
    if (code != 0) p.fillPath(star, Qt::darkGray);
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(star);
}

void drawLineCap(int code, QPainter& p, const QRect& r) {
    QPen pen(Qt::black, 8);
    pen.setCapStyle(code == 0 ? Qt::FlatCap : code == 1 ? Qt::RoundCap : Qt::SquareCap);
    p.setPen(pen);
    double y = r.center().y() + 0.5;
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.center().x(), y));
    // The thin white line marks the path itself, so the black beyond its right end shows what a
    // round or square cap adds.
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.center().x(), y));
}

void drawLineJoin(int code, QPainter& p, const QRect& r) {
    QPen pen(Qt::black, 6);
    pen.setJoinStyle(code == 0 ? Qt::MiterJoin : code == 1 ? Qt::RoundJoin : Qt::BevelJoin);
    // Flat ends keep the caps from distracting from the corner, where the joins differ.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    QPolygonF poly;
    poly << QPointF(r.left() + 4, r.bottom() - 1) << QPointF(r.center().x(), r.top() + 5)
         << QPointF(r.right() - 4, r.bottom() - 1);
    p.drawPolyline(poly);
}

void drawArrowKind(int code, QPainter& p, const QRect& r) {
    p.setPen(QPen(Qt::black, 1.5));
    double y = r.center().y() + 0.5;
    double x0 = r.left() + 3, x1 = r.right() - 3;
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    p.setBrush(Qt::black);
    auto head = [&](double x, double dir) {
        // The tip lies at x and the base 6 units back against dir. For the left head dir is -1,
        // which puts the base at x + 6, on the line.
        QPolygonF h;
        h << QPointF(x, y) << QPointF(x - dir * 6, y - 4) << QPointF(x - dir * 6, y + 4);
        p.drawPolygon(h);
    };
    // The code is a pair of bits: 1 is a head on the left, 2 on the right, 3 on both ends and 0 on
    // neither.
    if (code & 1) head(x0, -1);
    if (code & 2) head(x1, 1);
}

void drawDashKind(int code, QPainter& p, const QRect& r) {
    static const std::vector<std::vector<double>> patterns = {
        {}, {2, 2}, {4, 4}, {4, 3, 1, 3}, {5, 5, 1, 5}, {3, 0.01, 3, 0.01}, {4, 4}, {4, 4}};
    QPen pen(Qt::black, 1.5);
    pen.setCapStyle(Qt::FlatCap);
    // Code 0 and codes beyond the table keep the solid pen.
    if (code > 0 && code < static_cast<int>(patterns.size())) {
        QVector<qreal> d;
        // QPen counts dashes in pen widths, so lengths are divided by the width of 1.5. A 4
        // becomes about 2.67 and is drawn 4 units long again.
        for (double v : patterns[code]) d << v / 1.5;
        pen.setDashPattern(d);
    }
    p.setPen(pen);
    double y = r.center().y() + 0.5;
    p.drawLine(QPointF(r.left() + 1, y), QPointF(r.right() - 1, y));
    if (code >= 6) {  // the double-line kinds
        p.drawLine(QPointF(r.left() + 1, y + 4), QPointF(r.right() - 1, y + 4));
    }
}

}  // namespace pellum
