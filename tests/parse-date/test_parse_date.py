"""Drives the built parse-date tool as a process: modes, outputs, errors, exit codes."""
import json
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

from tool_under_test import TOOL, WINDOWS, posix_only

# A sanitizer's runtime reserves more address space than any ulimit -v here.
SANITIZED = bool(os.environ.get("PARSE_DATE_SANITIZED"))
ISO = "%Y-%m-%d %H:%M:%S"


def run(args, stdin=b"", **kwargs):
    return subprocess.run([*TOOL, *args], input=stdin, capture_output=True, timeout=60, **kwargs)


# (why, arguments, stdin, stdout, stderr pattern (re, over the whole of it), status)
INVOCATIONS = [
    ("arguments are parsed in order", [ISO, "2021-03-07 14:05:09", "1999-12-31 23:59:59"], b"",
     b"2021-03-07T14:05:09\n1999-12-31T23:59:59\n", rb"", 0),
    # ISO output is the instant --epoch and --output print: valid ISO 8601.
    ("second 61 counts on into the next minute", [ISO, "1999-12-31 23:59:61"], b"",
     b"2000-01-01T00:00:01\n", rb"", 0),
    ("--epoch of plain ISO lines, the years' ends and before 1970 included",
     ["--epoch", ISO], b"1970-01-01 00:00:09\n0000-01-01 00:00:00\n0001-01-01 00:00:00\n"
     b"1969-12-31 23:59:59\n9999-12-28 23:59:59\n2021-03-07 14:05:09\n2021-02-30 00:00:00\n",
     b"9\n-62167219200\n-62135596800\n-1\n253402041599\n1615125909\n1614643200\n", rb"", 0),
    ("February 29 of a common year is March 1", ["--rewrite", "--year=2021", "%b %e %H:%M:%S"],
     b"Feb 29 01:02:03 h\n", b"2021-03-01T01:02:03 h\n", rb"", 0),
    ("lines keep their order; \\r\\n and a last line without \\n",
     ["%Y-%m-%d"], b"2021-03-07\r\n2020-02-29\n0017-01-02",
     b"2021-03-07T00:00:00\n2020-02-29T00:00:00\n0017-01-02T00:00:00\n", rb"", 0),
    ("empty input prints nothing", ["%Y"], b"", b"", rb"", 0),
    ("the record starts at 1900-01-01: a format without a day prints a real date",
     ["%H:%M", "14:05"], b"", b"1900-01-01T14:05:00\n", rb"", 0),
    ("each parse starts afresh: %y, %Y, %y of one call", ["%y %Y %y", "19 1850 05"], b"",
     b"1805-01-01T00:00:00\n", rb"", 0),
    ("year 0", ["%C", "00"], b"", b"0000-01-01T00:00:00\n", rb"", 0),
    ("-- lets a format start with a dash", ["--", "-%Y", "-2021"], b"",
     b"2021-01-01T00:00:00\n", rb"", 0),
    # A failure names the element of FORMAT and the input from there.
    ("a directive that fails", ["%Y-%m-%d"], b"2021-03-07\n2021-03-32\n2021-03-08\n",
     b"2021-03-07T00:00:00\n2021-03-08T00:00:00\n",
     rb'parse-date: line 2: "2021-03-32" does not match: %d at "32"\n', 1),
    ("a literal that fails", ["%Y-%m-%d", "2021/03/07"], b"", b"",
     rb'parse-date: input 1: "2021/03/07" does not match: expected "-" at "/03/07"\n', 1),
    ("the input ends first", ["%Y-%m-%d", "2021-03"], b"", b"",
     rb'parse-date: input 1: "2021-03" does not match: expected "-" at the end\n', 1),
    ("a composite names itself", ["%D", "03/07/x"], b"", b"",
     rb'parse-date: input 1: "03/07/x" does not match: %D at "03/07/x"\n', 1),
    ("left over is an error", ["%Y-%m-%d"], b"2021-03-07x\n", b"",
     rb'parse-date: line 1: "2021-03-07x" has "x" left over\n', 1),
    ("unless ignored", ["--rest=ignore", "%Y-%m-%d"], b"2021-03-07x\n",
     b"2021-03-07T00:00:00\n", rb"", 0),
    # A NUL byte ends what FORMAT reads; the bytes after it are left over.
    ("a NUL byte in a line", ["%Y"], b"20\x0021\n", b"",
     rb'parse-date: line 1: "20\\x0021" has "\\x0021" left over\n', 1),
    ("a NUL byte left over and ignored", ["--rest=ignore", ISO], b"2021-03-07 14:05:09 a\0b\n",
     b"2021-03-07T14:05:09\n", rb"", 0),
    ("--rewrite keeps a NUL byte for byte", ["--search", "--rewrite", ISO],
     b"2021-03-07 14:05:09 a\0b\n", b"2021-03-07T14:05:09 a\0b\n", rb"", 0),
    ("a timestamp is never read across a NUL", ["--search", "--rewrite", ISO],
     b"x 2021-03-07 14:05\0:09 2021-03-08 00:00:00\n",
     b"x 2021-03-07 14:05\0:09 2021-03-08T00:00:00\n", rb"", 0),
    ("quoted parts are cut", ["%Y", "x" * 5000], b"", b"",
     rb'parse-date: input 1: "x{40}"\.\.\. does not match: %Y at "x{40}"\.\.\.\n', 1),
    ("a huge format costs a short message", ["%Y" + "-" * 100000, "2021+"], b"", b"",
     rb'parse-date: input 1: "2021\+" does not match: expected "-" at "\+"\n', 1),
    # Messages are one line of printable ASCII.
    ("control, C1, bidi and line-separator bytes are escaped", ["%Y"],
     b"\xc2\x9b1\xe2\x80\xae\xe2\x80\xa8\x1b\n", b"",
     rb'parse-date: line 1: "\\xc2\\x9b1\\xe2\\x80\\xae\\xe2\\x80\\xa8\\x1b" does not match: '
     rb'%Y at "\\xc2\\x9b1\\xe2\\x80\\xae\\xe2\\x80\\xa8\\x1b"\n', 1),
    # FORMAT is checked before any input is read.
    ("no such directive", ["%q"], b"2021-03-07\n" * 1000, b"",
     rb'parse-date: FORMAT has "%q", which is no directive \(see parse-date --help\)\n', 2),
    ("a modifier the directive refuses", ["%Ed"], b"07\n", b"",
     rb'parse-date: FORMAT has "%Ed": %d takes no E modifier \(see parse-date --help\)\n', 2),
    ("a trailing %", ["%Y%"], b"2021\n", b"",
     rb'parse-date: FORMAT ends in the middle of the directive "%" \(see parse-date --help\)\n', 2),
    ("a trailing %E", ["%Y%E"], b"", b"",
     rb'parse-date: FORMAT ends in the middle of the directive "%E" .*\n', 2),
    # Usage errors: one line, option text escaped.
    ("no FORMAT", [], b"", b"", rb"parse-date: no FORMAT given; usage: parse-date .*\n", 2),
    ("an unknown option, newline escaped", ["--bo\ngus", "%Y"], b"", b"",
     rb'parse-date: unknown option "--bo\\x0agus"; usage: parse-date .*\n', 2),
    ("a bad --rest names the values it takes", ["--rest=maybe", "%Y"], b"", b"",
     rb'parse-date: --rest takes error or ignore, not "maybe"; usage: .*\n', 2),
    ("a bad --max-line", ["--max-line", "lots", "%Y"], b"", b"",
     rb'parse-date: --max-line takes a number of BYTES, not "lots" \(suffixes K, M, G\); '
     rb'usage: .*\n', 2),
    ("an empty FORMAT, as an unset \"$FMT\" gives", ["--rewrite", ""], b"hello\n", b"",
     rb"parse-date: FORMAT is empty; usage: .*\n", 2),
    # Options as getopt_long reads them.
    ("--opt VALUE, as well as --opt=VALUE", ["--year", "2021", "%m", "2"], b"",
     b"2021-02-01T00:00:00\n", rb"", 0),
    ("an unambiguous prefix; a lower-case size suffix",
     ["--rew", "--max-l", "1k", "--sea", "%Y"], b"x 2021\n", b"x 2021-01-01T00:00:00\n", rb"", 0),
    ("an ambiguous prefix names the candidates", ["--re", "%Y"], b"", b"",
     rb'parse-date: ambiguous option "--re" \(--rewrite, --rest\); usage: .*\n', 2),
    ("a value for an option that takes none", ["--json=yes", "%Y"], b"", b"",
     rb"parse-date: --json takes no value; usage: .*\n", 2),
    ("a value missing at the end", ["%Y", "--year"], b"", b"",
     rb"parse-date: --year needs a year 0-9999; usage: .*\n", 2),
    ("an unknown short option", ["-x", "%Y"], b"", b"",
     rb'parse-date: unknown option "-x"; usage: .*\n', 2),
    ("options only", ["--json"], b"", b"", rb"parse-date: no FORMAT given; usage: .*\n", 2),
    # --epoch: seconds since 1970-01-01T00:00:00 UTC, proleptic Gregorian.
    ("epoch", ["--epoch", ISO, "1969-12-31 23:59:59", "2021-03-07 14:05:09",
               "0000-01-01 00:00:00", "9999-12-31 23:59:59"], b"",
     b"-1\n1615125909\n-62167219200\n253402300799\n", rb"", 0),
    ("epoch counts a day past the month's end on, as timegm",
     ["--epoch", "%Y-%m-%d", "2021-02-30"], b"", b"1614643200\n", rb"", 0),
    # --strict: dates that exist and agree with themselves.
    ("strict: days of the month", ["--strict", "%Y-%m-%d", "2021-02-30", "2020-02-29",
                                   "2021-02-29", "2000-02-29", "1900-02-29", "2021-04-31"], b"",
     b"2020-02-29T00:00:00\n2000-02-29T00:00:00\n",
     rb'parse-date: input 1: "2021-02-30" is no date: February 2021 has 28 days\n'
     rb'parse-date: input 3: "2021-02-29" is no date: February 2021 has 28 days\n'
     rb'parse-date: input 5: "1900-02-29" is no date: February 1900 has 28 days\n'
     rb'parse-date: input 6: "2021-04-31" is no date: April 2021 has 30 days\n', 1),
    ("strict: the weekday must be the date's", ["--strict", "%a %Y-%m-%d",
                                                "Mon 2021-03-07", "Sun 2021-03-07"], b"",
     b"2021-03-07T00:00:00\n",
     rb'parse-date: input 1: "Mon 2021-03-07" contradicts itself: 2021-03-07 is a Sunday, '
     rb'not a Monday\n', 1),
    ("strict: %w and %j too", ["--strict", "%w %j %D", "0 066 03/07/21", "0 067 03/07/21",
                               "1 066 03/07/21"], b"",
     b"2021-03-07T00:00:00\n",
     rb'parse-date: input 2: .* is day 66 of its year, not day 67\n'
     rb'parse-date: input 3: .* is a Sunday, not a Monday\n', 1),
    ("strict: no year, no weekday check; the day is checked in --year's",
     ["--strict", "--year=1900", "%a %m-%d", "Mon 03-07", "Mon 02-29"], b"", b"1900-03-07T00:00:00\n",
     rb'parse-date: input 2: "Mon 02-29" is no date: February 1900 has 28 days\n', 1),
    ("without --strict, February 30 parses, as March 2", ["%Y-%m-%d", "2021-02-30"], b"",
     b"2021-03-02T00:00:00\n", rb"", 0),
    # A day of the year alone gives the date, for every output.
    ("%j gives the date", ["%Y-%j", "2021-066", "2020-366"], b"",
     b"2021-03-07T00:00:00\n2020-12-31T00:00:00\n", rb"", 0),
    ("%j gives the epoch", ["--epoch", "%Y-%j", "2021-066"], b"", b"1615075200\n", rb"", 0),
    ("%j gives --output's date", ["--output=%d.%m.", "%Y %j", "2021 066"], b"", b"07.03.\n",
     rb"", 0),
    ("strict: no day 366 in a common year", ["--strict", "%Y %j", "2021 366", "2020 366"], b"",
     b"2020-12-31T00:00:00\n",
     rb'parse-date: input 1: "2021 366" is no date: 2021 has 365 days\n', 1),
    ("strict: second 61 never, 60 only at 23:59", ["--strict", "%H:%M:%S", "14:05:61", "14:05:60",
                                                   "23:59:60", "14:05:59"], b"",
     b"1900-01-02T00:00:00\n1900-01-01T14:05:59\n",
     rb'parse-date: input 1: "14:05:61" is no time: second 61 \(60 only as the leap second '
     rb'23:59:60\)\n'
     rb'parse-date: input 2: "14:05:60" is no time: second 60 .*\n', 1),
    # Options after FORMAT, as GNU tools allow; "--" ends them.
    ("an option after FORMAT", ["%Y", "--epoch", "1970"], b"", b"0\n", rb"", 0),
    ("-- makes a dash an input", ["%Y", "--", "-1970"], b"", b"",
     rb'parse-date: input 1: "-1970" does not match: %Y at "-1970"\n', 1),
    ("files and inputs together", ["%Y", "-f", "-", "2021"], b"", b"",
     rb"parse-date: give INPUT arguments or -f FILE, not both; usage: .*\n", 2),
    ("--rewrite with --json", ["--rewrite", "--json", "%Y"], b"", b"",
     rb"parse-date: --rewrite prints lines, not --json records; usage: .*\n", 2),
    ("a bad --year", ["--year=21x", "%Y"], b"", b"",
     rb'parse-date: --year takes a year 0-9999, not "21x"; usage: .*\n', 2),
    # The rules users trip on are named in the message.
    ("%p ending FORMAT takes no text after it", ["%I %p", "10 PM x"], b"", b"",
     rb'parse-date: input 1: .* %p at "PM x" \(AM or PM, after an hour 0-11\)\n', 1),
    ("%p followed by text", ["%I%p:%M:%S", "04PM:05:06"], b"", b"1900-01-01T16:05:06\n", rb"", 0),
    ("%p before its hour", ["%p %I:%M", "PM 04:05"], b"", b"1900-01-01T16:05:00\n", rb"", 0),
    ("--ignore-case: names, AM/PM and literals in any case",
     ["--ignore-case", "%d-%b-%YT%I:%M %p"], b"07-MAR-2021t10:00 pm\n",
     b"2021-03-07T22:00:00\n", rb"", 0),
    ("--ignore-case under --search", ["--ignore-case", "--search", "--rewrite", "%d %B %Y"],
     b"on 7 MARCH 2021 at\n", b"on 2021-03-07T00:00:00 at\n", rb"", 0),
    # Week dates, as datetime reads them.
    ("%U with a year and a weekday", ["%Y %U %w", "2015 0 0"], b"", b"2014-12-28T00:00:00\n",
     rb"", 0),
    ("an ISO week date", ["%G-W%V-%u", "2015-W01-1"], b"", b"2014-12-29T00:00:00\n", rb"", 0),
    ("%G without %V and a weekday", ["%G-%u", "2015-1"], b"", b"",
     rb'parse-date: FORMAT has "%G": the ISO year %G needs the ISO week %V and a weekday .*\n', 2),
    ("an offset with seconds", ["--epoch", "%F %T %z", "2021-03-07 14:05:09 -01:30:30"], b"",
     b"1615131339\n", rb"", 0),
    ("an offset's fraction of a second moves the instant's", ["%F %T%z",
                                                             "2021-03-07 14:05:09+01:30:30.5"],
     b"", b"2021-03-07T12:34:38.500000000Z\n", rb"", 0),
    ("%Z: a zone's name places the local time in that zone",
     ["%F %T %Z"], b"2010-01-01 12:00:00 US/Pacific\n2010-07-01 12:00:00 Europe/Paris\n",
     b"2010-01-01T20:00:00Z\n2010-07-01T10:00:00Z\n", rb"", 0),
    ("%Z: an abbreviation names no single zone", ["%F %T %Z", "2010-01-01 12:00:00 CET"], b"",
     b"", rb'parse-date: input 1: .* %Z at "CET" \(UTC, GMT, Z, RFC 2822\'s EST, .* or a tz '
     rb'database name .*\)\n', 1),
    ("%Z: RFC 2822's names of North American zones are their offsets",
     ["%F %T %Z"], b"2010-01-01 12:00:00 EST\n2010-07-01 12:00:00 PDT\n2010-07-01 12:00:00 UT\n",
     b"2010-01-01T17:00:00Z\n2010-07-01T19:00:00Z\n2010-07-01T12:00:00Z\n", rb"", 0),
    ("--output's %z keeps an offset's seconds (local mean time)",
     ["--output=%H:%M:%S%z", "--to-zone=Europe/Amsterdam", "%F %T%z", "1900-03-07 14:05:09Z"],
     b"", b"14:24:41+001932\n", rb"", 0),
    ("names are case-sensitive English", ["%b", "mar"], b"", b"",
     rb'parse-date: input 1: "mar" does not match: %b at "mar" \(English names, .*\)\n', 1),
    ("numbers take no leading blank", ["%b %e", "Mar  x7"], b"", b"",
     rb'parse-date: input 1: .* %e at "x7"\n', 1),
    ("%e takes no blank", ["%e", " 7"], b"", b"",
     rb'parse-date: input 1: " 7" .* \(a number takes no leading blank\)\n', 1),
    # --year, for formats without one.
    ("--year gives syslog lines their year", ["--year=2021", "--strict", "--epoch",
                                              "%b %e %H:%M:%S"],
     b"Mar  7 14:05:09\nFeb 29 00:00:00\n", b"1615125909\n",
     rb'parse-date: line 2: "Feb 29 00:00:00" is no date: February 2021 has 28 days\n', 1),
    ("--year leaves a FORMAT's own year alone", ["--year=1999", "%Y", "2021"], b"",
     b"2021-01-01T00:00:00\n", rb"", 0),
    # --output: strftime on the normalised record.
    ("--output", ["--output=%d/%m/%Y %H.%M %a %j", ISO, "2021-03-07 14:05:09",
                  "2021-02-30 23:59:60"], b"",
     b"07/03/2021 14.05 Sun 066\n03/03/2021 00.00 Wed 062\n", rb"", 0),
    ("--output and --epoch", ["--output=%Y", "--epoch", "%Y"], b"", b"",
     rb"parse-date: --epoch and --output both choose the output; give one; usage: .*\n", 2),
    # --search: the first offset where FORMAT matches.
    ("--search", ["--search", "--rest=ignore", "%Y-%m-%d %H:%M:%S"],
     b"web1 app[4021]: 2021-03-07 14:05:09 GET /\n2021-03-08 00:00:00\nno date\n",
     b"2021-03-07T14:05:09\n2021-03-08T00:00:00\n",
     rb'parse-date: line 3: "no date" does not match FORMAT anywhere\n', 1),
    ("--search tries every offset a literal can start", ["--search", "[%H:%M]"],
     b"[x] [12:3x [12:30]\n", b"1900-01-01T12:30:00\n", rb"", 0),
    ("--search by month name", ["--search", "--rest=ignore", "--year=1900", "%b %e"],
     b"on Mon, Mar 7\n", b"1900-03-07T00:00:00\n", rb"", 0),
    ("--search: text after the timestamp is no error", ["--search", ISO],
     b"host1 app[12]: 2021-03-07 14:05:09 ok\n", b"2021-03-07T14:05:09\n", rb"", 0),
    ("--search --rest=error still asks for the line's end", ["--search", "--rest=error", ISO],
     b"at 2021-03-07 14:05:09 ok\n", b"",
     rb'parse-date: line 1: "at 2021-03-07 14:05:09 ok" has " ok" left over\n', 1),
    # A match neither starts nor ends inside a run of digits or of letters.
    ("--search: no date inside a longer number", ["--search", "--rewrite", "%Y-%m-%d"],
     b"id 12021-03-07 on 2021-03-08T10\n", b"id 12021-03-07 on 2021-03-08T00:00:00T10\n", rb"", 0),
    ("--search: no time that ends inside a number", ["--search", "--rewrite", "%H:%M:%S"],
     b"14:05:091 then 14:05:09\n", b"14:05:091 then 1900-01-01T14:05:09\n", rb"", 0),
    # A 12-hour time mid-line: the library gets the text up to AM or PM.
    ("--search finds a 12-hour time followed by text",
     ["--search", "--rewrite", "%m/%d/%Y %I:%M:%S %p"],
     b"at 03/07/2021 02:05:09 PM from host\n", b"at 2021-03-07T14:05:09 from host\n", rb"", 0),
    ("%r mid-line, after an unrelated AM", ["--search", "--rewrite", "%r"],
     b"AMD 10:00:00 AM up 11:30:00 PM\n", b"AMD 1900-01-01T10:00:00 up 11:30:00 PM\n", rb"", 0),
    ("--rest=ignore: a 12-hour time at the start", ["--rest=ignore", "%I:%M %p"],
     b"02:05 PM from host\n", b"1900-01-01T14:05:00\n", rb"", 0),
    ("a long run of blanks before a FORMAT that starts with one",
     ["--search", "--rest=ignore", "--max-line=2M", " %Y"], b" " * (1 << 20) + b"x 2021\n",
     b"2021-01-01T00:00:00\n", rb"", 0),
    # --rewrite: the log-normalising job, byte for byte.
    ("--rewrite keeps the rest and passes others through",
     ["--rewrite", "%Y-%m-%d %H:%M:%S"],
     b"2021-03-07 14:05:09 start\r\nno timestamp\n\n2021-03-08 00:00:00",
     b"2021-03-07T14:05:09 start\r\nno timestamp\n\n2021-03-08T00:00:00", rb"", 0),
    ("--search --rewrite --epoch", ["--search", "--rewrite", "--epoch", "%d/%b/%Y:%H:%M:%S"],
     b'1.2.3.4 - - [07/Mar/2021:14:05:09 +0000] "GET /"\n',
     b'1.2.3.4 - - [1615125909 +0000] "GET /"\n', rb"", 0),
    ("--rewrite --output, and --strict failures pass through",
     ["--rewrite", "--strict", "--output=%d.%m.%Y", "%Y-%m-%d"],
     b"2021-03-07 a\n2021-02-30 b\n", b"07.03.2021 a\n2021-02-30 b\n", rb"", 0),
    ("--rewrite passes a too-long line through whole", ["--rewrite", "--max-line=8", "%Y"],
     b"2021 a\n" + b"2022" * 50000 + b"\r\n2023\n",
     b"2021-01-01T00:00:00 a\n" + b"2022" * 50000 + b"\r\n2023-01-01T00:00:00\n", rb"", 0),
    # A byte-order mark is skipped (and kept by --rewrite).
    ("a byte-order mark", ["%Y"], b"\xef\xbb\xbf2021\n", b"2021-01-01T00:00:00\n", rb"", 0),
    ("a byte-order mark under --rewrite", ["--rewrite", "%Y"], b"\xef\xbb\xbf2021\n",
     b"\xef\xbb\xbf2021-01-01T00:00:00\n", rb"", 0),
    ("a stream that is only a byte-order mark keeps it under --rewrite", ["--rewrite", "%H:%M"],
     b"\xef\xbb\xbf", b"\xef\xbb\xbf", rb"", 0),
    # --quiet: counts, one summary line.
    ("--quiet", ["--quiet", "--max-line=6", "%Y"], b"2021\nx\n2022\n1234567\n",
     b"2021-01-01T00:00:00\n2022-01-01T00:00:00\n",
     rb"parse-date: 2 parsed, 1 failed, 1 too long, 0 passed through\n", 1),
    ("--quiet --rewrite counts what passed through", ["-q", "--rewrite", "%Y"], b"2021\nx\n",
     b"2021-01-01T00:00:00\nx\n", rb"parse-date: 1 parsed, 0 failed, 0 too long, 1 passed through\n",
     0),
    ("--quiet --rewrite counts a too-long line as too long, and it is no failure",
     ["-q", "--rewrite", "--max-line=32", ISO], b"2021-03-07 14:05:09 %040d\n" % 0,
     b"2021-03-07 14:05:09 %040d\n" % 0,
     rb"parse-date: 0 parsed, 0 failed, 1 too long, 0 passed through\n", 0),
    ("--quiet says nothing when all parsed", ["--quiet", "%Y"], b"2021\n",
     b"2021-01-01T00:00:00\n", rb"", 0),
    # The tool's own directives: %z, %f, %s, %F.
    ("%z: Z, hh, hhmm and hh:mm, under 24:00 either way",
     ["%FT%T%z", "2021-03-07T14:05:09Z", "2021-03-07T14:05:09+01", "2021-03-07T14:05:09-0130",
      "2021-03-07T14:05:09+23:59", "2021-03-07T14:05:09-23:59"], b"",
     b"2021-03-07T14:05:09Z\n2021-03-07T13:05:09Z\n2021-03-07T15:35:09Z\n"
     b"2021-03-06T14:06:09Z\n2021-03-08T14:04:09Z\n", rb"", 0),
    ("%z: 24:00 (a day, which would move the time by one), minute 60 or one digit fails",
     ["%FT%T%z", "2021-03-07T14:05:09+24:00", "2021-03-07T14:05:09+01:60",
      "2021-03-07T14:05:09+1", "2021-03-07T14:05:09-2400", "2021-03-07T14:05:09+24"], b"", b"",
     rb'parse-date: input 1: .* %z at "\+24:00" \(Z, \+hh, \+hhmm or \+hh:mm, seconds after them, under 24:00\)\n'
     rb'parse-date: input 2: .* %z at "\+01:60" .*\n'
     rb'parse-date: input 3: .* %z at "\+1" .*\n'
     rb'parse-date: input 4: .* %z at "-2400" .*\n'
     rb'parse-date: input 5: .* %z at "\+24" .*\n', 1),
    ("%f keeps 1 to 9 digits exactly; a tenth is left over",
     ["%T.%f", "14:05:09.5", "14:05:09.000000001", "14:05:09.1234567890"], b"",
     b"1900-01-01T14:05:09.5\n1900-01-01T14:05:09.000000001\n",
     rb'parse-date: input 3: .* has "0" left over\n', 1),
    ("--epoch prints the fraction, also before 1970",
     ["--epoch", "%FT%T.%f%z", "2021-03-07T14:05:09.123456+01:00", "1969-12-31T23:59:59.25Z"],
     b"", b"1615122309.123456\n-0.75\n", rb"", 0),
    ("--rewrite --epoch takes the offset and the fraction",
     ["--search", "--rewrite", "--epoch", "%FT%T.%f%z"],
     b"at 2021-03-07T14:05:09.123456+01:00 GET\n", b"at 1615122309.123456 GET\n", rb"", 0),
    ("%s is the whole date and time, within the years 0-9999",
     ["%s", "--", "1615125909", "-1", "253402300799", "253402300800"], b"",
     b"2021-03-07T14:05:09Z\n1969-12-31T23:59:59Z\n9999-12-31T23:59:59Z\n",
     rb'parse-date: input 4: .* %s at "253402300800" .*\n', 1),
    ("--output gains %f; %s, %z and %Z are the printed zone's",
     ["--to-zone=Asia/Kolkata", "--output=%F %T.%f %z %Z %s", "%s.%f", "1615125909.50"], b"",
     b"2021-03-07 19:35:09.50 +0530 IST 1615125909\n", rb"", 0),
    ("nginx's access log", ["--search", "--rewrite", "[%d/%b/%Y:%H:%M:%S %z]"],
     b'1.2.3.4 - - [07/Mar/2021:14:05:09 +0100] "GET / HTTP/1.1" 200\n',
     b'1.2.3.4 - - 2021-03-07T13:05:09Z "GET / HTTP/1.1" 200\n', rb"", 0),
    ("a 12-hour time before an offset", ["--search", "--rewrite", "%r %z"],
     b"x 02:05:09 PM -0130 y\n", b"x 1900-01-01T15:35:09Z y\n", rb"", 0),
    # Zones: local times placed with daylight saving, skipped and repeated ones explicit.
    ("--zone applies daylight saving", ["--zone=Europe/Paris", "%F %T", "2021-01-07 14:05:09",
                                        "2021-07-07 14:05:09"], b"",
     b"2021-01-07T13:05:09Z\n2021-07-07T12:05:09Z\n", rb"", 0),
    ("a skipped or repeated local time is an error by default",
     ["--zone=Europe/Paris", "%F %T", "2021-03-28 02:30:00", "2021-10-31 02:30:00"], b"", b"",
     rb'parse-date: input 1: "2021-03-28 02:30:00" is no local time: a clock change skips it'
     rb' \(--ambiguous=earlier or later takes one of the times it could mean\)\n'
     rb'parse-date: input 2: "2021-10-31 02:30:00" is ambiguous: a clock change repeats it .*\n',
     1),
    ("--ambiguous=earlier: Paris", ["--zone=Europe/Paris", "--ambiguous=earlier", "%F %T",
                                    "2021-03-28 02:30:00", "2021-10-31 02:30:00"], b"",
     b"2021-03-28T00:30:00Z\n2021-10-31T00:30:00Z\n", rb"", 0),
    ("--ambiguous=later: New York", ["--zone=America/New_York", "--ambiguous=later", "%F %T",
                                     "2021-03-14 02:30:00", "2021-11-07 01:30:00"], b"",
     b"2021-03-14T07:30:00Z\n2021-11-07T06:30:00Z\n", rb"", 0),
    ("--ambiguous=earlier: New York", ["--zone=America/New_York", "--ambiguous", "earlier",
                                       "%F %T", "2021-03-14 02:30:00", "2021-11-07 01:30:00"],
     b"", b"2021-03-14T06:30:00Z\n2021-11-07T05:30:00Z\n", rb"", 0),
    ("--ambiguous in a clear hour changes nothing", ["--zone=America/New_York",
                                                     "--ambiguous=later", "%F %T",
                                                     "2021-11-07 02:30:00"], b"",
     b"2021-11-07T07:30:00Z\n", rb"", 0),
    ("--to-zone prints the zone's offset", ["--zone=Europe/Paris", "--to-zone=America/New_York",
                                            "%F %T", "2021-03-07 14:05:09",
                                            "2021-07-07 14:05:09"], b"",
     b"2021-03-07T08:05:09-05:00\n2021-07-07T08:05:09-04:00\n", rb"", 0),
    ("an offset in the line wins over --zone", ["--zone=Europe/Paris", "%F %T%z",
                                                 "2021-07-07 14:05:09Z"], b"",
     b"2021-07-07T14:05:09Z\n", rb"", 0),
    ("no zone and no offset: output as before", ["%F %T", "2021-07-07 14:05:09"], b"",
     b"2021-07-07T14:05:09\n", rb"", 0),
    ("a zone the database lacks", ["--zone=Mars/Olympus", "%F"], b"", b"",
     rb'parse-date: --zone takes UTC, an offset \(\+01:00\) or a zone of the system.s tz '
     rb'database \(Europe/Paris\), not "Mars/Olympus"; usage: .*\n', 2),
    ("a zone name that leaves the database", ["--to-zone=../../etc/passwd", "%F"], b"", b"",
     rb'parse-date: --to-zone takes UTC, an offset .*\n', 2),
    ("--zone and --to-zone take fixed offsets", ["--zone=+01:00", "--to-zone=-0530", "%F %T",
                                                 "2021-03-07 14:05:09"], b"",
     b"2021-03-07T07:35:09-05:30\n", rb"", 0),
    ("%z takes a lower-case z, as RFC 3339 allows", ["%FT%T%z", "2021-03-07T14:05:09z"], b"",
     b"2021-03-07T14:05:09Z\n", rb"", 0),
    # Several formats: the first that matches; under --search the earliest match.
    ("-F: each line takes the first FORMAT that matches",
     ["-F", "%F %T", "-F", "%d/%b/%Y:%T", "--format=%s", "2021-03-07 14:05:09",
      "07/Mar/2021:14:05:09", "1615125909", "Mar 7"], b"",
     b"2021-03-07T14:05:09\n2021-03-07T14:05:09\n2021-03-07T14:05:09Z\n",
     rb'parse-date: input 4: "Mar 7" matches no FORMAT; the first: %F at "Mar 7"\n', 1),
    ("-F --search: the earliest match, at one start the longest, as grep -E's",
     ["--search", "--rewrite", "-F", "%H:%M", "-F", "%F", "-F", "%F %T"],
     b"on 2021-03-07 14:05:09 at 10:00\n", b"on 2021-03-07T14:05:09 at 10:00\n",
     rb"", 0),
    ("-F --search: of equal matches, the earlier FORMAT",
     ["--search", "--json", "-F", "%Y-%m-%d", "-F", "%F", "2021-03-07"], b"",
     rb'{"input":1,"tm_sec":null,"tm_min":null,"tm_hour":null,"tm_mday":7,"tm_mon":2,'
     rb'"tm_year":121,"tm_wday":null,"tm_yday":null,"tm_isdst":null,"offset":0,"consumed":10,'
     rb'"rest":"","epoch":1615075200,"format":1}' b"\n", rb"", 0),
    # A syslog file that spans New Year: the year rolls over.
    ("a year-less format rolls into the next year, and a late line stays in its own",
     ["--search", "--rewrite", "--year=2021", "--zone=Europe/Paris", "%b %e %H:%M:%S"],
     b"Dec 31 23:59:58 h a\nJan  1 00:00:01 h b\nDec 31 23:59:59 h late\nMar  7 14:05:09 h c\n",
     b"2021-12-31T22:59:58Z h a\n2021-12-31T23:00:01Z h b\n2021-12-31T22:59:59Z h late\n"
     b"2022-03-07T13:05:09Z h c\n", rb"", 0),
    # A time window; continuation lines go with the record before them.
    ("--since and --until keep a record's continuation lines",
     ["--since=2021-03-07T10:00:00", "--until", "2021-03-07 11:00", "%F %T"],
     b"  before any record\n2021-03-07 09:59:59 a\n  at a\n2021-03-07 10:00:00 b\n  at b\n"
     b"2021-03-07 11:00:00 c\n  at c\n2021-03-07 11:00:01 d\n  at d\n",
     b"2021-03-07 10:00:00 b\n  at b\n2021-03-07 11:00:00 c\n  at c\n", rb"", 0),
    ("--since in another zone than the log's", ["--zone=Europe/Paris",
                                                "--since=2021-03-07T10:00:00Z", "--rewrite",
                                                "%F %T.%f"],
     b"2021-03-07 10:59:59.999 a\n2021-03-07 11:00:00.000 b\n",
     b"2021-03-07T10:00:00.000Z b\n", rb"", 0),
    ("a bad --since", ["--since=last week", "%F"], b"", b"",
     rb'parse-date: --since takes a time in ISO 8601 .*, not "last week"; usage: .*\n', 2),
    ("--since=@EPOCH, with a fraction", ["--since=@1615125909.5", "--epoch", "%s.%f",
                                         "1615125909.4", "1615125909.5"], b"",
     b"1615125909.5\n", rb"", 0),
    ("--until=@EPOCH below zero", ["--until=@-1.25", "--epoch", "%s.%f", "--", "-1.5", "-1.0"],
     b"", b"-1.5\n", rb"", 0),
    ("--since in the basic ISO form", ["--since=20210307T140509Z", "%F %T",
                                       "2021-03-07 14:05:08", "2021-03-07 14:05:09"], b"",
     b"2021-03-07 14:05:09\n", rb"", 0),
    ("--since with a comma fraction", ["--since=2021-03-07T14:05:09,5", "%F %T.%f",
                                       "2021-03-07 14:05:09.4", "2021-03-07 14:05:09.5"], b"",
     b"2021-03-07 14:05:09.5\n", rb"", 0),
    ("a relative --since needs a unit it knows", ["--since=-1fortnight", "%F"], b"", b"",
     rb'parse-date: --since "-1fortnight" is no time: a relative time is a number and a '
     rb'unit .*\n', 2),
    ("@ needs seconds", ["--until=@x", "%F"], b"", b"",
     rb'parse-date: --until "@x" is no time: @ takes seconds since the epoch .*\n', 2),
    # Defects of the third trial, each failing before its fix.
    ("-F: a FORMAT that matches only the start gives way to one that matches all",
     ["-F", "%F %T", "-F", "%F %T,%f", "2021-03-07 14:05:09,123", "2021-03-07 14:05:10"], b"",
     b"2021-03-07T14:05:09.123\n2021-03-07T14:05:10\n", rb"", 0),
    ("-F: with no FORMAT to the end, the first one's left-over is the error",
     ["-F", "%F", "-F", "%F %H", "2021-03-07 14:05"], b"", b"",
     rb'parse-date: input 1: "2021-03-07 14:05" has " 14:05" left over\n', 1),
    ("--search --rest=error: the match that reaches the end",
     ["--search", "--rest=error", "%F", "2021-03-07 then 2021-03-08"], b"",
     b"2021-03-08T00:00:00\n", rb"", 0),
    ("%Q: seconds, milliseconds, microseconds or nanoseconds since the epoch",
     ["%Q", "1615125909", "1615125909123", "1615125909123456", "1615125909123456789",
      "16151259091234"], b"",
     b"2021-03-07T14:05:09Z\n2021-03-07T14:05:09.123Z\n2021-03-07T14:05:09.123456Z\n"
     b"2021-03-07T14:05:09.123456789Z\n",
     rb'parse-date: input 5: "16151259091234" does not match: %Q at .*\(10 digits of '
     rb'seconds, 13 of milliseconds, 16 of microseconds or 19 of nanoseconds since the '
     rb'epoch\)\n', 1),
    ("--search: %s takes nine digits or more, not a pid",
     ["--search", "--epoch", "%s"], b"pid 4242 at 1615125909 done\nexit 1\n",
     b"1615125909\n", rb'parse-date: line 2: "exit 1" does not match FORMAT anywhere\n', 1),
    ("a negative %s.%f: the fraction belongs to the number",
     ["--epoch", "%s.%f", "--", "-1.25", "-0.000000001", "1.25"], b"",
     b"-1.25\n-0.000000001\n1.25\n", rb"", 0),
    ("a negative %s.%f in ISO", ["%s.%f", "--", "-0.75"], b"",
     b"1969-12-31T23:59:59.25Z\n", rb"", 0),
    ("a year past 9999 is an error", ["%FT%T%z", "9999-12-31T23:00:00-02:00",
                                      "9999-12-31T23:00:00+02:00"], b"",
     b"9999-12-31T21:00:00Z\n",
     rb'parse-date: input 1: "9999-12-31T23:00:00-02:00" is outside the years 0-9999\n', 1),
    ("--year rolling past 9999", ["--year=9999", "%b %d", "Dec 31", "Jan 01"], b"",
     b"9999-12-31T00:00:00\n", rb'parse-date: input 2: "Jan 01" is outside the years 0-9999\n', 1),
    ("a day --to-zone moves past 9999", ["--to-zone=Asia/Tokyo", "%FT%T%z",
                                         "9999-12-31T20:00:00Z"], b"", b"",
     rb'parse-date: input 1: .* is outside the years 0-9999\n', 1),
    ("a repeated time under --since: decided where both instants agree, else reported",
     ["--zone=Europe/Paris", "--since=2021-10-31T00:30:00Z", "%F %T"],
     b"2021-10-31 01:50:00 a\n2021-10-31 02:10:00 b\n2021-10-31 02:40:00 c\n"
     b"2021-10-31 02:20:00 d\n2021-10-31 03:10:00 e\n",
     b"2021-10-31 02:40:00 c\n2021-10-31 03:10:00 e\n",
     rb'parse-date: line 2: "2021-10-31 02:10:00 b" is ambiguous: .*\n'
     rb'parse-date: line 4: "2021-10-31 02:20:00 d" is ambiguous: .*\n', 1),
    ("a repeated time under --rewrite: written as it was, and counted as failed",
     ["-q", "--rewrite", "--zone=Europe/Paris", "%F %T"],
     b"2021-10-31 01:50:00 a\n2021-10-31 02:10:00 b\n",
     b"2021-10-30T23:50:00Z a\n2021-10-31 02:10:00 b\n",
     rb"parse-date: 1 parsed, 1 failed, 0 too long, 0 passed through\n", 1),
    ("--ambiguous is honoured under --since", ["--zone=Europe/Paris", "--ambiguous=later",
                                               "--since=2021-10-31T01:00:00Z", "%F %T"],
     b"2021-10-31 02:10:00 b\n", b"2021-10-31 02:10:00 b\n", rb"", 0),
    ("--since: a day the month lacks", ["--since=2021-02-30", "%F"], b"", b"",
     rb'parse-date: --since "2021-02-30" is no date: February 2021 has 28 days; usage: .*\n', 2),
    ("--until: second 61", ["--until=2021-03-07T23:59:61", "%F"], b"", b"",
     rb'parse-date: --until "2021-03-07T23:59:61" is no time: second 61 .*; usage: .*\n', 2),
    ("--since after --until", ["--since=2021-03-08", "--until=2021-03-07", "%F"], b"", b"",
     rb'parse-date: --since is after --until: no time lies between them; usage: .*\n', 2),
    ("help", ["--help"], b"", None, rb"", 0),
    ("version", ["--version"], b"", b"parse-date (korvane-module-date) 0.0.0\n", rb"", 0),
]


