// AlignInspector: the "Align & Distribute" pane. It chooses how the selection is lined
// up (edges or centres, to the selection's box or the grid) or spaced, shows a preview
// and starts the canvas's command; the settings are kept per canvas.
// AlignView: the preview of the chosen arrangement.
#pragma once

#include <QWidget>
#include <functional>

#include "panels/InspectorGV.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;

namespace pellum {

class AlignView : public QWidget {
public:
    explicit AlignView(QWidget* parent = nullptr);
    void setLeftRightTopBottomIsDistribute(int leftRight, int topBottom, bool distribute);
    int leftRight() const { return leftRight_; }
    int topBottom() const { return topBottom_; }
    bool isDistribute() const { return isDistribute_; }
    QSize sizeHint() const override { return {168, 132}; }

    // The three marks' centres (square, circle, small square) for the codes.
    struct Marks {
        QPointF S, R, s;
    };
    static Marks alignMarks(int h, int v, float qx, float qy);
    static Marks distributeMarks(int h, int v, float qx, float qy);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int leftRight_ = 0;
    int topBottom_ = 0;
    bool isDistribute_ = false;
};

class AlignInspector : public InspectorGV {
    KIT_CLASS(AlignInspector)
public:
    std::string inspectorName() const override { return "Align & Distribute"; }
    void loadInspectorIn(const GraphicList& slist, GraphicView* view) override;
    void updatePreview();
    void doIt();
    void alignNow();
    void distributeNow();
    void updateButtons();

    // The canvas commands that align or distribute the selection by the canvas's settings.
    using CanvasCommand = std::function<void(GraphicView*)>;
    static void setCanvasCommands(CanvasCommand align, CanvasCommand distribute);

    QCheckBox* toWhatMatrix() const { return toWhatMatrix_; }
    QButtonGroup* leftRightMatrix() const { return leftRightMatrix_; }
    QButtonGroup* topBottomMatrix() const { return topBottomMatrix_; }
    QButtonGroup* alignOrDistributeMatrix() const { return alignOrDistributeMatrix_; }
    QPushButton* doItButton() const { return doItButton_; }
    AlignView* alignView() const { return alignView_; }

protected:
    QWidget* makeLayout() override;

private:
    void copySettingsToCanvas();
    int leftRight() const;
    int topBottom() const;
    bool distributeMode() const;

    QCheckBox* toWhatMatrix_ = nullptr;
    QButtonGroup* leftRightMatrix_ = nullptr;
    AlignView* alignView_ = nullptr;
    QButtonGroup* topBottomMatrix_ = nullptr;
    QPushButton* doItButton_ = nullptr;
    QButtonGroup* alignOrDistributeMatrix_ = nullptr;
};

}  // namespace pellum
