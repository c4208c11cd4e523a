// Animator: playing on the page. The graphics are replaced by copies that move frame by
// frame; the sources stay hidden and untouched, and nothing is recorded for undo.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "bundles/animator/Animator.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/TimeMonitor.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Beep.h"

namespace pellum {

namespace {

void nothingToAnimateAlert() {
    kit::runAlert(kit::localized("Pellum", "Animation"),
                  kit::localized("Pellum", "Nothing is selected, or no graphics have animation parameters. Select the "
                                           "objects you wish to animate first. Refer to 'Help' for more info."),
                  kit::localized("tamberLib", "OK"));
}

}  // namespace

bool Animator::eachGraphicHasRecord(const GraphicList& list) const {
    for (const auto& g : list)
        if (!g->animationRecord()) return false;
    return true;
}

// Picks what plays and whose settings count. Mode 1: nothing selected, so the graphics on the page
// that have records. Mode 2: two or more selected, all with records. Mode 0: any other selection,
// played together with the animator's own settings, even a single graphic that has a record.
bool Animator::getBottomAndPlayList(GraphicViewTamberDesign* view) {
    playList_.clear();
    bottomRecord_ = nullptr;
    if (!view) return false;
    view->getSelection();
    const GraphicList& selection = view->selectedGraphics();
    if (selection.empty()) {
        noneWereSelected_ = 1;
        for (const auto& g : view->glist())
            if (g->animationRecord()) playList_.push_back(g);
    } else if (selection.size() >= 2 && eachGraphicHasRecord(selection)) {
        noneWereSelected_ = 2;
        // Taken from the page list, not the selection, to keep page order; the last one is then
        // the lowest.
        for (const auto& g : view->glist())
            if (g->isSelected() && g->animationRecord()) playList_.push_back(g);
    } else {
        noneWereSelected_ = 0;
        playList_ = selection;
        bottomRecord_ = animationRecord();
        return !playList_.empty();
    }
    if (playList_.empty()) return false;
    // A copy of the lowest graphic's record is loaded, so the animator does not share the
    // graphic's own. animateAndSave afterwards takes the number of frames from the animator.
    bottomRecord_ = playList_.back()->animationRecord()->copy();
    loadAnimationRecord(bottomRecord_.get());
    return true;
}

void Animator::animateTest(kit::Object* sender) {
    (void)sender;
    GraphicViewTamberDesign* view = currentCanvas();
    if (!view || !getBottomAndPlayList(view)) {
        kit::beep();
        return;
    }
    animateAndSave(false, {});
    view->cleanUpDirt();
}

void Animator::getSavedGraphics() { savedGraphics_ = playList_; }

// All copies are made before any source is hidden, so a copy that fails leaves the sources as they
// were. Walking backwards with push_front keeps the order, and index i means the same graphic in
// graphics_, savedGraphics_ and a filled playRecords_.
void Animator::copyAndHideGraphics(GraphicViewTamberDesign* view) {
    graphics_.clear();
    for (auto it = savedGraphics_.rbegin(); it != savedGraphics_.rend(); ++it) {
        kit::Ref<Graphic> copy = (*it)->deepCopy();
        if (!copy) throw std::runtime_error("a graphic could not be copied");
        copy->disposeOfPointers();
        graphics_.push_front(copy);
    }
    for (auto& g : savedGraphics_) {
        g->setVisible(false);
        g->deselect();
    }
    view->getSelection();
    kit::Window* w = view->window();
    // Window output is held back so that the page is not seen with the copies half added.
    if (w) w->disableFlushWindow();
    view->addGraphicsReverseOrder(graphics_, false);
    if (w) w->enableFlushWindow();
    for (auto& g : graphics_) g->deselect();
    view->getSelection();
}

void Animator::doPrimaryTranslations(GraphicViewTamberDesign* view) {
    (void)view;
    for (std::size_t i = 0; i < graphics_.size(); ++i) {
        // The shift to the start, made once a round; the frame steps add the rest. From 10 to 50
        // in four linear frames: 10 here, then 20, 30, 40 and 50.
        kit::Point d{txStart_, tyStart_};
        if (noneWereSelected_ != 0 && i < playRecords_.size() && playRecords_[i])
            d = {playRecords_[i]->txStart(), playRecords_[i]->tyStart()};
        if (d.x != 0 || d.y != 0) graphics_[i]->moveBy(&d);
    }
}

void Animator::restoreGraphicNumber(int i) {
    if (i < 0 || std::size_t(i) >= graphics_.size() || std::size_t(i) >= savedGraphics_.size()) return;
    const kit::Rect b = savedGraphics_[std::size_t(i)]->bounds();
    // Centre on centre, as scale and rotation can change the bounds: a source at 100, 50 of 40 by
    // 20 gives 120, 60.
    graphics_[std::size_t(i)]->centerAt({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2});
}

void Animator::restoreGraphicsAfterLoop(GraphicViewTamberDesign* view) {
    const kit::Rect before = view->getBBoxOfArray(graphics_);
    for (std::size_t i = 0; i < graphics_.size(); ++i) restoreGraphicNumber(int(i));
    const kit::Rect after = view->getBBoxOfArray(graphics_);
    // Both boxes are redrawn, the one the copies left and the one they return to.
    view->cacheAndUpdateLinks(kit::unionRect(before, after), false);
    view->flushWindow();
}

// Scale and rotation elements are full values, but the moves add up, so a frame applied twice or
// left out shifts the graphic. f must lie within the filled arrays; a null array skips its part.
void Animator::applyFrame(Graphic* g, const AnimationRecord* r, int f, bool useScale, bool useTrans, bool useRot,
                          const float* sx, const float* sy, const float* tx, const float* ty, const float* rot) {
    (void)r;
    if (useScale && sx && sy) {
        const kit::Point pair{sx[f], sy[f]};
        g->changeXscaleAndYscalePtr(&pair);
    }
    if (useTrans && tx && ty) {
        const kit::Point d{tx[f], ty[f]};
        g->moveBy(&d);
    }
    if (useRot && rot) g->changeRotation(&rot[f]);
}

// Moves the copies one frame on and returns the area to redraw: where they were, where they are
// now with a margin of 4, and the frame box.
kit::Rect Animator::nextStepInView(int step, GraphicViewTamberDesign* view) {
    const kit::Rect old = view->getBBoxOfArray(graphics_);
    if (noneWereSelected_ == 0) {
        const int f = std::min(step, std::clamp(numFrames_, 1, AnimationRecord::kMaxFrames) - 1);
        for (auto& g : graphics_)
            applyFrame(g.get(), nullptr, f, useScale_, useTrans_, useRot_, scaleXs(), scaleYs(), transXs(), transYs(),
                       rotations());
    } else {
        for (std::size_t k = graphics_.size(); k-- > 0;) {
            if (k >= playRecords_.size() || !playRecords_[k]) continue;
            const AnimationRecord* r = playRecords_[k].get();
            const int n = std::clamp(r->numFrames(), 1, AnimationRecord::kMaxFrames);
            if (step == n) {
                restoreGraphicNumber(int(k));
                const kit::Point d{r->txStart(), r->tyStart()};
                if (d.x != 0 || d.y != 0) graphics_[k]->moveBy(&d);
            }
            Graphic* g = graphics_[k].get();
            // Records can be shorter than the play: with 10 frames, step 13 applies element 3.
            applyFrame(g, r, step % n, r->useScale(), r->useTrans(), r->useRot(), r->scaleXs(), r->scaleYs(),
                       r->transXs(), r->transYs(), r->rotations());
            if (r->useRot() || r->useScale()) g->getReadyToDisplay();
        }
    }
    for (auto& g : graphics_) g->getReadyToDisplay();
    const kit::Rect now = kit::insetRect(view->getBBoxOfArray(graphics_), -4, -4);
    return kit::unionRect(old, kit::unionRect(bbox_, now));
}

void Animator::replaceRealOnes(GraphicViewTamberDesign* view) { cleanUpPlay(view, view->getBBoxOfArray(savedGraphics_)); }

void Animator::cleanUpPlay(GraphicViewTamberDesign* view, const kit::Rect& sourceBox) {
    inMovie_ = false;
    for (auto& g : savedGraphics_) {
        g->setVisible(true);
        // In mode 1 nothing was selected before, so nothing is selected after.
        if (noneWereSelected_ != 1) g->select();
    }
    // Only the copies that reached the page (a copy may have failed before).
    std::unordered_set<const Graphic*> onPage;
    for (const auto& g : view->glist()) onPage.insert(g.get());
    GraphicList copies;
    for (auto& g : graphics_)
        if (onPage.count(g.get())) copies.push_back(g);
    const kit::Rect copiesBox = copies.empty() ? kit::Rect() : view->getBBoxOfArray(copies);
    view->removeGraphics(copies);
    graphics_.clear();
    view->getSelection();
    const kit::Rect r = kit::insetRect(kit::unionRect(bbox_, sourceBox), -4, -4);
    if (!kit::containsRect(copiesBox, r)) view->cacheAndUpdateLinks(r, false);
    view->flushWindow();
}

// Needs getBottomAndPlayList to have run just before. The sources are hidden while copies play or
// are written, and the steps after the try put the page back, whether the play ended, was stopped
// or threw.
void Animator::animateAndSave(bool save, const std::string& baseName) {
    GraphicViewTamberDesign* view = currentCanvas();
    // Saving does not repeat, as a second round would only write the same frame numbers again.
    const bool continuous = !save && continuousSwitch && continuousSwitch->isChecked();
    getSavedGraphics();
    if (!view || savedGraphics_.empty()) {
        nothingToAnimateAlert();
        return;
    }
    // Text that is no number reads as 0. The clamp comes before the cast to int and leaves room to
    // add the frame index.
    const int firstNumber = startNumField ? int(std::clamp(startNumField->text().toLongLong(), -1000000LL, 1000000LL))
                                          : startNum_;
    const bool slow = slowSwitch && slowSwitch->isChecked();
    const bool gif = saveAsGIFMatrix.selectedTag() == 0;
    const int steps = std::clamp(numFrames_, 1, AnimationRecord::kMaxFrames);
    // The selection is copied and the box measured now, since the copying below deselects and
    // hides the sources.
    const GraphicList selectionBefore = view->selectedGraphics();
    const kit::Rect sourceBox = view->getBBoxOfArray(savedGraphics_);

    // Off until the page is restored, so that the adding, moving and removing of copies does not
    // become undo steps.
    view->disableChanges();
    playRecords_.clear();
    // One entry for each source, null where there is no record, so the indexes match. The arrays
    // are filled in these copies, not in the graphics' own records.
    if (noneWereSelected_ != 0)
        for (auto& g : savedGraphics_) playRecords_.push_back(g->animationRecord() ? g->animationRecord()->copy() : nullptr);
    std::vector<int> missing;
    bool stopped = false;
    try {
        copyAndHideGraphics(view);
        fillArrays();
        if (save) {
            if (!monitor_) monitor_ = TimeMonitor::newMonitor();
            monitor_->setWindowTitle(text("Saving Frames"));
            monitor_->beginTiming(this);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        inMovie_ = true;
        kit::Window* w = view->window();
        do {
            doPrimaryTranslations(view);
            for (int s = 0; s < steps && !stopped; ++s) {
                const kit::Rect r = nextStepInView(s, view);
                if (stepObserver_) stepObserver_(s);
                if (save) {
                    const int number = firstNumber + s;
                    monitor_->setTitle(text("Frame") + " " + std::to_string(number) + " (" + std::to_string(s + 1) +
                                       "/" + std::to_string(steps) + ")");
                    // A failed frame is only noted and the saving goes on; a false answer from the
                    // monitor ends it after this frame.
                    if (!saveFrameNumberBaseNameAsGIF(number, baseName, gif)) missing.push_back(number);
                    if (!monitor_->percentageDone(float(s + 1) / float(steps))) stopped = true;
                    continue;
                }
                // A click or a key stops the play; the event is taken.
                const kit::EventMask stopMask = kit::LeftMouseDownMask | kit::KeyDownMask;
                // Asked before drawing, so after a stop the frame just computed is not shown.
                if (w && w->nextEvent(stopMask, 0)) {
                    stopped = true;
                    break;
                }
                view->cacheAndUpdateLinks(r, false);
                view->flushWindow();
                // The wait for an event doubles as the pause of slow play.
                if (slow && w && w->nextEvent(stopMask, 1.0)) stopped = true;
            }
            // Without this the next round would start from where the moves ended.
            if (continuous && !stopped) restoreGraphicsAfterLoop(view);
        } while (continuous && !stopped);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Animation stopped: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Animation stopped\n");
    }
    if (save) {
        QApplication::restoreOverrideCursor();
        if (monitor_) monitor_->endTiming(this);
    }
    cleanUpPlay(view, sourceBox);
    // cleanUpPlay has rebuilt the selection from the sources; this puts the list back just as it
    // was before the play.
    view->mutableSlist() = selectionBefore;
    freeArrays();
    playRecords_.clear();
    view->enableChanges();
    // Handed over at the end; saveTiffs reads it to name the frames that failed.
    lastMissingFrames_ = std::move(missing);
}

}  // namespace pellum
