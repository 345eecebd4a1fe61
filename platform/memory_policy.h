// How the process takes memory from the system.
#pragma once

namespace platform {

// Buffers of 128 KiB and more (a long log's text and its line index) keep
// mappings of their own, so that when such a buffer grows, its old copy goes
// back to the system at once. glibc starts so but raises the threshold
// whenever such a buffer is freed; old copies then stay in the heap, and a
// process whose log grows for hours grows about a byte per log character
// more than the log holds. Call once at start-up.
void ReturnGrownBuffersToTheSystem();

}  // namespace platform
