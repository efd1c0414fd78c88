// The Yes/No question box, shown before the kit has a window: a small window
// of its own with the question icon, the text in the kit's default face and
// two buttons. SDL's own message box cannot show a question icon.
#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstring>

#include "kit/kit_internal.h"

namespace {

constexpr int FontSize = 16;
constexpr int IconSize = 32;
constexpr int IconMarkSize = 26;  // the question mark inside the icon
constexpr int Margin = 16;
constexpr int IconGap = 12;
constexpr int ButtonGap = 8;
constexpr int ButtonMinWidth = 80;
constexpr int ButtonPadding = 24;
constexpr int ButtonHeight = 26;
constexpr int ButtonsAbove = 16;  // between the text and the buttons
constexpr int MinWidth = 240;
constexpr int MaxLines = 16;
constexpr int LineBytes = 512;
constexpr Uint32 WaitSliceMs = 100;

const SDL_Color Background = {240, 240, 240, 255};
const SDL_Color Ink = {0, 0, 0, 255};
const SDL_Color ButtonFace = {225, 225, 225, 255};
const SDL_Color ButtonEdge = {173, 173, 173, 255};
const SDL_Color DefaultEdge = {0, 120, 215, 255};  // Yes answers Return
const SDL_Color IconDisc = {32, 96, 200, 255};
const SDL_Color IconMark = {255, 255, 255, 255};

struct Button {
    int answer;
    const char* label;
    SDL_Rect rect;
};

struct Box {
    SDL_Window* window;
    SDL_Renderer* renderer;
    TTF_Font* font;
    TTF_Font* markFont;
    SDL_Texture* icon;
    SDL_Texture* lines[MaxLines];
    SDL_Rect lineRects[MaxLines];
    int lineCount;
    Button buttons[2];
};

void SetColour(SDL_Renderer* renderer, SDL_Color c) { SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a); }

SDL_Texture* TextTexture(Box* box, TTF_Font* font, const char* text, SDL_Color colour, int* w, int* h) {
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text[0] ? text : " ", colour);
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(box->renderer, surface);
    if (w) *w = surface->w;
    if (h) *h = surface->h;
    SDL_FreeSurface(surface);
    return texture;
}

// A filled disc with soft edges (4 x 4 samples a pixel) and the question mark
// on it.
SDL_Texture* IconTexture(Box* box) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, IconSize, IconSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return nullptr;
    const double radius = IconSize / 2.0;
    for (int y = 0; y < IconSize; y++) {
        Uint32* row = (Uint32*)((Uint8*)icon->pixels + y * icon->pitch);
        for (int x = 0; x < IconSize; x++) {
            int inside = 0;
            for (int sy = 0; sy < 4; sy++) {
                for (int sx = 0; sx < 4; sx++) {
                    // Each pixel is tested at the centres of a 4 x 4 grid of samples. For pixel
                    // (16,0), the worst sample is dx 0.875, dy -15.875, which gives 252.8, inside
                    // 256. All 16 samples count, so that edge pixel is opaque.
                    double dx = x + (sx + 0.5) / 4.0 - radius, dy = y + (sy + 0.5) / 4.0 - radius;
                    inside += dx * dx + dy * dy <= radius * radius;
                }
            }
            // Only alpha carries the coverage: 16 samples inside give 255, 8 give 127, none give a
            // transparent pixel. The colour stays the disc's everywhere.
            Uint32 alpha = (Uint32)(inside * 255 / 16);
            row[x] = alpha << 24 | (Uint32)IconDisc.r << 16 | (Uint32)IconDisc.g << 8 | IconDisc.b;
        }
    }
    // Without the mark font the icon is the bare disc. The mark is centred by integer halves of
    // the leftover space.
    SDL_Surface* mark = box->markFont ? TTF_RenderUTF8_Blended(box->markFont, "?", IconMark) : nullptr;
    if (mark) {
        SDL_Rect at = {(IconSize - mark->w) / 2, (IconSize - mark->h) / 2, mark->w, mark->h};
        SDL_BlitSurface(mark, nullptr, icon, &at);
        SDL_FreeSurface(mark);
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(box->renderer, icon);
    SDL_FreeSurface(icon);
    return texture;
}

