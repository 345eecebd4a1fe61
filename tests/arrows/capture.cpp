// A feature sees the pages, but neither the other features nor the application.
#if !__has_include("capture/capture_loop.h")
#error "capture/capture_loop.h should be reachable here"
#endif
#if !__has_include("pages/base_page.h")
#error "pages/base_page.h should be reachable here"
#endif
#if __has_include("enrollment/identify.h")
#error "enrollment/identify.h must not be reachable here"
#endif
#if __has_include("device/device_commands.h")
#error "device/device_commands.h must not be reachable here"
#endif
#if __has_include("app/page_commands.h")
#error "app/page_commands.h must not be reachable here"
#endif
