// The application core joins the pages and every feature.
#if !__has_include("app/page_commands.h")
#error "app/page_commands.h should be reachable here"
#endif
#if !__has_include("capture/capture_loop.h")
#error "capture/capture_loop.h should be reachable here"
#endif
#if !__has_include("enrollment/identify.h")
#error "enrollment/identify.h should be reachable here"
#endif
#if !__has_include("navigation/navigation_commands.h")
#error "navigation/navigation_commands.h should be reachable here"
#endif
#if !__has_include("pba/pba_commands.h")
#error "pba/pba_commands.h should be reachable here"
#endif
#if !__has_include("device/device_commands.h")
#error "device/device_commands.h should be reachable here"
#endif
#if !__has_include("collect/collection_session.h")
#error "collect/collection_session.h should be reachable here"
#endif
// ... and builds without Qt: its windows are the folder app/qt/.
#if __has_include(<QWidget>)
#error "Qt must not be reachable from the application core"
#endif
