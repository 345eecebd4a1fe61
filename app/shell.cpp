/*
 * Holds the application's pages in a fixed order, creates each page's window the first time it is
 * activated, and ends the event loop once with a result. ShutDown stops every page's workers and
 * destroys the pages only when all of them stopped. Otherwise it calls the stuck handler and
 * leaves the pages in place.
 */
#include "app/shell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/page_commands.h"

namespace app {

namespace {
// Page index i is made with kind kPageKinds[i].
constexpr pages::PageKind kPageKinds[Shell::kPageCount] = {pages::PageKind::HT420, pages::PageKind::KV560,
                                                           pages::PageKind::Attunement};
}

void Shell::EndProcessNow() {
    std::fputs("halvard: a sensor library call did not return; ending without waiting for it\n", stderr);
    // Every output stream is flushed first, because _Exit ends the process without running
    // destructors or atexit handlers.
    std::fflush(nullptr);
    std::_Exit(0);
}

Shell::Shell(const sdk::SensorLibrary& library, platform::Dispatcher& dispatcher,
             platform::MessageBoxPresenter& boxes, platform::PointerInjector& pointer, std::string appTitle,
             StuckHandler onStuck, std::chrono::milliseconds stopPatience)
    : dispatcher_(dispatcher),
      services_{library, dispatcher, boxes, pointer, std::move(appTitle), [this](int result) { EndLoop(result); }},
      onStuck_(std::move(onStuck)),
      stopPatience_(stopPatience) {}

Shell::~Shell() { ShutDown(); }

void Shell::OpenPages(int initialPage) {
    for (int i = 0; i < kPageCount; ++i) pages_[std::size_t(i)] = MakePage(kPageKinds[i], services_);
    // An out-of-range index is clamped: 7 becomes the last page and -1 the first.
    current_ = std::clamp(initialPage, 0, kPageCount - 1);
}

pages::CBasePage* Shell::Page(int index) const {
    return index >= 0 && index < kPageCount ? pages_[std::size_t(index)].get() : nullptr;
}

bool Shell::PageShown(int index) const { return index >= 0 && index < kPageCount && shown_[std::size_t(index)]; }

void Shell::Activate(int index) {
    pages::CBasePage* page = Page(index);
    if (page == nullptr) return;
    current_ = index;
    if (!shown_[std::size_t(index)]) {
        // The view shows the page's controls before the set-up writes into them.
        platform::Window& window = page->CreatePageWindow();
        if (view_) view_->ShowPageWindow(index, window);
        shown_[std::size_t(index)] = true;
        // OnInitDialog runs once per page, on its first activation, while OnSetActive runs on
        // every activation.
        page->OnInitDialog();
    }
    page->OnSetActive();
}

void Shell::Close() {
    for (int i = 0; i < kPageCount; ++i)
        if (shown_[std::size_t(i)] && pages_[std::size_t(i)]->HasWindow()) pages_[std::size_t(i)]->OnCancel();
    // A window that cannot be closed would be worse than a loop ended without a page.
    EndLoop(2);
}

void Shell::EndLoop(int result) {
    if (ended_) return;
    // Only the first result counts; later calls, such as Close after a page has ended the loop,
    // change nothing.
    ended_ = true;
    result_ = result;
    if (view_) view_->EndLoop(result);
}

bool Shell::ShutDown() {
    if (shutDown_) return true;
    dispatcher_.Shutdown();
    bool stopped = true;
    for (auto& page : pages_)
        if (page) stopped = page->StopWorkers(stopPatience_) && stopped;
    if (!stopped) {
        // A worker is inside a library call that ignores the abort: the pages
        // cannot go while it uses them.
        if (onStuck_) onStuck_();
        // shutDown_ stays false, so a later ShutDown, such as the destructor's, tries again.
        return false;
    }
    shutDown_ = true;
    // Pages go in reverse order of creation, and each page's window is removed from the view
    // before the page is destroyed.
    for (int index = kPageCount - 1; index >= 0; --index) {
        auto& page = pages_[std::size_t(index)];
        if (!page) continue;
        if (view_ && shown_[std::size_t(index)]) view_->RemovePageWindow(index);
        shown_[std::size_t(index)] = false;
        page.reset();
    }
    return true;
}

}  // namespace app
