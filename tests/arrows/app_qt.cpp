// The shell's Qt windows see the application core, the Qt platform view and
// halvard-eval's library (the Evaluate window).
#if !__has_include("app/qt/base_dialog.h")
#error "app/qt/base_dialog.h should be reachable here"
#endif
#if !__has_include("app/shell.h")
#error "app/shell.h should be reachable here"
#endif
#if !__has_include("platform/qt/device_page_view.h")
#error "platform/qt/device_page_view.h should be reachable here"
#endif
#if !__has_include(<QWidget>)
#error "Qt should be reachable here"
#endif
// The Evaluate window runs halvard-eval's library and draws its charts.
#if !__has_include("eval/evaluation.h")
#error "eval/evaluation.h should be reachable here"
#endif
