// The message boxes shown outside the kit's window: the Yes/No question
// asked before it opens and the error a program cannot start past. A small
// window of the kit's own with the icon, the text in the kit's default face
// and the buttons, answered as a dialog is: SDL's own box can show neither a
// question icon nor a focused button. An error still reaches the user where
// the default face cannot be found: SDL's box draws with the X server's fonts.
#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include "kit/kit_internal.h"

namespace {

constexpr int FontSize = 16;
constexpr int IconSize = 32;
constexpr int IconMarkSize = 26;     // the question mark inside the icon
constexpr double CrossReach = 0.42;  // the error cross's arms, from the centre, in radii
constexpr double CrossHalfWidth = 2.0;
constexpr int IconSamples = 4;  // a side of the samples a pixel of the icon takes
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
constexpr int MaxButtons = 2;
constexpr Uint32 WaitSliceMs = 100;

const SDL_Color Background = {240, 240, 240, 255};
const SDL_Color Ink = {0, 0, 0, 255};
const SDL_Color ButtonFace = {225, 225, 225, 255};
const SDL_Color ButtonEdge = {173, 173, 173, 255};
const SDL_Color FocusEdge = {0, 120, 215, 255};  // two pixels round the focused button
const SDL_Color QuestionDisc = {32, 96, 200, 255};
const SDL_Color ErrorDisc = {200, 40, 40, 255};
const SDL_Color IconMark = {255, 255, 255, 255};

enum IconKind { IconQuestion, IconError };

// What a kind of box shows and what its keys answer. The first button has
// the focus at first; Escape gives escapeAnswer.
struct BoxKind {
    IconKind icon;
    int buttonCount;
    const char* labels[MaxButtons];
    int answers[MaxButtons];
    int escapeAnswer;
};
const BoxKind Question = {IconQuestion, 2, {"Yes", "No"}, {KitAnswerYes, KitAnswerNo}, KitAnswerNo};
// The error's one button: any answer but failure and termination will do.
const BoxKind Error = {IconError, 1, {"OK", nullptr}, {KitAnswerYes, 0}, KitAnswerYes};

struct Button {
    int answer;
    const char* label;
    SDL_Rect rect;
};

struct Box {
    const BoxKind* kind;
    SDL_Window* window;
    SDL_Renderer* renderer;
    TTF_Font* font;
    TTF_Font* markFont;
    SDL_Texture* icon;
    SDL_Texture* lines[MaxLines];
    SDL_Rect lineRects[MaxLines];
    int lineCount;
    Button buttons[MaxButtons];
    int focus;  // the button Return and Space answer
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

// The error's cross: two bars along the diagonals, short of the disc's edge.
bool OnCross(double dx, double dy, double radius) {
    const double reach = CrossReach * radius;
    if (std::fabs(dx) > reach || std::fabs(dy) > reach) return false;
    const double limit = CrossHalfWidth * std::sqrt(2.0);
    return std::fabs(dx - dy) <= limit || std::fabs(dx + dy) <= limit;
}

Uint8 Mix(Uint8 from, Uint8 to, int part, int whole) { return (Uint8)((from * (whole - part) + to * part) / whole); }

// A filled disc with soft edges and its mark: the question icon's from the
// font, the error's cross drawn with the disc.
SDL_Texture* IconTexture(Box* box) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, IconSize, IconSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return nullptr;
    const bool error = box->kind->icon == IconError;
    const SDL_Color disc = error ? ErrorDisc : QuestionDisc;
    const double radius = IconSize / 2.0;
    for (int y = 0; y < IconSize; y++) {
        Uint32* row = (Uint32*)((Uint8*)icon->pixels + y * icon->pitch);
        for (int x = 0; x < IconSize; x++) {
            int inside = 0, marked = 0;
            for (int sy = 0; sy < IconSamples; sy++) {
                for (int sx = 0; sx < IconSamples; sx++) {
                    double dx = x + (sx + 0.5) / IconSamples - radius, dy = y + (sy + 0.5) / IconSamples - radius;
                    if (dx * dx + dy * dy > radius * radius) continue;
                    inside++;
                    marked += error && OnCross(dx, dy, radius);
                }
            }
            const int whole = inside ? inside : 1;
            Uint32 alpha = (Uint32)(inside * 255 / (IconSamples * IconSamples));
            row[x] = alpha << 24 | (Uint32)Mix(disc.r, IconMark.r, marked, whole) << 16 |
                     (Uint32)Mix(disc.g, IconMark.g, marked, whole) << 8 | Mix(disc.b, IconMark.b, marked, whole);
        }
    }
    SDL_Surface* mark = !error && box->markFont ? TTF_RenderUTF8_Blended(box->markFont, "?", IconMark) : nullptr;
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
    const char* line = text;
    while (line && box->lineCount < MaxLines) {
        const char* end = strchr(line, '\n');
        size_t n = end ? (size_t)(end - line) : strlen(line);
        char buffer[LineBytes];
        if (n >= sizeof buffer) n = sizeof buffer - 1;
        memcpy(buffer, line, n);
        buffer[n] = '\0';
        SDL_Surface* surface = TTF_RenderUTF8_Blended(box->font, buffer[0] ? buffer : " ", Ink);
        surfaces[box->lineCount] = surface;
        int lw = surface ? surface->w : 0, lh = surface ? surface->h : 0;
        box->lineRects[box->lineCount] = {Margin + IconSize + IconGap, Margin + *h, lw, lh};
        box->lineCount++;
        if (lw > *w) *w = lw;
        *h += TTF_FontLineSkip(box->font);
        line = end ? end + 1 : nullptr;
    }
}

void DrawButton(Box* box, const Button& button, bool focused) {
    SetColour(box->renderer, ButtonFace);
    SDL_RenderFillRect(box->renderer, &button.rect);
    SetColour(box->renderer, focused ? FocusEdge : ButtonEdge);
    SDL_RenderDrawRect(box->renderer, &button.rect);
    if (focused) {
        SDL_Rect inner = {button.rect.x + 1, button.rect.y + 1, button.rect.w - 2, button.rect.h - 2};
        SDL_RenderDrawRect(box->renderer, &inner);
    }
    int w = 0, h = 0;
    SDL_Texture* label = TextTexture(box, box->font, button.label, Ink, &w, &h);
    if (label) {
        SDL_Rect at = {button.rect.x + (button.rect.w - w) / 2, button.rect.y + (button.rect.h - h) / 2, w, h};
        SDL_RenderCopy(box->renderer, label, nullptr, &at);
        SDL_DestroyTexture(label);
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
    for (int i = 0; i < box->kind->buttonCount; i++) DrawButton(box, box->buttons[i], i == box->focus);
    SDL_RenderPresent(box->renderer);
}

// Window managers place and decorate a dialog as one.
void MarkAsDialog(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, info.info.x11.window, type, XA_ATOM, 32, PropModeReplace, (unsigned char*)&dialog, 1);
}

int ButtonAt(const Box* box, int x, int y) {
    SDL_Point p = {x, y};
    for (int i = 0; i < box->kind->buttonCount; i++) {
        if (SDL_PointInRect(&p, &box->buttons[i].rect)) return box->buttons[i].answer;
    }
    return KitAnswerFailed;
}

// Tab and Right to the next button, Shift+Tab and Left to the one before,
// round the row.
void MoveFocus(Box* box, int step) {
    const int count = box->kind->buttonCount;
    box->focus = ((box->focus + step) % count + count) % count;
    Draw(box);
}

// A key that answers, and the answer it gives when let go.
struct AnswerKey {
    SDL_Keycode key;
    int answer;
};

void OnKeyDown(Box* box, const SDL_KeyboardEvent& e, AnswerKey* press) {
    const SDL_Keycode key = e.keysym.sym;
    if (key == SDLK_TAB) {
        MoveFocus(box, (e.keysym.mod & KMOD_SHIFT) ? -1 : 1);
    } else if (key == SDLK_RIGHT || key == SDLK_LEFT) {
        MoveFocus(box, key == SDLK_RIGHT ? 1 : -1);
    } else if (e.repeat) {
        return;
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) {
        *press = {key, box->buttons[box->focus].answer};
    } else if (key == SDLK_ESCAPE) {
        *press = {key, box->kind->escapeAnswer};
    }
}

// Answers when a key or mouse button pressed in the box is let go, so that
// nothing held for the box is still down when the next window opens. A
// window manager's close sends SDL_WINDOWEVENT_CLOSE (and then, for the last
// window, SDL_QUIT); SIGINT, SIGTERM and SIGHUP send SDL_QUIT alone.
int WaitForAnswer(Box* box) {
    AnswerKey press = {0, KitAnswerFailed};
    int pressed = KitAnswerFailed;  // the button the mouse went down on
    for (;;) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, WaitSliceMs)) continue;
        switch (e.type) {
        case SDL_QUIT: return KitAnswerQuit;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return KitAnswerFailed;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Draw(box);
            break;
        case SDL_KEYDOWN: OnKeyDown(box, e.key, &press); break;
        case SDL_KEYUP:
            if (press.key && e.key.keysym.sym == press.key) return press.answer;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) pressed = ButtonAt(box, e.button.x, e.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && pressed != KitAnswerFailed &&
                ButtonAt(box, e.button.x, e.button.y) == pressed)
                return pressed;
            pressed = KitAnswerFailed;
            break;
        default: break;
        }
    }
}

