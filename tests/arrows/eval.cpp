// halvard-eval's core stands on the libfprint module's pieces and the shared
// fingerprint code: no page, no platform, and no Qt (the images are read and
// the report drawn by the program around it).
#if !__has_include("eval/evaluation.h")
#error "eval/evaluation.h should be reachable here"
#endif
#if __has_include("pages/base_page.h")
#error "pages/base_page.h must not be reachable here"
#endif
#if __has_include("platform/window.h")
#error "platform/window.h must not be reachable here"
#endif
#if __has_include("report/qt/chart_image.h")
#error "report/qt/chart_image.h must not be reachable here"
#endif
#if __has_include(<QImage>)
#error "Qt must not be reachable here"
#endif
