// Groups: making and dissolving them, lazy rescaling, the cache against direct drawing,
// attributes and links passed to members, box and mask groups, archives by version.
#include <gtest/gtest.h>

#include <cmath>

#include "TrackingFakes.h"
#include "GraphicFakes.h"
#include "PageDrawing.h"
#include "TrackingFakes.h"
#include "model/BoxGroup.h"
#include "model/Circle.h"
#include "model/ClipGroup.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/Line.h"
#include "model/Rectangle.h"
#include "paths/MCircle.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Data.h"
#include "platform/graphics/BitmapImageRep.h"
#include "tests/graphics/PictureCompare.h"

namespace pellum::testing {

// Writes a group whose member list holds a data block.
class OddGroup : public Group {
    KIT_CLASS(OddGroup)
public:
    // Calls Graphic's encoder instead of Group's, so the group's part of the archive is laid down
    // by hand: the member list, a char, a rectangle and another char. The one entry in the list is
    // a Data object where a reader of groups looks for a Graphic.
    void encodeWithCoder(kit::Archiver& coder) const override {
        Graphic::encodeWithCoder(coder);
        kit::Ref<kit::Array> members = kit::Array::array();
        members->addObject(kit::make<kit::Data>());
        coder.encodeObject(members);
        coder.encode("c", false);
        coder.encodeRect({});
        coder.encode("c", false);
    }
};
KIT_DEFINE_ARCHIVABLE_CLASS(OddGroup, Group, 420)

namespace {

// T appears in no argument, so callers must name it. In return the rectangle can be given as a
// bare braced list.
template <class T>
kit::Ref<T> made(kit::Rect r) {
    auto g = Graphic::newGraphic<T>();
    g->setBounds(r);
    return g;
}

// Starts from a default rectangle, which must add nothing to the union. Otherwise a box such as
// (10, 20, 110, 60) would be stretched down to the origin. An empty list gives that default
// rectangle back.
kit::Rect boxOf(const std::vector<kit::Ref<Graphic>>& list) {
    kit::Rect r;
    for (const auto& g : list) r = kit::unionRect(r, g->bounds());
    return r;
}

// G defaults to Group; box and mask groups are built the same way by naming their class. The order
// of the list is kept as member order, which matters for a ClipGroup, since its first member is
// the mask.
template <class G = Group>
kit::Ref<G> grouped(const std::vector<kit::Ref<Graphic>>& list) {
    kit::Ref<G> g = kit::make<G>();
    g->initListBounds(list, boxOf(list));
    g->deselect();
    return g;
}


// Draws the graphic on a white page as the screen does, at the zoom.
QImage drawn(Graphic& g, float zoom = 1, int w = 200, int h = 200) { return drawnOnPage(g, zoom, w, h); }

// An effect oval in the rectangle, made as its tool makes it.
kit::Ref<MCircle> ovalPath(kit::Rect r) {
    auto c = Graphic::newGraphic<MCircle>();
    pellum::testing::TrackingCanvas canvas;
    // The release has to be scripted before createIn is called with the press, because the whole
    // drag runs inside that one call. For (10, 10, 40, 40) the press is at (10, 10) and the
    // release at (50, 50).
    canvas.script({pellum::testing::mouse(kit::EventType::LeftMouseUp, r.maxX(), r.maxY(), 0.01)});
    EXPECT_TRUE(c->createIn(pellum::testing::mouse(kit::EventType::LeftMouseDown, r.origin.x, r.origin.y, 0), &canvas));
    c->deselect();
    return c;
}

// The graphic takes its size from the bitmap, so pictureOf(20, 10, ...) has bounds 20 wide and 10
// high until it is moved or scaled.
kit::Ref<Image> pictureOf(int w, int h, QColor color) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    kit::Ref<kit::Image> picture = kit::make<kit::Image>();
    picture->addRepresentation(kit::make<kit::BitmapImageRep>(kit::make<kit::Bitmap>(img)));
    kit::Ref<Image> image = kit::make<Image>();
    // A failed expectation in a helper is reported but does not stop the test, so the image is
    // returned in either case.
    EXPECT_TRUE(image->initWithImage(picture.get()));
    return image;
}

class GroupTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so this is set up before the body runs and
    // torn down after it.
    ScopedFakeApp app;
};

