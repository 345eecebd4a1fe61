/*
 * Allocates, releases and resets the buffers of a page's state; the feature buffer changes are
 * made while holding the store's lock.
 */
#include "pages/page_state.h"

namespace pages {

void FeatureStore::Allocate() {
    std::lock_guard lock(mutex);
    features = std::make_unique<FeatureBytes>();
    templateCopy = std::make_unique<FeatureBytes>();
}

void FeatureStore::Release() {
    std::lock_guard lock(mutex);
    features.reset();
    templateCopy.reset();
}

void AttunementState::ResetIdentification() {
    // The score becomes -1 here, whereas a freshly built state starts with 0.
    identifiedScore = -1;
    identifiedIndex = -1;
    probeCopy.reset();
    probeCopySize = 0;
    identifiedRecord.clear();
}

}  // namespace pages
