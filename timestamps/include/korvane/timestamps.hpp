// korvane-timestamps for C++17: the C ABI of <korvane/timestamps.h> behind
// handles that free themselves, std::string_view in and results out. Nothing
// here throws or is exported: every function is inline over the C calls, so
// the library keeps its C ABI alone. A failure comes back in the result,
// with the library's status, the byte where it happened and its sentence.
//
//     auto format = DateParser::CTimestampFormat::compile("%Y-%m-%dT%H:%M:%S.%f%z");
//     auto t = format->parse("2021-03-07T14:05:09.123+01:00");
//     if (t) use(t->timePoint());            // std::chrono, nanoseconds
//     else report(t.error().message());
//
// C++20 compilers also take a CheckedTimestampFormat, whose directives are
// checked when the program is compiled (korvane/checked_timestamp_format.h).
#ifndef KORVANE_TIMESTAMPS_HPP
#define KORVANE_TIMESTAMPS_HPP

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "korvane/timestamps.h"

// clang 14 has consteval but does not say so. The check is built from
// korvane-module-date's directive table, installed beside this header.
#if !defined(KORVANE_TS_CHECKED_FORMAT) &&                                                         \
    ((defined(__cpp_consteval) && __cpp_consteval >= 201811L) ||                                   \
     (defined(__clang__) && __clang_major__ >= 14 && __cplusplus >= 202002L)) &&                   \
    __has_include("korvane/format_directives.h")
#define KORVANE_TS_CHECKED_FORMAT 1
#include "korvane/checked_timestamp_format.h"
#endif

#if __cplusplus >= 202002L && __has_include(<span>)
#include <span>
#endif

namespace DateParser {

// An instant to the nanosecond, on the system clock, whose epoch is the Unix
// epoch (C++20 says so; every C++17 library already counts from it).
#if __cplusplus >= 202002L && defined(__cpp_lib_chrono) && __cpp_lib_chrono >= 201907L
using TimestampTimePoint = std::chrono::sys_time<std::chrono::nanoseconds>;
#else
using TimestampTimePoint =
    std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;
#endif

// An instant of the library's, nanoseconds since the epoch, on the clock.
constexpr TimestampTimePoint toTimePoint(std::int64_t nanoseconds) noexcept {
    return TimestampTimePoint(std::chrono::nanoseconds(nanoseconds));
}

// The instant a failed item of a bulk call holds.
constexpr std::int64_t noInstant = INT64_MIN;

enum class ETimestampStatus : std::int32_t {
    ok = KORVANE_TS_OK,
    noMatch = KORVANE_TS_NO_MATCH,
    textLeft = KORVANE_TS_TEXT_LEFT,
    invalidTime = KORVANE_TS_INVALID_TIME,
    outOfRange = KORVANE_TS_OUT_OF_RANGE,
    skippedTime = KORVANE_TS_SKIPPED_TIME,
    repeatedTime = KORVANE_TS_REPEATED_TIME,
    notATime = KORVANE_TS_NOT_A_TIME,
    badFormat = KORVANE_TS_BAD_FORMAT,
    badArgument = KORVANE_TS_BAD_ARGUMENT,
    unknownZone = KORVANE_TS_UNKNOWN_ZONE,
    noMemory = KORVANE_TS_NO_MEMORY,
    outputTooShort = KORVANE_TS_OUTPUT_TOO_SHORT,
    notDetected = KORVANE_TS_NOT_DETECTED
};

// "no match", a static string.
inline const char* statusName(ETimestampStatus status) noexcept {
    return korvane_ts_status_name(static_cast<std::int32_t>(status));
}

// The version of the library loaded, as KORVANE_TS_VERSION_NUMBER.
inline std::uint32_t timestampsVersion() noexcept {
    return korvane_ts_version();
}

// What to do with a local time that a clock change skips or repeats.
enum class ELocalTimeRule : std::int32_t {
    raise = KORVANE_TS_RULE_RAISE,
    earliest = KORVANE_TS_RULE_EARLIEST,
    latest = KORVANE_TS_RULE_LATEST,
    notATime = KORVANE_TS_RULE_NOT_A_TIME,
    shiftForward = KORVANE_TS_RULE_SHIFT_FORWARD,
    shiftBackward = KORVANE_TS_RULE_SHIFT_BACKWARD
};

namespace detail {
// Made only to be filled by a C call at once.
struct Unfilled {};
constexpr Unfilled unfilled{};
} // namespace detail

// Why a call failed: the status, the byte where it happened (of the text,
// or of the format for badFormat) and a sentence saying why.
class CTimestampError {
  public:
    // No failure. The sentence's buffer is left as it is past its NUL: a
    // parse fills one in place, and a cleared one would cost it more than
    // the parse's own checks.
    CTimestampError() noexcept {
        error_.status = KORVANE_TS_OK;
        error_.reserved = 0;
        error_.offset = 0;
        error_.message[0] = '\0';
    }
    // A failure the C call that found it gave no sentence for.
    explicit CTimestampError(std::int32_t status) noexcept : CTimestampError() {
        error_.status = status;
        const char* name = korvane_ts_status_name(status);
        const std::size_t length = std::strlen(name);
        const std::size_t kept =
            length < sizeof error_.message ? length : sizeof error_.message - 1;
        std::memcpy(error_.message, name, kept);
        error_.message[kept] = '\0';
    }

