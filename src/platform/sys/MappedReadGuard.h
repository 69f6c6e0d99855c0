#pragma once

#include <cstddef>
#include <cstdint>

namespace sys {

// A file cut short under a shared mapping of it makes a read of the lost
// pages raise SIGBUS. A guarded range turns that fault into zeros: the
// handler lays zeros over the rest of the range, the read goes on and the
// range is marked as faulted. SIGBUS anywhere else (another mapping, kill)
// gets what it would have got without the guard.

// Guards the mapped range [begin, begin + size); the handler is installed on
// the first call. Answers the range's place, or -1 when the guard cannot be
// installed or holds as many ranges as it can: then the file is not to be
// read through that mapping.
int guardMappedRange(const void* begin, std::size_t size);
// Whether a read of the guarded range faulted since it was guarded.
bool mappedRangeFaulted(int range);
// Ends the guard of a range, before it is unmapped; answers whether a read
// of it faulted.
bool unguardMappedRange(int range);

// The faults turned into zeros, in this process.
std::uint64_t mappedFaultsMended();

} // namespace sys
