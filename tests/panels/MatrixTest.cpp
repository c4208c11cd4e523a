// Rearranging matrices under scripted press, drag and release.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "panels/DragMatrix.h"
#include "panels/DragPalette.h"
#include "panels/LayoutMatrix.h"
#include "panels/Nifty2DMatrix.h"
#include "panels/NiftyMatrix.h"
#include "platform/appkit/Pasteboard.h"

using namespace pellum;

namespace {

// Apart from the LayoutMatrix, each matrix below has cells 60 wide and 20 high with no gap between
// rows, so y 20 to 39 is row 1. Points written as plain numbers, such as {10, 50} for row 2,
// depend on this size.
constexpr QSize cell{60, 20};

// Builds one mouse event at a point in the widget's own coordinates and delivers it through
// sendEvent, so the handlers have finished when it returns. Qt reports a move with no changed
// button but the left one still held, and a release with the left button changed and none held.
void send(QWidget* w, QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = {}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, mods);
    QApplication::sendEvent(w, &e);
}

// Presses, moves to the halfway point, moves to the target and releases, with the same modifiers
// on every event. When both points are equal the moves still arrive, which the cases that drop a
// cell on itself use.
void drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods) {
    send(w, QEvent::MouseButtonPress, from, mods);
    send(w, QEvent::MouseMove, (from + to) / 2, mods);
    send(w, QEvent::MouseMove, to, mods);
    send(w, QEvent::MouseButtonRelease, to, mods);
}

// Gives each cell its reading-order index as title and tag: with 3 columns, row 1, column 2
// becomes 5. A tag thus remembers where its cell started.
template <class M>
void fill(M& m) {
    for (int r = 0; r < m.numberOfRows(); ++r)
        for (int c = 0; c < m.numberOfColumns(); ++c)
            m.putCell(r, c, {std::to_string(r * m.numberOfColumns() + c), {}, false, r * m.numberOfColumns() + c, true});
}

// Reads the tags back in reading order, so entry i is the starting position of the cell that now
// stands at i. {0, 2, 3, 1, 4} means that cell 1 went to position 3.
template <class M>
std::vector<int> tags(M& m) {
    std::vector<int> t;
    for (int r = 0; r < m.numberOfRows(); ++r)
        for (int c = 0; c < m.numberOfColumns(); ++c) t.push_back(m.cellAt(r, c)->tag);
    return t;
}

QPoint centreOf(const NiftyMatrix& m, int row, int column) { return m.cellFrame(row, column).center(); }

}  // namespace

TEST(NiftyMatrix, SuperDragMovesARowAndShiftsThoseBetween) {
    struct Case {
        int from, to;
        Qt::KeyboardModifiers held;
        std::vector<int> order;
        int moves;
    };
    // Taking 1 out of 0 1 2 3 4 leaves 0 2 3 4, and putting it in at index 3 gives 0 2 3 1 4. A
    // drop on the starting row changes nothing and reports no move. Qt on the Mac gives the
    // Control key as MetaModifier and Command as ControlModifier, so the last case shows that
    // Command does not start a move.
    const Case cases[] = {
        {1, 3, Qt::MetaModifier, {0, 2, 3, 1, 4}, 1},
        {3, 0, Qt::MetaModifier, {3, 0, 1, 2, 4}, 1},
        {2, 2, Qt::MetaModifier, {0, 1, 2, 3, 4}, 0},
        {1, 3, Qt::NoModifier, {0, 1, 2, 3, 4}, 0},
        {1, 3, Qt::ControlModifier, {0, 1, 2, 3, 4}, 0},
    };
    for (const Case& k : cases) {
        NiftyMatrix m(5, 1, cell);
        fill(m);
        int moves = 0, actions = 0;
        m.cellDidMove = [&](NiftyMatrix*) { ++moves; };
        m.action = [&](NiftyMatrix*) { ++actions; };
        drag(&m, centreOf(m, k.from, 0), centreOf(m, k.to, 0), k.held);
        EXPECT_EQ(tags(m), k.order) << k.from << "->" << k.to;
        EXPECT_EQ(moves, k.moves);
        // The action is sent once whether or not a cell moved; cellDidMove is what tells the two
        // apart.
        EXPECT_EQ(actions, 1);
        // The chosen cell stays chosen where it went.
        EXPECT_EQ(m.cellAt(m.selectedRow(), 0)->tag, k.from);
        EXPECT_EQ(m.activeCell(), nullptr);
    }
}

