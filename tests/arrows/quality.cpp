// The image checks stand on their own: no page, no sensor library, no platform.
#if !__has_include("quality/image_checks.h")
#error "quality/image_checks.h should be reachable here"
#endif
#if __has_include("pages/base_page.h")
#error "pages/base_page.h must not be reachable here"
#endif
#if __has_include("sdk/sensor_library.h")
#error "sdk/sensor_library.h must not be reachable here"
#endif
#if __has_include("platform/window.h")
#error "platform/window.h must not be reachable here"
#endif
#if __has_include("imaging/image_display.h")
#error "imaging/image_display.h must not be reachable here"
#endif
