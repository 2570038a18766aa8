// Without ASan: each string ends just before an inaccessible page and is
// read-only, and the record ends at a page end, so any read past a terminator
// or any write outside the record faults. The timestamp library's C entry
// points get the same texts with no terminator at all: their last byte is
// the area's last, so a read past a length faults.
#include <korvane/date_parser.h>
#include <korvane/timestamps.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "fuzz_input.h"

namespace {

constexpr std::size_t maxLength = 1 << 16;

// A writable-then-read-only area of whole pages followed by a PROT_NONE page.
class GuardedArea {
  public:
    explicit GuardedArea(std::size_t bytes) {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        size_ = (bytes + page_ - 1) / page_ * page_;
        void* p = mmap(nullptr, size_ + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
        if (p == MAP_FAILED) std::abort();
        base_ = static_cast<char*>(p);
        if (mprotect(base_ + size_, page_, PROT_NONE) != 0) std::abort();
    }
    char* end() const { return base_ + size_; }
    void writable(bool yes) const {
        if (mprotect(base_, size_, yes ? PROT_READ | PROT_WRITE : PROT_READ) != 0) std::abort();
    }

  private:
    char* base_ = nullptr;
    std::size_t size_ = 0;
    std::size_t page_ = 0;
};

// Copies the string so that its NUL is the area's last byte, then seals it.
const char* placeAtEnd(const GuardedArea& area, const char* bytes, std::size_t length) {
    area.writable(true);
    char* start = area.end() - length - 1;
    std::memcpy(start, bytes, length);
    start[length] = '\0';
    area.writable(false);
    return start;
}

// The bytes with their last one the area's last, and no NUL after them.
const char* placeUnterminated(const GuardedArea& area, const char* bytes, std::size_t length) {
    area.writable(true);
    char* start = area.end() - length;
    std::memcpy(start, bytes, length);
    area.writable(false);
    return start;
}

void runTimestampEntryPoints(const GuardedArea& formatArea, const GuardedArea& inputArea,
                             const fuzzing::Split& parts) {
    const char* format = placeUnterminated(formatArea, parts.format, parts.formatLength);
    const char* input = placeUnterminated(inputArea, parts.input, parts.inputLength);
    korvane_ts_error error;
    korvane_ts_format* compiled = korvane_ts_format_compile(format, parts.formatLength, &error);
    korvane_ts_detected found[4];
    std::size_t count = 0;
    const korvane_ts_text value{input, parts.inputLength};
    static_cast<void>(korvane_ts_detect_values(&value, 1, 0, found, 4, &count, &error));
    if (compiled == nullptr) return;
    korvane_ts_result result;
    for (const std::uint32_t flags : {0U, std::uint32_t{KORVANE_TS_PREFIX | KORVANE_TS_ANY_CASE}}) {
        korvane_ts_options options{};
        options.flags = flags;
        if (korvane_ts_parse(compiled, input, parts.inputLength, &options, &result, &error) ==
                KORVANE_TS_OK &&
            result.end > parts.inputLength) {
            std::abort();
        }
    }
    if (korvane_ts_find(compiled, input, parts.inputLength, nullptr, &result, &error) ==
            KORVANE_TS_OK &&
        (result.begin > result.end || result.end > parts.inputLength)) {
        std::abort();
    }
    std::int64_t out[2];
    static_cast<void>(
        korvane_ts_parse_texts(compiled, &value, 1, nullptr, out, 1, nullptr, 1, nullptr));
    // Two records that fill the area to its end, with no NUL in the last.
    static_cast<void>(korvane_ts_parse_records(compiled, input, parts.inputLength / 2, 2, nullptr,
                                               out, 2, nullptr, 1, nullptr));
    korvane_ts_format_free(compiled);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const GuardedArea formatArea(maxLength + 1);
    static const GuardedArea inputArea(maxLength + 1);
    static const GuardedArea recordArea(sizeof(tm));
    if (size > maxLength) return 0;

    const fuzzing::Split parts = fuzzing::split(data, size);
    const char* format = placeAtEnd(formatArea, parts.format, parts.formatLength);
    const char* input = placeAtEnd(inputArea, parts.input, parts.inputLength);

    recordArea.writable(true);
    tm* record = reinterpret_cast<tm*>(recordArea.end() - sizeof(tm));
    tm before;
    fuzzing::fillWithMarkers(before);
    *record = before;
    const char* end = DateParser::windowsStrptime(input, format, record);
    if (end != nullptr && (end < input || end > input + parts.inputLength)) std::abort();
    if (!fuzzing::onlyWritableChanged(before, *record, fuzzing::writableFields(format)))
        std::abort();

    *record = before;
    if (DateParser::CDateParser::strpTime(input, format, record) != end) std::abort();
    runTimestampEntryPoints(formatArea, inputArea, parts);
    return 0;
}
