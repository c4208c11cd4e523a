// Drops on a document page as Qt drag events: colours onto a graphic's slot, files as
// graphics with the alerts of the Link wish, unimportable files, other programs' data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "app/DocumentVellix.h"
#include "model/Image.h"
#include "model/Rectangle.h"
#include "model/TextGraphic.h"
#include "canvas/AcceptingScrollView.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/TiledScrollView.h"
#include "paths/MRectangle.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/Scroller.h"
#include "panels/Pattern.h"
#include "platform/appkit/Alert.h"

namespace pellum {
namespace {

class Drops : public ::testing::Test {
protected:
    void SetUp() override {
        Pattern::registerLibrary();
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return answer;
        });
        doc = DocumentVellix::newDocument();
        rect = kit::make<Rectangle>();
        rect->init();
        rect->setBounds({100, 100, 80, 60});
        rect->deselect();
        doc->canvas()->insertGraphic(rect.get());
    }
    void TearDown() override {
        doc->closeWindowNow();
        kit::setAlertHook(nullptr);
    }
    // Sends enter, move and drop at the page point; answers whether the drop was taken
    // and sets the operation the move was answered with.
    bool drop(QMimeData* md, kit::Point pagePoint, Qt::DropActions actions, Qt::DropAction* answered = nullptr,
              Qt::KeyboardModifiers keys = Qt::NoModifier) {
        kit::Point inWindow = doc->canvas()->hostView()->convertPointToView(pagePoint, nullptr);
        return dropInWindow(md, inWindow, actions, answered, keys);
    }
    bool dropInWindow(QMimeData* md, kit::Point inWindow, Qt::DropActions actions, Qt::DropAction* answered = nullptr,
                      Qt::KeyboardModifiers keys = Qt::NoModifier) {
        std::unique_ptr<QMimeData> owned(md);
        kit::Window* w = doc->window();
        auto widgetPoint = [w](kit::Point p) {
            return QPointF(p.x, w->contentSize().height - p.y + w->menuBarHeight());
        };
        const QPointF at = widgetPoint(inWindow);
        QWidget* widget = w->widget();
        QDragEnterEvent enter((enteredAt ? widgetPoint(*enteredAt) : at).toPoint(), actions, md, Qt::LeftButton, keys);
        QApplication::sendEvent(widget, &enter);
        QDragMoveEvent move(at.toPoint(), actions, md, Qt::LeftButton, keys);
        QApplication::sendEvent(widget, &move);
        if (answered) *answered = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        if (!move.isAccepted()) return false;
        if (beforeDrop) beforeDrop();
        QDropEvent dropped(at, actions, md, Qt::LeftButton, keys);
        QApplication::sendEvent(widget, &dropped);
        return dropped.isAccepted();
    }
    QMimeData* files(const std::vector<QString>& paths) {
        auto* md = new QMimeData;
        QList<QUrl> urls;
        for (const auto& p : paths) urls << QUrl::fromLocalFile(p);
        md->setUrls(urls);
        return md;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return dir.filePath(name);
    }
    QString png(const QString& name) {
        QImage(24, 16, QImage::Format_RGB32).save(dir.filePath(name));
        return dir.filePath(name);
    }
    int countOf(const char* cls) {
        int n = 0;
        for (auto& g : doc->canvas()->glist()) n += g->className() == cls;
        return n;
    }

    kit::Ref<DocumentVellix> doc;
    kit::Ref<Rectangle> rect;
    QTemporaryDir dir;
    std::vector<kit::AlertRequest> alerts;
    int answer = kit::AlertDefaultReturn;
    std::function<void()> beforeDrop;
    // Where the drag enters the window, when not at the drop point (window coordinates).
    std::optional<kit::Point> enteredAt;
};

// A drag whose source hands out nothing once the drop comes.
class FadingMimeData : public QMimeData {
public:
    bool gone = false;

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override {
        return gone ? QVariant() : QMimeData::retrieveData(type, preferred);
    }
};