int OpenFonts(Box* box) {
    char path[1024];
    int bold = 0;
    if (KitResolveFace("", path, sizeof path, &bold) != 0) return -1;
    box->font = TTF_OpenFont(path, FontSize);
    if (box->kind->icon == IconQuestion) {
        box->markFont = TTF_OpenFont(path, IconMarkSize);
        if (box->markFont) TTF_SetFontStyle(box->markFont, TTF_STYLE_BOLD);
    }
    return box->font ? 0 : -1;
}

// The buttons in a row at the bottom right, the first leftmost, each as wide
// as the widest label needs.
int PlaceButtons(Box* box, int width, int buttonY) {
    const BoxKind* kind = box->kind;
    int buttonW = ButtonMinWidth;
    for (int i = 0; i < kind->buttonCount; i++) {
        int w = 0;
        TTF_SizeUTF8(box->font, kind->labels[i], &w, nullptr);
        if (w + ButtonPadding > buttonW) buttonW = w + ButtonPadding;
    }
    const int rowW = kind->buttonCount * buttonW + (kind->buttonCount - 1) * ButtonGap + 2 * Margin;
    if (width < rowW) width = rowW;
    for (int i = 0; i < kind->buttonCount; i++) {
        const int fromRight = kind->buttonCount - i;
        int x = width - Margin - fromRight * buttonW - (fromRight - 1) * ButtonGap;
        box->buttons[i] = {kind->answers[i], kind->labels[i], {x, buttonY, buttonW, ButtonHeight}};
    }
    return width;
}

