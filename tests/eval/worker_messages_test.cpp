// What halvard-eval and its libfprint worker say to each other: every message
// reads back as written, and a damaged or cut message is refused whole.
#include "eval/worker_messages.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace halvard::eval {
namespace {

TEST(WorkerMessagesTest, RequestsAndRepliesReadBackAsWritten) {
    const std::vector<uint8_t> pixels{1, 2, 3, 4, 5, 6};
    const fprint::GreyImage image{pixels, {3, 2}};
    const std::vector<PrintBytes> gallery{{'F', 'P', '3', 9}, {}};

    const auto identify = DecodeRequest(EncodeIdentifyRequest(gallery, image));
    ASSERT_TRUE(identify);
    EXPECT_EQ(identify->kind, WorkerRequestKind::Identify);
    EXPECT_EQ(identify->gallery, gallery);
    ASSERT_EQ(identify->images.size(), 1u);
    EXPECT_EQ(identify->images[0].pixels, pixels);
    EXPECT_EQ(identify->images[0].size, image.size);

    const std::vector<fprint::GreyImage> images{image, image};
    const auto enroll = DecodeRequest(EncodeEnrollRequest(images));
    ASSERT_TRUE(enroll);
    EXPECT_EQ(enroll->kind, WorkerRequestKind::Enroll);
    EXPECT_EQ(enroll->images.size(), 2u);

    LibfprintEnrollment enrollment;
    enrollment.print = {7, 8};
    enrollment.images = {{true, {1}}, {true, {}}, {false, {}}};
    enrollment.refusedImages = 1;
    enrollment.failure = "ran out";
    const auto e = DecodeEnrollment(EncodeEnrollment(enrollment));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->print, enrollment.print);
    ASSERT_EQ(e->images.size(), 3u);
    EXPECT_TRUE(e->images[1].read && e->images[1].print.empty());
    EXPECT_FALSE(e->images[2].read);
    EXPECT_EQ(e->refusedImages, 1);
    EXPECT_EQ(e->failure, "ran out");

    const LibfprintDecision decision{true, false, 2, "", {12, -3, 41}};
    const auto d = DecodeDecision(EncodeDecision(decision));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->matchIndex, 2);
    EXPECT_EQ(d->scores, decision.scores);

    const auto reply = DecodeReply(EncodeReply(false, DeviceHeat::Warm, "gave up", {5}));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->deviceReady);
    EXPECT_EQ(reply->heat, DeviceHeat::Warm);
    EXPECT_EQ(reply->failure, "gave up");
    EXPECT_EQ(reply->payload, MessageBody{5});
}

TEST(WorkerMessagesTest, DamagedMessagesAreRefused) {
    const std::vector<uint8_t> pixels(12, 200);
    const MessageBody request = EncodeIdentifyRequest(std::vector<PrintBytes>{{1, 2, 3}}, {pixels, {4, 3}});
    // Every cut of a message, and one byte too many, is refused.
    for (size_t n = 0; n < request.size(); ++n) EXPECT_FALSE(DecodeRequest(std::span(request).first(n))) << n;
    MessageBody longer = request;
    longer.push_back(0);
    EXPECT_FALSE(DecodeRequest(longer));
    // An image whose pixels do not fill its size, an unknown request, a huge count.
    EXPECT_FALSE(DecodeRequest(EncodeEnrollRequest(std::vector<fprint::GreyImage>{{pixels, {5, 3}}})));
    EXPECT_FALSE(DecodeRequest(MessageBody{9}));
    MessageWriter huge;
    huge.U8(static_cast<uint8_t>(WorkerRequestKind::Enroll));
    huge.I32(1 << 30);
    EXPECT_FALSE(DecodeRequest(huge.Body()));
    EXPECT_FALSE(DecodeDecision(EncodeDecision({true, true, -7, "", {}})));
}

TEST(WorkerMessagesTest, FramesCrossASocketAndAnOversizedOneIsRefused) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const MessageBody body{1, 2, 3, 4, 5};
    ASSERT_TRUE(SendFrame(ends[0], body));
    ASSERT_TRUE(SendFrame(ends[0], {}));
    EXPECT_EQ(ReceiveFrame(ends[1]), body);
    EXPECT_EQ(ReceiveFrame(ends[1]), MessageBody{});
    const uint8_t tooLong[4] = {0xff, 0xff, 0xff, 0x7f};
    ASSERT_EQ(::send(ends[0], tooLong, 4, 0), 4);
    EXPECT_FALSE(ReceiveFrame(ends[1]));
    ::close(ends[0]);
    EXPECT_FALSE(ReceiveFrame(ends[1]));  // the end of the stream
    // Sending to a closed peer fails instead of ending the process.
    EXPECT_FALSE(SendFrame(ends[1], body) && SendFrame(ends[1], body));
    ::close(ends[1]);
}

}  // namespace
}  // namespace halvard::eval