TEST_F(Drops, ColourGoesToTheSlotUnderThePointerAndUndoes) {
    auto* md = new QMimeData;
    md->setData("application/x-color", QByteArray("#00ff00"));
    Qt::DropAction op;
    ASSERT_TRUE(drop(md, {140, 130}, Qt::CopyAction | Qt::MoveAction, &op));
    kit::Color* c = rect->fillColor();
    ASSERT_TRUE(c);
    float r, g, b;
    c->getRGB(&r, &g, &b);
    EXPECT_NEAR(g, 1.0, 0.01);
    EXPECT_NEAR(r, 0.0, 0.01);
    std::string title;
    doc->ChangeManager::validateMenuItem("undoChange:", title);
    EXPECT_NE(title.find("Basic Color"), std::string::npos) << title;
    // Nothing there takes a colour: refused.
    auto* miss = new QMimeData;
    miss->setData("application/x-color", QByteArray("#0000ff"));
    EXPECT_FALSE(drop(miss, {400, 500}, Qt::CopyAction, &op));
    EXPECT_EQ(op, Qt::IgnoreAction);
}

TEST_F(Drops, FilesBecomeGraphicsAtThePoint) {
    const QString broken = write("broken.png", "not a picture");
    EXPECT_TRUE(drop(files({broken, png("a.png"), png("b.png")}), {300, 300}, Qt::CopyAction));
    EXPECT_EQ(countOf("Image"), 2);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Unable to import that image into Pellum.");
    // A file that cannot be imported, without the Link wish: nothing, and no alert.
    alerts.clear();
    EXPECT_FALSE(drop(files({write("data.bin", QByteArray(64, '\x01'))}), {300, 300}, Qt::CopyAction));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(doc->canvas()->glist().size(), 3u);
}

TEST_F(Drops, LinkWishAsksHowTheFileAppears) {
    const QString rtf = write("note.rtf", "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 Linked words}");
    Qt::DropAction op;
    answer = kit::AlertDefaultReturn;  // File Contents
    ASSERT_TRUE(drop(files({rtf}), {300, 300}, Qt::LinkAction, &op));
    EXPECT_EQ(op, Qt::LinkAction);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].defaultButton, "File Contents");
    EXPECT_EQ(alerts[0].alternateButton, "File Icon");
    EXPECT_EQ(alerts[0].otherButton, "Link Button");
    TextGraphic* text = nullptr;
    for (auto& g : doc->canvas()->glist())
        if (auto* t = dynamic_cast<TextGraphic*>(g.get())) text = t;
    ASSERT_TRUE(text);
    ASSERT_TRUE(text->link());
    EXPECT_EQ(QString::fromStdString(text->link()->sourceFilename()), QFileInfo(rtf).absoluteFilePath());
    // An unimportable file with the wish offers File Icon or Link Button.
    alerts.clear();
    answer = kit::AlertAlternateReturn;  // Link Button
    ASSERT_TRUE(drop(files({write("data.bin", QByteArray(64, '\x01'))}), {200, 400}, Qt::LinkAction));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].defaultButton, "File Icon");
    EXPECT_EQ(alerts[0].alternateButton, "Link Button");
    EXPECT_EQ(countOf("Image"), 1);
}

TEST_F(Drops, OtherProgramsDataIsPasted) {
    auto* md = new QMimeData;
    md->setText("dropped words");
    EXPECT_TRUE(drop(md, {300, 300}, Qt::CopyAction));
    EXPECT_EQ(countOf("TextGraphic"), 1);
}

TEST_F(Drops, DataReadDuringTheDragStandsInWhenTheDropHasNone) {
    auto* md = new FadingMimeData;
    md->setUrls({QUrl::fromLocalFile(png("late.png"))});
    beforeDrop = [md] { md->gone = true; };
    EXPECT_TRUE(drop(md, {300, 300}, Qt::CopyAction));
    EXPECT_EQ(countOf("Image"), 1);
}

// Over the scroll view's border (here its vertical scroller) a drop reaches the page.
TEST_F(Drops, TheScrollViewsBorderPassesDropsToThePage) {
    TiledScrollView* scroll = doc->scrollView();
    ASSERT_TRUE(scroll);
    kit::Scroller* bar = scroll->verticalScroller();
    const kit::Rect f = bar->frame();
    const kit::Point onBar = bar->superview()->convertPointToView({f.midX(), f.midY()}, nullptr);
    ASSERT_EQ(doc->window()->contentView()->hitTest(onBar), bar);
    EXPECT_TRUE(dropInWindow(files({png("edge.png")}), onBar, Qt::CopyAction));
    EXPECT_EQ(countOf("Image"), 1);
    // A colour there finds no graphic under the pointer: refused.
    auto* colour = new QMimeData;
    colour->setData("application/x-color", QByteArray("#00ff00"));
    EXPECT_FALSE(dropInWindow(colour, onBar, Qt::CopyAction));
}

