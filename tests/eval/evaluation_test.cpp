// Whole evaluations on sets the tests draw: figures that follow the set's
// difficulty, and the program's answers to bad input.
#include "eval/evaluation.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "eval/eval_output.h"
#include "eval/figures_table.h"
#include "eval/image_features.h"
#include "eval/image_file.h"
#include "eval/libfprint_worker.h"
#include "finger_set.h"

namespace eval_test {
namespace {

using namespace halvard::eval;

EvaluationResult EvaluateFolder(const std::filesystem::path& dir, bool libfprint, double dpi = 500, bool allImpostors = true) {
    EvalOptions options;
    options.load = [dpi](const std::filesystem::path& path) { return ReadGreyImage(path, dpi); };
    options.libfprint = libfprint;
    options.allImpostors = allImpostors;
    return Evaluate(ScanSampleSet(dir), options);
}

TEST(EvaluationTest, AHarderSetGivesAHigherEer) {
    TempFolder easyDir("eval-easy"), hardDir("eval-hard");
    FingerSetSpec easy;
    easy.fingers = 12;
    easy.impressions = 6;
    easy.range = EasyImpressions();
    FingerSetSpec hard = easy;
    hard.range = HardImpressions();
    ASSERT_TRUE(WriteFingerSet(easyDir.Path(), easy));
    ASSERT_TRUE(WriteFingerSet(hardDir.Path(), hard));

    // FVC's pairs: 15 genuine per finger, the first impressions' impostor pairs.
    const auto e = EvaluateFolder(easyDir.Path(), false, 500, false);
    const auto h = EvaluateFolder(hardDir.Path(), false, 500, false);
    const PairFigures& ep = e.halvard.pairs;
    const PairFigures& hp = h.halvard.pairs;
    ASSERT_TRUE(ep.rates && hp.rates && ep.fvcRates);
    EXPECT_EQ(ep.operatingPoint.genuine, 12 * 15);
    EXPECT_EQ(ep.operatingPoint.impostor, 12 * 11 / 2);
    EXPECT_EQ(ep.fvcRates->eer, ep.rates->eer);
    EXPECT_EQ(e.usableImages, 72);
    const auto meanGenuine = [](const PairFigures& pairs) {
        double sum = 0;
        int count = 0;
        for (const Comparison& c : pairs.comparisons)
            if (c.genuine) sum += c.score, ++count;
        return count ? sum / count : 0.0;
    };
    std::printf("EER easy %.2f %%, hard %.2f %%; mean genuine score easy %.1f, hard %.1f\n", ep.rates->eer * 100, hp.rates->eer * 100,
                meanGenuine(ep), meanGenuine(hp));
    // The matcher separates even the hard set's drawn fingers (EER 0 on
    // both, every genuine pair accepted): the hard set shows itself in its
    // genuine pairs scoring lower, with fewer minutiae shared.
    EXPECT_GE(hp.rates->eer, ep.rates->eer);
    EXPECT_GE(hp.operatingPoint.Fnmr(), ep.operatingPoint.Fnmr());
    EXPECT_LT(meanGenuine(hp), meanGenuine(ep) * 0.9);
    EXPECT_LE(ep.rates->eer, 0.05);

    // The pages' way: every finger enrolled from three impressions, the
    // other three identified; the easy set is recognised almost always.
    const PageFigures& page = e.halvard.page;
    EXPECT_EQ(page.fingers, 12);
    EXPECT_EQ(page.attempts, 12 * 3);
    EXPECT_GE(page.rank1, page.attempts * 9 / 10);
    EXPECT_EQ(page.pageFound + page.pageWrong + page.pageFailed, page.attempts);
    EXPECT_GE(page.rank1, h.halvard.page.rank1);
    EXPECT_GT(e.halvard.microsPerComparison, 0);
    EXPECT_FALSE(e.libfprint.ran);
}

// libfprint's matcher on the same pairs, and what its own enrollment (five
// impressions, one per stage) and a print of the first three impressions
// answer: both follow exactly from the scores of single impressions, since
// libfprint compares a probe with each stored copy in turn and stops at the
// first that reaches its threshold.
TEST(EvaluationTest, LibfprintsMatcherIsMeasuredOnTheSamePairs) {
    TempFolder dir("eval-libfprint");
    FingerSetSpec spec;
    spec.fingers = 4;
    spec.impressions = 7;
    spec.range = EasyImpressions();
    ASSERT_TRUE(WriteFingerSet(dir.Path(), spec));
    const auto r = EvaluateFolder(dir.Path(), true);
    const LibfprintFigures& l = r.libfprint;
    ASSERT_TRUE(l.ran) << l.failure;
    ASSERT_TRUE(l.failure.empty()) << l.failure;
    ASSERT_TRUE(l.scoresKnown);
    ASSERT_EQ(l.stages, 5);
    EXPECT_EQ(l.workers, std::min(DefaultThreads(), 8));
    ASSERT_TRUE(l.pairs.measured && l.pairs.rates);
    ASSERT_EQ(l.pairs.comparisons.size(), r.pairs.size());
    EXPECT_EQ(l.pairs.operatingPoint.genuine, 4 * 21);
    EXPECT_EQ(l.pairs.operatingPoint.impostor, 6 * 49);
    EXPECT_EQ(l.pairs.failuresToEnrol, 0);
    std::map<std::pair<int, int>, double> score;  // (probe image, reference image)
    for (size_t i = 0; i < r.pairs.size(); ++i) {
        const Comparison& c = l.pairs.comparisons[i];
        const Comparison& h = r.halvard.pairs.comparisons[i];
        EXPECT_EQ(c.probe, r.pairs[i].probe);
        EXPECT_EQ(h.probe, c.probe);
        EXPECT_EQ(h.reference, c.reference);
        EXPECT_EQ(c.accepted, c.score >= kBozorthThreshold);
        // The later impression is the probe.
        EXPECT_GE(r.images[static_cast<size_t>(c.probe)].impression, r.images[static_cast<size_t>(c.reference)].impression);
        score[{c.probe, c.reference}] = c.score;
    }
    EXPECT_LE(l.pairs.operatingPoint.genuineRejected, 4 * 21 / 10);
    EXPECT_EQ(l.pairs.operatingPoint.impostorAccepted, 0);

    // Its own enrollment: each finger's sixth impression against its own
    // finger and the three others, each finger's score the best of its
    // copies up to the first that reaches the threshold.
    EXPECT_EQ(l.own.enrolled, 4);
    EXPECT_EQ(l.own.operatingPoint.genuine, 4);
    EXPECT_EQ(l.own.operatingPoint.impostor, 4 * 3);
    const auto imageOf = [&](int finger, int impression) {
        for (size_t i = 0; i < r.images.size(); ++i)
            if (r.images[i].finger == finger && r.images[i].impression == impression) return static_cast<int>(i);
        return -1;
    };
    for (const Comparison& c : l.own.comparisons) {
        double expected = 0;
        for (int copy = 1; copy <= 5; ++copy) {
            expected = std::max(expected, score.at({c.probe, imageOf(c.reference, copy)}));
            if (expected >= kBozorthThreshold) break;
        }
        EXPECT_EQ(c.score, expected) << c.probe << " " << c.reference;
        EXPECT_EQ(c.accepted, expected >= kBozorthThreshold);
    }

    // The pages' way: a print of the first three impressions, probes 4 to 7.
    const PageFigures& page = l.page;
    ASSERT_TRUE(page.measured);
    EXPECT_EQ(page.enrolled, 4);
    EXPECT_EQ(page.attempts, 4 * 4);
    EXPECT_EQ(page.comparisons.size(), 4u * 4 * 4);
    EXPECT_EQ(page.pageFound + page.pageWrong + page.pageFailed, page.attempts);
    EXPECT_GE(page.pageFound, 14);
    EXPECT_EQ(page.pageWrong, 0);

    // The summary holds the figures table a window shows, both matchers' figures in it.
    const std::string table = FiguresTableText(MakeFiguresTable(r));
    EXPECT_NE(SummaryText(r, dir.Path()).find(table), std::string::npos);
    const size_t eer = table.find("\n  EER ");
    ASSERT_NE(eer, std::string::npos) << table;
    const std::string line = table.substr(eer + 1, table.find('\n', eer + 1) - eer - 1);
    const size_t halvard = line.find(Percent(r.halvard.pairs.rates->eer));
    ASSERT_NE(halvard, std::string::npos) << line;
    EXPECT_NE(line.find(Percent(l.pairs.rates->eer), halvard + 6), std::string::npos) << line;
}

// How much longer a comparison takes in this build: ThreadSanitizer slows the
// matcher about tenfold, and a stop waits for the comparisons under way.
#if defined(__SANITIZE_THREAD__)
constexpr double kSlowdown = 4;
#else
constexpr double kSlowdown = 1;
#endif

// A stop request ends the run within half a second, libfprint's workers
// included, wherever it comes.
TEST(EvaluationTest, AStopEndsTheRunAtOnce) {
    TempFolder dir("eval-stop");
    FingerSetSpec spec;
    spec.fingers = 5;
    spec.impressions = 6;
    spec.range = EasyImpressions();
    ASSERT_TRUE(WriteFingerSet(dir.Path(), spec));
    const SampleSet set = ScanSampleSet(dir.Path());
    // While images load, while libfprint reads its prints, while it compares.
    for (const double share : {0.05, 0.4, 0.75}) {
        std::stop_source stop;
        std::atomic<bool> requested{false};
        std::chrono::steady_clock::time_point at;
        EvalOptions options;
        options.load = [](const std::filesystem::path& path) { return ReadGreyImage(path, 500); };
        options.stop = stop.get_token();
        options.progress = [&](int done, int total) {
            if (!requested && done >= share * total) {
                requested = true;
                at = std::chrono::steady_clock::now();
                stop.request_stop();
            }
        };
        const auto r = Evaluate(set, options);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count();
        ASSERT_TRUE(requested) << share;
        std::printf("stopped at %.0f %% of the run in %.3f s\n", share * 100, seconds);
        EXPECT_TRUE(r.cancelled) << share;
        EXPECT_FALSE(r.Evaluated()) << share;
        EXPECT_LT(seconds, 0.5 * kSlowdown) << share;
    }
    // Every worker process was waited for.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

// Without its worker program libfprint's matcher is not measured, and the
// reason says what is missing; Halvard's figures stand.
TEST(EvaluationTest, AMissingWorkerIsNamed) {
    TempFolder dir("eval-no-worker");
    FingerSetSpec spec;
    spec.fingers = 2;
    spec.impressions = 3;
    spec.range = EasyImpressions();
    ASSERT_TRUE(WriteFingerSet(dir.Path(), spec));
    EvalOptions options;
    options.load = [](const std::filesystem::path& path) { return ReadGreyImage(path, 500); };
    options.libfprintWorker = dir.Path() / "no-such-program";
    const auto r = Evaluate(ScanSampleSet(dir.Path()), options);
    EXPECT_TRUE(r.Evaluated());
    EXPECT_FALSE(r.libfprint.ran);
    EXPECT_NE(r.libfprint.failure.find("no-such-program"), std::string::npos) << r.libfprint.failure;
    EXPECT_EQ(FindLibfprintWorker(dir.Path()), std::filesystem::path{});
    EXPECT_EQ(MakeFiguresTable(r).rows.at(1).libfprint, "-");
}

// The frame fits the set's images: a wide image keeps the minutiae the
// module's own frame would cut away.
TEST(EvaluationTest, NoImageIsCutByTheFrame) {
    using halvard::fingerprint::ImageSize;
    const ImageSize moduleFrame = EvaluationFrame({1, 1});  // the libfprint module's own
    EXPECT_EQ(EvaluationFrame({300, 400}), EvaluationFrame({1, 1}));
    const ImageSize wideFrame = EvaluationFrame({640, 480});
    EXPECT_EQ(wideFrame.width, std::max(640, moduleFrame.width));
    EXPECT_EQ(wideFrame.height, std::max(480, moduleFrame.height));
    const auto finger = FingerPicture(3, 1);
    std::vector<uint8_t> wide(640 * 480, 255);
    for (int y = 0; y < finger.size.height; ++y)
        for (int x = 0; x < finger.size.width; ++x)
            wide[static_cast<size_t>((y + 60) * 640 + x + 384)] = finger.pixels[static_cast<size_t>(y * finger.size.width + x)];
    const halvard::fprint::GreyImage image{wide, {640, 480}};
    const auto minutiae = DetectMinutiae(image, nullptr);
    ASSERT_TRUE(minutiae && minutiae->positions.size() > 20);
    const size_t whole = ModuleFeatures(image, *minutiae, {4000, 4000}).minutiae.size();
    EXPECT_EQ(ModuleFeatures(image, *minutiae, EvaluationFrame(image.size)).minutiae.size(), whole);
    // The finger lies right of column 384: a frame as narrow as the module's
    // first (384 pixels) cuts it at column 512.
    const size_t narrow = ModuleFeatures(image, *minutiae, {384, 512}).minutiae.size();
    std::printf("minutiae kept: %zu in the evaluation's frame, %zu in a frame 384 pixels wide\n", whole, narrow);
    EXPECT_LT(narrow, whole * 3 / 4);
}

TEST(EvaluationTest, ResolutionIsBroughtTo500Dpi) {
    TempFolder dir("eval-dpi");
    FingerSetSpec spec;
    spec.fingers = 2;
    spec.impressions = 2;
    spec.range = EasyImpressions();
    spec.extension = "pgm";
    ASSERT_TRUE(WriteFingerSet(dir.Path(), spec));
    const auto r = EvaluateFolder(dir.Path(), false, 1000);
    EXPECT_EQ(r.usableImages, 4);
    EXPECT_EQ(r.size, (halvard::fingerprint::ImageSize{150, 200}));
}

// --- the program ---

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ProgramRun RunEval(const std::string& args, const std::filesystem::path& work) {
    const auto out = work / "stdout.txt", err = work / "stderr.txt";
    const std::string command = "cd '" + work.string() + "' && '" HALVARD_EVAL_PROGRAM "' " + args + " >'" + out.string() + "' 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
}

TEST(EvaluationProgramTest, BadFilesAreNamedAndTheRestIsEvaluated) {
    TempFolder work("eval-bad");
    const auto set = work.Path() / "set";
    FingerSetSpec spec;
    spec.fingers = 3;
    spec.impressions = 6;
    spec.range = EasyImpressions();
    spec.extension = "tif";
    ASSERT_TRUE(WriteFingerSet(set, spec));
    ASSERT_TRUE(std::filesystem::exists(set / "1_1.tif"));
    QImage colour(300, 400, QImage::Format_RGB32);
    colour.fill(QColor(200, 40, 40));
    ASSERT_TRUE(colour.save(QString::fromStdString((set / "9_1.png").string())));
    std::ofstream(set / "9_2.png") << "not a picture";
    ASSERT_TRUE(WriteGreyImage(set / "9_3.png", FingerImpression(9, 3, [] {
                                   FingerSetSpec small;
                                   small.range = EasyImpressions();
                                   small.range.canvas = {280, 380};
                                   return small;
                               }())));
    std::ofstream(set / "scan.png") << "x";

    const ProgramRun run = RunEval("--csv scores.csv --html report.html set", work.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("9_1.png: not a greyscale image"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("9_2.png: cannot be read"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("9_3.png: 280 x 380 pixels, but the set's images are 300 x 400"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("scan.png: the name is not <finger>_<impression>"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Images: 18 usable of 21, 4 fingers"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("libfprint's matcher"), std::string::npos) << run.out;

    // Every comparison is a line of the CSV: 45 genuine and 3 x 36 impostor
    // pairs for each matcher, 3 x 3 x 3 identifications for each, and
    // libfprint's own enrollment's 3 + 3 x 2 attempts.
    const std::string csv = ReadAll(work.Path() / "scores.csv");
    size_t lines = 0;
    for (char c : csv) lines += c == '\n';
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "matcher,protocol,probe,reference,genuine,score,accepted");
    EXPECT_EQ(lines, 1u + 2 * 153 + 2 * 27 + 9) << csv.substr(0, 400);
    EXPECT_NE(csv.find("\nlibfprint,fvc,"), std::string::npos);
    EXPECT_NE(csv.find("\nhalvard,impostor,"), std::string::npos);
    // The summary holds the figures table.
    EXPECT_NE(run.out.find("FNMR at FMR 0.01 %"), std::string::npos) << run.out;
    const std::string html = ReadAll(work.Path() / "report.html");
    EXPECT_NE(html.find("DET curve"), std::string::npos);
    EXPECT_NE(html.find("9_2.png"), std::string::npos);
    EXPECT_NE(html.find("data:image/png;base64,"), std::string::npos);
}

TEST(EvaluationProgramTest, ExitStatusSaysWhetherAnythingWasEvaluated) {
    TempFolder work("eval-status");
    const auto single = work.Path() / "single";
    FingerSetSpec spec;
    spec.fingers = 3;
    spec.impressions = 1;
    spec.range = EasyImpressions();
    spec.extension = "bmp";
    ASSERT_TRUE(WriteFingerSet(single, spec));
    std::filesystem::create_directories(work.Path() / "empty");

    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    for (const Case& c : {Case{"--no-libfprint single", 1, "nothing to evaluate"}, Case{"--no-libfprint empty", 1, "nothing to evaluate"},
                          Case{"missing", 1, "missing: not a folder"}, Case{"--dpi x single", 2, "usage: halvard-eval"},
                          Case{"", 2, "no folder"}}) {
        const ProgramRun run = RunEval(c.args, work.Path());
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(work.Path() / "halvard-eval.csv"));

    const ProgramRun help = RunEval("--help", work.Path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--dpi N"), std::string::npos);

    // A report that cannot be written is a failure of the run, the summary stands.
    FingerSetSpec pairs = spec;
    pairs.impressions = 2;
    ASSERT_TRUE(WriteFingerSet(work.Path() / "pairs", pairs));
    const ProgramRun unwritable = RunEval("--no-libfprint --csv /nonexistent/dir/s.csv pairs", work.Path());
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("/nonexistent/dir/s.csv was not written"), std::string::npos) << unwritable.err;
    EXPECT_NE(unwritable.out.find("FVC's pairs"), std::string::npos);
}

}  // namespace
}  // namespace eval_test
