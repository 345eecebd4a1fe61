// What differs between the three device pages, as data.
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
};

const PageTraits& TraitsOf(PageKind kind);

}  // namespace pages
