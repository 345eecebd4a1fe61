// The pool of libfprint workers and the client of one, driven through a
// stand-in worker (fake_worker_main.cpp): a worker whose device got too hot
// is replaced and the job it refused done again, and a worker that dies or garbles its reply
// is a clear failure, never a wrong answer.
#include "eval/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace halvard::eval {
namespace {

class FakeWorker {
public:
    explicit FakeWorker(const char* mode) { ::setenv("HALVARD_FAKE_WORKER", mode, 1); }
    ~FakeWorker() { ::unsetenv("HALVARD_FAKE_WORKER"); }
    static std::filesystem::path Program() { return HALVARD_FAKE_WORKER_PROGRAM; }
};

const std::vector<uint8_t> kPixel{200};
const fprint::GreyImage kProbe{kPixel, {1, 1}};

// Each job's gallery is one print whose first byte is the job: the fake
// worker scores it so.
std::vector<int> RunJobs(WorkerPool& pool, size_t jobs, bool* finished) {
    std::vector<int> scores(jobs, -1);
    *finished = pool.ForEach(jobs, [&](size_t job, LibfprintWorker& worker) {
        const std::vector<PrintBytes> gallery{{static_cast<uint8_t>(job)}};
        const auto decision = worker.Identify(gallery, kProbe);
        scores[job] = decision.read && decision.scores.size() == 1 ? decision.scores[0] : -2;
    });
    return scores;
}

TEST(WorkerPoolTest, HotWorkersAreReplacedAndTheirRefusedJobsDoneAgain) {
    for (const char* mode : {"warm", "hot"}) {
        const FakeWorker fake(mode);
        WorkerPool pool(FakeWorker::Program(), 2, {});
        ASSERT_TRUE(pool.Start()) << pool.Failure();
        EXPECT_EQ(pool.EnrollStages(), 5);
        bool finished = false;
        const auto scores = RunJobs(pool, 10, &finished);
        EXPECT_TRUE(finished) << mode << ": " << pool.Failure();
        for (size_t job = 0; job < scores.size(); ++job) EXPECT_EQ(scores[job], static_cast<int>(job)) << mode;
        EXPECT_TRUE(pool.Failure().empty()) << mode;
        if (std::string(mode) == "warm") EXPECT_EQ(pool.Renewals(), 0);  // a warm device still works
        else EXPECT_GE(pool.Renewals(), 2);                              // each process refuses its second job
    }
}

TEST(WorkerPoolTest, AWorkerThatDiesOrGarblesIsAFailure) {
    for (const auto& [mode, says] : {std::pair{"die", "ended unexpectedly"}, std::pair{"damaged", "damaged reply"}}) {
        const FakeWorker fake(mode);
        LibfprintWorker worker(FakeWorker::Program());
        ASSERT_TRUE(worker.Start()) << worker.Failure();
        EXPECT_TRUE(worker.Identify(std::vector<PrintBytes>{{7}}, kProbe).read);
        const auto second = worker.Identify(std::vector<PrintBytes>{{7}}, kProbe);
        EXPECT_FALSE(second.read) << mode;
        EXPECT_NE(second.failure.find(says), std::string::npos) << mode << ": " << second.failure;
        EXPECT_FALSE(worker.Ready());
        EXPECT_FALSE(worker.Enroll(std::vector<fprint::GreyImage>{kProbe}).images.front().read);

        WorkerPool pool(FakeWorker::Program(), 1, {});
        ASSERT_TRUE(pool.Start());
        bool finished = true;
        RunJobs(pool, 5, &finished);
        EXPECT_FALSE(finished) << mode;
        EXPECT_NE(pool.Failure().find(says), std::string::npos) << mode << ": " << pool.Failure();
    }
}

TEST(WorkerPoolTest, AMissingProgramAndAStopAreSaid) {
    WorkerPool missing("/nonexistent/halvard-eval-libfprint", 2, {});
    EXPECT_FALSE(missing.Start());
    EXPECT_NE(missing.Failure().find("/nonexistent/halvard-eval-libfprint"), std::string::npos) << missing.Failure();

    const FakeWorker fake("warm");
    std::stop_source stop;
    WorkerPool pool(FakeWorker::Program(), 2, stop.get_token());
    ASSERT_TRUE(pool.Start());
    bool finished = true;
    std::atomic<int> done{0};
    finished = pool.ForEach(1000, [&](size_t, LibfprintWorker& worker) {
        worker.Identify(std::vector<PrintBytes>{{1}}, kProbe);
        if (++done == 3) stop.request_stop();
    });
    EXPECT_FALSE(finished);
    EXPECT_LT(done.load(), 10);
    EXPECT_EQ(pool.Failure(), "stopped");
}

}  // namespace
}  // namespace halvard::eval
