// Animator: the animation panel. The user sets a frame box, a frame count and the start
// and end values of scale, translation and rotation with their curves; the panel plays
// them on the current page (copies of the graphics moved frame by frame), writes the
// frames as TIFF or GIF files, and stores the settings on graphics or in "pmovie" files.
// One instance for the process; the panel is built on the first orderFront.
#pragma once

#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "app/PlugInPanel.h"
#include "canvas/GraphicView.h"
#include "model/AnimationRecord.h"
#include "platform/appkit/Panel.h"
#include "platform/appkit/Responder.h"
#include "platform/foundation/Localized.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kit {
class ColorWell;
class OpenPanel;
class SavePanel;
}  // namespace kit

namespace pellum {

class GraphicViewTamberDesign;
class TimeMonitor;

// A column of labelled number cells ("frameForm", "scaleStartForm" and the others).
class AnimatorForm {
public:
    QWidget* widget = nullptr;
    std::vector<QLineEdit*> cells;
    QLineEdit* cellAt(int i) const { return cells.at(std::size_t(i)); }
    int intValueAt(int i) const;
    float floatValueAt(int i) const;
    void setIntValueAt(int i, int v);
    void setFloatValueAt(int i, float v);
};

// A radio matrix whose cell tags are method numbers (or the frame type).
class AnimatorMatrix {
public:
    QWidget* widget = nullptr;
    QButtonGroup* group = nullptr;
    int selectedTag() const;
    void selectCellWithTag(int tag);
};

class Animator : public kit::Responder, public PlugInPanel, public AnimationCurveFiller, public kit::WindowDelegate {
    KIT_CLASS(Animator)
public:
    static Animator* sharedInstance();
    static Animator* new_() { return sharedInstance(); }
    Animator();
    ~Animator() override;

    // ---- The panel (Animator.cpp) -------------------------------------------------------
    void orderFront(kit::Object* sender) override;
    void setVariables(kit::Object* sender);
    void resetVariables(kit::Object* sender);
    void getVariables();
    void loadUIFromVars();
    void sanityCheck();
    void updateBBox();
    void updateFrame(kit::Object* sender);
    void incrementBBox(int tag);
    void decrementBBox(int tag);
    void changeTheFrame(kit::Object* sender);
    void changeColor(kit::Object* sender);
    void loadHelp(kit::Object* sender);
    void redisplay();
    void redisplayOld(const kit::Rect& old);
    // A new record of the panel's controls (read first).
    kit::Ref<AnimationRecord> animationRecord();
    void loadAnimationRecord(const AnimationRecord* record);
    // The frame box over every document canvas while the panel is up; answers whether
    // it drew.
    bool drawBBox();
    void redrawAllDocs();
    void windowWillClose(kit::Window* window) override;
    void windowWillMiniaturize(kit::Window* window) override;
    void windowDidDeminiaturize(kit::Window* window) override;

    // ---- Curves (Animator+Curves.cpp) -------------------------------------------------------
    void fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(float* array, int num, float start, float end,
                                                               int method, bool loop, bool loopIsRelative) override;
    void fillArrays();
    void freeArrays();

    // ---- Playing (Animator+Play.cpp) ---------------------------------------------------------
    // Chooses the play mode and the play list; NO when there is nothing to play.
    bool getBottomAndPlayList(GraphicViewTamberDesign* view);
    void animateTest(kit::Object* sender);
    void animateAndSave(bool save, const std::string& baseName);
    kit::Rect nextStepInView(int step, GraphicViewTamberDesign* view);
    void copyAndHideGraphics(GraphicViewTamberDesign* view);
    void replaceRealOnes(GraphicViewTamberDesign* view);
    void restoreGraphicNumber(int i);
    void restoreGraphicsAfterLoop(GraphicViewTamberDesign* view);
    void doPrimaryTranslations(GraphicViewTamberDesign* view);
    void getSavedGraphics();
    bool eachGraphicHasRecord(const GraphicList& list) const;

    // ---- Frame files (Animator+Frames.cpp) ---------------------------------------------------
    void saveTiffs(kit::Object* sender);
    std::string getSaveDirectory();
    void changeSaveType(kit::Object* sender);
    static bool createDirectory(const std::string& path);
    bool saveFrameNumberBaseNameAsGIF(int number, const std::string& baseName, bool gif);
    kit::Bytes dataForTIFF();
    void cacheListInto(QImage& image);
    // The folder of GIF frames handed to the desktop's opener.
    void openGIFFolder(const std::string& folder);

    // ---- Parameters (Animator+Params.cpp) ----------------------------------------------------
    void saveParams(kit::Object* sender);
    void loadParams(kit::Object* sender);
    void saveToGraphic(kit::Object* sender);
    bool saveParamsFile(const std::string& path);
    bool openParamsFile(const std::string& path);

