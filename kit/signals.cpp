// Holding termination requests while work that must not be cut short runs.
// Nothing here touches SDL, so the kit's test double links this very code.
#include <pthread.h>

#include <csignal>

#include "kit/kit.h"

static sigset_t s_maskBefore;
static bool s_held;

// The requests, and SIGXFSZ: held, it lets a write past the file size limit
// fail where it would end the program in the middle of the file.
static const int TerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

int HoldTerminationRequests() {
    if (s_held) return -1;
    sigset_t set;
    sigemptyset(&set);
    for (int sig : TerminationSignals) sigaddset(&set, sig);
    if (pthread_sigmask(SIG_BLOCK, &set, &s_maskBefore) != 0) return -1;
    s_held = true;
    return 0;
}

int ReleaseTerminationRequests() {
    if (!s_held) return -1;
    s_held = false;
    return pthread_sigmask(SIG_SETMASK, &s_maskBefore, nullptr) == 0 ? 0 : -1;
}
