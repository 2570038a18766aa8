// The plain run's way: a line of ISO 8601 that the block read whole, with a
// day up to 28 and a second below 60, printed from its fields in every
// output (ISO 8601, --epoch, --output, in --zone and --to-zone), where the
// day's offsets are the zone tables' to give; what they do not give (a day
// of a clock change, a zone beyond the tables, the years 0 and 9999 placed
// in a zone) goes the general way, which prints the same.
#include "digit_pairs.h"
#include "line_processor.h"
#include "output_steps.h"

namespace parse_date {
namespace {

// 0 for Sunday: 1970-01-01 was a Thursday.
int weekdayOfDay(long long day) {
    const long long weekday = (day + 4) % 7;
    return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

// The date `days` days on (or back, when negative) from the record's, a
// day or two: the offsets of two zones are each below a day.
void moveDays(tm& t, long long days) {
    for (; days < 0; ++days) {
        if (--t.tm_mday > 0) continue;
        if (--t.tm_mon < 0) {
            t.tm_mon = 11;
            --t.tm_year;
        }
        t.tm_mday = korvane::timestamps::daysInMonthOfYear1To9999(t.tm_year + 1900, t.tm_mon + 1);
    }
    for (; days > 0; --days) {
        if (++t.tm_mday <=
            korvane::timestamps::daysInMonthOfYear1To9999(t.tm_year + 1900, t.tm_mon + 1)) {
            continue;
        }
        t.tm_mday = 1;
        if (++t.tm_mon > 11) {
            t.tm_mon = 0;
            ++t.tm_year;
        }
    }
}

// The days a second of the day moved by two zones' offsets (each below a
// day) has gone on or back, -2 to 2, and the second into its own day.
int daysMoved(int& second) {
    const int moved = second < 0        ? (second < -86400 ? -2 : -1)
                      : second >= 86400 ? (second >= 2 * 86400 ? 2 : 1)
                                        : 0;
    second -= moved * 86400;
    return moved;
}

// The date as appendIso writes it, of the years 0-9999.
char* putIsoDate(char* c, const tm& t) {
    const int year = t.tm_year + 1900;
    c = putDigitPair(c, year / 100);
    c = putDigitPair(c, year % 100);
    *c++ = '-';
    c = putDigitPair(c, t.tm_mon + 1);
    *c++ = '-';
    return putDigitPair(c, t.tm_mday);
}

} // namespace

// What appendOffset writes, and a newline, into the processor's copy of
// the last offset's text.
void LineProcessor::useShownOffset(int offset, bool utc) {
    char* c = shownOffsetText_;
    if (utc && offset == 0) {
        *c++ = 'Z';
    } else {
        *c++ = offset < 0 ? '-' : '+';
        const int magnitude = offset < 0 ? -offset : offset;
        c = putDigitPair(c, magnitude / 3600);
        *c++ = ':';
        c = putDigitPair(c, magnitude / 60 % 60);
        if (magnitude % 60 != 0) {
            *c++ = ':';
            c = putDigitPair(c, magnitude % 60);
        }
    }
    *c++ = '\n';
    shownOffsetLength_ = static_cast<std::size_t>(c - shownOffsetText_);
    shownOffset_ = offset;
    hasShownOffset_ = true;
}

std::size_t LineProcessor::plainRoom() const {
    // ISO 8601 and the sixteen bytes an offset's text is copied in, or
    // --epoch, and a newline.
    constexpr std::size_t isoLine = 40;
    return options_->hasOutputFormat ? output_.longest() + 1 : isoLine;
}

LineProcessor::PlainWay LineProcessor::plainWay() const {
    if (options_->epoch) return PlainWay::epoch;
    if (options_->hasOutputFormat) {
        return zoned_ || output_.readsWeekday() || output_.readsDayOfYear() ||
                       output_.readsEpochSeconds()
                   ? PlainWay::output
                   : PlainWay::outputAsRead;
    }
    return zoned_ ? PlainWay::iso : PlainWay::text;
}

// The line's output at `to`, which has plainRoom() bytes, and where it
// ends; null, with nothing written, where the general way must decide. One
// a way, so that a run's loop has nothing of the others.
template <LineProcessor::PlainWay way>
KORVANE_TIMESTAMPS_INLINE char* LineProcessor::plainLineAs(const char* text, const tm& t,
                                                           char* to) {
    const std::size_t width = plainIso_->width;
    if (way == PlainWay::text) {
        // In UTC to ISO 8601 the text is its own output, with a T.
        std::memcpy(to, text, width);
        to[10] = 'T';
        to[width] = '\n';
        return to + width + 1;
    }
    // The years 1-9999 the days' table and arithmetic reach, the last one
    // not in a zone, whose offset could take the instant past the years
    // 0-9999; the year 0 goes the instant's way.
    const int year = t.tm_year + 1900;
    if (way == PlainWay::outputAsRead) {
        // The fields as read are the ones shown: no day to count.
        if (year < 1) return nullptr;
        int offset = 0;
        const std::string* abbreviation = &abbreviation_;
        if (output_.readsAbbreviation()) zones_.offsetOfShownDay(0, offset, &abbreviation);
        char* const end = output_.writeInRange(to, t, {Instant(), offset, *abbreviation});
        if (end == nullptr) return nullptr;
        *end = '\n';
        return end + 1;
    }
    long long days = 0;
    if (year < 1 || year > (zoned_ ? 9998 : 9999) ||
        !korvane::timestamps::daysOfDate(year, t.tm_mon + 1, t.tm_mday, days)) {
        return nullptr;
    }
    const int daySecond = t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
    int localOffset = 0;
    // A local day no clock change touches has one offset for all its times.
    if (zoned_ && !zones_.offsetOfLocalDay(days, localOffset)) return nullptr;
    const long long instant = days * 86400 + daySecond - localOffset;
    if (way == PlainWay::epoch) return writeSecondsLine(to, instant);
    // Offsets are below a day: the instant is on the local day or next to it.
    const int instantSecond = daySecond - localOffset;
    const long long instantDay = days + (instantSecond < 0 ? -1 : instantSecond >= 86400 ? 1 : 0);
    int offset = 0;
    const std::string* abbreviation = nullptr;
    const bool named = way == PlainWay::output && output_.readsAbbreviation();
    if ((zoned_ || named) &&
        !zones_.offsetOfShownDay(instantDay, offset, named ? &abbreviation : nullptr)) {
        return nullptr;
    }
    if (way == PlainWay::iso) {
        // The text read (both FORMATs are 19 bytes wide), its T, and what
        // the offsets between its zone and the one shown move: the hour, or
        // all the clock, and the date when it is another day's.
        std::memcpy(to, text, 16);
        std::memcpy(to + 16, text + 16, 3);
        to[10] = 'T';
        const int shift = offset - localOffset;
        if (shift != 0) {
            int second = daySecond + shift;
            const int moved = daysMoved(second);
            if (moved != 0) {
                tm shown = t;
                moveDays(shown, moved);
                putIsoDate(to, shown);
            }
            putDigitPair(to + 11, second / 3600);
            if (shift % 3600 != 0) {
                putDigitPair(to + 14, second / 60 % 60);
                putDigitPair(to + 17, second % 60);
            }
        }
        if (!hasShownOffset_ || offset != shownOffset_) useShownOffset(offset, zones_.printsUtc());
        std::memcpy(to + 19, shownOffsetText_, sizeof shownOffsetText_);
        return to + 19 + shownOffsetLength_;
    }
    tm shown = t;
    long long shownDays = days;
    if (offset != localOffset) {
        int second = daySecond - localOffset + offset;
        const int moved = daysMoved(second);
        if (moved != 0) {
            moveDays(shown, moved);
            shownDays += moved;
        }
        shown.tm_hour = second / 3600;
        shown.tm_min = second / 60 % 60;
        shown.tm_sec = second % 60;
    }
    if (output_.readsWeekday()) shown.tm_wday = weekdayOfDay(shownDays);
    if (output_.readsDayOfYear()) {
        shown.tm_yday = static_cast<int>(
            shownDays - korvane::timestamps::daysSinceEpoch(shown.tm_year + 1900LL, 1, 1));
    }
    Instant at;
    at.seconds = instant;
    char* const end =
        output_.writeInRange(to, shown, {at, offset, named ? *abbreviation : abbreviation_});
    if (end == nullptr) return nullptr;
    *end = '\n';
    return end + 1;
}

char* LineProcessor::plainLine(const char* text, const tm& t, char* to) {
    switch (plainWay()) {
    case PlainWay::text:
        return plainLineAs<PlainWay::text>(text, t, to);
    case PlainWay::epoch:
        return plainLineAs<PlainWay::epoch>(text, t, to);
    case PlainWay::iso:
        return plainLineAs<PlainWay::iso>(text, t, to);
    case PlainWay::outputAsRead:
        return plainLineAs<PlainWay::outputAsRead>(text, t, to);
    case PlainWay::output:
        break;
    }
    return plainLineAs<PlainWay::output>(text, t, to);
}

std::size_t LineProcessor::plainLines(const char* text, std::size_t available,
                                      unsigned long& number) {
    if (!plainWayOpen() || out_->lineBuffered()) return 0;
    // Past --max-line a line is skipped, which the reader decides.
    if (plainIso_->width > options_->maxLineLength) return 0;
    switch (plainWay()) {
    case PlainWay::text:
        return plainLinesAs<PlainWay::text>(text, available, number);
    case PlainWay::epoch:
        return plainLinesAs<PlainWay::epoch>(text, available, number);
    case PlainWay::iso:
        return plainLinesAs<PlainWay::iso>(text, available, number);
    case PlainWay::outputAsRead:
        return plainLinesAs<PlainWay::outputAsRead>(text, available, number);
    case PlainWay::output:
        break;
    }
    return plainLinesAs<PlainWay::output>(text, available, number);
}

template <LineProcessor::PlainWay way>
std::size_t LineProcessor::plainLinesAs(const char* text, std::size_t available,
                                        unsigned long& number) {
    const std::size_t width = plainIso_->width;
    std::string& out = out_->buffer();
    // Lines go out through a block of their own, a few hundred at a time
    // into the sink: no append a line. The block is the processor's, made
    // once: on the stack, a sanitizer's frames for it would grow with the
    // calls.
    if (plainBlock_.empty()) plainBlock_.resize(1 << 14);
    char* const block = plainBlock_.data();
    char* c = block;
    char* const last = block + plainBlock_.size() - plainRoom();
    std::size_t used = 0;
    tm& t = match_.t;
    // The sink's buffer has room for a line past its threshold, not for a
    // block: one that would not fit goes after what the buffer holds.
    const auto hand = [&out, this](const char* bytes, std::size_t length) {
        if (out.size() + length > out.capacity()) out_->flush();
        out.append(bytes, length);
        out_->written();
    };
    while (available - used > width && text[used + width] == '\n') {
        if (c > last) {
            hand(block, static_cast<std::size_t>(c - block));
            c = block;
            if (out_->failed()) break;
        }
        const char* const line = text + used;
        if (plainIso_->read(line, t) == nullptr || t.tm_mday > 28 || t.tm_sec >= 60) break;
        char* const end = plainLineAs<way>(line, t, c);
        if (end == nullptr) break;
        c = end;
        used += width + 1;
        ++number;
        ++counts_.parsed;
    }
    if (used != 0) {
        hand(block, static_cast<std::size_t>(c - block));
        lastLineUnended_ = false;
    }
    return used;
}

} // namespace parse_date
