"""Timestamp formats checked at compile time, driven through the compiler as a C++20 user would:

- every conversion of the two directive tables, with each modifier the library's table lets it
  take, and the formats of GOOD_FORMATS compile as a CheckedTimestampFormat, and
  CTimestampFormat::compile takes them;
- the library, at run time, compiles each of them too, refuses each of BAD_FORMATS, and refuses
  every other byte after a '%';
- each of BAD_FORMATS fails to compile, with a message that names the problem.

usage: checked_timestamp_formats.py COMPILER TIMESTAMPS_INCLUDE_DIR DATE_INCLUDE_DIR LIBRARY_FILE
"""
import os
import subprocess
import sys
import tempfile

compiler, timestamps_include, date_include, library = sys.argv[1:5]

GOOD_FORMATS = [
    "%Y-%m-%dT%H:%M:%S.%f%z",
    "%F %T%z",
    "%d/%b/%Y:%H:%M:%S %z",
    "%a, %d %b %Y %H:%M:%S %Z",
    "%G-W%V-%u",
    "%G-W%V-%a",
    "%s.%f",
    "%Q",
    "%Ey %OH:%OM %% %n%t",
    "%c %Z",
]

# (format, what the compiler's message must name)
BAD_FORMATS = [
    ("%Y-%m-%dT%H:%M:%S%Ez", "percent_Ez_is_absl_s_write_percent_z"),
    ("%Y-%m-%dT%H:%M:%E*S%Ez", "percent_E_star_S_is_absl_s_write_percent_S_dot_percent_f"),
    ("%S.%Ef", "the_layer_s_directives_take_no_E_or_O_modifier"),
    ("%OZ", "the_layer_s_directives_take_no_E_or_O_modifier"),
    ("%I:%M %P", "percent_P_is_not_supported_write_percent_p_which_reads_AM_or_PM"),
    ("%Y-%q", "unknown_conversion_after_percent"),
    ("%EE", "unknown_conversion_after_percent"),
    ("%Ed", "this_conversion_takes_no_E_modifier"),
    ("%Oj", "this_conversion_takes_no_O_modifier"),
    ("%H:%M %", "format_ends_with_a_lone_percent"),
    ("%Y%E", "format_ends_after_the_modifier_of_a_directive"),
    ("%G-W%V", "percent_G_needs_the_ISO_week_percent_V_and_a_weekday"),
    ("%Y-W%V-%u", "percent_V_needs_the_ISO_year_percent_G_not_percent_Y_y_or_C"),
    ("%G-W%V-%u %s", "percent_V_needs_the_ISO_year_percent_G_not_percent_Y_y_or_C"),
    ("%G-W%V-%u %j", "percent_j_needs_percent_Y_not_the_ISO_year_percent_G"),
    ("x" * 4097, "format_is_longer_than_KORVANE_TS_MAX_FORMAT"),
]


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def compile_source(source, out_dir, link):
    path = os.path.join(out_dir, "consumer.cpp")
    with open(path, "w") as f:
        f.write(source)
    args = [compiler, "-std=c++20", "-Wall", "-Wextra", "-Werror", "-I" + timestamps_include,
            "-I" + date_include, path]
    if link:
        args += ["-o", os.path.join(out_dir, "consumer"), library,
                 "-Wl,-rpath," + os.path.dirname(os.path.abspath(library))]
    else:
        args += ["-fsyntax-only"]
    return subprocess.run(args, capture_output=True, text=True)


def run(work):
    return subprocess.run([os.path.join(work, "consumer")], capture_output=True, text=True)


def table_formats(work):
    """Each conversion of both tables alone, and with each modifier it takes."""
    r = compile_source("""
#include <korvane/timestamp_directives.h>
#include <cstdio>
int main() {
    using namespace DateParser::detail;
    for (const DirectiveRow& row : directiveRows) {
        if (row.directive == Directive::modifier) continue;
        std::printf("%%%c\\n", row.conversion);
        if (acceptsModifier(row, 'E')) std::printf("%%E%c\\n", row.conversion);
        if (acceptsModifier(row, 'O')) std::printf("%%O%c\\n", row.conversion);
    }
    for (const TimestampDirectiveRow& row : timestampDirectiveRows) {
        std::printf("%%%c\\n", row.conversion);
    }
}
""", work, link=True)
    if r.returncode != 0:
        sys.exit("the table printer does not build:\n" + r.stderr)
    formats = run(work).stdout.split()
    # The ISO week date's parts name a day only together.
    return [f for f in formats if f not in ("%G", "%V")], {f[-1] for f in formats}


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        singles, conversions = table_formats(work)
        good = singles + GOOD_FORMATS
        others = [chr(c) for c in range(33, 127) if chr(c) not in conversions | {"E", "O"}]
        checked = "\n".join(
            "    ok += DateParser::CTimestampFormat::compile("
            "DateParser::CheckedTimestampFormat(%s)).ok() ? 0 : 1;" % c_string(f) for f in good)
        refused = ", ".join(c_string(f) for f, _ in BAD_FORMATS)
        unknown = ", ".join(c_string("%" + c) for c in others)
        r = compile_source("""
#include <korvane/timestamps.hpp>
#include <cstdio>
#include <string_view>
int main() {
    int ok = 0;
%s
    if (ok != 0) std::printf("%%d checked formats do not compile at run time\\n", ok);
    for (std::string_view format : {%s, %s}) {
        const auto compiled = DateParser::CTimestampFormat::compile(format);
        if (compiled || compiled.status() != DateParser::ETimestampStatus::badFormat) {
            std::printf("runs at run time: %%.*s\\n", static_cast<int>(format.size() > 40 ? 40 : format.size()), format.data());
            ++ok;
        }
    }
    return ok == 0 ? 0 : 1;
}
""" % (checked, refused, unknown), work, link=True)
        if r.returncode != 0:
            failures.append("the good formats do not all compile as CheckedTimestampFormat:\n" +
                            r.stderr[:4000])
        else:
            result = run(work)
            if result.returncode != 0:
                failures.append("the library at run time disagrees:\n" + result.stdout)

        for fmt, expected in BAD_FORMATS:
            r = compile_source("""
#include <korvane/checked_timestamp_format.h>
constexpr DateParser::CheckedTimestampFormat format(%s);
""" % c_string(fmt), work, link=False)
            if r.returncode == 0:
                failures.append("%r compiles; it must not" % fmt[:40])
            elif expected not in r.stderr:
                failures.append("%r fails without naming %s:\n%s" % (fmt[:40], expected,
                                                                    r.stderr[:2000]))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d passed, %d failed" % (1 + len(BAD_FORMATS) - len(failures), len(failures)))
    sys.exit(1 if failures else 0)


main()