TEST_F(GroupTest, GroupingAndUngroupingRoundTrip) {
    struct Case {
        const char* name;
        float rotation;
        bool flipH;
    };
    const Case cases[] = {{"plain", 0, false}, {"rotated 30", 30, false}, {"flipped", 0, true}};
    ScopedDefaults precise{{"Extra_Precise", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rect = made<Rectangle>({10, 20, 20, 10});
        auto oval = made<Circle>({40, 60, 30, 20});
        // The oval starts with a rotation of its own, so that adding can be told from overwriting:
        // in the 30 degree case it must end at 40.
        oval->setRotation(10);
        auto image = pictureOf(20, 10, Qt::red);
        image->moveTo({100, 30});
        auto group = grouped({rect, oval, image});
        // Members in group coordinates: the rectangle at the origin.
        EXPECT_EQ(rect->origin(), kit::Point(0, 0));
        EXPECT_EQ(rect->group(), group.get());
        // The union of the three members: x runs from 10 to 120 (the picture's right edge) and y
        // from 20 to 80 (the oval's top), which gives 110 by 60.
        expectRectNear(group->bounds(), {10, 20, 110, 60});
        kit::Point c0;
        // The centre, (65, 50) here, is read before the group is turned, flipped and emptied, as
        // the expected positions below are worked out from it.
        group->getCenter(&c0);
        if (c.rotation != 0) group->setRotation(c.rotation);
        if (c.flipH) group->flipH();
        // The page already holds one graphic, so inserting at index 1 shows both that it stays in
        // front of the list and that the members follow it in their own order. Afterwards the
        // group is empty and the members no longer point back to it.
        Group::GraphicArray page = {made<Rectangle>({0, 0, 5, 5})};
        group->transferSubGraphicsToAt(page, 1);
        ASSERT_EQ(page.size(), 4u);
        EXPECT_EQ(page[1].get(), rect.get());
        EXPECT_EQ(page[2].get(), oval.get());
        EXPECT_EQ(page[3].get(), image.get());
        EXPECT_TRUE(group->components().empty());
        EXPECT_EQ(rect->group(), nullptr);
        EXPECT_TRUE(rect->isSelected());
        // Centres turned about the group's centre; rotations added up.
        auto turned = [&](kit::Point p) {
            // An ordinary rotation about c0, followed by mirroring in the vertical line through
            // c0. The rectangle's centre (20, 25) is (-45, -25) from c0, so 30 degrees takes it to
            // about (38.53, 5.85). Without rotation, the flip takes it to (110, 25).
            const double a = c.rotation * M_PI / 180, dx = p.x - c0.x, dy = p.y - c0.y;
            kit::Point q = {float(c0.x + dx * std::cos(a) - dy * std::sin(a)), float(c0.y + dx * std::sin(a) + dy * std::cos(a))};
            if (c.flipH) q.x = 2 * c0.x - q.x;
            return q;
        };
        kit::Point rc, oc;
        rect->getCenter(&rc);
        oval->getCenter(&oc);
        // The points passed in are the members' centres before grouping: (10 + 20/2, 20 + 10/2)
        // for the rectangle and (40 + 30/2, 60 + 20/2) for the oval.
        kit::Point wantR = turned({20, 25}), wantO = turned({55, 70});
        EXPECT_NEAR(rc.x, wantR.x, 1e-3);
        EXPECT_NEAR(rc.y, wantR.y, 1e-3);
        EXPECT_NEAR(oc.x, wantO.x, 1e-3);
        EXPECT_NEAR(oc.y, wantO.y, 1e-3);
        EXPECT_FLOAT_EQ(rect->rotation(), c.rotation);
        EXPECT_FLOAT_EQ(oval->rotation(), 10 + c.rotation);
        EXPECT_EQ(rect->hFlip(), c.flipH);
        // Images carry the group's rotation already and are never mirrored here.
        EXPECT_FALSE(image->hFlip());
        EXPECT_FLOAT_EQ(image->rotation(), c.rotation);
        EXPECT_FALSE(image->isGrouped());
        // Only the untouched group can be compared exactly: its members must come back from group
        // coordinates to the very bounds they had on the page.
        if (c.rotation == 0 && !c.flipH) {
            EXPECT_EQ(rect->bounds(), kit::Rect(10, 20, 20, 10));
            EXPECT_EQ(image->bounds(), kit::Rect(100, 30, 20, 10));
        }
    }
}

// While only one member has a link, the group takes a record from it. On ungrouping, that record
// goes to members that have none and must not replace one a member holds.
TEST_F(GroupTest, RecordsGoToMembersWithoutTheirOwn) {
    auto a = made<Rectangle>({0, 0, 10, 10}), b = made<Rectangle>({20, 0, 10, 10});
    auto web = kit::make<HTMLRecord>();
    web->initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor("http://a.example", "", false, 1, "", std::nullopt);
    b->setHtmlRecord(web.get());
    auto group = grouped({a, b});
    ASSERT_TRUE(group->htmlRecord());
    auto own = kit::make<HTMLRecord>();
    own->initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor("http://b.example", "", false, 1, "", std::nullopt);
    // b gets a different record after grouping, so its own link and the group's can be told apart
    // once the group is dissolved.
    b->setHtmlRecord(own.get());
    Group::GraphicArray page;
    group->transferSubGraphicsToAt(page, 0);
    ASSERT_TRUE(a->htmlRecord());
    EXPECT_EQ(a->htmlRecord()->HREF().value_or(""), "http://a.example");
    EXPECT_EQ(b->htmlRecord()->HREF().value_or(""), "http://b.example");
}

TEST_F(GroupTest, ResizingRescalesAtTheNextDrawing) {
    auto a = made<Rectangle>({0, 0, 50, 40}), b = made<Rectangle>({50, 0, 50, 40});
    auto image = pictureOf(10, 10, Qt::blue);
    auto group = grouped({a, b, image});
    // The members span 100 across, so the new width asks for a scale of 150 / 100 = 1.5. setBounds
    // only stores the rectangle: xscale stays 1 until the drawing below applies it and notes the
    // size in lastRect. The 10 wide picture then becomes 15 wide.
    group->setBounds({0, 0, 150, 40});
    EXPECT_FLOAT_EQ(group->xscale(), 1);
    drawn(*group);
    EXPECT_FLOAT_EQ(group->xscale(), 1.5f);
    EXPECT_FLOAT_EQ(group->lastRect().size.width, 150);
    // The picture takes the group's scale in its own size.
    EXPECT_FLOAT_EQ(image->bounds().size.width, 15);
    // Below one device pixel nothing is drawn.
    auto tiny = grouped({made<Rectangle>({0, 0, 0.5f, 10})});
    // draw() is called directly here because its result is what is tested. It still needs a
    // current context, even though the half unit wide group is turned away.
    kit::PainterContext none;
    kit::ScopedContext scope(&none);
    EXPECT_FALSE(tiny->draw());
}

TEST_F(GroupTest, CacheShowsWhatDirectDrawingShows) {
    struct Case {
        const char* name;
        // A factory rather than a finished group, because each case needs two equal groups at each
        // zoom, one drawn directly and one through the cache.
        std::function<kit::Ref<Group>()> make;
    };
    auto wide = [] {
        auto r = made<Rectangle>({20, 20, 60, 40});
        float w = 14;
        r->setLineWidth(&w);
        r->changeBorderColor(kit::Color::blue().get());
        return r;
    };
    auto arrowLine = [] {
        auto l = made<Line>({30, 90, 80, 40});
        float w = 3;
        l->setLineWidth(&w);
        l->setLineArrow(3);
        return l;
    };
    auto filled = [] {
        auto c = made<Circle>({90, 30, 40, 30});
        c->setFill(1);
        c->changeColor(kit::Color::red().get());
        return c;
    };
    // The entries capture the three lambdas above by reference, so this table must not outlive
    // them.
    const Case cases[] = {
        {"wide stroke", [&] { return grouped({wide(), filled()}); }},
        {"arrows", [&] { return grouped({arrowLine(), filled()}); }},
        {"rotated", [&] { auto g = grouped({wide(), arrowLine()}); g->setRotation(25); return g; }},
        {"scaled", [&] { auto g = grouped({wide(), filled()}); g->setBounds({20, 20, 150, 80}); return g; }},
        {"flipped", [&] { auto g = grouped({arrowLine(), filled()}); g->flipH(); g->flipV(); return g; }},
        {"picture", [&] { auto g = grouped({pictureOf(30, 20, Qt::green), filled()}); g->setRotation(40); return g; }},
    };
    for (float zoom : {1.0f, 2.0f}) {
        // The application's zoom and the zoom passed to drawn have to agree, so both are set from
        // the same loop variable.
        app.app.zoomValue = zoom;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at zoom " + std::to_string(zoom));
            auto direct = c.make();
            direct->setCacheable(false);
            QImage want = drawn(*direct, zoom);
            auto cached = c.make();
            cached->setCacheable(true);
            drawn(*cached, zoom);  // a resize is taken at the first drawing
            QImage got = drawn(*cached, zoom);
            // Without this check the comparison could pass with two direct drawings and say
            // nothing about the cache.
            EXPECT_TRUE(cached->cache());
            // A small mean difference is allowed in place of equal pixels, since the cached
            // picture is drawn in two steps.
            EXPECT_LT(kit::meanDifference(got, want), 0.5);
            // Stops at the first mismatch and leaves both pictures in the build directory to be
            // compared by eye. The remaining cases are then not run.
            if (HasFailure()) {
                got.save(QString(PELLUM_BINARY_DIR) + "/group-cached.png");
                want.save(QString(PELLUM_BINARY_DIR) + "/group-direct.png");
                return;
            }
        }
    }
}

