// Modal message boxes: warning icon, one OK button, the application title as caption.
#pragma once

#include <string_view>

namespace platform {

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // Shows the box and returns when the engineer has closed it. GUI thread only.
    virtual void ShowWarning(std::string_view caption, std::string_view text) = 0;
};

}  // namespace platform
