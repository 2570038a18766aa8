"""parse-date --follow against a writer process: appends, rotation by rename
and by copytruncate, files that go away or turn into folders, late lines
across files, signals. Every wait is for an expected output with a generous
deadline, so a busy machine is slower, never wrong."""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from tool_under_test import STOP, TOOL, posix_only

ISO = "%Y-%m-%d %H:%M:%S"
DEADLINE = 30


def line(second, text):
    return b"2021-03-07 10:00:%02d %s\n" % (second, text)


class Followed:
    """A parse-date --follow process whose output goes to files that the
    test reads as they grow."""

    def __init__(self, folder, args):
        self.out_path = os.path.join(folder, "stdout")
        self.err_path = os.path.join(folder, "stderr")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen([*TOOL, *args], stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL, cwd=folder)

    def output(self):
        with open(self.out_path, "rb") as f:
            return f.read()

    def errors(self):
        with open(self.err_path, "rb") as f:
            return f.read()

    def wait_for(self, expected, where="output"):
        read = self.output if where == "output" else self.errors
        deadline = time.monotonic() + DEADLINE
        while time.monotonic() < deadline:
            got = read()
            if expected in got:
                return got
            if self.process.poll() is not None:
                break
            time.sleep(0.02)
        raise AssertionError("%r not in %s: %r" % (expected, where, read()))

    def stop(self, how=STOP):
        self.process.send_signal(how)
        status = self.process.wait(DEADLINE)
        return status, self.output(), self.errors()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def append(path, data):
    with open(path, "ab") as f:
        f.write(data)


class FollowCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def follow(self, *args):
        followed = Followed(self.dir.name, ["--follow", *args])
        self.addCleanup(followed.kill)
        return followed


class Rotation(FollowCase):
    """A file followed by name goes on through what log rotation does to it."""

    def rename_and_create(self, log):
        os.rename(log, log + ".1")
        append(log + ".1", line(2, b"old file, after the rename"))
        append(log, line(3, b"new file"))

    def copytruncate(self, log):
        shutil.copy(log, log + ".1")
        with open(log, "r+b") as f:
            f.truncate(0)
        append(log, line(3, b"new file"))

    def delete_and_create(self, log):
        os.remove(log)
        append(log, line(3, b"new file"))

    # (what happens, the writer's steps, what is printed after the first
    # line, what standard error says)
    CASES = [
        ("renamed, a new file created", rename_and_create,
         line(2, b"old file, after the rename") + line(3, b"new file"),
         rb'("a\.log" is gone; following the name\n)?'
         rb'"a\.log" was replaced; following the new file\n'),
        ("copied and truncated", copytruncate, line(3, b"new file"),
         rb'"a\.log" was truncated; reading it from its start\n'),
        ("deleted, a new file created", delete_and_create, line(3, b"new file"),
         rb'("a\.log" is gone; following the name\n)?'
         rb'"a\.log" was replaced; following the new file\n'),
    ]

    def test_each_rotation(self):
        for why, rotate, after, errors in self.CASES:
            with self.subTest(why):
                log = self.path("a.log")
                for stale in (log, log + ".1"):
                    if os.path.exists(stale):
                        os.remove(stale)
                append(log, line(1, b"first"))
                followed = self.follow(ISO, "-f", "a.log")
                followed.wait_for(line(1, b"first"))
                rotate(self, log)
                followed.wait_for(line(3, b"new file"))
                status, out, err = followed.stop()
                self.assertEqual(out, line(1, b"first") + after)
                self.assertRegex(err, b"^" + errors.replace(b'"a', b'parse-date: "a') + b"$")
                self.assertEqual(status, 0)

    def test_a_file_that_goes_away_is_one_line_and_the_others_are_still_followed(self):
        a, b = self.path("a.log"), self.path("b.log")
        append(a, line(1, b"a"))
        append(b, line(2, b"b"))
        followed = self.follow("--follow=0", ISO, "-f", "a.log", "-f", "b.log")
        followed.wait_for(b"b.log:" + line(2, b"b"))
        os.remove(a)
        followed.wait_for(b'"a.log" is gone; following the name\n', "errors")
        os.mkdir(a)
        followed.wait_for(b'"a.log" is now a directory; following the name\n', "errors")
        append(b, line(3, b"b again"))
        followed.wait_for(b"b.log:" + line(3, b"b again"))
        os.rmdir(a)
        append(a, line(4, b"a is back"))
        followed.wait_for(b"a.log:" + line(4, b"a is back"))
        status, out, err = followed.stop()
        self.assertEqual(out, b"a.log:" + line(1, b"a") + b"b.log:" + line(2, b"b") +
                         b"b.log:" + line(3, b"b again") + b"a.log:" + line(4, b"a is back"))
        # Between the folder and the new file the name may be seen gone again.
        self.assertRegex(err, b'^parse-date: "a.log" is gone; following the name\n'
                              b'parse-date: "a.log" is now a directory; following the name\n'
                              b'(parse-date: "a.log" is gone; following the name\n)?'
                              b'parse-date: "a.log" was replaced; following the new file\n$')
        self.assertEqual(status, 0)

    def test_a_file_missing_at_the_start_is_waited_for(self):
        followed = self.follow(ISO, "-f", "later.log")
        followed.wait_for(b"cannot open \"later.log\": No such file or directory; "
                          b"following the name\n", "errors")
        append(self.path("later.log"), line(1, b"came later"))
        followed.wait_for(line(1, b"came later"))
        self.assertIn(b'"later.log" has appeared; following it\n', followed.stop()[2])

    def test_a_name_never_read_ends_the_run_with_status_3(self):
        append(self.path("a.log"), line(1, b"a"))
        followed = self.follow(ISO, "-f", "a.log", "-f", "never.log")
        followed.wait_for(b"cannot open \"never.log\": No such file or directory; "
                          b"following the name\n", "errors")
        followed.wait_for(b"a.log:" + line(1, b"a"))
        self.assertEqual(followed.stop()[0], 3)

    def test_more_files_than_can_be_open_are_refused_at_once(self):
        import resource
        names = []
        for i in range(40):
            names += ["-f", "m%02d.log" % i]
            append(self.path("m%02d.log" % i), line(1, b"m"))

        def few_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (16, 16))

        r = subprocess.run([*TOOL, "--follow", ISO, *names], cwd=self.dir.name,
                           capture_output=True, timeout=DEADLINE, preexec_fn=few_descriptors)
        self.assertEqual(r.returncode, 3)
        self.assertRegex(r.stderr, rb"^parse-date: cannot follow 40 files: opening \"m\d+\.log\" "
                                   rb"\(file \d+\) failed: Too many open files .*--merge them\n$")

    def test_a_file_that_becomes_unreadable_is_named(self):
        log = self.path("a.log")
        append(log, line(1, b"first"))
        followed = self.follow(ISO, "-f", "a.log")
        followed.wait_for(line(1, b"first"))
        os.remove(log)
        if os.geteuid() == 0:  # root reads every file, but no link that points at itself
            os.symlink("a.log", log)
            why = b"Too many levels of symbolic links"
        else:
            append(log, line(2, b"unreadable"))
            os.chmod(log, 0)
            why = b"Permission denied"
        followed.wait_for(b'cannot open "a.log": ' + why + b"; following the name\n", "errors")
        os.remove(log)
        append(log, line(2, b"readable again"))
        followed.wait_for(line(2, b"readable again"))
        status, out, _ = followed.stop()
        self.assertEqual((out, status), (line(1, b"first") + line(2, b"readable again"), 0))


