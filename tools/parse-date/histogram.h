// --histogram: records counted per interval of the output zone's clock, and
// printed from the first interval to the last, empty ones included.
#ifndef PARSE_DATE_HISTOGRAM_H
#define PARSE_DATE_HISTOGRAM_H

#include <map>
#include <string>

#include "options.h"
#include "output_sink.h"
#include "timestamp_layer.h"
#include "zone_placement.h"

namespace parse_date {

class Histogram {
  public:
    // Intervals of `seconds` start where the clock of --to-zone shows a
    // multiple of them since midnight (and days at local midnight).
    Histogram(long long seconds, ZonePlacement& zones) : seconds_(seconds), zones_(zones) {}

    // A record at `instant`; `placed` when its offset was known (%z, %s).
    void add(const Instant& instant, bool placed);

    // The rows, as `start count`; with a bar scaled to `columns` when that
    // is not 0 (a terminal), or as JSON records. False with `error` when
    // there would be too many rows to be of use.
    bool write(OutputSink& out, const Options& options, int columns, std::string& error);

  private:
    long long startOf(long long instant);
    long long nextStart(long long start);
    std::string label(long long start, bool placed);

    long long seconds_;
    ZonePlacement& zones_;
    std::map<long long, unsigned long long> counts_;
    bool anyPlaced_ = false;
    // The interval the last record fell in, which the next one most often
    // falls in too.
    long long lastStart_ = 0;
    long long lastEnd_ = 0;
    unsigned long long* lastCount_ = nullptr;
};

} // namespace parse_date

#endif // PARSE_DATE_HISTOGRAM_H
