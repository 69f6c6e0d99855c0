#pragma once

// A signal to a test's child process, only while it has a process id: a
// process that has ended reports 0, and kill(0, ...) would reach the test's
// own process group.

#include <QProcess>

#include <csignal>

inline bool sendSignal(const QProcess& p, int signal)
{
    const qint64 pid = p.processId();
    return pid > 0 && ::kill(pid_t(pid), signal) == 0;
}
