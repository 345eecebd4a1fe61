// The functions the sensor library calls with finger motion while navigation
// runs. The library may call them on a thread of its own, also while the GUI
// thread waits in NavigationStop for that thread: so they never wait for the
// GUI thread. Drawing is posted, and pointer motion goes to the thread-safe
// pointer injector.
#pragma once

#include <cstdint>

#include "platform/pointer.h"

namespace navigation {

// The injector the plain navigation callback moves the pointer with. That
// callback is registered with a null context, so it cannot reach a page; the
// page that registers it hands over its (application-wide) injector here.
// Atomic, since the library thread reads it while the GUI thread may set it.
void SetNavigationPointer(platform::PointerInjector* pointer);
platform::PointerInjector* NavigationPointer();

}  // namespace navigation

extern "C" {
// Plain navigation: moves the pointer; the context is ignored.
void HalvardOnNavigationMotion(std::int32_t x, std::int32_t y, void* context);
// Touch navigation: the context is the page; draws the touch indicator on it,
// then moves the pointer (also when both motions are 0).
void HalvardOnTouchNavigationMotion(std::uint8_t touch, std::int32_t x, std::int32_t y, void* context);
}
