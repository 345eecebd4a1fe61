// Control commands: in process, through the control socket and through the
// halvard-simctl command.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "sim_module.h"

namespace halvard::sim::test {
namespace {

class ControlTest : public SimTest {
protected:
    // Returns the reply text from a 2048-byte buffer. When ok is given, it receives Command's
    // return value, which the tests expect to be 1 for an accepted line and 0 for a refused one.
    std::string Reply(const std::string& line, int32_t* ok = nullptr) {
        char reply[2048];
        const int32_t r = ctl.Command(line.c_str(), reply, sizeof reply);
        if (ok) *ok = r;
        return reply;
    }
    // Records a test failure unless the socket path lookup returns 1. SimctlRoundTrip calls it and
    // discards the path, so a missing socket shows up there as a failure before the tool runs.
    std::string SocketPath() {
        char path[256];
        EXPECT_EQ(ctl.ControlSocket(path, sizeof path), 1);
        return path;
    }
    // Sends raw bytes over the control socket and returns the reply.
    std::string Raw(const std::string& bytes, bool closeWrite = true) {
        const std::string path = SocketPath();
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Copies at most sizeof sun_path minus one bytes. The zero-initialised addr keeps the last
        // byte as the terminator, so a longer path is cut short instead of running past the array.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        if (!bytes.empty()) {
            // MSG_NOSIGNAL makes a write to a peer that already closed return an error instead of
            // raising SIGPIPE, which would end the whole test process.
            EXPECT_GT(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), 0);
        }
        // Half-closing the write side is what ends a request that has no trailing newline.
        // SocketSurvivesGarbage relies on this for "finger 9" and for the empty request.
        if (closeWrite) shutdown(fd, SHUT_WR);
        std::string reply;
        char buf[512];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // Reading stops after five seconds of silence, at end of stream or on a read error, so
            // a server that never closes the connection bounds the wait instead of hanging the
            // test.
            if (poll(&p, 1, 5000) <= 0) break;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            reply.append(buf, static_cast<size_t>(n));
        }
        close(fd);
        return reply;
    }
    // Runs halvard-simctl against this process; returns its exit code and output.
    int Simctl(const std::string& args, std::string& output) {
        // The tool is pointed at this process by its pid, and stderr is folded into stdout so
        // usage and error text also land in output.
        const std::string command = std::string(HALVARD_SIMCTL_PATH) + " -p " + std::to_string(getpid()) + " " + args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        char buf[512];
        output.clear();
        while (const size_t n = std::fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
        const int status = pclose(pipe);
        // pclose yields the shell's wait status. A normal exit gives its exit code; a signal or a
        // pclose failure gives -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ControlTest, CommandsChangeWhatTheSensorDoes) {
    int32_t ok = 0;
    EXPECT_EQ(Reply("finger none", &ok), "ok\n");
    EXPECT_EQ(ok, 1);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    EXPECT_EQ(s.FormatSdkError(s.Capture(features, length, 30)), 0);
    Reply("finger 4");
    Reply("verdict 7 1");
    Reply("fail SensorOpen no-device 1");
    Reply("devices 3");
    Reply("enroll-type 22");
    // The injected SensorOpen failure has a trailing count of 1, so only the first open fails with
    // the injected reason and the second one succeeds.
    EXPECT_EQ(ReasonOf(s.SensorOpen()), 1167);
    EXPECT_EQ(s.SensorOpen(), 1);
    EXPECT_EQ(s.Capture(features, length), 0);
    // The queued verdicts 7 and 1 are used one per capture, in the order they were given.
    EXPECT_EQ(s.QueryInt(897), 7);
    EXPECT_EQ(s.Capture(features, length), 0);
    EXPECT_EQ(s.QueryInt(897), 1);
    EXPECT_EQ(s.QueryInt(11), 3);
    EXPECT_EQ(s.QueryInt(2), 22);
    // The 666 after the colon matches the first argument of the SetMode calls that then fail. The
    // trailing 0 keeps the failure in place across calls.
    Reply("fail 31:666 not-implemented 0");
    uint16_t version = 0;
    int32_t one = 1;
    EXPECT_EQ(ReasonOf(s.SetMode(666, &one, &version)), 120);
    EXPECT_EQ(ReasonOf(s.SetMode(666, &one, &version)), 120);  // until cleared
    Reply("fail clear");
    EXPECT_EQ(s.SetMode(666, &one, &version), 1);
    // Status echoes the current settings as "name value" text, so a substring search is enough to
    // check them.
    const std::string status = Reply("status");
    EXPECT_NE(status.find("finger 4"), std::string::npos);
    EXPECT_NE(status.find("devices 3"), std::string::npos);
}

TEST_F(ControlTest, MalformedCommandsGetAnErrorReply) {
    // Covers empty and blank lines, missing or non-numeric arguments, negative and oversized
    // numbers, unknown call names and words, extra words and an unknown command.
    const char* bad[] = {"", "   ", "finger", "finger -3", "finger x", "placement -1", "placement 99999999999",
                         "verdict", "verdict a", "fail", "fail Nonsense", "fail 0", "fail 3:5", "fail 31:x",
                         "fail 3 nonsense", "fail 3 1460 -1", "devices 99", "enroll-type 25", "led-query maybe",
                         "seed -1", "timeout x", "reset now", "frobnicate"};
    for (const char* line : bad) {
        int32_t ok = 1;
        const std::string reply = Reply(line, &ok);
        // ok starts at 1, so a call that never writes it cannot pass by accident.
        EXPECT_EQ(ok, 0) << line;
        EXPECT_EQ(reply.rfind("error:", 0), 0u) << line << " -> " << reply;
    }
    // A null line with no reply buffer is refused with 0.
    EXPECT_EQ(ctl.Command(nullptr, nullptr, 0), 0);
    EXPECT_EQ(Reply("help").rfind("ok", 0), 0u);
}

TEST_F(ControlTest, VerdictsOutsideZeroToSevenAreRefused) {
    // "verdict 0 3 9" mixes valid values with an invalid one, and 2147483647 is the largest int32;
    // both must be refused.
    const char* bad[] = {"verdict 8", "verdict 9", "verdict -1", "verdict 0 3 9", "verdict 2147483647"};
    for (const char* line : bad) {
        int32_t ok = 1;
        EXPECT_EQ(Reply(line, &ok).rfind("error:", 0), 0u) << line;
        EXPECT_EQ(ok, 0) << line;
    }
    // Nothing was queued, not even the valid verdicts before a bad one.
    EXPECT_NE(Reply("status").find("verdicts\n"), std::string::npos) << Reply("status");
    EXPECT_EQ(Reply("verdict 0 7"), "ok\n");
    EXPECT_NE(Reply("status").find("verdicts 0 7\n"), std::string::npos);
}

TEST_F(ControlTest, PushedVerdictOutsideZeroToSevenIsIgnored) {
    // Values outside 0 to 7 are dropped without any error, which the empty-queue status check
    // below confirms.
    for (const int32_t v : {8, 9, -1, 1000}) ctl.PushVerdict(v);
    EXPECT_NE(Reply("status").find("verdicts\n"), std::string::npos) << Reply("status");
    // Of these four pushes, 9 and -3 are dropped, so the captures see 7 and then 3, and the third
    // capture finds nothing queued.
    ctl.PushVerdict(9);
    ctl.PushVerdict(7);
    ctl.PushVerdict(-3);
    ctl.PushVerdict(3);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    ASSERT_EQ(s.Capture(features, length), 0);
    EXPECT_EQ(s.QueryInt(897), 7);
    ASSERT_EQ(s.Capture(features, length), 0);
    EXPECT_EQ(s.QueryInt(897), 3);
    ASSERT_EQ(s.Capture(features, length), 0);
    EXPECT_EQ(s.QueryInt(897), 0);  // queue empty: normal
}

TEST_F(ControlTest, SocketSurvivesGarbage) {
    EXPECT_EQ(Raw("status\n").rfind("ok", 0), 0u);
    EXPECT_EQ(Raw(std::string(5000, 'x')).rfind("error:", 0), 0u);
    // The length of 10 is passed explicitly so the string keeps the bytes after the embedded NUL.
    // The line must be refused as a whole rather than read as "fin".
    EXPECT_EQ(Raw(std::string("fin\0ger 3\n", 10)).rfind("error:", 0), 0u);
    EXPECT_EQ(Raw("").rfind("error:", 0), 0u);
    EXPECT_EQ(Raw("\xff\xfe\n").rfind("error:", 0), 0u);
    EXPECT_EQ(Raw("finger 9").rfind("ok", 0), 0u);  // no line end: the closed write side ends it
    // The in-process status shows that the last socket command took effect, so the earlier garbage
    // did not stop the listener.
    EXPECT_NE(Reply("status").find("finger 9"), std::string::npos);
}

TEST_F(ControlTest, SimctlRoundTrip) {
    SocketPath();
    std::string out;
    EXPECT_EQ(Simctl("finger none", out), 0) << out;
    EXPECT_EQ(out, "ok\n");
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    EXPECT_EQ(ReasonOf(s.Capture(features, length, 30)), 1460);
    EXPECT_EQ(Simctl("devices 0", out), 0);
    EXPECT_LT(s.DevicePresent(), 0);
    EXPECT_EQ(Simctl("status", out), 0);
    EXPECT_NE(out.find("devices 0"), std::string::npos);
    // The tool's exit codes are 0 for an accepted command, 1 for a refused one and 2 for a usage
    // error.
    EXPECT_EQ(Simctl("bogus command", out), 1);
    EXPECT_EQ(out.rfind("error:", 0), 0u);
    EXPECT_EQ(Simctl("", out), 2);  // usage
}

}  // namespace
}  // namespace halvard::sim::test