    ETimestampStatus status() const noexcept {
        return static_cast<ETimestampStatus>(error_.status);
    }
    std::uint64_t offset() const noexcept { return error_.offset; }
    std::string_view message() const noexcept {
        const void* nul = std::memchr(error_.message, '\0', sizeof error_.message);
        return {error_.message,
                nul == nullptr
                    ? sizeof error_.message
                    : static_cast<std::size_t>(static_cast<const char*>(nul) - error_.message)};
    }
    const char* statusName() const noexcept { return korvane_ts_status_name(error_.status); }

    // For the C calls to fill.
    korvane_ts_error* raw() noexcept { return &error_; }
    const korvane_ts_error& raw() const noexcept { return error_; }

  private:
    korvane_ts_error error_;
};

// The value of a call that worked, or why it did not. Nothing throws: check
// ok() (or the result itself) before the value. After a failure the value is
// what the call left in it (a parse's fields read so far, a null handle).
template <typename T> class CResult {
  public:
    CResult() noexcept(std::is_nothrow_default_constructible_v<T>) = default;
    CResult(T value) noexcept(std::is_nothrow_move_constructible_v<T>) : value_(std::move(value)) {}
    CResult(T value, const CTimestampError& error) noexcept(std::is_nothrow_move_constructible_v<T>)
        : value_(std::move(value)), error_(error) {}

    bool ok() const noexcept { return error_.status() == ETimestampStatus::ok; }
    explicit operator bool() const noexcept { return ok(); }
    ETimestampStatus status() const noexcept { return error_.status(); }

    const T& value() const& noexcept { return value_; }
    T& value() & noexcept { return value_; }
    T&& value() && noexcept { return std::move(value_); }
    const T& operator*() const& noexcept { return value_; }
    T& operator*() & noexcept { return value_; }
    T&& operator*() && noexcept { return std::move(value_); }
    const T* operator->() const noexcept { return &value_; }
    T* operator->() noexcept { return &value_; }

    const CTimestampError& error() const noexcept { return error_; }

    // For the wrapper's calls, which fill both in place.
    T& rawValue() noexcept { return value_; }
    CTimestampError& rawError() noexcept { return error_; }

  private:
    T value_{};
    CTimestampError error_;
};

class CTimeZone;

// How texts are read; the default: texts without an offset are UTC, the
// text must end where the format does, case counts.
struct CParseOptions {
    const CTimeZone* zone = nullptr; // texts without an offset are local times there
    ELocalTimeRule repeated = ELocalTimeRule::raise;
    ELocalTimeRule skipped = ELocalTimeRule::raise;
    bool prefix = false;  // text may follow the match: matchEnd() says where it stopped
    bool anyCase = false; // names, AM/PM and the format's letters in any case

