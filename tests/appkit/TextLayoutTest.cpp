// A laid-out text drawn clipped to a rectangle shows what drawing it through that clip shows,
// wherever the rectangle lies against the ink.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "platform/appkit/TextLayout.h"
#include "platform/appkit/TextStorage.h"
#include "platform/graphics/PainterContext.h"

namespace {

using kit::Rect;
using kit::TextLayout;

TextLayout twoLines(bool lined = false) {
    kit::TextStorage text;
    kit::TextAttributes a;
    a.fontSize = 14;
    text.appendUtf8("Several words of text ", a);
    a.color = {200, 30, 30};
    a.fontSize = 18;
    a.underline = lined;
    text.appendUtf8("in a second", a);
    a.strikethrough = lined;
    text.appendUtf8(" colour", a);
    return TextLayout::layout(text, 150);
}

// The text's top left at (20.3, 90.6) on a page of points, at the zoom.
QImage drawn(const TextLayout& layout, const Rect& clip, bool byDrawClipped, double zoom) {
    QImage image(int(220 * zoom), int(120 * zoom), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    kit::PainterContext ctx(&image, 1.0, true, zoom);
    if (byDrawClipped) {
        layout.drawClipped(ctx, 20.3f, 90.6f, clip);
    } else {
        ctx.gsave();
        ctx.rectclip(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
        layout.draw(ctx, 20.3f, 90.6f);
        ctx.grestore();
    }
    ctx.end();
    return image;
}

TEST(TextLayoutClip, DrawnClippedAsThroughTheClip) {
    const TextLayout layout = twoLines();
    ASSERT_GE(layout.lines().size(), 2u);
    struct Case {
        const char* name;
        Rect clip;
        bool crossed;
    };
    const Case cases[] = {
        {"around all of it", Rect(5, 20, 200, 90), false},
        {"across the first line", Rect(5, 80, 200, 10), true},
        {"across the words", Rect(60.4f, 20, 30, 90), true},
        {"below it all", Rect(5, 0, 200, 15), false},
        {"tight about the ink", Rect(19, 40, 160, 52), true},
        // Clips reaching far past the ink on the sides it does not cross.
        {"tall, across the line ends", Rect(5, -200, 120.35f, 500), true},
        {"wide, across the first line", Rect(-300, 84.3f, 900, 300), true},
        {"on half pixels, across the words", Rect(60.5f, -50.5f, 30, 300), true},
    };
    const TextLayout lined = twoLines(true);
    for (double zoom : {1.0, 1.7, 2.0})
        for (const Case& c : cases) {
            const QImage clipped = drawn(layout, c.clip, true, zoom);
            EXPECT_TRUE(clipped == drawn(layout, c.clip, false, zoom)) << c.name << ", zoom " << zoom;
            // Lines wholly inside are filled without the clip's coverage, a grey level apart
            // at places; those crossing it go through it.
            if (c.crossed)
                EXPECT_TRUE(drawn(lined, c.clip, true, zoom) == drawn(lined, c.clip, false, zoom))
                    << c.name << ", underlined and struck through, zoom " << zoom;
        }
    // The text shows at all.
    EXPECT_FALSE(drawn(layout, cases[0].clip, true, 1) == drawn(layout, cases[3].clip, true, 1));
}

}  // namespace
