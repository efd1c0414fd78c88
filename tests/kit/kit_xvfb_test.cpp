// Under a private Xvfb with real X input: the Yes/No question box answered
// with Return and Escape, the window's size in each mode and keys held before
// the window opens or gets the focus. Without a display the box fails at once.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/kit/kit_test_support.h"

// After the tests' own headers: Xlib's macros (None, Bool) stay out of them.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include "tests/kit/wm_close.h"

namespace {

const char* const Caption = "スクリーン設定";
const char* const Question = "フルスクリーンモードで起動しますか？";

bool OnPath(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

// Bounds for what a busy machine may take; the waits end as soon as their
// condition holds.
constexpr int XvfbStartSeconds = 60;
constexpr int ChildSeconds = 60;
constexpr int ChildTenths = ChildSeconds * 10;

// The display number that Xvfb writes to its -displayfd once it takes
// connections, as ":N"; "" if it closes the pipe or says nothing in time.
std::string ReadDisplay(int fd) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(XvfbStartSeconds);
    std::string number;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return "";
        pollfd p = {fd, POLLIN, 0};
        const int ready = poll(&p, 1, (int)left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return "";
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return "";
        if (c == '\n') return number.empty() ? "" : ":" + number;
        if (!std::isdigit((unsigned char)c)) return "";
        number += c;
    }
}

// Waits for a child for up to the given tenths of a second, however long
// the ticks take; kills it after.
int WaitChild(pid_t pid, int tenths, void (*tick)(void*) = nullptr, void* arg = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(tenths * 100);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (tick) tick(arg);
        usleep(100000);
    }
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;  // hung
}

// A test process that stops early (a failed assertion, a crash) must not
// leave its children behind: they would hold ctest's output pipe open and
// the run would never end.
void DieWithParent() { prctl(PR_SET_PDEATHSIG, SIGKILL); }

// A child on the display, with SIGINT and SIGTERM as a program started from
// a terminal has them; it ends with what the body returns.
pid_t RunInChild(const char* display, const char* driver, int (*body)()) {
    pid_t pid = fork();
    if (pid == 0) {
        DieWithParent();
        SetOrUnsetEnv("DISPLAY", display);
        SetOrUnsetEnv("SDL_VIDEODRIVER", driver);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        _exit(body());
    }
    return pid;
}

void AwaitNoWindow(const char* display, const char* title);

pid_t AskInChild(const char* display, const char* driver = nullptr) {
    AwaitNoWindow(display, Caption);
    return RunInChild(display, driver, [] { return AskYesNo(Caption, Question); });
}

const char* const ErrorCaption = "kit error box";
const char* const ErrorText = "./data/enemy/enemy0.txt: cannot be opened";
constexpr int ErrorShown = 1, ErrorNotShown = 2;

pid_t ShowErrorInChild(const char* display, const char* driver = nullptr) {
    AwaitNoWindow(display, ErrorCaption);
    return RunInChild(display, driver, [] {
        SetWindowCaption(ErrorCaption);
        return ShowErrorMessage(ErrorText) == 0 ? ErrorShown : ErrorNotShown;
    });
}

TEST(KitQuestion, WithoutADisplayItFailsAtOnce) {
    UseHeadlessDrivers();
    pid_t pid = AskInChild(nullptr);
    EXPECT_EQ(WaitChild(pid, 100), KitAnswerFailed);
}

TEST(KitErrorMessage, WithoutADisplayNothingIsShown) {
    UseHeadlessDrivers();
    pid_t pid = ShowErrorInChild(nullptr);
    EXPECT_EQ(WaitChild(pid, 100), ErrorNotShown);
}

class KitUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xwininfo"})
            ASSERT_TRUE(OnPath(tool)) << tool << " is not installed (./build.sh test installs it)";
        // Xvfb picks a free display itself and writes its number to the pipe.
        // It must not reset when its last client goes: a program started
        // right then could not connect.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_ = fork();
        if (xvfb_ == 0) {
            DieWithParent();
            close(fds[0]);
            freopen("/dev/null", "w", stderr);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "800x600x24", "-nolisten",
                   "tcp", (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        display_ = ReadDisplay(fds[0]);
        close(fds[0]);
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    }
    void TearDown() override {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }
    std::string display_;
    pid_t xvfb_ = -1;
};

