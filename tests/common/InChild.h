#pragma once

// Runs a step that may hang for good (an open() or a read() waiting on a
// FIFO that no one writes) in a child process of its own, so that the test
// tells the hang within a time bound and goes on: the child is killed when
// the bound has passed.

#include <QByteArray>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildOutcome {
    bool done = false;  // within the bound; false: killed
    QByteArray written; // what the step gave back
};

// step runs in a forked child; what it returns comes back as written. A
// step that throws gives "exception".
inline ChildOutcome inChild(const std::function<QByteArray()>& step, std::chrono::milliseconds bound)
{
    ChildOutcome outcome;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return outcome;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return outcome;
    }
    if (pid == 0) {
        ::close(fds[0]);
        QByteArray out;
        try {
            out = step();
        } catch (...) {
            out = "exception";
        }
        for (qsizetype at = 0; at < out.size();) {
            const ssize_t n = ::write(fds[1], out.constData() + at, size_t(out.size() - at));
            if (n <= 0)
                break;
            at += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    const auto due = std::chrono::steady_clock::now() + bound;
    bool eof = false;
    while (!eof) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            eof = true;
        else
            outcome.written.append(buffer, qsizetype(n));
    }
    ::close(fds[0]);
    if (!eof)
        ::kill(pid, SIGKILL); // the pid fork gave: never 0 or -1 here
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    outcome.done = eof && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

// A step that gives nothing back: whether it ended within the bound.
inline bool endsWithin(std::chrono::milliseconds bound, const std::function<void()>& step)
{
    return inChild(
               [&] {
                   step();
                   return QByteArray();
               },
               bound)
        .done;
}

// inChild with the step run as the user nobody (no groups besides nobody's):
// what only root may do is refused there, as it is to every other user. Only
// root can become nobody; then "still root" comes back and the step is not run.
inline ChildOutcome inChildAsNobody(const std::function<QByteArray()>& step, std::chrono::milliseconds bound)
{
    return inChild(
        [&] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                return QByteArray("still root");
            return step();
        },
        bound);
}
