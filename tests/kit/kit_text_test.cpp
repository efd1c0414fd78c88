// Fonts and text: the faces stand-ins are found, every face draws ink
// (Japanese included), edges, widths and the cache.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/kit/kit_test_support.h"

namespace {

using KitText = KitRunning;

// Each face name must resolve to a font file whose family and style names are the ones listed, and
// bold must come back 1 only where the case expects 1. The empty string and "NULL" both fall back
// to the same default face. The full-width and Latin spellings of the Mincho name resolve alike.
TEST_F(KitText, FaceNamesResolveToTheirStandIns) {
    struct Case {
        const char* face;
        const char* family;
        const char* style;
        int bold;
    };
    const Case cases[] = {
        {"Impact", "Liberation Sans Narrow", "Bold", 1},
        {"ＭＳ 明朝", "IPAexMincho", "Regular", 0},
        {"MS Mincho", "IPAexMincho", "Regular", 0},
        {"NULL", "IPAexGothic", "Regular", 0},
        {"", "IPAexGothic", "Regular", 0},
    };
    for (const Case& c : cases) {
        // The path starts empty and bold starts at -1, so a call that writes neither output shows
        // up in the failure messages.
        char path[1024] = "";
        int bold = -1;
        ASSERT_EQ(KitResolveFace(c.face, path, sizeof path, &bold), 0) << c.face;
        // The size here is arbitrary: the font is opened only to read its family and style names
        // through SDL_ttf.
        TTF_Font* font = TTF_OpenFont(path, 16);
        ASSERT_NE(font, nullptr) << path;
        EXPECT_STREQ(TTF_FontFaceFamilyName(font), c.family) << c.face << " -> " << path;
        EXPECT_STREQ(TTF_FontFaceStyleName(font), c.style) << c.face << " -> " << path;
        TTF_CloseFont(font);
        EXPECT_EQ(bold, c.bold) << c.face;
    }
}

// The floors are loose: more lit pixels than the point size, and a width above half of it. A face
// that draws nothing, or measures nothing, still fails them, and each case uses its own face, size
// and thickness.
TEST_F(KitText, EveryFaceDrawsInkJapaneseIncluded) {
    struct Case {
        const char* face;
        int size, thickness;
        const char* text;
    };
    const Case cases[] = {
        {"Impact", 72, 1, "Project KORVEL"}, {"Impact", 24, 1, "CLEAR"},   {"NULL", 20, 9, "ゲームスタート"},
        {"ＭＳ 明朝", 16, 1, "移動と攻撃"},  {"MS Mincho", 16, 1, "漢字"},
    };
    for (const Case& c : cases) {
        // KitFontEdge asks for the edged type; the other arguments are the ones every test in this
        // file passes.
        int font = CreateFontToHandle(c.face, c.size, c.thickness, KitFontEdge, -1, -1, 0, -1);
        ASSERT_GE(font, 0) << c.face;
        // The screen is cleared before each draw so that CountInk sees only this case's text.
        ClearScreen();
        EXPECT_EQ(DrawFontString(10, 10, c.text, 0xFFFFFF, font, 0), 0);
        EXPECT_GT(CountInk(), c.size) << c.face << " " << c.text;
        EXPECT_GT(GetFontStringWidth(c.text, font), c.size / 2) << c.face;
    }
    ClearScreen();
    // DrawString takes no font handle, so this checks that the default face also draws Japanese.
    EXPECT_EQ(DrawString(0, 0, "パッド設定", 0xFFFFFF), 0);
    EXPECT_GT(CountInk(), 50);
}

// The folder of the DejaVu faces, as the system's fontconfig finds them;
// empty without them.
std::string DejaVuFolder() {
    std::string folder;
    FcPattern* pattern = FcNameParse((const FcChar8*)"DejaVu Sans");
    // FcFontMatch expects a pattern that has had the configuration and default substitutions
    // applied. Without these two steps the match could differ from what the system would pick.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8 *file = nullptr, *family = nullptr;
    // FcFontMatch returns the closest font even when the family is absent, so the folder is kept
    // only when the matched family really is the one asked for. Otherwise the function returns an
    // empty string.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        strcmp((const char*)family, "DejaVu Sans") == 0) {
        folder = (const char*)file;
        // Erasing from the last slash keeps the directory, e.g. "/a/b/F.ttf" becomes "/a/b".
        folder.erase(folder.rfind('/'));
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    // FcFini drops fontconfig's loaded state, so the next user of fontconfig reads its
    // configuration afresh, including the FONTCONFIG_FILE set below.
    FcFini();
    return folder;
}

// A system whose only fonts are Latin, as with the DejaVu package alone:
// no face with Japanese texts resolves, so the kit does not start (and says
// why) rather than draw every text as empty boxes. The Latin banners' face
// still resolves.
TEST(KitTextWithoutJapaneseFaces, NoFaceForJapaneseTextResolvesAndTheKitDoesNotStart) {
    const std::string folder = DejaVuFolder();
    ASSERT_FALSE(folder.empty()) << "no DejaVu Sans installed (package fonts-dejavu-core)";
    const std::string config = ScratchPath("latin-only.conf");
    FILE* f = fopen(config.c_str(), "w");
    ASSERT_TRUE(f);
    // The configuration lists only that one folder, so fontconfig can see no other fonts while the
    // variable points here.
    fprintf(f, "<?xml version=\"1.0\"?>\n<fontconfig><dir>%s</dir></fontconfig>\n", folder.c_str());
    fclose(f);
    const char* before = getenv("FONTCONFIG_FILE");
    // The old value is copied, because the string getenv returned may be overwritten once setenv
    // runs.
    const std::string saved = before ? before : "";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);

