/*
 * Builds the text a run reports: a plain-text summary of an EvaluationResult and a CSV with one
 * row per comparison, plus a helper that writes either one to disk. SummaryText puts the parts
 * together in a fixed order: the set's counts, a minutiae line, how the pairs were formed, the
 * figures table, Halvard's details and then libfprint's. The helpers in the anonymous namespace
 * build single lines or wrapped paragraphs through a printf-style Format. ScoresCsv walks the same
 * comparison vectors that the figures come from, so every score in the summary has a row.
 */
#include "eval/eval_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "eval/libfprint_results.h"
#include "enrollment.h"
#include "matcher.h"

namespace halvard::eval {
namespace {

// Output longer than 511 characters is cut at the buffer's end, so callers keep each formatted
// piece to about one line.
std::string Format(const char* format, auto... values) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

std::string OfCount(int part, int whole) { return std::to_string(part) + " of " + std::to_string(whole); }

// eer is the point estimate, and eerLow and eerHigh bound it.
std::string EerLine(const ErrorRates& rates) {
    return Format("  EER %s lies between %s and %s, at score %g\n", Percent(rates.eer).c_str(), Percent(rates.eerLow).c_str(),
                  Percent(rates.eerHigh).c_str(), rates.eerThreshold);
}

// The reason text is supplied by each matcher, since the two fail to make a template for different
// causes.
std::string FailureLine(const PairFigures& pairs, const std::string& why) {
    return Format("  Images without a template: %d (%s); %d genuine and %d impostor pairs counted with score 0\n", pairs.failuresToEnrol,
                  why.c_str(), pairs.genuineWithFailure, pairs.impostorWithFailure);
}

// Text without a comma, quote or line break is returned unchanged. Otherwise the text is quoted
// and each inner quote doubled, so a"b,c becomes "a""b,c".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// lexically_relative gives an empty path when the image's path cannot be expressed relative to the
// folder, and the full path is used then. generic_string writes forward slashes on every platform.
std::string ImageName(const EvaluationResult& result, int image, const std::filesystem::path& folder) {
    const auto& path = result.images[static_cast<size_t>(image)].path;
    const auto relative = path.lexically_relative(folder);
    return (relative.empty() ? path : relative).generic_string();
}

// Words of text in lines of at most `width` characters, each after `indent`.
std::string Wrapped(const std::string& text, const std::string& indent, size_t width) {
    // line holds the words gathered for the current output line, without the indent.
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // A word starts a new line only when the line already has words, so a word longer than the
        // width still gets a line of its own. With indent "  " and width 100, a word joins while 2
        // + line + 1 + word is at most 100.
        if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
            out += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // Moving past the space also moves past the text's end on the last word, which ends the
        // loop.
        start = end + 1;
    }
    if (!line.empty()) out += indent + line + "\n";
    return out;
}

// Averages over usable images only, comparing libfprint's detected count with the minutiae kept in
// the module's features.
std::string MinutiaeLine(const EvaluationResult& r) {
    long found = 0, kept = 0;
    for (const ImageRecord& image : r.images) {
        if (!image.usable) continue;
        found += image.detected;
        kept += static_cast<long>(image.features.minutiae.size());
    }
    // A floor of 1 keeps the averages at 0 instead of dividing by zero when no image is usable.
    const double n = std::max(r.usableImages, 1);
    return Format("Minutiae per image: libfprint found %.1f, the module keeps %.1f (inside the finger's contact area, at most %d)\n",
                  static_cast<double>(found) / n, static_cast<double>(kept) / n, fingerprint::kMaxMinutiae);
}

std::string Refusals(const std::vector<std::string>& refusals, const std::string& what) {
    std::string out;
    for (const std::string& refusal : refusals) out += "    " + what + " " + refusal + "\n";
    return out;
}

std::string HalvardDetails(const EvaluationResult& r) {
    const HalvardFigures& h = r.halvard;
    std::string out = "Halvard's matcher on libfprint's minutiae (the libfprint module's features)\n";
    // rates is empty when SummarisePairs had no genuine or no impostor scores to work from.
    if (h.pairs.rates) out += EerLine(*h.pairs.rates);
    else out += "  (no error rates: the set gives no genuine or no impostor pair)\n";
    out += Format("  Its own threshold: score %d with %d paired minutiae\n", kPagesAcceptScore, fingerprint::kMinPairedMinutiae);
    out += FailureLine(h.pairs, "fewer than " + std::to_string(fingerprint::kMinEnrollMinutiae) + " minutiae in the frame");
    out += "  The pages' way: a template enrolled from the first three impressions (type 23), Identify's answer the first that matches\n";
    out += Refusals(h.page.refusals, "refused");
    out += Format("  Time per comparison %.1f us\n\n", h.microsPerComparison);
    return out;
}

std::string LibfprintDetails(const EvaluationResult& r) {
    const LibfprintFigures& l = r.libfprint;
    // When libfprint did not run, failure (if any) is the whole section.
    if (!l.ran) return "libfprint's matcher: " + (l.failure.empty() ? std::string("not measured") : l.failure) + "\n\n";
    std::string out = Format("libfprint's matcher (bozorth3), in %d worker %s", l.workers, l.workers == 1 ? "process" : "processes");
    if (l.renewals > 0) out += Format(" (%d replaced by fresh ones when libfprint found their device too hot)", l.renewals);
    out += "\n";
    // A failure after a run has started ends the section after the header, because the figures
    // below it would be incomplete.
    if (!l.failure.empty()) return out + "  " + l.failure + "\n\n";
    if (l.pairs.rates) out += EerLine(*l.pairs.rates);
    else if (!l.scoresKnown) out += "  (no error rates: bozorth3's scores did not reach this program from libfprint's log)\n";
    out += Format("  Its own threshold: score %d\n", kBozorthThreshold);
    out += FailureLine(l.pairs, "libfprint found no minutiae");
    out += Wrapped("Each image read once through libfprint's virtual image device into a print of its own, and each pair compared "
                   "once (the probe identified against the prints it is paired with).", "  ", 100);
    // The pages' way is only measured when every impostor pair was compared, which the else text
    // states.
    if (l.page.measured)
        out += "  The pages' way: a print holding the first three impressions, its answer the first that matches\n";
    else
        out += "  The pages' way: not measured (it needs every impostor pair)\n";
    out += Refusals(l.page.refusals, "refused");
    const OwnEnrollmentFigures& own = l.own;
    const OperatingPoint& op = own.operatingPoint;
    out += Wrapped(OwnEnrollmentText(l), "  ", 100);
    out += Format("    Enrolled %s fingers; at its threshold FNMR %s (%s genuine attempts refused, %d of them unread), FMR %s (%s "
                  "impostor attempts accepted)\n",
                  OfCount(own.enrolled, own.fingers).c_str(), Percent(op.Fnmr()).c_str(), OfCount(op.genuineRejected, op.genuine).c_str(),
                  own.unread, Percent(op.Fmr()).c_str(), OfCount(op.impostorAccepted, op.impostor).c_str());
    out += Refusals(own.refusals, "refused");
    // Bounds rather than exact figures: libfprint reports a match at the first print whose score
    // reaches the threshold, so scores above it are not final.
    if (own.rates)
        out += Format("    EER %s, FNMR at FMR 1 %% %s, at zero FMR %s (a matching print's score is the first to reach %d: figures "
                      "above it are bounds)\n",
                      Percent(own.rates->eer).c_str(), Percent(own.rates->fnmrAtFmr100).c_str(), Percent(own.rates->fnmrAtZeroFmr).c_str(),
                      kBozorthThreshold);
    out += Format("  Time %.1f s\n\n", l.seconds);
    return out;
}

}  // namespace