    korvane_ts_options toC() const noexcept;
    // All as above: the C calls take null for it, and check nothing.
    bool isDefault() const noexcept {
        return zone == nullptr && repeated == ELocalTimeRule::raise &&
               skipped == ELocalTimeRule::raise && !prefix && !anyCase;
    }
};

// One text read: the instant, the offset it was placed with, the text's
// own civil fields (before any zone; missing ones start at 1900-01-01
// 00:00:00), and where the match is. zoneName() and matched() look into
// the text read, which must outlive them.
class CTimestamp {
  public:
    CTimestamp() noexcept : raw_{} {}
    explicit CTimestamp(detail::Unfilled) noexcept {}

    std::int64_t nanoseconds() const noexcept { return raw_.nanoseconds; }
    TimestampTimePoint timePoint() const noexcept { return toTimePoint(raw_.nanoseconds); }
    // The second (floor) and the nanoseconds into it: also for an instant
    // past int64 nanoseconds.
    std::int64_t seconds() const noexcept { return raw_.seconds; }
    std::uint32_t subsecond() const noexcept { return raw_.subsecond; }
    std::chrono::seconds offset() const noexcept { return std::chrono::seconds(raw_.offset); }
    bool hasOffset() const noexcept { return raw_.has_offset != 0; } // the text gave it

    int year() const noexcept { return raw_.year; }
    int month() const noexcept { return raw_.month; }                 // 1-12
    int day() const noexcept { return raw_.day; }                     // 1-31
    int hour() const noexcept { return raw_.hour; }                   // 0-23
    int minute() const noexcept { return raw_.minute; }               // 0-59
    int second() const noexcept { return raw_.second; }               // 0-60
    int weekday() const noexcept { return raw_.weekday; }             // 0-6, Sunday 0
    int yearday() const noexcept { return raw_.yearday; }             // 1-366
    std::uint32_t fraction() const noexcept { return raw_.fraction; } // "050" is 50
    int fractionDigits() const noexcept { return raw_.fraction_digits; }

    std::size_t matchBegin() const noexcept { return static_cast<std::size_t>(raw_.begin); }
    std::size_t matchEnd() const noexcept { return static_cast<std::size_t>(raw_.end); }
    std::string_view matched() const noexcept {
        return {text_ + static_cast<std::size_t>(raw_.begin),
                static_cast<std::size_t>(raw_.end - raw_.begin)};
    }
    // The word %Z read; empty when none.
    std::string_view zoneName() const noexcept {
        if (raw_.zone_name_length == 0) return {};
        return {text_ + static_cast<std::size_t>(raw_.zone_name_begin),
                static_cast<std::size_t>(raw_.zone_name_length)};
    }

    const korvane_ts_result& raw() const noexcept { return raw_; }
    korvane_ts_result* raw(const char* text) noexcept {
        text_ = text;
        return &raw_;
    }

  private:
    korvane_ts_result raw_;
    const char* text_ = "";
};

// What a bulk call saw: its status (the first failure's, ok when every item
// was read), how many items failed, the first of them and why.
class CBulkResult {
  public:
    bool ok() const noexcept { return status_ == KORVANE_TS_OK; }
    explicit operator bool() const noexcept { return ok(); }
    ETimestampStatus status() const noexcept { return static_cast<ETimestampStatus>(status_); }
    std::uint64_t failed() const noexcept { return summary_.failed; }
    std::uint64_t firstFailed() const noexcept { return summary_.first_failed; } // when failed()
    CTimestampError firstError() const noexcept {
        CTimestampError error;
        *error.raw() = summary_.first_error;
        return error;
    }

    // For the wrapper's calls.
    korvane_ts_bulk_summary* raw() noexcept { return &summary_; }
    void setStatus(std::int32_t status) noexcept { status_ = status; }
    // Adds the summary of a call over the items from `base` on.
    void add(std::int32_t status, const korvane_ts_bulk_summary& part,
             std::uint64_t base) noexcept {
        // A call refused as a whole (a null format) failed no item, and says why.
        const bool firstReason =
            summary_.failed == 0 && (part.failed != 0 || status_ == KORVANE_TS_OK);
        if (firstReason && status != KORVANE_TS_OK) summary_.first_error = part.first_error;
        if (part.failed != 0 && summary_.failed == 0) {
            summary_.first_failed = base + part.first_failed;
        }
        summary_.failed += part.failed;
        if (status_ == KORVANE_TS_OK) status_ = status;
    }