TEST_F(GroupTest, ChangesReleaseTheCache) {
    auto group = grouped({made<Rectangle>({0, 0, 50, 40})});
    group->setCacheable(true);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"rotation", [&] { group->setRotation(10); }},
        {"colour", [&] { group->changeColor(kit::Color::red().get()); }},
        {"flip", [&] { group->flipV(); }},
        {"line width", [&] { float w = 3; group->setLineWidth(&w); }},
        {"scale", [&] { float f = 2; group->scaleBy(&f); }},
        {"oversampling", [&] { group->changeOverSample(true); }},
    };
    // One group goes through all the changes, so their effects add up. Each round must draw first
    // to build the cache again; otherwise the later checks would pass simply because the first
    // change had already released it.
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        drawn(*group);
        ASSERT_TRUE(group->cache());
        change();
        EXPECT_FALSE(group->cache());
    }
}

TEST_F(GroupTest, FontsLinksAndCaching) {
    auto a = made<Rectangle>({0, 0, 10, 10}), b = made<Rectangle>({20, 0, 10, 10});
    auto group = grouped({a, b});
    // Both answer the application's default font.
    EXPECT_TRUE(group->font());
    EXPECT_EQ(group->graphicCount(), 2);
    EXPECT_EQ(group->graphicIdentifiedBy(b->identifier()), b.get());
    // The group's own identifier comes first, then the members' from last to first, hence b before
    // a.
    EXPECT_EQ(group->identifierString(),
              std::to_string(group->identifier()) + " " + std::to_string(b->identifier()) + " " + std::to_string(a->identifier()));
    // A member with a pattern fill is never cached.
    struct Patterned : Rectangle {
        bool usePattern() const override { return true; }
    };
    auto patterned = kit::make<Patterned>();
    patterned->init();
    patterned->setBounds({0, 0, 10, 10});
    auto withPattern = grouped({kit::Ref<Graphic>(patterned), made<Rectangle>({20, 0, 10, 10})});
    // Neither member is text: the pattern fill alone makes the group answer true here.
    EXPECT_TRUE(withPattern->hasTextGraphic());
    EXPECT_FALSE(withPattern->isCacheable());
    // Asking for a cache does not override the pattern member: the drawing that follows still
    // leaves none.
    withPattern->setCacheable(true);
    drawn(*withPattern);
    EXPECT_FALSE(withPattern->cache());
}

