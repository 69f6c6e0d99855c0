#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

struct sqlite3;

namespace db {

// How the program shows a wait for another process's lock on a database (a
// write transaction of the sqlite3 shell, say): called at the wait's first
// pause with the database's path, it gives what runs at each pause (the
// wait shown, its window let run), which says false once the user stops the
// wait. What it gave is dropped when the wait ends. It must not use the
// waiting connection: SQLite is within one of its calls.
using BusyWaitShown = std::function<std::function<bool()>(const QString& database)>;
void setBusyWaitShown(BusyWaitShown shown);

// A wait for another process's lock, in pauses up to its time that begin at
// 1 ms and grow as SQLite's own do.
class BusyWait {
public:
    explicit BusyWait(int timeoutMs = 0) { restart(timeoutMs); }
    void restart(int timeoutMs);
    // One pause, once keepWaiting said go on; false when the wait is over:
    // its time is up, or keepWaiting said no.
    bool pause(const std::function<bool()>& keepWaiting);

private:
    QElapsedTimer clock_;
    int timeoutMs_ = 0;
    int pauses_ = 0;
};

// SQLite's busy handler of a connection of the program's: each wait lasts
// up to the time-out, shown as the program shows it; a session's end or the
// user's stop ends it at once, as its time running out does (SQLITE_BUSY).
// What showed a wait goes when the call that waited has returned (end()).
class ConnectionWait {
public:
    ConnectionWait() = default;
    ~ConnectionWait() { end(); }
    ConnectionWait(const ConnectionWait&) = delete;
    ConnectionWait& operator=(const ConnectionWait&) = delete;

    // Installs the handler on h, a connection to the database at path.
    void install(sqlite3* h, const QString& path, int timeoutMs);
    void setTimeout(int timeoutMs) { timeoutMs_ = timeoutMs; }
    // Quiet: each wait lasts its time, shows nothing and is not ended by a
    // session's end (what a run does at its end waits so).
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // The call that waited has returned: what shows the wait goes.
    void end() { shown_ = nullptr; }

private:
    static int handler(void* self, int count);

    BusyWait wait_;
    QString path_;
    int timeoutMs_ = 0;
    std::function<bool()> shown_;
    bool quiet_ = false;
};

} // namespace db
