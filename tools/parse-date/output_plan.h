// --output's FORMAT read once a run: each directive the C library's
// strftime writes in the "C" locale is written here, as it writes it, with
// no strftime call a line; a FORMAT with anything else (flags, widths, E and
// O, unknown letters) goes to strftime whole, as it always did.
#ifndef PARSE_DATE_OUTPUT_PLAN_H
#define PARSE_DATE_OUTPUT_PLAN_H

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "record_output.h"

namespace parse_date {

class OutputPlan {
  public:
    OutputPlan() = default;
    explicit OutputPlan(const std::string& format);

    // Whether every directive is written here.
    bool own() const { return own_; }

    // Which fields the FORMAT reads beyond the date and the time of day.
    bool readsWeekday() const { return readsWeekday_; }
    bool readsDayOfYear() const { return readsDayOfYear_; }
    bool readsAbbreviation() const { return readsAbbreviation_; }
    bool readsEpochSeconds() const { return readsEpochSeconds_; }

    // What appendStrftime writes of the FORMAT on `t` (whose weekday and day
    // of the year are set where the FORMAT reads them); `scratch` is the
    // FORMAT as strftime is given it, when it is.
    void append(std::string& out, const tm& t, const OutputExtras& extras,
                std::string& scratch) const;

    // The most bytes write() puts down for a line of an own FORMAT.
    std::size_t longest() const { return longest_; }

    // What append() writes, at `at`, and where it ends; null, with nothing
    // written, where strftime must write it.
    char* write(char* at, const tm& t, const OutputExtras& extras) const;

    // write() of an own FORMAT on fields known to be in range: those of an
    // instant of the years 0-9999, with its weekday and day of the year
    // where the FORMAT reads them.
    char* writeInRange(char* at, const tm& t, const OutputExtras& extras) const;

    enum class Step : std::uint8_t {
        literal, // the FORMAT's bytes before its first directive
        clock,   // %H:%M:%S
        weekdayName,
        weekdayAbbreviation,
        monthName,
        monthAbbreviation,
        century,
        day,
        daySpaced,
        isoYear,
        isoYearOfCentury,
        hour,
        hourSpaced,
        hour12,
        hour12Spaced,
        dayOfYear,
        month,
        minute,
        meridiem,
        meridiemLower,
        second,
        weekdayFromMonday,
        weekOfYearFromSunday,
        isoWeek,
        weekday,
        weekOfYearFromMonday,
        yearOfCentury,
        year,
        epochSeconds,
        offset,
        abbreviation,
        fraction,
    };

  private:
    // A directive and the literal bytes after it, in literals_.
    struct Piece {
        Step step;
        std::uint16_t at;
        std::uint16_t length;
    };

    void add(Step step);
    void joinClocks();
    void addLiteral(const char* text, std::size_t length);
    bool addDirective(char letter);

    std::string format_;
    std::vector<Piece> pieces_;
    std::string literals_;
    std::size_t longest_ = 0;
    bool own_ = false;
    bool readsWeekday_ = false;
    bool readsDayOfYear_ = false;
    bool readsAbbreviation_ = false;
    bool readsEpochSeconds_ = false;
};

} // namespace parse_date

#endif // PARSE_DATE_OUTPUT_PLAN_H