  private:
    std::int32_t status_ = KORVANE_TS_OK;
    korvane_ts_bulk_summary summary_{};
};

namespace detail {

// A text as the C calls take it, from anything that views as one.
template <typename Text> korvane_ts_text cText(const Text& text) noexcept {
    const std::string_view view(text);
    return {view.data(), view.size()};
}

// The C arrays of texts a bulk call hands over: where the caller's texts
// already are korvane_ts_text, themselves; otherwise copied, a stretch at a
// time into a buffer on the stack, or `atOnce` (from the heap past one
// stretch) where the call must see them all: several threads share the
// work, or a sample is spread over them.
template <typename Text, typename Call>
std::int32_t forEachTextStretch(const Text* texts, std::size_t count, bool atOnce,
                                Call&& call) noexcept {
    if constexpr (std::is_same_v<Text, korvane_ts_text>) {
        return call(texts, count, std::size_t{0});
    } else {
        constexpr std::size_t stretch = 256;
        if (atOnce && count > stretch) {
            korvane_ts_text* all = new (std::nothrow) korvane_ts_text[count];
            if (all == nullptr) return KORVANE_TS_NO_MEMORY;
            for (std::size_t i = 0; i < count; ++i)
                all[i] = cText(texts[i]);
            const std::int32_t status = call(all, count, std::size_t{0});
            delete[] all;
            return status;
        }
        korvane_ts_text buffer[stretch];
        std::int32_t first = KORVANE_TS_OK;
        std::size_t base = 0;
        do {
            const std::size_t n = count - base < stretch ? count - base : stretch;
            for (std::size_t i = 0; i < n; ++i)
                buffer[i] = cText(texts[base + i]);
            const std::int32_t status = call(buffer, n, base);
            if (first == KORVANE_TS_OK) first = status;
            base += n;
        } while (base < count);
        return first;
    }
}

} // namespace detail

// A zone: UTC, a fixed offset or one of the tz database's. Move-only; frees
// itself.
class CTimeZone {
  public:
    CTimeZone() noexcept = default;
    explicit CTimeZone(korvane_ts_zone* adopted) noexcept : zone_(adopted) {}
    CTimeZone(CTimeZone&& other) noexcept : zone_(std::exchange(other.zone_, nullptr)) {}
    CTimeZone& operator=(CTimeZone&& other) noexcept {
        if (this != &other)
            korvane_ts_zone_free(std::exchange(zone_, std::exchange(other.zone_, nullptr)));
        return *this;
    }
    CTimeZone(const CTimeZone&) = delete;
    CTimeZone& operator=(const CTimeZone&) = delete;
    ~CTimeZone() { korvane_ts_zone_free(zone_); }

    // "UTC", a fixed offset as %z writes it ("+05:30"), or a name of the
    // system's tz database ("Europe/Paris").
    static CResult<CTimeZone> load(std::string_view name) noexcept {
        CResult<CTimeZone> result;
        result.rawValue().zone_ =
            korvane_ts_zone_load(name.data(), name.size(), result.rawError().raw());
        if (result.rawValue().zone_ != nullptr) result.rawError().raw()->status = KORVANE_TS_OK;
        return result;
    }
    // The same from the compiled tz files under `folder`.
    static CResult<CTimeZone> loadFrom(std::string_view folder, std::string_view name) noexcept {
        CResult<CTimeZone> result;
        result.rawValue().zone_ = korvane_ts_zone_load_from(
            folder.data(), folder.size(), name.data(), name.size(), result.rawError().raw());
        if (result.rawValue().zone_ != nullptr) result.rawError().raw()->status = KORVANE_TS_OK;
        return result;
    }
    // East of UTC all year, under a day either way.
    static CResult<CTimeZone> fixed(std::chrono::seconds east) noexcept {
        CResult<CTimeZone> result;
        const auto seconds = east.count();
        if (seconds < -86399 || seconds > 86399) {
            result.rawError() = CTimestampError(KORVANE_TS_BAD_ARGUMENT);
            return result;
        }
        result.rawValue().zone_ =
            korvane_ts_zone_fixed(static_cast<std::int32_t>(seconds), result.rawError().raw());
        if (result.rawValue().zone_ != nullptr) result.rawError().raw()->status = KORVANE_TS_OK;
        return result;
    }
    // Whether this build reads the tz database; without it, zones are UTC
    // and fixed offsets.
    static bool hasDatabase() noexcept { return korvane_ts_has_tz_database() != 0; }

