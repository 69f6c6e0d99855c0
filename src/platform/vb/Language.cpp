/*
 * Holds one process-wide, atomic language flag, false (German) until setEnglish changes it.
 */
#include "platform/vb/Language.h"

#include <atomic>

namespace vb {
namespace {
std::atomic<bool> g_english{false};
}

void setEnglish(bool on) { g_english = on; }
bool english() { return g_english; }

} // namespace vb
