// korvel's start-up, from a fresh process to the end of its first frame, and
// the heap allocations made by the frame loop once it runs.
//
//   korvel_startup_bench [RUN_DIR]
//
// Each run spawns this program anew, headless (no display, so the full-screen
// question fails at once as if answered), in RUN_DIR where the material and
// data lie; the child reports the clock after its first frame. Prints the
// median of the runs, then the heap allocations on the main thread in 120
// title frames and 120 play frames after a warm-up.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "game/frame.h"
#include "game/title.h"
#include "kit/kit.h"

extern char** environ;

namespace {

constexpr int Runs = 15;
constexpr int WarmUpFrames = 60;
constexpr int CountedFrames = 120;

long g_allocations;
bool g_counting;
__thread bool t_mainThread;

long long NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// ---- child side ----------------------------------------------------------------

int FirstFrame() {
    if (StartKorvel() != StartReady) return 1;
    RunFrame();
    std::printf("%lld\n", NowNs());
    std::fflush(stdout);
    KitShutdown();
    return 0;
}

long CountFrames(int frames) {
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < frames; ++i) RunFrame();
    g_counting = false;
    return g_allocations;
}

int Allocations() {
    if (StartKorvel() != StartReady) return 1;
    for (int i = 0; i < WarmUpFrames; ++i) RunFrame();
    long title = CountFrames(CountedFrames);
    StartNewGame();
    for (int i = 0; i < WarmUpFrames; ++i) RunFrame();
    long play = CountFrames(CountedFrames);
    std::printf("%ld %ld\n", title, play);
    std::fflush(stdout);
    KitShutdown();
    return 0;
}

// ---- parent side ---------------------------------------------------------------

// The environment of a headless child: no display, dummy video and audio.
std::vector<std::string> HeadlessEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
            v.rfind("SDL_AUDIODRIVER=", 0) == 0) {
            continue;
        }
        env.push_back(v);
    }
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    return env;
}

// Runs this program with one flag; returns its first line of output.
bool RunChild(const char* flag, std::string* line, long long* startedNs) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> env = HeadlessEnvironment();
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    std::string arg = flag;
    char* argv[] = {self, arg.data(), nullptr};
    pid_t pid;
    *startedNs = NowNs();
    int rc = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    char buf[128];
    std::string out;
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    *line = out.substr(0, out.find('\n'));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !line->empty();
}

int Parent(const char* runDir) {
    if (chdir(runDir) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", runDir);
        return 1;
    }
    std::vector<double> ms;
    for (int i = 0; i < Runs; ++i) {
        std::string line;
        long long started;
        if (!RunChild("--first-frame", &line, &started)) {
            std::fprintf(stderr, "korvel did not reach its first frame in %s\n", runDir);
            return 1;
        }
        ms.push_back((std::atoll(line.c_str()) - started) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "start-up to first frame: median %.1f ms (min %.1f, max %.1f, %d runs; "
        "budget 300 ms)\n",
        ms[ms.size() / 2], ms.front(), ms.back(), Runs);

    std::string line;
    long long started;
    if (!RunChild("--allocations", &line, &started)) {
        std::fprintf(stderr, "the allocation run failed\n");
        return 1;
    }
    long title = 0, play = 0;
    std::sscanf(line.c_str(), "%ld %ld", &title, &play);
    std::printf(
        "heap allocations on the main thread in %d frames (malloc, calloc, realloc, operator new): title %ld, "
        "play %ld (goal 0)\n",
        CountedFrames, title, play);
    return 0;
}

}  // namespace

// Every allocation on the main thread counts, from the kit, SDL and the
// libraries below it as well as from operator new. The sanitizers bring
// their own allocator: there only operator new counts.
#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_COUNT_MALLOC 0
#endif
#endif
#ifndef KORVEL_COUNT_MALLOC
#define KORVEL_COUNT_MALLOC 1
#endif

void* operator new(std::size_t size) {
    if (!KORVEL_COUNT_MALLOC && g_counting && t_mainThread) ++g_allocations;
    void* p = std::malloc(size ? size : 1);
    if (!p) std::abort();
    return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

#if KORVEL_COUNT_MALLOC
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t size) {
    if (g_counting && t_mainThread) ++g_allocations;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    if (g_counting && t_mainThread) ++g_allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    if (g_counting && t_mainThread) ++g_allocations;
    return __libc_realloc(p, size);
}
}
#endif

int main(int argc, char** argv) {
    t_mainThread = true;
    if (argc > 1 && std::strcmp(argv[1], "--first-frame") == 0) return FirstFrame();
    if (argc > 1 && std::strcmp(argv[1], "--allocations") == 0) return Allocations();
    return Parent(argc > 1 ? argv[1] : KORVEL_DEFAULT_RUN_DIR);
}