    struct Case {
        const char* face;
        int resolves;
    };
    // Only the Latin banner face is expected to resolve. Every Japanese face, the default
    // spellings included, must fail.
    const Case cases[] = {{"", 0}, {"NULL", 0}, {"ＭＳ 明朝", 0}, {"MS Mincho", 0}, {"Impact", 1}};
    for (const Case& c : cases) {
        char path[1024] = "";
        int bold = 0;
        // The two sides are compared as truth values, so any nonzero failure code counts as "does
        // not resolve".
        EXPECT_EQ(KitResolveFace(c.face, path, sizeof path, &bold) == 0, c.resolves != 0) << c.face << " -> " << path;
    }
    // The kit is started headless with stderr captured, so its reason for refusing to start can be
    // checked.
    UseHeadlessDrivers();
    ::testing::internal::CaptureStderr();
    const int started = KitInit();
    const std::string told = ::testing::internal::GetCapturedStderr();
    // If the kit started anyway, it is shut down so that later tests do not find it running.
    if (started == 0) KitShutdown();
    EXPECT_EQ(started, -1);
    EXPECT_NE(told.find("no font for Japanese text found"), std::string::npos) << told;

    // The variable is restored to its old value, or removed if it was unset before.
    SetOrUnsetEnv("FONTCONFIG_FILE", before ? saved.c_str() : nullptr);
    // FcFini runs again so that the next fontconfig user reloads the restored configuration, not
    // the Latin-only one.
    FcFini();
    remove(config.c_str());
}

// A blue background keeps the green edge and red text apart from both it and black. The edged type
// must paint green; the plain type must paint none, even though it is given the same edge colour.
TEST_F(KitText, EdgedFontDrawsItsEdgeColourAroundTheText) {
    int edged = CreateFontToHandle("Impact", 32, 1, KitFontEdge, -1, -1, 0, -1);
    int plain = CreateFontToHandle("Impact", 32, 1, 0, -1, -1, 0, -1);
    ASSERT_GE(edged, 0);
    ASSERT_GE(plain, 0);
    DrawBox(0, 0, 640, 480, 0x0000FF, 1);
    DrawFontString(10, 10, "GAME OVER", 0xFF0000, edged, 0x00FF00);
    EXPECT_GT(CountScreen(0x00FF00), 100);
    EXPECT_GT(CountScreen(0xFF0000), 100);
    DrawBox(0, 0, 640, 480, 0x0000FF, 1);
    DrawFontString(10, 10, "GAME OVER", 0xFF0000, plain, 0x00FF00);
    EXPECT_EQ(CountScreen(0x00FF00), 0);
}

