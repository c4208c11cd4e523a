/*
 * Lets the user choose how the selection is lined up or spaced, previews the choice and starts it.
 * A radio click goes through updatePreview, which sets the button states and hands the codes to
 * AlignView, whose paintEvent turns them into three marks. Do It first stores the settings on the
 * canvas and then calls a command that receives only the view, so that order matters. The two
 * commands are shared by all inspectors and must be installed with setCanvasCommands; until then
 * Do It only prints a message. The codes are 0 for none, 1 for left or top, 2 for centre or
 * middle, 3 for right or bottom.
 */
#include "panels/AlignInspector.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>

#include "canvas/GraphicViewTamberDesign.h"
#include "panels/PaneWidgets.h"

namespace pellum {

KIT_DEFINE_CLASS(AlignInspector, InspectorGV, 0)

// ---- AlignView --------------------------------------------------------------------------------

AlignView::AlignView(QWidget* parent) : QWidget(parent) { setFixedSize(168, 132); }

void AlignView::setLeftRightTopBottomIsDistribute(int leftRight, int topBottom, bool distribute) {
    leftRight_ = leftRight;
    topBottom_ = topBottom;
    isDistribute_ = distribute;
    update();
}

namespace {

// The small square's offset that lines its edge up with the bigger marks.
float offset(int code) { return code == 1 ? -6.0f : code == 3 ? 6.0f : 0.0f; }

}  // namespace

// A nonzero code is also the multiple of a quarter of the view at which the marks line up. In the
// fixed 168 by 132 view qx is 42 and qy is 33, so h = 1, v = 0 puts the square at (42, 33), the
// circle at (42, 66) and the small square at (36, 99). The shift of 6 is the difference of the
// half sizes 20 and 14: both left edges then fall on x = 22.
AlignView::Marks AlignView::alignMarks(int h, int v, float qx, float qy) {
    // With no axis chosen the marks form a diagonal, so nothing looks lined up.
    if (h == 0 && v == 0) return {{qx, qy}, {2 * qx, 2 * qy}, {3 * qx, 3 * qy}};
    if (h == 2 && v == 2) return {{2 * qx, 2 * qy}, {2 * qx, 2 * qy}, {2 * qx, 2 * qy}};
    float sx = h * qx + offset(h), sy = v * qy + offset(v);
    if (h == 0) return {{qx, v * qy}, {2 * qx, v * qy}, {3 * qx, sy}};
    if (v == 0) return {{h * qx, qy}, {h * qx, 2 * qy}, {sx, 3 * qy}};
    return {{h * qx, v * qy}, {h * qx, v * qy}, {sx, sy}};
}

// The two outer marks stay in opposite corners and only the small square moves. For h = 0, v = 1
// its centre is at y = 60 and its top edge at 46, midway between the tops of the square (13) and
// the circle (79).
AlignView::Marks AlignView::distributeMarks(int h, int v, float qx, float qy) {
    QPointF S(qx, qy), R(3 * qx, 3 * qy);
    // The factors 2.5 and 1.7 keep the small square off the midpoint on both axes, so no even
    // spacing is suggested.
    if (h == 0 && v == 0) return {S, R, {2.5 * qx, 1.7 * qy}};
    if (h == 0) return {S, R, {2.5 * qx, 2 * qy + offset(v)}};
    if (v == 0) return {S, R, {2 * qx + offset(h), 2.5 * qy}};
    return {S, R, {2 * qx + offset(h), 2 * qy + offset(v)}};
}

void AlignView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    float qx = width() / 4.0f, qy = height() / 4.0f;
    Marks m = isDistribute_ ? distributeMarks(leftRight_, topBottom_, qx, qy)
                            : alignMarks(leftRight_, topBottom_, qx, qy);
    QPen pen(Qt::darkGray, 0);
    auto square = [&](QPointF c, float half, const QColor& col) {
        // A pen of width 0 is cosmetic: it draws one pixel wide at every scale.
        p.setPen(QPen(col, 0));
        p.drawRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half));
    };
    auto circle = [&](QPointF c, float r, const QColor& col) {
        p.setPen(QPen(col, 0));
        p.drawEllipse(c, r, r);
    };
    if (isDistribute_) {
        square(m.S, 20, Qt::darkGray);
        circle(m.R, 20, Qt::darkGray);
        square(m.s, 14, Qt::black);
        // Measuring bars: a black line with ticks at the start, middle and end.
        p.setPen(QPen(Qt::black, 0));
        // Only one bar is drawn, and the vertical one wins when both axes are chosen. For Middle,
        // y0 is 33 and d is 33, which gives ticks at 33, 66 and 99, the centres of the three
        // marks.
        if (topBottom_ != 0) {
            float x = 3.5f * qx, y0 = static_cast<float>(m.S.y()),
                  d = static_cast<float>(m.s.y() - m.S.y());
            p.drawLine(QPointF(x, y0), QPointF(x, y0 + 2 * d));
            for (float y : {y0, y0 + d, y0 + 2 * d})
                p.drawLine(QPointF(x - 4, y), QPointF(x + 4, y));
        } else if (leftRight_ != 0) {
            float y = 0.5f * qy, x0 = static_cast<float>(m.S.x()),
                  d = static_cast<float>(m.s.x() - m.S.x());
            p.drawLine(QPointF(x0, y), QPointF(x0 + 2 * d, y));
            for (float x : {x0, x0 + d, x0 + 2 * d})
                p.drawLine(QPointF(x, y - 4), QPointF(x, y + 4));
        }
    } else {
        square(m.S, 20, Qt::darkGray);
        circle(m.R, 20, Qt::black);
        square(m.s, 14, Qt::darkGray);
    }
}

