// The names parse-date takes from the timestamp layer, so that its own code
// reads as before.
#ifndef PARSE_DATE_TIMESTAMP_LAYER_H
#define PARSE_DATE_TIMESTAMP_LAYER_H

#include "calendar.h"
#include "case_fold.h"
#include "characters.h"
#include "date_rule.h"
#include "field_readers.h"
#include "format_check.h"
#include "format_plan.h"
#include "format_split.h"
#include "instant.h"
#include "local_time.h"
#include "log_shapes.h"
#include "match_finder.h"
#include "match_starts.h"
#include "mismatch.h"
#include "shape_detection.h"
#include "strict_check.h"
#include "text_search.h"
#include "time_zone.h"

namespace parse_date {

using korvane::timestamps::applyDateRule;
using korvane::timestamps::CompiledFormat;
using korvane::timestamps::DateRule;
using korvane::timestamps::dateRuleOf;
using korvane::timestamps::dayOfYear;
using korvane::timestamps::daysInMonth;
using korvane::timestamps::DetectedFormat;
using korvane::timestamps::Detection;
using korvane::timestamps::detectionLines;
using korvane::timestamps::epochSeconds;
using korvane::timestamps::ExtraFields;
using korvane::timestamps::FastPlan;
using korvane::timestamps::foldCase;
using korvane::timestamps::foldFormatCase;
using korvane::timestamps::FormatElement;
using korvane::timestamps::FormatFields;
using korvane::timestamps::FormatPlan;
using korvane::timestamps::FormatProblem;
using korvane::timestamps::Instant;
using korvane::timestamps::isBlank;
using korvane::timestamps::isLeapYear;
using korvane::timestamps::LocalRule;
using korvane::timestamps::LogShape;
using korvane::timestamps::logShapeCount;
using korvane::timestamps::logShapes;
using korvane::timestamps::Match;
using korvane::timestamps::MatchFinder;
using korvane::timestamps::MatchStarts;
using korvane::timestamps::MeridiemCache;
using korvane::timestamps::ParsedFormat;
using korvane::timestamps::parseFormat;
using korvane::timestamps::PlacedTime;
using korvane::timestamps::PlanSettings;
using korvane::timestamps::recordOf;
using korvane::timestamps::ShapeDetector;
using korvane::timestamps::splitsRun;
using korvane::timestamps::strictProblem;
using korvane::timestamps::TimeZone;
using korvane::timestamps::weekdayOf;
using korvane::timestamps::ZoneCursor;

} // namespace parse_date

#endif // PARSE_DATE_TIMESTAMP_LAYER_H
