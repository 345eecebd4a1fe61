// A stand-in for halvard-eval's libfprint worker that speaks its messages
// without libfprint, to drive the pool and the client through what a real
// device does rarely or only after minutes. HALVARD_FAKE_WORKER says how it
// behaves:
//   warm       every reply reports a warm device (still working)
//   hot        the second request of each process is refused for heat
//   die        the process ends in the middle of its second request
//   damaged    the second reply is not a valid message
// An identification answers one score per gallery print: the print's first
// byte, and no match. An enrollment gives each image a print of one byte, its
// first pixel.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "eval/worker_messages.h"

namespace {

using namespace halvard::eval;

MessageBody Answer(const WorkerRequest& request) {
    if (request.kind == WorkerRequestKind::Enroll) {
        LibfprintEnrollment enrollment;
        for (const OwnedImage& image : request.images) enrollment.images.push_back({true, {image.pixels.front()}});
        enrollment.failure = "the images ran out";
        return EncodeEnrollment(enrollment);
    }
    LibfprintDecision decision;
    decision.read = true;
    for (const PrintBytes& print : request.gallery) decision.scores.push_back(print.empty() ? 0 : print.front());
    return EncodeDecision(decision);
}

}  // namespace

int main() {
    const char* how = std::getenv("HALVARD_FAKE_WORKER");
    const std::string mode = how ? how : "";
    const int socket = STDIN_FILENO;
    if (!SendFrame(socket, EncodeHello({true, 5, ""}))) return 1;
    for (int request = 1;; ++request) {
        const auto body = ReceiveFrame(socket);
        if (!body) return 0;
        const auto parsed = DecodeRequest(*body);
        if (!parsed) return 1;
        const bool second = request == 2;
        if (second && mode == "die") return 3;
        if (second && mode == "damaged") {
            SendFrame(socket, MessageBody{1, 2, 3});
            continue;
        }
        if (second && mode == "hot") {
            SendFrame(socket, EncodeReply(true, DeviceHeat::Hot, "", EncodeDecision({false, false, -1, "too hot", {}})));
            continue;
        }
        const DeviceHeat heat = mode == "warm" ? DeviceHeat::Warm : DeviceHeat::Cold;
        if (!SendFrame(socket, EncodeReply(true, heat, "", Answer(*parsed)))) return 1;
    }
}