// ---- AlignInspector ---------------------------------------------------------------------------

namespace {

// A static inside a function is built on first use, so the command can be installed during program
// start whatever the order of initialization. It is an empty function until then, which alignNow
// tests for.
AlignInspector::CanvasCommand& alignCommand() {
    static AlignInspector::CanvasCommand c;
    return c;
}
AlignInspector::CanvasCommand& distributeCommand() {
    static AlignInspector::CanvasCommand c;
    return c;
}

// Each button's id is its position in the titles, so the order of the titles fixes the codes. The
// group also keeps the rows independent: radio buttons under one parent without a group would
// exclude each other across rows.
QButtonGroup* radios(QWidget* owner, QBoxLayout* into, const std::vector<const char*>& titles) {
    auto* group = new QButtonGroup(owner);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto* r = new QRadioButton(paneText(titles[i]));
        group->addButton(r, static_cast<int>(i));
        into->addWidget(r);
    }
    return group;
}

}  // namespace

void AlignInspector::setCanvasCommands(CanvasCommand align, CanvasCommand distribute) {
    alignCommand() = std::move(align);
    distributeCommand() = std::move(distribute);
}

QWidget* AlignInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("AlignInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    auto* mode = new QHBoxLayout;
    column->addLayout(mode);
    alignOrDistributeMatrix_ = radios(view, mode, {"Align", "Distribute"});
    auto* lr = new QHBoxLayout;
    column->addLayout(lr);
    leftRightMatrix_ = radios(view, lr, {"None", "Left", "Center", "Right"});
    auto* middle = new QHBoxLayout;
    column->addLayout(middle);
    auto* tb = new QVBoxLayout;
    middle->addLayout(tb);
    topBottomMatrix_ = radios(view, tb, {"None", "Top", "Middle", "Bottom"});
    alignView_ = new AlignView;
    middle->addWidget(alignView_);
    toWhatMatrix_ = makeSwitch(column, "Align to Grid");
    doItButton_ = new QPushButton(paneText("Do It"));
    column->addWidget(doItButton_);
    column->addStretch(1);
    alignOrDistributeMatrix_->button(0)->setChecked(true);
    leftRightMatrix_->button(0)->setChecked(true);
    topBottomMatrix_->button(0)->setChecked(true);
    // idClicked comes from user clicks and not from setChecked, so code that checks a button
    // itself must refresh the preview, as loadInspectorIn does. The grid switch has no handler
    // here; its state is read when the settings are copied.
    for (QButtonGroup* g : {alignOrDistributeMatrix_, leftRightMatrix_, topBottomMatrix_})
        QObject::connect(g, &QButtonGroup::idClicked, view, [this](int) { updatePreview(); });
    QObject::connect(doItButton_, &QPushButton::clicked, view, [this] { doIt(); });
    return view;
}