// The size xwininfo gives for a window, "WxH", or "" when there is none.
std::string XSize(const std::string& display, const std::string& what) {
    std::string command = "xwininfo -display " + display + " " + what +
                          " 2>/dev/null | awk '/Width:/{w=$2} /Height:/{h=$2} END{if (w) print w \"x\" h}'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[64] = "";
    if (pipe) {
        if (!fgets(line, sizeof line, pipe)) line[0] = '\0';
        pclose(pipe);
    }
    std::string size(line);
    while (!size.empty() && size.back() == '\n') size.pop_back();
    return size;
}

// A window's title as its program set it: the bytes of _NET_WM_NAME, which
// read the same in every locale (xwininfo prints a UTF-8 title only in a
// UTF-8 one).
std::string TitleOf(Display* x, Window window) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(x, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
        data && format == 8)
        title.assign((const char*)data, count);
    if (data) XFree(data);
    return title;
}

// What is known of the top-level window of a title.
struct Found {
    Window window = 0;
    bool shown = false;       // on the screen
    bool takesInput = false;  // on the screen with the input focus
};

// The top-level window of the title; window 0 when there is none.
Found FindWindow(const std::string& display, const char* title) {
    Found found;
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return found;
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found.window; i++) {
            if (TitleOf(x, children[i]) == title) found.window = children[i];
        }
    }
    if (children) XFree(children);
    XWindowAttributes attributes;
    if (found.window && XGetWindowAttributes(x, found.window, &attributes))
        found.shown = attributes.map_state == IsViewable;
    Window focus = 0;
    int revert;
    XGetInputFocus(x, &focus, &revert);
    found.takesInput = found.shown && focus == found.window;
    XSync(x, False);
    XSetErrorHandler(previous);
    XCloseDisplay(x);
    return found;
}

std::string IdOf(Window window) {
    char id[32];
    snprintf(id, sizeof id, "0x%lx", (unsigned long)window);
    return window ? id : "";
}

std::string WindowId(const std::string& display, const char* title) { return IdOf(FindWindow(display, title).window); }

using Clock = std::chrono::steady_clock;

// Waits a minute at most, however slowly a busy machine goes.
bool WaitFor(const std::function<bool()>& done) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(ChildSeconds);
    for (;;) {
        if (done()) return true;
        if (Clock::now() > end) return false;
        usleep(100000);
    }
}

// The server takes down an ended child's box a moment after the child is
// reaped; until it has, a search by caption could find that box instead of
// the next one.
void AwaitNoWindow(const char* display, const char* title) {
    if (!display) return;
    WaitFor([&] { return WindowId(display, title).empty(); });
}

// The window's id once it is on the screen and has the input focus: input
// sent before could reach a window that is not shown yet, or come before the
// program reads it. "" if it does not within a minute.
std::string AwaitInput(const std::string& display, const char* title) {
    Found found;
    WaitFor([&] { return (found = FindWindow(display, title)).takesInput; });
    return found.takesInput ? IdOf(found.window) : "";
}

struct Answer {
    const std::string* display;
    const char* action;  // xdotool's arguments; %W the box, %X %Y a point in it
    int fromRight, fromBottom;
    const char* caption = Caption;
    bool focused = true;  // false for SDL's own box, which reads keys once shown without the focus
    bool sent = false;
    std::chrono::steady_clock::time_point sentAt = {};
};

// SDL may miss a click that comes with the pointer's first entry into a
// window it has only just shown. A click again on the same button gives the
// same answer, so one is sent again while the box stays; keys never are, as
// a key sent twice answers otherwise.
constexpr auto ClickAgainAfter = std::chrono::seconds(3);

// Finds the box by its caption and acts on it once, when it takes input; the
// box may not be up yet.
void AnswerBox(void* arg) {
    Answer* answer = (Answer*)arg;
    const bool click = strncmp(answer->action, "mousemove", strlen("mousemove")) == 0;
    if (answer->sent && !(click && std::chrono::steady_clock::now() - answer->sentAt > ClickAgainAfter)) return;
    const Found found = FindWindow(*answer->display, answer->caption);
    if (!(answer->focused ? found.takesInput : found.shown)) return;
    const std::string id = IdOf(found.window);
    int w = 0, h = 0;
    if (sscanf(XSize(*answer->display, "-id " + id).c_str(), "%dx%d", &w, &h) != 2) return;
    std::string action = answer->action;
    const std::pair<const char*, std::string> fields[] = {
        {"%W", id}, {"%X", std::to_string(w - answer->fromRight)}, {"%Y", std::to_string(h - answer->fromBottom)}};
    for (const auto& f : fields) {
        size_t at = action.find(f.first);
        if (at != std::string::npos) action.replace(at, 2, f.second);
    }
    std::string send = "DISPLAY=" + *answer->display + " xdotool " + action + " >/dev/null 2>&1";
    answer->sent = system(send.c_str()) == 0;
    answer->sentAt = std::chrono::steady_clock::now();
}