// The longest run of one colour in a box of the screen, along its rows
// (across) or its columns.
int LongestRun(int left, int top, int w, int h, uint32_t colour, bool across) {
    // When across is true, the outer loop walks rows and the inner one walks columns; otherwise
    // the roles swap. A run resets on any other colour and never carries over to the next row or
    // column. For example, a row reading T T X T T T gives 3.
    int longest = 0;
    for (int outer = 0; outer < (across ? h : w); outer++) {
        int run = 0;
        for (int inner = 0; inner < (across ? w : h); inner++) {
            const int x = left + (across ? inner : outer), y = top + (across ? outer : inner);
            run = ScreenAt(x, y) == colour ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// The 16 px Mincho of the how-to lines and the credits: smoothed, its thin
// horizontal strokes came out faint and the edge beneath them darkened them
// away (十 read as |). The edged type draws crisp glyphs: every pixel is the
// text colour, the edge colour or untouched, and every stroke is a run of
// the text colour. The plain type stays smoothed.
TEST_F(KitText, EdgedTextDrawsEveryStrokeInFullColour) {
    // The background is not black, so untouched pixels, edge pixels and text pixels each have
    // their own colour.
    const uint32_t background = 0x000080, text = 0xFFFFFF, edge = 0x00FF00;
    const int x = 10, y = 10, size = 16;
    struct Case {
        const char* glyph;
        int across, down;  // the longest runs of the text colour at least
    };
    const Case cases[] = {{"十", 10, 10}, {"自", 10, 10}, {"字", 10, 6}, {"機", 6, 10}};
    int edged = CreateFontToHandle("ＭＳ 明朝", size, 1, KitFontEdge, -1, -1, 0, -1);
    int plain = CreateFontToHandle("ＭＳ 明朝", size, 1, 0, -1, -1, 0, -1);
    ASSERT_GE(edged, 0);
    ASSERT_GE(plain, 0);
    for (const Case& c : cases) {
        for (int font : {edged, plain}) {
            DrawBox(0, 0, KitScreenWidth, KitScreenHeight, background, 1);
            ASSERT_EQ(DrawFontString(x, y, c.glyph, text, font, edge), 0);
            // This counts pixels that are none of the three colours, meaning pixels blended by
            // smoothing.
            int between = 0;
            for (uint32_t p : g_kitScreen)
                between += (p & 0xFFFFFF) != background && (p & 0xFFFFFF) != text && (p & 0xFFFFFF) != edge;
            // The box starts two pixels above and left of the pen: with size 16 it runs 20 by 20
            // pixels, from (8,8) to (27,27).
            const int box = size + 4;
            if (font == edged) {
                EXPECT_EQ(between, 0) << c.glyph;
                EXPECT_GE(LongestRun(x - 2, y - 2, box, box, text, true), c.across) << c.glyph;
                EXPECT_GE(LongestRun(x - 2, y - 2, box, box, text, false), c.down) << c.glyph;
            } else {
                // The plain type must still be smoothed, so some blended pixels are expected.
                EXPECT_GT(between, 0) << c.glyph << " drawn smoothed";
            }
        }
    }
}

// The second argument counts characters. A count past the end gives the width of the whole string,
// and four characters of "fps:60.0" measure as "fps:".
TEST_F(KitText, WidthsCountCharactersNotBytes) {
    int whole = GetStringWidth("fps:60.0", 8);
    EXPECT_GT(whole, 30);
    EXPECT_EQ(GetStringWidth("fps:60.0", 100), whole);
    EXPECT_EQ(GetStringWidth("fps:60.0", 4), GetFormatStringWidth("fps:"));
    EXPECT_EQ(GetFormatStringWidth("fps:%.1f", 60.0), whole);
    // Each of these characters takes three bytes in UTF-8, so a count taken as bytes would give a
    // broken first character instead of the width of "日".
    EXPECT_EQ(GetStringWidth("日本語", 1), GetStringWidth("日", 99));
    EXPECT_LT(GetStringWidth("日本語", 2), GetStringWidth("日本語", 3));
    // A zero count and an empty string both measure 0.
    EXPECT_EQ(GetStringWidth("abc", 0), 0);
    EXPECT_EQ(GetStringWidth("", 5), 0);
}

// Two hundred new texts per round push older entries out of the cache. The first widths must then
// come back unchanged for each font, which would catch a cache that ignored the font.
TEST_F(KitText, WidthsStayRightPerFontAfterMoreTextsThanTheCacheHolds) {
    int wide = CreateFontToHandle("Impact", 40, 1, 0, -1, -1, 0, -1);
    int small = CreateFontToHandle("", 12, 0, 0, -1, -1, 0, -1);
    ASSERT_GE(wide, 0);
    ASSERT_GE(small, 0);
    const char* texts[] = {"スコア100000でボスが出現します", "Press Z", "W"};
    int first[3][2];
    for (int i = 0; i < 3; i++) {
        first[i][0] = GetFontStringWidth(texts[i], wide);
        first[i][1] = GetFontStringWidth(texts[i], small);
        // The 40-point font must measure wider than the 12-point one for every text, so that
        // mixing up the two fonts shows as a change of width.
        EXPECT_GT(first[i][0], first[i][1]) << texts[i];
    }
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < 200; i++) {
            char text[32];
            snprintf(text, sizeof text, "line %d", i);
            // Each text is measured twice in a row, so a fresh measurement is compared with the
            // one taken straight after it.
            EXPECT_EQ(GetFontStringWidth(text, wide), GetFontStringWidth(text, wide)) << text;
        }
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(GetFontStringWidth(texts[i], wide), first[i][0]) << texts[i];
            EXPECT_EQ(GetFontStringWidth(texts[i], small), first[i][1]) << texts[i];
        }
    }
}

