// Every image's own print, from libfprint's enrollments through its virtual
// image device (libfprint_measurement.h).
#include <algorithm>

#include "eval/libfprint_measurement.h"

namespace halvard::eval {
namespace {

struct EnrollJob {
    int finger = -1;          // libfprint's own enrollment of this finger; -1 for images enrolled only for their prints
    std::vector<int> images;  // one per stage (fewer at the end of the set)
};

std::vector<fprint::GreyImage> Images(const EvaluationResult& result, const std::vector<int>& indices) {
    std::vector<fprint::GreyImage> out;
    for (int i : indices) {
        const ImageRecord& image = result.images[static_cast<size_t>(i)];
        out.push_back({image.pixels, image.size});
    }
    return out;
}

// libfprint's own enrollment: the first impressions, one per stage (all but
// the last impression, repeated in order, when a finger has fewer than
// stages + 1), for the first protocol.fingers fingers with two or more.
std::vector<EnrollJob> OwnEnrollments(const std::vector<std::vector<int>>& byFinger, int stages, const LibfprintProtocol& protocol) {
    std::vector<EnrollJob> jobs;
    const size_t fingers = protocol.fingers < 0 ? byFinger.size() : std::min(byFinger.size(), static_cast<size_t>(protocol.fingers));
    for (size_t f = 0; f < fingers; ++f) {
        const auto& impressions = byFinger[f];
        if (impressions.size() < 2) continue;
        const size_t used = std::min(static_cast<size_t>(stages), impressions.size() - 1);
        EnrollJob job{static_cast<int>(f), {}};
        for (size_t s = 0; s < static_cast<size_t>(stages); ++s) job.images.push_back(impressions[s % used]);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// Enrollments of `size` images at a time, for their prints alone.
void AddBatches(std::vector<EnrollJob>& jobs, const std::vector<int>& images, size_t size) {
    for (size_t i = 0; i < images.size(); i += size)
        jobs.push_back({-1, std::vector<int>(images.begin() + static_cast<long>(i), images.begin() + static_cast<long>(std::min(images.size(), i + size)))});
}

}  // namespace

LibfprintPrints ReadPrints(const EvaluationResult& result, WorkerPool& pool, const LibfprintProtocol& protocol, ProgressShare& progress) {
    LibfprintPrints out;
    const size_t n = result.images.size();
    out.single.resize(n);
    out.why.resize(n);
    std::vector<char> settled(n, 0);  // read (with or without a print) or given up
    const auto byFinger = LoadedByFinger(result);
    const auto stages = static_cast<size_t>(pool.EnrollStages());

    std::vector<EnrollJob> jobs = OwnEnrollments(byFinger, static_cast<int>(stages), protocol);
    std::vector<char> fed(n, 0);
    for (const EnrollJob& job : jobs)
        for (int i : job.images) fed[static_cast<size_t>(i)] = 1;
    std::vector<int> rest;
    for (const auto& impressions : byFinger)
        for (int i : impressions)
            if (!fed[static_cast<size_t>(i)]) rest.push_back(i);
    AddBatches(jobs, rest, stages);

    // Two rounds: an enrollment that libfprint ended part-way (an error rather
    // than a retry) leaves its later images unread; they are enrolled again
    // one at a time, so the image that ended it cannot take others along.
    for (int round = 0; round < 2 && !jobs.empty(); ++round) {
        std::vector<LibfprintEnrollment> enrollments(jobs.size());
        pool.ForEach(jobs.size(), [&](size_t j, LibfprintWorker& worker) {
            enrollments[j] = worker.Enroll(Images(result, jobs[j].images));
            progress.Tick(static_cast<int>(jobs[j].images.size()));
        });
        std::vector<int> unread;
        for (size_t j = 0; j < jobs.size(); ++j) {
            const EnrollJob& job = jobs[j];
            const LibfprintEnrollment& enrollment = enrollments[j];
            for (size_t k = 0; k < job.images.size(); ++k) {
                const auto image = static_cast<size_t>(job.images[k]);
                const ImageRead read = k < enrollment.images.size() ? enrollment.images[k] : ImageRead{};
                if (settled[image]) continue;
                if (!read.read) {
                    if (round == 0) {
                        unread.push_back(job.images[k]);
                    } else {
                        out.why[image] = "libfprint did not read it: " + enrollment.failure;
                        settled[image] = 1;
                    }
                    continue;
                }
                settled[image] = 1;
                out.single[image] = read.print;
                if (read.print.empty()) out.why[image] = "libfprint refused it (no usable minutiae)";
            }
            if (job.finger < 0) continue;
            ++out.ownFingers;
            const auto& impressions = byFinger[static_cast<size_t>(job.finger)];
            const size_t used = std::min(stages, impressions.size() - 1);
            if (!enrollment.print.empty())
                out.enrolled.push_back({job.finger, enrollment.print, std::vector<int>(impressions.begin() + static_cast<long>(used), impressions.end())});
            else
                out.ownRefusals.push_back(result.fingerNames[static_cast<size_t>(job.finger)] + ": " + enrollment.failure);
        }
        std::erase_if(unread, [&](int i) { return settled[static_cast<size_t>(i)] != 0; });
        std::sort(unread.begin(), unread.end());
        unread.erase(std::unique(unread.begin(), unread.end()), unread.end());
        jobs.clear();
        AddBatches(jobs, unread, 1);
    }
    progress.Finish();
    return out;
}

}  // namespace halvard::eval