TEST(NiftyMatrix, AMoveDrawsNoCellAndShowsTheSlot) {
    NiftyMatrix m(6, 1, cell);
    fill(m);
    // repaint() does nothing on a hidden widget, so the matrix must be shown for the loop below to
    // exercise painting.
    m.show();
    send(&m, QEvent::MouseButtonPress, centreOf(m, 1, 0), Qt::MetaModifier);
    ASSERT_NE(m.activeCell(), nullptr);
    EXPECT_EQ(m.activeCell()->tag, 1);
    // The matrix picture holds the slot the cell left: dark, not the base colour.
    const QImage picture = m.matrixCache().toImage();
    EXPECT_LT(qGray(picture.pixel(cell.width() / 2, cell.height() + cell.height() / 2)), 80);
    // Counted after the press, so cells drawn while the matrix picture was being made do not
    // matter.
    const long drawn = m.cellDrawCount();
    // The matrix is 120 high, so 200 lies below it and -40 above. The upper point comes last
    // because the next check expects the frame held at the top.
    for (int y : {30, 55, 80, 200, -40}) {
        send(&m, QEvent::MouseMove, {30, y}, Qt::MetaModifier);
        m.repaint();
        (void)m.grab();
    }
    EXPECT_EQ(m.cellDrawCount(), drawn);
    // The frame followed the mouse, held inside the matrix.
    EXPECT_EQ(m.movingFrame().top(), 0);
    send(&m, QEvent::MouseMove, {30, 200}, Qt::MetaModifier);
    // QRect::bottom() is top + height - 1, so a frame resting on the lower edge ends at height() -
    // 1.
    EXPECT_EQ(m.movingFrame().bottom(), m.height() - 1);
    send(&m, QEvent::MouseButtonRelease, {30, 200}, Qt::MetaModifier);
    EXPECT_EQ(tags(m), (std::vector<int>{0, 2, 3, 4, 5, 1}));
    (void)m.grab();
    EXPECT_GT(m.cellDrawCount(), drawn);
}

TEST(NiftyMatrix, CachesAreKeptWhileTheirSizeHolds) {
    QPixmap image;
    EXPECT_TRUE(NiftyMatrix::sizeCacheWindowTo(image, {10, 5}));
    // A pixmap's cache key changes when it is replaced or painted on, so an equal key later shows
    // that the same image was kept, which the return value alone would not prove.
    const qint64 key = image.cacheKey();
    EXPECT_FALSE(NiftyMatrix::sizeCacheWindowTo(image, {10, 5}));
    EXPECT_EQ(image.cacheKey(), key);
    EXPECT_TRUE(NiftyMatrix::sizeCacheWindowTo(image, {10, 6}));
    EXPECT_EQ(image.size(), QSize(10, 6));
}

TEST(NiftyMatrix, AutoscrollKeepsTickingWhileTheMouseRests) {
    QScrollArea area;
    area.resize(120, 100);
    auto* m = new NiftyMatrix(30, 1, cell);
    fill(*m);
    m->placeIn(&area);
    area.show();
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    send(m, QEvent::MouseButtonPress, centreOf(*m, 1, 0), Qt::MetaModifier);
    EXPECT_FALSE(m->periodicEventsRunning());
    // Below the visible part: it scrolls, and periodic events start at 0.1 s.
    const QPoint below = m->mapFrom(area.viewport(), QPoint(30, area.viewport()->height() + 5));
    // The point is 5 pixels below the viewport, mapped into the matrix's coordinates because
    // send() expects those. The move itself scrolls once, before any tick.
    send(m, QEvent::MouseMove, below, Qt::MetaModifier);
    EXPECT_TRUE(m->periodicEventsRunning());
    int last = bar->value();
    EXPECT_GT(last, 0);
    // The ticks are called directly, with no mouse event between them and no wait for a timer.
    // Each one must scroll further on its own.
    for (int tick = 0; tick < 3; ++tick) {
        m->periodicEvent();
        EXPECT_GT(bar->value(), last) << "tick " << tick;
        last = bar->value();
    }
    // Back inside: the ticks stop.
    send(m, QEvent::MouseMove, m->mapFrom(area.viewport(), QPoint(30, 40)), Qt::MetaModifier);
    EXPECT_FALSE(m->periodicEventsRunning());
    send(m, QEvent::MouseButtonRelease, m->mapFrom(area.viewport(), QPoint(30, 40)), Qt::MetaModifier);
    EXPECT_FALSE(m->periodicEventsRunning());
    EXPECT_NE(tags(*m)[1], 1);
}

