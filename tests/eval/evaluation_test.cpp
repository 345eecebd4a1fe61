// Whole evaluations on sets the tests draw: figures that follow the set's
// difficulty, and the program's answers to bad input.
#include "eval/evaluation.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "eval/image_file.h"
#include "finger_set.h"

namespace eval_test {
namespace {

using namespace halvard::eval;

EvaluationResult EvaluateFolder(const std::filesystem::path& dir, bool libfprint, double dpi = 500) {
    EvalOptions options;
    options.load = [dpi](const std::filesystem::path& path) { return ReadGreyImage(path, dpi); };
    options.libfprint = libfprint;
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

    const auto e = EvaluateFolder(easyDir.Path(), false);
    const auto h = EvaluateFolder(hardDir.Path(), false);
    ASSERT_TRUE(e.halvard.rates && h.halvard.rates);
    // FVC pairs: 15 genuine per finger, one impostor per two fingers.
    EXPECT_EQ(e.halvard.operatingPoint.genuine, 12 * 15);
    EXPECT_EQ(e.halvard.operatingPoint.impostor, 12 * 11 / 2);
    EXPECT_EQ(e.usableImages, 72);
    std::printf("EER easy %.2f %%, hard %.2f %%; FNMR at the pages' threshold easy %.2f %%, hard %.2f %%\n", e.halvard.rates->eer * 100,
                h.halvard.rates->eer * 100, e.halvard.operatingPoint.Fnmr() * 100, h.halvard.operatingPoint.Fnmr() * 100);
    EXPECT_GT(h.halvard.rates->eer, e.halvard.rates->eer);
    EXPECT_GT(h.halvard.operatingPoint.Fnmr(), e.halvard.operatingPoint.Fnmr());
    EXPECT_LE(e.halvard.rates->eer, 0.05);
    EXPECT_EQ(e.halvard.operatingPoint.impostorAccepted, 0);

    // The pages' way: every finger enrolled from three impressions, the
    // other three identified; the easy set is recognised almost always.
    EXPECT_EQ(e.page.fingers, 12);
    EXPECT_EQ(e.page.attempts, e.page.enrolled * 3 + (12 - e.page.enrolled) * 3);
    EXPECT_GE(e.page.rank1, e.page.attempts * 9 / 10);
    EXPECT_EQ(e.page.pageFound + e.page.pageWrong + e.page.pageFailed, e.page.attempts);
    EXPECT_GE(e.page.rank1, h.page.rank1);
    EXPECT_GT(e.halvard.microsPerComparison, 0);
}

TEST(EvaluationTest, LibfprintsMatcherIsMeasuredBesideOnTheSameImages) {
    TempFolder dir("eval-libfprint");
    FingerSetSpec spec;
    spec.fingers = 4;
    spec.impressions = 6;
    spec.range = EasyImpressions();
    ASSERT_TRUE(WriteFingerSet(dir.Path(), spec));
    const auto r = EvaluateFolder(dir.Path(), true);
    const LibfprintFigures& l = r.libfprint;
    ASSERT_TRUE(l.ran) << l.failure;
    EXPECT_EQ(l.fingers, 4);
    EXPECT_EQ(l.enrolled, 4);
    // Each finger's sixth impression against its own finger and the three others.
    EXPECT_EQ(l.operatingPoint.genuine, 4);
    EXPECT_EQ(l.operatingPoint.impostor, 4 * 3);
    EXPECT_EQ(l.operatingPoint.genuineRejected, 0);
    EXPECT_TRUE(l.scoresKnown);
    for (const Comparison& c : l.comparisons) {
        EXPECT_EQ(c.accepted, c.score >= 40) << c.probe << " " << c.reference;
        EXPECT_EQ(c.genuine, r.images[static_cast<size_t>(c.probe)].finger == c.reference);
    }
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

    // Every comparison is a line of the CSV: 45 genuine and 3 impostor FVC
    // pairs, 3 x 3 x 3 identifications, and libfprint's 3 + 3 x 2 attempts.
    const std::string csv = ReadAll(work.Path() / "scores.csv");
    size_t lines = 0;
    for (char c : csv) lines += c == '\n';
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "matcher,protocol,probe,reference,genuine,score,accepted");
    EXPECT_EQ(lines, 1u + 48 + 27 + 9) << csv.substr(0, 400);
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
    EXPECT_NE(unwritable.out.find("FVC pairs"), std::string::npos);
}

}  // namespace
}  // namespace eval_test
