#pragma once

#include <functional>

namespace sys {

// SIGTERM and SIGHUP (log-out, kill, a closed terminal) end the process at
// once unless handled. With a handler they become a call on the event loop
// of the main thread: the handler runs once per signal, in the normal flow of
// events, never inside the signal itself. An empty handler restores the
// default (the process ends).
void onTerminationRequest(std::function<void()> handler);

// A termination request came and the run is ending: long work (a drawing)
// stops early so that the handler gets its turn. Set from the signal itself,
// so it is seen before the event loop runs again; cleared when a handler is
// set or removed.
bool terminationPending();

} // namespace sys
