#include "line_processor.h"

#include "calendar.h"
#include "escape.h"
#include "messages.h"
#include "mismatch.h"
#include "strict_check.h"

namespace parse_date {

LineProcessor::LineProcessor(const Options& options, const ParsedFormat& format, OutputSink& out)
    : options_(options), format_(format), out_(out),
      finder_(options.format, format.elements, options.search,
              options.rewrite || !options.leftoverIsError),
      stored_(format.fields) {
    // Every parse starts here: 1900-01-01T00:00:00 (or January 1 of
    // --year), a real date whatever FORMAT leaves out.
    start_.tm_mday = 1;
    if (options.hasYear && !format.fields.year) {
        start_.tm_year = options.year - 1900;
        stored_.year = true;
    }
    // A day of the year alone gives the date.
    dateFromDayOfYear_ =
        format.fields.dayOfYear && !format.fields.month && !format.fields.dayOfMonth;
    if (dateFromDayOfYear_) {
        stored_.month = true;
        stored_.dayOfMonth = true;
    }
}

void LineProcessor::parseInput(InputLabel label, const std::string& input) {
    input_ = input;
    parse(label, input_, "\n");
}

void LineProcessor::parse(InputLabel label, std::string& line, const char* lineEnd) {
    Match match;
    if (!finder_.find(&line[0], line.size(), start_, match)) {
        if (options_.rewrite) {
            passThrough(line, lineEnd);
        } else if (options_.search) {
            fail(label, &line, "does not match FORMAT anywhere");
        } else {
            fail(label, &line,
                 "does not match: " +
                     explainMismatch(options_.format, format_.elements, line, start_));
        }
        return;
    }
    tm& t = match.t;
    const auto offset = static_cast<std::size_t>(match.begin - line.data());
    const auto consumed = static_cast<std::size_t>(match.end - match.begin);
    const std::size_t restLength = line.size() - offset - consumed;
    if (restLength != 0 && options_.leftoverIsError && !options_.rewrite) {
        std::string why = "has ";
        appendQuoted(why, match.end, restLength, quotedLimit);
        why += " left over";
        fail(label, &line, why);
        return;
    }
    if (dateFromDayOfYear_) setDateFromDayOfYear(t);
    if (options_.strict) {
        const std::string problem = strictProblem(t, format_.fields);
        if (!problem.empty()) {
            reject(label, line, lineEnd, problem);
            return;
        }
    }
    ++counts_.parsed;
    std::string& out = out_.buffer();
    if (options_.json) {
        const long long epoch = options_.epoch ? epochSeconds(t) : 0;
        // Room for the record at once: growing by doubling would hold up
        // to three times a long rest while the buffer moves.
        out.reserve(out.size() + 2 * restLength + 512);
        appendJsonRecord(out, label,
                         {t, stored_, options_.search ? &offset : nullptr, consumed, match.end,
                          restLength, options_.epoch ? &epoch : nullptr});
        out_.written();
        return;
    }
    if (options_.rewrite) {
        startOutputLine();
        out.append(line, 0, offset);
    }
    print(out, t);
    if (options_.rewrite) {
        out.append(match.end, restLength);
        lineEnded(lineEnd);
    } else {
        out += '\n';
        out_.written();
    }
}

// Every output prints the same instant: the record as timegm would take
// it, so February 29 of a common year is March 1 and second 60 the next
// minute's 0. The raw fields are --json's.
void LineProcessor::print(std::string& out, const tm& t) {
    if (options_.epoch) {
        appendEpoch(out, epochSeconds(t));
    } else if (options_.hasOutputFormat) {
        appendStrftime(out, options_.outputFormat, recordOf(epochSeconds(t)));
    } else if (t.tm_sec < 60 && t.tm_mday <= 28) {
        // The parser keeps every other field in range: nothing to carry.
        appendIso(out, t);
    } else {
        appendIso(out, recordOf(epochSeconds(t)));
    }
}

void LineProcessor::tooLong(InputLabel label) {
    ++counts_.tooLong;
    report(label, nullptr,
           "longer than " + std::to_string(options_.maxLineLength) +
               " bytes (--max-line), skipped");
}

void LineProcessor::passThroughBytes(const char* bytes, std::size_t length) {
    startOutputLine();
    out_.buffer().append(bytes, length);
    lastLineUnended_ = true;
    out_.written();
}

void LineProcessor::lineEnded(const char* lineEnd) {
    std::string& out = out_.buffer();
    out += lineEnd;
    lastLineUnended_ = out.empty() || out.back() != '\n';
    out_.written();
}

void LineProcessor::tooLongPassedThrough(const char* lineEnd) {
    ++counts_.tooLong;
    lineEnded(lineEnd);
}

void LineProcessor::endOfStream() {
    separateStreams_ = separateStreams_ || lastLineUnended_;
}

void LineProcessor::startOutputLine() {
    if (separateStreams_) {
        out_.buffer() += '\n';
        separateStreams_ = false;
        lastLineUnended_ = false;
    }
}

void LineProcessor::reportStream(const std::string* file, const char* action,
                                 const char* error) {
    if (options_.json) {
        appendJsonError(out_.buffer(), {file, nullptr, 0},
                        std::string("cannot ") + action + ": " + error);
    }
    // Results already parsed go out first, so a shared terminal shows them
    // in order.
    out_.flush();
    writeMessage(std::string("parse-date: cannot ") + action + ' ' +
                 quotedName(file != nullptr ? *file : "standard input") + ": " + error + "\n");
}

void LineProcessor::reject(InputLabel label, const std::string& line, const char* lineEnd,
                           const std::string& why) {
    if (options_.rewrite) {
        passThrough(line, lineEnd);
    } else {
        fail(label, &line, why);
    }
}

void LineProcessor::passThrough(const std::string& line, const char* lineEnd) {
    ++counts_.passedThrough;
    startOutputLine();
    out_.buffer() += line;
    lineEnded(lineEnd);
}

void LineProcessor::fail(InputLabel label, const std::string* line, const std::string& why) {
    ++counts_.failed;
    report(label, line, why);
}

void LineProcessor::report(InputLabel label, const std::string* line, const std::string& why) {
    if (options_.json) {
        appendJsonError(out_.buffer(), label, why);
        out_.written();
    }
    if (options_.quiet) return;
    out_.flush();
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
