#pragma once

#include <functional>

namespace sys {

// SIGTERM and SIGHUP (log-out, kill, a closed terminal) end the process at
// once unless handled. With a handler they become a call on the event loop
// of the main thread: the handler runs once per signal, in the normal flow of
// events, never inside the signal itself. An empty handler restores the
// default (the process ends).
void onTerminationRequest(std::function<void()> handler);

// The desktop's log-out through its session manager, taken as those signals
// are: noted at once, the handler called on the event loop.
void requestTermination();

// Whether such a signal has come since the handler was set, handled by the
// event loop or still waiting for it. Set from the signal itself, so a wait
// that keeps the event loop from it (a save waiting for another run) ends at
// once and long work (a drawing) stops early to give the handler its turn.
bool terminationRequested();

} // namespace sys