// As a dialog: Tab, Shift+Tab, Left and Right move the focus round the two
// buttons, Return and Space answer the focused one (Yes at first), Escape
// answers No; a click on either button (Yes left of No in the bottom right
// corner) answers it.
TEST_F(KitUnderXvfb, TheQuestionIsAnsweredByKeyOrButton) {
    struct Case {
        const char* name;
        const char* action;
        int fromRight, fromBottom;
        int answer;
    };
    const Case cases[] = {
        {"Return", "key --window %W Return", 0, 0, KitAnswerYes},
        {"Space", "key --window %W space", 0, 0, KitAnswerYes},
        {"Escape", "key --window %W Escape", 0, 0, KitAnswerNo},
        {"Tab, Return", "key --window %W Tab Return", 0, 0, KitAnswerNo},
        {"Tab, Tab, Return", "key --window %W Tab Tab Return", 0, 0, KitAnswerYes},
        {"Shift+Tab, Space", "key --window %W shift+Tab space", 0, 0, KitAnswerNo},
        {"Right, Return", "key --window %W Right Return", 0, 0, KitAnswerNo},
        {"Right, Left, Space", "key --window %W Right Left space", 0, 0, KitAnswerYes},
        {"Left, Return", "key --window %W Left Return", 0, 0, KitAnswerNo},
        {"Tab, Escape", "key --window %W Tab Escape", 0, 0, KitAnswerNo},
        {"a click on No", "mousemove --window %W %X %Y click 1", 50, 28, KitAnswerNo},
        {"a click on Yes", "mousemove --window %W %X %Y click 1", 150, 28, KitAnswerYes},
    };
    for (const Case& c : cases) {
        pid_t pid = AskInChild(display_.c_str());
        Answer answer = {&display_, c.action, c.fromRight, c.fromBottom};
        EXPECT_EQ(WaitChild(pid, ChildTenths, AnswerBox, &answer), c.answer) << c.name;
    }
}

// A question box on a driver that shows nothing could never be answered.
TEST_F(KitUnderXvfb, TheQuestionFailsAtOnceWhereNothingIsShown) {
    const char* drivers[] = {"dummy", "offscreen"};
    for (const char* driver : drivers) {
        pid_t pid = AskInChild(display_.c_str(), driver);
        EXPECT_EQ(WaitChild(pid, 100), KitAnswerFailed) << driver;
    }
}

// A window's picture, 0xRRGGBB by pixel.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb[(size_t)y * w + x]; }
};

// Takes the window's picture until it shows what `ready` looks for (a box
// may not be drawn yet, or not drawn anew); false if it never does within
// ten seconds.
bool GrabWhen(const std::string& display, const std::string& id, const std::function<bool(const Picture&)>& ready,
              Picture* picture) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    Window window = (Window)strtoul(id.c_str(), nullptr, 0);
    bool seen = false;
    for (int attempt = 0; attempt < 100 && !seen; attempt++) {
        if (attempt) usleep(100000);
        // Only a window on the screen has a picture to take.
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(x, window, &attributes) || attributes.map_state != IsViewable) continue;
        XImage* image = XGetImage(x, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (!image) continue;
        picture->w = attributes.width;
        picture->h = attributes.height;
        picture->rgb.resize((size_t)picture->w * picture->h);
        for (int py = 0; py < picture->h; py++) {
            for (int px = 0; px < picture->w; px++)
                picture->rgb[(size_t)py * picture->w + px] = XGetPixel(image, px, py) & 0xFFFFFF;
        }
        XDestroyImage(image);
        seen = ready(*picture);
    }
    XCloseDisplay(x);
    XSetErrorHandler(previous);
    return seen;
}

struct Disc {
    int left, top, right, bottom;  // inclusive
    int Size() const { return right - left; }
};