// The first draw is kept as a reference, and 300 other texts then pass through the cache. "Press
// Z" is drawn again after a clear, twice, and must match the reference pixel for pixel both times.
TEST_F(KitText, CachedTextDrawsTheSameAsFreshText) {
    int font = CreateFontToHandle("Impact", 24, 1, KitFontEdge, -1, -1, 0, -1);
    ASSERT_GE(font, 0);
    DrawFontString(5, 5, "Press Z", 0xFFFF00, font, 0);
    std::vector<uint32_t> first(g_kitScreen, g_kitScreen + 640 * 480);
    for (int i = 0; i < 300; i++) {  // more texts than the cache holds
        char text[32];
        snprintf(text, sizeof text, "line %d", i);
        DrawFontString(0, 200, text, 0xFFFFFF, font, 0);
    }
    for (int i = 0; i < 2; i++) {
        ClearScreen();
        DrawFontString(5, 5, "Press Z", 0xFFFF00, font, 0);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), g_kitScreen)) << i;
    }
    // Another colour is another picture.
    ClearScreen();
    // The colour must be part of what identifies a cached picture, so a yellow picture is never
    // reused for cyan.
    DrawFontString(5, 5, "Press Z", 0x00FFFF, font, 0);
    EXPECT_EQ(CountScreen(0xFFFF00), 0);
    EXPECT_GT(CountScreen(0x00FFFF), 20);
}

struct InkBounds {
    // The bounds start inverted (left at the width, right at -1), so the first lit pixel sets all
    // four. A blank screen leaves right at -1 and count at 0.
    int left = KitScreenWidth, right = -1, top = KitScreenHeight, bottom = -1, count = 0;
};

InkBounds FindInk() {
    InkBounds b;
    for (int y = 0; y < KitScreenHeight; y++) {
        for (int x = 0; x < KitScreenWidth; x++) {
            // Any non-black pixel counts as ink, so callers clear the screen to black first.
            if (ScreenAt(x, y) == 0) continue;
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            b.count++;
        }
    }
    return b;
}

