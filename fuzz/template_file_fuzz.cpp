// Scans and rewrites template files of arbitrary contents and checks what
// must hold for every file: the scan yields exactly the whole records in
// order, names never exceed their field, and a rewrite changes nothing but
// the chosen record's template field.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "enrollment/template_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "template file invariant broken: %s\n", what);
        std::abort();
    }
}

// Built once per process: a private folder under /dev/shm when it exists, else under the temp
// directory, removed at exit. Every run reuses the same file inside it.
const std::filesystem::path& WorkFile() {
    static const std::filesystem::path file = [] {
        // Memory-backed when possible: appends and rewrites flush to the disk.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "halvard-fuzz-XXXXXX").string();
        Check(::mkdtemp(pattern.data()) != nullptr, "a private work folder");
        // Static, so the atexit lambda, which cannot capture, can still reach the folder.
        static const std::filesystem::path folder = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return folder / enrollment::kTemplateFileName;
    }();
    return file;
}

void Write(const Bytes& bytes) {
    // Truncating makes the file hold exactly these bytes, whatever an earlier run left.
    std::ofstream out(WorkFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Check(static_cast<bool>(out.flush()), "writing the input file");
}

Bytes Read() {
    std::ifstream in(WorkFile(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each record must appear at index times kRecordSize, with its name at the record start and its
// template 12 bytes later. A trailing partial record must not be returned, so one and a half
// records' worth of bytes yields exactly one.
void CheckScan(const Bytes& contents) {
    enrollment::TemplateFileReader reader(WorkFile());
    Check(!reader.OpenError(), "a regular file opens for scanning");
    std::uint64_t count = 0;
    while (auto record = reader.Next()) {
        Check(record->index == count, "records come in file order");
        const std::size_t offset = count * enrollment::kRecordSize;
        Check(std::equal(record->name.begin(), record->name.end(), contents.begin() + offset), "name bytes");
        Check(std::equal(record->templ.begin(), record->templ.end(), contents.begin() + offset + 12), "template bytes");
        const std::string name = enrollment::NameFromField(record->name);
        // The decoded name must fit the field and hold no NUL byte, whatever the field's bytes
        // are.
        Check(name.size() <= enrollment::kNameFieldSize && name.find('\0') == std::string::npos, "name");
        ++count;
    }
    Check(!reader.ReadError(), "no read error");
    Check(count == contents.size() / enrollment::kRecordSize, "every whole record, no partial one");
}

void CheckRewrite(const Bytes& contents, std::int64_t index, std::uint8_t fill) {
    enrollment::TemplateRecordEditor editor(WorkFile());
    enrollment::TemplateField stored{};
    enrollment::NameField name{};
    enrollment::TemplateField learned;
    learned.fill(fill);
    const std::uint64_t whole = contents.size() / enrollment::kRecordSize;
    const bool present = index >= 0 && static_cast<std::uint64_t>(index) < whole;
    bool wrote = false;
    // The whole chain must succeed only when the index names a whole record. Negative indexes, and
    // indexes at or past the last whole record, must fail somewhere along it.
    if (editor.SeekRecord(index) && editor.ReadName(name) && editor.ReadTemplate(stored) &&
        editor.SeekBackToTemplate() && editor.WriteTemplate(learned))
        wrote = editor.Close();
    Check(wrote == present, "a rewrite succeeds exactly for a whole record");

    const Bytes after = Read();
    Check(after.size() == contents.size(), "the length never changes");
    for (std::size_t i = 0; i < after.size(); ++i) {
        // After a successful rewrite, the bytes from 12 past the record's start up to the next
        // record are the template field and must all equal fill. Every other byte must be
        // unchanged, and after a failed rewrite, every byte.
        const bool inField = wrote && i >= index * enrollment::kRecordSize + 12 &&
                             i < (index + 1) * enrollment::kRecordSize;
        Check(after[i] == (inField ? fill : contents[i]), "only the template field changes");
    }
}

void CheckAppend(const Bytes& contents) {
    // AppendRecord's result is false on success, hence the negation.
    Check(!enrollment::AppendRecord(enrollment::FieldFromName("Fuzz", 10), {}, WorkFile()), "append succeeds");
    const Bytes after = Read();
    // The append drops a partial tail: one and a half records of bytes must become exactly two
    // records, the first unchanged.
    const std::size_t whole = contents.size() / enrollment::kRecordSize * enrollment::kRecordSize;
    Check(after.size() == whole + enrollment::kRecordSize, "append lands on the record grid");
    Check(std::equal(contents.begin(), contents.begin() + static_cast<std::ptrdiff_t>(whole), after.begin()),
          "whole records stay where they are");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first bytes choose the record to rewrite, the learned byte and how
    // often the rest is repeated to form the file (so that files span several
    // of the scan's read chunks).
    if (size < 4) return 0;
    // Two bytes form a little-endian signed 16-bit index, so negative and far out-of-range indexes
    // are tried as well; for example, 0xFF 0xFF gives -1.
    const std::int64_t index = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    const std::uint8_t fill = data[2];
    // Between 1 and 128 copies of the rest form the file.
    const std::size_t repeats = 1 + data[3] % 128;
    Bytes contents;
    for (std::size_t i = 0; i < repeats; ++i) contents.insert(contents.end(), data + 4, data + size);

    Write(contents);
    CheckScan(contents);
    CheckRewrite(contents, index, fill);
    // Written again because CheckRewrite may have changed the file.
    Write(contents);
    CheckAppend(contents);
    return 0;
}
