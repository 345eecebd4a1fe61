// halvard-eval-libfprint: libfprint's matcher in a process of its own, for
// halvard-eval and the window's evaluation. It talks over the socket it gets
// as standard input (worker_messages.h): a greeting, then one reply per
// request, until the other side closes the socket.
//
// libfprint drives GLib's default main context and finds its virtual image
// device through the environment, so a process holds one device; several
// workers measure side by side, and a process that loaded the libfprint
// sensor module (which owns that context) can still measure.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "eval/libfprint_matcher.h"
#include "eval/worker_messages.h"

namespace {

using namespace halvard::eval;

std::vector<GreyImage> Views(const std::vector<OwnedImage>& images) {
    std::vector<GreyImage> out;
    for (const OwnedImage& image : images) out.push_back({image.pixels, image.size});
    return out;
}

MessageBody Answer(LibfprintMatcher& matcher, const WorkerRequest& request) {
    const auto images = Views(request.images);
    if (request.kind == WorkerRequestKind::Enroll) return EncodeEnrollment(matcher.Enroll(images));
    return EncodeDecision(matcher.Identify(request.gallery, images.front()));
}

}  // namespace

int main(int argc, char**) {
    if (argc != 1 || ::isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "halvard-eval-libfprint: halvard-eval starts this program itself; it takes no arguments\n");
        return 2;
    }
    // The socket moves off the standard streams, and standard output goes to
    // standard error: nothing a library prints can reach the messages.
    const int socket = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (socket < 0 || devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
    ::close(devNull);

    LibfprintMatcher matcher;
    WorkerHello hello{matcher.Ready(), matcher.EnrollStages(), matcher.Failure()};
    if (!SendFrame(socket, EncodeHello(hello))) return 1;
    while (const auto body = ReceiveFrame(socket)) {
        const auto request = DecodeRequest(*body);
        // A message that does not parse means the two sides disagree: stop.
        if (!request) return 1;
        const MessageBody answer = Answer(matcher, *request);
        if (!SendFrame(socket, EncodeReply(matcher.Ready(), matcher.Heat(), matcher.Failure(), answer))) return 1;
    }
    return 0;
}