// Effect files dropped on a page: the front-most path graphic under the pointer takes the
// effects as one undoable step; with Alt the file's graphic is placed at the point.
TEST_F(Drops, EffectFilesReachThePathGraphicOrArePlaced) {
    auto source = kit::make<MRectangle>();
    source->init();
    source->setBounds({0, 0, 40, 40});
    source->changeUseMultiple(true);
    source->changeNumber(5);
    const QString fx = dir.filePath("five.pellumFX");
    ASSERT_TRUE(GraphicViewVellix::saveGraphicToFXFile(source.get(), fx.toStdString()));

    // Points inside the shown part of the page.
    const kit::Rect vis = doc->canvas()->visibleRect();
    const kit::Point empty{vis.minX() + 260, vis.minY() + 40}, onTarget{vis.minX() + 60, vis.minY() + 60};
    auto target = kit::make<MRectangle>();
    target->init();
    target->setBounds({vis.minX() + 20, vis.minY() + 20, 100, 80});
    target->deselect();
    doc->canvas()->insertGraphic(target.get());
    ASSERT_FALSE(target->useMultiple());

    // As desktops drag files: the list and its text.
    auto fxDrag = [&] {
        QMimeData* md = files({fx});
        md->setText(QUrl::fromLocalFile(fx).toString());
        return md;
    };
    Qt::DropAction op;
    EXPECT_FALSE(drop(files({fx}), empty, Qt::CopyAction | Qt::MoveAction, &op));  // nothing there
    EXPECT_FALSE(drop(fxDrag(), {140, 130}, Qt::CopyAction | Qt::MoveAction, &op));  // a plain rectangle
    // Entering over the empty spot, then moving onto the graphic.
    enteredAt = doc->canvas()->hostView()->convertPointToView(empty, nullptr);
    ASSERT_TRUE(drop(fxDrag(), onTarget, Qt::CopyAction | Qt::MoveAction, &op));
    enteredAt.reset();
    EXPECT_TRUE(target->useMultiple());
    EXPECT_EQ(target->number(), 5);
    std::string title;
    doc->ChangeManager::validateMenuItem("undoChange:", title);
    EXPECT_EQ(title, "Undo Paste Effects");
    doc->undoChange();
    EXPECT_FALSE(target->useMultiple());

    // Alt held over the drop: the file's graphic lands at the point, even on an empty spot.
    const std::size_t before = doc->canvas()->glist().size();
    ASSERT_TRUE(drop(fxDrag(), empty, Qt::CopyAction, &op, Qt::AltModifier));
    EXPECT_EQ(op, Qt::CopyAction);
    ASSERT_EQ(doc->canvas()->glist().size(), before + 1);
    EXPECT_NEAR(doc->canvas()->glist().front()->bounds().midX(), empty.x, 1);
    EXPECT_FALSE(target->useMultiple());
    EXPECT_EQ(countOf("TextGraphic"), 0);  // never the file's name as text
    EXPECT_TRUE(alerts.empty());
}

// A document view whose delegate takes patterns of one type.
struct PatternShelf : kit::View, PatternDropDelegateHolder, PatternDropDelegate {
    PatternDropDelegate* delegate() const override { return const_cast<PatternShelf*>(this); }
    std::string pasteboardType() const override { return NEW_PATTERN_DRAG_PBTYPE; }
    bool addPatternImage(kit::Object* pattern, const QImage& image) override {
        auto* p = kit::cast<Pattern>(pattern);
        added.push_back(p ? p->patternName() : "?");
        imageWidths.push_back(image.width());
        return true;
    }
    std::vector<std::string> added;
    std::vector<int> imageWidths;
};