class Merging(FollowCase):
    """Several files come out as one stream in time order within the
    hold-back; what comes later than that is printed all the same."""

    def test_records_within_the_hold_back_come_out_in_order(self):
        a, b = self.path("a.log"), self.path("b.log")
        append(a, b"")
        append(b, b"")
        followed = self.follow("--follow=3s", ISO, "-f", "a.log", "-f", "b.log")
        time.sleep(0.2)
        append(a, line(5, b"a") + b"  a's continuation\n")
        append(b, line(1, b"b"))
        got = followed.wait_for(b"a.log:" + line(5, b"a"))
        self.assertEqual(got, b"b.log:" + line(1, b"b") + b"a.log:" + line(5, b"a") +
                         b"a.log:  a's continuation\n")

    def test_a_late_line_is_printed_and_counted(self):
        append(self.path("a.log"), line(5, b"a"))
        append(self.path("b.log"), b"")
        followed = self.follow("--follow=0.1", "-q", ISO, "-f", "a.log", "-f", "b.log")
        followed.wait_for(line(5, b"a"))
        append(self.path("b.log"), line(1, b"late"))
        followed.wait_for(line(1, b"late"))
        status, out, err = followed.stop(signal.SIGINT)
        self.assertEqual(out, b"a.log:" + line(5, b"a") + b"b.log:" + line(1, b"late"))
        self.assertEqual(err, b"parse-date: 2 parsed, 0 failed, 0 too long, 0 passed through, "
                              b"1 records out of order\n")
        self.assertEqual(status, 0)


    def test_files_that_hold_a_lot_already_merge_as_merge_does_in_bounded_memory(self):
        names = []
        for k in range(2):
            names.append("big%d.log" % k)
            with open(self.path(names[-1]), "w") as f:
                # Going back in time after two thirds, as a clock set back would.
                for i in range(120000):
                    t = 2 * (i if i < 80000 else i - 60000) + k
                    f.write("2021-03-07 %02d:%02d:%02d line %d of %d with some padding here\n"
                            % (t // 3600 % 24, t // 60 % 60, t % 60, i, k))
        args = [ISO, "-f", names[0], "-f", names[1]]
        merged = subprocess.run([*TOOL, "--merge", *args], capture_output=True, cwd=self.dir.name,
                                timeout=DEADLINE).stdout
        followed = self.follow("--follow=1s", *args)
        followed.wait_for(merged[-200:])
        with open("/proc/%d/status" % followed.process.pid) as f:
            peak_kib = int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))
        status, out, _ = followed.stop()
        self.assertEqual((out == merged, status), (True, 0))
        if not os.environ.get("PARSE_DATE_SANITIZED"):
            self.assertLess(peak_kib, 32 * 1024)  # the files hold 2 x 7 MiB


