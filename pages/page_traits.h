// What differs between the three device pages, as data: every difference is
// a named field here, so the features never ask which page they are on.
#pragma once

#include <cstdint>
#include <string_view>

#include "sdk/result_rules.h"

namespace pages {

enum class PageKind { HT420, KV560, Attunement };

// Controls whose ids differ between the pages.
struct PageIds {
    int getImage;
    int getImage3;
    int identify;
    int enroll;
    int abort;
    int deleteFile;
    int startNavigation;
    int startTouchNavigation;
    int terminateNavigation;
    int exist;
    int startQrv;
    int clear;
};

// How Start, Touch and Terminate Navigation report a failure.
struct NavigationTraits {
    std::string_view startFail;
    std::string_view touchStartFail;
    std::string_view terminateFail;
    bool showsCode;              // the failure line ends with ", ErrorCode= " and the code
    bool plainStartNeedsRawOne;  // the plain start succeeds on a raw 1 only, unjudged
};

// What Start QRV does after the device count.
struct QrvTraits {
    const char* countLine;     // printf format of the device count line
    bool reopensChosenDevice;  // selects the Steup_Value device and opens it again
    bool boxesOpenFailure;     // an open failure also shows a message box
};

// LED control.
struct LedTraits {
    bool blinksInSoftware;  // a page thread toggles the LED instead of the library
    bool hasSelection;      // the LED selection combo sets the LED mask
};

// How the User Name edit treats a name that breaks the rule.
enum class UserNameRule {
    WarnAndKeep,  // warn, keep the text; the record takes its first 10 characters
    Refuse,       // restore the last accepted name; the record takes the edit's text
};

struct PageTraits {
    PageKind kind;
    int dialogId;
    std::string_view tabCaption;
    std::int32_t modelNumber;            // selected at page set-up
    sdk::ResultConvention convention;    // how results are judged and shown
    PageIds ids;
    bool usesControlStateTable;          // buttons switched through UpdateControlStates
    bool hasAttunement;                  // entry table, Estimate and Learning
    std::string_view sensorName;         // in the open failure message
    bool drawsImageDirectly;             // the page draws captures; otherwise the library does
    UserNameRule userNameRule;
    NavigationTraits navigation;
    QrvTraits qrv;
    LedTraits led;
};

const PageTraits& TraitsOf(PageKind kind);

}  // namespace pages
