// Off an X11 display the pointer injector moves nothing and says so once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/qt/x11_pointer_injector.h"

namespace {

// Three threads make 30 moves in total; the note must appear exactly once, so its first and last
// positions in the captured stderr must coincide.
TEST(X11PointerInjector, OffscreenItIsANoOpWithOneNote) {
    platform::qt::X11PointerInjector pointer;
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) pointer.MoveRelative(3, -2);
        });
    for (auto& t : threads) t.join();
    const std::string note = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(pointer.Available());
    EXPECT_NE(note.find("cannot move the mouse pointer"), std::string::npos) << note;
    EXPECT_EQ(note.find("cannot move the mouse pointer"), note.rfind("cannot move the mouse pointer")) << note;
}

}  // namespace
