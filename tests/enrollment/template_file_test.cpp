// The template file on its own: append, scan, in-place rewrite and delete on
// small fixture files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "enrollment/template_file.h"
#include "tests/enrollment/template_fixtures.h"
#include "tests/support/page_fixture.h"

namespace {

using namespace enrollment;
using namespace enrollment_test;
using testing_support::ScopedWorkingDirectory;

// Every byte holds the value, so a scan can check a record by its first and last template bytes
// alone.
TemplateField TemplateOf(std::uint8_t value) {
    TemplateField t;
    t.fill(value);
    return t;
}

struct ScannedRecord {
    std::uint64_t index;
    std::string name;
    std::uint8_t firstTemplateByte;
    std::uint8_t lastTemplateByte;
    bool operator==(const ScannedRecord&) const = default;
};

// Calls Next until it returns empty, keeping the index, the decoded name and the template's two
// end bytes of each record.
std::vector<ScannedRecord> ScanAll(TemplateFileReader& reader) {
    std::vector<ScannedRecord> records;
    while (auto r = reader.Next()) records.push_back({r->index, NameFromField(r->name), r->templ.front(), r->templ.back()});
    return records;
}

// FieldFromName cuts at the given limit and zero-fills the rest, up to 12 bytes. NameFromField
// stops at the first zero, or after all 12 bytes when there is none, as the all-'Z' field shows.
TEST(TemplateFields, NameStopsAtTheFirstZeroAndNeverPassesTwelveBytes) {
    EXPECT_EQ(NameFromField(FieldFromName("abc", 10)), "abc");
    NameField full;
    full.fill('Z');
    EXPECT_EQ(NameFromField(full), std::string(12, 'Z'));

    const NameField ten = FieldFromName("ABCDEFGHIJKLMN", 10);
    EXPECT_EQ(NameFromField(ten), "ABCDEFGHIJ");
    EXPECT_EQ(ten[10], 0);
    EXPECT_EQ(ten[11], 0);
    EXPECT_EQ(NameFromField(FieldFromName("ABCDEFGHIJKLMN", 11)), "ABCDEFGHIJK");
}

TEST(TemplateFileAppend, RecordsFollowEachOtherInEnrollmentOrder) {
    ScopedWorkingDirectory cwd;
    EXPECT_FALSE(AppendRecord(FieldFromName("Ann", 10), TemplateOf(1)));
    EXPECT_FALSE(AppendRecord(FieldFromName("Bob", 10), TemplateOf(2)));
    // A repeated name gets a record of its own after the others.
    EXPECT_FALSE(AppendRecord(FieldFromName("Ann", 10), TemplateOf(3)));  // names are no keys
    EXPECT_EQ(ReadFile(kTemplateFileName), Concat({Record("Ann", 1), Record("Bob", 2), Record("Ann", 3)}));
}

// The file holds 512 + 100 bytes. The first append must start at offset 512 and overwrite the torn
// bytes, which leaves 1536 bytes: three whole records that the scan numbers 0, 1 and 2.
TEST(TemplateFileAppend, WritesOverATornTailSoLaterRecordsStayOnTheGrid) {
    ScopedWorkingDirectory cwd;
    const Bytes first = Record("Ann", 1);
    WriteFile(kTemplateFileName, Concat({first, Filled(100, 0xEE)}));

    EXPECT_FALSE(AppendRecord(FieldFromName("Bob", 10), TemplateOf(2)));
    EXPECT_FALSE(AppendRecord(FieldFromName("Cy", 10), TemplateOf(3)));

    EXPECT_EQ(ReadFile(kTemplateFileName), Concat({first, Record("Bob", 2), Record("Cy", 3)}));
    TemplateFileReader reader;
    EXPECT_EQ(ScanAll(reader), (std::vector<ScannedRecord>{{0, "Ann", 1, 1}, {1, "Bob", 2, 2}, {2, "Cy", 3, 3}}));
}

// The whole file is 1024 bytes, so a limit of 1024 lets no byte of the new record in and 1224 lets
// 200 of its 512 in. The torn file is 1124 bytes, and 1174 allows 50 more. Each time the file must
// read back byte for byte as before, so partly written bytes are gone and the torn tail is kept.
TEST(TemplateFileAppend, AWriteThatIsCutOffLeavesTheFileAsItWas) {
    struct Case {
        const char* what;
        Bytes before;
        rlim_t limit;  // bytes the file may reach
    };
    const Bytes whole = Concat({Record("Ann", 1), Record("Bob", 2)});
    const Bytes torn = Concat({whole, Filled(100, 0xEE)});
    for (const Case& c : {Case{"nothing fits", whole, whole.size()},
                          Case{"part of the record fits", whole, whole.size() + 200},
                          Case{"torn tail, part fits", torn, torn.size() + 50}}) {
        ScopedWorkingDirectory cwd;
        WriteFile(kTemplateFileName, c.before);
        std::optional<std::string> error;
        {
            // The limit covers only the append, so the fixture writes and reads around it run
            // unlimited.
            FileSizeLimit limit(c.limit);
            error = AppendRecord(FieldFromName("Cy", 10), TemplateOf(3));
        }
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(*error, "Template file QRV.bin cannot be written: File too large") << c.what;
        EXPECT_EQ(ReadFile(kTemplateFileName), c.before) << c.what;
    }
}

// A symlink to a device is refused with the same text as a directory, so the kind of file is
// judged where the link points.
TEST(TemplateFileAppend, ADirectoryOrADeviceInThePlaceOfTheFileIsReportedAndKept) {
    ScopedWorkingDirectory cwd;
    std::filesystem::create_directory(kTemplateFileName);
    EXPECT_EQ(AppendRecord(FieldFromName("Ann", 10), TemplateOf(1)),
              "Template file QRV.bin cannot be written: it is not a regular file");
    EXPECT_TRUE(std::filesystem::is_directory(kTemplateFileName));

    std::filesystem::remove(kTemplateFileName);
    std::filesystem::create_symlink("/dev/full", kTemplateFileName);
    EXPECT_EQ(AppendRecord(FieldFromName("Ann", 10), TemplateOf(1)),
              "Template file QRV.bin cannot be written: it is not a regular file");
}

// 150 records make 76800 bytes. The 511-byte tail is one byte short of a record, so it yields
// nothing and no read error is reported.
TEST(TemplateFileScan, ReadsWholeRecordsAcrossReadChunksAndIgnoresATornTail) {
    ScopedWorkingDirectory cwd;
    // More records than one read takes, so the scan crosses chunk boundaries.
    std::vector<ScannedRecord> expected;
    Bytes file;
    for (std::uint64_t i = 0; i < 150; ++i) {
        const std::string name = "U" + std::to_string(i);
        file = Concat({file, Record(name, static_cast<std::uint8_t>(i))});
        expected.push_back({i, name, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)});
    }
    WriteFile(kTemplateFileName, Concat({file, Filled(511, 0xEE)}));
    TemplateFileReader reader;
    ASSERT_FALSE(reader.OpenError());
    EXPECT_EQ(ScanAll(reader), expected);
    EXPECT_FALSE(reader.ReadError());
}

