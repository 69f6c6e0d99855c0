#pragma once

// Shared inside the record input window's sources.

#include <functional>

namespace input {

// The window's table accessors, by table.
enum Tabelle : int { tE1, tE2, tE3, tE4, tE5, tE6, tE7, tE8, tE9_1, tE9_2, tE9_3, tE9_4, tE9_5, tE10, kTables };

extern const char* const kGeschwister[4]; // "TESKARO", "VUNO", "ZEP", "MILVANE"
extern const int kGeschwisterGrid[4];     // the grid of each sibling
extern const int kGeschwisterTab[4];      // the tab of each sibling
extern const char* const kTabellen[kTables];

// Runs a handler's body; a run-time error shows the error box.
void guarded(const std::function<void()>& f);

} // namespace input
