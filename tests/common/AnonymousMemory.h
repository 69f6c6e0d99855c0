#pragma once

// The process's anonymous memory (its heap and stacks, not the files it maps
// or the page cache), as the kernel counts it, and its peak while a step runs.

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// RssAnon in kB; -1 where the system does not say.
inline long rssAnonKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The highest RssAnon in kB while step runs, looked at every millisecond.
inline long peakRssAnonKb(const std::function<void()>& step)
{
    std::atomic<bool> done{false};
    std::atomic<long> peak{rssAnonKb()};
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), rssAnonKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    step();
    done = true;
    sampler.join();
    return std::max(peak.load(), rssAnonKb());
}
