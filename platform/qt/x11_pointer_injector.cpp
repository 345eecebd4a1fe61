/*
 * Opens the X display lazily and injects relative pointer motion through XTest, with every step
 * under one mutex. OpenLocked tries only once: tried_ records the attempt and display_ its
 * outcome, so later calls get the cached answer. NoteUnavailableLocked prints a reason at most
 * once. Available and MoveRelative take the mutex before calling OpenLocked, so the Locked helpers
 * take none themselves.
 */
#include "platform/qt/x11_pointer_injector.h"

#include <QGuiApplication>
#include <cstdio>

#if HALVARD_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#endif

namespace platform::qt {

X11PointerInjector::~X11PointerInjector() {
#if HALVARD_HAVE_XTEST
    if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
#endif
}

void X11PointerInjector::NoteUnavailableLocked(const char* why) {
    if (noted_) return;
    noted_ = true;
    std::fprintf(stderr, "halvard: navigation cannot move the mouse pointer: %s\n", why);
}

bool X11PointerInjector::OpenLocked() {
    // After the first attempt the answer is fixed: a failed open is never retried, even if a
    // display appears later.
    if (tried_) return display_ != nullptr;
    tried_ = true;
#if HALVARD_HAVE_XTEST
    // Under another Qt platform (offscreen, Wayland) the windows are not on an
    // X display, and a test run must not move the developer's pointer.
    if (QGuiApplication::instance() != nullptr && QGuiApplication::platformName() != QLatin1String("xcb")) {
        NoteUnavailableLocked("the application does not run on an X11 display");
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        NoteUnavailableLocked("no X11 display could be opened (is DISPLAY set?)");
        return false;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        NoteUnavailableLocked("the X server lacks the XTest extension");
        return false;
    }
    display_ = display;
    return true;
#else
    NoteUnavailableLocked("this build has no XTest support");
    return false;
#endif
}

bool X11PointerInjector::Available() {
    std::lock_guard lock(mutex_);
    return OpenLocked();
}

void X11PointerInjector::MoveRelative(int dx, int dy) {
    std::lock_guard lock(mutex_);
    if (!OpenLocked()) return;
#if HALVARD_HAVE_XTEST
    auto* display = static_cast<Display*>(display_);
    XTestFakeRelativeMotionEvent(display, dx, dy, CurrentTime);
    // Without the flush the motion could wait in Xlib's output buffer until some later request.
    XFlush(display);
#else
    (void)dx;
    (void)dy;
#endif
}

}  // namespace platform::qt
