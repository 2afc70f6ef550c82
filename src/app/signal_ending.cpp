#include "app/signal_ending.h"

#include <signal.h>

#include <csignal>
#include <cstdio>
#include <iterator>

#include "platform/fatal_error.h"

namespace korv {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caught = 0;
// The handlers that were there before ours, called after ours; indexed as kEndingSignals.
struct sigaction previous[std::size(kEndingSignals)];

void onEndingSignal(int signal, siginfo_t* info, void* context) {
    if (caught == 0) caught = signal;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (kEndingSignals[i] != signal) continue;
        const struct sigaction& before = previous[i];
        if (before.sa_flags & SA_SIGINFO) {
            before.sa_sigaction(signal, info, context);
        } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
            before.sa_handler(signal);
        }
    }
}

void throwIfCaught() {
    if (caught != 0) throw QuitRequest();
}

}  // namespace

void catchEndingSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (::sigaction(kEndingSignals[i], nullptr, &previous[i]) != 0) continue;
        if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN) continue;
        struct sigaction ours {};
        ours.sa_sigaction = onEndingSignal;
        // The game's waits are short and its turns come often: a call the signal interrupts
        // goes on as if nothing came, and the next turn ends the game.
        ours.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_RESTART;
        sigemptyset(&ours.sa_mask);
        ::sigaction(kEndingSignals[i], &ours, nullptr);
    }
}

int caughtEndingSignal() {
    return caught;
}

int endAsSignalled(int status) {
    const int signal = caught;
    if (signal == 0) return status;
    std::fflush(nullptr);
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    ::sigaction(signal, &usual, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    return 128 + signal;
}

void SignalWatch::turn(HostView& view, bool idle) {
    throwIfCaught();
    below()->turn(view, idle);
}

void SignalWatch::sleepFor(std::chrono::nanoseconds duration) {
    throwIfCaught();
    below()->sleepFor(duration);
}

}  // namespace korv