// The icon's disc at the left of a box (the buttons lie to the right), by
// its colour: round and of icon size once drawn, else of size -1.
Disc FindDisc(const Picture& p, bool (*colour)(uint32_t)) {
    Disc d = {p.w, p.h, -1, -1};
    for (int py = 0; py < p.h; py++) {
        for (int px = 0; px < p.w / 3; px++) {
            if (!colour(p.At(px, py))) continue;
            d = {std::min(d.left, px), std::min(d.top, py), std::max(d.right, px), std::max(d.bottom, py)};
        }
    }
    if (d.Size() < 20 || std::abs(d.Size() - (d.bottom - d.top)) > 2) return {0, 0, -1, -1};
    return d;
}

int Red(uint32_t p) { return (p >> 16) & 255; }
int Green(uint32_t p) { return (p >> 8) & 255; }
int Blue(uint32_t p) { return p & 255; }
bool Bluish(uint32_t p) { return Blue(p) > Red(p) + 80 && Blue(p) > Green(p) + 60; }
bool Reddish(uint32_t p) { return Red(p) > Green(p) + 80 && Red(p) > Blue(p) + 80; }
constexpr uint32_t White = 0xFFFFFF;

// The white pixels of each row across the blue disc, once it is drawn;
// empty if it never is.
std::vector<int> MarkRowsOnTheDisc(const std::string& display, const std::string& id) {
    Picture p;
    std::vector<int> widths;
    if (!GrabWhen(
            display, id, [](const Picture& q) { return FindDisc(q, Bluish).Size() > 0; }, &p))
        return widths;
    const Disc d = FindDisc(p, Bluish);
    for (int py = d.top; py <= d.bottom; py++) {
        int n = 0;
        for (int px = d.left; px <= d.right; px++) n += p.At(px, py) == White;
        widths.push_back(n);
    }
    return widths;
}

std::string AwaitWindow(const std::string& display, const char* title) {
    std::string id;
    WaitFor([&] { return !(id = WindowId(display, title)).empty(); });
    return id;
}

// The box shows a blue disc at its left with a white question mark, whose
// widest row is its hook at the top (an information sign is a narrow dot
// over a stem).
TEST_F(KitUnderXvfb, TheQuestionShowsTheQuestionIcon) {
    pid_t pid = AskInChild(display_.c_str());
    std::string id = AwaitWindow(display_, Caption);
    std::vector<int> widths = id.empty() ? std::vector<int>() : MarkRowsOnTheDisc(display_, id);
    Answer escape = {&display_, "key --window %W Escape", 0, 0};
    EXPECT_EQ(WaitChild(pid, ChildTenths, AnswerBox, &escape), KitAnswerNo);
    ASSERT_FALSE(id.empty()) << "no box";
    ASSERT_FALSE(widths.empty()) << "no disc";

    int first = -1, last = -1, widest = 0, widestRow = 0;
    for (int row = 0; row < (int)widths.size(); row++) {
        if (!widths[row]) continue;
        if (first < 0) first = row;
        last = row;
        if (widths[row] > widest) {
            widest = widths[row];
            widestRow = row;
        }
    }
    ASSERT_GE(first, 0) << "no mark on the disc";
    EXPECT_LT(widestRow, (first + last) / 2) << "the widest row lies in the upper half";
    int gap = 0;
    for (int row = first; row <= last; row++) gap += widths[row] == 0;
    EXPECT_GT(gap, 0) << "the dot stands apart";
    EXPECT_GE(widest, 2 * widths[last]) << "the hook is wider than the dot";
}

// Where the two-pixel focus edge lies in the row of buttons: -1 round the
// left one (Yes), 1 round the right one (No), 0 if not drawn so.
int FocusSide(const Picture& p) {
    constexpr uint32_t FocusEdge = 0x0078D7, PlainEdge = 0xADADAD;
    long focusX = 0, focusN = 0, plainX = 0, plainN = 0;
    for (int py = p.h / 2; py < p.h; py++) {
        for (int px = p.w / 3; px < p.w; px++) {
            focusX += p.At(px, py) == FocusEdge ? px : 0;
            focusN += p.At(px, py) == FocusEdge;
            plainX += p.At(px, py) == PlainEdge ? px : 0;
            plainN += p.At(px, py) == PlainEdge;
        }
    }
    // A two-pixel edge round a button has about twice the pixels of a plain one.
    if (!focusN || !plainN || focusN < plainN * 3 / 2) return 0;
    return focusX / focusN < plainX / plainN ? -1 : 1;
}

