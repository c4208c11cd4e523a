// The progress panel of long jobs. The job runs its own loop on the main thread: it opens
// the panel as a modal session with beginTiming, reports after each step (each report
// gives the event loop one turn, so the panel redraws and its Stop button can be
// pressed), and ends with endTiming. The report after Stop answers NO.
#pragma once

#include <string>

#include "platform/appkit/Panel.h"
#include "platform/foundation/Object.h"

class QLabel;
class QPushButton;

namespace kit {
struct ModalSession;
}

namespace pellum {

class GaugeView;

class TimeMonitor : public kit::Object {
    KIT_CLASS(TimeMonitor)
public:
    // new: a monitor after initStuff.
    static kit::Ref<TimeMonitor> newMonitor();

    TimeMonitor();
    ~TimeMonitor() override;

    // Builds the panel with its frame saved under "Progress_Monitor"; without a panel
    // (no widgets can be made) it logs "couldn't load TimeMonitor" and goes on.
    virtual TimeMonitor* initStuff();

    void setWindowTitle(const std::string& title);
    // Empty bar and step line, Stop cleared, the panel shown in a modal session.
    void beginTiming(kit::Object* sender);
    // The step line, redrawn at once.
    void setTitle(const std::string& title);
    // Moves the bar and gives the event loop one turn; NO (and nothing else) once Stop
    // was pressed.
    bool percentageDone(float fraction);
    bool percentageDoneDone(float fraction, int count);
    // Step line and bar, drawn, and one turn; Stop is not looked at.
    void nextStepTitle(float fraction, const std::string& title);
    // The Stop button's action.
    void stop(kit::Object* sender);
    // Removes the Stop button.
    void cantCancel();
    void toggleDeterminancy() {}
    // Ends the session and hides the panel; the monitor can be run again.
    void endTiming(kit::Object* sender);

    QLabel* titleTextField() const { return titleTextField_; }
    GaugeView* gaugeView() const { return gaugeView_; }
    QPushButton* appIconButton() const { return appIconButton_; }
    kit::Panel* window() const { return window_.get(); }
    QPushButton* cancelButton() const { return cancelButton_; }
    QLabel* doneField() const { return doneField_; }
    bool inUse() const { return inUse_; }
    bool userCanceled() const { return userCanceled_; }

protected:
    // Lays out the panel; NO when it cannot be made.
    bool buildPanel(const kit::Rect& contentRect, bool splash);
    // The name the frame is kept under; empty for none.
    virtual std::string frameName() const { return "Progress_Monitor"; }

    QLabel* titleTextField_ = nullptr;
    GaugeView* gaugeView_ = nullptr;
    QPushButton* appIconButton_ = nullptr;
    kit::Ref<kit::Panel> window_;
    QPushButton* cancelButton_ = nullptr;
    QLabel* doneField_ = nullptr;
    kit::ModalSession* theSession_ = nullptr;
    bool inUse_ = false;
    bool userCanceled_ = false;
};

}  // namespace pellum
