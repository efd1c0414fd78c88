// The Yes/No question box, answered with real X key presses under a private
// Xvfb, and failing at once without a display.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/kit/kit_test_support.h"

namespace {

// The caption titles the box, and PressKey also uses it to find the box's window.
const char* const Caption = "スクリーン設定";
const char* const Question = "フルスクリーンモードで起動しますか？";

bool OnPath(const char* tool) {
    // The shell's command -v exits 0 only when the tool is found.
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Waits for a child for up to the given tenths of a second; kills it after.
int WaitChild(pid_t pid, int tenths, void (*tick)(void*) = nullptr, void* arg = nullptr) {
    int status = 0;
    for (int i = 0; i < tenths; i++) {
        // Returns the exit code, or -1 if the child ended by a signal. tick runs once per tenth
        // while the child is still alive.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (tick) tick(arg);
        usleep(100000);
    }
    // On timeout the child is killed and reaped so no zombie remains, and -2 marks the hang.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;  // hung
}

pid_t AskInChild(const char* display) {
    pid_t pid = fork();
    if (pid == 0) {
        if (display) setenv("DISPLAY", display, 1);
        else unsetenv("DISPLAY");
        // Unsetting the driver lets SDL pick a real one. AskYesNo's answer becomes the exit code
        // that WaitChild returns.
        unsetenv("SDL_VIDEODRIVER");
        _exit(AskYesNo(Caption, Question));
    }
    return pid;
}

TEST(KitQuestion, WithoutADisplayItFailsAtOnce) {
    UseHeadlessDrivers();
    pid_t pid = AskInChild(nullptr);
    // The child gets ten seconds, and a hang reads -2.
    EXPECT_EQ(WaitChild(pid, 100), KitAnswerFailed);
}

class KitQuestionX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("xwininfo"))
            GTEST_SKIP() << "Xvfb, xdotool or xwininfo missing";
        // Numbers with an X lock file are skipped, so the private Xvfb does not take a display
        // already in use.
        int n = 77 + getpid() % 100;
        while (Exists("/tmp/.X" + std::to_string(n) + "-lock")) n++;
        display_ = ":" + std::to_string(n);
        xvfb_ = fork();
        if (xvfb_ == 0) {
            freopen("/dev/null", "w", stderr);
            execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", (char*)nullptr);
            // 127 is reached only if exec fails.
            _exit(127);
        }
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        // Waits up to ten seconds for the server's socket before any test uses the display.
        for (int i = 0; i < 100 && !Exists(socket); i++) usleep(100000);
        ASSERT_TRUE(Exists(socket)) << "Xvfb did not start on " << display_;
    }
    void TearDown() override {
        // Runs only if SetUp got as far as forking Xvfb.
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
    // awk prints the first field of the first tree line that holds the quoted caption, which is
    // the window id.
    std::string find = "xwininfo -display " + *press->display +
                       " -root -tree 2>/dev/null | awk '/\"" + Caption + "\"/{print $1; exit}'";
    FILE* pipe = popen(find.c_str(), "r");
    char window[64] = "";
    if (pipe) {
        if (!fgets(window, sizeof window, pipe)) window[0] = '\0';
        pclose(pipe);
    }
    std::string id(window);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    // The box is not up yet. WaitChild calls again a tenth of a second later.
    if (id.empty()) return;
    std::string send = "DISPLAY=" + *press->display + " xdotool key --window " + id + " " +
                       press->key + " >/dev/null 2>&1";
    system(send.c_str());
}

TEST_F(KitQuestionX, ReturnAnswersYesAndEscapeNo) {
    struct Case { const char* key; int answer; };
    const Case cases[] = {{"Return", KitAnswerYes}, {"Escape", KitAnswerNo}};
    for (const Case& c : cases) {
        pid_t pid = AskInChild(display_.c_str());
        Press press = {&display_, c.key};
        // Each case allows fifteen seconds, with the key retried every tenth until the box
        // answers.
        EXPECT_EQ(WaitChild(pid, 150, PressKey, &press), c.answer) << c.key;
    }
}

}  // namespace
