// Modal warning boxes with one OK button, shown over the active window.
#pragma once

#include "platform/message_box.h"

namespace platform::qt {

class QtMessageBoxes : public MessageBoxPresenter {
public:
    void ShowWarning(std::string_view caption, std::string_view text) override;
};

}  // namespace platform::qt