    // The offset in force at `instant`.
    template <typename Duration>
    CResult<std::chrono::seconds>
    offsetAt(std::chrono::time_point<std::chrono::system_clock, Duration> instant) const noexcept {
        const auto seconds =
            std::chrono::floor<std::chrono::seconds>(instant.time_since_epoch()).count();
        std::int32_t east = 0;
        const std::int32_t status =
            korvane_ts_zone_offset_at(zone_, static_cast<std::int64_t>(seconds), &east);
        if (status != KORVANE_TS_OK) return {std::chrono::seconds(0), CTimestampError(status)};
        return std::chrono::seconds(east);
    }

    explicit operator bool() const noexcept { return zone_ != nullptr; }
    const korvane_ts_zone* get() const noexcept { return zone_; }
    korvane_ts_zone* release() noexcept { return std::exchange(zone_, nullptr); }

  private:
    korvane_ts_zone* zone_ = nullptr;
};

inline korvane_ts_options CParseOptions::toC() const noexcept {
    korvane_ts_options options{};
    options.zone = zone != nullptr ? zone->get() : nullptr;
    options.repeated = static_cast<std::int32_t>(repeated);
    options.skipped = static_cast<std::int32_t>(skipped);
    options.flags = (prefix ? static_cast<std::uint32_t>(KORVANE_TS_PREFIX) : 0U) |
                    (anyCase ? static_cast<std::uint32_t>(KORVANE_TS_ANY_CASE) : 0U);
    return options;
}

// A compiled format. Move-only; frees itself. Immutable once compiled: any
// number of threads may parse with one at once.
class CTimestampFormat {
  public:
    CTimestampFormat() noexcept = default;
    explicit CTimestampFormat(korvane_ts_format* adopted) noexcept : format_(adopted) {}
    CTimestampFormat(CTimestampFormat&& other) noexcept
        : format_(std::exchange(other.format_, nullptr)) {}
    CTimestampFormat& operator=(CTimestampFormat&& other) noexcept {
        if (this != &other) {
            korvane_ts_format_free(std::exchange(format_, std::exchange(other.format_, nullptr)));
        }
        return *this;
    }
    CTimestampFormat(const CTimestampFormat&) = delete;
    CTimestampFormat& operator=(const CTimestampFormat&) = delete;
    ~CTimestampFormat() { korvane_ts_format_free(format_); }

    // A format built at run time: checked here, its problem in the error.
    static CResult<CTimestampFormat> compile(std::string_view format) noexcept {
        CResult<CTimestampFormat> result;
        result.rawValue().format_ =
            korvane_ts_format_compile(format.data(), format.size(), result.rawError().raw());
        if (result.rawValue().format_ != nullptr) result.rawError().raw()->status = KORVANE_TS_OK;
        return result;
    }
    static CResult<CTimestampFormat> compile(const char* format) noexcept {
        return compile(format != nullptr ? std::string_view(format) : std::string_view());
    }
#if defined(KORVANE_TS_CHECKED_FORMAT) && KORVANE_TS_CHECKED_FORMAT
    // A format checked when the program was compiled.
    static CResult<CTimestampFormat> compile(CheckedTimestampFormat format) noexcept {
        return compile(format.view());
    }
#endif

    // Whether every text the format reads names an instant on its own (%z,
    // %Z, %s or %Q); else its texts are local times.
    bool isAware() const noexcept {
        return korvane_ts_format_is_aware(format_) == 1;
    }

    // `text` from its start; all of it unless options.prefix.
    CResult<CTimestamp> parse(std::string_view text,
                              const CParseOptions& options = {}) const noexcept {
        return call(korvane_ts_parse, text, options);
    }
    // The first timestamp of the format inside `line`; text may follow it.
    CResult<CTimestamp> find(std::string_view line,
                             const CParseOptions& options = {}) const noexcept {
        return call(korvane_ts_find, line, options);
    }

