// The collection's folder: making it, reading what an earlier collection
// kept, refusing folders it would spoil, and keeping each impression whole
// (image and row, or neither) when the disk is full or the folder read-only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <variant>

#include "collect/collection_folder.h"
#include "tests/collect/small_file_system.h"

namespace {

namespace fs = std::filesystem;
using collect::CollectionFolder;
using collect::ManifestRow;

// Image bytes made from text, so file contents can be compared as strings.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Binary mode keeps CR LF line ends exactly as written.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Lists only the top level, including hidden names, so a test sees any file added or left behind,
// such as a staged leftover.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// The time, minutiae, module and reader are fixed, so rows from separate calls compare equal; only
// the slot and quality vary.
ManifestRow Row(int finger, int impression, int quality = 70) {
    return {{finger, impression}, "2026-03-01 10:00:00", quality, 40, "simulated sensor", "Simulated area sensor 1"};
}

// A refusal is reported as a test failure. std::get then throws, which ends the test.
CollectionFolder Opened(const fs::path& dir) {
    auto opened = CollectionFolder::Open(dir);
    if (auto* problem = std::get_if<std::string>(&opened)) ADD_FAILURE() << *problem;
    return std::get<CollectionFolder>(std::move(opened));
}

// Returns "(opened)" when the folder was accepted, so a comparison fails with a readable value.
std::string Refusal(const fs::path& dir) {
    auto opened = CollectionFolder::Open(dir);
    return std::holds_alternative<std::string>(opened) ? std::get<std::string>(opened) : "(opened)";
}

class CollectionFolderTest : public testing::Test {
protected:
    // Gives the owner back all rights before removing, because one test leaves the folder
    // read-only. Errors are ignored, so a base that was never made does not fail the test.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(base_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(base_, ignored);
    }
    // The process id keeps concurrent test runs from sharing a folder.
    const fs::path base_ = fs::temp_directory_path() / ("collect_folder_" + std::to_string(::getpid()));
};

TEST_F(CollectionFolderTest, MakesAMissingFolderAndKeepsEachImpressionWithItsRow) {
    const fs::path dir = base_ / "sets" / "reader-a";
    CollectionFolder folder = Opened(dir);
    ASSERT_TRUE(fs::is_directory(dir));
    // Each Keep writes the image under its impression name and rewrites collection.csv with every
    // row held.
    EXPECT_EQ(folder.Keep(Row(101, 1), Bytes("first")), std::nullopt);
    EXPECT_EQ(folder.Keep(Row(101, 2), Bytes("second")), std::nullopt);
    EXPECT_EQ(Names(dir), (std::set<std::string>{"101_1.png", "101_2.png", "collection.csv"}));
    EXPECT_EQ(Read(dir / "101_2.png"), "second");
    const std::vector<ManifestRow> both{Row(101, 1), Row(101, 2)};
    EXPECT_EQ(Read(dir / "collection.csv"), collect::ManifestText(both));

    // Opened again: the same rows; a retaken impression replaces its file and row.
    CollectionFolder again = Opened(dir);
    ASSERT_EQ(again.Rows().size(), 2u);
    EXPECT_TRUE(again.Holds({101, 2}));
    EXPECT_FALSE(again.Holds({101, 3}));
    // The retaken row keeps its place as the first row with quality 90. The image is replaced, so
    // the folder still holds three names.
    EXPECT_EQ(again.Keep(Row(101, 1, 90), Bytes("first again")), std::nullopt);
    EXPECT_EQ(Read(dir / "101_1.png"), "first again");
    EXPECT_EQ(Read(dir / "collection.csv"), collect::ManifestText(std::vector<ManifestRow>{Row(101, 1, 90), Row(101, 2)}));
    EXPECT_EQ(Names(dir).size(), 3u);
}

