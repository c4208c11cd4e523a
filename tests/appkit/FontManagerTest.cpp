// Faces by family and traits, and font changes that the manager sends to text.
#include <gtest/gtest.h>

#include "platform/appkit/Application.h"
#include "platform/appkit/FontManager.h"
#include "platform/appkit/FontPanel.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Window.h"

using namespace kit;

TEST(FontManager, FacesByFamilyAndTraitsBothWays) {
    struct Case { const char* family; bool bold, italic; const char* name; };
    const Case cases[] = {
        {"Helvetica", false, false, "Helvetica"},     {"Helvetica", true, true, "Helvetica-BoldOblique"},
        {"Times", false, false, "Times-Roman"},       {"Times", false, true, "Times-Italic"},
        {"Courier", true, false, "Courier-Bold"},     {"Palatino", true, true, "Palatino-BoldItalic"},
        {"No Such Family", true, true, "NoSuchFamily-BoldItalic"},
    };
    // Each row is checked in both directions. In the last one the unknown family loses its spaces
    // in the face name and gets them back on the return trip.
    for (const auto& c : cases) {
        EXPECT_EQ(FontManager::postScriptName(c.family, c.bold, c.italic), c.name) << c.family;
        std::string family;
        // Started at the opposite of the expected values, so a trait that the call left unset
        // would fail the check.
        bool bold = !c.bold, italic = !c.italic;
        FontManager::familyAndTraits(c.name, &family, &bold, &italic);
        EXPECT_EQ(family, c.family) << c.name;
        EXPECT_EQ(bold, c.bold) << c.name;
        EXPECT_EQ(italic, c.italic) << c.name;
    }
    // The URW faces that stand for the standard fonts answer the standard names.
    EXPECT_EQ(FontManager::postScriptNameForFamilyStyle("Nimbus Sans", "Bold"), "Helvetica-Bold");
    EXPECT_EQ(FontManager::postScriptName("Nimbus Mono PS", true, false), "Courier-Bold");
}

TEST(FontManager, ConvertsTheSelectionOfATextView) {
    FontManager& m = FontManager::sharedFontManager();
    TextView v;
    v.typingAttributes().fontName = "Times-Roman";
    v.setString("plain bold");
    // Location 6 and length 4 select "bold". Position 0 lies outside and has to keep its face when
    // the change is applied.
    v.setSelectedRange({6, 4});
    using C = FontManager::Change;
    m.setChange(C::AddBold);
    v.changeFont(m);
    EXPECT_EQ(v.textStorage().attributesAt(0).fontName, "Times-Roman");
    EXPECT_EQ(v.textStorage().attributesAt(6).fontName, "Times-Bold");
    m.setChange(C::Bigger);
    // The manager holds the kind of change and the view applies it to its selection, so each
    // changeFont works with what was set last.
    v.changeFont(m);
    EXPECT_EQ(v.textStorage().attributesAt(6).fontSize, 13);
    m.chooseFace("Courier-Oblique", 20);
    v.selectAll();
    v.changeFont(m);
    EXPECT_EQ(v.textStorage().attributesAt(0).fontName, "Courier-Oblique");
    EXPECT_EQ(v.textStorage().attributesAt(9).fontSize, 20);
    // The manager is shared, so a change left set would carry over into later conversions. With
    // None, a font comes back under the same name.
    m.setChange(C::None);
    EXPECT_EQ(m.convertFont(Font::fontWithName("Helvetica", 9))->name(), "Helvetica");
}

TEST(FontPanel, AChoiceReachesTheTextBeingEdited) {
    Ref<Window> w = make<Window>(Rect(0, 0, 300, 200));
    Ref<TextView> v = make<TextView>(Rect(10, 10, 200, 50));
    v->editable = true;
    w->contentView()->addSubview(v.get());
    w->makeKeyAndOrderFront();
    // The panel is given no view: its choice goes to the text being edited, so the view has to be
    // first responder in the key window before a font is chosen.
    ASSERT_TRUE(w->makeFirstResponder(v.get()));
    v->setString("Hello");
    v->selectAll();
    // Family and style are joined into one face name, and the size is applied along with it.
    FontPanel::sharedFontPanel().chooseFont("Times", "Bold Italic", 30);
    EXPECT_EQ(v->textStorage().attributesAt(0).fontName, "Times-BoldItalic");
    EXPECT_EQ(v->textStorage().attributesAt(0).fontSize, 30);
    FontManager::sharedFontManager().setChange(FontManager::Change::None);
}
