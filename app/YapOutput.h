// YapOutput: the output view of the PostScript code windows. The code runs in Ghostscript,
// one child per run (-dSAFER, a private folder, a time and memory limit), drawing at the
// view's size; the view shows the picture over white and, with "GridShownInUserPS", a
// grid every 72 points. A drag in the view marks the bounding box of an EPS header.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/foundation/Geometry.h"

namespace pellum {

class YapOutput : public QWidget {
public:
    explicit YapOutput(QWidget* parent = nullptr);
    ~YapOutput() override;

    // Only a different size changes the view and its picture.
    void setFrameSize(kit::Size size);
    // Scrolls the view's scroll area to the page's lower left, where the code's origin is.
    void showLowerLeft();
    kit::Size frameSize() const { return size_; }

    // Runs the code. The title goes to "BUSY" while the event loop turns, then to the
    // execution time or the PostScript error; answers whether the code ran.
    bool executePostScriptData(const std::string& data);
    bool isRunning() const { return running_; }
    // Kills the run in progress.
    void stop() { stopRequested_ = true; }
    // Where the titles go (the output window's title).
    void setTitleSink(std::function<void(const std::string&)> sink) { titleSink_ = std::move(sink); }
    const std::string& lastTitle() const { return lastTitle_; }

    // The off-screen picture: what the view shows (device pixels, top row first).
    const QImage& cacheWindow() const { return cache_; }
    // The last rectangle dragged out, in the view's coordinates (origin lower left).
    kit::Rect copyRect() const { return copyRect_; }
    void setCopyRect(const kit::Rect& r) { copyRect_ = r; }
    // The rectangle two points span, with positive width and height.
    static kit::Rect getRegion(kit::Point p, kit::Point q);

    // What wraps the user's code: the page set-up (the view's page and clip), the
    // prologue (save, showpage disabled, the page size, the time) and the epilogue.
    static std::string switchContextsWithFocus(kit::Size size);
    static std::string prologue(kit::Size size);
    static std::string epilogue();
    // The run time the epilogue wrote ("yaptime=<ms>"), -1 when none.
    static int getUserTime(const std::string& errorOutput);
    // Seconds a run may take: "NSNetTimeout", 60 when unset or 0.
    static int timeLimitSeconds();
    static constexpr std::size_t kMemoryLimit = std::size_t(768) << 20;

    QSize sizeHint() const override { return QSize(int(size_.width), int(size_.height)); }

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void setTitle(const std::string& title);
    void clearCache();
    kit::Point viewPoint(const QPointF& p) const;

    kit::Size size_{612, 792};
    QImage cache_;
    bool running_ = false;
    bool stopRequested_ = false;
    std::function<void(const std::string&)> titleSink_;
    std::string lastTitle_;
    kit::Rect copyRect_;
    bool dragging_ = false;
    kit::Point dragStart_, dragNow_;
};

}  // namespace pellum
