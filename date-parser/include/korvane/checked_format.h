// Formats checked when the program is compiled (C++20): a format that the
// library would refuse for every input does not compile. <korvane/date_parser.h>
// includes this itself when the compiler has consteval, and then
// windowsStrptime and CDateParser::strpTime take a CheckedFormat too:
//
//     DateParser::windowsStrptime(text, DateParser::CheckedFormat("%Y-%m-%d"), &t);
//
// A format built at run time keeps using the const char* functions.
#ifndef KORVANE_CHECKED_FORMAT_H
#define KORVANE_CHECKED_FORMAT_H

#include "korvane/format_directives.h"

namespace DateParser {

// Called only while a CheckedFormat is checked at compile time, and only for
// a format the library refuses: none is defined, so the compile fails, and
// the compiler's message names the function, which says what is wrong.
namespace format_error {
void unknown_conversion_after_percent();
void percent_F_is_not_supported_write_percent_Y_dash_percent_m_dash_percent_d_instead();
void percent_z_is_not_supported_the_library_reads_no_offsets();
void percent_s_is_not_supported_the_library_reads_no_epoch_seconds();
void percent_G_V_u_are_not_supported_the_library_reads_no_ISO_weeks();
void percent_P_is_not_supported_write_percent_p_which_reads_AM_or_PM();
void this_conversion_takes_no_E_modifier();
void this_conversion_takes_no_O_modifier();
void format_ends_with_a_lone_percent();
void format_ends_after_the_modifier_of_a_directive();
} // namespace format_error

class CheckedFormat {
  public:
    // From a string literal (or any constant expression): the format is
    // walked as the library walks it, and every directive must be one the
    // library has, with a modifier it accepts.
    consteval CheckedFormat(const char* format) : format_(format) { check(format); }

    constexpr const char* c_str() const noexcept { return format_; }

  private:
    static consteval void check(const char* format) {
        for (const char* c = format; *c != '\0'; ++c) {
            if (*c != '%') continue;
            ++c;
            char modifier = '\0';
            if (*c == 'E' || *c == 'O') modifier = *c++;
            if (*c == '\0') {
                if (modifier == '\0') {
                    format_error::format_ends_with_a_lone_percent();
                } else {
                    format_error::format_ends_after_the_modifier_of_a_directive();
                }
                return;
            }
            const detail::DirectiveRow* row = detail::findDirective(*c);
            if (row == nullptr) {
                unknown(*c);
                return;
            }
            if (modifier != '\0' && !detail::acceptsModifier(*row, modifier)) {
                if (modifier == 'E') {
                    format_error::this_conversion_takes_no_E_modifier();
                } else {
                    format_error::this_conversion_takes_no_O_modifier();
                }
            }
        }
    }

    // What users porting from other C libraries reach for, named.
    static consteval void unknown(char conversion) {
        switch (conversion) {
        case 'F':
            format_error::
                percent_F_is_not_supported_write_percent_Y_dash_percent_m_dash_percent_d_instead();
            break;
        case 'z':
            format_error::percent_z_is_not_supported_the_library_reads_no_offsets();
            break;
        case 's':
            format_error::percent_s_is_not_supported_the_library_reads_no_epoch_seconds();
            break;
        case 'G':
        case 'V':
        case 'u':
            format_error::percent_G_V_u_are_not_supported_the_library_reads_no_ISO_weeks();
            break;
        case 'P':
            format_error::percent_P_is_not_supported_write_percent_p_which_reads_AM_or_PM();
            break;
        default:
            format_error::unknown_conversion_after_percent();
            break;
        }
    }

    const char* format_;
};

} // namespace DateParser

#endif // KORVANE_CHECKED_FORMAT_H