// Each size is below one 512-byte record. The open succeeds, but Next finds nothing to return.
TEST(TemplateFileScan, EmptyOrOnlyPartialFilesHoldNoRecords) {
    for (std::size_t size : {0u, 1u, 511u}) {
        ScopedWorkingDirectory cwd;
        WriteFile(kTemplateFileName, Filled(size, 'x'));
        TemplateFileReader reader;
        ASSERT_FALSE(reader.OpenError()) << size;
        EXPECT_FALSE(reader.Next()) << size;
    }
}

TEST(TemplateFileScan, FilesThatCannotBeScannedSayWhy) {
    ScopedWorkingDirectory cwd;
    {
        TemplateFileReader reader;
        ASSERT_TRUE(reader.OpenError());
        EXPECT_EQ(reader.OpenError()->problem, FileProblem::Missing);
    }
    std::filesystem::create_directory(kTemplateFileName);
    {
        TemplateFileReader reader;
        ASSERT_TRUE(reader.OpenError());
        EXPECT_EQ(reader.OpenError()->text, "Template file QRV.bin cannot be read: it is not a regular file");
        EXPECT_FALSE(reader.Next());
    }
    std::filesystem::remove(kTemplateFileName);
    // The FIFO has no writer, so an open that blocked would hang the test instead of reporting
    // NotRegularFile.
    ASSERT_EQ(::mkfifo(kTemplateFileName, 0600), 0);  // opening a FIFO for reading must not block
    {
        TemplateFileReader reader;
        ASSERT_TRUE(reader.OpenError());
        EXPECT_EQ(reader.OpenError()->problem, FileProblem::NotRegularFile);
    }
}

