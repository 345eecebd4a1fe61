// A collection sees the pages (its captures go through the page's reader) and
// the image checks, but no other feature, no application code and no Qt.
#if !__has_include("collect/collection_session.h")
#error "collect/collection_session.h should be reachable here"
#endif
#if !__has_include("pages/base_page.h")
#error "pages/base_page.h should be reachable here"
#endif
#if !__has_include("quality/image_checks.h")
#error "quality/image_checks.h should be reachable here"
#endif
#if __has_include("capture/capture_loop.h")
#error "capture/capture_loop.h must not be reachable here"
#endif
#if __has_include("enrollment/identify.h")
#error "enrollment/identify.h must not be reachable here"
#endif
#if __has_include("app/page_commands.h")
#error "app/page_commands.h must not be reachable here"
#endif
#if __has_include("eval/evaluation.h")
#error "eval/evaluation.h must not be reachable here"
#endif
#if __has_include(<QWidget>)
#error "Qt must not be reachable from the collection core"
#endif