    // ---- State, for the canvas hook and the tests -------------------------------------------
    kit::Panel* panel() const { return panel_.get(); }
    bool aboutToClose() const { return aboutToClose_; }
    bool inMovie() const { return inMovie_; }
    int noneWereSelected() const { return noneWereSelected_; }
    const GraphicList& playList() const { return playList_; }
    const GraphicList& graphics() const { return graphics_; }
    const GraphicList& savedGraphics() const { return savedGraphics_; }
    AnimationRecord* bottomRecord() const { return bottomRecord_.get(); }
    kit::Rect bbox() const { return bbox_; }
    int numFrames() const { return numFrames_; }
    const float* scaleXs() const { return scaleXs_.empty() ? nullptr : scaleXs_.data(); }
    const float* scaleYs() const { return scaleYs_.empty() ? nullptr : scaleYs_.data(); }
    const float* transXs() const { return transXs_.empty() ? nullptr : transXs_.data(); }
    const float* transYs() const { return transYs_.empty() ? nullptr : transYs_.data(); }
    const float* rotations() const { return rotations_.empty() ? nullptr : rotations_.data(); }
    const std::vector<int>& lastMissingFrames() const { return lastMissingFrames_; }
    // The progress panel of a save (made on the first save).
    TimeMonitor* frameMonitor() const { return monitor_.get(); }
    // Called after every step of a play (tests watch the frames).
    std::function<void(int step)>& stepObserver() { return stepObserver_; }
    // The bundle's own text for a key (its Resources/Animator.strings), else the key.
    static std::string text(std::string_view key);

    // Outlets.
    QCheckBox* alphaSwitch = nullptr;
    kit::ColorWell* bgColorWell = nullptr;
    AnimatorForm frameForm;
    QLineEdit* numberFramesField = nullptr;
    QLineEdit* rotationEndField = nullptr;
    QCheckBox* rotationLoopButton = nullptr;
    QLineEdit* rotationStartField = nullptr;
    QLineEdit* saveField = nullptr;
    AnimatorForm scaleEndForm;
    AnimatorForm scaleStartForm;
    QCheckBox* scaleLoopButton = nullptr;
    QCheckBox* scaleLoopYButton = nullptr;
    AnimatorForm transEndForm;
    AnimatorForm transStartForm;
    QCheckBox* transLoopButton = nullptr;
    QCheckBox* transLoopYButton = nullptr;
    QCheckBox* clockWiseSwitch = nullptr;
    AnimatorMatrix scaleMethodMatrix;
    AnimatorMatrix transMethodMatrix;
    AnimatorMatrix rotationMethodMatrix;
    QLineEdit* startNumField = nullptr;
    QCheckBox* slowSwitch = nullptr;
    QCheckBox* continuousSwitch = nullptr;
    QPushButton* saveToGraphicButton = nullptr;
    QPointer<QWidget> savePanelAccessory;
    AnimatorMatrix saveAsGIFMatrix;

private:
    void loadNib();
    GraphicViewTamberDesign* currentCanvas() const;
    void cleanUpPlay(GraphicViewTamberDesign* view, const kit::Rect& sourceBox);
    void applyFrame(Graphic* g, const AnimationRecord* r, int frame, bool useScale, bool useTrans, bool useRot,
                    const float* sx, const float* sy, const float* tx, const float* ty, const float* rot);

    kit::Ref<kit::Panel> panel_;
    GraphicList savedGraphics_;
    GraphicList graphics_;
    bool inMovie_ = false, useAlpha_ = false, loopScale_ = false, loopTrans_ = false, loopRot_ = false;
    bool loopYScale_ = false, loopYTrans_ = false, aboutToClose_ = false, useScale_ = false, useTrans_ = false;
    bool useRot_ = false, clockWise_ = false;
    int scaleInterp_ = 0, rotInterp_ = 0, transInterp_ = 0, startNum_ = 1, numFrames_ = 10;
    float sxStart_ = 0.25f, syStart_ = 0.25f, sxEnd_ = 1, syEnd_ = 1;
    float txStart_ = 0, tyStart_ = 0, txEnd_ = 0, tyEnd_ = 0, rotStart_ = 180, rotEnd_ = 0;
    kit::Ref<kit::Color> bgColor_;
    kit::Rect bbox_;
    std::vector<float> scaleXs_, scaleYs_, transXs_, transYs_, rotations_;
    kit::Ref<AnimationRecord> bottomRecord_;
    GraphicList playList_;
    int noneWereSelected_ = 0;
    // Records being played in modes 1 and 2, filled by fillArrays (same order as graphics_).
    std::vector<kit::Ref<AnimationRecord>> playRecords_;
    kit::Ref<kit::SavePanel> framePanel_, paramsSavePanel_;
    kit::Ref<kit::OpenPanel> paramsOpenPanel_;
    kit::Ref<TimeMonitor> monitor_;
    std::function<void(int)> stepObserver_;
    // Frame numbers the last save could not write.
    std::vector<int> lastMissingFrames_;
};

}  // namespace pellum