TEST(AcceptingScrollView, TakesThePlaceOfAScrollViewAndHandsPatternsToTheDelegate) {
    Pattern::registerLibrary();
    auto super = kit::make<kit::View>(kit::Rect(0, 0, 300, 300));
    auto old = kit::make<TiledScrollView>(kit::Rect(10, 20, 200, 150));
    super->addSubview(old.get());
    auto shelf = kit::make<PatternShelf>();
    old->setDocumentView(shelf.get());
    kit::Ref<AcceptingScrollView> view = AcceptingScrollView::initFrom(old.get());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), kit::Rect(10, 20, 200, 150));
    EXPECT_EQ(view->superview(), super.get());
    EXPECT_EQ(old->superview(), nullptr);
    EXPECT_EQ(view->documentView(), shelf.get());
    EXPECT_EQ(old->documentView(), nullptr);
    EXPECT_EQ(view->registeredDraggedTypes(), std::vector<std::string>{NEW_PATTERN_DRAG_PBTYPE});

    kit::Pasteboard* pb = kit::Pasteboard::named("pattern drag test");
    const QImage image(12, 12, QImage::Format_ARGB32);
    // Other types are refused; junk of the type is read as no pattern.
    pb->setForeignData({{kit::StringPboardType, kit::Bytes{'x'}}});
    kit::DraggingInfo other(pb, {5, 5}, kit::DragOperationCopy, 0, image);
    EXPECT_EQ(view->draggingEntered(other), kit::DragOperationNone);
    pb->setForeignData({{NEW_PATTERN_DRAG_PBTYPE, kit::Bytes{'j', 'u', 'n', 'k'}}});
    kit::DraggingInfo junk(pb, {5, 5}, kit::DragOperationCopy, 0, image);
    EXPECT_EQ(view->draggingEntered(junk), kit::DragOperationCopy);
    EXPECT_FALSE(view->performDragOperation(junk));
    EXPECT_TRUE(shelf->added.empty());

    auto pattern = kit::make<Pattern>();
    const float bbox[4] = {0, 0, 8, 8};
    pattern->initPatternNameBboxTilingTypeXStepYStepAndGraphics("Dots", bbox, 1, 8, 8, nullptr);
    pb->setForeignData({{NEW_PATTERN_DRAG_PBTYPE, Pattern::dataForPattern(pattern.get())}});
    kit::DraggingInfo good(pb, {5, 5}, kit::DragOperationCopy, 0, image);
    EXPECT_TRUE(view->performDragOperation(good));
    EXPECT_EQ(shelf->added, std::vector<std::string>{"Dots"});
    EXPECT_EQ(shelf->imageWidths, std::vector<int>{12});
}

// A plain scroll view passes drags on only to a document view that takes them.
TEST(ScrollViewDrags, ADocumentViewThatTakesNoDropsRefuses) {
    auto scroll = kit::make<TiledScrollView>(kit::Rect(0, 0, 200, 150));
    scroll->setDocumentView(kit::make<kit::View>(kit::Rect(0, 0, 400, 400)).get());
    kit::Pasteboard* pb = kit::Pasteboard::named("scroll drag test");
    pb->setForeignData({{kit::StringPboardType, kit::Bytes{'x'}}});
    kit::DraggingInfo info(pb, {5, 5}, kit::DragOperationCopy, 0);
    EXPECT_TRUE(scroll->registeredDraggedTypes().empty());
    EXPECT_EQ(scroll->draggingEntered(info), kit::DragOperationNone);
    EXPECT_FALSE(scroll->performDragOperation(info));
}

}  // namespace
}  // namespace pellum

