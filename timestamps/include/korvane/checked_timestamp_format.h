// Timestamp formats checked when the program is compiled (C++20): a format
// that korvane-timestamps would refuse for every input does not compile.
// <korvane/timestamps.hpp> includes this itself when the compiler has
// consteval, and then CTimestampFormat::compile takes one too:
//
//     auto format = DateParser::CTimestampFormat::compile(
//         DateParser::CheckedTimestampFormat("%Y-%m-%dT%H:%M:%S.%f%z"));
//
// The language is korvane-module-date's (korvane/format_directives.h) and
// the layer's own conversions (korvane/timestamp_directives.h), the tables
// the library is built from.
#ifndef KORVANE_CHECKED_TIMESTAMP_FORMAT_H
#define KORVANE_CHECKED_TIMESTAMP_FORMAT_H

#include <cstddef>
#include <string_view>

#include "korvane/format_directives.h"
#include "korvane/timestamp_directives.h"
#include "korvane/timestamps.h"

namespace DateParser {

// Called only while a CheckedTimestampFormat is checked at compile time,
// and only for a format the library refuses: none is defined, so the
// compile fails, and the compiler's message names the function, which says
// what is wrong.
namespace timestamp_format_error {
void unknown_conversion_after_percent();
void percent_P_is_not_supported_write_percent_p_which_reads_AM_or_PM();
void percent_Ez_is_absl_s_write_percent_z_which_reads_plus_hh_colon_mm_and_plus_hhmm();
void percent_E_star_S_is_absl_s_write_percent_S_dot_percent_f();
void this_conversion_takes_no_E_modifier();
void this_conversion_takes_no_O_modifier();
void the_layer_s_directives_take_no_E_or_O_modifier();
void format_ends_with_a_lone_percent();
void format_ends_after_the_modifier_of_a_directive();
void percent_V_needs_the_ISO_year_percent_G_not_percent_Y_y_or_C();
void percent_G_needs_the_ISO_week_percent_V_and_a_weekday();
void percent_j_needs_percent_Y_not_the_ISO_year_percent_G();
void format_is_longer_than_KORVANE_TS_MAX_FORMAT();
} // namespace timestamp_format_error

class CheckedTimestampFormat {
  public:
    // From a string literal (or any constant expression): walked as the
    // layer walks a format, every directive must be one it reads, with a
    // modifier it accepts, and the ISO week date's parts must name a day.
    consteval CheckedTimestampFormat(const char* format)
        : format_(format), length_(check(format)) {}

    constexpr std::string_view view() const noexcept { return {format_, length_}; }
    constexpr const char* c_str() const noexcept { return format_; }

  private:
    // The format's length, once it is known to run.
    static consteval std::size_t check(const char* format) {
        using namespace detail;
        unsigned short stores = noField;
        unsigned char reads = noLayerField;
        const char* c = format;
        for (; *c != '\0'; ++c) {
            if (*c != '%') continue;
            ++c;
            char modifier = '\0';
            if (*c == 'E' || *c == 'O') modifier = *c++;
            if (*c == '\0') {
                if (modifier == '\0') {
                    timestamp_format_error::format_ends_with_a_lone_percent();
                } else {
                    timestamp_format_error::format_ends_after_the_modifier_of_a_directive();
                }
                return 0;
            }
            // Rows by index, not pointer: a pointer compared with null is no
            // constant expression to g++ under -fsanitize=undefined.
            if (const int row = libraryRowOf(*c); row >= 0) {
                if (modifier != '\0' && !acceptsModifier(directiveRows[row], modifier)) {
                    refusedModifier(modifier);
                }
                stores = static_cast<unsigned short>(stores | directiveRows[row].stores);
            } else if (const int index = timestampRowOf(*c); index >= 0) {
                const TimestampDirectiveRow* layer = &timestampDirectiveRows[index];
                if (modifier == 'E' && *c == 'z') {
                    timestamp_format_error::
                        percent_Ez_is_absl_s_write_percent_z_which_reads_plus_hh_colon_mm_and_plus_hhmm();
                } else if (modifier != '\0') {
                    timestamp_format_error::the_layer_s_directives_take_no_E_or_O_modifier();
                }
                stores = static_cast<unsigned short>(stores | layer->stores);
                reads = static_cast<unsigned char>(reads | layer->reads);
            } else {
                unknown(*c, modifier);
                return 0;
            }
        }
        checkWeekDate(stores, reads);
        const auto length = static_cast<std::size_t>(c - format);
        if (length > KORVANE_TS_MAX_FORMAT) {
            timestamp_format_error::format_is_longer_than_KORVANE_TS_MAX_FORMAT();
        }
        return length;
    }

    static consteval int libraryRowOf(char conversion) {
        using namespace detail;
        for (int i = 0; i < static_cast<int>(sizeof directiveRows / sizeof directiveRows[0]); ++i) {
            if (directiveRows[i].conversion == conversion &&
                directiveRows[i].directive != Directive::modifier) {
                return i;
            }
        }
        return -1;
    }

    static consteval int timestampRowOf(char conversion) {
        using namespace detail;
        for (int i = 0;
             i < static_cast<int>(sizeof timestampDirectiveRows / sizeof timestampDirectiveRows[0]);
             ++i) {
            if (timestampDirectiveRows[i].conversion == conversion) return i;
        }
        return -1;
    }

    static consteval void refusedModifier(char modifier) {
        if (modifier == 'E') {
            timestamp_format_error::this_conversion_takes_no_E_modifier();
        } else if (modifier == 'O') {
            timestamp_format_error::this_conversion_takes_no_O_modifier();
        }
    }

    // What users coming from other parsers reach for, named.
    static consteval void unknown(char conversion, char modifier) {
        if (conversion == 'P') {
            timestamp_format_error::
                percent_P_is_not_supported_write_percent_p_which_reads_AM_or_PM();
        } else if (conversion == '*' && modifier == 'E') {
            timestamp_format_error::percent_E_star_S_is_absl_s_write_percent_S_dot_percent_f();
        } else if (conversion != '\0') {
            timestamp_format_error::unknown_conversion_after_percent();
        }
    }

    // An ISO week date needs its three parts and no other year, as the
    // layer's own check says at run time.
    static consteval void checkWeekDate(unsigned short stores, unsigned char reads) {
        using namespace detail;
        const bool isoYear = (reads & isoYearField) != 0;
        const bool isoWeek = (reads & isoWeekField) != 0;
        if (isoWeek && (!isoYear || (stores & yearField) != 0)) {
            timestamp_format_error::percent_V_needs_the_ISO_year_percent_G_not_percent_Y_y_or_C();
        } else if (isoYear && (!isoWeek || (stores & weekdayField) == 0)) {
            timestamp_format_error::percent_G_needs_the_ISO_week_percent_V_and_a_weekday();
        } else if (isoYear && (stores & dayOfYearField) != 0) {
            timestamp_format_error::percent_j_needs_percent_Y_not_the_ISO_year_percent_G();
        }
    }

    const char* format_;
    std::size_t length_;
};

} // namespace DateParser

#endif // KORVANE_CHECKED_TIMESTAMP_FORMAT_H
