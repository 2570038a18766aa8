#include "histogram.h"

#include <algorithm>

#include "record_output.h"

namespace parse_date {
namespace {

// More rows than anyone reads, and the bound on what an odd timestamp
// (year 1 among years 2021) can make the run print.
constexpr long long maxRows = 1000000;

long long floorMod(long long value, long long divisor) {
    const long long rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

} // namespace

// The first instant of the interval `instant` lies in: the start of its
// interval on the local clock, at the offset in force then. Intervals
// shorter than a day count from midnight, so that one that does not divide
// the day (7m) starts each day afresh, its last one cut short at midnight.
long long Histogram::startOf(long long instant) {
    int offset = 0;
    zones_.fieldsIn(Instant{instant, 0, 0, 0}, offset, nullptr);
    const long long local = instant + offset;
    const long long sinceMidnight = floorMod(local, 86400);
    const long long localStart = seconds_ < 86400
                                     ? local - sinceMidnight + sinceMidnight / seconds_ * seconds_
                                     : local - floorMod(local, seconds_);
    long long start = localStart - offset;
    int offsetThen = 0;
    zones_.fieldsIn(Instant{start, 0, 0, 0}, offsetThen, nullptr);
    // A clock change inside the interval: its start had the offset before.
    if (offsetThen != offset) start = localStart - offsetThen;
    return start;
}

// The start of the interval after the one starting at `start`. Days of 23
// and 25 hours: found past the clock change, not added.
long long Histogram::nextStart(long long start) {
    const long long next = startOf(start + seconds_ + (seconds_ >= 86400 ? 7200 : 0));
    return next > start ? next : start + seconds_;
}

void Histogram::add(const Instant& instant, bool placed) {
    anyPlaced_ = anyPlaced_ || placed;
    const long long t = instant.seconds;
    if (lastCount_ == nullptr || t < lastStart_ || t >= lastEnd_) {
        lastStart_ = startOf(t);
        lastEnd_ = nextStart(lastStart_);
        lastCount_ = &counts_[lastStart_];
    }
    ++*lastCount_;
}

std::string Histogram::label(long long start, bool placed) {
    std::string out;
    int offset = 0;
    const tm fields = zones_.fieldsIn(Instant{start, 0, 0, 0}, offset, nullptr);
    appendIso(out, fields);
    if (placed) appendOffset(out, offset, zones_.printsUtc());
    return out;
}

bool Histogram::write(OutputSink& out, const Options& options, int columns, std::string& error) {
    if (counts_.empty()) return true;
    const long long first = counts_.begin()->first;
    const long long last = counts_.rbegin()->first;
    if ((last - first) / seconds_ >= maxRows) {
        error = "--histogram would print more than " + std::to_string(maxRows) +
                " intervals from " + label(first, true) + " to " + label(last, true) +
                ": give a longer INTERVAL, or --since and --until";
        return false;
    }
    const bool placed = anyPlaced_ || options.hasZone || options.hasToZone;
    unsigned long long most = 0;
    for (const auto& row : counts_)
        most = std::max(most, row.second);
    const std::size_t countWidth = std::to_string(most).size();
    auto entry = counts_.begin();
    for (long long start = first;;) {
        const unsigned long long count = entry->first == start ? (entry++)->second : 0;
        std::string& line = out.buffer();
        const std::string when = label(start, placed);
        if (options.json) {
            line += "{\"start\":\"" + when + "\",\"epoch\":" + std::to_string(start) +
                    ",\"count\":" + std::to_string(count) + "}\n";
        } else {
            const std::string number = std::to_string(count);
            line += options.epoch ? std::to_string(start) : when;
            line += ' ';
            if (columns != 0) line.append(countWidth - number.size(), ' ');
            line += number;
            if (columns != 0) {
                const long long room = std::max<long long>(
                    10, columns - static_cast<long long>(when.size() + countWidth + 2));
                const auto bar =
                    static_cast<std::size_t>(static_cast<double>(count) /
                                             static_cast<double>(most) * static_cast<double>(room));
                line += ' ';
                line.append(bar, '#');
            }
            line += '\n';
        }
        out.written();
        if (start >= last || out.failed()) break;
        // Never past an interval that holds records.
        start = std::min(nextStart(start), entry->first);
    }
    return true;
}

} // namespace parse_date