# The rows that need what Windows lacks, and what that is.
WINDOWS_LACKS = {
    "a huge format costs a short message": "command lines longer than 32767 characters",
}


class Invocations(unittest.TestCase):
    def test_each_invocation(self):
        for why, args, stdin, stdout, stderr, status in INVOCATIONS:
            with self.subTest(why):
                if WINDOWS and why in WINDOWS_LACKS:
                    self.skipTest("Windows has no " + WINDOWS_LACKS[why])
                r = run(args, stdin)
                self.assertEqual(r.returncode, status, r.stderr)
                if stdout is not None:
                    self.assertEqual(r.stdout, stdout)
                self.assertRegex(r.stderr, re.compile(b"\\A" + stderr + b"\\Z", re.DOTALL))
                # Every message is printable ASCII, a line each.
                self.assertRegex(r.stderr, rb"\A[\x20-\x7e\n]*\Z")

    def test_plain_iso_prints_what_the_general_path_prints(self):
        # One ISO 8601 FORMAT on its own takes a shorter way; the same FORMAT
        # given twice takes the general one, which must print the same.
        lines = ["2021-03-07 14:05:09", "2021-02-28 23:59:59", "2021-02-29 00:00:00",
                 "2021-03-31 12:00:00", "2021-03-07 14:05:60", "0000-01-01 00:00:00",
                 "9999-12-31 23:59:59", "2021-03-07  14:05:09", "2021-03-07\t14:05:09",
                 "2021-03-07 14:05:09 ", "2021-13-07 14:05:09", "2021-03-07 24:00:00",
                 "2021-03-00 14:05:09", "2021-3-07 14:05:09", "20210-03-07 14:05:0",
                 "2021-03-07 14:05:09\r", "2021-03-07T14:05:09", "x021-03-07 14:05:09"]
        for fmt in (ISO, "%Y-%m-%dT%H:%M:%S"):
            with self.subTest(fmt):
                sep = fmt[8]
                text = "".join(line[:10] + sep + line[11:] + "\n" if line[10:11] in " T" else
                               line + "\n" for line in lines).encode()
                alone = run([fmt], text)
                general = run(["-F", fmt, "-F", fmt], text)
                self.assertEqual((alone.returncode, alone.stdout),
                                 (general.returncode, general.stdout))
                self.assertEqual(alone.stderr.count(b"\n"), general.stderr.count(b"\n"))
                self.assertIn(b"2021-03-01T00:00:00\n2021-03-31T12:00:00\n2021-03-07T14:06:00\n"
                              b"0000-01-01T00:00:00\n9999-12-31T23:59:59\n", alone.stdout)

    def test_plain_iso_prints_what_the_general_path_prints_in_every_output(self):
        # The short way prints --epoch, --output and the zones' times from the
        # fields the block read and the zones' tables of days, and takes the
        # lines straight from the read buffer; the general way places an
        # instant. The years' and the tables' edges, the days of clock
        # changes and the days around them, an offset into February 29 or the
        # next year, every directive.
        lines = ["0000-01-01 12:00:00", "0001-01-01 00:00:00", "0001-01-01 23:59:59",
                 "0999-12-27 10:00:00", "1899-12-31 23:30:00", "1900-01-01 00:30:00",
                 "1969-12-31 23:59:59", "1970-01-01 00:00:00", "2020-02-28 23:30:00",
                 "2021-02-28 23:30:00", "2021-12-28 23:30:00", "2021-01-01 00:15:00",
                 "2021-03-27 23:30:00", "2021-03-28 01:59:59", "2021-03-28 02:30:00",
                 "2021-03-28 03:00:00", "2021-03-29 00:30:00", "2021-10-31 02:30:00",
                 "2021-03-14 02:30:00", "2021-11-07 01:30:00", "2021-04-04 01:45:00",
                 "2021-10-03 02:15:00", "2099-12-28 23:30:00", "2100-01-01 00:30:00",
                 "9998-12-28 23:59:59", "9999-01-01 00:00:00", "9999-12-28 23:59:59",
                 "2021-03-07 14:05:60", "2021-03-07 14:05:09\r", "2021-03-07 14:05:0"]
        text = "".join(line + "\n" for line in lines).encode()
        every = ("--output=%a %A %b %B %c %C %d %D %e %F %g %G %h %H %I %j %k %l %m %M %n %p %P "
                 "%r %R %s %S %t %T %u %U %V %w %W %x %X %y %Y %z %Z %f %% %Ey %-d")
        for options in (["--epoch"], [every], ["--zone=Europe/Paris"],
                        ["--zone=Europe/Paris", "--ambiguous=later", "--epoch"],
                        ["--zone=America/New_York", "--ambiguous=earlier",
                         "--to-zone=Australia/Lord_Howe", every],
                        ["--to-zone=Europe/Paris"], ["--to-zone=Asia/Kolkata", every],
                        ["--zone=+14:00", "--to-zone=-12:00"], ["--zone=-00:30:15", every],
                        ["--zone=UTC", "--output=%c %Z %z"],
                        ["--output=%d/%m/%Y %H:%M:%S %C %y %e %k %l %p %r %Z %z %f %% %Oy"]):
            with self.subTest(options):
                alone = run([*options, ISO], text)
                general = run([*options, "-F", ISO, "-F", ISO], text)
                self.assertEqual((alone.returncode, alone.stdout),
                                 (general.returncode, general.stdout))
                self.assertEqual(alone.stderr.count(b"\n"), general.stderr.count(b"\n"))

    def test_output_writes_each_directive_as_strftime(self):
        # --output writes the "C" locale's directives itself; Python's
        # time.strftime is the C library's. The ISO weeks' and years' edges,
        # the first and last days of the years 0-9999.
        import calendar
        import time
        seconds = [-62167219200, -62167219200 + 86399, 253402300799 - 86400 * 7, 253402300799]
        for year in (1, 999, 1900, 1969, 2000, 2004, 2020, 2021, 2027, 9998):
            start = calendar.timegm((year, 12, 24, 0, 0, 0))
            seconds += [start + day * 86400 + day * 3617 for day in range(12)]
        records = [time.gmtime(s) for s in seconds]
        text = "".join("%04d-%02d-%02d %02d:%02d:%02d\n" % tuple(r[:6]) for r in records)
        fmt = ("%a %A %b %B %c %C %d %D %e %F %g %G %h %H %I %j %k %l %m %M %n %p %P %r %R %S "
               "%t %T %u %U %V %w %W %x %X %y %Y %z %%")
        expected = "".join(time.strftime(fmt, r) + "\n" for r in records).encode()
        for formats in ([ISO], ["-F", ISO, "-F", ISO]):
            with self.subTest(formats):
                r = run(["--output=" + fmt, *formats], text.encode())
                self.assertEqual((r.returncode, r.stdout), (0, expected))

    def test_output_is_utc_whatever_tz_says(self):
        for zone in ("America/New_York", "Asia/Kolkata", "UTC"):
            with self.subTest(zone):
                r = run(["--output=%s %z %Z", ISO, "2021-07-07 14:05:09"],
                        env=dict(os.environ, TZ=zone))
                self.assertEqual((r.returncode, r.stdout), (0, b"1625666709 +0000 UTC\n"))

    def test_output_with_a_flag_is_written_or_refused_never_empty(self):
        r = run(["--output=%-d %G", ISO, "2021-03-07 14:05:09"])
        if WINDOWS:
            # Windows' C runtime writes nothing for a flag: a line of it
            # would print empty.
            self.assertEqual((r.returncode, r.stdout), (2, b""))
            self.assertIn(b"--output's %-d is not written by this build's strftime", r.stderr)
        else:
            self.assertEqual((r.returncode, r.stdout), (0, b"7 2021\n"))

    def test_help_describes_the_options_and_the_start_record(self):
        r = run(["--help"])
        for text in (b"%Y", b"%p", b"--epoch", b"--strict", b"--max-line", b"rest_hex",
                     b"1900-01-01T00:00:00"):
            self.assertIn(text, r.stdout)


