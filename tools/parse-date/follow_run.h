// --follow: each input read as it is written, as tail -F reads it, until
// SIGINT or SIGTERM (or, when standard input is all there is, its end).
// Several inputs are merged by instant within a hold-back delay.
#ifndef PARSE_DATE_FOLLOW_RUN_H
#define PARSE_DATE_FOLLOW_RUN_H

#include <vector>

#include "line_processor.h"
#include "options.h"
#include "output_sink.h"
#include "run_formats.h"
#include "zone_placement.h"

namespace parse_date {

// A record waits options.followDelay after it was read for the records of
// other inputs that go before it; one that comes later than that, after a
// later one went out, goes out as it comes and is counted. Returns the
// exit status, as runInputs does.
int runFollow(const Options& options, const std::vector<FormatPlan>& plans, ZonePlacement& zones,
              const Window& window, OutputSink& out);

} // namespace parse_date

#endif // PARSE_DATE_FOLLOW_RUN_H