TEST_F(CollectionFolderTest, RefusesAFolderItWouldSpoilAndChangesNothing) {
    // An empty path is refused before anything is made.
    EXPECT_EQ(Refusal(""), "Choose a folder for the collection.");
    fs::create_directories(base_);
    Write(base_ / "plain-file", "x");
    EXPECT_NE(Refusal(base_ / "plain-file").find("is not a folder"), std::string::npos);

    // Images the manifest does not list would mix with the collection's in an evaluation.
    const fs::path foreign = base_ / "foreign";
    CollectionFolder folder = Opened(foreign);
    ASSERT_EQ(folder.Keep(Row(101, 1), Bytes("kept")), std::nullopt);
    Write(foreign / "5_1.bmp", "someone else's");
    Write(foreign / "alice_2.TIF", "someone else's");
    Write(foreign / "notes.txt", "not an image");
    const auto before = Names(foreign);
    const std::string strays = Refusal(foreign);
    // Only the .bmp and .TIF names are listed, with their case ignored. notes.txt is not an image
    // and is tolerated.
    EXPECT_NE(strays.find("does not list (5_1.bmp, alice_2.TIF)"), std::string::npos) << strays;
    EXPECT_EQ(Names(foreign), before);

    // A damaged manifest is named with its line and left alone.
    const fs::path damaged = base_ / "damaged";
    fs::create_directories(damaged);
    const std::string text = "finger,impression,time,quality,minutiae,module,reader\r\n101,1,t,70,40,m,r\r\n101,2,t,70\r\n";
    Write(damaged / "collection.csv", text);
    Write(damaged / "101_1.png", "kept");
    const std::string message = Refusal(damaged);
    EXPECT_NE(message.find("collection.csv cannot be read (line 3: it holds 4 fields, not 7)"), std::string::npos)
        << message;
    EXPECT_EQ(Read(damaged / "collection.csv"), text);
    EXPECT_EQ(Names(damaged), (std::set<std::string>{"101_1.png", "collection.csv"}));
}

TEST_F(CollectionFolderTest, RowsWhoseImagesWentAreLeftOutAndStagedLeftoversGo) {
    fs::create_directories(base_);
    Write(base_ / "collection.csv", collect::ManifestText(std::vector<ManifestRow>{Row(101, 1), Row(101, 2)}));
    Write(base_ / "101_1.png", "kept");
    Write(base_ / ".101_3.png.staged", "a capture whose row was never written");
    // Opening drops the row whose image has gone and reports its slot through Vanished. It also
    // deletes the staged file left by an interrupted Keep.
    CollectionFolder folder = Opened(base_);
    ASSERT_EQ(folder.Rows().size(), 1u);
    EXPECT_EQ(folder.Vanished(), (std::vector<collect::ImpressionSlot>{{101, 2}}));
    EXPECT_FALSE(fs::exists(base_ / ".101_3.png.staged"));
    ASSERT_EQ(folder.Keep(Row(101, 3), Bytes("third")), std::nullopt);
    // The next Keep rewrites the manifest without the vanished 101_2 row.
    EXPECT_EQ(Read(base_ / "collection.csv"), collect::ManifestText(std::vector<ManifestRow>{Row(101, 1), Row(101, 3)}));
}

TEST_F(CollectionFolderTest, AnImageWhoseRowCannotBeWrittenIsNotKept) {
    CollectionFolder folder = Opened(base_);
    ASSERT_EQ(folder.Keep(Row(101, 1), Bytes("first")), std::nullopt);
    const std::string manifest = Read(base_ / "collection.csv");
    // The manifest's name now holds a folder: its replacement cannot be renamed into place.
    fs::rename(base_ / "collection.csv", base_ / "saved.csv");
    fs::create_directories(base_ / "collection.csv" / "inside");
    // Both a new slot and a retake must fail whole. The retake must not swap in its image either,
    // which is why 101_1.png still reads "first".
    for (const int impression : {2, 1}) {  // a new impression, and a retake of the first
        const auto message = folder.Keep(Row(101, impression), Bytes("new"));
        ASSERT_TRUE(message);
        EXPECT_NE(message->find("Impression 101_" + std::to_string(impression) + " was not kept"), std::string::npos);
        // The count, 1 impression, is what the folder held before the failed Keep.
        EXPECT_NE(message->find("Everything kept before is unchanged (1 impression in"), std::string::npos) << *message;
    }
    // No staged or partial file is left behind by either failed Keep.
    EXPECT_EQ(Names(base_), (std::set<std::string>{"101_1.png", "collection.csv", "saved.csv"}));
    EXPECT_EQ(Read(base_ / "101_1.png"), "first");
    EXPECT_EQ(Read(base_ / "saved.csv"), manifest);
}