// The text's lines, rendered and placed right of the icon; returns the width
// and height they take. The window is made at its final size afterwards.
void RenderLines(Box* box, const char* text, SDL_Surface** surfaces, int* w, int* h) {
    *w = 0;
    *h = 0;
    // The text is split at each newline. A trailing newline adds an empty last line, lines past
    // MaxLines are dropped, and a line of 512 bytes or more is cut to 511.
    const char* line = text;
    while (line && box->lineCount < MaxLines) {
        const char* end = strchr(line, '\n');
        size_t n = end ? (size_t)(end - line) : strlen(line);
        char buffer[LineBytes];
        if (n >= sizeof buffer) n = sizeof buffer - 1;
        memcpy(buffer, line, n);
        buffer[n] = '\0';
        // An empty line is drawn as a space, so it still produces a surface and a visible gap.
        SDL_Surface* surface = TTF_RenderUTF8_Blended(box->font, buffer[0] ? buffer : " ", Ink);
        // The surfaces go back to OpenBox, which turns them into textures only once the renderer
        // exists.
        surfaces[box->lineCount] = surface;
        int lw = surface ? surface->w : 0, lh = surface ? surface->h : 0;
        // Lines are placed by the running sum of line skips, not surface heights. With a skip of
        // 19, three lines sit at y 16, 35 and 54.
        box->lineRects[box->lineCount] = {Margin + IconSize + IconGap, Margin + *h, lw, lh};
        box->lineCount++;
        if (lw > *w) *w = lw;
        *h += TTF_FontLineSkip(box->font);
        line = end ? end + 1 : nullptr;
    }
}

void Draw(Box* box) {
    SetColour(box->renderer, Background);
    SDL_RenderClear(box->renderer);
    SDL_Rect icon = {Margin, Margin, IconSize, IconSize};
    if (box->icon) SDL_RenderCopy(box->renderer, box->icon, nullptr, &icon);
    for (int i = 0; i < box->lineCount; i++) {
        if (box->lines[i]) SDL_RenderCopy(box->renderer, box->lines[i], nullptr, &box->lineRects[i]);
    }
    // The Yes button gets the blue edge; it is the one WaitForAnswer gives for Return.
    for (const Button& button : box->buttons) {
        SetColour(box->renderer, ButtonFace);
        SDL_RenderFillRect(box->renderer, &button.rect);
        SetColour(box->renderer, button.answer == KitAnswerYes ? DefaultEdge : ButtonEdge);
        SDL_RenderDrawRect(box->renderer, &button.rect);
        int w = 0, h = 0;
        SDL_Texture* label = TextTexture(box, box->font, button.label, Ink, &w, &h);
        if (label) {
            SDL_Rect at = {button.rect.x + (button.rect.w - w) / 2, button.rect.y + (button.rect.h - h) / 2, w, h};
            SDL_RenderCopy(box->renderer, label, nullptr, &at);
            SDL_DestroyTexture(label);
        }
    }
    SDL_RenderPresent(box->renderer);
}

// Window managers place and decorate a dialog as one.
void MarkAsDialog(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Outside X11 the window keeps its ordinary type.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, info.info.x11.window, type, XA_ATOM, 32, PropModeReplace, (unsigned char*)&dialog, 1);
}

// Gives the answer of the button under the point. KitAnswerFailed means no button, which
// WaitForAnswer also uses as "nothing pressed".
int ButtonAt(const Box* box, int x, int y) {
    SDL_Point p = {x, y};
    for (const Button& button : box->buttons) {
        if (SDL_PointInRect(&p, &button.rect)) return button.answer;
    }
    return KitAnswerFailed;
}

int IsReturn(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }

// Answers when a key or mouse button pressed in the box is let go, so that
// nothing held for the box is still down when the next window opens.
int WaitForAnswer(Box* box) {
    // Holds the keycode, so the matching release can be recognised.
    int keyDown = 0;                // Return or Escape went down in the box
    int pressed = KitAnswerFailed;  // the button the mouse went down on
    for (;;) {
        SDL_Event e;
        // A timeout returns 0 and simply waits again.
        if (!SDL_WaitEventTimeout(&e, WaitSliceMs)) continue;
        switch (e.type) {
        // A quit, like a window close, answers nothing: the caller gets KitAnswerFailed.
        case SDL_QUIT: return KitAnswerFailed;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return KitAnswerFailed;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Draw(box);
            break;
        case SDL_KEYDOWN:
            // Repeats are ignored, so a key already held when the box opened cannot arm it. A
            // later Escape or Return replaces an earlier one.
            if (!e.key.repeat && (IsReturn(e.key.keysym.sym) || e.key.keysym.sym == SDLK_ESCAPE))
                keyDown = e.key.keysym.sym;
            break;
        case SDL_KEYUP:
            // Return or keypad Enter gives Yes, Escape gives No. Releasing any other key answers
            // nothing.
            if (keyDown && e.key.keysym.sym == keyDown) return IsReturn(keyDown) ? KitAnswerYes : KitAnswerNo;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A press outside both buttons stores KitAnswerFailed, which no release can answer.
            if (e.button.button == SDL_BUTTON_LEFT) pressed = ButtonAt(box, e.button.x, e.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            // A click counts only if it is released over the button it went down on; dragging off
            // cancels it.
            if (e.button.button == SDL_BUTTON_LEFT && pressed != KitAnswerFailed &&
                ButtonAt(box, e.button.x, e.button.y) == pressed)
                return pressed;
            pressed = KitAnswerFailed;
            break;
        default: break;
        }
    }
}

// Only the text font is required. A missing mark font leaves the icon without its question mark.
int OpenFonts(Box* box) {
    char path[1024];
    int bold = 0;
    if (KitResolveFace("", path, sizeof path, &bold) != 0) return -1;
    box->font = TTF_OpenFont(path, FontSize);
    box->markFont = TTF_OpenFont(path, IconMarkSize);
    if (box->markFont) TTF_SetFontStyle(box->markFont, TTF_STYLE_BOLD);
    return box->font ? 0 : -1;
}

int OpenBox(Box* box, const char* caption, const char* text) {
    if (OpenFonts(box) != 0) return -1;
    SDL_Surface* lines[MaxLines] = {};
    int textW = 0, textH = 0;
    RenderLines(box, text, lines, &textW, &textH);
    // Yes comes first and is placed leftmost.
    const char* labels[2] = {"Yes", "No"};
    const int answers[2] = {KitAnswerYes, KitAnswerNo};
    int buttonW = ButtonMinWidth;
    for (const char* label : labels) {
        int w = 0;
        TTF_SizeUTF8(box->font, label, &w, nullptr);
        if (w + ButtonPadding > buttonW) buttonW = w + ButtonPadding;
    }
    // Content is at least as tall as the icon, so a single short line still leaves it room.
    int contentH = textH > IconSize ? textH : IconSize;
    int width = Margin + IconSize + IconGap + textW + Margin;
    // With 80-pixel buttons the row needs 2*80+8+32 = 200, and MinWidth raises the window to 240.
    int buttonsW = 2 * buttonW + ButtonGap + 2 * Margin;
    if (width < buttonsW) width = buttonsW;
    if (width < MinWidth) width = MinWidth;
    int buttonY = Margin + contentH + ButtonsAbove;
    int height = buttonY + ButtonHeight + Margin;
    for (int i = 0; i < 2; i++) {
        // The buttons are aligned to the right edge. At width 240 with 80-pixel buttons, Yes is at
        // x 56 and No at x 144, ending 16 short of the edge.
        int x = width - Margin - (2 - i) * buttonW - (1 - i) * ButtonGap;
        box->buttons[i] = {answers[i], labels[i], {x, buttonY, buttonW, ButtonHeight}};
    }
    // The window is created hidden, so it is shown only after its type is set and its contents are
    // ready.
    box->window =
        SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_HIDDEN);
    if (box->window) box->renderer = SDL_CreateRenderer(box->window, -1, SDL_RENDERER_SOFTWARE);
    // Every surface is freed here, whether or not a texture could be made from it.
    for (int i = 0; i < box->lineCount; i++) {
        if (box->renderer && lines[i]) box->lines[i] = SDL_CreateTextureFromSurface(box->renderer, lines[i]);
        if (lines[i]) SDL_FreeSurface(lines[i]);
    }
    // A failed window or renderer returns with whatever was made; CloseBox, called by AskYesNo,
    // frees it.
    if (!box->renderer) return -1;
    box->icon = IconTexture(box);
    MarkAsDialog(box->window);
    SDL_ShowWindow(box->window);
    SDL_RaiseWindow(box->window);
    // Drawn once now; WaitForAnswer redraws everything on each expose.
    Draw(box);
    return 0;
}

// Frees only what is non-null, so a zeroed Box left partly built by OpenBox closes without harm.
// Textures go before their renderer, and the renderer before its window.
void CloseBox(Box* box) {
    for (int i = 0; i < box->lineCount; i++) {
        if (box->lines[i]) SDL_DestroyTexture(box->lines[i]);
    }
    if (box->icon) SDL_DestroyTexture(box->icon);
    if (box->renderer) SDL_DestroyRenderer(box->renderer);
    if (box->window) SDL_DestroyWindow(box->window);
    if (box->font) TTF_CloseFont(box->font);
    if (box->markFont) TTF_CloseFont(box->markFont);
}

}  // namespace

int AskYesNo(const char* utf8Caption, const char* utf8Text) {
    // The video start here is balanced by the SDL_QuitSubSystem at the end on every path.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return KitAnswerFailed;
    int answer = KitAnswerFailed;
    // Where no screen shows the box, nobody can answer it.
    if (!KitVideoShowsNothing() && TTF_Init() == 0) {
        Box box = {};
        // Missing caption or text shows as empty rather than failing.
        if (OpenBox(&box, utf8Caption ? utf8Caption : "", utf8Text ? utf8Text : "") == 0) answer = WaitForAnswer(&box);
        // Runs after a failed OpenBox too, to free what it managed to make.
        CloseBox(&box);
        TTF_Quit();
        FcFini();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return answer;
}