    // Each of `count` texts (string_view, std::string, korvane_ts_text...)
    // into out[i], noInstant for an item that failed, its status in
    // status[i] when `status` is not null. `threads` 0 or 1: this thread.
    template <typename Text>
    CBulkResult parseTexts(const Text* texts, std::size_t count, std::int64_t* out,
                           std::uint8_t* status = nullptr, const CParseOptions& options = {},
                           int threads = 1) const noexcept {
        CBulkResult result;
        const korvane_ts_options c = options.toC();
        if (out == nullptr && count != 0) {
            result.setStatus(KORVANE_TS_BAD_ARGUMENT);
            return result;
        }
        const std::int32_t first = detail::forEachTextStretch(
            texts, count, threads > 1,
            [&](const korvane_ts_text* stretch, std::size_t n, std::size_t base) noexcept {
                korvane_ts_bulk_summary part{};
                const std::int32_t s = korvane_ts_parse_texts(
                    format_, stretch, n, &c, out + base, n,
                    status != nullptr ? status + base : nullptr, threads, &part);
                result.add(s, part, base);
                return s;
            });
        result.setStatus(first);
        return result;
    }
    // A column into `out`, which must hold as many items.
    template <typename Text>
    CBulkResult parseTexts(const std::vector<Text>& texts, std::vector<std::int64_t>& out,
                           const CParseOptions& options = {}, int threads = 1) const noexcept {
        if (out.size() < texts.size()) return tooShort();
        return parseTexts(texts.data(), texts.size(), out.data(), nullptr, options, threads);
    }
#if defined(__cpp_lib_span) && __cpp_lib_span >= 202002L
    template <typename Text, std::size_t Extent>
    CBulkResult parseTexts(std::span<Text, Extent> texts, std::span<std::int64_t> out,
                           std::span<std::uint8_t> status = {}, const CParseOptions& options = {},
                           int threads = 1) const noexcept {
        if (out.size() < texts.size() || (!status.empty() && status.size() < texts.size())) {
            return tooShort();
        }
        return parseTexts(texts.data(), texts.size(), out.data(),
                          status.empty() ? nullptr : status.data(), options, threads);
    }
#endif

    // `count` records of `recordSize` bytes back to back in `records`, each
    // ending at its first NUL or at its end.
    CBulkResult parseRecords(std::string_view records, std::size_t recordSize, std::int64_t* out,
                             std::size_t outCount, std::uint8_t* status = nullptr,
                             const CParseOptions& options = {}, int threads = 1) const noexcept {
        CBulkResult result;
        const korvane_ts_options c = options.toC();
        const std::size_t count = recordSize == 0 ? 0 : records.size() / recordSize;
        result.setStatus(korvane_ts_parse_records(format_, records.data(), recordSize, count, &c,
                                                  out, outCount, status, threads, result.raw()));
        return result;
    }

    explicit operator bool() const noexcept {
        return format_ != nullptr;
    }
    const korvane_ts_format* get() const noexcept {
        return format_;
    }
    korvane_ts_format* release() noexcept {
        return std::exchange(format_, nullptr);
    }

  private:
    template <typename Function>
    CResult<CTimestamp> call(Function function, std::string_view text,
                             const CParseOptions& options) const noexcept {
        CResult<CTimestamp> result{CTimestamp(detail::unfilled), CTimestampError()};
        const korvane_ts_options c = options.toC();
        korvane_ts_result* const raw = result.rawValue().raw(text.data());
        const std::int32_t status =
            function(format_, text.data(), text.size(), options.isDefault() ? nullptr : &c, raw,
                     result.rawError().raw());
        // A call refused before it read anything leaves the result as it was.
        if (status == KORVANE_TS_BAD_ARGUMENT) {
            *raw = korvane_ts_result{};
            raw->nanoseconds = noInstant;
        }
        result.rawError().raw()->status = status;
        return result;
    }

    static CBulkResult tooShort() noexcept {
        CBulkResult result;
        result.setStatus(KORVANE_TS_OUTPUT_TOO_SHORT);
        return result;
    }

