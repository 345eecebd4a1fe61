/*
 * Table-driven PBA commands. Each SimpleCommand row pairs a button id with a library call, a
 * success-text maker and its Failure. AddSimpleCommands registers one click handler per row. Run
 * reads the finger id only when the row asks for it, makes the call through RunCall with an out
 * byte preset to 0, and appends the success text only when the result is judged a success.
 */
#include "pba/simple_commands.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pba/command_frame.h"
#include "platform/format.h"
#include "resources/resource_ids.h"

namespace pba {

namespace {

using Library = sdk::SensorLibrary;

// One row of kSimpleCommands; the call and text makers are captureless lambdas converted to plain
// function pointers, so each row holds plain data.
struct SimpleCommand {
    int id;
    // When false, the call receives 0 as fingerId and the field is not read.
    bool readsFingerId;
    // The call; outByte is a byte the library may return (count or id), preset
    // to 0 so a call that does not write it shows 0, never stray memory.
    std::uint8_t (*call)(const Library& lib, std::uint8_t fingerId, std::uint8_t& outByte);
    // Gets the out byte after a successful call; rows that ignore it return a fixed text.
    std::string (*successText)(std::uint8_t outByte);
    Failure failure;
};

// Fault box titles shared by several rows: Enable, Disable and the two template switches use
// kSetupFault, and the finger and disabled-template counts use kFingerCountFault.
constexpr std::string_view kSetupFault = "PBA Command Setup Fault";
constexpr std::string_view kFingerCountFault = "PBA Get Finger Template";

// The success text for both count rows: a count of 3 gives "Eff-Finger Number:  3" followed by
// CRLF.
std::string FingerCountText(std::uint8_t count) { return platform::Format("Eff-Finger Number:  %d\r\n", count); }

// clang-format off
const std::array kSimpleCommands = {
    SimpleCommand{IDC_FORMAT, false,
        [](const Library& lib, std::uint8_t, std::uint8_t&) { return lib.PbaFormat(); },
        [](std::uint8_t) { return std::string("Format Success\r\n"); },
        {kDefaultErrorPrefix, "PBA Format Error"}},
    SimpleCommand{IDC_PBA_ENABLE, false,
        [](const Library& lib, std::uint8_t, std::uint8_t&) { return lib.PbaEnable(); },
        [](std::uint8_t) { return std::string("Enable PBA success \r\n"); },
        {kDefaultErrorPrefix, kSetupFault}},
    SimpleCommand{IDC_PBA_DISABLE, false,
        [](const Library& lib, std::uint8_t, std::uint8_t&) { return lib.PbaDisable(); },
        [](std::uint8_t) { return std::string("Disable PBA success \r\n"); },
        {kDefaultErrorPrefix, kSetupFault}},
    SimpleCommand{IDC_DEL_FINGER, true,
        [](const Library& lib, std::uint8_t id, std::uint8_t&) { return lib.PbaDeleteFinger(id); },
        [](std::uint8_t) { return std::string("Del Specific Finger OK \r\n"); },
        {kDefaultErrorPrefix, "PBA Del Finger Fault"}},
    SimpleCommand{IDC_LOGON_FINGER, false,
        [](const Library& lib, std::uint8_t, std::uint8_t& loggedOn) { return lib.PbaLogonFinger(&loggedOn); },
        [](std::uint8_t loggedOn) { return platform::Format("Logon FingerID is : %2d\r\n", loggedOn); },
        {kDefaultErrorPrefix, {}}},
    SimpleCommand{IDC_GET_FINGER_NUM, false,
        [](const Library& lib, std::uint8_t, std::uint8_t& count) { return lib.PbaGetFingerCount(&count); },
        FingerCountText,
        {kDefaultErrorPrefix, kFingerCountFault}},
    SimpleCommand{IDC_DEL_PW, true,
        [](const Library& lib, std::uint8_t id, std::uint8_t&) { return lib.PbaDeletePassword(id); },
        [](std::uint8_t) { return std::string("Del Password Success\r\n"); },
        {"Del Password Fail, Return ", {}}},
    SimpleCommand{IDC_GET_PW_NUM, false,
        [](const Library& lib, std::uint8_t, std::uint8_t& count) { return lib.PbaGetPasswordCount(&count); },
        [](std::uint8_t count) { return platform::Format("Eff-PassW Number:  %d\r\n", count); },
        {kDefaultErrorPrefix, "PBA Get PassWord Number"}},
    SimpleCommand{IDC_EN_TEMPLATE, true,
        [](const Library& lib, std::uint8_t id, std::uint8_t&) { return lib.PbaEnableTemplate(id, 1); },
        [](std::uint8_t) { return std::string("Enable PBA Enabletemplate \r\n"); },
        {kDefaultErrorPrefix, kSetupFault}},
    SimpleCommand{IDC_DIS_TEMPLATE, true,
        [](const Library& lib, std::uint8_t id, std::uint8_t&) { return lib.PbaDisableTemplate(id, 1); },
        [](std::uint8_t) { return std::string("Disable PBA template \r\n"); },
        {kDefaultErrorPrefix, kSetupFault}},
    // Reports like GetFingerNum; only the call tells the two apart.
    SimpleCommand{IDC_GET_DIS_TEMPLATE_NUM, false,
        [](const Library& lib, std::uint8_t, std::uint8_t& count) { return lib.PbaGetDisabledTemplateCount(&count); },
        FingerCountText,
        {kDefaultErrorPrefix, kFingerCountFault}},
};
// clang-format on

void Run(pages::CBasePage& page, const SimpleCommand& command) {
    const std::uint8_t fingerId = command.readsFingerId ? ReadFingerId(page) : 0;
    std::uint8_t outByte = 0;
    // On failure RunCall has already logged the error line and shown any fault box, so nothing
    // more is done here.
    if (RunCall(page, command.failure, [&] { return command.call(page.Sdk(), fingerId, outByte); }))
        page.AppendLog(command.successText(outByte));
}

}  // namespace

void AddSimpleCommands(pages::CommandTable& table) {
    // The lambda keeps a reference to the row; kSimpleCommands has static storage, so the
    // reference stays valid while the program runs.
    for (const SimpleCommand& command : kSimpleCommands)
        table.OnClicked(command.id, [&command](pages::CBasePage& page) { Run(page, command); });
}

}  // namespace pba