TEST_F(CollectionFolderTest, AFullDiskKeepsEverythingWrittenBefore) {
    collect_test::SmallFileSystem disk(base_ / "small", 64);
    // Without a mounted small file system, the disk cannot be filled, so the test is skipped.
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    CollectionFolder folder = Opened(disk.Path());
    const std::string image(6000, 'i');
    for (int impression = 1; impression <= 3; ++impression)
        ASSERT_EQ(folder.Keep(Row(101, impression), Bytes(image)), std::nullopt);
    const std::string manifest = Read(disk.Path() / "collection.csv");
    const auto written = Names(disk.Path());

    // An image larger than the room left.
    const auto tooLarge = folder.Keep(Row(101, 4), Bytes(std::string(100 * 1024, 'x')));
    ASSERT_TRUE(tooLarge);
    EXPECT_NE(tooLarge->find("No space left on device"), std::string::npos) << *tooLarge;
    EXPECT_NE(tooLarge->find("(3 impressions in " + disk.Path().string() + ")"), std::string::npos) << *tooLarge;

    // Room for the image, none for the manifest written beside it.
    const std::uint64_t filler = disk.FreeBytes() - collect_test::SmallFileSystem::kPage;
    Write(disk.Path() / "filler", std::string(filler, 'f'));
    // Checks that exactly one kPage is left free; otherwise the case below would not be the one
    // meant.
    ASSERT_EQ(disk.FreeBytes(), collect_test::SmallFileSystem::kPage);
    const auto noRoomForRow = folder.Keep(Row(101, 4), Bytes("small"));
    ASSERT_TRUE(noRoomForRow);
    EXPECT_NE(noRoomForRow->find("No space left on device"), std::string::npos) << *noRoomForRow;

    fs::remove(disk.Path() / "filler");
    // With the filler gone, the names and manifest equal those before both failures, so neither
    // Keep left an image, staged file or row.
    EXPECT_EQ(Names(disk.Path()), written);
    EXPECT_EQ(Read(disk.Path() / "collection.csv"), manifest);
    for (int impression = 1; impression <= 3; ++impression)
        EXPECT_EQ(Read(disk.Path() / ("101_" + std::to_string(impression) + ".png")), image);
    // With room again, the collection goes on.
    EXPECT_EQ(folder.Keep(Row(101, 4), Bytes("small")), std::nullopt);
}

TEST_F(CollectionFolderTest, AReadOnlyFolderIsRefusedAndLosesNothing) {
    collect_test::SmallFileSystem disk(base_ / "ro", 64);
    const bool root = ::geteuid() == 0;
    // As root, permission bits do not stop writes, so only a read-only mount can make the case.
    // Without root, a chmod is used instead.
    if (root && !disk.Mounted()) GTEST_SKIP() << "root writes anywhere, and no file system could be mounted read-only";
    const fs::path dir = disk.Path();
    CollectionFolder folder = Opened(dir);
    ASSERT_EQ(folder.Keep(Row(101, 1), Bytes("first")), std::nullopt);
    const std::string manifest = Read(dir / "collection.csv");
    struct Writable {  // the folder can be cleared away afterwards
        fs::path dir;
        ~Writable() {
            std::error_code ignored;
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    } writableAgain{dir};
    if (root)
        ASSERT_TRUE(disk.MakeReadOnly());
    else
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    // The expected error text depends on which way the folder was made unwritable.
    const std::string reason = root ? "Read-only file system" : "Permission denied";

    const auto message = folder.Keep(Row(101, 2), Bytes("second"));
    ASSERT_TRUE(message);
    EXPECT_NE(message->find(reason), std::string::npos) << *message;
    // Once the folder cannot be written, Open refuses it too, with a full sentence that names the
    // folder and reason.
    const std::string refusal = Refusal(dir);
    EXPECT_EQ(refusal, "The folder " + dir.string() + " cannot be written to: " + reason + ".");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"101_1.png", "collection.csv"}));
    EXPECT_EQ(Read(dir / "101_1.png"), "first");
    EXPECT_EQ(Read(dir / "collection.csv"), manifest);
}

}  // namespace
