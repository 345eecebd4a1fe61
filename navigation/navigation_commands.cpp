#include "navigation/navigation_commands.h"

#include <string>
#include <string_view>

#include "navigation/navigation_callbacks.h"
#include "pages/base_page.h"

namespace navigation {

namespace {

using pages::CBasePage;

const pages::NavigationTraits& ReportingOf(const CBasePage& page) { return page.Traits().navigation; }

void ReportFailure(CBasePage& page, std::string_view text, const sdk::Outcome& outcome) {
    std::string line(text);
    if (ReportingOf(page).showsCode) line += ", ErrorCode= " + outcome.code;
    line += "\r\n";
    page.AppendFailure(line, outcome.failureText);
}

// Erases the touch indicator once more after the indicator drawings the
// library posted before its touch reports stopped, so none of them outlives
// the erase. Call it once no touch report can be under way any more.
void EraseLateTouchIndicators(CBasePage& page) {
    platform::Window& wnd = page.Wnd();
    page.GetDispatcher().Post([&wnd] { wnd.Invalidate(true); });
}

// Erases the touch indicator: now, and after late reports.
void EraseTouchIndicator(CBasePage& page) {
    page.Wnd().Invalidate(true);
    EraseLateTouchIndicators(page);
}

enum class Mode { Plain, Touch };

void Register(CBasePage& page, Mode mode) {
    SetNavigationPointer(&page.Pointer());
    page.MarkNavigationRegistered();
    if (mode == Mode::Plain) {
        page.Sdk().NavigationSetCallback(&HalvardOnNavigationMotion, nullptr);
        page.Sdk().NavigationSetTouchCallback(nullptr, nullptr);
    } else {
        page.Sdk().NavigationSetCallback(nullptr, &page);
        page.Sdk().NavigationSetTouchCallback(&HalvardOnTouchNavigationMotion, &page);
    }
}

// The Attunement page switches its buttons through its control-state table.
void ShowNavigating(CBasePage& page) {
    if (page.Traits().usesControlStateTable) page.UpdateControlStates(page.Ids().startNavigation, 1, 1);
}

void ShowIdle(CBasePage& page, int stopped) {
    if (page.Traits().usesControlStateTable) page.UpdateControlStates(page.Ids().startNavigation, 0, stopped);
}

void OnStartNavigation(CBasePage& page) {
    page.Wnd().Invalidate(true);
    Register(page, Mode::Plain);
    // The touch callback is gone now: a touch navigation running until here
    // may have posted indicators that must not stay.
    EraseLateTouchIndicators(page);
    const int32_t result = page.Sdk().NavigationStart();
    const pages::NavigationTraits& reporting = ReportingOf(page);
    const sdk::Outcome started =
        reporting.plainStartNeedsRawOne ? sdk::Outcome{result == 1, {}, result, sdk::FailureTextOf(page.Sdk(), result)}
                                        : page.Rules().Judge(result);
    if (!started.ok) {
        ReportFailure(page, reporting.startFail, started);
        return;
    }
    ShowNavigating(page);
}

void OnStartTouchNavigation(CBasePage& page) {
    page.Wnd().Invalidate(true);
    Register(page, Mode::Touch);
    const sdk::Outcome started = page.Rules().Judge(page.Sdk().NavigationStart());
    if (!started.ok) ReportFailure(page, ReportingOf(page).touchStartFail, started);
    // Also after a failed start: the page then shows the navigating state until
    // Terminate Navigation, which stops whatever the library may have started.
    ShowNavigating(page);
}

void OnTerminateNavigation(CBasePage& page) {
    ShowIdle(page, 1);
    const sdk::Outcome stopped = page.Rules().Judge(page.Sdk().NavigationStop());
    if (stopped.ok) {
        page.AppendLog("Terminate Navigation Success\r\n");
    } else {
        ReportFailure(page, ReportingOf(page).terminateFail, stopped);
        ShowIdle(page, 0);
    }
    // The callbacks stay registered: a later start registers again.
    EraseTouchIndicator(page);
}

}  // namespace

void AddNavigationCommands(pages::CommandTable& table, const pages::PageTraits& traits) {
    table.OnClicked(traits.ids.startNavigation, OnStartNavigation);
    table.OnClicked(traits.ids.startTouchNavigation, OnStartTouchNavigation);
    table.OnClicked(traits.ids.terminateNavigation, OnTerminateNavigation);
}

}  // namespace navigation