TEST_F(GroupTest, BoxGroupDrawsItsBoxBehindTheMembers) {
    auto member = made<Rectangle>({5, 5, 4, 4});
    member->setFill(1);
    member->changeColor(kit::Color::red().get());
    auto box = grouped<BoxGroup>({member});
    box->setBounds({0, 0, 20, 10});
    // Members live in group coordinates, where grouping had put this one at (0, 0). Moving it to
    // (5, 5) leaves part of the box visible around it.
    member->moveTo({5, 5});
    box->setGraphicStyle(1);
    box->changeColor(kit::Color::blue().get());
    box->changeBorderColor(kit::Color::yellow().get());
    // A box group ignores rotation: the angle stays 0 and the flag stays clear, so the pixel
    // checks below can use an upright box.
    box->setRotation(45);
    EXPECT_EQ(box->rotation(), 0);
    EXPECT_FALSE(box->g2Flags() & G2Flags::rotationSet);
    // Type 0 on (0, 0, 20, 10): the fill takes (1, 2, 17, 7); the member lies in front.
    box->setCacheable(false);
    QImage img = drawn(*box, 1, 20, 10).convertToFormat(QImage::Format_RGB32);
    // Page y counts up from the bottom and image rows count down from the top, so in a page 10
    // high y = 0 is row 9.
    auto at = [&](int x, int y) { return QColor(img.pixel(x, 9 - y)); };
    EXPECT_EQ(at(0, 0), QColor(Qt::black));     // bottom strip
    EXPECT_EQ(at(10, 1), QColor(Qt::yellow));   // second bottom strip, the line colour
    EXPECT_EQ(at(2, 3), QColor(Qt::blue));      // the inner fill
    EXPECT_EQ(at(6, 6), QColor(Qt::red));       // the member
    EXPECT_EQ(at(10, 9), QColor(Qt::white));    // top strip
    // With this type no box is drawn, so the point that was blue shows the white page, while the
    // member is still painted.
    box->setGraphicType(3);
    QImage none = drawn(*box, 1, 20, 10).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QColor(none.pixel(2, 9 - 3)), QColor(Qt::white));
    EXPECT_EQ(QColor(none.pixel(6, 9 - 6)), QColor(Qt::red));
}

