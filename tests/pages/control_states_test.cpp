// The Attunement page's button-state table, row by row.
#include <gtest/gtest.h>

#include "pages/control_states.h"
#include "resources/resource_ids.h"

namespace {

using pages::ControlChange;
using pages::ControlStateChanges;

// One row of the table: the button id, the starting and success flags, and the changes expected
// for them.
struct Row {
    int id, starting, success;
    // Compared as a whole vector, so the order and the count of changes matter as well as their
    // values; an id outside the table yields an empty list.
    std::vector<ControlChange> changes;
};

TEST(ControlStates, EveryRowOfTheTable) {
    // Estimate enables Learning only on success, while Identify enables Estimate either way.
    // Starting GetImage or GetImage3 disables capture and navigation and enables Abort; finishing
    // reverses that, and GetImage3 also enables Enroll only on success. Start Navigation and Start
    // Touch Navigation share their starting changes regardless of the success flag. A successful
    // stop disables Terminate Navigation, while a failed one leaves it unchanged.
    const std::vector<Row> rows{
        {IDC_ESTIMATE, 1, 1, {{IDC_LEARNING, true}, {IDC_ESTIMATE, false}}},
        {IDC_ESTIMATE, 0, 1, {{IDC_LEARNING, true}, {IDC_ESTIMATE, false}}},  // starting flag not looked at
        {IDC_ESTIMATE, 1, 0, {{IDC_ESTIMATE, false}}},
        {IDC_LEARNING, 0, 0, {{IDC_LEARNING, false}}},
        {IDC_L_IDENTIFY, 0, 0, {{IDC_ESTIMATE, true}}},
        {IDC_L_IDENTIFY, 0, 1, {{IDC_ESTIMATE, true}}},
        {IDC_L_GETIMAGE, 1, 1,
         {{IDC_L_GETIMAGE, false}, {IDC_L_GETIMAGE3, false}, {IDC_L_ENROLL, false}, {IDC_L_ABORT, true},
          {IDC_L_START_NAVIGATION, false}, {IDC_L_START_TOUCH_NAVIGATION, false}}},
        {IDC_L_GETIMAGE, 0, 1,
         {{IDC_L_GETIMAGE, true}, {IDC_L_GETIMAGE3, true}, {IDC_L_ENROLL, false}, {IDC_L_ABORT, false},
          {IDC_L_START_NAVIGATION, true}, {IDC_L_START_TOUCH_NAVIGATION, true}}},
        {IDC_L_GETIMAGE3, 1, 1,
         {{IDC_L_GETIMAGE, false}, {IDC_L_GETIMAGE3, false}, {IDC_L_ABORT, true}, {IDC_L_START_NAVIGATION, false},
          {IDC_L_START_TOUCH_NAVIGATION, false}}},
        {IDC_L_GETIMAGE3, 0, 0,
         {{IDC_L_ENROLL, false}, {IDC_L_GETIMAGE, true}, {IDC_L_GETIMAGE3, true}, {IDC_L_ABORT, false},
          {IDC_L_START_NAVIGATION, true}, {IDC_L_START_TOUCH_NAVIGATION, true}}},
        {IDC_L_GETIMAGE3, 0, 1,
         {{IDC_L_ENROLL, true}, {IDC_L_GETIMAGE, true}, {IDC_L_GETIMAGE3, true}, {IDC_L_ABORT, false},
          {IDC_L_START_NAVIGATION, true}, {IDC_L_START_TOUCH_NAVIGATION, true}}},
        {IDC_L_ENROLL, 1, 1, {{IDC_L_ENROLL, false}, {IDC_STORE_FINGER, true}, {IDC_UPDATE_FINGER, true}}},
        {IDC_L_START_NAVIGATION, 1, 1,
         {{IDC_L_GETIMAGE, false}, {IDC_L_GETIMAGE3, false}, {IDC_L_START_NAVIGATION, false},
          {IDC_L_START_TOUCH_NAVIGATION, false}, {IDC_L_TERMINATE_NAVIGATION, true}}},
        {IDC_L_START_TOUCH_NAVIGATION, 1, 0,
         {{IDC_L_GETIMAGE, false}, {IDC_L_GETIMAGE3, false}, {IDC_L_START_NAVIGATION, false},
          {IDC_L_START_TOUCH_NAVIGATION, false}, {IDC_L_TERMINATE_NAVIGATION, true}}},
        {IDC_L_START_NAVIGATION, 0, 1,
         {{IDC_L_GETIMAGE, true}, {IDC_L_GETIMAGE3, true}, {IDC_L_START_NAVIGATION, true},
          {IDC_L_START_TOUCH_NAVIGATION, true}, {IDC_L_TERMINATE_NAVIGATION, false}}},
        // After a failed stop: Terminate Navigation is not touched.
        {IDC_L_START_NAVIGATION, 0, 0,
         {{IDC_L_GETIMAGE, true}, {IDC_L_GETIMAGE3, true}, {IDC_L_START_NAVIGATION, true},
          {IDC_L_START_TOUCH_NAVIGATION, true}}},
        {IDC_L_DELETEFILE, 1, 1, {{IDC_LEARNING, false}, {IDC_ESTIMATE, false}}},
        {IDC_L_EXIST, 1, 1, {}},
        {IDC_GETIMAGE, 1, 1, {}},  // the KV560 page's id is not in the table
    };
    // The message names all three keys, so a failing row can be found among rows that share an id.
    for (const auto& row : rows)
        EXPECT_EQ(ControlStateChanges(row.id, row.starting, row.success), row.changes)
            << "row " << row.id << ", " << row.starting << ", " << row.success;
}

}  // namespace
