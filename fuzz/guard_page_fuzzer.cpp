// Without ASan: each string ends just before an inaccessible page and is
// read-only, and the record ends at a page end, so any read past a terminator
// or any write outside the record faults.
#include <korvane/date_parser.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    return 0;
}
