// The platform layer sees the resources and nothing above.
#if !__has_include("platform/window.h")
#error "platform/window.h should be reachable here"
#endif
#if !__has_include("resources/resource_ids.h")
#error "resources/resource_ids.h should be reachable here"
#endif
#if __has_include("sdk/sensor_library.h")
#error "sdk/sensor_library.h must not be reachable here"
#endif
#if __has_include("imaging/image_display.h")
#error "imaging/image_display.h must not be reachable here"
#endif
#if __has_include("pages/base_page.h")
#error "pages/base_page.h must not be reachable here"
#endif
