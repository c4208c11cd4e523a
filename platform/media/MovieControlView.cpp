/*
 * Keeps a play button, a position slider and a time label in step with one movie. While an open
 * movie is attached, a 100 ms timer calls updateFromMovie, which copies the movie's state into the
 * widgets; button and slider signals carry the user's actions the other way. The slider counts
 * whole milliseconds and the movie seconds, so each crossing scales by 1000.
 */
#include "platform/media/MovieControlView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <cmath>

#include "platform/foundation/Localized.h"
#include "platform/media/MovieDocument.h"

namespace kit {

namespace {

// Rounds down and clamps negatives to zero: 125.9 gives "2:05". Minutes run past 59, so an hour is
// "60:00".
QString clock(double seconds) {
    int s = int(std::floor(std::max(0.0, seconds)));
    return QString("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
}

}  // namespace

MovieControlView::MovieControlView(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    play_ = new QPushButton(QString::fromStdString(localized("Pellum", "Play")));
    slider_ = new QSlider(Qt::Horizontal);
    time_ = new QLabel(clock(0));
    row->addWidget(play_);
    row->addWidget(slider_, 1);
    row->addWidget(time_);
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { updateFromMovie(); });
    QObject::connect(play_, &QPushButton::clicked, this, [this] {
        if (playAction) playAction();
        else if (movie_) movie_->isPlaying() ? movie_->stop() : movie_->play();
        updateFromMovie();
    });
    QObject::connect(slider_, &QSlider::valueChanged, this, [this](int ms) {
        // Seeks only while the user holds the knob, so other value changes don't move the movie.
        if (movie_ && slider_->isSliderDown()) movie_->setPosition(ms / 1000.0);
    });
    QObject::connect(slider_, &QSlider::sliderReleased, this, [this] {
        if (movie_) movie_->setPosition(slider_->value() / 1000.0);
        updateFromMovie();
    });
    // Comes last because it uses the timer and all three widgets.
    setMovie(nullptr);
}

MovieControlView::~MovieControlView() = default;

void MovieControlView::setMovie(MovieDocument* movie) {
    movie_ = movie;
    const bool on = movie && movie->isOpen();
    // playAction is tested only here, so assigning it later needs another setMovie to enable the
    // button.
    play_->setEnabled(on || playAction != nullptr);
    slider_->setEnabled(on);
    if (on) timer_->start();
    else timer_->stop();
    updateFromMovie();
}

void MovieControlView::updateFromMovie() {
    MovieDocument* m = movie_.get();
    const bool on = m && m->isOpen();
    play_->setText(QString::fromStdString(localized("Pellum", on && m->isPlaying() ? "Stop" : "Play")));
    // A refresh during a drag would pull the knob back to the playing position.
    if (slider_->isSliderDown()) return;
    // Silences valueChanged for the range and value updates below.
    const QSignalBlocker quiet(slider_);
    slider_->setRange(0, on ? int(std::lround(m->duration() * 1000)) : 0);
    slider_->setValue(on ? int(std::lround(m->position() * 1000)) : 0);
    time_->setText(clock(on ? m->position() : 0));
}

}  // namespace kit
