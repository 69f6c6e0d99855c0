#pragma once

// A reader that opens a FIFO without a writer blocks until one comes. The
// waker stands by as that writer: once the wait has gone on for a long while
// it opens the FIFO, so that a blocked reader comes back (with nothing read)
// instead of hanging the test run, and stop() tells whether it had to.

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

class FifoWaker {
public:
    explicit FifoWaker(QByteArray fifo, std::chrono::milliseconds after = std::chrono::seconds(10))
        : thread_([this, fifo = std::move(fifo), after] {
              const auto due = std::chrono::steady_clock::now() + after;
              while (!stopped_) {
                  // without a reader on it the FIFO refuses a writer at once
                  if (std::chrono::steady_clock::now() >= due) {
                      const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                      if (fd >= 0) {
                          ::close(fd);
                          woke_ = true;
                          return;
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {
    }
    ~FifoWaker() { stop(); }
    FifoWaker(const FifoWaker&) = delete;
    FifoWaker& operator=(const FifoWaker&) = delete;

    // Ends the standing by; true when a reader was blocked on the FIFO.
    bool stop()
    {
        stopped_ = true;
        if (thread_.joinable())
            thread_.join();
        return woke_;
    }

private:
    std::atomic<bool> stopped_{false};
    std::atomic<bool> woke_{false};
    std::thread thread_;
};
