#pragma once

// Runs a call in a child process of its own and says whether it ended within
// a time: a drawing loop without end then fails its case instead of hanging
// the whole test run. Only for calls that need no other thread.

#include "common/TimeLimit.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

inline bool endetRechtzeitig(int ms, const std::function<void()>& aufruf)
{
    std::fflush(nullptr);
    const pid_t kind = fork();
    if (kind == 0) {
        aufruf();
        std::_Exit(0);
    }
    if (kind < 0)
        return false;
    const auto bis = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms * timeLimitFactor());
    int status = 0;
    while (waitpid(kind, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > bis) {
            kill(kind, SIGKILL);
            waitpid(kind, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
