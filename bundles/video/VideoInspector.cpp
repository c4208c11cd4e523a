/*
 * Builds the movie pane and turns its clicks into recorded edits of the one selected Video. Values
 * flow in through takeValuesFromVXG, which fills the controls from the graphic, and flow out
 * through record, which pairs a getter and a setter in a SelectorChange and passes it to
 * recordEdit with the new value. Playing is the exception: it acts on the graphic directly and
 * records nothing. warned_ is shared by biggerMovie and updateUI so that the size alert is not
 * repeated until the values are taken in again.
 */
#include "bundles/video/VideoInspector.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "bundles/video/Video.h"
#include "canvas/changes/SelectorChange.h"
#include "panels/InspectorController.h"
#include "panels/PaneWidgets.h"
#include "platform/media/MovieControlView.h"

namespace pellum {

KIT_DEFINE_CLASS(VideoInspector, InspectorGV, 0)

namespace {
// What a change of movie file gives back: the file and the graphic's frame; an empty
// frame (the new file) takes the movie's natural size.
struct MovieFileState : kit::Object {
    // A kit::Object so that it can travel through record as a single reference, keeping both parts
    // in one undo step.
    KIT_CLASS(MovieFileState)
public:
    MovieFileState() = default;
    MovieFileState(std::string p, kit::Rect b) : path(std::move(p)), bounds(b) {}
    std::string path;
    kit::Rect bounds;
};
}  // namespace
KIT_DEFINE_CLASS(MovieFileState, kit::Object, 0)

bool VideoInspector::canInspect(Graphic* graphic) { return kit::cast<Video>(graphic) != nullptr; }

QWidget* VideoInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("VideoInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    control_ = new kit::MovieControlView;
    // Playing goes through the graphic, which goes live first.
    control_->playAction = [this] {
        if (Video* v = singleVideo()) {
            v->stopOrStart();
            // Starting may have opened the movie just now, so the control is given the document
            // again.
            control_->setMovie(v->movieDocument());
        }
    };
    column->addWidget(control_);
    QBoxLayout* inner = nullptr;
    makeGroup(column, "Movie", &inner);
    fileNameField_ = new QLineEdit;
    fileNameField_->setReadOnly(true);
    inner->addWidget(fileNameField_);
    auto* choose = new QPushButton(paneText("Choose Movie..."));
    inner->addWidget(choose);
    makeGroup(column, "Resize Policy", &inner);
    // The tags are the policy numbers themselves, so selectedTag can be passed straight to
    // setResizePolicy.
    resizePolicyMatrix_ = makeMatrix(view, inner, {0, 1, 2, 3}, {"Normal", "Even Multiples", "Continuous", "Keep Aspect Ratio"});
    bezeledSwitch_ = makeSwitch(inner, "Bezel");
    borderSwitch_ = makeSwitch(inner, "Border");
    makeGroup(column, "Size", &inner);
    auto* row = new QHBoxLayout;
    const char* titles[3] = {"Smaller", "Bigger", "Natural Size"};
    // The index is relied on elsewhere: 0 is smaller, 1 bigger, 2 natural size, both in the
    // connections below and in updateUI.
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QPushButton(paneText(titles[i]));
        row->addWidget(buttons_[i]);
    }
    inner->addLayout(row);
    column->addStretch(1);
    // Shows the class-wide policy until a graphic's own value is taken in.
    selectCellWithTagInMatrix(Video::sizingPolicy(), resizePolicyMatrix_);
    // Qt sends idClicked and clicked for clicks but not for setChecked, so filling in the controls
    // from a graphic records no edit. With view as the context object, the connections end when
    // the view is destroyed.
    QObject::connect(resizePolicyMatrix_, &QButtonGroup::idClicked, view, [this](int) { changeResizePolicy(); });
    QObject::connect(bezeledSwitch_, &QCheckBox::clicked, view, [this] { changeIsBezeled(); });
    QObject::connect(borderSwitch_, &QCheckBox::clicked, view, [this] { changeIsBordered(); });
    QObject::connect(buttons_[0], &QPushButton::clicked, view, [this] { smallerMovie(); });
    QObject::connect(buttons_[1], &QPushButton::clicked, view, [this] { biggerMovie(); });
    QObject::connect(buttons_[2], &QPushButton::clicked, view, [this] { originalSize(); });
    QObject::connect(choose, &QPushButton::clicked, view, [this] { changeFileName(); });
    return view;
}

void VideoInspector::takeValuesFromVXG(Graphic* graphic) {
    auto* video = kit::cast<Video>(graphic);
    // The controls exist only once the view is loaded; before that there is nothing to fill.
    if (!video || !isViewLoaded()) return;
    control_->setMovie(video->movieDocument());
    selectCellWithTagInMatrix(video->resizePolicy(), resizePolicyMatrix_);
    fileNameField_->setText(QString::fromStdString(video->movieFile()));
    bezeledSwitch_->setChecked(video->isBezeled());
    borderSwitch_->setChecked(video->isBordered());
    // Values taken in afresh allow the "too large" alert to be shown once more.
    warned_ = false;
    updateUI(video);
}

