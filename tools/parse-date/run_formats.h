// Each FORMAT of a run, checked and planned with the run's options.
#ifndef PARSE_DATE_RUN_FORMATS_H
#define PARSE_DATE_RUN_FORMATS_H

#include <string>
#include <vector>

#include "options.h"
#include "timestamp_layer.h"

namespace parse_date {

// What of `options` changes what a plan accepts.
PlanSettings planSettingsOf(const Options& options);

// Every FORMAT of `options`, in order; `error` says why one cannot run.
std::vector<FormatPlan> planFormats(const Options& options, std::string& error);

} // namespace parse_date

#endif // PARSE_DATE_RUN_FORMATS_H
