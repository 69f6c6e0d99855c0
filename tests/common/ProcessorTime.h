#pragma once

// The processor time the test process has used: a bound on the work a call
// does that, unlike the clock on the wall, other programs on a busy machine
// do not stretch. Waiting (a blocked read, a sleep) costs none of it.

#include <ctime>

class ProcessorTimer {
public:
    ProcessorTimer() : start_(now()) {}
    double elapsedMs() const { return now() - start_; }

private:
    static double now()
    {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    double start_;
};
