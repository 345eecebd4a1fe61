// The session record and report writer see the image checks and the platform,
// nothing of the pages or features that feed them, and no Qt.
#if !__has_include("report/session_record.h")
#error "report/session_record.h should be reachable here"
#endif
#if !__has_include("quality/image_checks.h")
#error "quality/image_checks.h should be reachable here"
#endif
#if !__has_include("platform/file.h")
#error "platform/file.h should be reachable here"
#endif
#if __has_include("pages/base_page.h")
#error "pages/base_page.h must not be reachable here"
#endif
#if __has_include("capture/capture_loop.h")
#error "capture/capture_loop.h must not be reachable here"
#endif
#if __has_include(<QImage>)
#error "Qt must not be reachable from the report core"
#endif
