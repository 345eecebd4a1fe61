// The state one device page keeps (one set per page, as long as the process).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "report/session_record.h"
#include "sdk/sensor_module_abi.h"

namespace pages {

inline constexpr std::size_t kFeatureSize = 500;
using FeatureBytes = std::array<std::uint8_t, kFeatureSize>;

// The page's feature buffer and template copy. Capture and enrollment loops
// write the features from their worker threads while GUI handlers read them,
// so both buffers are reached only under the lock. Released buffers are none.
struct FeatureStore {
    std::mutex mutex;
    std::unique_ptr<FeatureBytes> features;      // what the last capture or enrollment left
    std::int32_t featureLength = 0;
    std::unique_ptr<FeatureBytes> templateCopy;  // what Enroll stored or Identify probed with

    void Allocate();  // both buffers, zero-filled
    void Release();   // both buffers; releasing none does nothing
};

// The Attunement page's identification state and learning functions.
struct AttunementState {
    HalvardAttunementLearnFn learn = nullptr;
    HalvardAttunementEstimateFn estimate = nullptr;
    std::int32_t identifiedScore = 0;
    std::int32_t identifiedIndex = -1;
    std::unique_ptr<FeatureBytes> probeCopy;
    std::int32_t probeCopySize = 0;
    std::uint32_t estimateState = 0;
    void* estimateBuffer = nullptr;  // never assigned: the library gets none
    // The identified record's bytes (name and template) as Identify read them:
    // Learning writes only into a record that still holds them.
    std::vector<std::uint8_t> identifiedRecord;

    // Forgets the identified user: score and index -1, probe copy and record released.
    void ResetIdentification();
};

struct PageState {
    FeatureStore store;
    std::uint16_t imageWidth = 0;
    std::uint16_t imageHeight = 0;
    std::string userName;                // KV560, HT420: the User Name text as of its last change
    std::string lastAcceptedName{"AAA"};  // Attunement: the last name that passed the entry rule
    AttunementState attunement;
    report::SessionRecord record;  // what the page did since its set-up or the last Clear
};

}  // namespace pages
