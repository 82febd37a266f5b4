#pragma once
// Background work that must not take the processor from a window: the
// calling thread, and the threads it starts afterwards, run below the
// normal priority. Waiting on a line costs no processor, so the work itself
// is not slowed; only a burst of it yields to the window's thread.

namespace kelt {

void RunBelowNormalPriority();

} // namespace kelt