    korvane_ts_format* format_ = nullptr;
};

// ---- Detection ----------------------------------------------------------

// A format of the library's table, what writes it, and how many of the
// sampled lines or values it reads that no format before it reads. The
// strings are static.
struct CDetectedFormat {
    std::string_view format;
    std::string_view name;
    std::uint64_t count = 0;
    bool atLineStart = false; // lines: every timestamp it found starts its line
};

// Which of two formats that differ only in the places of the day and the
// month to take when no value tells (no day over 12); undecided refuses
// such a sample.
enum class EDayMonthOrder : std::uint32_t {
    undecided = 0,
    dayFirst = KORVANE_TS_DAY_FIRST,
    monthFirst = KORVANE_TS_MONTH_FIRST
};

// The formats detection found, most first.
class CDetection {
  public:
    static constexpr std::size_t capacity = 16;

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const CDetectedFormat* begin() const noexcept { return found_; }
    const CDetectedFormat* end() const noexcept { return found_ + size_; }
    const CDetectedFormat& operator[](std::size_t i) const noexcept { return found_[i]; }
    const CDetectedFormat& front() const noexcept { return found_[0]; } // when not empty

    // How many formats detection found: more than size() where they did not
    // all fit, the least of them left out.
    std::size_t total() const noexcept { return total_; }

    // For the detection calls.
    void fill(const korvane_ts_detected* found, std::size_t count) noexcept {
        total_ = count;
        size_ = count < capacity ? count : capacity;
        for (std::size_t i = 0; i < size_; ++i) {
            found_[i] = {found[i].format != nullptr ? found[i].format : "",
                         found[i].name != nullptr ? found[i].name : "", found[i].count,
                         found[i].at_line_start != 0};
        }
    }

  private:
    CDetectedFormat found_[capacity];
    std::size_t size_ = 0;
    std::size_t total_ = 0;
};

namespace detail {
// The formats found; those that did not fit are no failure.
inline CResult<CDetection> detected(CResult<CDetection>& result, std::int32_t status,
                                    const korvane_ts_detected* found, std::size_t count) noexcept {
    if (status == KORVANE_TS_OUTPUT_TOO_SHORT) status = KORVANE_TS_OK;
    result.rawError().raw()->status = status;
    if (status == KORVANE_TS_OK) result.rawValue().fill(found, count);
    return result;
}
} // namespace detail

// The formats that find the timestamps in the lines of `text` (LF or CRLF,
// up to 1,000 lines; a timestamp anywhere in a line).
inline CResult<CDetection> detectLines(std::string_view text,
                                       EDayMonthOrder order = EDayMonthOrder::undecided) noexcept {
    CResult<CDetection> result;
    korvane_ts_detected found[CDetection::capacity];
    std::size_t count = 0;
    const std::int32_t status =
        korvane_ts_detect_lines(text.data(), text.size(), static_cast<std::uint32_t>(order), found,
                                CDetection::capacity, &count, result.rawError().raw());
    return detail::detected(result, status, found, count);
}

// The format of a column of whole values (each a timestamp alone).
template <typename Text>
CResult<CDetection> detectValues(const Text* values, std::size_t count,
                                 EDayMonthOrder order = EDayMonthOrder::undecided) noexcept {
    CResult<CDetection> result;
    korvane_ts_detected found[CDetection::capacity];
    std::size_t foundCount = 0;
    const auto detect = [&](const korvane_ts_text* texts, std::size_t n, std::size_t) noexcept {
        return korvane_ts_detect_values(texts, n, static_cast<std::uint32_t>(order), found,
                                        CDetection::capacity, &foundCount, result.rawError().raw());
    };
    const std::int32_t status = detail::forEachTextStretch(values, count, true, detect);
    if (status == KORVANE_TS_NO_MEMORY && result.rawError().raw()->message[0] == '\0') {
        result.rawError() = CTimestampError(status);
    }
    return detail::detected(result, status, found, foundCount);
}
template <typename Text>
CResult<CDetection> detectValues(const std::vector<Text>& values,
                                 EDayMonthOrder order = EDayMonthOrder::undecided) noexcept {
    return detectValues(values.data(), values.size(), order);
}

} // namespace DateParser

#endif // KORVANE_TIMESTAMPS_HPP
