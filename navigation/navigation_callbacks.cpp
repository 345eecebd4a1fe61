#include "navigation/navigation_callbacks.h"

#include <atomic>

#include "navigation/pointer_motion.h"
#include "navigation/touch_indicator.h"
#include "pages/base_page.h"

namespace navigation {

namespace {

std::atomic<platform::PointerInjector*> g_navigationPointer{nullptr};

void Move(platform::PointerInjector* pointer, std::int32_t x, std::int32_t y) {
    if (pointer == nullptr) return;
    const PointerMove move = PointerMotion(x, y);
    pointer->MoveRelative(move.dx, move.dy);
}

}  // namespace

void SetNavigationPointer(platform::PointerInjector* pointer) { g_navigationPointer.store(pointer); }

platform::PointerInjector* NavigationPointer() { return g_navigationPointer.load(); }

}  // namespace navigation

// Nothing may unwind into the library's C code: a report that cannot be
// handled is dropped, the next one moves the pointer again.

extern "C" void HalvardOnNavigationMotion(std::int32_t x, std::int32_t y, void* /*context*/) {
    try {
        navigation::Move(navigation::NavigationPointer(), x, y);
    } catch (...) {
    }
}

extern "C" void HalvardOnTouchNavigationMotion(std::uint8_t touch, std::int32_t x, std::int32_t y, void* context) {
    try {
        auto* page = static_cast<pages::CBasePage*>(context);
        if (page == nullptr) {
            navigation::Move(navigation::NavigationPointer(), x, y);
            return;
        }
        page->Wnd().PostDraw(navigation::TouchIndicator(touch));
        navigation::Move(&page->Pointer(), x, y);
    } catch (...) {
    }
}