// With kMaxRecords at 2147483647, (2147483647 + 1) * 512 = 1099511627776 bytes, which is the size
// in the expected text. The append is refused as well, and the file keeps exactly that size.
TEST(TemplateFileScan, AFileWithMoreRecordsThanAnIndexCanCountIsRefusedUnread) {
    ScopedWorkingDirectory cwd;
    WriteFile(kTemplateFileName, {});
    // Sparse: no disk space is used.
    const std::uint64_t size = (kMaxRecords + 1) * kRecordSize;
    if (::truncate(kTemplateFileName, static_cast<off_t>(size)) != 0) GTEST_SKIP() << "no sparse file of that size here";
    TemplateFileReader reader;
    ASSERT_TRUE(reader.OpenError());
    EXPECT_EQ(reader.OpenError()->text,
              "Template file QRV.bin is too large: 1099511627776 bytes, more than 2147483647 records");
    EXPECT_TRUE(AppendRecord(FieldFromName("Ann", 10), TemplateOf(1)).has_value());
    EXPECT_EQ(std::filesystem::file_size(kTemplateFileName), size);
}

// Record 1 spans offsets 512 to 1023. Its 12-byte name ends at 523, so the 500 template bytes from
// 524 to 1023 change from 2 to 9 and nothing else changes.
TEST(TemplateFileRewrite, ChangesOnlyTheTemplateFieldOfTheRecord) {
    ScopedWorkingDirectory cwd;
    const Bytes before = Concat({Record("Ann", 1), Record("Bob", 2), Record("Cy", 3)});
    WriteFile(kTemplateFileName, before);

    TemplateRecordEditor editor;
    ASSERT_FALSE(editor.OpenError());
    NameField name{};
    TemplateField stored{};
    ASSERT_TRUE(editor.SeekRecord(1));
    ASSERT_TRUE(editor.ReadName(name));
    ASSERT_TRUE(editor.ReadTemplate(stored));
    EXPECT_EQ(NameFromField(name), "Bob");
    EXPECT_EQ(stored, TemplateOf(2));
    ASSERT_TRUE(editor.SeekBackToTemplate());
    ASSERT_TRUE(editor.WriteTemplate(TemplateOf(9)));
    ASSERT_TRUE(editor.Close());

    const Bytes after = ReadFile(kTemplateFileName);
    const auto changed = DifferingOffsets(before, after);
    ASSERT_EQ(changed.size(), 500u);
    EXPECT_EQ(changed.front(), 512u + 12);
    EXPECT_EQ(changed.back(), 1023u);
}

// The file is 532 bytes, that is 512 + 20. Record 1 has its name and 8 template bytes, so ReadName
// succeeds and ReadTemplate fails. Record 2 would start at 1024, past the end, so the seek
// succeeds but ReadName fails. None of these reads changes the file size.
TEST(TemplateFileRewrite, RecordsThatAreNotThereCannotBeRead) {
    ScopedWorkingDirectory cwd;
    // One whole record, then a record cut off after its name field.
    Bytes cut = Record("Bob", 2);
    cut.resize(20);
    WriteFile(kTemplateFileName, Concat({Record("Ann", 1), cut}));
    TemplateRecordEditor editor;
    NameField name{};
    TemplateField stored{};
    EXPECT_FALSE(editor.SeekRecord(-1));
    ASSERT_TRUE(editor.SeekRecord(1));
    EXPECT_TRUE(editor.ReadName(name));
    EXPECT_FALSE(editor.ReadTemplate(stored));
    ASSERT_TRUE(editor.SeekRecord(2));
    EXPECT_FALSE(editor.ReadName(name));
    EXPECT_EQ(std::filesystem::file_size(kTemplateFileName), 532u);
}

// True only when a regular file was removed. A missing name and a directory both give false, and
// the directory stays.
TEST(TemplateFileDelete, DeletesAFileButNeitherNothingNorADirectory) {
    ScopedWorkingDirectory cwd;
    WriteFile(kTemplateFileName, Record("Ann", 1));
    EXPECT_TRUE(DeleteTemplateFile());
    EXPECT_FALSE(std::filesystem::exists(kTemplateFileName));
    EXPECT_FALSE(DeleteTemplateFile());
    std::filesystem::create_directory(kTemplateFileName);
    EXPECT_FALSE(DeleteTemplateFile());
    EXPECT_TRUE(std::filesystem::is_directory(kTemplateFileName));
}

}  // namespace
