"""parse-date over many logs: --merge, gzip inputs, --detect and -F auto, --histogram, and
the worked examples of the README and docs/parse-date.md, run as written."""
import bz2
import calendar
import datetime
import gzip
import json
import lzma
import os
import pty
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zlib

TOOL = os.environ.get("PARSE_DATE", "parse-date")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ISO = "%Y-%m-%d %H:%M:%S"


def run(args, stdin=b"", cwd=None):
    return subprocess.run([TOOL, *args], input=stdin, capture_output=True, timeout=60, cwd=cwd)


def has_tz_database():
    return run(["--zone=Europe/Paris", ISO, "2021-03-07 14:05:09"]).returncode == 0


class Folder(unittest.TestCase):
    """A temporary folder the test writes its files into."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        if isinstance(data, str):
            data = data.encode()
        with open(path, "wb") as f:
            f.write(data)
        return path

    def run_here(self, args, stdin=b""):
        return run(args, stdin, cwd=self.dir)


A_LOG = ("2021-03-07 14:00:01 a one\n"
         "  at a.trace(a.java:1)\n"
         "2021-03-07 14:00:05 a two\n")
B_LOG = ("starting b\n"
         "2021-03-07T13:00:03+00:00 b one\n"
         "2021-03-07T13:00:05Z b two\n")
LATE_FIRST = "2021-03-07 14:00:09 late\n2021-03-07 14:00:02 early\n"

# (why, files, arguments, stdout, stderr pattern, status); times of a.log are Paris's (+01:00
# in March), b.log's carry offsets.
MERGES = [
    ("by instant across offsets; continuation and leading lines go with their record",
     {"a.log": A_LOG, "b.log": B_LOG},
     ["--merge", "-F", ISO, "-F", "%Y-%m-%dT%H:%M:%S%z", "--zone=+01:00", "-f", "a.log",
      "-f", "b.log"],
     "a.log:2021-03-07 14:00:01 a one\na.log:  at a.trace(a.java:1)\n"
     "b.log:starting b\nb.log:2021-03-07T13:00:03+00:00 b one\n"
     "a.log:2021-03-07 14:00:05 a two\nb.log:2021-03-07T13:00:05Z b two\n", "", 0),
    ("equal instants keep the order of the inputs; --no-filename",
     {"x": "2021-03-07 14:00:00 x\n", "y": "2021-03-07 14:00:00 y\n"},
     ["--merge", "--no-filename", ISO, "-f", "y", "-f", "x"],
     "2021-03-07 14:00:00 y\n2021-03-07 14:00:00 x\n", "", 0),
    ("one input: no names unless -H",
     {"a.log": A_LOG}, ["--merge", ISO, "-f", "a.log"], A_LOG, "", 0),
    ("-H names the file without --merge too",
     {"x": "2021-03-07 14:00:00 x\n"}, ["-H", "--rewrite", ISO, "-f", "x"],
     "x:2021-03-07T14:00:00 x\n", "", 0),
    ("--rewrite", {"a.log": A_LOG, "b.log": B_LOG},
     ["--merge", "--rewrite", "--no-filename", "-F", ISO, "-F", "%Y-%m-%dT%H:%M:%S%z",
      "--zone=+01:00", "-f", "a.log", "-f", "b.log"],
     "2021-03-07T13:00:01Z a one\n  at a.trace(a.java:1)\nstarting b\n"
     "2021-03-07T13:00:03Z b one\n2021-03-07T13:00:05Z a two\n2021-03-07T13:00:05Z b two\n",
     "", 0),
    ("--since and --until choose records; the leading line is outside",
     {"a.log": A_LOG, "b.log": B_LOG},
     ["--merge", "-F", ISO, "-F", "%Y-%m-%dT%H:%M:%S%z", "--zone=+01:00", "--since",
      "2021-03-07T13:00:02Z", "--until", "2021-03-07T13:00:04Z", "-f", "a.log", "-f", "b.log"],
     "b.log:2021-03-07T13:00:03+00:00 b one\n", "", 0),
    ("an input that goes back in time is merged as it comes, and counted under -q",
     {"late": LATE_FIRST, "a.log": A_LOG},
     ["--merge", "-q", "--no-filename", ISO, "-f", "late", "-f", "a.log"],
     A_LOG + LATE_FIRST, r"parse-date: 4 parsed, 0 failed, 0 too long, 1 passed through, "
     r"1 records out of order\n", 0),
    ("an unreadable input is one line; the others are still merged",
     {"a.log": A_LOG}, ["--merge", ISO, "-f", "missing.log", "-f", "a.log"],
     "a.log:2021-03-07 14:00:01 a one\na.log:  at a.trace(a.java:1)\n"
     "a.log:2021-03-07 14:00:05 a two\n",
     r'parse-date: cannot open "missing.log": No such file or directory\n', 3),
    ("a timestamp that fails is a continuation line, and reported",
     {"x": "2021-03-07 14:00:00 x\n2021-02-30 14:00:00 bad\n"},
     ["--merge", "--strict", ISO, "-f", "x"],
     "2021-03-07 14:00:00 x\n2021-02-30 14:00:00 bad\n", "", 0),
    ("a last line without a newline (a log still being written) ends with one",
     {"n1.log": "2021-03-07 10:00:09 z", "n2.log": "2021-03-07 10:00:01 y"},
     ["--merge", ISO, "-f", "n1.log", "-f", "n2.log"],
     "n2.log:2021-03-07 10:00:01 y\nn1.log:2021-03-07 10:00:09 z\n", "", 0),
    ("the FORMAT that reads the most of a line wins: the fraction orders the records",
     {"x": "2021-03-07 10:00:01,500 x\n", "y": "2021-03-07 10:00:01,200 y\n"},
     ["--merge", "--no-filename", "-F", "%F %T", "-F", "%F %T,%f", "-f", "x", "-f", "y"],
     "2021-03-07 10:00:01,200 y\n2021-03-07 10:00:01,500 x\n", "", 0),
    ("the window applies to each input before the merge: a record outside it holds none back",
     {"late": "2021-03-07 14:00:11 out\n2021-03-07 14:00:02 in\n",
      "a": "2021-03-07 14:00:05 a\n"},
     ["--merge", "--no-filename", "--until", "2021-03-07T14:00:10Z", ISO, "-f", "late", "-f",
      "a"],
     "2021-03-07 14:00:02 in\n2021-03-07 14:00:05 a\n", "", 0),
    ("INPUT arguments cannot be merged", {}, ["--merge", ISO, "2021-03-07 14:00:00"], "",
     r"parse-date: --merge merges files \(-f FILE\), not INPUT arguments; usage: .*\n", 2),
    ("nor rewritten in place", {}, ["--merge", "-i", "--rewrite", ISO, "-f", "x"], "",
     r"parse-date: --merge writes one stream, not files in place; usage: .*\n", 2),
]


class Merge(Folder):
    def test_cases(self):
        for why, files, args, out, err, status in MERGES:
            with self.subTest(why):
                for name, text in files.items():
                    self.write(name, text)
                r = self.run_here(args)
                self.assertEqual((r.stdout.decode(), r.returncode), (out, status), r.stderr)
                self.assertRegex(r.stderr.decode(), "^" + err + "$")

    @unittest.skipUnless(has_tz_database(), "this build has no tz database")
    def test_a_time_a_clock_change_skips_fails_and_its_line_stays(self):
        self.write("x", "2021-03-28 01:59:00 a\n2021-03-28 02:30:00 skipped\n"
                        "2021-03-28 03:00:00 b\n")
        r = self.run_here(["--merge", "--zone=Europe/Paris", ISO, "-f", "x"])
        self.assertEqual(r.stdout.decode(), "2021-03-28 01:59:00 a\n2021-03-28 02:30:00 skipped\n"
                                            "2021-03-28 03:00:00 b\n")
        self.assertRegex(r.stderr.decode(),
                         r"^parse-date: x:2: .* a clock change skips it \(--ambiguous.*\)\n$")
        self.assertEqual(r.returncode, 1)

    def test_standard_input_is_named_for_people_by_h_and_by_its_argument_in_json(self):
        self.write("x", "2021-03-07 14:00:00 x\n")
        stdin = b"2021-03-07 14:00:01 s\n"
        r = self.run_here(["--merge", ISO, "-f", "x", "-f", "-"], stdin)
        self.assertEqual(r.stdout.decode(), "x:2021-03-07 14:00:00 x\n"
                                            "(standard input):2021-03-07 14:00:01 s\n")
        r = self.run_here(["--merge", "--json", ISO, "-f", "x", "-f", "-"], stdin)
        self.assertEqual([json.loads(line)["file"] for line in r.stdout.decode().splitlines()],
                         ["x", "-"])

    def test_more_inputs_than_the_soft_limit_on_open_files(self):
        args = ["--merge", "--no-filename", ISO]
        for i in range(100):
            args += ["-f", self.write("f%d.log" % i, "2021-03-07 10:%02d:%02d f%d\n"
                                      % (i // 60, i % 60, i))]
        r = subprocess.run(["sh", "-c", 'ulimit -Sn 40 && exec "$0" "$@"', TOOL, *args],
                           capture_output=True, timeout=60, cwd=self.dir)
        self.assertEqual((r.stderr, r.returncode), (b"", 0))
        self.assertEqual(r.stdout.decode().splitlines(),
                         ["2021-03-07 10:%02d:%02d f%d" % (i // 60, i % 60, i) for i in range(100)])

    def test_more_inputs_than_the_hard_limit_merge_in_groups_as_with_room(self):
        # Equal instants across groups, continuation lines, a file without a timestamp,
        # one that goes back in time, one missing: all as when every file is open.
        rng = random.Random(7)
        files = []
        for i in range(60):
            lines, second = [], rng.randrange(20)
            for j in range(rng.randrange(1, 5)):
                second += rng.randrange(0, 3)
                lines.append("2021-03-07 10:00:%02d f%d.%d\n" % (second, i, j))
                if rng.random() < 0.3:
                    lines.append("  continuation of f%d.%d\n" % (i, j))
            files.append(self.write("f%d.log" % i, "".join(lines)))
        files[5] = self.write("untimed.log", "no timestamp here\n")
        files[33] = self.write("back.log", LATE_FIRST)
        files[40] = "missing.log"
        inputs = [arg for f in files for arg in ("-f", f)]
        for args in (["--merge", ISO], ["--merge", "-q", "--rewrite", ISO],
                     ["--merge", "--json", ISO], ["--merge", "-F", "auto"]):
            with self.subTest(args=args):
                roomy = self.run_here(args + inputs)
                low = subprocess.run(["sh", "-c", 'ulimit -n 12 && exec "$0" "$@"', TOOL,
                                      *args, *inputs], capture_output=True, timeout=60,
                                     cwd=self.dir)
                self.assertEqual((low.stdout, low.stderr, low.returncode),
                                 (roomy.stdout, roomy.stderr, roomy.returncode))
                self.assertEqual(roomy.returncode, 3)  # missing.log

    def test_a_scratch_file_that_cannot_be_made_prints_nothing(self):
        inputs = [arg for i in range(20)
                  for arg in ("-f", self.write("f%d.log" % i, "2021-03-07 10:00:00 x\n"))]
        r = subprocess.run(["sh", "-c", 'ulimit -n 12 && exec "$0" "$@"', TOOL, "--merge", ISO,
                            *inputs], capture_output=True, timeout=60, cwd=self.dir,
                           env=dict(os.environ, TMPDIR=os.path.join(self.dir, "none")))
        self.assertEqual((r.stdout, r.stderr.decode(), r.returncode),
                         (b"", "parse-date: cannot write a scratch file for the merge: "
                               "No such file or directory\n", 3))

    def test_ten_thousand_inputs_under_a_limit_of_64(self):
        args = ["--merge", "--no-filename", ISO]
        for i in range(10000):
            args += ["-f", self.write("%d" % i, "2021-03-07 %02d:%02d:%02d %d\n"
                                      % (i // 3600, i // 60 % 60, i % 60, i))]
        r = subprocess.run(["sh", "-c", 'ulimit -n 64 && exec "$0" "$@"', TOOL, *args],
                           capture_output=True, timeout=120, cwd=self.dir)
        self.assertEqual((r.stderr, r.returncode), (b"", 0))
        self.assertEqual(r.stdout.decode().splitlines(),
                         ["2021-03-07 %02d:%02d:%02d %d" % (i // 3600, i // 60 % 60, i % 60, i)
                          for i in range(10000)])

    def test_json_records_in_time_order(self):
        self.write("a.log", A_LOG)
        self.write("b.log", B_LOG)
        r = self.run_here(["--merge", "--json", "-F", ISO, "-F", "%Y-%m-%dT%H:%M:%S%z",
                           "--zone=+01:00", "-f", "a.log", "-f", "b.log"])
        records = [json.loads(line) for line in r.stdout.decode().splitlines()]
        self.assertEqual([(x["file"], x["line"], x["epoch"]) for x in records],
                         [("a.log", 1, 1615122001), ("b.log", 2, 1615122003),
                          ("a.log", 3, 1615122005), ("b.log", 3, 1615122005)])

    def test_many_large_inputs_merge_like_sort(self):
        # ISO times in one zone sort as text: sort -m is the reference.
        rng = random.Random(7)
        names = []
        for k in range(5):
            t = 1615000000
            lines = []
            for i in range(3000):
                t += rng.randrange(0, 4)
                stamp = datetime.datetime.utcfromtimestamp(t).strftime("%Y-%m-%dT%H:%M:%S")
                lines.append("%sZ f%d %d\n" % (stamp, k, i))
                if rng.random() < 0.1:
                    lines.append("  continued f%d %d\n" % (k, i))
            names.append(self.write("f%d" % k, "".join(lines)))
        r = self.run_here(["--merge", "--no-filename", "%Y-%m-%dT%H:%M:%S%z",
                           *sum((["-f", n] for n in names), [])])
        self.assertEqual(r.returncode, 0, r.stderr)
        # Records: a stamped line and the lines after it, ordered by time then input.
        records = []
        for k, name in enumerate(names):
            with open(name) as f:
                for line in f:
                    if line.startswith(" "):
                        records[-1][-1] += line
                    else:
                        records.append([line[:19], k, line])
        records.sort(key=lambda x: (x[0], x[1]))
        self.assertEqual(r.stdout.decode(), "".join(x[2] for x in records))


def gzipped(text, members=1):
    """`text` in `members` gzip members one after another, as gzip appends them."""
    data = text.encode()
    step = max(1, len(data) // members)
    parts = [data[i:i + step] for i in range(0, len(data), step)] or [b""]
    return b"".join(gzip.compress(p, mtime=0) for p in parts)


def compressed(kind, data):
    """`data` as `kind` compresses it: xz and bzip2 through Python's own modules, zstd
    through its command-line tool."""
    if kind == "xz":
        return lzma.compress(data)
    if kind == "bzip2":
        return bz2.compress(data)
    return subprocess.run(["zstd", "-q", "-c"], input=data, capture_output=True,
                          check=True).stdout


class OtherCompressors(Folder):
    """xz, zstd and bzip2 by the rules gzip follows: streams appended read as one text,
    damage one line naming the file after what was read before it, -i refused."""
    LINES = "".join(
        "2021-03-07 14:%02d:%02d line %d\n" % (i // 60 % 60, i % 60, i) for i in range(5000))

    def expected(self, text):
        return "".join("2021-03-07T%s\n" % line[11:19] for line in text.splitlines())

    def test_each_reads_as_its_own_tool_does(self):
        half = len(self.LINES) // 2
        for kind in ("xz", "zstd", "bzip2"):
            if kind == "zstd" and shutil.which("zstd") is None:
                continue
            whole = compressed(kind, self.LINES.encode())
            appended = (compressed(kind, self.LINES[:half].encode())
                        + compressed(kind, self.LINES[half:].encode()))
            after = {"xz": "it is corrupt", "zstd": "other bytes follow the compressed data",
                     "bzip2": "other bytes follow the compressed data"}[kind]
            # (why, bytes, whether all lines come out, what the damage is called)
            cases = [
                ("whole", whole, True, None),
                ("streams appended", appended, True, None),
                ("cut short", whole[:len(whole) // 2], False, "it ends early"),
                ("other bytes after it", whole + b"some text that is no stream\n", True, after),
            ]
            for why, data, complete, damage in cases:
                for source in ("file", "stdin"):
                    with self.subTest(kind=kind, why=why, source=source):
                        path = self.write("x." + kind, data)
                        args = ["--rest=ignore", ISO]
                        r = (self.run_here(args + ["-f", path]) if source == "file"
                             else self.run_here(args, data))
                        out = r.stdout.decode()
                        if damage is None:
                            self.assertEqual((out, r.stderr.decode(), r.returncode),
                                             (self.expected(self.LINES), "", 0))
                            continue
                        name = path if source == "file" else "standard input"
                        self.assertEqual(r.stderr.decode(), "parse-date: cannot read \"%s\": damaged "
                                         "%s data: %s\n" % (name, kind, damage))
                        self.assertEqual(r.returncode, 3)
                        # What came before the damage (zstd and bzip2 give out nothing of
                        # a block cut short, as their own tools do).
                        full = self.expected(self.LINES)
                        self.assertEqual(out, full) if complete else self.assertTrue(
                            full.startswith(out) and (len(out) > 0 or kind != "xz"))
            with self.subTest(kind=kind, why="-i"):
                path = self.write("in-place." + kind, whole)
                r = self.run_here(["-i", "--rewrite", ISO, "-f", path])
                self.assertEqual(r.returncode, 3)
                self.assertRegex(r.stderr.decode(), r"in place: it is compressed \(%s\)\n$" % kind)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), whole)



    def test_a_zstd_window_past_the_default_limit_is_said_as_such(self):
        if shutil.which("zstd") is None:
            self.skipTest("no zstd here")
        # Read from a pipe, zstd keeps the window --long asks for.
        data = subprocess.run(["zstd", "-q", "--long=30", "-c"], input=self.LINES.encode(),
                              capture_output=True, check=True).stdout
        path = self.write("long.zst", data)
        r = self.run_here(["--rest=ignore", ISO, "-f", path])
        self.assertEqual(r.returncode, 3)
        self.assertEqual(r.stderr.decode(), "parse-date: cannot read \"%s\": zstd data with a "
                         "window of 1024 MiB, more than the 128 MiB zstd -d takes by default "
                         "(made with --long=30): decompress it with zstd -d --long=30 and pipe "
                         "it in\n" % path)

class Compressed(Folder):
    LINES = "".join("2021-03-07 14:%02d:%02d line %d\n" % (i // 60 % 60, i % 60, i)
                    for i in range(5000))

    def expected(self, text):
        return "".join("2021-03-07T%s\n" % line[11:19] for line in text.splitlines())

    def test_read_as_zcat_reads_them(self):
        whole = gzipped(self.LINES)
        # (why, bytes, stdout, stderr, status)
        cases = [
            ("one member", whole, self.expected(self.LINES), "", 0),
            ("members appended", gzipped(self.LINES, 3), self.expected(self.LINES), "", 0),
            ("zeros padding the end", whole + b"\0" * 512, self.expected(self.LINES), "", 0),
            ("an empty member", gzip.compress(b"", mtime=0), "", "", 0),
        ]
        for why, data, out, err, status in cases:
            for source in ("file", "stdin"):
                with self.subTest(why, source=source):
                    path = self.write("x.gz", data)
                    args = ["--rest=ignore", ISO]
                    r = (self.run_here(args + ["-f", path]) if source == "file"
                         else self.run_here(args, data))
                    self.assertEqual((r.stdout.decode(), r.stderr.decode(), r.returncode),
                                     (out, err, status))

    def test_damage_is_one_line_naming_the_file_and_what_was_read_is_kept(self):
        whole = gzipped(self.LINES)
        corrupt = bytearray(whole)
        corrupt[len(whole) // 2] ^= 0xFF
        cases = [
            ("cut short", whole[:len(whole) // 2], "it ends early"),
            ("its checksum cut", whole[:-6], "it ends early"),
            ("bytes changed", bytes(corrupt), ".+"),
            ("not deflate", b"\x1f\x8b\x07" + whole[3:], "unknown compression method"),
            ("other bytes after it", whole + b"tail\n", "other bytes follow the compressed data"),
        ]
        self.write("good.log", "2021-03-07 15:00:00 after\n")
        for why, data, what in cases:
            with self.subTest(why):
                self.write("bad.gz", data)
                r = self.run_here(["--rest=ignore", ISO, "-f", "bad.gz", "-f", "good.log"])
                # Lines garbled before a checksum shows the damage fail as any do.
                self.assertRegex(r.stderr.decode().splitlines()[-1],
                                 r'^parse-date: cannot read "bad.gz": damaged gzip data: %s$'
                                 % what)
                self.assertEqual(r.returncode, 3)
                out = r.stdout.decode()
                self.assertTrue(out.endswith("2021-03-07T15:00:00\n"), out[-80:])
                # What came before the damage was parsed, in order: all of it, or (where
                # only the checksum tells) the lines before the changed byte.
                parsed = out[:-len("2021-03-07T15:00:00\n")]
                if why == "bytes changed":
                    self.assertTrue(parsed.startswith(self.expected(self.LINES)[:2000]))
                else:
                    self.assertTrue(self.expected(self.LINES).startswith(parsed))
                    self.assertEqual(parsed == "", why == "not deflate")

    def test_bytes_inflated_in_the_call_that_finds_damage_are_kept(self):
        """zlib can give out bytes and report damage in one call; they go out before the error,
        the part of a line among them too, as zcat piped in would give it."""
        rng = random.Random(7)
        text = "".join("line %d %s\n" % (i, "".join(rng.choice("abcdefgh ") for _ in range(60)))
                       for i in range(20000)).encode()
        whole = gzip.compress(text, mtime=0)

        def inflated_before_damage(data):
            """What zlib gives out before it finds the damage, fed 64 bytes a time, or None
            when only the checksum finds it."""
            inflater, out = zlib.decompressobj(16 + zlib.MAX_WBITS), b""
            try:
                for i in range(0, len(data), 64):
                    out += inflater.decompress(data[i:i + 64])
            except zlib.error as e:
                return None if "check" in str(e) else out
            return None

        for position in range(len(whole) // 2, len(whole), 97):
            corrupt = bytearray(whole)
            corrupt[position] ^= 0x55
            before = inflated_before_damage(bytes(corrupt))
            if before and not before.endswith(b"\n"):
                break
        else:
            self.fail("no change of a byte that zlib finds before the checksum")
        self.write("bad.gz", bytes(corrupt))
        # Lines without a timestamp pass through --rewrite as they were read.
        r = self.run_here(["--rewrite", ISO, "-f", "bad.gz"])
        self.assertRegex(r.stderr.decode(), r'^parse-date: cannot read "bad.gz": damaged gzip data')
        self.assertEqual(r.returncode, 3)
        self.assertTrue(r.stdout.startswith(before), (len(r.stdout), len(before)))
        # Every byte inflated is the text's own, up to the damage, which falls inside a
        # line: the part of it read is printed, not dropped.
        self.assertTrue(text.startswith(r.stdout))
        self.assertFalse(r.stdout.endswith(b"\n"), r.stdout[-80:])

    def test_in_place_refuses_a_compressed_file_and_leaves_it(self):
        data = gzipped(self.LINES)
        path = self.write("x.log.gz", data)
        r = self.run_here(["-i", "--rewrite", ISO, "-f", path])
        self.assertEqual(r.returncode, 3)
        self.assertRegex(r.stderr.decode(), r"in place: it is compressed \(gzip\)\n$")
        with open(path, "rb") as f:
            self.assertEqual(f.read(), data)
        self.assertEqual(os.listdir(self.dir), ["x.log.gz"])


def render(fmt, when, offset, digits, zone_style):
    """`when` (naive local time) as `fmt` writes it, in English whatever the locale; the
    offset as Z (when 0), +hh:mm or +hhmm by `zone_style`."""
    days = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
    months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
    sign = "+" if offset >= 0 else "-"
    hh, mm = divmod(abs(offset) // 60, 60)
    epoch = calendar.timegm(when.timetuple()) - offset
    values = {
        "Y": "%04d" % when.year, "y": "%02d" % (when.year % 100), "m": "%02d" % when.month,
        "d": "%02d" % when.day,
        "e": "%2d" % when.day, "H": "%02d" % when.hour, "M": "%02d" % when.minute,
        "S": "%02d" % when.second, "I": "%02d" % ((when.hour + 11) % 12 + 1),
        "p": "AM" if when.hour < 12 else "PM", "b": months[when.month - 1],
        "a": days[when.weekday()], "f": ("%06d" % when.microsecond)[:digits],
        "z": "Z" if offset == 0 and zone_style == 0 else "%s%02d%s%02d" % (
            sign, hh, ":" if zone_style == 1 else "", mm),
        "Z": "GMT" if zone_style else "UTC", "s": str(epoch),
        "j": "%03d" % when.timetuple().tm_yday,
        "@": "@%016x%08x" % (2 ** 62 + 10 + epoch, when.microsecond * 1000),
        "Q": "%d%s" % (epoch, ("%06d" % when.microsecond)[:digits]),
    }
    return re.sub(r"%(.)", lambda m: values[m.group(1)], fmt)


# Text around each shape, as the logs that carry it have it.
SURROUNDINGS = {
    "%Y-%m-%dT%H:%M:%S%z": ("<34>1 ", " host app - - message"),
    "%d/%b/%Y:%H:%M:%S %z": ('1.2.3.4 - - [', '] "GET / HTTP/1.1" 200 512'),
    "%s.%f": ("type=SYSCALL msg=audit(", ":24287): arch=c000003e"),
    "%b %e %H:%M:%S": ("", " host sshd[42]: accepted"),
    "%a %b %d %H:%M:%S.%f %Y": ("[", "] [core:error] [pid 42] AH00124: request exceeded"),
    "%m%d %H:%M:%S.%f": ("I", "    7 main.go:12] started"),
    "%d-%b-%Y %H:%M:%S %Z": ("[", "] PHP Warning: x"),
    "%Q": ('{"ts":', ',"level":"info","msg":"started"}'),
    "%y/%m/%d %H:%M:%S": ("", " INFO SparkContext: Running Spark version 2.1.0"),
    "%m/%d/%y,%H:%M:%S": ("10,", ",Assign,10.0.0.5,host.example.com,00155D0A0B0C,,0,6"),
    "%m-%d %H:%M:%S.%f": ("", "  1234  5678 I ActivityManager: Start proc 42"),
    "%Y-%jT%H:%M:%S,%f": ("", ":DEBUG:foo:started"),
    "%Y-%m-%d-%H-%M-%S": ("#open\t", ""),
    "%Y-%m-%d,%H:%M:%S": ("1,", ",widget,3"),
    "%a %Y-%m-%d %H:%M:%S %Z": ("", " host sshd[42]: accepted"),
    "%@": ("", " run: job of 2021-03-07 14:05:09 done"),
}


class Detection(Folder):
    def shapes(self):
        """The table's FORMATs, which the manual page lists in the same order."""
        with open(os.path.join(ROOT, "timestamps", "log_shapes.cpp")) as f:
            table = re.findall(r'^    \{"(.+?)", "', f.read(), re.M)
        with open(os.path.join(ROOT, "tools", "parse-date", "parse-date.1")) as f:
            manual = f.read().split(".SH LOG SHAPES", 1)[1].split("\n.SH", 1)[0]
        self.assertEqual(re.findall(r'^\.IP "(.+?)"', manual, re.M),
                         [x.replace("\\", "\\e") for x in table])
        return table

    def sample(self, fmt, rng, count=200):
        """Lines of `fmt` with the instants they name; offsets only where FORMAT reads one."""
        lines, instants = [], []
        start = datetime.datetime(2021, 1, 1) + datetime.timedelta(seconds=rng.randrange(10**7))
        for i in range(count):
            # Seven hours apart: days past the 12th come, which tell day-first lines apart.
            when = start + datetime.timedelta(hours=7 * i, seconds=rng.randrange(3600),
                                              microseconds=rng.randrange(10**6))
            when = when.replace(microsecond=when.microsecond // 1000 * 1000)
            if fmt == "%@":
                pass  # seconds and nanoseconds since the epoch, as %s and %Q
            elif "%s" not in fmt and "%Q" not in fmt:
                # What the FORMAT does not read is not in the instant either.
                if "%S" not in fmt:
                    when = when.replace(second=0, microsecond=0)
                if "%H" not in fmt and "%I" not in fmt:
                    when = when.replace(hour=0, minute=0)
            offset = rng.choice([0, 3600, -18000, 19800]) if "%z" in fmt else 0
            digits = rng.choice([3, 6])
            before, after = SURROUNDINGS.get(fmt, ("", " message %d" % i))
            text = render(fmt, when, offset, digits, rng.randrange(3))
            lines.append(before + text + after + "\n")
            seconds = calendar.timegm(when.timetuple()) - offset
            fraction = when.microsecond / 1e6 if "%f" in fmt or fmt == "%@" else 0
            if "%s" in fmt or "%Q" in fmt:
                fraction = int(("%06d" % when.microsecond)[:digits]) / 10 ** digits
            instants.append(seconds + fraction)
            if i % 10 == 0:
                lines.append("  a continuation line without a time\n")
        return "".join(lines), instants, start.year

    def test_each_shape_of_the_table_is_found_and_read_right(self):
        rng = random.Random(2021)
        shapes = self.shapes()
        self.assertGreaterEqual(len(shapes), 20)
        for fmt in shapes:
            with self.subTest(fmt):
                text, instants, year = self.sample(fmt, rng)
                path = self.write("sample.log", text)
                r = self.run_here(["--detect", "-f", path])
                self.assertEqual(r.returncode, 0, r.stderr)
                found = r.stdout.decode().splitlines()
                self.assertEqual(len(found), 1, found)
                self.assertRegex(found[0], r"^%s: 200 of 220 lines (start with|hold) %s$"
                                 % (re.escape(path), re.escape(fmt)))
                r = self.run_here(["-F", "auto", "--epoch", "--rest=ignore", "--year=%d" % year,
                                   "-q", "-f", path])
                got = [float(x) for x in r.stdout.decode().split()]
                self.assertEqual(len(got), len(instants))
                for a, b in zip(got, instants):
                    self.assertAlmostEqual(a, b, places=5)

    def test_no_sample_line_is_read_at_a_wrong_instant(self):
        """Each block of shape_samples.txt prints its instants, or is refused with nothing
        printed: never a wrong instant."""
        with open(os.path.join(ROOT, "tests", "parse-date", "shape_samples.txt")) as f:
            blocks = f.read().split("\n== ")[1:]
        self.assertGreaterEqual(len(blocks), 15)
        for block in blocks:
            name, expected, *lines = block.split("\n")
            with self.subTest(name):
                path = self.write("sample.log", "".join(line + "\n" for line in lines if line))
                r = self.run_here(["-F", "auto", "--rest=ignore", "--year=2021", "-f", path])
                if expected == "refused":
                    self.assertEqual((r.stdout, r.returncode), (b"", 1), r.stderr)
                    self.assertRegex(r.stderr.decode(), r"give (-F|the zone)|no timestamp")
                else:
                    self.assertEqual(r.stdout.decode().split(), expected.split(), r.stderr)

    def test_a_zones_abbreviation_is_read_only_as_the_given_zone_has_it(self):
        log = ("2021-03-07 14:05:09.123 CET [1] LOG: winter\n"
               "2021-07-07 14:05:09.123 CEST [1] LOG: summer\n"
               "2021-10-31 02:30:00.000 CEST [1] LOG: the first 02:30\n"
               "2021-10-31 02:30:00.000 CET [1] LOG: the second\n")
        path = self.write("pg.log", log)
        # (why, arguments, stdout, what stderr holds, status)
        cases = [
            ("no zone: refused, naming the word and --zone", ["-F", "auto"], "",
             "followed by the zone's abbreviation CET, which no row reads without a zone: give "
             "the zone it names with --zone", 1),
            ("the zone's own abbreviations, and which 02:30 each is",
             ["-F", "auto", "--zone=Europe/Paris"],
             "2021-03-07T13:05:09.123Z\n2021-07-07T12:05:09.123Z\n2021-10-31T00:30:00.000Z\n"
             "2021-10-31T01:30:00.000Z\n", "", 0),
            ("another zone's abbreviation", ["-F", "auto", "--zone=Asia/Tokyo"], "",
             "has the zone's abbreviation CET, which --zone's is not at that time (it is JST)",
             1),
        ]
        for why, args, out, err, status in cases:
            with self.subTest(why):
                r = self.run_here(args + ["-f", path])
                self.assertEqual((r.stdout.decode(), r.returncode), (out, status), r.stderr)
                self.assertIn(err, r.stderr.decode())
        r = self.run_here(["--zone=Europe/Paris", "%Y-%m-%d %H:%M:%S %Z", "2021-07-07 14:05:09 CET"])
        self.assertIn("which --zone's is not at that time (it is CEST)", r.stderr.decode())

    def test_mixed_shapes_undecided_days_and_nothing_found(self):
        iso = "".join("2021-03-07 14:00:%02d,123 a\n" % i for i in range(30))
        plain = "".join("2021-03-07T14:01:%02d b\n" % i for i in range(10))
        undecided = "".join("0%d/0%d/2021 14:00:00 x\n" % (i % 9 + 1, i % 7 + 1)
                            for i in range(20))
        # (why, text, stdout, stderr, status)
        cases = [
            ("two shapes, most lines first", iso + plain,
             "x: 30 of 40 lines start with %Y-%m-%d %H:%M:%S,%f\n"
             "x: 10 of 40 lines start with %Y-%m-%dT%H:%M:%S\n", "", 0),
            ("days that cannot decide", undecided,
             "x: 20 of 20 lines could be day-first or month-first: %m/%d/%Y %H:%M:%S or "
             "%d/%m/%Y %H:%M:%S\n", "", 1),
            ("no timestamp", "hello\nworld\n", "",
             "parse-date: x: no timestamp of a shape --detect knows in its first 2 lines\n", 1),
            ("nothing at all", "", "", "parse-date: x: no lines to detect a FORMAT in\n", 1),
            ("only the first 1,000 lines", "none\n" * 1000 + iso, "",
             "parse-date: x: no timestamp of a shape --detect knows in its first 1000 lines\n",
             1),
            ("only the first mebibyte", "x" * (1 << 20) + "\n" + iso, "",
             "parse-date: x: no timestamp of a shape --detect knows in its first 1 line\n", 1),
        ]
        for why, text, out, err, status in cases:
            with self.subTest(why):
                self.write("x", text)
                r = self.run_here(["--detect", "-f", "x"])
                self.assertEqual((r.stdout.decode(), r.stderr.decode(), r.returncode),
                                 (out, err, status))

    def test_auto_is_per_input_and_an_undetected_one_is_skipped(self):
        self.write("iso.log", "2021-03-07 14:00:01,5 a\n")
        self.write("web.log", '1.2.3.4 - - [07/Mar/2021:14:00:02 +0100] "GET /"\n')
        self.write("none.log", "nothing here\n")
        r = self.run_here(["-F", "auto", "--rest=ignore", "-f", "iso.log", "-f", "none.log",
                           "-f", "web.log"])
        self.assertEqual(r.stdout.decode(),
                         "2021-03-07T14:00:01.5\n2021-03-07T13:00:02Z\n")
        self.assertEqual(r.stderr.decode(), "parse-date: none.log: no timestamp of a shape "
                         "--detect knows in its first 1 line\n")
        self.assertEqual(r.returncode, 1)
        # A file that cannot be opened after a detected one is reported by
        # the run's own options, not the detected ones that ended with it.
        r = self.run_here(["-F", "auto", "--json", "--rest=ignore", "-f", "iso.log", "-f",
                           "missing.log"])
        self.assertEqual(r.stdout.decode().splitlines()[1:],
                         ['{"file":"missing.log","error":"cannot open: No such file or directory"}'])
        self.assertEqual(r.returncode, 3)
        # Standard input is read once: what detection looked at is parsed too.
        r = self.run_here(["-F", "auto", "--rest=ignore"], b"2021-03-07 14:00:01 a\n" * 3000)
        self.assertEqual(r.stdout.decode(), "2021-03-07T14:00:01\n" * 3000)

    def test_the_manual_and_the_python_guide_give_each_row_an_example_it_reads(self):
        with open(os.path.join(ROOT, "tools", "parse-date", "parse-date.1")) as f:
            manual = f.read().split(".SH LOG SHAPES", 1)[1].split("\n.SH", 1)[0]
        in_manual = [(fmt.replace("\\e", "\\"), example.replace("\\-", "-").replace("\\e", "\\"))
                     for fmt, example in re.findall(r'^\.IP "(.+?)"\n.*, as in (.+)\.$', manual,
                                                    re.M)]
        with open(os.path.join(ROOT, "docs", "python.md")) as f:
            guide = f.read().split("## Without a format", 1)[1].split("\n## ", 1)[0]
        self.assertEqual(in_manual, re.findall(r"^\| `(.+?)` \| `(.+?)` \|", guide, re.M))
        self.assertEqual([fmt for fmt, _ in in_manual], self.shapes())
        for fmt, example in in_manual:
            with self.subTest(fmt):
                path = self.write("example.log", example + "\n")
                r = self.run_here(["--detect", "-f", path])
                self.assertRegex(r.stdout.decode(), r"^%s: 1 of 1 lines (start with|hold) %s\n$"
                                 % (re.escape(path), re.escape(fmt)))

    def test_a_shape_first_written_late_in_a_file_is_seen(self):
        early = "".join("2021-03-07 10:%02d:%02d,123 INFO early %d\n" % (i // 60 % 60, i % 60, i)
                        for i in range(5000))
        late = "".join("2021-03-07T11:%02d:%02d INFO late %d\n" % (i // 60 % 60, i % 60, i)
                       for i in range(1000))
        path = self.write("late.log", early + late)
        r = self.run_here(["--detect", "-f", path])
        self.assertEqual(r.stdout.decode(),
                         "%s: 800 of 1000 lines start with %%Y-%%m-%%d %%H:%%M:%%S,%%f\n"
                         "%s: 200 of 1000 lines start with %%Y-%%m-%%dT%%H:%%M:%%S\n"
                         % (path, path))
        r = self.run_here(["-F", "auto", "--epoch", "-f", path])
        self.assertEqual((len(r.stdout.splitlines()), r.returncode), (6000, 0), r.stderr)
        # Standard input and compressed files are read from their start alone.
        r = self.run_here(["--detect"], (early + late).encode())
        self.assertEqual(r.stdout.decode(), "(standard input): 1000 of 1000 lines start with "
                                            "%Y-%m-%d %H:%M:%S,%f\n")

    def test_auto_lets_the_rest_of_a_line_be(self):
        # As --detect words it, a log's lines start with their timestamp;
        # -F auto reads them without --rest=ignore, and --rest=error asks.
        self.write("app.log", "2021-03-07 14:05:09,123 INFO started\n"
                              "2021-03-07 14:05:10,5 WARN slow\n")
        r = self.run_here(["-F", "auto", "-f", "app.log"])
        self.assertEqual((r.stdout.decode(), r.stderr.decode(), r.returncode),
                         ("2021-03-07T14:05:09.123\n2021-03-07T14:05:10.5\n", "", 0))
        r = self.run_here(["-F", "auto", "--rest=error", "-f", "app.log"])
        self.assertIn('has " INFO started" left over', r.stderr.decode())
        self.assertEqual(r.returncode, 1)

    def test_usage(self):
        # (why, arguments, message)
        cases = [
            ("auto with other formats", ["-F", "auto", "-F", ISO, "-f", "x"],
             "-F auto finds every FORMAT itself: give no other -F"),
            ("auto over INPUT arguments", ["-F", "auto", "2021-03-07"],
             r"-F auto reads files \(-f FILE\) or standard input, not INPUT arguments"),
            ("detect over INPUT arguments", ["--detect", "2021-03-07"],
             r"--detect reads files \(-f FILE\) or standard input, not INPUT arguments"),
        ]
        for why, args, message in cases:
            with self.subTest(why):
                r = run(args)
                self.assertEqual(r.returncode, 2)
                self.assertRegex(r.stderr.decode(), "^parse-date: %s; usage: " % message)


class Histogram(Folder):
    LOG = ("2021-03-07 14:00:01 a\n  more\n2021-03-07 14:00:40 b\n2021-03-07 14:00:59 c\n"
           "2021-03-07 14:03:10 d\n")

    def test_cases(self):
        self.write("x", self.LOG)
        # (why, arguments, stdout, status)
        cases = [
            ("per minute, empty minutes included", ["--histogram=1m"],
             "2021-03-07T14:00:00 3\n2021-03-07T14:01:00 0\n2021-03-07T14:02:00 0\n"
             "2021-03-07T14:03:00 1\n", 0),
            ("per 30 seconds, with --since", ["--histogram=30s", "--since=2021-03-07T14:00:30"],
             "2021-03-07T14:00:30 2\n2021-03-07T14:01:00 0\n2021-03-07T14:01:30 0\n"
             "2021-03-07T14:02:00 0\n2021-03-07T14:02:30 0\n2021-03-07T14:03:00 1\n", 0),
            ("an interval that does not divide a day counts from midnight",
             ["--histogram=11m"], "2021-03-07T13:56:00 4\n", 0),
            ("in the output zone", ["--histogram=1h", "--to-zone=-05:30"],
             "2021-03-07T08:00:00-05:30 4\n", 0),
            ("as epochs", ["--histogram=5m", "--epoch"], "1615125600 4\n", 0),
            ("as JSON", ["--histogram=1d", "--json"],
             '{"start":"2021-03-07T00:00:00","epoch":1615075200,"count":4}\n', 0),
        ]
        for why, args, out, status in cases:
            with self.subTest(why):
                r = self.run_here(args + [ISO, "-f", "x"])
                self.assertEqual((r.stdout.decode(), r.returncode), (out, status), r.stderr)

    @unittest.skipUnless(has_tz_database(), "this build has no tz database")
    def test_days_are_local_days_across_a_clock_change(self):
        # 2021-03-28 in Paris is 23 hours long.
        self.write("x", "2021-03-27T23:30:00Z a\n2021-03-29T21:59:59Z b\n")
        r = self.run_here(["--histogram=1d", "--to-zone=Europe/Paris", "%Y-%m-%dT%H:%M:%S%z",
                           "-f", "x"])
        self.assertEqual(r.stdout.decode(), "2021-03-28T00:00:00+01:00 1\n"
                         "2021-03-29T00:00:00+02:00 1\n")

    @unittest.skipUnless(has_tz_database(), "this build has no tz database")
    def test_a_repeated_time_that_the_window_decides_still_needs_its_instant(self):
        # 02:30 comes twice in Paris on 2021-10-31; both instants are after --since, which
        # decides that the line is in, but a count or a record needs the one instant.
        self.write("x", "2021-10-31 01:30:00\n2021-10-31 02:30:00\n2021-10-31 03:30:00\n")
        run = ["--zone=Europe/Paris", "--since=2021-10-30T00:00:00Z", ISO, "-f", "x"]
        error = "is ambiguous: a clock change repeats it"
        r = self.run_here(["--histogram=1h"] + run)
        self.assertEqual(r.stdout.decode(), "2021-10-30T23:00:00Z 1\n2021-10-31T00:00:00Z 0\n"
                         "2021-10-31T01:00:00Z 0\n2021-10-31T02:00:00Z 1\n")
        self.assertIn(error, r.stderr.decode())
        self.assertEqual(r.returncode, 1)
        r = self.run_here(["--merge", "--json"] + run)
        records = [json.loads(line) for line in r.stdout.decode().splitlines()]
        self.assertEqual([record.get("error", "")[:len(error)] for record in records],
                         ["", error, ""])
        self.assertEqual(r.returncode, 1)

    def test_merged_inputs_count_together(self):
        self.write("x", self.LOG)
        self.write("y", "2021-03-07 14:01:30 y\n")
        r = self.run_here(["--histogram=1m", "--merge", ISO, "-f", "x", "-f", "y"])
        self.assertEqual(r.stdout.decode().split("\n")[1], "2021-03-07T14:01:00 1")

    def test_a_terminal_gets_bars_scaled_to_its_width(self):
        import fcntl
        import struct
        import termios
        self.write("x", self.LOG)
        leader, follower = pty.openpty()
        fcntl.ioctl(follower, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 60, 0, 0))
        p = subprocess.Popen([TOOL, "--histogram=1m", ISO, "-f", "x"], stdout=follower,
                             cwd=self.dir)
        os.close(follower)
        out = b""
        while True:
            try:
                chunk = os.read(leader, 4096)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
        p.wait(timeout=60)
        os.close(leader)
        rows = out.decode().replace("\r\n", "\n").splitlines()
        self.assertEqual(rows[0], "2021-03-07T14:00:00 3 " + "#" * 38)
        self.assertEqual(rows[3], "2021-03-07T14:03:00 1 " + "#" * 12)

    def test_errors(self):
        self.write("x", "0001-01-01 00:00:00 a\n2021-01-01 00:00:00 b\n")
        r = self.run_here(["--histogram=30s", ISO, "-f", "x"])
        self.assertEqual((r.stdout, r.returncode), (b"", 1))
        self.assertRegex(r.stderr.decode(), r"^parse-date: --histogram would print more than "
                         r"1000000 intervals from .*: give a longer INTERVAL, or --since and "
                         r"--until\n$")
        for value in ("0s", "5", "1w", "1.5h", "400d"):
            with self.subTest(value):
                r = run(["--histogram=" + value, ISO])
                self.assertEqual(r.returncode, 2)
                self.assertRegex(r.stderr.decode(), r"^parse-date: --histogram takes an INTERVAL")
        r = run(["--histogram=1m", "--rewrite", ISO])
        self.assertEqual(r.returncode, 2)


SYSLOG = "%b %e %H:%M:%S"


def at(text):
    """Seconds since the epoch of an ISO 8601 time in UTC."""
    return calendar.timegm(datetime.datetime.fromisoformat(text).timetuple())


# (why, files: name -> (text, last change), arguments, stdout)
YEARS = [
    ("a year-less line takes the year that puts it at or before the file's last change",
     {"x": ("Mar  7 14:05:09 a\n", "2022-01-05T12:00:00")},
     ["--rest=ignore", SYSLOG, "-f", "x"], "2021-03-07T14:05:09\n"),
    ("earlier on the day of the change is that year",
     {"x": ("Jan  5 11:00:00 a\n", "2022-01-05T12:00:00")},
     ["--rest=ignore", SYSLOG, "-f", "x"], "2022-01-05T11:00:00\n"),
    ("then the year rolls on across New Year",
     {"x": ("Dec 30 23:00:00 a\nJan  2 10:00:00 b\n", "2022-01-05T12:00:00")},
     ["--rest=ignore", SYSLOG, "-f", "x"], "2021-12-30T23:00:00\n2022-01-02T10:00:00\n"),
    ("the change is read on the clock of --zone: 00:45 of January 1 there",
     {"x": ("Jan  1 00:30:00 a\n", "2021-12-31T23:45:00")},
     ["--rest=ignore", "--zone=+01:00", SYSLOG, "-f", "x"], "2021-12-31T23:30:00Z\n"),
    ("and in UTC it is still 2021's last day",
     {"x": ("Jan  1 00:30:00 a\n", "2021-12-31T23:45:00")},
     ["--rest=ignore", SYSLOG, "-f", "x"], "2021-01-01T00:30:00\n"),
    ("each file by its own change",
     {"x": ("Mar  7 14:05:09 a\n", "2022-01-05T12:00:00"),
      "y": ("Mar  7 14:05:09 a\n", "2023-01-05T12:00:00")},
     ["--rest=ignore", SYSLOG, "-f", "x", "-f", "y"],
     "2021-03-07T14:05:09\n2022-03-07T14:05:09\n"),
    ("--year overrides it", {"x": ("Mar  7 14:05:09 a\n", "2022-01-05T12:00:00")},
     ["--rest=ignore", "--year=2015", SYSLOG, "-f", "x"], "2015-03-07T14:05:09\n"),
    ("--year=1900 is the record's own start, as before",
     {"x": ("Mar  7 14:05:09 a\n", "2022-01-05T12:00:00")},
     ["--rest=ignore", "--year=1900", SYSLOG, "-f", "x"], "1900-03-07T14:05:09\n"),
    ("a FORMAT that reads no date keeps January 1, 1900",
     {"x": ("14:05:09 a\n", "2022-01-05T12:00:00")},
     ["--rest=ignore", "%H:%M:%S", "-f", "x"], "1900-01-01T14:05:09\n"),
    ("--merge orders a syslog file among the others by the year it took",
     {"s.log": ("Mar  7 14:05:09 syslog\n", "2021-06-01T00:00:00"),
      "i.log": ("2021-03-07 14:05:00 b\n2021-03-07 14:06:00 c\n", "2021-06-01T00:00:00")},
     ["--merge", "--no-filename", "-F", SYSLOG, "-F", ISO, "-f", "s.log", "-f", "i.log"],
     "2021-03-07 14:05:00 b\nMar  7 14:05:09 syslog\n2021-03-07 14:06:00 c\n"),
    ("JSON says which year was taken",
     {"x": ("Mar  7 14:05:09 a\n", "2022-01-05T12:00:00")},
     ["--json", "--rest=ignore", SYSLOG, "-f", "x"],
     '{"file":"x","line":1,"tm_sec":9,"tm_min":5,"tm_hour":14,"tm_mday":7,"tm_mon":2,'
     '"tm_year":121,"tm_wday":null,"tm_yday":null,"tm_isdst":null,"consumed":15,"rest":" a",'
     '"epoch":1615125909}\n'),
]


class YearlessFormats(Folder):
    def test_cases(self):
        for why, files, args, out in YEARS:
            with self.subTest(why):
                for name, (text, changed) in files.items():
                    path = self.write(name, text)
                    os.utime(path, (at(changed), at(changed)))
                r = self.run_here(args)
                self.assertEqual((r.stdout.decode(), r.returncode), (out, 0), r.stderr)

    def test_standard_input_takes_the_year_of_the_run(self):
        years = {datetime.datetime.utcnow().year}
        r = run(["--rest=ignore", SYSLOG], b"Jan  1 00:00:00 a\n")
        years.add(datetime.datetime.utcnow().year)
        self.assertIn(r.stdout.decode(), ["%d-01-01T00:00:00\n" % y for y in years])


class WorkedExamples(unittest.TestCase):
    """Every `console` block of the README and docs/parse-date.md: each `$ ` command, run by
    the shell in a copy of docs/examples, prints what follows it."""

    def test_examples_print_what_the_documents_show(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        examples = os.path.join(folder, "examples")
        shutil.copytree(os.path.join(ROOT, "docs", "examples"), examples)
        bin_dir = os.path.join(folder, "bin")
        os.mkdir(bin_dir)
        os.symlink(os.path.abspath(shutil.which(TOOL) or TOOL), os.path.join(bin_dir, "parse-date"))
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], LC_ALL="C")
        count = 0
        for document in ("README.md", os.path.join("docs", "parse-date.md")):
            with open(os.path.join(ROOT, document)) as f:
                text = f.read()
            for block in re.findall(r"^```console\n(.*?)^```", text, re.M | re.S):
                for command, expected in re.findall(r"^\$ (.*\n(?:>.*\n)*)((?:(?!\$ ).*\n)*)",
                                                    block, re.M):
                    command = re.sub(r"\n> ?", "\n", command)
                    with self.subTest(document=document, command=command.strip()):
                        r = subprocess.run(["sh", "-c", command], cwd=examples, env=env,
                                           capture_output=True, timeout=60)
                        self.assertEqual(r.stdout.decode() + r.stderr.decode(), expected)
                        count += 1
        self.assertGreater(count, 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
