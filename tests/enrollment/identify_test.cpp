// Identify on the three pages: the scan, the score lines, the mark, the name,
// the failure lines and the library calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "enrollment/identify.h"
#include "enrollment/template_file.h"
#include "platform/drawing.h"
#include "resources/resource_ids.h"
#include "tests/enrollment/attunement_script.h"
#include "tests/enrollment/template_fixtures.h"
#include "tests/support/page_fixture.h"

namespace {

using namespace enrollment_test;
using pages::PageKind;
using platform::EllipseShape;
using platform::LineShape;
using platform::Shape;
using testing_support::PageFixture;

constexpr PageKind kAllPages[] = {PageKind::KV560, PageKind::Attunement, PageKind::HT420};

// Page name for trace messages; "?" covers a value outside the enumeration.
const char* NameOf(PageKind kind) {
    switch (kind) {
        case PageKind::KV560: return "KV560";
        case PageKind::Attunement: return "Attunement";
        case PageKind::HT420: return "HT420";
    }
    return "?";
}

// kCircle is the single ellipse expected after a match, and kCross the two crossing lines expected
// after a miss.
const std::vector<Shape> kCircle{
    EllipseShape{72, 215, 152, 295, {platform::PenStyle::Dash, 10, 0xFF0000}, platform::SolidBrush{0xF5EEEE}}};
const std::vector<Shape> kCross{LineShape{80, 222, 140, 282, {platform::PenStyle::Dash, 10, 0x0000FF}},
                                LineShape{140, 222, 80, 282, {platform::PenStyle::Dash, 10, 0x0000FF}}};

// An opened page whose library matches the templates whose bytes are in
// `matching` and scores each try with ten times the template's byte.
class IdentifyPage {
public:
    // Install comes before Open so the Attunement page gets its learning functions. The setMode
    // assigned below then replaces Install's hook, which is no longer needed once the page is
    // open.
    explicit IdentifyPage(PageKind kind) : f(kind) {
        AttunementScript::Install(f.fake);
        f.Open();
        // Remembers each tried template byte so the score hook can derive the score from it.
        f.fake.matchTemplate = [this](const std::uint8_t* t) {
            lastTried = t[0];
            return matching.count(t[0]) ? 0 : -1;
        };
        // For code 602 the score is ten times the last tried byte, so record byte 2 scores 20.
        // Every other code returns nullopt.
        f.fake.setMode = [this](std::int32_t code, void* p1, void*) -> std::optional<std::int32_t> {
            if (code != 602) return std::nullopt;
            *static_cast<std::int32_t*>(p1) = lastTried * 10;
            return 0;
        };
        // Calls and log length are captured after Open, so the counts and NewLog cover only what
        // the test triggers.
        f.fake.ClearCalls();
        logBefore = f.Log().size();
    }

    // What a capture would have left in the page's feature buffer.
    void SetProbe(std::uint8_t value, std::int32_t length = 100) {
        auto& store = f.page->State().store;
        std::lock_guard lock(store.mutex);
        store.features->fill(value);
        store.featureLength = length;
    }
    void Identify() { f.Click(f.page->Ids().identify); }
    std::string NewLog() const { return f.Log().substr(logBefore); }
    std::size_t Calls(const std::string& name) const { return f.fake.CallsNamed(name).size(); }
    const std::vector<Shape>& Overlay() { return f.page->Wnd().Overlay(); }

    PageFixture f;
    std::set<std::uint8_t> matching;
    std::uint8_t lastTried = 0;
    std::size_t logBefore = 0;
};

// Drops every byte past `size`, giving a file with a torn tail.
Bytes Truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(Identify, ShowsTheFirstMatchingRecordOrFailedOnEveryPage) {
    struct Case {
        const char* what;
        Bytes file;
        std::set<std::uint8_t> matching;
        std::string scoreLines;
        std::string shownName;
    };
    const Bytes three = Concat({Record("Ann", 1), Record("Bob", 2), Record("Cy", 3)});
    // Each tried record logs one score line, and trying stops at the first match. "Second and
    // third match" logs 10 and 20 and shows Bob. A file cut at 1024 + 511 bytes holds only two
    // whole records, so record 3 is never tried and the result is Failed.
    const std::vector<Case> cases{
        {"second and third match", three, {2, 3}, "Score Value = 20\r\n", "Bob"},
        {"first matches", three, {1}, "", "Ann"},
        {"none matches", three, {}, "Score Value = 20\r\nScore Value = 30\r\n", "Failed"},
        {"empty file", {}, {1}, "", "Failed"},
        {"a torn tail is not tried", Truncated(three, 1024 + 511), {3}, "Score Value = 20\r\n", "Failed"},
    };
    for (PageKind kind : kAllPages) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(NameOf(kind)) + ": " + c.what);
            IdentifyPage p(kind);
            WriteFile(enrollment::kTemplateFileName, c.file);
            p.matching = c.matching;
            p.Identify();

