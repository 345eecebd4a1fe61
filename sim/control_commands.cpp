/*
 * Turns one line of text into a call on the Simulator. Split breaks the line into words and the
 * first word picks the command. Number, NumberOrName and OnOff check each argument before any
 * setter runs, so a rejected command changes no state. Every reply starts with "ok" or "error: "
 * and ends with a newline, and callers such as ApplyEnvironment test only that prefix.
 * ApplyEnvironment feeds the same parser by turning each HALVARD_SIM_* variable into one command
 * line, so the environment, the socket and in-process callers share one syntax and one set of
 * range checks.
 */
#include "control_commands.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "result_codes.h"
#include "sensor_module_abi.h"
#include "simulator.h"

namespace halvard::sim {

// Returned after "ok\n" by the help command. Its lines match the branches of ExecuteControlCommand
// one for one, so a changed command means changing its line here as well.
const char* const kControlHelp =
    "finger <n>|none          finger lying on the sensor (none: captures time out)\n"
    "placement <ms>           time until the finger is down in a capture\n"
    "verdict <v> [<v>...]     verdicts (0..7) of the next captures; 'verdict clear'\n"
    "fail <entry>[:<code>] [<reason>] [<times>]\n"
    "                         make calls of an entry point (ordinal or name; for\n"
    "                         QRVHT330SetMode optionally one code) fail with a reason\n"
    "                         (number or name), <times> calls (0 = until cleared)\n"
    "fail clear               remove injected failures and time-outs\n"
    "timeout [<n>]            the next n captures (default 1) time out\n"
    "devices <n>              attached devices, 0 = no device at all\n"
    "enroll-type 22|23|24     enrollment type the library asks for\n"
    "led-query on|off         whether IsLEDEnable is implemented\n"
    "pba on|off               PBA state of the selected device\n"
    "pba-solution 1|2|4       PBA solution type of the selected device\n"
    "seed <n>                 seed of the simulated fingers and captures\n"
    "reset                    built-in defaults, empty stores\n"
    "status                   current settings and state\n"
    "help                     this text\n";

namespace {

// Pairs a word the user may type with the number it stands for. NumberOrName searches arrays of
// these from the start.
struct Named {
    std::string_view name;
    int32_t value;
};

// Every entry point by its name, and "SetMode" for short. (Injections into
// entry points without a result are accepted and never taken.)
#define HALVARD_X_NAMED(ordinal, name, ret, params, args) Named{#name, HSO_##name},
// The X-macro expands to one Named per entry point, carrying its HSO_ ordinal. The extra "SetMode"
// alias lets "fail SetMode:5" be typed without the full name. Ordinals found here are still
// range-checked by the fail command.
constexpr std::array kEntryNames = {HALVARD_SENSOR_ENTRY_POINTS(HALVARD_X_NAMED) Named{"SetMode", HSO_QRVHT330SetMode}};
#undef HALVARD_X_NAMED

// Short names accepted for the reason argument of fail; any other reason must be given as a
// number.
constexpr std::array kReasonNames = {
    Named{"general", static_cast<int32_t>(Reason::GeneralFailure)},
    Named{"invalid", static_cast<int32_t>(Reason::InvalidParameter)},
    Named{"not-implemented", static_cast<int32_t>(Reason::NotImplemented)},
    Named{"busy", static_cast<int32_t>(Reason::Busy)},
    Named{"pba-disabled", static_cast<int32_t>(Reason::PbaDisabled)},
    Named{"not-found", static_cast<int32_t>(Reason::PbaNotFound)},
    Named{"store-full", static_cast<int32_t>(Reason::PbaStoreFull)},
    Named{"no-device", static_cast<int32_t>(Reason::NoDevice)},
    Named{"aborted", static_cast<int32_t>(Reason::Aborted)},
    Named{"timeout", static_cast<int32_t>(Reason::Timeout)},
    Named{"capture-failed", static_cast<int32_t>(Reason::CaptureFailed)},
    Named{"no-match", static_cast<int32_t>(Reason::NoMatch)},
};

// Splits on runs of space, tab, CR and LF and drops empty words, so "  fail  3 \r\n" gives
// ["fail", "3"]. A trailing newline from a socket or an environment value therefore needs no
// stripping.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
        const size_t start = i;
        while (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Parses the whole word or nothing, because from_chars must succeed and consume every character.
// "12x", "" and "+5" all give nullopt, and for uint64_t a leading '-' fails too. Values out of
// range for T set an error code and also give nullopt.
template <typename T> std::optional<T> Number(std::string_view s) {
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// A number wins over a name, so a numeric word is never looked up in the table; this is why "fail
// 31" and "fail QRVHT330SetMode" both resolve. Numbers come back unchecked, and each caller
// applies its own range.
template <size_t N> std::optional<int32_t> NumberOrName(std::string_view s, const std::array<Named, N>& names) {
    if (auto n = Number<int32_t>(s)) return n;
    for (const Named& entry : names)
        if (entry.name == s) return entry.value;
    return std::nullopt;
}

// Accepts three lowercase spellings each way; anything else, including "ON", is rejected.
std::optional<bool> OnOff(std::string_view s) {
    if (s == "on" || s == "1" || s == "yes") return true;
    if (s == "off" || s == "0" || s == "no") return false;
    return std::nullopt;
}

std::string Error(std::string_view message) { return "error: " + std::string(message) + "\n"; }

}  // namespace

// Dispatches on the first word together with the word count. A known command with the wrong number
// of arguments therefore falls through to the final "unknown or malformed" error instead of a
// specific one, while help and status ignore extra words.
std::string ExecuteControlCommand(Simulator& sim, std::string_view line) {
    const std::vector<std::string_view> w = Split(line);
    if (w.empty()) return Error("empty command (try 'help')");
    const std::string_view cmd = w[0];
    const size_t n = w.size();
    // Returns an empty view past the last word, so reading a missing argument is harmless: Number
    // of an empty view gives nullopt.
    auto arg = [&](size_t i) { return i < n ? w[i] : std::string_view{}; };

    if (cmd == "help") return "ok\n" + std::string(kControlHelp);
    if (cmd == "status") return "ok\n" + sim.Status();
    if (cmd == "reset" && n == 1) {
        sim.Reset();
        return "ok\n";
    }
    if (cmd == "finger" && n == 2) {
        if (arg(1) == "none") {
            sim.SetFinger(kNoFinger);
            return "ok\n";
        }
        const auto f = Number<int32_t>(arg(1));
        if (!f || *f < 0) return Error("finger wants a number >= 0 or 'none'");
        sim.SetFinger(*f);
        return "ok\n";
    }
    if (cmd == "placement" && n == 2) {
        const auto ms = Number<int32_t>(arg(1));
        if (!ms || *ms < 0 || *ms > 600000) return Error("placement wants milliseconds, 0 to 600000");
        sim.SetPlacementMs(*ms);
        return "ok\n";
    }
    if (cmd == "verdict" && n >= 2) {
        if (n == 2 && arg(1) == "clear") {
            sim.ClearVerdicts();
            return "ok\n";
        }
        // All verdicts are parsed first and are pushed only if every one is valid. "verdict 0 3 9"
        // rejects 9 and queues nothing, while "verdict 0 3 5" queues 0, 3 and 5 in that order.
        std::vector<int32_t> verdicts;
        for (size_t i = 1; i < n; ++i) {
            const auto v = Number<int32_t>(w[i]);
            if (!v || *v < 0 || *v > kMaxVerdict) return Error("verdict wants numbers 0 to 7 (0 normal .. 7 have water)");
            verdicts.push_back(*v);
        }
        for (int32_t v : verdicts) sim.PushVerdict(v);
        return "ok\n";
    }
    // Checked before the general fail branch, which would otherwise read "clear" as an entry name
    // and reject it as unknown.
    if (cmd == "fail" && n == 2 && arg(1) == "clear") {
        sim.ClearInjections();
        return "ok\n";
    }
    if (cmd == "fail" && n >= 2 && n <= 4) {
        std::string_view entry = arg(1);
        // -1 stands for "no code" and a ":code" suffix replaces it. For example, "fail SetMode:5
        // busy 3" gives entry "SetMode", code 5, reason Busy and three failing calls.
        int32_t code = -1;
        if (const size_t colon = entry.find(':'); colon != std::string_view::npos) {
            const auto c = Number<int32_t>(entry.substr(colon + 1));
            if (!c) return Error("the code after ':' must be a number");
            code = *c;
            entry = entry.substr(0, colon);
        }
        const auto ordinal = NumberOrName(entry, kEntryNames);
        // Ordinal 0 and anything at or above HSO_OrdinalLimit lie outside the entry table and are
        // rejected, whether typed as a number or resolved from a name.
        if (!ordinal || *ordinal <= 0 || *ordinal >= HSO_OrdinalLimit) return Error("unknown entry point '" + std::string(entry) + "'");
        if (code != -1 && *ordinal != HSO_QRVHT330SetMode) return Error("a ':code' only applies to QRVHT330SetMode (31)");
        // Without a reason word the injected failure uses GeneralFailure. Names and numbers share
        // one range, 0..kReasonMask.
        int32_t reason = static_cast<int32_t>(Reason::GeneralFailure);
        if (n >= 3) {
            const auto r = NumberOrName(arg(2), kReasonNames);
            if (!r || *r < 0 || *r > static_cast<int32_t>(kReasonMask)) return Error("reason wants a number 0..16383 or a name");
            reason = *r;
        }
        int32_t times = 1;
        if (n == 4) {
            const auto t = Number<int32_t>(arg(3));
            // 0 is accepted and keeps the failure in place until "fail clear".
            if (!t || *t < 0) return Error("times wants a number >= 0 (0 = until cleared)");
            times = *t;
        }
        sim.InjectFailure(*ordinal, code, reason, times);
        return "ok\n";
    }
    if (cmd == "timeout" && n <= 2) {
        // A bare "timeout" counts as one, and "timeout 0" is accepted and passed on as zero.
        const auto t = n == 2 ? Number<int32_t>(arg(1)) : std::optional<int32_t>(1);
        if (!t || *t < 0) return Error("timeout wants a count >= 0");
        sim.InjectTimeouts(*t);
        return "ok\n";
    }
    if (cmd == "devices" && n == 2) {
        const auto d = Number<int32_t>(arg(1));
        if (!d || *d < 0 || *d > kMaxDevices) return Error("devices wants 0 to " + std::to_string(kMaxDevices));
        sim.SetDeviceCount(*d);
        return "ok\n";
    }
    if (cmd == "enroll-type" && n == 2) {
        const auto t = Number<int32_t>(arg(1));
        // Only the three enrollment constants are accepted; any other number is an error.
        if (!t || (*t != HSE_Rolling && *t != HSE_ThreeCaptures && *t != HSE_TwoCaptures)) return Error("enroll-type wants 22, 23 or 24");
        sim.SetEnrollType(*t);
        return "ok\n";
    }
    if (cmd == "led-query" && n == 2) {
        const auto on = OnOff(arg(1));
        if (!on) return Error("led-query wants on or off");
        sim.SetLedQueryImplemented(*on);
        return "ok\n";
    }
    if (cmd == "pba" && n == 2) {
        const auto on = OnOff(arg(1));
        if (!on) return Error("pba wants on or off");
        sim.SetPbaEnabled(*on);
        return "ok\n";
    }
    if (cmd == "pba-solution" && n == 2) {
        const auto t = Number<int32_t>(arg(1));
        // Any integer is passed through here; the word only has to parse as a number.
        if (!t) return Error("pba-solution wants a number (1 flash, 2 BIOS, 4 simple BIOS)");
        sim.SetPbaSolutionType(*t);
        return "ok\n";
    }
    if (cmd == "seed" && n == 2) {
        const auto s = Number<uint64_t>(arg(1));
        if (!s) return Error("seed wants an unsigned number");
        sim.SetSeed(*s);
        return "ok\n";
    }
    // The echoed text is cut to 80 characters, which bounds the length of the reply.
    return Error("unknown or malformed command '" + std::string(line.substr(0, 80)) + "' (try 'help')");
}

// Each variable becomes the command in its row followed by the variable's value. Rows run in table
// order, so the seed is set before fingers, verdicts and the rest.
void ApplyEnvironment(Simulator& sim) {
    struct Variable {
        const char* name;
        const char* command;
    };
    static constexpr Variable kVariables[] = {
        {"HALVARD_SIM_SEED", "seed"},
        {"HALVARD_SIM_FINGER", "finger"},
        {"HALVARD_SIM_PLACEMENT_MS", "placement"},
        {"HALVARD_SIM_DEVICES", "devices"},
        {"HALVARD_SIM_ENROLL_TYPE", "enroll-type"},
        {"HALVARD_SIM_LED_QUERY", "led-query"},
        {"HALVARD_SIM_PBA", "pba"},
        {"HALVARD_SIM_PBA_SOLUTION", "pba-solution"},
        {"HALVARD_SIM_VERDICTS", "verdict"},
        {"HALVARD_SIM_TIMEOUTS", "timeout"},
    };
    for (const Variable& v : kVariables) {
        const char* value = std::getenv(v.name);
        // Unset and empty variables are skipped, leaving the simulator's current settings.
        if (!value || !*value) continue;
        std::string line = std::string(v.command) + ' ' + value;
        // Commas become spaces so that lists need no quoting: HALVARD_SIM_VERDICTS=0,3,3 runs
        // "verdict 0 3 3".
        for (char& c : line)
            if (c == ',') c = ' ';
        const std::string reply = ExecuteControlCommand(sim, line);
        // A rejected value is reported and skipped, and later variables still apply. The reply
        // already ends in a newline, so the format adds none.
        if (reply.rfind("ok", 0) != 0) std::fprintf(stderr, "halvard sensor simulation: ignoring %s=%s: %s", v.name, value, reply.c_str());
    }
    // HALVARD_SIM_FAIL: failures separated by ';', each as the 'fail' command takes them.
    if (const char* fails = std::getenv("HALVARD_SIM_FAIL"); fails && *fails) {
        // HALVARD_SIM_FAIL="SetMode:5 busy;3 timeout 2" runs "fail SetMode:5 busy" and then "fail
        // 3 timeout 2". Empty pieces from ";;" or a trailing ';' are skipped, and commas are not
        // converted here.
        std::string_view rest(fails);
        while (!rest.empty()) {
            const size_t semi = rest.find(';');
            const std::string_view one = rest.substr(0, semi);
            if (!one.empty()) {
                const std::string reply = ExecuteControlCommand(sim, "fail " + std::string(one));
                if (reply.rfind("ok", 0) != 0)
                    std::fprintf(stderr, "halvard sensor simulation: ignoring HALVARD_SIM_FAIL entry '%.*s': %s", static_cast<int>(one.size()), one.data(),
                                 reply.c_str());
            }
            // When no ';' remains, the substr above took the whole rest, and this empties it to
            // end the loop.
            rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
        }
    }
}

}  // namespace halvard::sim