Video* VideoInspector::singleVideo() const {
    if (!controller_ || !controller_->graphicView()) return nullptr;
    const GraphicList& list = controller_->graphicView()->selectedGraphics();
    // Exactly one graphic must be selected and it must be a Video; otherwise the edits do nothing.
    return list.size() == 1 ? kit::cast<Video>(list.front().get()) : nullptr;
}

void VideoInspector::updateUI(Video* video) {
    if (!video || !isViewLoaded()) return;
    // Natural size is offered unless the width already matches exactly.
    buttons_[2]->setEnabled(video->currentMovieRatio() != 1);
    // The button stays enabled for a movie that cannot grow until the user has been told why.
    buttons_[1]->setEnabled(video->canGetBigger() || !warned_);
}

// The getter and setter are plain function pointers, so the lambdas passed in must capture
// nothing. The new value travels separately, copied into the closure given to recordEdit, where
// the cast skips any graphic that is not a Video.
template <class V>
void VideoInspector::record(V (*get)(const Video&), void (*set)(Video&, V), int type, const char* title, V value) {
    if (!singleVideo()) return;
    auto change = kit::make<SelectorChange>(controller_->graphicView(), classPair<Video, V>(get, set), type, title);
    recordEdit(change.get(), [set, value](Graphic& g) {
        if (auto* v = kit::cast<Video>(&g)) set(*v, value);
    });
}

void VideoInspector::changeResizePolicy() {
    const int policy = selectedTag(resizePolicyMatrix_);
    // Changes the class-wide default even when no single Video is selected; the edit recorded
    // below covers only the graphic's own policy.
    Video::setSizingPolicy(policy);
    record<int>([](const Video& v) { return v.resizePolicy(); }, [](Video& v, int p) { v.setResizePolicy(p); }, 1,
                "Video Resize Policy", policy);
}

void VideoInspector::changeIsBordered() {
    record<bool>([](const Video& v) { return v.isBordered(); }, [](Video& v, bool f) { v.setIsBordered(f); }, 3,
                 "Video Border", borderSwitch_->isChecked());
}

void VideoInspector::changeIsBezeled() {
    record<bool>([](const Video& v) { return v.isBezeled(); }, [](Video& v, bool f) { v.setIsBezeled(f); }, 3,
                 "Video Bezel", bezeledSwitch_->isChecked());
}

namespace {
float ratioOf(const Video& v) { return v.getMovieRatio(); }
// setMovieToRatio takes a pointer, so this wraps it in the by-value form record expects.
void sizeTo(Video& v, float r) { v.setMovieToRatio(&r); }
}  // namespace

void VideoInspector::biggerMovie() {
    Video* video = singleVideo();
    if (!video) return;
    if (!video->canGetBigger()) {
        // Told once (the graphic's alert); then the button does nothing.
        if (warned_) return;
        // Set before going on: this one attempt still reaches sizeToMovieRatio, which shows the
        // alert if the step does not fit.
        warned_ = true;
    }
    // Doubles the nearest step, not the exact ratio: at 1.4 the nearest step is 1, so the movie
    // goes to 2.
    record<float>(ratioOf, sizeTo, 2, "Bigger Video", 2 * video->nearestPowerOfTwo());
    updateUI(video);
}

void VideoInspector::smallerMovie() {
    Video* video = singleVideo();
    if (!video) return;
    // Halves the nearest step: from 1.4 to 0.5. At the low end 0.125 goes to 0.0625, whose nearest
    // step is again 0.125, so further clicks stay at 0.0625.
    record<float>(ratioOf, sizeTo, 2, "Smaller Video", video->nearestPowerOfTwo() / 2);
    updateUI(video);
}

void VideoInspector::originalSize() {
    Video* video = singleVideo();
    if (!video) return;
    record<float>(ratioOf, sizeTo, 2, "Original Size Video", 1.0f);
    updateUI(video);
}

void VideoInspector::changeFileName() {
    Video* video = singleVideo();
    if (!video) return;
    // Asked before anything is recorded, so cancelling leaves no empty edit behind.
    std::string path = Video::openMovieFile();
    if (path.empty()) return;
    // The file and the frame together: undo gives back the old movie at its old size.
    using State = kit::Ref<kit::Object>;
    record<State>([](const Video& v) -> State { return kit::make<MovieFileState>(v.movieFile(), v.bounds()); },
                  [](Video& v, State s) {
                      auto* state = kit::cast<MovieFileState>(s.get());
                      if (!state) return;
                      // The file is loaded only when it differs. If loading fails the frame is
                      // left alone too, so the old movie keeps its size.
                      if (state->path != v.movieFile() && !v.setMovieFileTo(state->path)) return;
                      // A new file comes with an empty rectangle, so the natural size set during
                      // loading stands. On undo the saved frame has a width and is put back after
                      // loading, which would otherwise overwrite it.
                      if (state->bounds.size.width <= 0) return;
                      v.setBounds(state->bounds);
                      v.moveIntoBounds();
                  },
                  10, "Video File", State(kit::make<MovieFileState>(path, kit::Rect())));
    // Read back from the graphic and not from the chosen path, because a movie that failed to load
    // leaves the old file in place.
    if (isViewLoaded()) fileNameField_->setText(QString::fromStdString(video->movieFile()));
    updateUI(video);
}

}  // namespace pellum