            const bool tried = !c.file.empty();
            EXPECT_EQ(p.NewLog(), (tried ? "Score Value = 10\r\n" : "") + c.scoreLines);
            EXPECT_EQ(p.f.Text(IDC_USERNAME), c.shownName);
            EXPECT_EQ(p.Overlay(), c.shownName == "Failed" ? kCross : kCircle);
            EXPECT_EQ(p.Calls("IdentifyBegin"), 1u);
            EXPECT_EQ(p.Calls("IdentifyEnd()"), 1u);
            // Each match attempt is followed by exactly one score query.
            EXPECT_EQ(p.Calls("QRVHT330SetMode(602, 0, \"VEdari\")"), p.Calls("MatchTemplate"));
            EXPECT_EQ(ReadFile(enrollment::kTemplateFileName), c.file);  // identification never writes
        }
    }
}

TEST(Identify, FailuresBeforeTheScanReportAndLeaveThePageAsItWas) {
    struct Case {
        const char* what;
        std::function<void(IdentifyPage&)> arrange;
        std::string line;
        bool beginCalled;
    };
    // Every case fails before any matching or IdentifyEnd; only the refused probe gets as far as
    // IdentifyBegin.
    const std::vector<Case> cases{
        {"no template file", [](IdentifyPage&) {}, "You have to enroll your finger first !!! \n", false},
        {"a directory named like the file",
         [](IdentifyPage&) { std::filesystem::create_directory(enrollment::kTemplateFileName); },
         "You have to enroll your finger first !!! \nTemplate file QRV.bin cannot be read: it is not a regular file\r\n",
         false},
        {"features longer than the buffer",
         [](IdentifyPage& p) {
             WriteFile(enrollment::kTemplateFileName, Record("Ann", 1));
             // A length of 501 exceeds the 500-byte buffer.
             p.SetProbe(1, 501);
         },
         "Minutiae is too large. \n", false},
        {"features released by Exit",
         [](IdentifyPage& p) {
             WriteFile(enrollment::kTemplateFileName, Record("Ann", 1));
             // OnExit releases the page's buffers, so there are no features to probe.
             p.f.page->OnExit();
         },
         "No features to identify: the page's buffers were released !!! \n", false},
        {"the library refuses the probe",
         [](IdentifyPage& p) {
             WriteFile(enrollment::kTemplateFileName, Record("Ann", 1));
             p.f.fake.identifyBegin = [](const std::uint8_t*) { return -3; };
         },
         "Identify1 Error !!! \n", true},
    };
    for (PageKind kind : kAllPages) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(NameOf(kind)) + ": " + c.what);
            IdentifyPage p(kind);
            c.arrange(p);
            p.Identify();
            EXPECT_EQ(p.NewLog(), c.line);
            EXPECT_EQ(p.Calls("IdentifyBegin"), c.beginCalled ? 1u : 0u);
            EXPECT_EQ(p.Calls("MatchTemplate"), 0u);
            EXPECT_EQ(p.Calls("IdentifyEnd"), 0u);
            EXPECT_TRUE(p.Overlay().empty());
            // The name field keeps the text it had, and nothing is drawn.
            EXPECT_EQ(p.f.Text(IDC_USERNAME), "AAA");
            if (kind == PageKind::Attunement) {
                EXPECT_FALSE(p.f.Enabled(IDC_ESTIMATE));
            }
        }
    }
}

TEST(Identify, Ht420JudgesBeginAndMatchByTheTranslatedCode) {
    // A library whose translation turns 5 into 2: non-negative, but not 1.
    struct Case {
        PageKind kind;
        std::int32_t beginResult;
        std::string log;
        std::string shown;
    };
    // KV560 accepts the raw 5 from both calls and shows Ann. On HT420 a begin result of 5 becomes
    // 2 and is refused; a begin of 0 passes, but each match's 5 becomes 2, so nothing matches.
    for (const Case& c : {Case{PageKind::KV560, 5, "Score Value = 0\r\n", "Ann"},
                          Case{PageKind::HT420, 5, "Identify1 Error !!! \n", "AAA"},
                          Case{PageKind::HT420, 0, "Score Value = 0\r\n", "Failed"}}) {
        SCOPED_TRACE(NameOf(c.kind));
        PageFixture f(c.kind);
        f.Open();
        WriteFile(enrollment::kTemplateFileName, Record("Ann", 1));
        f.fake.matchScore = 0;
        f.fake.identifyBegin = [&](const std::uint8_t*) { return c.beginResult; };
        f.fake.matchTemplate = [](const std::uint8_t*) { return 5; };
        f.fake.setMode = [](std::int32_t code, void* p1, void* p2) -> std::optional<std::int32_t> {
            if (code != 999 || *static_cast<std::int32_t*>(p1) != 801) return std::nullopt;
            auto* value = static_cast<std::int32_t*>(p2);
            *value = *value == 5 ? 2 : testing_support::FakeSensorLibrary::DefaultTranslate(*value);
            return 0;
        };
        const std::size_t before = f.Log().size();
        f.Click(IDC_IDENTIFY);
        EXPECT_EQ(f.Log().substr(before), c.log);
        EXPECT_EQ(f.Text(IDC_USERNAME), c.shown);
    }
}