TEST_F(KitUnderXvfb, TheFocusedButtonIsDrawnSo) {
    pid_t pid = AskInChild(display_.c_str());
    const std::string id = AwaitInput(display_, Caption);
    ASSERT_FALSE(id.empty()) << "no box";
    const std::string send = "DISPLAY=" + display_ + " xdotool key --window " + id + " ";
    struct Step {
        const char* keys;  // sent before the picture is taken
        int side;
    };
    const Step steps[] = {{nullptr, -1}, {"Tab", 1}, {"shift+Tab", -1}, {"Right", 1}, {"Left", -1}};
    Picture p;
    for (const Step& step : steps) {
        if (step.keys) {
            EXPECT_EQ(system((send + step.keys).c_str()), 0) << step.keys;
        }
        EXPECT_TRUE(GrabWhen(
            display_, id, [&](const Picture& q) { return FocusSide(q) == step.side; }, &p))
            << (step.keys ? step.keys : "at first") << ": focus drawn at " << FocusSide(p);
    }
    Answer escape = {&display_, "key --window %W Escape", 0, 0};
    EXPECT_EQ(WaitChild(pid, ChildTenths, AnswerBox, &escape), KitAnswerNo);
}

// SIGINT and SIGTERM (SDL turns both into a quit event) answer
// KitAnswerQuit; the window manager's close KitAnswerFailed, as before.
TEST_F(KitUnderXvfb, TheQuestionTellsATerminationFromAClose) {
    struct Case {
        const char* name;
        int signal;  // 0: closed as a window manager closes a window
        int answer;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, KitAnswerQuit},
        {"SIGINT", SIGINT, KitAnswerQuit},
        {"closed", 0, KitAnswerFailed},
    };
    for (const Case& c : cases) {
        pid_t pid = AskInChild(display_.c_str());
        const std::string id = AwaitInput(display_, Caption);
        EXPECT_FALSE(id.empty()) << c.name << ": no box";
        if (c.signal) {
            kill(pid, c.signal);
        } else if (Display* x = id.empty() ? nullptr : XOpenDisplay(display_.c_str())) {
            CloseAsWindowManager(x, (Window)strtoul(id.c_str(), nullptr, 0));
            XCloseDisplay(x);
        }
        EXPECT_EQ(WaitChild(pid, ChildTenths), c.answer) << c.name;
    }
}

// The error box: a red disc with a white cross at its left and one OK
// button, which Return, Space and Escape answer.
TEST_F(KitUnderXvfb, TheErrorMessageShowsTheErrorIconAndOneButton) {
    const char* keys[] = {"Return", "space", "Escape"};
    for (const char* key : keys) {
        pid_t pid = ShowErrorInChild(display_.c_str());
        const std::string id = AwaitWindow(display_, ErrorCaption);
        Picture p;
        const bool drawn =
            !id.empty() && GrabWhen(
                               display_, id, [](const Picture& q) { return FindDisc(q, Reddish).Size() > 0; }, &p);
        const std::string action = std::string("key --window %W ") + key;
        Answer answer = {&display_, action.c_str(), 0, 0, ErrorCaption};
        EXPECT_EQ(WaitChild(pid, ChildTenths, AnswerBox, &answer), ErrorShown) << key;
        ASSERT_TRUE(drawn) << key << ": no red disc";
        if (key != keys[0]) continue;

        const Disc d = FindDisc(p, Reddish);
        const int cx = (d.left + d.right + 1) / 2, cy = (d.top + d.bottom + 1) / 2, arm = d.Size() / 6;
        EXPECT_EQ(p.At(cx, cy), White) << "the cross's middle";
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) EXPECT_EQ(p.At(cx + sx * arm, cy + sy * arm), White) << "on a diagonal";
            EXPECT_TRUE(Reddish(p.At(cx + sx * arm, cy))) << "beside the middle";
            EXPECT_TRUE(Reddish(p.At(cx, cy + sx * arm))) << "above and below the middle";
        }
        int plainEdges = 0;
        for (int px = p.w / 3; px < p.w; px++) plainEdges += p.At(px, p.h - 30) == 0xADADAD;
        EXPECT_EQ(plainEdges, 0) << "the one button has the focus";
    }
}

