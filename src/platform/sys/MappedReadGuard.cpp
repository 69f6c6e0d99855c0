/*
 * Lets a read through a file mapping go on after its pages are lost, by answering SIGBUS with zero
 * pages. guardMappedRange claims a slot in a fixed table and publishes the bounds there; the
 * signal handler looks up the faulting address in that table, maps zeros over the rest of the
 * range and marks the slot. unguardMappedRange withdraws the bounds, collects the mark and then
 * frees the slot for reuse.
 */
#include "platform/sys/MappedReadGuard.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace sys {
namespace {

// The handler reads the ranges without locks, so a range leaves them
// before it is unmapped.
struct Range {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0}; // 0: not in use
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> faulted{false};
};
// An atomic that is not lock-free may take a hidden lock, and the handler could then deadlock
// against the thread it interrupted.
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
constexpr int kRanges = 64;
Range gRanges[kRanges];
std::atomic<std::uint64_t> gMended{0};
struct sigaction gPrevious {};
std::uintptr_t gPageSize = 4096;
bool gInstalled = false;

void onBusError(int signal, siginfo_t* info, void* context)
{
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    // a SIGBUS sent by kill() names no address of ours
    if (info->si_code > 0) {
        for (Range& range : gRanges) {
            const std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
            const std::uintptr_t end = range.end.load(std::memory_order_acquire);
            if (begin == 0 || at < begin || at >= end)
                continue;
            // With 4096-byte pages, a fault at 0x5123 in a range ending at 0x8000 gives page
            // 0x5000 and maps 0x3000 bytes. Pages before the fault keep the file's data.
            const std::uintptr_t page = at & ~(gPageSize - 1);
            if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0) == MAP_FAILED)
                break;
            range.faulted.store(true, std::memory_order_release);
            gMended.fetch_add(1, std::memory_order_relaxed);
            // Returning runs the faulting read again, which now finds the zeros.
            return;
        }
    }
    // Not ours: what would have happened without us.
    if (gPrevious.sa_flags & SA_SIGINFO) {
        if (gPrevious.sa_sigaction) {
            gPrevious.sa_sigaction(signal, info, context);
            return;
        }
    } else if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
        gPrevious.sa_handler(signal);
        return;
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
    ::raise(SIGBUS); // delivered when the handler returns, or the fault comes again
}

bool installed()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Set before the handler goes in, because the handler masks addresses with it. The outcome
        // of this one attempt stands: after a failure, every later call answers false.
        gPageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        // No SA_ONSTACK, no SA_RESTART: a fault comes on the reading
        // thread's own stack and interrupts no system call.
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        gInstalled = ::sigaction(SIGBUS, &action, &gPrevious) == 0;
    });
    return gInstalled;
}

} // namespace

int guardMappedRange(const void* begin, std::size_t size)
{
    if (!begin || size == 0 || !installed())
        return -1;
    for (int i = 0; i < kRanges; ++i) {
        bool free = false;
        if (!gRanges[i].taken.compare_exchange_strong(free, true))
            continue;
        const auto from = reinterpret_cast<std::uintptr_t>(begin);
        gRanges[i].faulted.store(false);
        // A non-zero begin makes the slot live for the handler, so it is stored last: whoever sees
        // it also sees this end and the cleared mark.
        gRanges[i].end.store(from + size, std::memory_order_release);
        gRanges[i].begin.store(from, std::memory_order_release);
        return i;
    }
    return -1;
}

bool mappedRangeFaulted(int range)
{
    return range >= 0 && range < kRanges && gRanges[range].faulted.load(std::memory_order_acquire);
}

bool unguardMappedRange(int range)
{
    if (range < 0 || range >= kRanges)
        return false;
    Range& r = gRanges[range];
    // Clearing begin first hides the slot from new lookups. taken goes last, after the mark is
    // read, so that a new claimant cannot reset the mark before it is returned.
    r.begin.store(0, std::memory_order_release);
    r.end.store(0, std::memory_order_release);
    const bool faulted = r.faulted.load(std::memory_order_acquire);
    r.taken.store(false);
    return faulted;
}

std::uint64_t mappedFaultsMended() { return gMended.load(); }

} // namespace sys
