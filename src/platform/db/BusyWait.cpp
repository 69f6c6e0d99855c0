#include "platform/db/BusyWait.h"

#include "platform/sys/Termination.h"

#include <algorithm>
#include <iterator>
#include <sqlite3.h>

namespace db {

namespace {

// As SQLite's own busy handler pauses: a lock held for a moment costs a
// write about that moment; never longer than 100 ms, so that a stop or a
// session's end is taken at once.
constexpr int kPausesMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

BusyWaitShown& shownHook()
{
    static BusyWaitShown hook;
    return hook;
}

} // namespace

void setBusyWaitShown(BusyWaitShown shown) { shownHook() = std::move(shown); }

void BusyWait::restart(int timeoutMs)
{
    timeoutMs_ = timeoutMs;
    pauses_ = 0;
    clock_.start();
}

bool BusyWait::pause(const std::function<bool()>& keepWaiting)
{
    if (clock_.elapsed() >= timeoutMs_ || (keepWaiting && !keepWaiting()))
        return false;
    constexpr int kLast = int(std::size(kPausesMs)) - 1;
    sqlite3_sleep(kPausesMs[std::min(pauses_++, kLast)]);
    return true;
}

void ConnectionWait::install(sqlite3* h, const QString& path, int timeoutMs)
{
    path_ = path;
    timeoutMs_ = timeoutMs;
    sqlite3_busy_handler(h, handler, this);
}

int ConnectionWait::handler(void* self, int count)
{
    auto* w = static_cast<ConnectionWait*>(self);
    // SQLite counts from 0 at each new wait.
    if (count == 0) {
        w->end();
        w->wait_.restart(w->timeoutMs_);
    }
    return w->wait_.pause([w] {
        if (w->quiet_)
            return true;
        if (sys::terminationRequested())
            return false;
        if (!w->shown_ && shownHook())
            w->shown_ = shownHook()(w->path_);
        return !w->shown_ || w->shown_();
    })
        ? 1
        : 0;
}

} // namespace db
