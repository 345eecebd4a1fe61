// ThreadSanitizer defaults for the libfprint tests (the environment's
// TSAN_OPTIONS still add to and override them).
//
// libfprint and GLib are not built with ThreadSanitizer. libfprint detects
// minutiae on GLib's worker threads and hands images, tasks and objects
// between threads with GLib's own futex-based synchronisation, which TSan
// cannot see, so the memory calls those libraries make (a free on a worker
// thread of an image the module read on its own thread) look unordered.
// Suppressing them library by library also drops some of GLib's lock calls
// and breaks TSan's lock bookkeeping; ignoring the memory calls of every
// uninstrumented library keeps it intact. Every access the module's and the
// tests' own code makes is still checked.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
