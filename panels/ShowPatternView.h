// ShowPatternView: the pattern editor's preview. It owns the pattern being edited, shows
// it filling its bounds, drags it out as a pattern and takes a dropped pattern for editing.
#pragma once

#include <QWidget>
#include <functional>

class QMimeData;

#include "panels/Pattern.h"

namespace pellum {

class ShowPatternView : public QWidget {
public:
    explicit ShowPatternView(QWidget* parent = nullptr);

    // Takes the pattern as the editor's working copy (XUID 1) and redisplays.
    void setPattern(kit::Ref<Pattern> pattern);
    Pattern* pattern() const { return pattern_.get(); }
    // Drops the pattern without anything else.
    void forgetPattern() { pattern_ = nullptr; }
    // Shows the pattern and tells the editor to load it.
    void editPattern(kit::Ref<Pattern> pattern);
    std::function<void(Pattern*)> updateForPattern;

    bool weAreDragging() const { return weAreDragging_; }
    // The pattern of dropped data; null when it holds none or is damaged.
    static kit::Ref<Pattern> patternFromMime(const QMimeData* data);
    bool performDrop(const QMimeData* data);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    kit::Ref<Pattern> pattern_;
    bool weAreDragging_ = false;
};

}  // namespace pellum
