// --merge: the records of every input as one stream in time order, holding
// one record per input at a time.
#ifndef PARSE_DATE_RECORD_MERGE_H
#define PARSE_DATE_RECORD_MERGE_H

#include <vector>

#include "line_processor.h"
#include "options.h"
#include "output_sink.h"
#include "run_formats.h"
#include "zone_placement.h"

namespace parse_date {

// The earliest record of all inputs goes out next; at equal instants the
// input given first, and within an input the lines keep their order. An
// input whose records go back in time is merged as it comes, as sort -m
// merges, and counted. Returns the exit status, as runInputs does.
int runMerge(const Options& options, const std::vector<FormatPlan>& plans, ZonePlacement& zones,
             const Window& window, OutputSink& out);

} // namespace parse_date

#endif // PARSE_DATE_RECORD_MERGE_H
