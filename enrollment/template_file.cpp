/*
 * Stores and reads 512-byte records (12-byte name field, then 500-byte template field) through the
 * platform file module's reads and writes, each done at an offset it is given. AppendRecord places
 * one whole record at the end of the last whole record and keeps the partial tail in memory, so a
 * failed write, flush or close can truncate the file and put the tail back. TemplateFileReader
 * streams the file in chunks of 64 records and hands out views into its buffer.
 * TemplateRecordEditor keeps one byte position that its seek, read and write calls move in the
 * order the header gives, and it flushes on Close only when something was written. Describe turns
 * each FileProblem into the sentence an error carries.
 */
#include "enrollment/template_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/format.h"

namespace enrollment {

namespace {

// Enough whole records per read that a scan costs few system calls.
constexpr std::size_t kRecordsPerRead = 64;

using RecordBytes = std::array<std::uint8_t, kRecordSize>;

// doing is a past participle fitted into "cannot be ..."; size is used only in the TooLarge
// sentence. None and Io fall through to the errno text from ErrorText.
std::string Describe(const std::string& fileName, const char* doing, FileProblem problem, int error,
                     std::uint64_t size = 0) {
    switch (problem) {
        case FileProblem::Missing:
            return platform::Format("Template file %s does not exist", fileName.c_str());
        case FileProblem::NotRegularFile:
            return platform::Format("Template file %s cannot be %s: it is not a regular file", fileName.c_str(),
                                    doing);
        case FileProblem::TooLarge:
            return platform::Format("Template file %s is too large: %llu bytes, more than %llu records",
                                    fileName.c_str(), static_cast<unsigned long long>(size),
                                    static_cast<unsigned long long>(kMaxRecords));
        case FileProblem::None:
        case FileProblem::Io: break;
    }
    return platform::Format("Template file %s cannot be %s: %s", fileName.c_str(), doing, ErrorText(error).c_str());
}

TemplateFileError ErrorOf(const std::string& fileName, const char* doing, const OpenedFile& opened) {
    return {opened.problem, Describe(fileName, doing, opened.problem, opened.error, opened.size)};
}

// Puts the file back to its length before an append: the whole records, then
// the partial tail the append had written over.
bool PutBack(int fd, std::uint64_t wholeLength, std::span<const std::uint8_t> tail) {
    // Truncating first removes the new record; the tail is then rewritten at wholeLength. Example:
    // a 1030-byte file has wholeLength 1024 and a 6-byte tail written back at 1024.
    if (::ftruncate(fd, static_cast<off_t>(wholeLength)) != 0) return false;
    return WriteFull(fd, tail, wholeLength) == tail.size();
}

}  // namespace

// A field with no zero byte yields all 12 bytes.
std::string NameFromField(std::span<const std::uint8_t, kNameFieldSize> field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return std::string(field.begin(), end);
}

std::string NameFromField(const NameField& field) { return NameFromField(std::span<const std::uint8_t, kNameFieldSize>(field)); }

NameField FieldFromName(std::string_view name, std::size_t maxChars) {
    NameField field{};
    // The rest of the field stays zero; a 12-character name leaves no terminating zero, which
    // NameFromField handles by taking all 12 bytes.
    const std::size_t count = std::min({name.size(), maxChars, kNameFieldSize});
    std::copy_n(name.begin(), count, field.begin());
    return field;
}

std::optional<std::string> AppendRecord(const NameField& name, const TemplateField& templ,
                                        const std::filesystem::path& file) {
    const std::string fileName = file.string();
    OpenedFile opened = OpenRegularFile(file, O_RDWR | O_CREAT);
    if (opened.problem != FileProblem::None) return ErrorOf(fileName, "written", opened).text;
    const int fd = opened.handle.Get();

    // Example: size 1030 gives 1030 % 512 = 6 and wholeLength 1024, so the new record becomes
    // record 2 at byte 1024.
    const std::uint64_t wholeLength = opened.size - opened.size % kRecordSize;
    // Refusing at kMaxRecords whole records keeps the new record's index within the signed 32-bit
    // range.
    if (wholeLength / kRecordSize >= kMaxRecords)
        return Describe(fileName, "written", FileProblem::TooLarge, 0, opened.size);

    // The partial tail is kept in memory so that a failed append leaves the
    // file byte for byte as it was.
    RecordBytes tailBytes{};
    // The tail is size modulo 512, so it always fits in one RecordBytes.
    const auto tail = std::span(tailBytes).first(static_cast<std::size_t>(opened.size - wholeLength));
    if (!tail.empty() && ReadFull(fd, tail, wholeLength) != static_cast<long long>(tail.size()))
        return Describe(fileName, "read", FileProblem::Io, errno);

    RecordBytes record{};
    std::copy(name.begin(), name.end(), record.begin());
    std::copy(templ.begin(), templ.end(), record.begin() + kNameFieldSize);

    int error = 0;
    // The write at wholeLength covers the partial tail. Success is returned only after the data is
    // synced and the close also succeeded.
    if (WriteFull(fd, record, wholeLength) != record.size()) {
        error = errno;
    } else if (::fdatasync(fd) != 0) {
        error = errno;
    } else if ((error = opened.handle.Close()) == 0) {
        return std::nullopt;
    }

    // A still-open handle means the write or the sync failed; after a failed close the file must
    // be reopened to undo the append.
    if (opened.handle.IsOpen()) {
        PutBack(fd, wholeLength, tail);
    } else {
        // The close failed: reopen to take the record back out.
        OpenedFile again = OpenRegularFile(file, O_WRONLY);
        if (again.problem == FileProblem::None) PutBack(again.handle.Get(), wholeLength, tail);
    }
    // error is the errno of the failed step; PutBack's outcome does not change the text.
    return Describe(fileName, "written", FileProblem::Io, error);
}

bool DeleteTemplateFile(const std::filesystem::path& file) { return ::unlink(file.c_str()) == 0; }

TemplateFileReader::TemplateFileReader(const std::filesystem::path& file) : fileName_(file.string()) {
    OpenedFile opened = OpenRegularFile(file, O_RDONLY);
    // More than kMaxRecords whole records would give indices outside the signed 32-bit range.
    if (opened.problem == FileProblem::None && opened.size / kRecordSize > kMaxRecords) opened.problem = FileProblem::TooLarge;
    if (opened.problem != FileProblem::None) {
        openError_ = ErrorOf(fileName_, "read", opened);
        return;
    }
    file_ = std::move(opened.handle);
    buffer_.resize(kRecordsPerRead * kRecordSize);
}

std::optional<RecordView> TemplateFileReader::Next() {
    if (nextIndex_ >= kMaxRecords) return std::nullopt;
    // Fewer than 512 unread bytes left means a refill is needed before the next record.
    if (end_ - begin_ < kRecordSize && !Refill()) return std::nullopt;
    const std::uint8_t* record = buffer_.data() + begin_;
    begin_ += kRecordSize;
    // The spans point into buffer_, which Refill shifts, hence they stay valid only until the next
    // call.
    return RecordView{nextIndex_++, std::span<const std::uint8_t, kNameFieldSize>(record, kNameFieldSize),
                      std::span<const std::uint8_t, kTemplateFieldSize>(record + kNameFieldSize, kTemplateFieldSize)};
}

bool TemplateFileReader::Refill() {
    if (atEnd_ || !file_.IsOpen()) return false;
    const std::size_t kept = end_ - begin_;
    // Moving the leftover bytes to the front joins a record split across two reads.
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_), buffer_.begin() + static_cast<std::ptrdiff_t>(end_),
              buffer_.begin());
    begin_ = 0;
    end_ = kept;
    const auto room = std::span(buffer_).subspan(kept);
    const long long n = ReadFull(file_.Get(), room, fileOffset_);
    if (n < 0) {
        readError_ = TemplateFileError{FileProblem::Io, Describe(fileName_, "read", FileProblem::Io, errno)};
        atEnd_ = true;
        return false;
    }
    fileOffset_ += static_cast<std::uint64_t>(n);
    end_ += static_cast<std::size_t>(n);
    // A short read means end of file. Example: a 1030-byte file gives one read of 1030 bytes, two
    // records, then 6 leftover bytes and no further read.
    if (static_cast<std::size_t>(n) < room.size()) atEnd_ = true;
    return end_ >= kRecordSize;
}