namespace pellum {
namespace {

kit::Ref<Pattern> droppedPattern(const std::string& name, int xuid) {
    float box[4] = {0, 0, 8, 8};
    auto p = kit::make<Pattern>();
    p->initPatternNameBboxTilingTypeXStepYStepAndGraphics(name, box, 1, 8, 8, kit::Array::array());
    p->setXUID(xuid);
    return p;
}

QMimeData* patternDrag(const kit::Bytes& data) {
    auto* md = new QMimeData;
    md->setData(NEW_PATTERN_DRAG_PBTYPE, QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
    return md;
}

}  // namespace

// A pattern dragged onto a page: the walk from the front skips graphics that take no
// pattern; a working copy of the editor joins the library first, and one refused by the
// library fills nothing; each fill is one Undo step that gives the old fill back.
TEST_F(Drops, PatternsFillTheFrontMostPathGraphicAsOneStep) {
    auto* canvas = doc->canvas();
    const kit::Rect vis = canvas->visibleRect();
    // The plain rectangle lies over part of the path rectangle, in front of it.
    rect->setBounds({vis.minX() + 20, vis.minY() + 20, 60, 60});
    auto target = kit::make<MRectangle>();
    target->init();
    target->setBounds({vis.minX() + 20, vis.minY() + 20, 160, 100});
    target->setDrawRect(target->bounds());  // as made with the mouse
    target->deselect();
    canvas->insertGraphic(target.get());
    // Behind the plain rectangle.
    auto& list = canvas->mutableGlist();
    std::rotate(list.begin(), list.begin() + 1, list.end());
    ASSERT_EQ(list.back().get(), target.get());
    const kit::Point onBoth{vis.minX() + 40, vis.minY() + 40}, empty{vis.minX() + 300, vis.minY() + 300};
    ASSERT_FALSE(target->usePattern());

    if (!Pattern::patternExists("DropStripes")) ASSERT_TRUE(Pattern::addPattern(droppedPattern("DropStripes", 0).get()));
    const std::string fresh = "DropFresh" + std::to_string(QCoreApplication::applicationPid());
    struct Case {
        const char* what;
        kit::Ref<Pattern> pattern;
        int answer;  // to a name clash
        bool taken;
        std::string fill;
    } const cases[] = {
        {"library pattern", droppedPattern("DropStripes", 0), kit::AlertDefaultReturn, true, "DropStripes"},
        {"editor's new pattern", droppedPattern(fresh, 1), kit::AlertDefaultReturn, true, fresh},
        {"editor's copy of a taken name, cancelled", droppedPattern("DropStripes", 1), kit::AlertAlternateReturn,
         false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        answer = k.answer;
        const bool usedBefore = target->usePattern(), filledBefore = target->useFill();
        const std::string before = target->patternName();
        Qt::DropAction op;
        EXPECT_EQ(drop(patternDrag(Pattern::dataForPattern(k.pattern.get())), onBoth, Qt::CopyAction, &op), k.taken);
        EXPECT_EQ(op, Qt::CopyAction);
        if (!k.taken) {
            EXPECT_EQ(target->usePattern(), usedBefore);
            continue;
        }
        EXPECT_TRUE(target->usePattern());
        EXPECT_EQ(target->patternName(), k.fill);
        ASSERT_TRUE(Pattern::patternExists(k.fill));
        std::string title;
        doc->ChangeManager::validateMenuItem("undoChange:", title);
        EXPECT_EQ(title, "Undo Pattern");
        doc->undoChange();
        EXPECT_EQ(target->usePattern(), usedBefore);
        EXPECT_EQ(target->useFill(), filledBefore);
        EXPECT_EQ(target->patternName(), before);
        doc->redoChange();
        EXPECT_EQ(target->patternName(), k.fill);
    }
    // Nothing there takes it, or the data is damaged: refused.
    Qt::DropAction op;
    EXPECT_FALSE(drop(patternDrag(Pattern::dataForPattern(droppedPattern("DropStripes", 0).get())), empty,
                      Qt::CopyAction, &op));
    EXPECT_FALSE(drop(patternDrag(kit::Bytes{'P', 'L', 'A', 0, 1, 2, 3}), onBoth, Qt::CopyAction, &op));
}

// A dropped pattern named after an operator never redefines it in output.
TEST_F(Drops, APatternNamedShowpageReachesNoOutput) {
    auto* canvas = doc->canvas();
    const kit::Rect vis = canvas->visibleRect();
    auto target = kit::make<MRectangle>();
    target->init();
    target->setBounds({vis.minX() + 200, vis.minY() + 200, 80, 80});
    target->setDrawRect(target->bounds());
    target->deselect();
    canvas->insertGraphic(target.get());
    if (!Pattern::patternExists("showpage")) Pattern::addPattern(droppedPattern("showpage", 0).get());
    ASSERT_TRUE(drop(patternDrag(Pattern::dataForPattern(droppedPattern("showpage", 0).get())),
                     {vis.minX() + 240, vis.minY() + 240}, Qt::CopyAction));
    ASSERT_EQ(target->patternName(), "showpage");
    const kit::Bytes eps = canvas->dataWithEPSInsideRect(target->extendedBounds());
    const std::string text(eps.begin(), eps.end());
    EXPECT_NE(text.find("setpattern"), std::string::npos);
    EXPECT_EQ(text.find("/showpage"), std::string::npos);
}

}  // namespace pellum