// Each type is checked twice. Given room equal to its measured width, plus one column for the
// edged type's edge pixel, the fitted draw must match the plain draw exactly. One column less must
// change the picture.
TEST_F(KitText, FittedTextEndsByItsLimitAndIsPlainWhereItFits) {
    const int x = 20;
    for (int fontType : {KitFontEdge, 0}) {
        int font = CreateFontToHandle("Impact", 72, 1, fontType, -1, -1, 0, -1);
        ASSERT_GE(font, 0);
        ClearScreen();
        DrawFontString(x, 100, "Project KORVEL", 0xFF0000, font, 0x00FF00);
        const InkBounds plain = FindInk();
        std::vector<uint32_t> plainScreen(g_kitScreen, g_kitScreen + 640 * 480);
        // The plain text must reach past x + 300, so that at least the narrower limits below force
        // it to narrow.
        ASSERT_GT(plain.right, x + 300) << fontType;

        // Room enough, the edge's pixel included: exactly the plain draw.
        const int room = GetFontStringWidth("Project KORVEL", font) + (fontType == KitFontEdge ? 1 : 0);
        ClearScreen();
        EXPECT_EQ(DrawFontStringFitted(x, 100, "Project KORVEL", 0xFF0000, font, 0x00FF00, room), 0);
        EXPECT_TRUE(std::equal(plainScreen.begin(), plainScreen.end(), g_kitScreen)) << fontType;
        ClearScreen();
        DrawFontStringFitted(x, 100, "Project KORVEL", 0xFF0000, font, 0x00FF00, room - 1);
        EXPECT_FALSE(std::equal(plainScreen.begin(), plainScreen.end(), g_kitScreen)) << fontType;

        // For each limit the ink must end within the last four columns before x + maxWidth. It
        // must keep exactly the plain draw's top and bottom rows, since only the width shrinks,
        // and start no further right than the plain draw.
        for (int maxWidth : {400, 250, 37}) {
            ClearScreen();
            EXPECT_EQ(DrawFontStringFitted(x, 100, "Project KORVEL", 0xFF0000, font, 0x00FF00, maxWidth), 0);
            const InkBounds fitted = FindInk();
            EXPECT_LT(fitted.right, x + maxWidth) << fontType << " " << maxWidth;
            EXPECT_GE(fitted.right, x + maxWidth - 4) << fontType << " " << maxWidth;
            EXPECT_GE(fitted.left, x - 1) << fontType << " " << maxWidth;
            EXPECT_LE(fitted.left, plain.left) << fontType << " " << maxWidth;
            EXPECT_EQ(fitted.top, plain.top) << fontType << " " << maxWidth;
            EXPECT_EQ(fitted.bottom, plain.bottom) << fontType << " " << maxWidth;
            // Narrowed, not cut: the ink shrinks with the width, no faster.
            EXPECT_GT(fitted.count * (plain.right - x), plain.count * maxWidth / 2) << fontType << " " << maxWidth;
        }
        ClearScreen();
        // A limit of zero draws nothing but still returns 0.
        EXPECT_EQ(DrawFontStringFitted(x, 100, "Project KORVEL", 0xFF0000, font, 0x00FF00, 0), 0);
        EXPECT_EQ(FindInk().count, 0) << fontType;
    }
    // Longer than the cache holds.
    int font = CreateFontToHandle("Impact", 24, 1, KitFontEdge, -1, -1, 0, -1);
    // A 2000-character line is longer than the cache holds. Fitted to 500 columns, it must stay
    // inside them and still leave ink.
    std::string longText(2000, 'W');
    ClearScreen();
    EXPECT_EQ(DrawFontStringFitted(x, 300, longText.c_str(), 0xFFFFFF, font, 0, 500), 0);
    EXPECT_LT(FindInk().right, x + 500);
    EXPECT_GT(FindInk().count, 500);
}

// The pieces of one colour on the screen, each a set of pixels joined
// across, down or corner to corner, as the pixels' places.
std::vector<std::vector<int>> FindPieces(uint32_t colour) {
    // seen marks each pixel once, so no pixel joins two pieces. The piece vector doubles as the
    // queue of a breadth-first fill, growing while k walks it.
    std::vector<char> seen(KitScreenWidth * KitScreenHeight, 0);
    std::vector<std::vector<int>> pieces;
    for (int start = 0; start < KitScreenWidth * KitScreenHeight; start++) {
        if (seen[start] || (g_kitScreen[start] & 0xFFFFFF) != colour) continue;
        std::vector<int> piece = {start};
        seen[start] = 1;
        for (size_t k = 0; k < piece.size(); k++) {
            const int x = piece[k] % KitScreenWidth, y = piece[k] / KitScreenWidth;
            // n from 0 to 8 gives offsets dx = n % 3 - 1 and dy = n / 3 - 1, each from -1 to 1,
            // covering the eight neighbours. n = 4 is the pixel itself, which is already seen.
            for (int n = 0; n < 9; n++) {
                const int nx = x + n % 3 - 1, ny = y + n / 3 - 1;
                if (nx < 0 || ny < 0 || nx >= KitScreenWidth || ny >= KitScreenHeight) continue;
                const int i = ny * KitScreenWidth + nx;
                if (seen[i] || (g_kitScreen[i] & 0xFFFFFF) != colour) continue;
                seen[i] = 1;
                piece.push_back(i);
            }
        }
        pieces.push_back(piece);
    }
    return pieces;
}