TEST_F(GroupTest, MaskGroupShowsThePictureInsideItsFirstMember) {
    // The circle has its centre at (30, 30) and radius 20. The point (12, 12) lies about 25.5 from
    // the centre, so it is inside the box but outside the circle. The mask must come first in the
    // list.
    auto mask = ovalPath({10, 10, 40, 40});
    auto picture = pictureOf(60, 60, Qt::red);
    picture->moveTo({0, 0});
    auto clip = grouped<ClipGroup>({mask, picture});
    EXPECT_FALSE(clip->isFramed());
    clip->setCacheable(false);
    QImage img = drawn(*clip, 1, 60, 60).convertToFormat(QImage::Format_RGB32);
    auto at = [&](int x, int y) { return QColor(img.pixel(x, 59 - y)); };
    EXPECT_EQ(at(30, 30), QColor(Qt::red));    // inside the circle
    EXPECT_EQ(at(3, 3), QColor(Qt::white));    // in the picture, outside the circle
    EXPECT_EQ(at(12, 12), QColor(Qt::white));  // the circle's box corner
    // With the outline on, the mask's path is stroked once more, in the group's line colour.
    struct StrokeCounter : kit::PainterContext {
        using kit::PainterContext::PainterContext;
        std::vector<QColor> strokes;
        void stroke() override {
            float r, g, b;
            currentColor(&r, &g, &b);
            strokes.push_back(QColor::fromRgbF(r, g, b));
            kit::PainterContext::stroke();
        }
        void currentColor(float* r, float* g, float* b) { *r = red, *g = green, *b = blue; }
        // Keeps a copy of the colour on its way to the real context, so that stroke() can note
        // which colour was in force.
        void setrgbcolor(float r, float g, float b) override {
            red = r, green = g, blue = b;
            kit::PainterContext::setrgbcolor(r, g, b);
        }
        float red = 0, green = 0, blue = 0;
    };
    // Each call draws on a new page with a new counter, so the strokes of one drawing never mix
    // with those of another.
    auto strokesOf = [&] {
        QImage page(60, 60, QImage::Format_RGB32);
        StrokeCounter ctx(&page, 1, true);
        kit::ScopedContext scope(&ctx);
        clip->draw(kit::Rect());
        ctx.end();
        return ctx.strokes;
    };
    EXPECT_TRUE(strokesOf().empty());
    clip->changeBorderColor(kit::Color::blue().get());
    clip->changeUseOutline(true);
    auto strokes = strokesOf();
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0], QColor(Qt::blue));
    EXPECT_EQ(clip->title(), "Mask Group");
}