// Without the kit's default face the text goes into SDL's own box, which
// Return and Escape answer.
TEST_F(KitUnderXvfb, TheErrorMessageIsShownWithoutAFont) {
    const std::string config = ScratchPath("no-fonts.conf");
    FILE* f = fopen(config.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", f);
    fclose(f);
    for (const char* action : {"key --window %W Return", "key --window %W Escape"}) {
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
        pid_t pid = ShowErrorInChild(display_.c_str());
        unsetenv("FONTCONFIG_FILE");
        EXPECT_FALSE(AwaitWindow(display_, ErrorCaption).empty()) << action << ": no box";
        Answer answer = {&display_, action, 0, 0, ErrorCaption, false};
        EXPECT_EQ(WaitChild(pid, ChildTenths, AnswerBox, &answer), ErrorShown) << action;
    }
    remove(config.c_str());
}

TEST_F(KitUnderXvfb, FullScreenFillsTheDesktopAndWindowedIs640x480) {
    struct Case {
        int windowed;
        const char* title;
        std::string size;
    };
    const Case cases[] = {
        {0, "kit full screen", XSize(display_, "-root")},
        {1, "kit window", "640x480"},
    };
    for (const Case& c : cases) {
        // The window stays until the parent has looked: closing `done`
        // tells the child to shut down.
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        pid_t pid = fork();
        if (pid == 0) {
            DieWithParent();
            close(done[1]);
            fcntl(done[0], F_SETFL, O_NONBLOCK);
            setenv("DISPLAY", display_.c_str(), 1);
            unsetenv("SDL_VIDEODRIVER");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            SetWindowCaption(c.title);
            ChangeWindowMode(c.windowed);
            if (KitInit() != 0) _exit(1);
            char byte;
            while (ProcessMessages() == 0 && read(done[0], &byte, 1) != 0) {
                FlipScreen();
                SleepMilliseconds(10);
            }
            KitShutdown();
            _exit(0);
        }
        close(done[0]);
        std::string seen;
        WaitFor([&] {
            std::string id = WindowId(display_, c.title);
            if (!id.empty()) seen = XSize(display_, "-id " + id);
            return seen == c.size;
        });
        close(done[1]);
        EXPECT_EQ(seen, c.size) << c.title;
        EXPECT_EQ(WaitChild(pid, ChildTenths), 0) << c.title;
    }
}

// One run of the kit on the display, in a child process: SDL's X libraries
// leak at exit, and a child that ends with _exit is not checked for leaks.
// Checks that fail are written to a pipe for the parent to report.
//
// The X server lets go of keys that xdotool holds, without telling any
// window, when xdotool ends: a key is held while its xdotool runs, and
// released by another xdotool before that one ends.
class KeyboardChild {
public:
    KeyboardChild(const std::string& display, int report) : display_(display), report_(report) {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        x_ = XOpenDisplay(display.c_str());
    }
    ~KeyboardChild() {
        while (!holders_.empty()) Release(holders_.back());
        KitShutdown();
        if (x_) XCloseDisplay(x_);
    }
    bool Check(bool ok, const std::string& what) {
        if (!ok) {
            std::string line = what + "\n";
            (void)!write(report_, line.data(), line.size());
        }
        return ok;
    }
    struct Held {
        pid_t pid;
        const char* key;
    };
    Held Hold(const char* key) {
        pid_t pid = fork();
        if (pid == 0) {
            DieWithParent();
            execlp("xdotool", "xdotool", "keydown", key, "sleep", "60", (char*)nullptr);
            _exit(127);
        }
        holders_.push_back({pid, key});
        for (int i = 0; i < 1000 && !ServerHolds(key); i++) usleep(10000);
        Check(ServerHolds(key), std::string("the server holds ") + key);
        return holders_.back();
    }
    void Release(Held held) {
        std::string up = "DISPLAY=" + display_ + " xdotool keyup " + held.key;
        Check(system(up.c_str()) == 0, std::string("xdotool keyup ") + held.key);
        kill(held.pid, SIGTERM);
        waitpid(held.pid, nullptr, 0);
        holders_.erase(std::remove_if(holders_.begin(), holders_.end(), [&](Held h) { return h.pid == held.pid; }),
                       holders_.end());
    }
    void AutoRepeat(bool on) {
        XKeyboardControl control = {};
        control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
        XChangeKeyboardControl(x_, KBAutoRepeatMode, &control);
        XSync(x_, False);
    }
    // Moves the X focus away from every window, or to the kit's.
    void Focus(bool kit) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!Check(SDL_GetWindowWMInfo(g_kit.window, &info), "the kit's X window")) return;
        XSetInputFocus(x_, kit ? info.info.x11.window : None, kit ? RevertToParent : RevertToNone, CurrentTime);
        XSync(x_, False);
    }