class TimeWords(unittest.TestCase):
    """--since and --until relative to the run's start, in UTC; retried once
    should the day change during a run."""

    def window(self, bound, offsets, day_start=False):
        import datetime
        for _ in range(2):
            now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None, microsecond=0)
            base = now.replace(hour=0, minute=0, second=0) if day_start else now
            lines = [(base + datetime.timedelta(seconds=s)).strftime(ISO) for s in offsets]
            r = run([bound, "--epoch", ISO, *lines])
            if datetime.datetime.now(datetime.timezone.utc).date() == now.date():
                return r, lines
        self.fail("the day changed twice")

    def test_relative_times_count_from_the_run_start(self):
        for bound, offsets, kept in (("--since=-1h", (-7200, -1800), 1),
                                     ("--since=-30min", (-3600, -600), 1),
                                     ("--until=-2d", (-3 * 86400, -86400), 1),
                                     ("--until=now", (-60, 3600), 1),
                                     ("--since=+1w", (6 * 86400, 8 * 86400), 1)):
            with self.subTest(bound):
                r, _ = self.window(bound, offsets)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(len(r.stdout.splitlines()), kept, r.stdout)

    def test_days_and_a_time_of_day_are_in_the_zone(self):
        for bound, offsets, kept in (("--since=today", (-1, 1), [1]),
                                     ("--since=yesterday", (-86401, -86399), [1]),
                                     ("--until=tomorrow", (86400, 86401), [0]),
                                     ("--since=12:00", (43199, 43200), [1]),
                                     ("--until=12:00:00.5", (43200, 43201), [0])):
            with self.subTest(bound):
                r, lines = self.window(bound, offsets, day_start=True)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(len(r.stdout.splitlines()), len(kept), (r.stdout, lines))


