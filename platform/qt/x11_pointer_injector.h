// Moves the system mouse pointer on an X11 display through the XTest
// extension. The display connection is opened on first use; every call is
// serialised, so any thread may move the pointer. Where there is no X display
// (a Wayland-only session, the offscreen platform) moves do nothing, and the
// engineer is told once on stderr why.
#pragma once

#include <mutex>

#include "platform/pointer.h"

namespace platform::qt {

class X11PointerInjector : public PointerInjector {
public:
    X11PointerInjector() = default;
    ~X11PointerInjector() override;
    X11PointerInjector(const X11PointerInjector&) = delete;
    X11PointerInjector& operator=(const X11PointerInjector&) = delete;

    void MoveRelative(int dx, int dy) override;
    // True once a display with XTest is open.
    bool Available();

private:
    bool OpenLocked();
    void NoteUnavailableLocked(const char* why);

    std::mutex mutex_;
    void* display_ = nullptr;  // Display*, kept opaque so X11 macros stay out of every includer
    bool tried_ = false;
    bool noted_ = false;
};

}  // namespace platform::qt
