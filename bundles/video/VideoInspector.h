// VideoInspector: the movie graphic's pane: the movie's resize policy, bezel and border,
// size steps (smaller, bigger, natural size) and the movie file, each edit of the one
// selected movie an undoable change. Choosing a policy also makes it the class-wide one.
#pragma once

#include "panels/InspectorGV.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kit {
class MovieControlView;
}

namespace pellum {

class Video;

class VideoInspector : public InspectorGV {
    KIT_CLASS(VideoInspector)
public:
    std::string inspectorName() const override { return "Video Inspector"; }
    bool canInspect(Graphic* graphic) override;
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override { (void)graphic; }

    void changeResizePolicy();
    void changeIsBordered();
    void changeIsBezeled();
    void biggerMovie();
    void smallerMovie();
    void originalSize();
    void changeFileName();

    QButtonGroup* resizePolicyMatrix() const { return resizePolicyMatrix_; }
    QLineEdit* fileNameField() const { return fileNameField_; }
    QCheckBox* bezeledSwitch() const { return bezeledSwitch_; }
    QCheckBox* borderSwitch() const { return borderSwitch_; }
    QPushButton* smallerButton() const { return buttons_[0]; }
    QPushButton* biggerButton() const { return buttons_[1]; }
    QPushButton* naturalSizeButton() const { return buttons_[2]; }
    kit::MovieControlView* control() const { return control_; }

protected:
    QWidget* makeLayout() override;

private:
    QButtonGroup* resizePolicyMatrix_ = nullptr;
    QLineEdit* fileNameField_ = nullptr;
    QCheckBox* bezeledSwitch_ = nullptr;
    QCheckBox* borderSwitch_ = nullptr;
    QPushButton* buttons_[3] = {nullptr, nullptr, nullptr};
    bool warned_ = false;
    kit::MovieControlView* control_ = nullptr;

    // The one selected graphic when it is a movie; else null (two movies are refused too).
    Video* singleVideo() const;
    void updateUI(Video* video);
    template <class V>
    void record(V (*get)(const Video&), void (*set)(Video&, V), int type, const char* title, V value);
};

}  // namespace pellum
