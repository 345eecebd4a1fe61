// The sensor library surface knows no page and no feature.
#if !__has_include("sdk/result_rules.h")
#error "sdk/result_rules.h should be reachable here"
#endif
#if !__has_include("platform/format.h")
#error "platform/format.h should be reachable here"
#endif
#if __has_include("pages/base_page.h")
#error "pages/base_page.h must not be reachable here"
#endif
#if __has_include("imaging/image_display.h")
#error "imaging/image_display.h must not be reachable here"
#endif