// A negative tag, meaning no checked button, is taken as code 0.
int AlignInspector::leftRight() const { return std::max(0, selectedTag(leftRightMatrix_)); }
int AlignInspector::topBottom() const { return std::max(0, selectedTag(topBottomMatrix_)); }
bool AlignInspector::distributeMode() const { return selectedTag(alignOrDistributeMatrix_) > 0; }

void AlignInspector::loadInspectorIn(const GraphicList& slist, GraphicView* view) {
    (void)slist;
    if (!isViewLoaded()) return;
    // Another kind of view leaves the pane's choices as they are. The Align or Distribute mode is
    // not read from the canvas, so it stays as the user left it.
    if (auto* canvas = dynamic_cast<GraphicViewTamberDesign*>(view)) {
        toWhatMatrix_->setChecked(canvas->alignToWhat() != 0);
        selectCellWithTagInMatrix(canvas->alignLeftRight(), leftRightMatrix_);
        selectCellWithTagInMatrix(canvas->alignTopBottom(), topBottomMatrix_);
    }
    updateButtons();
    alignView_->setLeftRightTopBottomIsDistribute(leftRight(), topBottom(), distributeMode());
}

void AlignInspector::updatePreview() {
    updateButtons();
    alignView_->setLeftRightTopBottomIsDistribute(leftRight(), topBottom(), distributeMode());
}

void AlignInspector::doIt() {
    if (distributeMode())
        distributeNow();
    else
        alignNow();
}

void AlignInspector::copySettingsToCanvas() {
    // A view of another type gets no settings, yet alignNow and distributeNow still pass it to the
    // command.
    if (auto* canvas = dynamic_cast<GraphicViewTamberDesign*>(graphicView())) {
        canvas->setAlignToWhat(toWhatMatrix_->isChecked() ? 1 : 0);
        canvas->setAlignLeftRight(leftRight());
        canvas->setAlignTopBottom(topBottom());
    }
}

void AlignInspector::alignNow() {
    copySettingsToCanvas();
    if (GraphicView* v = graphicView(); v && alignCommand())
        alignCommand()(v);
    else
        std::printf("AlignInspector: no align command on the canvas\n");
}

void AlignInspector::distributeNow() {
    copySettingsToCanvas();
    if (GraphicView* v = graphicView(); v && distributeCommand())
        distributeCommand()(v);
    else
        std::printf("AlignInspector: no distribute command on the canvas\n");
}

void AlignInspector::updateButtons() {
    if (!isViewLoaded()) return;
    GraphicView* v = graphicView();
    std::size_t n = v ? v->selectedGraphics().size() : 0;
    bool snaps = v && v->snapToGrid();
    // Neither code can be negative, so the sum is above zero exactly when at least one axis is
    // chosen.
    bool chosen = leftRight() + topBottom() > 0;
    if (distributeMode()) {
        // Spacing needs something between two outer graphics, so two selected graphics are not
        // enough.
        doItButton_->setEnabled(n > 2 && chosen);
        toWhatMatrix_->setEnabled(false);
    } else {
        toWhatMatrix_->setEnabled(snaps);
        // A single graphic can be aligned only to the grid. With Left chosen and one graphic
        // selected the button is on when the view snaps and off when it does not; with two
        // selected it is on either way.
        doItButton_->setEnabled(chosen && (n > 1 || (n > 0 && snaps)));
    }
}

}  // namespace pellum