// The impostor wording follows r.allImpostors, which PairImages set from the same flag that chose
// the pairs.
std::string PairsText(const EvaluationResult& r) {
    return std::string("Both matchers on the same pairs: every two impressions of one finger (genuine) and ") +
           (r.allImpostors ? "every two impressions of different fingers" : "the first impressions of every two fingers") +
           " (impostor), each pair compared once with the later impression as the probe. FVC's pairs are the genuine ones and the "
           "first impressions' impostor ones. The pages' way: each finger enrolled from its first three impressions, each other "
           "impression identified among all enrolled fingers (right finger / another finger / Failed).";
}

std::string OwnEnrollmentText(const LibfprintFigures& l) {
    const auto& protocol = l.own.protocol;
    // A negative impostorFingers means every other finger, as in LibfprintProtocol.
    const std::string others = protocol.impostorFingers < 0 ? "every other enrolled finger"
                                                            : "the next " + std::to_string(protocol.impostorFingers) + " enrolled fingers";
    return "libfprint's own enrollment: each finger enrolled through its virtual image device from its first " + std::to_string(l.stages) +
           " impressions (one per enrollment stage); " + (protocol.allProbes ? "every further impression" : "the next impression") +
           " identified against its own finger and " + others + ", every one of them compared.";
}

// The size line is printed only when a set size was found, that is, when at least one image was
// usable.
std::string SummaryText(const EvaluationResult& r, const std::filesystem::path& folder) {
    std::string out = "halvard-eval: " + folder.string() + "\n";
    out += Format("Images: %d usable of %zu, %zu fingers", r.usableImages, r.images.size(), r.fingerNames.size());
    if (r.size.Valid())
        out += Format(", %d x %d pixels at 500 dpi in a frame of %d x %d", r.size.width, r.size.height, r.frame.width, r.frame.height);
    out += Format("; %zu problems (on standard error)\n", r.problems.size());
    out += MinutiaeLine(r) + "\n";
    out += Wrapped(PairsText(r), "", 100);
    out += FiguresTableText(MakeFiguresTable(r)) + "\n";
    out += HalvardDetails(r);
    out += LibfprintDetails(r);
    out += Format("Total time %.1f s\n", r.seconds);
    return out;
}

