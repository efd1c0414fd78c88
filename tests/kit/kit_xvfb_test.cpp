// Under a private Xvfb with real X input: the Yes/No question box answered
// with Return and Escape, and the window's size in each mode. Without a
// display the box fails at once.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/kit/kit_test_support.h"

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
constexpr int ChildTenths = 600;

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

// Waits for a child for up to the given tenths of a second; kills it after.
int WaitChild(pid_t pid, int tenths, void (*tick)(void*) = nullptr, void* arg = nullptr) {
    int status = 0;
    for (int i = 0; i < tenths; i++) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (tick) tick(arg);
        usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;  // hung
}

pid_t AskInChild(const char* display) {
    pid_t pid = fork();
    if (pid == 0) {
        if (display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        _exit(AskYesNo(Caption, Question));
    }
    return pid;
}

TEST(KitQuestion, WithoutADisplayItFailsAtOnce) {
    UseHeadlessDrivers();
    pid_t pid = AskInChild(nullptr);
    EXPECT_EQ(WaitChild(pid, 100), KitAnswerFailed);
}

class KitUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("xwininfo"))
            GTEST_SKIP() << "Xvfb, xdotool or xwininfo missing";
        // Xvfb picks a free display itself, so tests run side by side never
        // race for one.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_ = fork();
        if (xvfb_ == 0) {
            close(fds[0]);
            freopen("/dev/null", "w", stderr);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                   (char*)nullptr);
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

struct Press {
    const std::string* display;
    const char* key;
};

// Finds the box by its caption and sends it the key; the box may not be up yet.
void PressKey(void* arg) {
    const Press* press = (const Press*)arg;
    std::string find = "xwininfo -display " + *press->display + " -root -tree 2>/dev/null | awk '/\"" + Caption +
                       "\"/{print $1; exit}'";
    FILE* pipe = popen(find.c_str(), "r");
    char window[64] = "";
    if (pipe) {
        if (!fgets(window, sizeof window, pipe)) window[0] = '\0';
        pclose(pipe);
    }
    std::string id(window);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (id.empty()) return;
    std::string send =
        "DISPLAY=" + *press->display + " xdotool key --window " + id + " " + press->key + " >/dev/null 2>&1";
    system(send.c_str());
}

TEST_F(KitUnderXvfb, ReturnAnswersYesAndEscapeNo) {
    struct Case {
        const char* key;
        int answer;
    };
    const Case cases[] = {{"Return", KitAnswerYes}, {"Escape", KitAnswerNo}};
    for (const Case& c : cases) {
        pid_t pid = AskInChild(display_.c_str());
        Press press = {&display_, c.key};
        EXPECT_EQ(WaitChild(pid, ChildTenths, PressKey, &press), c.answer) << c.key;
    }
}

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

std::string WindowId(const std::string& display, const char* title) {
    std::string find =
        "xwininfo -display " + display + " -root -tree 2>/dev/null | awk '/\"" + title + "\"/{print $1; exit}'";
    FILE* pipe = popen(find.c_str(), "r");
    char line[64] = "";
    if (pipe) {
        if (!fgets(line, sizeof line, pipe)) line[0] = '\0';
        pclose(pipe);
    }
    std::string id(line);
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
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
        for (int i = 0; i < ChildTenths && seen != c.size; i++) {
            std::string id = WindowId(display_, c.title);
            if (!id.empty()) seen = XSize(display_, "-id " + id);
            if (seen != c.size) usleep(100000);
        }
        close(done[1]);
        EXPECT_EQ(seen, c.size) << c.title;
        EXPECT_EQ(WaitChild(pid, ChildTenths), 0) << c.title;
    }
}

}  // namespace
