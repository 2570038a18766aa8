"""Drives the built parse-date tool as a process: modes, outputs, errors, exit codes."""
import json
import os
import resource
import subprocess
import sys
import tempfile
import unittest

TOOL = os.environ.get("PARSE_DATE", "parse-date")
ISO = "%Y-%m-%d %H:%M:%S"


def run(args, stdin=b"", **kwargs):
    return subprocess.run([TOOL, *args], input=stdin, capture_output=True, timeout=60, **kwargs)


class Modes(unittest.TestCase):
    def test_arguments_are_parsed_in_order(self):
        r = run([ISO, "2021-03-07 14:05:09", "1999-12-31 23:59:61"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"2021-03-07T14:05:09\n1999-12-31T23:59:61\n")
        self.assertEqual(r.stderr, b"")

    def test_standard_input_lines_keep_order_and_last_line_without_newline(self):
        r = run(["%Y-%m-%d"], b"2021-03-07\r\n2020-02-29\n0017-01-02")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"2021-03-07T00:00:00\n2020-02-29T00:00:00\n0017-01-02T00:00:00\n")

    def test_empty_standard_input_prints_nothing(self):
        r = run(["%Y"], b"")
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))

    def test_each_parse_starts_from_a_zeroed_record(self):
        # %y then %Y from the same zeroed start, and a year before 1 AD.
        r = run(["%y %Y %y", "19 1850 05"])
        self.assertEqual(r.stdout, b"1805-01-00T00:00:00\n")
        r = run(["%Y", "0"])
        self.assertEqual(r.stdout, b"0000-01-00T00:00:00\n")
        r = run(["%C", "00"])
        self.assertEqual(r.stdout, b"0000-01-00T00:00:00\n")


class Json(unittest.TestCase):
    FIELDS = ["tm_sec", "tm_min", "tm_hour", "tm_mday", "tm_mon", "tm_year", "tm_wday", "tm_yday",
              "tm_isdst"]

    def test_fields_consumed_and_rest(self):
        r = run(["--json", "--rest=ignore", "%a %d %b %Y", "Sun 07 Mar 2021 tail"])
        self.assertEqual(r.returncode, 0, r.stderr)
        obj = json.loads(r.stdout)
        self.assertEqual(list(obj), self.FIELDS + ["consumed", "rest"])
        self.assertEqual([obj[k] for k in self.FIELDS], [0, 0, 0, 7, 2, 121, 0, 0, 0])
        self.assertEqual((obj["consumed"], obj["rest"]), (15, " tail"))

    def test_any_byte_in_rest_gives_valid_json(self):
        weird = bytes(range(1, 256)).replace(b"\n", b"")
        r = run(["--json", "--rest=ignore", "%Y"], b"2021" + weird + b"\n2021\xc3\xa9\xed\xa0\x80\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.decode("utf-8").splitlines()  # strict: output is valid UTF-8
        first, second = (json.loads(line) for line in lines)
        self.assertEqual(first["rest"], weird.decode("latin-1"))
        self.assertEqual(second["rest"], "\u00e9\u00ed\u00a0\u0080")  # é kept, surrogate bytes escaped


class Errors(unittest.TestCase):
    def test_mismatch_reports_and_goes_on(self):
        r = run(["%Y-%m-%d"], b"2021-03-07\n2021-13-07\n2021-03-08\n")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, b"2021-03-07T00:00:00\n2021-03-08T00:00:00\n")
        self.assertEqual(r.stderr, b'parse-date: line 2: "2021-13-07" does not match "%Y-%m-%d"\n')

    def test_leftover_is_an_error_unless_ignored(self):
        r = run(["%Y-%m-%d"], b"1\n2\n2021-03-07x\n")
        self.assertEqual(r.returncode, 1)
        self.assertIn(b'parse-date: line 3: "2021-03-07x" has "x" left over after "%Y-%m-%d"\n',
                      r.stderr)
        r = run(["--rest=ignore", "%Y-%m-%d"], b"2021-03-07x\n")
        self.assertEqual((r.returncode, r.stdout), (0, b"2021-03-07T00:00:00\n"))

    def test_messages_stay_on_one_line(self):
        r = run(["%Y", "20\n21\t\xff"])
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr.count(b"\n"), 1)
        self.assertIn(b'"20\\n21\\t', r.stderr)

    def test_usage_errors(self):
        for args in ([], ["--bogus", "%Y"], ["--rest=maybe", "%Y"], ["--json"]):
            r = run(args)
            self.assertEqual(r.returncode, 2, args)
            self.assertEqual(r.stdout, b"")
            self.assertEqual(r.stderr.count(b"\n"), 1, args)
            self.assertIn(b"usage: parse-date", r.stderr)

    def test_help_and_version(self):
        r = run(["--help"])
        self.assertEqual(r.returncode, 0)
        self.assertIn(b"%Y", r.stdout)
        self.assertIn(b"%p", r.stdout)
        r = run(["--version"])
        self.assertEqual((r.returncode, r.stdout), (0, b"parse-date (korvane-module-date) 0.0.0\n"))

    def test_double_dash_allows_a_format_starting_with_a_dash(self):
        r = run(["--", "-%Y", "-2021"])
        self.assertEqual((r.returncode, r.stdout), (0, b"2021-01-00T00:00:00\n"))

    def test_full_disk_is_reported(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        with open("/dev/full", "wb") as full:
            r = subprocess.run([TOOL, "%Y"], input=b"2021\n" * 10, stdout=full,
                               stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(r.returncode, 3)
        self.assertIn(b"parse-date: cannot write output:", r.stderr)

    def test_closed_pipe_is_reported(self):
        with tempfile.TemporaryFile() as data:
            data.write(b"2021-03-07 14:05:09\n" * 200000)
            data.seek(0)
            p = subprocess.Popen([TOOL, ISO], stdin=data, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
            p.stdout.read(100)
            p.stdout.close()
            stderr = p.stderr.read()
            self.assertEqual(p.wait(timeout=60), 3)
        self.assertIn(b"parse-date: cannot write output:", stderr)
        self.assertEqual(stderr.count(b"\n"), 1)


def peak_memory_kib(args, stdin_file, stdout_file):
    """Runs the tool and returns (status, its peak resident set in KiB)."""
    p = subprocess.Popen([TOOL, *args], stdin=stdin_file, stdout=stdout_file,
                         stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    return p.returncode, usage.ru_maxrss


class Streaming(unittest.TestCase):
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
        # The peak includes whatever the forking interpreter had; what matters is
        # that 200 times the input needs no more than a few pages more.
        self.assertLess(large_kib - small_kib, 2048, (small_kib, large_kib))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