// Rows come in this order: Halvard's pairs, libfprint's pairs, each matcher's pages'-way
// identifications, then libfprint's own enrollment.
std::string ScoresCsv(const EvaluationResult& r, const std::filesystem::path& folder) {
    std::string out = "matcher,protocol,probe,reference,genuine,score,accepted\n";
    const auto line = [&](const char* matcher, const char* protocol, const Comparison& c, const std::string& reference) {
        out += Format("%s,%s,", matcher, protocol) + CsvField(ImageName(r, c.probe, folder)) + "," + CsvField(reference) +
               Format(",%d,%g,%d\n", c.genuine ? 1 : 0, c.score, c.accepted ? 1 : 0);
    };
    // Pair rows stop at the shorter of comparisons and pairs, because comparisons[i] belongs to
    // pairs[i]. An unmeasured matcher writes no rows. A pair outside FVC's set is labelled
    // impostor.
    const auto pairs = [&](const char* matcher, const PairFigures& figures) {
        for (size_t i = 0; figures.measured && i < figures.comparisons.size() && i < r.pairs.size(); ++i)
            line(matcher, r.pairs[i].fvc ? "fvc" : "impostor", figures.comparisons[i], ImageName(r, figures.comparisons[i].reference, folder));
    };
    // In these protocols reference is a finger index, so the reference column holds the finger's
    // name instead of an image name.
    const auto fingers = [&](const char* matcher, const char* protocol, const std::vector<Comparison>& comparisons) {
        for (const Comparison& c : comparisons) line(matcher, protocol, c, r.fingerNames[static_cast<size_t>(c.reference)]);
    };
    pairs("halvard", r.halvard.pairs);
    pairs("libfprint", r.libfprint.pairs);
    fingers("halvard", "identify", r.halvard.page.comparisons);
    fingers("libfprint", "identify", r.libfprint.page.comparisons);
    fingers("libfprint", "enrolled", r.libfprint.own.comparisons);
    return out;
}

// Returns an empty string on success, or strerror's text for the first step that failed.
std::string WriteTextFile(const std::filesystem::path& path, const std::string& text) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return std::strerror(errno);
    // The fflush makes buffered write errors show up here, with errno still describing them.
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() || std::fflush(file.get()) != 0) return std::strerror(errno);
    // release() gives up ownership before fclose, so the deleter does not close the file a second
    // time, and fclose's own result is still checked.
    if (std::fclose(file.release()) != 0) return std::strerror(errno);
    return {};
}

}  // namespace halvard::eval
