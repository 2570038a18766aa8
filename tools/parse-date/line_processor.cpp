#include "line_processor.h"

#include <ctime>

#include "escape.h"
#include "messages.h"
#include "mismatch_message.h"
#include "timestamp_layer.h"

namespace parse_date {
namespace {

// More than this far back from the timestamp before it, a timestamp
// without a year has gone into the next year: half of 365.25 days.
constexpr long long halfYear = 15778800;

// Lines that make records: a timestamped line and the lines after it that
// have none, which go with it.
bool readsRecords(const Options& options) {
    return options.window() || options.merge || options.histogram();
}

bool findsWholeLines(const Options& options) {
    return options.leftoverIsError && !options.rewrite && !readsRecords(options);
}

// Merged, the lines before a stream's first timestamp go with its first
// record; under --since or --until they are outside the window.
bool keepsLeadingLines(const Options& options) {
    return options.merge && !options.window() && !options.histogram();
}

} // namespace

LineProcessor::LineProcessor(const Options& options, const std::vector<FormatPlan>& plans,
                             ZonePlacement& zones, const Window& window, OutputSink& out)
    : options_(&options), plans_(&plans), zones_(zones), window_(window), out_(&out),
      finder_(plans, options.search, findsWholeLines(options), options.ignoreCase),
      zoned_(options.hasZone || options.hasToZone), records_(readsRecords(options)),
      runTime_(static_cast<long long>(std::time(nullptr))), referenceTime_(runTime_),
      inWindow_(keepsLeadingLines(options)) {
    if (options.hasOutputFormat) output_ = OutputPlan(options.outputFormat);
    plainIso_ = plainIsoOf(options, plans, output_, records_);
}

void LineProcessor::useFormats(const Options& options, const std::vector<FormatPlan>& plans) {
    options_ = &options;
    plans_ = &plans;
    finder_ = MatchFinder(plans, options.search, findsWholeLines(options), options.ignoreCase);
    output_ = options.hasOutputFormat ? OutputPlan(options.outputFormat) : OutputPlan();
    plainIso_ = plainIsoOf(options, plans, output_, records_);
}

const FastPlan::IsoBlock* LineProcessor::plainIsoOf(const Options& options,
                                                    const std::vector<FormatPlan>& plans,
                                                    const OutputPlan& output, bool records) {
    if (plans.size() != 1 || options.search || options.rewrite || options.json || options.strict ||
        (options.hasOutputFormat && !output.own()) || records) {
        return nullptr;
    }
    const FormatPlan& plan = plans.front();
    if (plan.text != "%Y-%m-%d %H:%M:%S" && plan.text != "%Y-%m-%dT%H:%M:%S") return nullptr;
    return plan.compiled.isoAlone();
}

void LineProcessor::parseInput(InputLabel label, const std::string& input) {
    input_ = input;
    parse(label, input_, "\n");
}

void LineProcessor::parse(InputLabel label, std::string& line, const char* lineEnd) {
    startedRecord_ = false;
    if (plainWayOpen() && line.size() == plainIso_->width) {
        // What the block reads is what the walk reads, the whole line; a
        // day up to 28 and a second below 60 need no carrying.
        tm& t = match_.t;
        if (plainIso_->read(line.data(), t) != nullptr && t.tm_mday <= 28 && t.tm_sec < 60) {
            std::string& out = out_->buffer();
            const std::size_t at = out.size();
            out.resize(at + plainRoom());
            const char* const end = plainLine(line.data(), t, &out[at]);
            out.resize(end != nullptr ? static_cast<std::size_t>(end - out.data()) : at);
            if (end != nullptr) {
                ++counts_.parsed;
                lastLineUnended_ = false;
                out_->written();
                return;
            }
        }
    }
    // Kept from line to line: the finder sets all of it, and zeroing it
    // anew cost a fifth of this function.
    Match& match = match_;
    if (!finder_.find(&line[0], line.size(), match)) {
        noMatch(label, line, lineEnd);
        return;
    }
    const FormatPlan& plan = (*plans_)[match.format];
    tm& t = match.t;
    const auto offset = static_cast<std::size_t>(match.begin - line.data());
    const auto consumed = static_cast<std::size_t>(match.end - match.begin);
    const std::size_t restLength = line.size() - offset - consumed;
    if (restLength != 0 && options_->leftoverIsError && !options_->rewrite && !records_) {
        std::string why = "has ";
        appendQuoted(why, match.end, restLength, quotedLimit);
        why += " left over";
        fail(label, &line, why);
        return;
    }
    const bool rolled = rollYear(plan, t, match.tool);
    if (options_->strict && !match.tool.hasEpoch) {
        const std::string problem = strictProblem(t, plan.parsed.fields);
        if (!problem.empty()) {
            reject(label, line, lineEnd, problem);
            return;
        }
    }
    int offsetApplied = 0;
    std::string problem;
    const Instant instant = zones_.place(t, match.tool, offsetApplied, problem);
    if (!problem.empty()) {
        unplaced(label, line, lineEnd, t, match.tool, problem);
        return;
    }
    if (!withinYears(instant)) {
        reject(label, line, lineEnd, "is outside the years 0-9999");
        return;
    }
    // %s leaves the record alone: its fields are the epoch's, in UTC.
    if (match.tool.hasEpoch) t = recordOf(instant.seconds);
    if (records_) {
        startedRecord_ = true;
        recordInstant_ = instant;
        inWindow_ = window_.holds(instant);
        if (!inWindow_) return;
    }
    ++counts_.parsed;
    if (histogram_ != nullptr) {
        histogram_->add(instant,
                        match.tool.hasOffset || match.tool.hasEpoch || match.tool.zone != nullptr);
        return;
    }
    const bool placed =
        zoned_ || match.tool.hasOffset || match.tool.hasEpoch || match.tool.zone != nullptr;
    std::string& out = out_->buffer();
    if (options_->json) {
        FormatFields stored = plan.stored;
        stored.year = stored.year || rolled;
        const std::size_t formatNumber = match.format + 1;
        // Room for the record at once: growing by doubling would hold up
        // to three times a long rest while the buffer moves.
        out.reserve(out.size() + 2 * restLength + 512);
        appendJsonRecord(out, label,
                         {t, stored, options_->search ? &offset : nullptr, consumed, match.end,
                          restLength, instant,
                          match.tool.hasOffset || match.tool.zone != nullptr || options_->hasZone
                              ? &offsetApplied
                              : nullptr,
                          plans_->size() > 1 ? &formatNumber : nullptr});
        out_->written();
        return;
    }
    if (options_->rewrite) {
        startOutputLine();
        out.append(line, 0, offset);
        print(out, t, instant, placed);
        out.append(match.end, restLength);
        lineEnded(lineEnd);
    } else if (records_) {
        writeLine(line, lineEnd);
    } else {
        startOutputLine();
        print(out, t, instant, placed);
        lineEnded("\n");
    }
}

void LineProcessor::noMatch(InputLabel label, std::string& line, const char* lineEnd) {
    if (records_) {
        continuation(line, lineEnd);
    } else if (options_->rewrite) {
        passThrough(line, lineEnd);
    } else if (options_->search) {
        fail(label, &line,
             plans_->size() > 1 ? "matches no FORMAT anywhere" : "does not match FORMAT anywhere");
    } else {
        const FormatPlan& first = plans_->front();
        fail(label, &line,
             std::string(plans_->size() > 1 ? "matches no FORMAT; the first" : "does not match") +
                 ": " + explainMismatch(first.text, first.parsed.elements, line, first.start));
    }
}

// A year-less FORMAT takes its year from --year, or else (when it reads a
// month or a day of the year) the year that puts a stream's first
// timestamp at or before the time the stream was last written (a file's
// last change, or the time of the run), on the clock of --zone, give or
// take a day and a zone's offset; and then the year that puts each
// timestamp within half a year of the one before it: a syslog file that spans New Year goes on into
// the next year, and a late line from the old year stays there. True once the year is not the
// FORMAT's start (--year), which JSON then shows.
bool LineProcessor::rollYear(const FormatPlan& plan, tm& t, const ExtraFields& extra) {
    if (plan.readsYear) {
        applyDateRule(plan.dateRule, t, extra);
        return false;
    }
    const int base = t.tm_year;
    // A FORMAT that reads no date (%H:%M) keeps its record's start.
    const bool readsDate = plan.parsed.fields.month || plan.dateRule != DateRule::asRead;
    if (!hasPrevious_ && !options_->hasYear && readsDate) {
        const tm reference = zones_.localFields(referenceTime_);
        t.tm_year = reference.tm_year;
        applyDateRule(plan.dateRule, t, extra);
        // A clock set a little fast, or a log's local time read as --zone's
        // when it is another zone's, puts a line some hours after the
        // stream's last write: it is still this year's.
        constexpr long long margin = 86400 + 14 * 3600; // a day and the widest offset
        if (epochSeconds(t) > epochSeconds(reference) + margin) --t.tm_year;
        yearsRolled_ = t.tm_year - base;
    }
    t.tm_year = base + yearsRolled_;
    applyDateRule(plan.dateRule, t, extra);
    long long local = epochSeconds(t);
    if (hasPrevious_ && (local < previous_ - halfYear || local > previous_ + halfYear)) {
        const int step = local < previous_ ? 1 : -1;
        t.tm_year += step;
        applyDateRule(plan.dateRule, t, extra);
        local = epochSeconds(t);
        yearsRolled_ += step;
    }
    hasPrevious_ = true;
    previous_ = local;
    return yearsRolled_ != 0;
}

// Every output prints the same instant: the fields as timegm takes them,
// so February 29 of a common year is March 1 and second 60 the next
// minute's 0; placed in a zone, the instant in --to-zone with its offset.
// The raw fields are --json's.
void LineProcessor::print(std::string& out, const tm& t, const Instant& instant, bool placed) {
    if (options_->epoch) {
        appendEpoch(out, instant);
        return;
    }
    int offset = 0;
    if (options_->hasOutputFormat) {
        abbreviation_ = "UTC";
        const tm fields =
            placed ? zones_.fieldsIn(instant, offset, &abbreviation_) : recordOf(instant.seconds);
        output_.append(out, fields, {instant, offset, abbreviation_}, strftimeFormat_);
        return;
    }
    if (placed) {
        appendIso(out, zones_.fieldsIn(instant, offset, nullptr));
    } else if (t.tm_sec < 60 && t.tm_mday <= 28) {
        // The parser keeps every other field in range: nothing to carry.
        appendIso(out, t);
    } else {
        appendIso(out, recordOf(instant.seconds));
    }
    if (instant.fractionDigits != 0) appendFraction(out, instant);
    if (placed) appendOffset(out, offset, zones_.printsUtc());
}

// The instant, and the fields it prints as in --to-zone, lie within the
// years 0-9999; only an instant within a day of either end needs the zone.
bool LineProcessor::withinYears(const Instant& instant) {
    constexpr long long first = -62167219200LL; // 0000-01-01T00:00:00Z
    constexpr long long last = 253402300799LL;  // 9999-12-31T23:59:59Z
    if (instant.seconds < first || instant.seconds > last) return false;
    if (instant.seconds >= first + 86400 && instant.seconds <= last - 86400) return true;
    int offset = 0;
    const tm shown = zones_.fieldsIn(instant, offset, nullptr);
    return shown.tm_year >= -1900 && shown.tm_year <= 9999 - 1900;
}

void LineProcessor::tooLong(InputLabel label) {
    ++counts_.tooLong;
    report(label, nullptr,
           "longer than " + std::to_string(options_->maxLineLength) +
               " bytes (--max-line), skipped");
}

void LineProcessor::passThroughBytes(const char* bytes, std::size_t length) {
    startOutputLine();
    out_->buffer().append(bytes, length);
    lastLineUnended_ = true;
    out_->written();
}

void LineProcessor::lineEnded(const char* lineEnd) {
    std::string& out = out_->buffer();
    if (lineEnd[0] == '\n' && lineEnd[1] == '\0') {
        // A record's usual end, a byte: no call to append it.
        out.push_back('\n');
        midLine_ = false;
        lastLineUnended_ = false;
        out_->written();
        return;
    }
    // "", "\n", "\r" or "\r\n": no strlen for one or two bytes.
    out.append(lineEnd, lineEnd[0] == '\0' ? 0 : lineEnd[1] == '\0' ? 1 : 2);
    midLine_ = false;
    lastLineUnended_ = out.empty() || out.back() != '\n';
    out_->written();
}

void LineProcessor::tooLongPassedThrough(const char* lineEnd) {
    ++counts_.tooLong;
    lineEnded(lineEnd);
}

void LineProcessor::endOfStream() {
    separateStreams_ = separateStreams_ || lastLineUnended_;
    yearsRolled_ = 0;
    hasPrevious_ = false;
    inWindow_ = keepsLeadingLines(*options_);
}

void LineProcessor::startOutputLine() {
    if (separateStreams_) {
        out_->buffer() += '\n';
        separateStreams_ = false;
        lastLineUnended_ = false;
        midLine_ = false;
    }
    if (!midLine_) {
        if (!prefix_.empty()) out_->buffer() += prefix_;
        midLine_ = true;
    }
}

void LineProcessor::reportStream(const std::string* file, const char* action, const char* error) {
    if (options_->json) {
        appendJsonError(out_->buffer(), {file, nullptr, 0},
                        std::string("cannot ") + action + ": " + error);
    }
    // Results already parsed go out first, so a shared terminal shows them
    // in order.
    out_->flush();
    writeMessage(std::string("parse-date: cannot ") + action + ' ' +
                 quotedName(file != nullptr ? *file : "standard input") + ": " + error + "\n");
}

// A line whose timestamp does not pass: under --since or --until a line
// like any other without one, written back as it came under --rewrite,
// else a failure.
void LineProcessor::reject(InputLabel label, const std::string& line, const char* lineEnd,
                           const std::string& why) {
    if (records_) {
        continuation(line, lineEnd);
    } else if (options_->rewrite) {
        passThrough(line, lineEnd);
    } else {
        fail(label, &line, why);
    }
}

// A local time a clock change skips or repeats fails in every mode, as it
// does plainly; under --rewrite the line is still written, unchanged. Under
// --since/--until it decides its record all the same when both instants it
// could mean lie on one side of the window: then nothing failed unless the
// line was to be rewritten.
void LineProcessor::unplaced(InputLabel label, const std::string& line, const char* lineEnd,
                             const tm& t, const ExtraFields& extra, const std::string& why) {
    bool written = !options_->window() || inWindow_;
    if (options_->window()) {
        Instant earlier;
        Instant later;
        const bool decided = zones_.bothInstants(t, extra, earlier, later) &&
                             window_.holds(earlier) == window_.holds(later);
        inWindow_ = decided && window_.holds(earlier);
        written = inWindow_;
        // A JSON record or a count needs the one instant, which the window
        // does not choose: such a line fails as it does without one.
        const bool needsInstant = options_->json || histogram_ != nullptr;
        if (decided && (!inWindow_ || (!options_->rewrite && !needsInstant))) {
            if (inWindow_) {
                ++counts_.parsed;
                writeLine(line, lineEnd);
            }
            return;
        }
    }
    fail(label, &line, why);
    // Merged, nothing is lost either: the line stays with the record before it.
    const bool merged =
        records_ && !options_->window() && inWindow_ && !options_->json && histogram_ == nullptr;
    if ((options_->rewrite && written) || merged) writeLine(line, lineEnd);
}

// A line without a timestamp among records goes with the record before
// it. Records in JSON, and records counted, are their timestamps alone.
void LineProcessor::continuation(const std::string& line, const char* lineEnd) {
    if (inWindow_ && !options_->json && histogram_ == nullptr) passThrough(line, lineEnd);
}

void LineProcessor::passThrough(const std::string& line, const char* lineEnd) {
    ++counts_.passedThrough;
    writeLine(line, lineEnd);
}

void LineProcessor::writeLine(const std::string& line, const char* lineEnd) {
    startOutputLine();
    out_->buffer() += line;
    lineEnded(lineEnd);
}

void LineProcessor::fail(InputLabel label, const std::string* line, const std::string& why) {
    ++counts_.failed;
    report(label, line, why);
}

void LineProcessor::report(InputLabel label, const std::string* line, const std::string& why) {
    if (options_->json) {
        appendJsonError(out_->buffer(), label, why);
        out_->written();
    }
    if (options_->quiet) return;
    out_->flush();
    std::string message = "parse-date: ";
    appendMessageLabel(message, label);
    message += ": ";
    if (line != nullptr) {
        appendQuoted(message, line->data(), line->size(), quotedLimit);
        message += ' ';
    }
    message += why;
    message += '\n';
    writeMessage(message);
}

} // namespace parse_date
