// The template file "QRV.bin": a flat sequence of 512-byte records (12-byte
// user name field, 500-byte template field) in the current directory, shared
// by all pages. Each operation opens the file, does its work and closes it.
//
// Record k starts at byte 512 * k. The file is never read whole: the scan
// streams it, the rewrite touches one template field.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace enrollment {

// The template file works on the platform's file module.
using platform::ErrorText;
using platform::FileHandle;
using platform::FileProblem;
using platform::OpenedFile;
using platform::OpenRegularFile;
using platform::ReadFull;
using platform::WriteFull;

inline constexpr char kTemplateFileName[] = "QRV.bin";
inline constexpr std::size_t kNameFieldSize = 12;
inline constexpr std::size_t kTemplateFieldSize = 500;
inline constexpr std::size_t kRecordSize = kNameFieldSize + kTemplateFieldSize;
// A record's position must fit the page's signed 32-bit identified index.
inline constexpr std::uint64_t kMaxRecords = std::numeric_limits<std::int32_t>::max();

using NameField = std::array<std::uint8_t, kNameFieldSize>;
using TemplateField = std::array<std::uint8_t, kTemplateFieldSize>;

// The name a field holds: its bytes up to the first zero, at most 12.
std::string NameFromField(std::span<const std::uint8_t, kNameFieldSize> field);
std::string NameFromField(const NameField& field);
// A zero-filled field holding at most maxChars characters of name.
NameField FieldFromName(std::string_view name, std::size_t maxChars);

// Why the template file could not be used, with a sentence for the log
// (no line end).
struct TemplateFileError {
    FileProblem problem = FileProblem::Io;
    std::string text;
};

// Appends one whole record. Returns an error text (no line end) when the
// record could not be written whole; the file is then left as it was.
//
// A trailing partial record, left by an earlier write that was cut off, would
// shift this and every later record off the 512-byte grid and make them
// unreachable. The append therefore writes the new record over that partial
// tail, at the end of the last whole record; the partial bytes were never
// part of any record a scan could reach.
std::optional<std::string> AppendRecord(const NameField& name, const TemplateField& templ,
                                        const std::filesystem::path& file = kTemplateFileName);

// Deletes the file; false when it could not be deleted (e.g. it does not
// exist, or it is a directory).
bool DeleteTemplateFile(const std::filesystem::path& file = kTemplateFileName);

// One record as the scan read it; the spans point into the reader's buffer
// and stay valid until the next call of Next().
struct RecordView {
    std::uint64_t index = 0;
    std::span<const std::uint8_t, kNameFieldSize> name;
    std::span<const std::uint8_t, kTemplateFieldSize> templ;
};

// Reads the whole records of the file in order, a chunk at a time. A
// trailing partial record is ignored.
class TemplateFileReader {
public:
    explicit TemplateFileReader(const std::filesystem::path& file = kTemplateFileName);

    // Set when the file could not be opened for scanning.
    const std::optional<TemplateFileError>& OpenError() const { return openError_; }
    // The next whole record, or none at the end or after a read error.
    std::optional<RecordView> Next();
    // Set when a read failed before the end of the file.
    const std::optional<TemplateFileError>& ReadError() const { return readError_; }
    void Close() { file_.Close(); }

private:
    bool Refill();

    std::string fileName_;
    FileHandle file_;
    std::optional<TemplateFileError> openError_;
    std::optional<TemplateFileError> readError_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;  // the next unread byte in buffer_
    std::size_t end_ = 0;    // one past the last byte read into buffer_
    std::uint64_t fileOffset_ = 0;
    std::uint64_t nextIndex_ = 0;
    bool atEnd_ = false;
};

// Rewrites the template field of one record in place: open, seek to the
// record, read its name and template, seek back to the template field, write.
// The name field is never written and the file never changes length.
class TemplateRecordEditor {
public:
    explicit TemplateRecordEditor(const std::filesystem::path& file = kTemplateFileName);

    const std::optional<TemplateFileError>& OpenError() const { return openError_; }
    // Positions at the start of record index; fails for a negative index.
    bool SeekRecord(std::int64_t index);
    // Read the name field, then the template field, from the position on.
    bool ReadName(NameField& name);
    bool ReadTemplate(std::span<std::uint8_t, kTemplateFieldSize> templ);
    // Moves back over the template field just read.
    bool SeekBackToTemplate();
    // Writes the template field at the position. A write that is cut off puts
    // the field's previous bytes back, so the record is never left half old,
    // half new.
    bool WriteTemplate(std::span<const std::uint8_t, kTemplateFieldSize> templ);
    // Flushes what was written to the disk and closes; false if either failed.
    bool Close();

private:
    std::string fileName_;
    FileHandle file_;
    std::optional<TemplateFileError> openError_;
    std::uint64_t position_ = 0;
    bool wrote_ = false;
};

}  // namespace enrollment