class Modes(FollowCase):
    """--follow with the options that shape what is printed, over one file
    written in two goes, the second ending mid-line when the run is
    stopped: nothing read is lost."""

    FIRST = b"2021-03-07 10:00:01 INFO started\n  detail\n"
    SECOND = b"2021-03-07 10:00:09 WARN half-written"

    # (what it shows, arguments, the first output to wait for, all output)
    CASES = [
        ("lines as they are", [ISO], b"  detail\n", FIRST + SECOND + b"\n"),
        ("--rewrite", ["--rewrite", ISO], b"  detail\n",
         b"2021-03-07T10:00:01 INFO started\n  detail\n2021-03-07T10:00:09 WARN half-written\n"),
        ("--json: a record a timestamp", ["--json", ISO], b"}\n",
         b'{"file":"a.log","line":1,"tm_sec":1,"tm_min":0,"tm_hour":10,"tm_mday":7,"tm_mon":2,'
         b'"tm_year":121,"tm_wday":null,"tm_yday":null,"tm_isdst":null,"consumed":19,'
         b'"rest":" INFO started","epoch":1615111201}\n'
         b'{"file":"a.log","line":3,"tm_sec":9,"tm_min":0,"tm_hour":10,"tm_mday":7,"tm_mon":2,'
         b'"tm_year":121,"tm_wday":null,"tm_yday":null,"tm_isdst":null,"consumed":19,'
         b'"rest":" WARN half-written","epoch":1615111209}\n'),
        ("-H", ["-H", ISO], b"a.log:  detail\n",
         b"a.log:" + FIRST.replace(b"\n ", b"\na.log: ") + b"a.log:" + SECOND + b"\n"),
        ("--since", ["--since=2021-03-07T10:00:05", "--rewrite", ISO], None,
         b"2021-03-07T10:00:09 WARN half-written\n"),
        ("-F auto", ["-F", "auto"], b"  detail\n", FIRST + SECOND + b"\n"),
    ]

    def test_each_mode(self):
        for why, args, first, everything in self.CASES:
            with self.subTest(why):
                log = self.path("a.log")
                with open(log, "wb") as f:
                    f.write(self.FIRST)
                followed = self.follow(*args, "-f", "a.log")
                if first is not None:
                    followed.wait_for(first)
                else:
                    time.sleep(0.3)
                append(log, self.SECOND)
                time.sleep(0.3)
                status, out, err = followed.stop()
                self.assertEqual((out, err, status), (everything, b"", 0))

    def test_since_takes_relative_words(self):
        now = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime())
        append(self.path("a.log"), b"2001-01-01 00:00:00 old\n" + now.encode() + b" new\n")
        followed = self.follow("--since=-1h", ISO, "-f", "a.log")
        followed.wait_for(b" new\n")
        self.assertEqual(followed.stop()[1], now.encode() + b" new\n")

    def test_standard_input_is_read_as_it_comes_until_it_ends(self):
        process = subprocess.Popen([*TOOL, "--follow", "--rewrite", ISO], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE)
        self.addCleanup(process.kill)
        process.stdin.write(line(1, b"now"))
        process.stdin.flush()
        self.assertEqual(process.stdout.readline(), b"2021-03-07T10:00:01 now\n")
        process.stdin.write(line(2, b"unended").rstrip(b"\n"))
        process.stdin.close()
        self.assertEqual(process.stdout.read(), b"2021-03-07T10:00:02 unended\n")
        self.assertEqual(process.wait(DEADLINE), 0)


class Refused(unittest.TestCase):
    # (why, arguments, the message)
    CASES = [
        ("no histogram", ["--follow", "--histogram=1h", ISO],
         "--follow prints records as they come: no --histogram"),
        ("no -i", ["--follow", "--rewrite", "-i", ISO, "-f", "x"],
         "--follow reads files as they grow, not in place: no -i"),
        ("no INPUT", ["--follow", ISO, "2021-03-07 10:00:00"],
         "--follow reads files (-f FILE) or standard input, not INPUT arguments"),
        ("no --detect", ["--follow", "--detect"], "--detect looks at what is there: no --follow"),
        ("a DELAY it cannot read", ["--follow=1.5ms", ISO],
         '--follow takes a DELAY, not "1.5ms" (a number of seconds, or of milliseconds with '
         'ms: 1s, 0.5, 250ms; at most 1h)'),
        ("a DELAY over an hour", ["--follow=2h", ISO], '--follow takes a DELAY, not "2h"'),
    ]

    def test_each(self):
        for why, args, message in self.CASES:
            with self.subTest(why):
                done = subprocess.run([*TOOL, *args], capture_output=True, timeout=DEADLINE,
                                      stdin=subprocess.DEVNULL)
                self.assertEqual(done.returncode, 2)
                self.assertRegex(done.stderr.decode(),
                                 "^parse-date: " + re.escape(message) + r".*\n$")
                self.assertEqual(done.stdout, b"")


if __name__ == "__main__":
    unittest.main()
