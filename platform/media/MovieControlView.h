// MovieControlView: the control bar of one movie: a play/stop button, a slider over the
// movie's time and the time shown. It follows the movie while it is shown.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/foundation/Object.h"

class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace kit {

class MovieDocument;

class MovieControlView : public QWidget {
public:
    explicit MovieControlView(QWidget* parent = nullptr);
    ~MovieControlView() override;

    // The movie the bar controls (kept while shown); null leaves the bar disabled.
    void setMovie(MovieDocument* movie);
    MovieDocument* movie() const { return movie_.get(); }
    // Sent by the play button in place of playing or stopping the movie itself.
    std::function<void()> playAction;

    // Takes the movie's state: the button's title, the slider's place, the time.
    void updateFromMovie();

    QPushButton* playButton() const { return play_; }
    QSlider* positionSlider() const { return slider_; }
    QLabel* timeLabel() const { return time_; }

private:
    Ref<MovieDocument> movie_;
    QPushButton* play_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* time_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace kit
