// The pieces every entry point of the C ABI shares: statuses and their
// names, the error record, the options, the copy of a text.
#include <cstdlib>
#include <cstring>

#include "c_api.h"

namespace korvane::timestamps::api {
namespace {

// Serves the other entry points with four things: error records filled, options turned into
// CallRules, texts copied with a NUL after them, and outcomes mapped to statuses. A refusal in
// readOptions goes through fail, which hands back the status it was given. TextCopy uses its own
// array for short texts and the thread's longText for longer ones, so threads share no buffer. The
// names below stand in the numeric order of the statuses, because korvane_ts_status_name indexes
// them directly.
constexpr const char* statusNames[] = {
    "ok",              "no match",        "text left over",   "no such time",
    "out of range",    "skipped time",    "repeated time",    "not a time",
    "bad format",      "bad argument",    "unknown zone",     "out of memory",
    "output too short", "not detected"};
// A status added at the end without a name stops the build here, which keeps the lookup in
// korvane_ts_status_name inside the table.
static_assert(sizeof statusNames / sizeof statusNames[0] == KORVANE_TS_NOT_DETECTED + 1,
              "a name for every status");

// The thread's copy of a long text: grown, never shrunk, freed with the
// thread. malloc rather than new, so that a text too long for memory is a
// status and not an exception.
struct LongTextBuffer {
    char* data = nullptr;
    std::size_t capacity = 0;
    LongTextBuffer() = default;
    LongTextBuffer(const LongTextBuffer&) = delete;
    LongTextBuffer& operator=(const LongTextBuffer&) = delete;
    ~LongTextBuffer() { std::free(data); }

