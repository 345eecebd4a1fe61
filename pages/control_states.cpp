/*
 * Maps an Attunement-page operation and its starting and success flags to a fixed list of buttons
 * to switch. Each flag counts only when it is exactly 1, so any other value reads as ending or
 * failed.
 */
#include "pages/control_states.h"

#include "resources/resource_ids.h"

namespace pages {

std::vector<ControlChange> ControlStateChanges(int operationId, int starting, int success) {
    switch (operationId) {
        case IDC_ESTIMATE:
            // An Estimate that succeeded hands over to Learning: Learning is enabled and Estimate
            // disabled. A failed Estimate only disables Estimate.
            if (success == 1) return {{IDC_LEARNING, true}, {IDC_ESTIMATE, false}};
            return {{IDC_ESTIMATE, false}};
        case IDC_LEARNING:
            return {{IDC_LEARNING, false}};
        case IDC_L_IDENTIFY:
            return {{IDC_ESTIMATE, true}};
        case IDC_L_GETIMAGE:
            if (starting == 1)
                return {{IDC_L_GETIMAGE, false}, {IDC_L_GETIMAGE3, false}, {IDC_L_ENROLL, false},
                        {IDC_L_ABORT, true},     {IDC_L_START_NAVIGATION, false}, {IDC_L_START_TOUCH_NAVIGATION, false}};
            // Ending a single capture re-enables capture and navigation and disables Abort, but
            // leaves Enroll disabled whatever the outcome.
            return {{IDC_L_GETIMAGE, true}, {IDC_L_GETIMAGE3, true},         {IDC_L_ENROLL, false},
                    {IDC_L_ABORT, false},   {IDC_L_START_NAVIGATION, true}, {IDC_L_START_TOUCH_NAVIGATION, true}};
        case IDC_L_GETIMAGE3:
            if (starting == 1)
                return {{IDC_L_GETIMAGE, false}, {IDC_L_GETIMAGE3, false}, {IDC_L_ABORT, true},
                        {IDC_L_START_NAVIGATION, false}, {IDC_L_START_TOUCH_NAVIGATION, false}};
            // Only a three-capture run that ends with success 1 enables Enroll. For example,
            // (IDC_L_GETIMAGE3, 0, 0) keeps Enroll disabled.
            return {{IDC_L_ENROLL, success == 1}, {IDC_L_GETIMAGE, true}, {IDC_L_GETIMAGE3, true},
                    {IDC_L_ABORT, false},         {IDC_L_START_NAVIGATION, true}, {IDC_L_START_TOUCH_NAVIGATION, true}};
        case IDC_L_ENROLL:
            return {{IDC_L_ENROLL, false}, {IDC_STORE_FINGER, true}, {IDC_UPDATE_FINGER, true}};
        case IDC_L_START_NAVIGATION:
        case IDC_L_START_TOUCH_NAVIGATION:
            if (starting == 1)
                return {{IDC_L_GETIMAGE, false}, {IDC_L_GETIMAGE3, false}, {IDC_L_START_NAVIGATION, false},
                        {IDC_L_START_TOUCH_NAVIGATION, false}, {IDC_L_TERMINATE_NAVIGATION, true}};
            if (success == 1)
                return {{IDC_L_GETIMAGE, true}, {IDC_L_GETIMAGE3, true}, {IDC_L_START_NAVIGATION, true},
                        {IDC_L_START_TOUCH_NAVIGATION, true}, {IDC_L_TERMINATE_NAVIGATION, false}};
            // A navigation that ends without success re-enables the start buttons but leaves
            // Terminate Navigation as it was.
            return {{IDC_L_GETIMAGE, true}, {IDC_L_GETIMAGE3, true}, {IDC_L_START_NAVIGATION, true},
                    {IDC_L_START_TOUCH_NAVIGATION, true}};
        case IDC_L_DELETEFILE:
            return {{IDC_LEARNING, false}, {IDC_ESTIMATE, false}};
        // Unknown ids give an empty list, so the caller switches nothing.
        default:
            return {};
    }
}

}  // namespace pages