TEST(Nifty2DMatrix, ShiftsInReadingOrderOrSwaps) {
    struct Case {
        bool shift;
        int from, to;  // positions in a 3 x 3 matrix
        std::vector<int> order;
    };
    // Positions count in reading order. With shifting, 7 to 2 takes the cell out of row 2, column
    // 1, and cells 2 to 6 each go one place on, while 8 stays. Without it, only the two ends trade
    // places: 1 and 4 swap and 2 and 3 keep theirs.
    const Case cases[] = {
        {true, 1, 4, {0, 2, 3, 4, 1, 5, 6, 7, 8}},
        {true, 7, 2, {0, 1, 7, 2, 3, 4, 5, 6, 8}},
        {false, 1, 4, {0, 4, 2, 3, 1, 5, 6, 7, 8}},
        {true, 5, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& k : cases) {
        Nifty2DMatrix m(3, 3, cell);
        fill(m);
        m.setShiftCells(k.shift);
        int moves = 0;
        m.cellDidMove = [&](NiftyMatrix*) { ++moves; };
        drag(&m, centreOf(m, k.from / 3, k.from % 3), centreOf(m, k.to / 3, k.to % 3), Qt::MetaModifier);
        EXPECT_EQ(tags(m), k.order) << k.from << "->" << k.to << " shift " << k.shift;
        EXPECT_EQ(moves, k.from == k.to ? 0 : 1);
        // The selection follows the dragged cell to its target in both modes, also when it was
        // dropped where it began.
        EXPECT_EQ(m.positionForRowColumn(m.selectedRow(), m.selectedColumn()), k.to);
    }
}

TEST(Nifty2DMatrix, DisabledCellsAndThePlainDrag) {
    Nifty2DMatrix m(2, 3, cell);
    fill(m);
    // This is the cell tagged 4. It can neither be picked up nor be dropped on, as the first two
    // drags show.
    m.cellAt(1, 1)->enabled = false;
    int moves = 0;
    m.cellDidMove = [&](NiftyMatrix*) { ++moves; };
    const std::vector<int> start = tags(m);
    drag(&m, centreOf(m, 0, 0), centreOf(m, 1, 1), Qt::MetaModifier);  // onto a disabled cell
    drag(&m, centreOf(m, 1, 1), centreOf(m, 0, 0), Qt::MetaModifier);  // a disabled cell
    drag(&m, centreOf(m, 0, 0), centreOf(m, 1, 2), Qt::NoModifier);    // Control not held
    EXPECT_EQ(tags(m), start);
    EXPECT_EQ(moves, 0);
    m.setDoesntNeedControl(true);
    drag(&m, centreOf(m, 0, 0), centreOf(m, 1, 2), Qt::NoModifier);
    // Cell 0 goes to the end and the rest shift back by one, among them the disabled cell 4, which
    // lands at position 3. Being disabled does not keep a cell from being shifted by another's
    // move.
    EXPECT_EQ(tags(m), (std::vector<int>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(moves, 1);
    int r = 0, c = 0;
    m.getRowAndColumnForPosition(r, c, 5);
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 2));
    // Position 0 now holds the cell tagged 1. Moving it to position 4 puts it at row 4 / 3 = 1,
    // column 4 % 3 = 1, without any mouse event.
    m.putCellAtInto(0, 4);
    EXPECT_EQ(m.cellAt(1, 1)->tag, 1);
}

namespace {
// Records a drag instead of running it, since a real one would wait for the user's mouse. It
// copies the bytes of each format, because the mime data belongs to the QDrag and goes away with
// it, and answers as if a copy had been dropped.
struct RecordingMatrix : DragMatrix {
    using DragMatrix::DragMatrix;
    std::vector<std::pair<std::string, QByteArray>> drags;
    // Sampled inside dragImage, since weAreDragging() is true only while the drag lasts and is
    // false again once the press returns.
    bool draggingDuring = false;
    Qt::DropAction dragImage(QDrag& d) override {
        draggingDuring = weAreDragging();
        for (const QString& f : d.mimeData()->formats()) drags.emplace_back(f.toStdString(), d.mimeData()->data(f));
        return Qt::CopyAction;
    }
};
// An owner that names a type but declines to supply data; the press must then start no drag at
// all.
struct Refusing : DragMatrixOwner {
    std::string pasteboardType() const override { return "application/x-test"; }
    bool fillPasteboardForCell(kit::Pasteboard&, const NiftyMatrix::Cell&) override { return false; }
};
}  // namespace

TEST(DragMatrix, APlainPressDragsTheOwnersDataAControlDragRearranges) {
    RecordingMatrix m(2, 2, cell, DragPalette::instance());
    fill(m);
    // The press alone starts the drag; neither a move nor a release is sent.
    send(&m, QEvent::MouseButtonPress, centreOf(m, 1, 0));
    ASSERT_EQ(m.drags.size(), 1u);
    EXPECT_EQ(m.drags[0].first, DragPalette::patternDragType);
    EXPECT_EQ(m.drags[0].second, QByteArray("2"));
    EXPECT_TRUE(m.draggingDuring);
    EXPECT_FALSE(m.weAreDragging());
    EXPECT_EQ(m.tag(), 2);
    send(&m, QEvent::MouseButtonPress, {cell.width() * 3, 5});  // no cell
    EXPECT_EQ(m.drags.size(), 1u);
    // With Control the cells swap places.
    drag(&m, centreOf(m, 0, 0), centreOf(m, 1, 1), Qt::MetaModifier);
    // Only 0 and 3 traded places. Shifting would have given 1 2 3 0.
    EXPECT_EQ(tags(m), (std::vector<int>{3, 1, 2, 0}));
    EXPECT_EQ(m.drags.size(), 1u);
    // Only inside the application.
    EXPECT_EQ(DragMatrix::draggingSourceOperationMaskForLocal(true), Qt::CopyAction);
    EXPECT_EQ(DragMatrix::draggingSourceOperationMaskForLocal(false), Qt::IgnoreAction);

    Refusing refusing;
    RecordingMatrix r(1, 1, cell, &refusing);
    fill(r);
    send(&r, QEvent::MouseButtonPress, centreOf(r, 0, 0));
    EXPECT_TRUE(r.drags.empty());
}

TEST(LayoutMatrix, ARowMovesWithItsSwitches) {
    LayoutMatrix m;
    // The last two values are visible and locked. Rows b and c differ in visibility, so a switch
    // left behind in its old slot would show up after the move.
    m.renewRows({{"a", 0, true, false}, {"b", 1, false, true}, {"c", 2, true, true}});
    m.show();
    const auto at = [](int row) { return QPoint(20, row * LayoutMatrix::rowHeight + 10); };
    // Here the Alternate key starts the move, where the NiftyMatrix tests hold Control.
    send(&m, QEvent::MouseButtonPress, at(1), Qt::AltModifier);
    EXPECT_EQ(m.movedCellTag(), 1);
    const long drawn = m.cellDrawCount();
    send(&m, QEvent::MouseMove, at(2), Qt::AltModifier);
    m.repaint();
    EXPECT_EQ(m.cellDrawCount(), drawn);
    send(&m, QEvent::MouseButtonRelease, at(2), Qt::AltModifier);
    const std::vector<LayoutMatrix::Row> rows = m.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].title, "c");
    EXPECT_TRUE(rows[1].visible && rows[1].locked);
    EXPECT_EQ(rows[2].title, "b");
    EXPECT_TRUE(!rows[2].visible && rows[2].locked);
    EXPECT_EQ(m.movedCellRow(), 2);
}

TEST(NiftyMatrix, ACellWiderThanTheViewScrollsOnlyUpAndDown) {
    QScrollArea area;
    area.resize(40, 100);
    auto* m = new NiftyMatrix(30, 1, cell);
    fill(*m);
    m->placeIn(&area);
    area.show();
    // A 60-wide cell can never fit in this view. If its overhang at the sides counted as leaving
    // the view, every move would start the periodic events.
    ASSERT_LT(m->visibleRect().width(), cell.width());
    send(m, QEvent::MouseButtonPress, {10, 30}, Qt::MetaModifier);
    const long drawn = m->cellDrawCount();
    send(m, QEvent::MouseMove, {10, 50}, Qt::MetaModifier);
    EXPECT_FALSE(m->periodicEventsRunning());
    EXPECT_EQ(m->cellDrawCount(), drawn);
    send(m, QEvent::MouseButtonRelease, {10, 50}, Qt::MetaModifier);
}
