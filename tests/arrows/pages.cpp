// The pages see what lies below them, and no feature and no application code.
#if !__has_include("pages/base_page.h")
#error "pages/base_page.h should be reachable here"
#endif
#if !__has_include("sdk/result_rules.h")
#error "sdk/result_rules.h should be reachable here"
#endif
#if !__has_include("report/session_record.h")
#error "report/session_record.h should be reachable here"
#endif
#if !__has_include("imaging/image_display.h")
#error "imaging/image_display.h should be reachable here"
#endif
#if __has_include("capture/capture_loop.h")
#error "capture/capture_loop.h must not be reachable here"
#endif
#if __has_include("enrollment/identify.h")
#error "enrollment/identify.h must not be reachable here"
#endif
#if __has_include("navigation/navigation_commands.h")
#error "navigation/navigation_commands.h must not be reachable here"
#endif
#if __has_include("pba/pba_commands.h")
#error "pba/pba_commands.h must not be reachable here"
#endif
#if __has_include("device/device_commands.h")
#error "device/device_commands.h must not be reachable here"
#endif
#if __has_include("collect/collection_session.h")
#error "collect/collection_session.h must not be reachable here"
#endif
#if __has_include("app/page_commands.h")
#error "app/page_commands.h must not be reachable here"
#endif