TEST_F(GroupTest, ArchivesOfEveryVersion) {
    kit::Ref<Graphic> a = made<Rectangle>({10, 20, 20, 10}), b = made<Circle>({40, 60, 30, 20});
    auto group = grouped({a, b});
    // The members span 60 by 60, so this makes the scale 90 / 60 = 1.5. The drawing after it is
    // needed to apply the scale; without it the archives would only carry a scale of 1.
    group->setBounds({10, 20, 90, 90});
    drawn(*group);
    for (int version : {420, 399, 3}) {
        SCOPED_TRACE(version);
        kit::Archiver coder;
        // Has the same group written in an older layout, so the reader's handling of that version
        // is run against the same expected values.
        coder.overrideVersion("Group", version);
        coder.encodeRootObject(group.get());
        kit::Ref<kit::Object> object = kit::Unarchiver::unarchiveObjectWithData(coder.archiverData());
        // The cast gives a plain pointer, so `object` must stay in scope for as long as `back` is
        // used.
        auto* back = kit::cast<Group>(object);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->components().size(), 2u);
        EXPECT_EQ(back->components()[0]->bounds(), a->bounds());
        // The link from member to group has to point at the newly read group, not at the one that
        // was archived.
        EXPECT_EQ(back->components()[1]->group(), back);
        EXPECT_EQ(back->lastRect(), group->bounds());
        EXPECT_FLOAT_EQ(back->xscale(), group->xscale());
    }
    auto box = grouped<BoxGroup>({made<Rectangle>({0, 0, 5, 5})});
    box->setGraphicType(2);
    box->setGraphicStyle(1);
    kit::Ref<kit::Object> boxObject = kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(box.get()));
    auto* backBox = kit::cast<BoxGroup>(boxObject);
    ASSERT_TRUE(backBox);
    EXPECT_EQ(backBox->graphicType(), 2);
    EXPECT_EQ(backBox->graphicStyle(), 1);
    auto clip = grouped<ClipGroup>({ovalPath({0, 0, 5, 5}), made<Rectangle>({0, 0, 5, 5})});
    EXPECT_TRUE(kit::cast<ClipGroup>(kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(clip.get()))));
}

TEST_F(GroupTest, AMemberThatIsNotAGraphicIsRefused) {
    auto odd = kit::make<OddGroup>();
    odd->init();
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(odd.get());
    // Writing the stray member succeeds; it is the reader that must throw rather than accept a
    // list entry of the wrong class.
    EXPECT_THROW(kit::Unarchiver::unarchiveObjectWithData(data), kit::ArchiveError);
}

}  // namespace
}  // namespace pellum::testing
