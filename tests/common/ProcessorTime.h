#pragma once

// The processor time the test process has used: a bound on the work a call
// does that, unlike the clock on the wall, other programs on a busy machine
// do not stretch. Waiting (a blocked read, a sleep) costs none of it.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <ctime>
#include <unistd.h>

class ProcessorTimer {
public:
    ProcessorTimer() : start_(now()) {}
    double elapsedMs() const { return now() - start_; }

    // What this process has used since it started, in ms.
    static double now()
    {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

private:
    double start_;
};

// What another running process has used since it started, in ms (to the
// system's clock tick); -1 when it cannot be read.
inline double processorTimeMsOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the program's name, which may hold spaces, from the state on.
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong()); // utime, stime
    return ticks * 1e3 / double(::sysconf(_SC_CLK_TCK));
}
