// Text measurement, wrapping and best fit with the bundled fonts (Latin, Cyrillic, Turkish).
#include "UIFixture.h"

#include <algorithm>

#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/Utf8.h"

namespace uitest {
namespace {

// Loads the font once per test for measuring directly, so that results from Text and TextLayout
// can be compared with the font's own numbers.
class TextTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        font = Font::Get(false);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer without checking it again.
        ASSERT_NE(font, nullptr) << "fonts-dejavu-core is needed";
    }
    const Font* font = nullptr;
};

// Checks measured widths by their relations to each other and by broad limits, not by exact
// numbers.
TEST_F(TextTest, MeasuresLatinCyrillicAndTurkishWithRealGlyphs) {
    // The "missing" box: what a code point without a glyph would measure as.
    const char32_t missing = U'\U0010FFFD';
    // The comparison below means something only if this code point really has no glyph.
    ASSERT_FALSE(font->HasGlyph(missing));
    float box = font->Advance(missing, 40);

    struct Case {
        const char* text;
        size_t letters;
    };
    // The counts are code points, not bytes, and include the space: "Съешь щи" is 5 + 1 + 2 = 8.
    for (Case c : {Case{"Hello", 5}, Case{"Привет", 6}, Case{"Съешь щи", 8}, Case{"İstanbul ılık", 13}}) {
        std::u32string cps = DecodeUtf8(c.text);
        ASSERT_EQ(cps.size(), c.letters) << c.text;
        for (char32_t cp : cps) EXPECT_TRUE(font->HasGlyph(cp) || cp == U' ') << c.text << " U+" << std::hex << int(cp);
        float w = Text::MeasureWidth(c.text, 40);
        EXPECT_GT(w, 0.f) << c.text;
        // If every letter fell back to the missing box, the width would be exactly the box times
        // the count.
        EXPECT_NE(w, box * float(c.letters)) << c.text;
        // Twice the size, twice the width; bold is wider.
        EXPECT_NEAR(Text::MeasureWidth(c.text, 80), 2 * w, 0.01f) << c.text;
        EXPECT_GT(Text::MeasureWidth(c.text, 40, true), w) << c.text;
    }
    // Letters differ in width: "ш" is wider than "г", "W" than "i".
    EXPECT_GT(Text::MeasureWidth("ш", 40), Text::MeasureWidth("г", 40));
    EXPECT_GT(Text::MeasureWidth("WWW", 40), Text::MeasureWidth("iii", 40));
    // About half an em for an average Latin letter at this size.
    float hello = Text::MeasureWidth("Hello", 40);
    // Five letters at size 40 must take between 80 and 160 units, or 0.4 to 0.8 em each.
    EXPECT_GT(hello, 5 * 40 * 0.4f);
    EXPECT_LT(hello, 5 * 40 * 0.8f);
}

// Covers a valid two-byte letter, a byte that can never occur in UTF-8, an overlong form and a
// truncated sequence. The overlong pair gives two replacement characters, one per byte, while the
// two bytes of the unfinished sequence share one. Decoding resumes after a bad byte, so the "z"
// survives.
TEST_F(TextTest, Utf8DecodingReplacesMalformedBytes) {
    EXPECT_EQ(DecodeUtf8("a\xD0\x96z"), U"aЖz");
    EXPECT_EQ(DecodeUtf8("a\xFFz"), U"a\uFFFDz");
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD") << "overlong";
    EXPECT_EQ(DecodeUtf8("ok\xE2\x82"), U"ok\uFFFD") << "cut short";
}

TEST_F(TextTest, WrapsAtSpacesAndBreaksLongWords) {
    float word = font->MeasureWidth(U"word", 40);
    float space = font->Advance(U' ', 40);
    // Room for two words and a space, not three.
    float width = 2 * word + space + 1;
    // The first two words fill line one, the third wraps, and the newline starts another line
    // although there is room left: three lines in all.
    TextLayout L = TextLayout::Build(*font, U"word word word\nword", 40, width);
    ASSERT_EQ(L.lines.size(), 3u);
    // begin and end index the layout's own text, with end excluded. The space at the wrap point
    // belongs to neither line.
    EXPECT_EQ(L.text.substr(L.lines[0].begin, L.lines[0].end - L.lines[0].begin), U"word word");
    EXPECT_EQ(L.text.substr(L.lines[1].begin, L.lines[1].end - L.lines[1].begin), U"word");
    EXPECT_NEAR(L.lines[0].width, font->MeasureWidth(U"word word", 40), 0.01f);
    EXPECT_NEAR(L.height, 3 * font->LineHeight(40), 0.01f);
    EXPECT_FALSE(L.brokeWord);

    // With no space to wrap at, the word has to be split to fit a width of four letters. brokeWord
    // reports this, and the best fit test relies on it.
    TextLayout narrow = TextLayout::Build(*font, U"unbreakable", 40, word);
    EXPECT_GT(narrow.lines.size(), 1u);
    EXPECT_TRUE(narrow.brokeWord);
    for (auto& line : narrow.lines) EXPECT_LE(line.width, word + 0.01f);
}

