// Requests to end the program as POSIX signals, and helpers tied to it by Linux's parent-death signal.
#include "platform/stop_request.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <initializer_list>

static volatile sig_atomic_t stopRequested = 0;
// Read by the child of a fork, in the copy of this memory it gets.
static volatile sig_atomic_t tying = 0;
static pid_t programPid = 0;
// Tied children write their process id here: SDL forks its helpers itself and never tells.
static int tiedPids[2] = {-1, -1};

static void OnStopSignal(int) { stopRequested = 1; }

void CatchStopRequests() {
    for (int sig : {SIGTERM, SIGINT}) {
        struct sigaction old {};
        // Ignored when we started (nohup, a background job of a script): it stays ignored.
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        // Interrupted calls go on: the loop's waits are short, and no library below sees EINTR.
        sa.sa_flags = SA_RESTART;
        sigaction(sig, &sa, nullptr);
    }
}

bool StopRequested() { return stopRequested != 0; }

// Runs in every child right after fork; only a tied one acts.
static void InNewChild() {
    if (!tying) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have ended before the line above: then nobody is left to end this one.
    if (getppid() != programPid) _exit(1);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    const pid_t self = getpid();
    if (write(tiedPids[1], &self, sizeof self) != ssize_t(sizeof self)) {
        // Not known to the program, it could not be ended on a request: it must not be shown.
        _exit(1);
    }
    close(tiedPids[0]);
    close(tiedPids[1]);
}

void TieNewBoxes(bool tie) {
    static bool ready = false;
    if (tie && !ready) {
        programPid = getpid();
        ready = pipe2(tiedPids, O_CLOEXEC | O_NONBLOCK) == 0 && pthread_atfork(nullptr, nullptr, InNewChild) == 0;
    }
    if (!ready) return;
    if (tie) {
        // Ids of children that ended long ago may since name other processes.
        pid_t stale;
        while (read(tiedPids[0], &stale, sizeof stale) == ssize_t(sizeof stale)) {
        }
    }
    tying = tie ? 1 : 0;
}

bool EndTiedBoxes() {
    bool any = false;
    pid_t pid;
    while (tiedPids[0] >= 0 && read(tiedPids[0], &pid, sizeof pid) == ssize_t(sizeof pid)) {
        if (pid > 0) kill(pid, SIGKILL);
        any = true;
    }
    return any;
}
