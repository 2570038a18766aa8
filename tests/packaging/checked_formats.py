"""Formats checked at compile time, driven through the compiler as a C++20 user would:

- the README's directives, the library's directive table and what CheckedFormat accepts agree;
- every directive of the README, with each modifier the README lists, compiles as a
  CheckedFormat, and the checked overloads parse as the runtime ones do;
- each format of the table below fails to compile, with a message that names the problem.

usage: checked_formats.py COMPILER INCLUDE_DIR LIBRARY_FILE README
"""
import os
import re
import subprocess
import sys
import tempfile

compiler, include_dir, library, readme = sys.argv[1:5]

# (format, what the compiler's message must name)
BAD_FORMATS = [
    ("%F", "percent_F_is_not_supported_write_percent_Y_dash_percent_m_dash_percent_d_instead"),
    ("%Y-%m-%dT%H:%M:%S%z", "percent_z_is_not_supported_the_library_reads_no_offsets"),
    ("%s", "percent_s_is_not_supported_the_library_reads_no_epoch_seconds"),
    ("%G-W%V-%u", "percent_G_V_u_are_not_supported_the_library_reads_no_ISO_weeks"),
    ("%I:%M %P", "percent_P_is_not_supported_write_percent_p_which_reads_AM_or_PM"),
    ("%Q", "unknown_conversion_after_percent"),
    ("%Ez", "percent_z_is_not_supported"),
    ("%Ed", "this_conversion_takes_no_E_modifier"),
    ("%Oj", "this_conversion_takes_no_O_modifier"),
    ("%H:%M %", "format_ends_with_a_lone_percent"),
    ("%Y%E", "format_ends_after_the_modifier_of_a_directive"),
    ("%EE", "unknown_conversion_after_percent"),
]


def readme_directives():
    """The conversions of the README's table, and those it says take E and O."""
    text = open(readme, encoding="utf-8").read()
    section = text[text.index("## Format language"):]
    section = section[:section.index("\n## ", 1)]
    table = [line for line in section.splitlines() if line.startswith("| `")]
    plain = set()
    for row in table:
        first_cell = row.split("|")[1]
        plain.update(re.findall(r"%(.)", first_cell))
    modifiers = re.search(r"`E` is accepted on `([^`]*)`, `O` on `([^`]*)`", section)
    takes_e = set(re.findall(r"%(.)", modifiers.group(1)))
    takes_o = set(re.findall(r"%(.)", modifiers.group(2)))
    return plain, takes_e, takes_o


def compile_source(source, out_dir, link):
    path = os.path.join(out_dir, "consumer.cpp")
    with open(path, "w") as f:
        f.write(source)
    args = [compiler, "-std=c++20", "-Wall", "-Wextra", "-Werror", "-I" + include_dir, path]
    if link:
        args += ["-o", os.path.join(out_dir, "consumer"), library,
                 "-Wl,-rpath," + os.path.dirname(os.path.abspath(library))]
    else:
        args += ["-fsyntax-only"]
    return subprocess.run(args, capture_output=True, text=True)


def main():
    plain, takes_e, takes_o = readme_directives()
    failures = []
    with tempfile.TemporaryDirectory() as work:
        # The table as the library has it, printed by a program built on it.
        r = compile_source("""
#include <korvane/format_directives.h>
#include <cstdio>
int main() {
    using namespace DateParser::detail;
    for (const DirectiveRow& row : directiveRows) {
        if (row.directive == Directive::modifier) continue;
        std::printf("%c %d %d\\n", row.conversion, acceptsModifier(row, 'E'), acceptsModifier(row, 'O'));
    }
}
""", work, link=True)
        if r.returncode != 0:
            sys.exit("the table printer does not build:\n" + r.stderr)
        rows = subprocess.run([os.path.join(work, "consumer")], capture_output=True, text=True,
                              check=True).stdout.split("\n")
        table = {line.split()[0]: line.split()[1:] for line in rows if line}
        table_e = {c for c, (e, _) in table.items() if e == "1"}
        table_o = {c for c, (_, o) in table.items() if o == "1"}
        for name, readme_set, table_set in (("directives", plain, set(table)),
                                            ("E modifiers", takes_e, table_e),
                                            ("O modifiers", takes_o, table_o)):
            if readme_set != table_set:
                failures.append("README and the directive table differ on %s: README only %s, "
                                "table only %s" % (name, sorted(readme_set - table_set),
                                                   sorted(table_set - readme_set)))

        # Every README directive, as a checked format; and the checked overloads at work.
        formats = ["%" + c for c in sorted(plain)] + ["%E" + c for c in sorted(takes_e)] + \
                  ["%O" + c for c in sorted(takes_o)]
        checked = "\n".join('    static_cast<void>(DateParser::CheckedFormat("%s"));' % f
                            for f in formats)
        r = compile_source("""
#include <korvane/date_parser.h>
#include <cstdio>
#include <cstring>
int main() {
%s
    tm a{}, b{}, c{};
    const char* text = "2021-03-07 14:05:09 rest";
    const char* ra = DateParser::windowsStrptime(text, "%%Y-%%m-%%d %%H:%%M:%%S", &a);
    const char* rb = DateParser::windowsStrptime(text, DateParser::CheckedFormat("%%Y-%%m-%%d %%H:%%M:%%S"), &b);
    const char* rc = DateParser::CDateParser::strpTime(text, DateParser::CheckedFormat("%%Y-%%m-%%d %%T"), &c);
    const bool same = ra == rb && rb == rc && ra == text + 19 && std::memcmp(&a, &b, sizeof a) == 0 &&
                      std::memcmp(&a, &c, sizeof a) == 0 && a.tm_year == 121 && a.tm_sec == 9;
    std::puts(same ? "same" : "different");
    return same ? 0 : 1;
}
""" % checked, work, link=True)
        if r.returncode != 0:
            failures.append("the README's directives do not all compile as CheckedFormat:\n" +
                            r.stderr)
        else:
            run = subprocess.run([os.path.join(work, "consumer")], capture_output=True, text=True)
            if run.returncode != 0:
                failures.append("the checked overloads parse differently: " + run.stdout)

        for fmt, expected in BAD_FORMATS:
            r = compile_source("""
#include <korvane/date_parser.h>
char* parse(const char* text, tm* t) {
    return DateParser::windowsStrptime(text, DateParser::CheckedFormat("%s"), t);
}
""" % fmt, work, link=False)
            if r.returncode == 0:
                failures.append("%r compiles; it must not" % fmt)
            elif expected not in r.stderr:
                failures.append("%r fails without naming %s:\n%s" % (fmt, expected, r.stderr))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d passed, %d failed" % (1 + 1 + len(BAD_FORMATS) - len(failures), len(failures)))
    sys.exit(1 if failures else 0)


main()