    // When realloc fails the old block stays valid, so `data` and `capacity` are changed only
    // after success and the destructor still frees the right pointer.
    char* reserve(std::size_t size) {
        if (size <= capacity) return data;
        char* grown = static_cast<char*>(std::realloc(data, size));
        if (grown == nullptr) return nullptr;
        data = grown;
        capacity = size;
        return data;
    }
};

// One block serves the whole thread: a second long TextCopy overwrites or moves what the first
// points to, so only one may be in use at a time on a thread.
thread_local LongTextBuffer longText;

// The rules by their KORVANE_TS_RULE_ numbers.
constexpr LocalRule localRules[] = {LocalRule::refuse,   LocalRule::earlier,
                                    LocalRule::later,    LocalRule::notATime,
                                    LocalRule::shiftForward, LocalRule::shiftBackward};
static_assert(sizeof localRules / sizeof localRules[0] == KORVANE_TS_RULE_SHIFT_BACKWARD + 1,
              "a rule for every number");

// The range is checked before the number is used as an index, as it comes straight from the
// caller's options.
bool ruleOf(std::int32_t value, LocalRule& rule) {
    if (value < 0 || value > KORVANE_TS_RULE_SHIFT_BACKWARD) return false;
    rule = localRules[value];
    return true;
}

} // namespace

// Returns the status even when there is no record to fill, so callers can end with `return
// fail(...)` in either case.
std::int32_t fail(korvane_ts_error* error, std::int32_t status, std::uint64_t offset,
                  const char* message) {
    if (error != nullptr) {
        error->status = status;
        error->reserved = 0;
        error->offset = offset;
        const std::size_t room = sizeof error->message - 1;
        std::size_t length = std::strlen(message);
        if (length > room) {
            // Cut at a character's start, so that what is kept stays UTF-8.
            length = room;
            // Bytes of the form 10xxxxxx continue a character. If the cut falls between 0xC3 and
            // 0xA9, message[length] is 0xA9 and the loop steps back once, so the 0xC3 is dropped
            // too. Reading message[length] is in bounds because the message is longer than `room`.
            while (length > 0 && (static_cast<unsigned char>(message[length]) & 0xC0) == 0x80) {
                --length;
            }
        }
        std::memcpy(error->message, message, length);
        error->message[length] = '\0';
    }
    return status;
}

// Starts from fresh defaults, so nothing from an earlier call stays in `out`. `status` is written
// only on refusal; null options mean the defaults.
bool readOptions(const korvane_ts_options* options, CallRules& out, korvane_ts_error* error,
                 std::int32_t& status) {
    out = CallRules{};
    out.rules.nanoseconds = true;
    out.rules.anyCase = false; // names as written, unless the flag says
    if (options == nullptr) return true;
    for (const std::uint32_t word : options->reserved) {
        if (word != 0) {
            status = fail(error, KORVANE_TS_BAD_ARGUMENT, 0,
                          "the reserved words of korvane_ts_options must be zero");
            return false;
        }
    }
    if (!ruleOf(options->repeated, out.rules.repeated) ||
        !ruleOf(options->skipped, out.rules.skipped)) {
        status = fail(error, KORVANE_TS_BAD_ARGUMENT, 0,
                      "repeated and skipped must each be a KORVANE_TS_RULE_ value");
        return false;
    }
    if (options->repeated == KORVANE_TS_RULE_SHIFT_FORWARD ||
        options->repeated == KORVANE_TS_RULE_SHIFT_BACKWARD) {
        status = fail(error, KORVANE_TS_BAD_ARGUMENT, 0,
                      "a repeated time cannot be shifted: give raise, earliest, latest or "
                      "not-a-time for it");
        return false;
    }
    if ((options->flags & ~std::uint32_t{KORVANE_TS_PREFIX | KORVANE_TS_ANY_CASE}) != 0) {
        status = fail(error, KORVANE_TS_BAD_ARGUMENT, 0, "unknown flags in korvane_ts_options");
        return false;
    }
    out.prefix = (options->flags & KORVANE_TS_PREFIX) != 0;
    out.rules.anyCase = (options->flags & KORVANE_TS_ANY_CASE) != 0;
    // The zone is borrowed from the caller's handle, not copied, so the handle must outlive the
    // use of these rules.
    out.zone = options->zone != nullptr ? &options->zone->zone : nullptr;
    out.rules.zone = out.zone;
    return true;
}

TextCopy::TextCopy(const char* text, std::size_t size) : data_(small_) {
    // A text of KORVANE_TS_SHORT_TEXT bytes still fits on the stack with its NUL. SIZE_MAX is
    // refused first, since adding 1 would wrap to 0 and reserve would report success.
    if (size >= sizeof small_) data_ = size == SIZE_MAX ? nullptr : longText.reserve(size + 1);
    if (data_ == nullptr) return;
    // An empty text may come with a null pointer, which memcpy must not be given even for 0 bytes.
    if (size != 0) std::memcpy(data_, text, size);
    data_[size] = '\0';
}

const TimeZone& utcZone() {
    static const TimeZone utc;
    return utc;
}

std::string& threadScratch() {
    thread_local std::string scratch;
    return scratch;
}

std::int32_t statusOf(ItemOutcome outcome) {
    switch (outcome) {
    case ItemOutcome::value:
        return KORVANE_TS_OK;
    case ItemOutcome::missing:
        return KORVANE_TS_NOT_A_TIME;
    case ItemOutcome::noMatch:
        return KORVANE_TS_NO_MATCH;
    case ItemOutcome::noTime:
        return KORVANE_TS_INVALID_TIME;
    case ItemOutcome::outOfRange:
        return KORVANE_TS_OUT_OF_RANGE;
    case ItemOutcome::repeated:
        return KORVANE_TS_REPEATED_TIME;
    case ItemOutcome::skipped:
        return KORVANE_TS_SKIPPED_TIME;
    }
    // Reached only by a value that is none of the cases above.
    return KORVANE_TS_INVALID_TIME;
}

} // namespace korvane::timestamps::api

extern "C" {

KORVANE_TS_API const char* korvane_ts_status_name(std::int32_t status) {
    // Any number may be asked for: one outside the table gets a fixed text instead of a null
    // pointer. The strings returned are literals, so the caller must not free them.
    if (status < 0 || status > KORVANE_TS_NOT_DETECTED) return "unknown status";
    return korvane::timestamps::api::statusNames[status];
}

KORVANE_TS_API std::uint32_t korvane_ts_version(void) {
    return KORVANE_TS_VERSION_NUMBER;
}

} // extern "C"
