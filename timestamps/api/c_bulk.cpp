// Many texts into instants: each item read as korvane_ts_parse reads it, on
// the caller's thread or split over several; the first failure in item
// order whatever the threads.
#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "c_api.h"

namespace korvane::timestamps::api {
namespace {

struct Span {
    const char* data;
    std::size_t length;
};

// The items of a call: each as a span, and each that is exactly `width`
// bytes long as its first byte (null otherwise), which a fixed-width record
// tells without looking for its NUL.
struct TextItems {
    const korvane_ts_text* texts;
    Span operator()(std::size_t i) const { return Span{texts[i].data, texts[i].length}; }
    const char* ofWidth(std::size_t i, std::size_t width) const {
        return texts[i].length == width ? texts[i].data : nullptr;
    }
};

struct RecordItems {
    const char* records;
    std::size_t size;
    Span operator()(std::size_t i) const {
        if (size == 0) return Span{"", 0};
        const char* record = records + i * size;
        const void* nul = std::memchr(record, '\0', size);
        return Span{record, nul != nullptr ? static_cast<std::size_t>(
                                                 static_cast<const char*>(nul) - record)
                                           : size};
    }
    // Its first `width` bytes hold no NUL where the ISO 8601 block reads
    // them, the only caller: the block refuses a NUL.
    const char* ofWidth(std::size_t i, std::size_t width) const {
        const char* record = records + i * size;
        return size == width || (size > width && record[width] == '\0') ? record : nullptr;
    }
};

// What one stretch of items saw.
struct Tally {
    std::uint64_t failed = 0;
    std::uint64_t first = UINT64_MAX;
    std::int32_t firstStatus = KORVANE_TS_OK;
};

// One item, with the stretch's zone cursor and copy buffer.
std::int32_t parseOne(const korvane_ts_format& format, const CallRules& call, ZoneCursor* zone,
                      Span text, std::string& scratch, std::int64_t& out) {
    if (text.data == nullptr && text.length != 0) return KORVANE_TS_BAD_ARGUMENT;
    const TextCopy copy(text.data, text.length);
    if (copy.data() == nullptr) return KORVANE_TS_NO_MEMORY;
    TextTime time;
    if (!call.prefix) {
        return statusOf(parseItem(format.checked, call.rules, zone, copy.data(), text.length,
                                  scratch, out, time));
    }
    ParsedText parsed;
    if (parseText(format.checked, copy.data(), text.length, Reach::prefix, scratch, parsed,
                  call.rules.anyCase) != Fit::matched) {
        return KORVANE_TS_NO_MATCH;
    }
    return statusOf(
        instantOfRecord(format.checked, call.rules, zone, parsed.t, parsed.extra, out, time));
}

// The format's ISO 8601 block, where it alone reads a whole text of its
// width and the record needs no rule but its day's check: such an item is
// read where it lies, no copy, no terminator. Null otherwise.
const FastPlan::IsoBlock* isoBlockOf(const korvane_ts_format& format, const CallRules& call) {
    const CheckedFormat& checked = format.checked;
    if (call.prefix || checked.dateRule != DateRule::asRead || checked.aware) return nullptr;
    return checked.whole.isoAlone();
}

// Items from `i` on that the ISO 8601 block reads in UTC: where the first
// it cannot read is, or `end`.
template <class ItemAt>
std::size_t isoRun(const FastPlan::IsoBlock& block, const ItemAt& itemAt, std::size_t i,
                   std::size_t end, std::int64_t* out, std::uint8_t* status) {
    // A copy the loop's stores cannot reach: the block's words are of the
    // outputs' types, so each store would read them again from memory.
    const FastPlan::IsoBlock iso = block;
    ArrayRules rules;
    rules.nanoseconds = true;
    for (; i < end; ++i) {
        const char* const text = itemAt.ofWidth(i, iso.width);
        tm t;
        if (text == nullptr || iso.read(text, t) == nullptr ||
            !isoItemValue(t, nullptr, rules, out[i])) {
            return i;
        }
        if (status != nullptr) status[i] = KORVANE_TS_OK;
    }
    return end;
}

// An item read where it lies, by the ISO 8601 block that is the whole
// format in the call's zone, or (`quick`) by korvane_ts_parse's quick
// reading: false where the layer's parse must decide.
KORVANE_TIMESTAMPS_INLINE bool readAtOnce(const CheckedFormat& checked,
                                          const FastPlan::IsoBlock* iso, bool quick,
                                          ZoneCursor* zone, const ArrayRules& rules, Span text,
                                          std::int64_t& out) {
    if (text.data == nullptr) return false;
    tm t;
    if (iso != nullptr) {
        return zone != nullptr && text.length == iso->width && iso->read(text.data, t) != nullptr &&
               isoItemValue(t, zone, rules, out);
    }
    ExtraFields extra;
    long long days = 0;
    long long seconds = 0;
    std::uint32_t nanoseconds = 0;
    return quick &&
           checked.whole.readIsoWithin(text.data, text.data + text.length, t, extra) ==
               text.data + text.length &&
           (zone == nullptr || extra.hasOffset) &&
           isoRecordValue(t, extra, out, days, seconds, nanoseconds);
}

template <class ItemAt>
Tally parseStretch(const korvane_ts_format& format, const CallRules& call, const ItemAt& itemAt,
                   std::size_t begin, std::size_t end, std::int64_t* out, std::uint8_t* status) {
    Tally tally;
    ZoneCursor cursor(call.zone != nullptr ? *call.zone : utcZone());
    ZoneCursor* const zone = call.zone != nullptr ? &cursor : nullptr;
    const FastPlan::IsoBlock* const iso = isoBlockOf(format, call);
    // ISO 8601 with a fraction or an offset: korvane_ts_parse's quick
    // reading, item by item.
    const CheckedFormat& checked = format.checked;
    const bool quick = iso == nullptr && !call.prefix && !call.rules.anyCase &&
                       checked.whole.readsIsoWithin() && checked.dateRule == DateRule::asRead;
    std::string& scratch = threadScratch(); // looked up once a stretch
    for (std::size_t i = begin; i < end; ++i) {
        // UTC's own loop over the block first, as tight as the column's in
        // the layer; it stops at an item it cannot read.
        if (iso != nullptr && zone == nullptr) {
            i = isoRun(*iso, itemAt, i, end, out, status);
            if (i == end) break;
        }
        const Span text = itemAt(i);
        std::int32_t result = KORVANE_TS_NO_MEMORY;
        if (readAtOnce(format.checked, iso, quick, zone, call.rules, text, out[i])) {
            result = KORVANE_TS_OK;
        } else {
            try {
                result = parseOne(format, call, zone, text, scratch, out[i]);
            } catch (const std::bad_alloc&) {
            }
        }
        if (result != KORVANE_TS_OK) {
            out[i] = INT64_MIN;
            if (tally.failed++ == 0) {
                tally.first = i;
                tally.firstStatus = result;
            }
        }
        if (status != nullptr) status[i] = static_cast<std::uint8_t>(result);
    }
    return tally;
}

template <class ItemAt>
std::int32_t parseAll(const korvane_ts_format* format, const ItemAt& itemAt, std::size_t count,
                      const korvane_ts_options* options, std::int64_t* out, std::size_t outCount,
                      std::uint8_t* status, std::int32_t threads,
                      korvane_ts_bulk_summary* summary) {
    if (summary != nullptr) std::memset(summary, 0, sizeof *summary);
    korvane_ts_error* const error = summary != nullptr ? &summary->first_error : nullptr;
    if (format == nullptr || (out == nullptr && count != 0)) {
        return fail(error, KORVANE_TS_BAD_ARGUMENT, 0,
                    "the format and the output array must not be null pointers");
    }
    if (outCount < count) {
        return fail(error, KORVANE_TS_OUTPUT_TOO_SHORT, 0,
                    "the output holds " + std::to_string(outCount) + " items, not the " +
                        std::to_string(count) + " given");
    }
    if (threads < 0) {
        return fail(error, KORVANE_TS_BAD_ARGUMENT, 0, "the thread count must not be negative");
    }
    CallRules call;
    std::int32_t refused = KORVANE_TS_OK;
    if (!readOptions(options, call, error, refused)) return refused;

    // A thread costs as much as some thousands of items: none for fewer.
    constexpr std::size_t itemsPerThread = 16384;
    std::size_t workers = std::max<std::size_t>(1, static_cast<std::size_t>(threads));
    workers = std::min(workers, std::max<std::size_t>(1, count / itemsPerThread));
    std::vector<Tally> tallies;
    std::vector<std::thread> running;
    try {
        tallies.resize(workers);
        running.reserve(workers - 1);
        const std::size_t step = (count + workers - 1) / workers;
        for (std::size_t w = 1; w < workers; ++w) {
            const std::size_t begin = std::min(count, w * step);
            const std::size_t end = std::min(count, begin + step);
            running.emplace_back([&, w, begin, end] {
                tallies[w] = parseStretch(*format, call, itemAt, begin, end, out, status);
            });
        }
        tallies[0] = parseStretch(*format, call, itemAt, 0, std::min(count, step), out, status);
    } catch (const std::bad_alloc&) {
        for (std::thread& t : running) t.join();
        return fail(error, KORVANE_TS_NO_MEMORY, 0, "out of memory starting the threads");
    } catch (const std::system_error&) {
        // No thread to be had: the stretches not started are read here.
        const std::size_t step = (count + workers - 1) / workers;
        for (std::size_t w = running.size() + 1; w < workers; ++w) {
            const std::size_t begin = std::min(count, w * step);
            tallies[w] =
                parseStretch(*format, call, itemAt, begin, std::min(count, begin + step), out, status);
        }
        tallies[0] = parseStretch(*format, call, itemAt, 0, std::min(count, step), out, status);
    }
    for (std::thread& t : running) t.join();

    Tally all;
    for (const Tally& t : tallies) {
        all.failed += t.failed;
        if (t.failed != 0 && t.first < all.first) {
            all.first = t.first;
            all.firstStatus = t.firstStatus;
        }
    }
    if (all.failed == 0) return KORVANE_TS_OK;
    if (summary != nullptr) {
        summary->failed = all.failed;
        summary->first_failed = all.first;
        // The reason, from the one parse that says it.
        const Span item = itemAt(static_cast<std::size_t>(all.first));
        korvane_ts_result result;
        if (item.data == nullptr && item.length != 0) {
            fail(error, KORVANE_TS_BAD_ARGUMENT, 0, "the item is a null pointer");
        } else {
            static_cast<void>(
                korvane_ts_parse(format, item.data, item.length, options, &result, error));
        }
        summary->first_error.status = all.firstStatus; // the item's own, whatever the call says
    }
    return all.firstStatus;
}

} // namespace
} // namespace korvane::timestamps::api

