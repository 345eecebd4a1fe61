// Estimate and Learning on the Attunement page.
#pragma once

namespace pages {
class CBasePage;
}

namespace enrollment {

void OnEstimate(pages::CBasePage& page);
void OnLearning(pages::CBasePage& page);

}  // namespace enrollment