TemplateRecordEditor::TemplateRecordEditor(const std::filesystem::path& file) : fileName_(file.string()) {
    // Without O_CREAT a missing file is an open error and nothing is created.
    OpenedFile opened = OpenRegularFile(file, O_RDWR);
    if (opened.problem != FileProblem::None) {
        openError_ = ErrorOf(fileName_, "opened", opened);
        return;
    }
    file_ = std::move(opened.handle);
}

bool TemplateRecordEditor::SeekRecord(std::int64_t index) {
    if (!file_.IsOpen() || index < 0 || static_cast<std::uint64_t>(index) > kMaxRecords) return false;
    // Only the position changes; reading past the end fails later in ReadName.
    position_ = static_cast<std::uint64_t>(index) * kRecordSize;
    return true;
}

bool TemplateRecordEditor::ReadName(NameField& name) {
    if (!file_.IsOpen() || ReadFull(file_.Get(), name, position_) != static_cast<long long>(name.size())) return false;
    position_ += name.size();
    return true;
}

bool TemplateRecordEditor::ReadTemplate(std::span<std::uint8_t, kTemplateFieldSize> templ) {
    if (!file_.IsOpen() || ReadFull(file_.Get(), templ, position_) != static_cast<long long>(templ.size()))
        return false;
    position_ += templ.size();
    return true;
}

bool TemplateRecordEditor::SeekBackToTemplate() {
    if (!file_.IsOpen() || position_ < kTemplateFieldSize) return false;
    position_ -= kTemplateFieldSize;
    return true;
}

bool TemplateRecordEditor::WriteTemplate(std::span<const std::uint8_t, kTemplateFieldSize> templ) {
    if (!file_.IsOpen()) return false;
    // Only an existing field is rewritten: the file must not grow.
    TemplateField previous{};
    // Reading first fails for a field past the end of the file, so the file never grows, and it
    // keeps the old bytes for restoring.
    if (ReadFull(file_.Get(), previous, position_) != static_cast<long long>(previous.size())) return false;
    // Set before writing so Close syncs even after a cut-off write and its restore.
    wrote_ = true;
    if (WriteFull(file_.Get(), templ, position_) == templ.size()) return true;
    WriteFull(file_.Get(), previous, position_);
    return false;
}

bool TemplateRecordEditor::Close() {
    if (!file_.IsOpen()) return false;
    // The close is attempted even when the sync failed.
    const bool flushed = !wrote_ || ::fdatasync(file_.Get()) == 0;
    const bool closed = file_.Close() == 0;
    return flushed && closed;
}

}  // namespace enrollment
