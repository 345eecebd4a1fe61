// Saving fails loudly and never leaves a torn or foreign file behind.
#include <signal.h>
#include <sys/resource.h>

#include "display_fixture.h"

namespace {

using imaging_test::DisplayTest;

// Sorts the names so a test can compare the whole directory against one exact list, whatever order
// the directory iterator yields; any stray temporary file then shows up as an extra entry.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using SaveImage = DisplayTest;

// The first save writes 1078 + 256 * 360 = 93238 bytes and the second only 1078 + 4 * 2 = 1086
// bytes (width 3 pads to stride 4), so matching the fresh encoding byte for byte proves no tail of
// the larger file survives.
TEST_F(SaveImage, ReplacesAnOlderLargerFileWhole) {
    const auto path = dir / "0005.bmp";
    imaging::SetupImageDisplay(256, 360);
    ASSERT_EQ(imaging::SaveImageDisplay(path), std::nullopt);
    imaging::SetupImageDisplay(3, 2);
    ASSERT_EQ(imaging::SaveImageDisplay(path), std::nullopt);
    EXPECT_EQ(imaging_test::ReadFile(path), imaging::EncodeImageDisplay());
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"0005.bmp"}) << "no temporary file left over";
}

TEST_F(SaveImage, MissingDirectoryGivesTheReason) {
    imaging::SetupImageDisplay(8, 8);
    // The parent directory does not exist, so the error must name the file and carry the system's
    // reason text.
    const auto error = imaging::SaveImageDisplay(dir / "absent" / "0001.bmp");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("0001.bmp"), std::string::npos) << *error;
    EXPECT_NE(error->find("No such file or directory"), std::string::npos) << *error;
}

TEST_F(SaveImage, DirectoryInTheWayIsReportedAndLeftAlone) {
    imaging::SetupImageDisplay(8, 8);
    // A directory already occupies the target name; the save must return an error rather than
    // remove or replace it.
    std::filesystem::create_directory(dir / "0002.bmp");
    EXPECT_TRUE(imaging::SaveImageDisplay(dir / "0002.bmp"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "0002.bmp"));
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"0002.bmp"});
}

TEST_F(SaveImage, EmptyDisplayIsNotSavedAsABrokenFile) {
    // A 0 x 0 display has no image, so saving returns an error and creates nothing.
    imaging::SetupImageDisplay(0, 0);
    EXPECT_TRUE(imaging::SaveImageDisplay(dir / "0003.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "0003.bmp"));
}

// Running out of room part way (here a file size limit, which fails write() like
// a full disk does) is reported, and the file that was there stays intact.
class FileSizeLimit {
public:
    // Keeps the old limit for the destructor and ignores SIGXFSZ, whose default action ends the
    // process; ignored, the oversized write fails with an error instead. Only the soft limit is
    // lowered, so it can be raised back.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Not copyable, so the limit and handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_{};
};

// 16 x 16 gives 1078 + 256 = 1334 bytes, under the 4096 limit; 256 x 360 needs 93238, so that
// write fails part way.
TEST_F(SaveImage, WriteFailingPartWayKeepsTheOldFile) {
    const auto path = dir / "0004.bmp";
    imaging::SetupImageDisplay(16, 16);
    ASSERT_EQ(imaging::SaveImageDisplay(path), std::nullopt);
    const auto before = imaging_test::ReadFile(path);

    imaging::SetupImageDisplay(256, 360);
    std::optional<std::string> error;
    {
        // Scoped to the save alone, so reading the file back afterwards runs without the limit.
        FileSizeLimit limit(4096);
        error = imaging::SaveImageDisplay(path);
    }
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("0004.bmp"), std::string::npos) << *error;
    EXPECT_NE(error->find("too large"), std::string::npos) << *error;
    EXPECT_EQ(imaging_test::ReadFile(path), before);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"0004.bmp"});
}

}  // namespace
