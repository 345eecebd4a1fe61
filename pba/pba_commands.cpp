/*
 * Registers every PBA button handler in the page's command table: the table-driven simple commands
 * first, then each command that has its own handler.
 */
#include "pba/pba_commands.h"

#include "pba/finger_commands.h"
#include "pba/password_commands.h"
#include "pba/simple_commands.h"
#include "pba/store_state_commands.h"
#include "resources/resource_ids.h"

namespace pba {

// The handlers registered here are the same whatever traits holds.
void AddPbaCommands(pages::CommandTable& table, const pages::PageTraits& /*traits: same on every page*/) {
    // Adds the eleven table-driven buttons.
    AddSimpleCommands(table);
    table.OnClicked(IDC_PBA_STATUS, OnPbaStatus);
    table.OnClicked(IDC_LOGON_TEST, OnLogonTest);
    table.OnClicked(IDC_STORE_FINGER, OnStoreFinger);
    table.OnClicked(IDC_UPDATE_FINGER, OnUpdateFinger);
    table.OnClicked(IDC_GET_FINGER, OnGetFinger);
    table.OnClicked(IDC_GET_FINGER_TEMPLATE_NUM, OnGetFingerTemplateNum);
    table.OnClicked(IDC_STORE_PW, OnStorePassword);
    table.OnClicked(IDC_UPDATE_PW, OnUpdatePassword);
    table.OnClicked(IDC_GET_PW, OnGetPassword);
    table.OnClicked(IDC_LIST_PW, OnListPasswords);
}

}  // namespace pba
