#include "eval/eval_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "enrollment.h"
#include "matcher.h"

namespace halvard::eval {
namespace {

std::string Format(const char* format, auto... values) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

std::string OfCount(int part, int whole) { return std::to_string(part) + " of " + std::to_string(whole); }

void RatesLines(std::string& out, const ErrorRates& rates, const char* scoreName) {
    out += Format("  EER                      %s (between %s and %s, at %s %g)\n", Percent(rates.eer).c_str(), Percent(rates.eerLow).c_str(),
                  Percent(rates.eerHigh).c_str(), scoreName, rates.eerThreshold);
    out += "  FNMR at FMR 1 %          " + Percent(rates.fnmrAtFmr100) + "\n";
    out += "  FNMR at FMR 0.1 %        " + Percent(rates.fnmrAtFmr1000) + "\n";
    out += "  FNMR at zero FMR         " + Percent(rates.fnmrAtZeroFmr) + "\n";
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string ImageName(const EvaluationResult& result, int image, const std::filesystem::path& folder) {
    const auto& path = result.images[static_cast<size_t>(image)].path;
    const auto relative = path.lexically_relative(folder);
    return (relative.empty() ? path : relative).generic_string();
}

// Words of text in lines of at most `width` characters, each after `indent`.
std::string Wrapped(const std::string& text, const std::string& indent, size_t width) {
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
            out += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    if (!line.empty()) out += indent + line + "\n";
    return out;
}

std::string MinutiaeLine(const EvaluationResult& r) {
    long found = 0, kept = 0;
    for (const ImageRecord& image : r.images) {
        if (!image.usable) continue;
        found += image.detected;
        kept += static_cast<long>(image.features.minutiae.size());
    }
    const double n = std::max(r.usableImages, 1);
    return Format("Minutiae per image: libfprint found %.1f, the module keeps %.1f (inside the finger's contact area, at most %d)\n",
                  static_cast<double>(found) / n, static_cast<double>(kept) / n, fingerprint::kMaxMinutiae);
}

}  // namespace

std::string LibfprintProtocolText(const LibfprintFigures& l) {
    const std::string others = l.protocol.impostorFingers < 0 ? "every other enrolled finger"
                                                              : "the next " + std::to_string(l.protocol.impostorFingers) + " enrolled fingers";
    return "libfprint's matcher: each finger enrolled through its virtual image device from its first " + std::to_string(l.stages) +
           " impressions (one per enrollment stage); " + (l.protocol.allProbes ? "every further impression" : "the next impression") +
           " identified against its own finger and " + others +
           ", every one of them compared: one genuine attempt, and an impostor attempt for each other finger. Its decision is "
           "bozorth3's score against its threshold 40; where a print reaches 40, libfprint stops and that first score is the one "
           "reported.";
}

std::string Percent(double share) { return Format("%.2f %%", share * 100.0); }

std::string SummaryText(const EvaluationResult& r, const std::filesystem::path& folder) {
    std::string out = "halvard-eval: " + folder.string() + "\n";
    out += Format("Images: %d usable of %zu, %zu fingers", r.usableImages, r.images.size(), r.fingerNames.size());
    if (r.size.Valid()) out += Format(", %d x %d pixels at 500 dpi", r.size.width, r.size.height);
    out += Format("; %zu problems (on standard error)\n", r.problems.size());
    out += MinutiaeLine(r) + "\n";

    const HalvardFigures& h = r.halvard;
    const OperatingPoint& hp = h.operatingPoint;
    out += "Halvard's matcher on libfprint's minutiae (the libfprint module's features), FVC pairs\n";
    out += Format("  Pairs                    %d genuine, %d impostor\n", hp.genuine, hp.impostor);
    if (h.rates) RatesLines(out, *h.rates, "score");
    else out += "  (no error rates: the set gives no genuine or no impostor pair)\n";
    out += Format("  At the pages' threshold  score %d with %d paired minutiae: FNMR %s (%s), FMR %s (%s)\n", kPagesAcceptScore,
                  fingerprint::kMinPairedMinutiae, Percent(hp.Fnmr()).c_str(), OfCount(hp.genuineRejected, hp.genuine).c_str(),
                  Percent(hp.Fmr()).c_str(), OfCount(hp.impostorAccepted, hp.impostor).c_str());
    out += Format("  Failures to enrol        %s usable images (fewer than %d minutiae in the frame); %d genuine pairs counted as refused, %d impostor pairs left out\n",
                  OfCount(h.failuresToEnrol, r.usableImages).c_str(), fingerprint::kMinEnrollMinutiae, h.genuineWithFailure, h.impostorLeftOut);
    out += Format("  Time per comparison      %.1f us\n\n", h.microsPerComparison);

    const PageFigures& p = r.page;
    out += "The pages' way: enroll from the first three impressions, identify each other impression among all enrolled fingers\n";
    out += Format("  Enrolled                 %s fingers with four impressions or more\n", OfCount(p.enrolled, p.fingers).c_str());
    for (const std::string& refusal : p.refusals) out += "    refused " + refusal + "\n";
    out += Format("  Rank-1 identification    %s (%s)\n", Percent(p.attempts ? static_cast<double>(p.rank1) / p.attempts : 0).c_str(),
                  OfCount(p.rank1, p.attempts).c_str());
    out += Format("  Identify's answer        right finger %d, another finger %d, Failed %d\n\n", p.pageFound, p.pageWrong, p.pageFailed);

    const LibfprintFigures& l = r.libfprint;
    const OperatingPoint& lp = l.operatingPoint;
    if (!l.ran) {
        out += "libfprint's matcher: " + (l.failure.empty() ? std::string("not measured") : l.failure) + "\n\n";
    } else {
        out += Format("libfprint's matcher (bozorth3, threshold %d)\n", 40);
        out += Wrapped(LibfprintProtocolText(l), "  ", 100);
        if (!l.failure.empty()) out += "  " + l.failure + "\n";
        out += Format("  Enrolled                 %s fingers\n", OfCount(l.enrolled, l.fingers).c_str());
        for (const std::string& refusal : l.refusals) out += "    refused " + refusal + "\n";
        out += Format("  At its threshold         FNMR %s (%s genuine attempts refused, %d of them unread), FMR %s (%s impostor attempts accepted)\n",
                      Percent(lp.Fnmr()).c_str(), OfCount(lp.genuineRejected, lp.genuine).c_str(), l.unread, Percent(lp.Fmr()).c_str(),
                      OfCount(lp.impostorAccepted, lp.impostor).c_str());
        if (l.rates) {
            RatesLines(out, *l.rates, "score");
            out += "  (a matching print's score is the first to reach 40: figures above threshold 40 are bounds)\n";
        }
        out += Format("  Time                     %.1f s\n\n", l.seconds);
    }
    out += Format("Total time %.1f s\n", r.seconds);
    return out;
}

std::string ScoresCsv(const EvaluationResult& r, const std::filesystem::path& folder) {
    std::string out = "matcher,protocol,probe,reference,genuine,score,accepted\n";
    const auto line = [&](const char* matcher, const char* protocol, const Comparison& c, const std::string& reference) {
        out += Format("%s,%s,", matcher, protocol) + CsvField(ImageName(r, c.probe, folder)) + "," + CsvField(reference) +
               Format(",%d,%g,%d\n", c.genuine ? 1 : 0, c.score, c.accepted ? 1 : 0);
    };
    for (const Comparison& c : r.halvard.pairs) line("halvard", "fvc", c, ImageName(r, c.reference, folder));
    for (const Comparison& c : r.page.comparisons) line("halvard", "identify", c, r.fingerNames[static_cast<size_t>(c.reference)]);
    for (const Comparison& c : r.libfprint.comparisons) line("libfprint", "enrolled", c, r.fingerNames[static_cast<size_t>(c.reference)]);
    return out;
}

std::string WriteTextFile(const std::filesystem::path& path, const std::string& text) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return std::strerror(errno);
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() || std::fflush(file.get()) != 0) return std::strerror(errno);
    if (std::fclose(file.release()) != 0) return std::strerror(errno);
    return {};
}

}  // namespace halvard::eval