// A fit needs the height within the box and no broken word. The sizes are read straight after each
// change, with no frame in between.
TEST_F(TextTest, BestFitShrinksUntilTheTextFits) {
    GameObject* canvas = MakeCanvas();
    auto* rt = MakeRect("Label", canvas, {0, 0}, {400, 120});
    auto* text = Add<Text>(rt);
    text->SetText("Съешь же ещё этих мягких французских булок");
    text->bestFit = true;
    text->minSize = 10;
    text->maxSize = 80;
    int size = text->resolvedFontSize();
    EXPECT_LT(size, 80);
    EXPECT_GT(size, 10);
    const TextLayout& L = text->layout();
    EXPECT_LE(L.height, 120.01f);
    EXPECT_LE(L.width, 400.01f);
    EXPECT_FALSE(L.brokeWord);
    // Shows that the result is the largest fitting size, not just one that fits: the same text and
    // width, one size up, must fail.
    TextLayout bigger = TextLayout::Build(*font, DecodeUtf8(text->text()), float(size + 1), 400);
    EXPECT_TRUE(bigger.height > 120 || bigger.brokeWord) << "the next size up would not fit";

    text->SetText("Go");
    EXPECT_EQ(text->resolvedFontSize(), 80) << "short text takes the largest size";
    rt->SetSizeDelta({20, 10});
    EXPECT_EQ(text->resolvedFontSize(), 10) << "nothing fits: the smallest size";
}

TEST_F(TextTest, AlignmentPlacesTheGlyphsInTheRectangle) {
    Input::SetScreenSize(540, 960); // half scale: glyphs are rasterised at 20 px for size 40
    GameObject* canvas = MakeCanvas();
    auto* rt = MakeRect("Label", canvas, {0, 0}, {800, 400}); // pixels 70..470 x 380..580
    auto* text = Add<Text>(rt);
    text->SetText("Ширина");
    text->SetFontSize(40);
    // Finds the pixel box around the glyph vertices, skipping those of other draw modes. It
    // rebuilds the mesh on each call, so a changed alignment takes effect. The box starts inside
    // out; with no glyphs its width stays negative and the check on b.width fails.
    auto glyphBounds = [&] {
        const UIMesh& mesh = ui->BuildMesh();
        Rect b{1e9f, 1e9f, -1e9f, -1e9f};
        float x1 = -1e9f, y1 = -1e9f;
        for (auto& v : mesh.vertices) {
            if (v.params[0] != float(int(UIDrawMode::Glyph))) continue;
            b.x = std::min(b.x, v.x), b.y = std::min(b.y, v.y);
            x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        }
        b.width = x1 - b.x;
        b.height = y1 - b.y;
        return b;
    };
    // Measured in canvas units, then halved because the screen is half the reference size.
    float widthPx = Text::MeasureWidth(text->text(), 40) * 0.5f;
    struct Case {
        TextAnchor anchor;
        float left, bottomOrTop;
        bool top;
    };
    for (Case c : {Case{TextAnchor::UpperLeft, 70, 580, true}, Case{TextAnchor::LowerRight, 470 - widthPx, 380, false},
                   Case{TextAnchor::MiddleCenter, 270 - widthPx / 2, 0, false}}) {
        text->alignment = c.anchor;
        Rect b = glyphBounds();
        ASSERT_GT(b.width, 0.f);
        EXPECT_NEAR(b.x, c.left, 3.f) << int(c.anchor);
        if (c.anchor == TextAnchor::MiddleCenter) {
            EXPECT_NEAR(b.y + b.height / 2, 480, 6.f);
        } else if (c.top) {
            // y grows upwards, so the top of the glyphs must lie at or below the edge at 580, but
            // less than one 20-pixel font size below it.
            EXPECT_LE(b.y + b.height, 580.5f);
            EXPECT_GT(b.y + b.height, 580 - 20);
        } else {
            EXPECT_GE(b.y, 380 - 20 * 0.3f) << "descenders may reach below the baseline";
            EXPECT_LT(b.y, 380 + 20);
        }
    }
}

} // namespace
} // namespace uitest