TEST(Identify, ProbesWithTheLastCaptureAndKeepsItAsTheTemplateCopy) {
    IdentifyPage p(PageKind::KV560);
    WriteFile(enrollment::kTemplateFileName, Record("Ann", 1));
    p.SetProbe(0x42);
    std::vector<std::uint8_t> probed;
    p.f.fake.identifyBegin = [&](const std::uint8_t* probe) {
        probed.assign(probe, probe + 500);
        return 0;
    };
    p.Identify();
    EXPECT_EQ(probed, std::vector<std::uint8_t>(500, 0x42));
    const auto& store = p.f.page->State().store;
    // After identifying, the template copy holds the same bytes as the features.
    EXPECT_EQ(*store.templateCopy, *store.features);
}

TEST(Identify, ANameFieldWithoutZeroGivesTwelveCharactersToTheEntryRule) {
    for (PageKind kind : {PageKind::KV560, PageKind::Attunement}) {
        SCOPED_TRACE(NameOf(kind));
        IdentifyPage p(kind);
        // Twelve characters fill the name field with no terminating zero, so all twelve reach the
        // page's length rule.
        WriteFile(enrollment::kTemplateFileName, Record("ABCDEFGHIJKL", 1));
        p.matching = {1};
        p.Identify();
        ASSERT_FALSE(p.f.boxes.Texts().empty());
        EXPECT_EQ(p.f.boxes.Texts().front(), "Your name is too long, the first 10 characters can be obtained. ");
        // KV560 keeps what was set; the Attunement page returns to its last accepted name.
        EXPECT_EQ(p.f.Text(IDC_USERNAME), kind == PageKind::KV560 ? "ABCDEFGHIJKL" : "AAA");
    }
}

// Records, for every shape drawn, how often IdentifyEnd had been called.
class DrawOrder : public platform::WindowObserver {
public:
    explicit DrawOrder(testing_support::FakeSensorLibrary& fake) : fake_(fake) {}
    // At each draw, stores how many IdentifyEnd calls the fake has seen so far.
    void OnShapeDrawn(const Shape&) override { endsBefore.push_back(fake_.CallsNamed("IdentifyEnd").size()); }
    std::vector<std::size_t> endsBefore;

private:
    testing_support::FakeSensorLibrary& fake_;
};

TEST(Identify, TheAttunementPageEndsIdentificationBeforeItDraws) {
    for (PageKind kind : kAllPages) {
        SCOPED_TRACE(NameOf(kind));
        IdentifyPage p(kind);
        WriteFile(enrollment::kTemplateFileName, Record("Ann", 1));
        p.matching = {1};
        DrawOrder order(p.f.fake);
        p.f.page->Wnd().AddObserver(&order);
        p.Identify();
        p.f.page->Wnd().RemoveObserver(&order);
        // A match draws exactly one shape; only the Attunement page has already ended
        // identification when it draws.
        EXPECT_EQ(order.endsBefore, std::vector<std::size_t>{kind == PageKind::Attunement ? 1u : 0u});
    }
}

TEST(Identify, TheAttunementPageRemembersTheFirstMatchUntilAnotherMatch) {
    IdentifyPage p(PageKind::Attunement);
    WriteFile(enrollment::kTemplateFileName, Concat({Record("Ann", 1), Record("Bob", 2)}));
    const auto& state = p.f.page->State().attunement;
    EXPECT_EQ(state.identifiedIndex, -1);

    p.SetProbe(0x42);
    p.matching = {1};
    p.Identify();
    EXPECT_EQ(state.identifiedIndex, 0);
    // 10 is ten times template byte 1.
    EXPECT_EQ(state.identifiedScore, 10);
    ASSERT_NE(state.probeCopy, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(state.probeCopy->begin(), state.probeCopy->end()),
              std::vector<std::uint8_t>(500, 0x42));
    EXPECT_EQ(state.probeCopySize, 500);
    EXPECT_TRUE(p.f.Enabled(IDC_ESTIMATE));

    // A miss keeps the earlier match and still offers Estimate.
    p.f.page->Wnd().EnableWindow(IDC_ESTIMATE, false);
    p.SetProbe(0x07);
    p.matching = {};
    p.Identify();
    EXPECT_EQ(state.identifiedIndex, 0);
    EXPECT_EQ(state.identifiedScore, 10);
    // The probe copy still holds the first identify's 0x42, not the 0x07 probe.
    EXPECT_EQ((*state.probeCopy)[0], 0x42);
    EXPECT_TRUE(p.f.Enabled(IDC_ESTIMATE));

    p.matching = {2};
    p.Identify();
    // A new match replaces the index, the score (byte 2 gives 20) and the probe copy.
    EXPECT_EQ(state.identifiedIndex, 1);
    EXPECT_EQ(state.identifiedScore, 20);
    EXPECT_EQ((*state.probeCopy)[0], 0x07);
}

}  // namespace