int OpenBox(Box* box, const char* caption, const char* text) {
    if (OpenFonts(box) != 0) return -1;
    SDL_Surface* lines[MaxLines] = {};
    int textW = 0, textH = 0;
    RenderLines(box, text, lines, &textW, &textH);
    int contentH = textH > IconSize ? textH : IconSize;
    int width = Margin + IconSize + IconGap + textW + Margin;
    if (width < MinWidth) width = MinWidth;
    int buttonY = Margin + contentH + ButtonsAbove;
    width = PlaceButtons(box, width, buttonY);
    int height = buttonY + ButtonHeight + Margin;
    box->window =
        SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_HIDDEN);
    if (box->window) box->renderer = SDL_CreateRenderer(box->window, -1, SDL_RENDERER_SOFTWARE);
    for (int i = 0; i < box->lineCount; i++) {
        if (box->renderer && lines[i]) box->lines[i] = SDL_CreateTextureFromSurface(box->renderer, lines[i]);
        if (lines[i]) SDL_FreeSurface(lines[i]);
    }
    if (!box->renderer) return -1;
    box->icon = IconTexture(box);
    MarkAsDialog(box->window);
    SDL_ShowWindow(box->window);
    SDL_RaiseWindow(box->window);
    Draw(box);
    return 0;
}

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

// The box's answer once the video has started; -1 when it cannot be shown
// (no font, no window). The video outlives the box: what an earlier window
// left in the queue is not for the box, nor what the box leaves (a key let
// go, the quit a close brings along) for the window after it. A termination
// request stays, and one SDL has not taken yet stays pending.
int ShowBox(const BoxKind* kind, const char* caption, const char* text) {
    if (TTF_Init() != 0) return -1;
    SDL_FlushEvents(SDL_QUIT + 1, SDL_LASTEVENT);
    Box box = {};
    box.kind = kind;
    int answer = OpenBox(&box, caption ? caption : "", text ? text : "") == 0 ? WaitForAnswer(&box) : -1;
    CloseBox(&box);
    SDL_FlushEvents(SDL_QUIT + 1, SDL_LASTEVENT);
    if (answer == KitAnswerFailed) SDL_FlushEvent(SDL_QUIT);
    TTF_Quit();
    FcFini();
    return answer;
}

// SDL shows its own box from a child process it forks. That child must not
// outlive the program: a box left on the screen after a kill.
pid_t s_plainBoxParent;  // set while SDL's box shows

void EndWithPlainBoxParent() {
    if (!s_plainBoxParent) return;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != s_plainBoxParent) _exit(1);  // it went before prctl
}

// SDL's own box, without SDL's video started: SDL then catches no signal,
// and a termination request ends the program as it would anywhere else.
int ShowPlainError(const char* caption, const char* text) {
    static const int watched = pthread_atfork(nullptr, nullptr, EndWithPlainBoxParent);
    (void)watched;
    const SDL_MessageBoxButtonData ok = {
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_ERROR, nullptr, caption, text, 1, &ok, nullptr};
    int button = -1;
    s_plainBoxParent = getpid();
    const int shown = SDL_ShowMessageBox(&data, &button);
    s_plainBoxParent = 0;
    return shown == 0 ? 0 : -1;
}

}  // namespace

int AskYesNo(const char* utf8Caption, const char* utf8Text) {
    if (KitStartVideo() != 0) return KitAnswerFailed;
    // Where no screen shows the box, nobody can answer it.
    int answer = KitVideoShowsNothing() ? -1 : ShowBox(&Question, utf8Caption, utf8Text);
    return answer < 0 ? KitAnswerFailed : answer;
}

int ShowErrorMessage(const char* utf8Text) {
    if (KitStartVideo() != 0) return -1;
    const char* caption = g_kit.caption[0] ? g_kit.caption : program_invocation_short_name;
    const char* text = utf8Text ? utf8Text : "";
    const bool unseen = KitVideoShowsNothing();
    int shown = unseen ? -1 : ShowBox(&Error, caption, text);
    if (shown < 0 && !unseen) {
        // The program ends after this box, so the video may end before it.
        if (!g_kit.running) SDL_Quit();
        shown = ShowPlainError(caption, text);
    }
    return shown < 0 ? -1 : 0;
}