private:
    bool ServerHolds(const char* key) {
        char keymap[32];
        XQueryKeymap(x_, keymap);
        KeyCode code = XKeysymToKeycode(x_, XStringToKeysym(key));
        return (keymap[code / 8] & (1 << (code % 8))) != 0;
    }
    std::string display_;
    int report_;
    Display* x_ = nullptr;
    std::vector<Held> holders_;
};

class KitKeysUnderXvfb : public KitUnderXvfb {
protected:
    // Runs the body in a child and expects it to report no failed check.
    void ExpectInChild(void (*body)(KeyboardChild&)) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            DieWithParent();
            close(fds[0]);
            {
                KeyboardChild child(display_, fds[1]);
                body(child);
            }
            _exit(0);
        }
        close(fds[1]);
        std::string failures;
        char buffer[256];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) failures.append(buffer, (size_t)n);
        close(fds[0]);
        EXPECT_EQ(WaitChild(pid, 600), 0);
        EXPECT_EQ(failures, "");
    }
};

// Processes messages until the condition holds; false after ten seconds.
bool PumpUntil(bool (*done)()) {
    for (int i = 0; i < 1000; i++) {
        ProcessMessages();
        if (done()) return true;
        usleep(10000);
    }
    return false;
}

uint8_t KeyAt(int code) {
    uint8_t keys[256] = {};
    GetKeyState(keys);
    return keys[code];
}

bool KitHasFocus() { return SDL_GetKeyboardFocus() == g_kit.window; }

// padsetup takes the keys as they are right after the kit starts for its
// baseline: a key held then and released later counts as operated. The key
// is let go before the server repeats it, or after SDL has seen it repeat.
TEST_F(KitKeysUnderXvfb, AKeyHeldWhenTheWindowOpensReadsDownUntilReleased) {
    ExpectInChild([](KeyboardChild& c) {
        struct Case {
            std::string name;
            bool autoRepeat;
            int heldMs;
        };
        const Case cases[] = {{"no repeat", false, 0}, {"repeated", true, 1500}};
        for (const Case& k : cases) {
            c.AutoRepeat(k.autoRepeat);
            KeyboardChild::Held z = c.Hold("z");
            ChangeWindowMode(1);
            if (!c.Check(KitInit() == 0, k.name + ": the kit starts")) return;
            c.Check(KeyAt(KeyZ) == 1, k.name + ": Z reads down at start");
            c.Check(KeyAt(KeyX) == 0, k.name + ": X reads up at start");
            if (!c.Check(PumpUntil(KitHasFocus), k.name + ": the window takes the focus")) return;
            for (int ms = 0; ms < k.heldMs; ms += 10) {
                ProcessMessages();
                usleep(10000);
            }
            c.Check(KeyAt(KeyZ) == 1, k.name + ": Z still reads down");
            c.Release(z);
            c.Check(PumpUntil([] { return KeyAt(KeyZ) == 0; }), k.name + ": Z reads up once released");
            KitShutdown();
        }
    });
}

TEST_F(KitKeysUnderXvfb, AKeyPressedElsewhereReadsDownWhenTheFocusComesBack) {
    ExpectInChild([](KeyboardChild& c) {
        c.AutoRepeat(false);
        ChangeWindowMode(1);
        if (!c.Check(KitInit() == 0, "the kit starts")) return;
        if (!c.Check(PumpUntil(KitHasFocus), "the window takes the focus")) return;
        c.Focus(false);
        if (!c.Check(PumpUntil([] { return SDL_GetKeyboardFocus() == nullptr; }), "the focus goes")) return;
        KeyboardChild::Held x = c.Hold("x");
        ProcessMessages();
        c.Check(KeyAt(KeyX) == 0, "X pressed while no window of the kit has the focus reads up");
        c.Focus(true);
        if (!c.Check(PumpUntil(KitHasFocus), "the focus comes back")) return;
        c.Check(KeyAt(KeyX) == 1, "X reads down when the focus comes back");
        c.Release(x);
        c.Check(PumpUntil([] { return KeyAt(KeyX) == 0; }), "X reads up once released");
    });
}

}  // namespace