// The title and the credit lines, narrowed as much as the game narrows them
// (to 368 of 455 and 632 of 778 pixels), stay crisp: every pixel is the text
// colour, the edge colour or untouched. And every piece of text drawn whole,
// each small mark (ブ's voiced mark, ・) included, leaves text colour where
// it lands narrowed.
TEST_F(KitText, NarrowedEdgedTextStaysCrispAndKeepsItsMarks) {
    const uint32_t background = 0x000080, text = 0xFFFFFF, edge = 0x000000;
    const int x = 1, y = 10;
    struct Case {
        const char* face;
        int size;
        const char* line;
        // The integer division truncates: 368 * 1000 / 455 gives 808, and 632 * 1000 / 778 gives
        // 812.
        int permille;  // the width narrowed to, of the whole
    };
    const Case cases[] = {
        {"Impact", 72, "Project KORVEL", 368 * 1000 / 455},
        {"ＭＳ 明朝", 16, "ライブラリ　SDL2・SDL2_ttf　www.libsdl.org　libpng.org", 632 * 1000 / 778},
        {"ＭＳ 明朝", 16, "zlib.net　freetype.org　www.fontconfig.org", 632 * 1000 / 778},
        {"ＭＳ 明朝", 16, "ゲームデザイン・プログラム　korvel チーム", 632 * 1000 / 778},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int font = CreateFontToHandle(c.face, c.size, 1, KitFontEdge, -1, -1, 0, -1);
        ASSERT_GE(font, 0);
        // With a width of 455 and 808 per mille, maxWidth is 455 * 808 / 1000, which is 367.
        const int width = GetFontStringWidth(c.line, font), maxWidth = width * c.permille / 1000;
        // The whole line must fit on the screen, or the whole draw would lose pieces at the right
        // edge.
        ASSERT_LT(x + width + 1, KitScreenWidth) << "drawn whole, the line fits the screen";
        DrawBox(0, 0, KitScreenWidth, KitScreenHeight, background, 1);
        ASSERT_EQ(DrawFontString(x, y, c.line, text, font, edge), 0);
        const std::vector<std::vector<int>> whole = FindPieces(text);
        DrawBox(0, 0, KitScreenWidth, KitScreenHeight, background, 1);
        ASSERT_EQ(DrawFontStringFitted(x, y, c.line, text, font, edge, maxWidth), 0);
        int between = 0;
        for (uint32_t p : g_kitScreen) {
            p &= 0xFFFFFF;
            between += p != background && p != text && p != edge;
        }
        EXPECT_EQ(between, 0) << "blended pixels";
        // Each row of each piece, where its ink lands narrowed, give or take
        // a column.
        for (const std::vector<int>& piece : whole) {
            // These are each row's leftmost and rightmost text pixels in the piece. A right of -1
            // marks a row the piece does not touch.
            std::vector<int> left(KitScreenHeight, KitScreenWidth), right(KitScreenHeight, -1);
            for (int at : piece) {
                const int px = at % KitScreenWidth, py = at / KitScreenWidth;
                left[py] = std::min(left[py], px), right[py] = std::max(right[py], px);
            }
            for (int py = 0; py < KitScreenHeight; py++) {
                if (right[py] < 0) continue;
                // Columns are mapped in proportion from x and widened by one column on each side.
                // For example, with width 455 and maxWidth 367, column 101 maps to 1 + 100 * 367 /
                // 455 = 81, giving a window of 80 to 82.
                const int from = x + (left[py] - x) * maxWidth / width - 1;
                const int to = x + (right[py] - x) * maxWidth / width + 1;
                int ink = 0;
                for (int px = from; px <= to; px++) ink += ScreenAt(px, py) == text;
                EXPECT_GT(ink, 0) << "row " << py << " of the piece at " << left[py] << " to " << right[py];
            }
        }
    }
}

TEST_F(KitText, FormattedDrawAndLongTextsAreSafe) {
    // The printf-style format turns 59.94 into "fps:59.9", so the picture must be identical to
    // drawing that text directly.
    EXPECT_EQ(DrawFormatString(0, 0, 0xFFFFFF, "fps:%.1f", 59.94), 0);
    std::vector<uint32_t> formatted(g_kitScreen, g_kitScreen + 640 * 480);
    ClearScreen();
    DrawString(0, 0, "fps:59.9", 0xFFFFFF);
    EXPECT_TRUE(std::equal(formatted.begin(), formatted.end(), g_kitScreen));
    std::string longText(5000, 'W');
    // A very long text starting left of the screen must still return 0. Its width must exceed the
    // screen, and an empty text must also return 0.
    EXPECT_EQ(DrawString(-100, 400, longText.c_str(), 0xFFFFFF), 0);
    EXPECT_GT(GetStringWidth(longText.c_str(), 5000), 640);
    EXPECT_EQ(DrawString(0, 0, "", 0xFFFFFF), 0);
}

}  // namespace