class Json(unittest.TestCase):
    FIELDS = ["tm_sec", "tm_min", "tm_hour", "tm_mday", "tm_mon", "tm_year", "tm_wday", "tm_yday",
              "tm_isdst"]

    def records(self, args, stdin=b""):
        r = run(["--json", *args], stdin)
        lines = r.stdout.decode("ascii").splitlines()  # strict: output is ASCII or UTF-8 text
        return r, [json.loads(line) for line in lines]

    def test_fields_consumed_and_rest(self):
        r, (obj,) = self.records(["--rest=ignore", "%a %d %b %Y", "Sun 07 Mar 2021 tail"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(list(obj), ["input"] + self.FIELDS + ["consumed", "rest", "epoch"])
        # What no element of FORMAT stores is null: not a Sunday, not midnight.
        self.assertEqual([obj[k] for k in self.FIELDS],
                         [None, None, None, 7, 2, 121, 0, None, None])
        self.assertEqual((obj["input"], obj["consumed"], obj["rest"]), (1, 15, " tail"))

    def test_null_only_for_what_nothing_set(self):
        iso, jday, syslog = [self.records(args)[1][0] for args in (
            [ISO, "2021-03-08 01:02:03"], ["%Y %j", "2021 066"],
            ["--year=2021", "%b %e", "Mar 8"])]
        self.assertEqual([iso[k] for k in self.FIELDS], [3, 2, 1, 8, 2, 121, None, None, None])
        # The date a day of the year gives, and the year of --year, are set.
        self.assertEqual([jday[k] for k in self.FIELDS],
                         [None, None, None, 7, 2, 121, None, 65, None])
        self.assertEqual([syslog[k] for k in ("tm_year", "tm_mon", "tm_mday")], [121, 2, 8])

    def test_epoch_gives_its_date_and_the_offset_read(self):
        _, (plain, zoned) = self.records(["%s %z"], b"1615125909 +0000\n1615125909 +0100\n")
        for obj in (plain, zoned):
            self.assertEqual([obj[k] for k in ("tm_year", "tm_mon", "tm_mday", "tm_hour")],
                             [121, 2, 7, 14])
            self.assertEqual(obj["epoch"], 1615125909)
        self.assertEqual((plain["offset_seconds"], zoned["offset_seconds"]), (0, 3600))

    def test_search_gives_the_offset(self):
        _, (obj,) = self.records(["--search", "--rest=ignore", "%H:%M"], b"at 12:30 sharp\n")
        self.assertEqual((obj["offset"], obj["consumed"], obj["rest"]), (3, 5, " sharp"))

    def test_every_line_yields_one_record_in_order(self):
        r, records = self.records(["%Y-%m-%d"], b"2021-03-07\n2021-03-32\n\n2021-03-08\n")
        self.assertEqual(r.returncode, 1)
        self.assertEqual([rec["line"] for rec in records], [1, 2, 3, 4])
        self.assertEqual(records[1], {"line": 2, "error": 'does not match: %d at "32"'})
        self.assertEqual(records[2], {"line": 3, "error": "does not match: %Y at the end"})
        self.assertEqual(records[3]["tm_mday"], 8)

    def test_rest_is_lossless(self):
        weird = bytes(range(1, 256)).replace(b"\n", b"")
        text = "\u00e9\u2028\u202e \"\\\t".encode()
        r = run(["--json", "--rest=ignore", "%Y"], b"2021" + weird + b"\n2021" + text + b"\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        first, second = (json.loads(line) for line in r.stdout.splitlines())
        self.assertNotIn("rest", first)  # not UTF-8: hexadecimal, byte for byte
        self.assertEqual(bytes.fromhex(first["rest_hex"]), weird)
        self.assertNotIn("rest_hex", second)
        self.assertEqual(second["rest"].encode(), text)
        # 0xA9 alone and a valid "\u00a9" no longer read the same.
        r = run(["--json", "--rest=ignore", "%Y"], b"2021\xa9\n2021\xc2\xa9\n")
        a, b = (json.loads(line) for line in r.stdout.splitlines())
        self.assertEqual((a["rest_hex"], b["rest"]), ("a9", "\u00a9"))

    def test_epoch_and_too_long_lines(self):
        r, records = self.records(["--epoch", "--max-line=20", ISO],
                                  b"1969-12-31 23:59:59\n" + b"9" * 30 + b"\n")
        self.assertEqual(records[0]["epoch"], -1)
        self.assertEqual(records[1], {"line": 2,
                                      "error": "longer than 20 bytes (--max-line), skipped"})


class Streams(unittest.TestCase):
    def test_full_disk_is_reported(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        with open("/dev/full", "wb") as full:
            r = subprocess.run([*TOOL, "%Y"], input=b"2021\n" * 10, stdout=full,
                               stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(r.returncode, 3)
        self.assertEqual(r.stderr.count(b"\n"), 1)
        self.assertIn(b"parse-date: cannot write output:", r.stderr)

    @posix_only("SIGPIPE: a closed pipe is a failed write there")
    def test_closed_pipe_ends_quietly(self):
        with tempfile.TemporaryFile() as data:
            data.write(b"2021-03-07 14:05:09\n" * 200000)
            data.seek(0)
            with subprocess.Popen([*TOOL, ISO], stdin=data, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE) as p:
                p.stdout.read(100)
                p.stdout.close()
                stderr = p.stderr.read()
                # As GNU tools end: by the signal, nothing said.
                self.assertEqual(p.wait(timeout=60), -signal.SIGPIPE)
        self.assertEqual(stderr, b"")

    def test_a_long_line_is_skipped_and_the_rest_still_run(self):
        r = run(["--max-line=10", "%Y"], b"2021\n" + b"1" * 100000 + b"\n2022\r\n12345678901\n")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, b"2021-01-01T00:00:00\n2022-01-01T00:00:00\n")
        self.assertEqual(r.stderr,
                         b"parse-date: line 2: longer than 10 bytes (--max-line), skipped\n"
                         b"parse-date: line 4: longer than 10 bytes (--max-line), skipped\n")

    @unittest.skipIf(SANITIZED, "a sanitized build cannot run under ulimit -v")
    @posix_only("ulimit -v to bound its memory")
    def test_endless_input_without_newlines_under_a_memory_limit(self):
        # /dev/zero never ends a line: the line is reported at once and dropped
        # as it comes, in bounded memory; the run is stopped from outside.
        limit = "ulimit -v 262144; exec \"$0\" \"$@\""
        with open("/dev/zero", "rb") as zeros, \
                subprocess.Popen(["sh", "-c", limit, *TOOL, "%Y"], stdin=zeros,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE) as p:
            first = p.stderr.readline()
            self.assertIsNone(p.poll(), "the run ended instead of skipping the endless line")
            p.kill()
        self.assertEqual(first, b"parse-date: line 1: longer than 1048576 bytes (--max-line), "
                                b"skipped\n")

    @unittest.skipIf(SANITIZED, "a sanitized build cannot run under ulimit -v")
    @posix_only("ulimit -v to bound its memory")
    def test_out_of_memory_is_one_line_and_status_3(self):
        limit = "ulimit -v 262144; exec \"$0\" \"$@\""
        with open("/dev/zero", "rb") as zeros:
            r = subprocess.run(["sh", "-c", limit, *TOOL, "--max-line=4G", "%Y"],
                               stdin=zeros, capture_output=True, timeout=120)
        self.assertEqual((r.returncode, r.stderr), (3, b"parse-date: line 1: out of memory\n"))

    @unittest.skipIf(SANITIZED, "a sanitized build cannot run under ulimit -v")
    @posix_only("ulimit -v to bound its memory")
    def test_out_of_memory_keeps_what_was_parsed(self):
        limit = "ulimit -v 262144; (printf '2021\\n2022\\n'; cat /dev/zero) | exec \"$0\" \"$@\""
        r = subprocess.run(["sh", "-c", limit, *TOOL, "--max-line=1G", "%Y"],
                           capture_output=True, timeout=120)
        self.assertEqual((r.returncode, r.stdout, r.stderr),
                         (3, b"2021-01-01T00:00:00\n2022-01-01T00:00:00\n",
                          b"parse-date: line 3: out of memory\n"))

    @unittest.skipIf(SANITIZED, "a sanitized build cannot run under ulimit -v")
    @posix_only("ulimit -v to bound its memory")
    def test_out_of_memory_under_merge_names_the_file_and_line(self):
        with tempfile.TemporaryDirectory() as folder:
            big = os.path.join(folder, "big.log")
            with open(big, "wb") as f:
                f.write(b"2021-03-07 14:05:09 a\n2021-03-07 14:05:10 " + b"x" * 300_000_000 + b"\n")
            small = os.path.join(folder, "small.log")
            with open(small, "wb") as f:
                f.write(b"2021-03-07 14:05:09 b\n")
            limit = "ulimit -v 262144; exec \"$0\" \"$@\""
            r = subprocess.run(["sh", "-c", limit, *TOOL, "--merge", "--max-line=1G", "--rest=ignore",
                                "%F %T", "-f", big, "-f", small], capture_output=True, timeout=120)
        self.assertEqual((r.returncode, r.stderr),
                         (3, b"parse-date: %s:2: out of memory while merging\n" % big.encode()))

    def test_a_message_that_cannot_be_written_ends_the_run_with_status_3(self):
        r = subprocess.run(["sh", "-c", 'exec "$0" "$@" 2>&-', *TOOL, "%Y"],
                           input=b"2021\nbad\n2022\n", capture_output=True, timeout=60)
        self.assertEqual((r.returncode, r.stdout), (3, b"2021-01-01T00:00:00\n"))

    @posix_only("SIGPIPE: a closed pipe is a failed write there")
    def test_closed_standard_error_ends_quietly(self):
        # yes bad | parse-date %Y 2>&1 | head -1: every line fails, and the
        # reader of the messages is gone.
        p = subprocess.Popen([*TOOL, "%Y"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)

        def feed():
            try:
                while True:
                    p.stdin.write(b"bad\n" * 1000)
            except (BrokenPipeError, ValueError):
                pass
        threading.Thread(target=feed, daemon=True).start()
        p.stderr.readline()
        p.stderr.close()
        try:
            self.assertEqual(p.wait(timeout=60), -signal.SIGPIPE)
        finally:
            p.kill()


def read_within(fd, expected, seconds):
    """Bytes read from `fd` until `expected` has come or `seconds` have passed."""
    got = b""
    deadline = seconds
    while expected not in got:
        ready, _, _ = select.select([fd], [], [], deadline)
        if not ready:
            break
        chunk = os.read(fd, 4096)
        if not chunk:
            break
        got += chunk
    return got


class LiveOutput(unittest.TestCase):
    """A line that has come is printed before the next one comes: on a
    terminal by itself, into a pipe with --line-buffered."""

    def feed_one_line_and_watch(self, args, stdout_fd, read_fd):
        with subprocess.Popen([*TOOL, *args, ISO], stdin=subprocess.PIPE, stdout=stdout_fd,
                              stderr=subprocess.DEVNULL) as p:
            try:
                p.stdin.write(b"2021-03-07 14:05:09 first\n")
                p.stdin.flush()
                # The input stays open, as under tail -f.
                return read_within(read_fd, b"first", 5)
            finally:
                p.kill()

    def test_a_terminal_gets_each_line_at_once(self):
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        try:
            got = self.feed_one_line_and_watch(["--search", "--rewrite"], slave, master)
        finally:
            os.close(slave)
        self.assertIn(b"2021-03-07T14:05:09 first", got)

    def test_a_pipe_gets_each_line_at_once_with_line_buffered(self):
        for args, live in ((["--rewrite", "--line-buffered"], True), (["--rewrite"], False)):
            with self.subTest(args=args):
                read_end, write_end = os.pipe()
                self.addCleanup(os.close, read_end)
                try:
                    got = self.feed_one_line_and_watch(args, write_end, read_end)
                finally:
                    os.close(write_end)
                self.assertEqual(b"2021-03-07T14:05:09 first" in got, live, got)

    @unittest.skipUnless(shutil.which("tail"), "no tail")
    def test_tail_f_of_a_growing_file(self):
        with tempfile.NamedTemporaryFile() as log:
            tail = subprocess.Popen(["tail", "-n", "+1", "-f", log.name], stdout=subprocess.PIPE)
            tool = subprocess.Popen([*TOOL, "--rewrite", "--line-buffered", "--search", ISO],
                                    stdin=tail.stdout, stdout=subprocess.PIPE)
            tail.stdout.close()
            try:
                for n in range(3):
                    log.write(b"%d 2021-03-07 14:05:0%d x\n" % (n, n))
                    log.flush()
                    self.assertEqual(read_within(tool.stdout.fileno(), b"\n", 5),
                                     b"%d 2021-03-07T14:05:0%d x\n" % (n, n))
            finally:
                tail.kill()
                tool.kill()
                tail.wait()
                tool.wait()
                tool.stdout.close()


class Files(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, data):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_files_in_order_with_standard_input_between(self):
        a = self.write("a.log", b"2021\n")
        b = self.write("b.log", b"\xef\xbb\xbfx\n2023")
        r = run(["%Y", "-f", a, "--file=-", "-f", b], b"2022\n")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, b"2021-01-01T00:00:00\n2022-01-01T00:00:00\n"
                                   b"2023-01-01T00:00:00\n")
        self.assertEqual(r.stderr, b'parse-date: %s:1: "x" does not match: %%Y at "x"\n'
                         % b.encode())

    def test_json_names_the_file(self):
        a = self.write("a.log", b"x\n2021\n")
        r = run(["--json", "-f", a, "%Y"])
        first, second = (json.loads(line) for line in r.stdout.splitlines())
        self.assertEqual(first, {"file": a, "line": 1, "error": 'does not match: %Y at "x"'})
        self.assertEqual((second["file"], second["line"], second["tm_year"]), (a, 2, 121))

    def test_a_missing_file_is_reported_and_the_others_still_run(self):
        a = self.write("a.log", b"2021\n")
        missing = os.path.join(self.dir.name, "missing\n.log")
        r = run(["%Y", "-f", missing, "-f", a])
        self.assertEqual(r.returncode, 3)
        self.assertEqual(r.stdout, b"2021-01-01T00:00:00\n")
        self.assertRegex(r.stderr, rb'\Aparse-date: cannot open ".*missing\\x0a\.log": '
                                   rb'No such file or directory\n\Z')

    def test_json_has_a_record_for_a_file_that_cannot_be_opened(self):
        a = self.write("a.log", b"2021\n")
        missing = os.path.join(self.dir.name, "missing.log")
        r = run(["--json", "%Y", "-f", missing, "-f" + a])
        first, second = (json.loads(line) for line in r.stdout.splitlines())
        self.assertEqual(first, {"file": missing, "error": "cannot open: No such file or directory"})
        self.assertEqual((second["file"], second["tm_year"], r.returncode), (a, 121, 3))

    @posix_only("file names of any bytes: its names are UTF-16")
    def test_json_gives_a_name_that_is_not_utf8_in_hexadecimal(self):
        name = os.path.join(self.dir.name.encode(), b"\xff.log")
        with open(name, "wb") as f:
            f.write(b"x\n")
        r = run(["--json", "%Y", "-f", name])
        (record,) = (json.loads(line) for line in r.stdout.splitlines())
        self.assertEqual(bytes.fromhex(record["file_hex"]), name)
        self.assertNotIn("file", record)

    def test_rewrite_does_not_glue_a_file_without_a_last_newline_to_the_next(self):
        a = self.write("a", b"2021-03-09 00:00:00")
        b = self.write("b", b"2021-03-08 01:02:03\r")
        c = self.write("c", b"\xef\xbb\xbfx\n")
        r = run(["--rewrite", ISO, "-f", a, "-f", b, "-f", c, "-f", a])
        self.assertEqual(r.stdout, b"2021-03-09T00:00:00\n2021-03-08T01:02:03\r\n"
                                   b"\xef\xbb\xbfx\n2021-03-09T00:00:00")

    def test_in_place_keeps_mode_follows_links_and_keeps_a_backup(self):
        log = self.write("app.log", b"2021-03-07 14:05:09 a\nno timestamp\n")
        os.chmod(log, 0o640)
        link = os.path.join(self.dir.name, "current.log")
        os.symlink("app.log", link)
        other = self.write("other.log", b"x 2021-03-08 00:00:00")
        r = run(["--rewrite", "--search", "-i.bak", ISO, "-f", link, "-f", other])
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
        with open(log, "rb") as f:
            self.assertEqual(f.read(), b"2021-03-07T14:05:09 a\nno timestamp\n")
        with open(log + ".bak", "rb") as f:
            self.assertEqual(f.read(), b"2021-03-07 14:05:09 a\nno timestamp\n")
        with open(other, "rb") as f:  # each file its own: no newline added
            self.assertEqual(f.read(), b"x 2021-03-08T00:00:00")
        self.assertTrue(os.path.islink(link))
        if not WINDOWS:  # which keeps attributes and the access list, not POSIX modes
            self.assertEqual(os.stat(log).st_mode & 0o777, 0o640)
        self.assertEqual(sorted(os.listdir(self.dir.name)),
                         ["app.log", "app.log.bak", "current.log", "other.log", "other.log.bak"])

    def test_each_file_starts_its_year_again(self):
        a = self.write("a", b"Dec 31 23:59:59 a\nJan  1 00:00:00 a\n")
        b = self.write("b", b"Jan  1 00:00:01 b\n")
        r = run(["--search", "--rewrite", "--year=2021", "%b %e %T", "-f", a, "-f", b])
        self.assertEqual(r.stdout, b"2021-12-31T23:59:59 a\n2022-01-01T00:00:00 a\n"
                                   b"2021-01-01T00:00:01 b\n")

    def test_a_first_timestamp_a_little_after_the_last_write_stays_in_its_year(self):
        import datetime
        # Half an hour ahead of the run (a clock set fast), and a Paris log
        # read as UTC: neither is last year's.
        now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        for ahead in (datetime.timedelta(minutes=30), datetime.timedelta(hours=2)):
            stamp = (now + ahead).replace(tzinfo=None)
            line = stamp.strftime("%b %e %H:%M:%S").encode() + b" h x\n"
            with self.subTest(ahead=ahead):
                r = run(["--search", "--rewrite", "%b %e %H:%M:%S"], line)
                self.assertEqual(r.stdout, stamp.strftime("%Y-%m-%dT%H:%M:%S").encode() + b" h x\n")
        # A day and a half ahead is another matter: last year's.
        stamp = (now + datetime.timedelta(days=2)).replace(tzinfo=None)
        r = run(["--search", "--rewrite", "%b %e %H:%M:%S"],
                stamp.strftime("%b %e %H:%M:%S").encode() + b" h x\n")
        self.assertTrue(r.stdout.startswith(b"%d-" % (stamp.year - 1)), r.stdout)

    def test_zones_come_from_tzdir_when_it_is_set(self):
        os.makedirs(os.path.join(self.dir.name, "Test"))
        shutil.copy("/usr/share/zoneinfo/Europe/Paris", os.path.join(self.dir.name, "Test", "Zone"))
        env = dict(os.environ, TZDIR=self.dir.name)
        r = run(["--zone=Test/Zone", "%F %T", "2021-07-07 14:05:09"], env=env)
        self.assertEqual((r.returncode, r.stdout), (0, b"2021-07-07T12:05:09Z\n"), r.stderr)
        r = run(["--zone=Europe/Paris", "%F %T", "2021-07-07 14:05:09"], env=env)
        self.assertEqual(r.returncode, 2)

    def test_in_place_needs_rewrite_and_files(self):
        for args, why in ((["-i", ISO, "-f", "x"], b"give --rewrite too"),
                          (["-i", "--rewrite", ISO], b"needs -f FILE"),
                          (["--in-place", "--rewrite", ISO, "-f", "-"], b"standard input")):
            with self.subTest(args=args):
                r = run(args)
                self.assertEqual(r.returncode, 2)
                self.assertIn(why, r.stderr)

    def test_in_place_leaves_a_log_rotated_during_the_run(self):
        import glob
        import time
        path = os.path.join(self.dir.name, "app.log")
        lines = 400_000
        for _ in range(4):
            original = b"2021-03-07 14:05:09 x\n" * lines
            with open(path, "wb") as f:
                f.write(original)
            process = subprocess.Popen([*TOOL, "-i", "--rewrite", ISO, "-f", path],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            deadline = time.monotonic() + 30
            while not glob.glob(os.path.join(self.dir.name, ".parse-date.app.log.*")):
                if process.poll() is not None or time.monotonic() > deadline:
                    break
                time.sleep(0.001)
            # Rotated as logrotate does: renamed, and a new file made.
            os.rename(path, path + ".1")
            with open(path, "wb") as f:
                f.write(b"new\n")
            _, stderr = process.communicate(timeout=60)
            with open(path + ".1", "rb") as f:
                rotated = f.read()
            if process.returncode == 0 and rotated != original:
                lines *= 4  # the run ended before the rotation: a longer one
                continue
            self.assertEqual(process.returncode, 3, stderr)
            self.assertIn(b"changed while it was read", stderr)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), b"new\n")
            self.assertEqual(rotated, original)
            self.assertEqual(glob.glob(os.path.join(self.dir.name, ".parse-date.*")), [])
            return
        self.fail("every run ended before the log could be rotated")

    def test_in_place_refuses_a_pipe_behind_dev_stdin(self):
        r = run(["-i", "--rewrite", ISO, "-f", "/dev/stdin"], stdin=b"2021-03-07 14:05:09\n")
        self.assertEqual(r.returncode, 3)
        self.assertIn(b'cannot rewrite "/dev/stdin" in place: not a regular file', r.stderr)

    def test_in_place_on_a_full_disk_leaves_the_original(self):
        disk = os.path.join(self.dir.name, "disk")
        os.mkdir(disk)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", disk],
                          capture_output=True).returncode != 0:
            self.skipTest("cannot mount a tmpfs here (not root?)")
        try:
            original = b"".join(b"2021-03-07 14:05:%02d line %d\n" % (i % 60, i)
                                for i in range(20000))  # 600 KiB: no room for a second copy
            log = os.path.join(disk, "app.log")
            with open(log, "wb") as f:
                f.write(original)
            good = self.write("good.log", b"2021-03-07 14:05:09\n")
            r = run(["--rewrite", "-i", ISO, "-f", log, "-f", good])
            self.assertEqual(r.returncode, 3)
            # Wine's C runtime names a short write by a stale error.
            why = rb"(No space left on device|Invalid argument)" if WINDOWS else \
                rb"No space left on device"
            self.assertRegex(r.stderr, rb'\Aparse-date: cannot rewrite ".*app\.log" in place: ' +
                             why + rb'\n\Z')
            with open(log, "rb") as f:
                self.assertEqual(f.read(), original)
            self.assertEqual(os.listdir(disk), ["app.log"])  # no temporary file left
            with open(good, "rb") as f:  # the other files are still done
                self.assertEqual(f.read(), b"2021-03-07T14:05:09\n")
        finally:
            subprocess.run(["umount", disk], check=True)

    def test_a_file_that_cannot_be_read_is_reported_and_the_others_still_run(self):
        a = self.write("a.log", b"2021\n")
        r = run(["%Y", "-f", self.dir.name, "-f", a])
        self.assertEqual((r.returncode, r.stdout), (3, b"2021-01-01T00:00:00\n"))
        self.assertEqual(r.stderr, b'parse-date: cannot read "%s": Is a directory\n'
                         % self.dir.name.encode())

    def test_rewrite_of_a_file_is_byte_for_byte_but_the_timestamps(self):
        lines = [b"%d Mar  7 14:05:%02d host app: message %d" % (i, i % 60, i) for i in range(300)]
        log = self.write("syslog", b"\n".join(lines) + b"\nno timestamp\r\n\xff\xfe\n")
        r = run(["--search", "--rewrite", "--year=2021", "-f", log, "%b %e %H:%M:%S"])
        self.assertEqual(r.returncode, 0, r.stderr)
        expected = [b"%d 2021-03-07T14:05:%02d host app: message %d" % (i, i % 60, i)
                    for i in range(300)]
        self.assertEqual(r.stdout, b"\n".join(expected) + b"\nno timestamp\r\n\xff\xfe\n")


def peak_memory_kib(args, stdin_file, stdout_file):
    """Runs the tool under GNU time, which forks it from a small process, and
    returns (status, the tool's peak resident set in KiB)."""
    with tempfile.NamedTemporaryFile() as report:
        r = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", report.name, *TOOL, *args],
                           stdin=stdin_file, stdout=stdout_file, stderr=subprocess.DEVNULL,
                           timeout=120)
        return r.returncode, int(report.read().split()[-1])


class Memory(unittest.TestCase):
    def test_memory_does_not_grow_with_the_input(self):
        chunk = b"".join(b"2021-03-07 14:05:%02d\n" % (i % 60) for i in range(10000))
        with tempfile.TemporaryFile() as small, tempfile.TemporaryFile() as large, \
                tempfile.TemporaryFile() as out:
            small.write(chunk)
            small.seek(0)
            for _ in range(200):  # 2 million lines, 40 MB
                large.write(chunk)
            large.seek(0)
            status_small, small_kib = peak_memory_kib([ISO], small, subprocess.DEVNULL)
            status_large, large_kib = peak_memory_kib([ISO], large, out)
            self.assertEqual((status_small, status_large), (0, 0))
            out.seek(0)
            self.assertEqual(sum(1 for _ in out), 2_000_000)
        # 200 times the input needs no more than a few pages more. Under
        # ASan the peak of one same run moves by up to some 600 KiB either
        # way from run to run; 2 MiB is still a tenth of what ten bytes kept
        # a line would add.
        margin = 2048 if SANITIZED else 512
        self.assertLess(large_kib - small_kib, margin, (small_kib, large_kib))

    @unittest.skipIf(SANITIZED, "a sanitizer's quarantine holds freed memory back")
    def test_a_long_line_costs_a_small_multiple_of_its_length(self):
        # What the line costs: the difference from a run on a tiny line.
        length = 10_000_000
        args = ["--max-line=16M", "--rest=ignore", "%Y"]
        for mode in ([], ["--json"]):
            with self.subTest(mode=mode), tempfile.TemporaryFile() as big, \
                    tempfile.TemporaryFile() as tiny:
                big.write(b"2021" + b"x" * length + b"\n")
                big.seek(0)
                tiny.write(b"2021x\n")
                tiny.seek(0)
                _, tiny_kib = peak_memory_kib(mode + args, tiny, subprocess.DEVNULL)
                _, big_kib = peak_memory_kib(mode + args, big, subprocess.DEVNULL)
                self.assertLess((big_kib - tiny_kib) * 1024, 3 * length, (tiny_kib, big_kib))


if __name__ == "__main__":
    unittest.main(argv=sys.argv, verbosity=2)