extern "C" {

KORVANE_TS_API int32_t korvane_ts_parse_texts(const korvane_ts_format* format,
                                              const korvane_ts_text* texts, size_t count,
                                              const korvane_ts_options* options, int64_t* out,
                                              size_t out_count, uint8_t* status, int32_t threads,
                                              korvane_ts_bulk_summary* summary) {
    if (texts == nullptr && count != 0) {
        if (summary != nullptr) std::memset(summary, 0, sizeof *summary);
        return korvane::timestamps::api::fail(summary != nullptr ? &summary->first_error : nullptr,
                                              KORVANE_TS_BAD_ARGUMENT, 0,
                                              "the texts are a null pointer");
    }
    const korvane::timestamps::api::TextItems itemAt{texts};
    return korvane::timestamps::api::parseAll(format, itemAt, count, options, out, out_count,
                                              status, threads, summary);
}

KORVANE_TS_API int32_t korvane_ts_parse_records(const korvane_ts_format* format,
                                                const char* records, size_t record_size,
                                                size_t count, const korvane_ts_options* options,
                                                int64_t* out, size_t out_count, uint8_t* status,
                                                int32_t threads, korvane_ts_bulk_summary* summary) {
    if ((records == nullptr && count != 0 && record_size != 0) ||
        (record_size != 0 && count > SIZE_MAX / record_size)) {
        if (summary != nullptr) std::memset(summary, 0, sizeof *summary);
        return korvane::timestamps::api::fail(summary != nullptr ? &summary->first_error : nullptr,
                                              KORVANE_TS_BAD_ARGUMENT, 0,
                                              "the records are a null pointer, or more bytes "
                                              "than memory holds");
    }
    const korvane::timestamps::api::RecordItems itemAt{records, record_size};
    return korvane::timestamps::api::parseAll(format, itemAt, count, options, out, out_count,
                                              status, threads, summary);
}

} // extern "C"
