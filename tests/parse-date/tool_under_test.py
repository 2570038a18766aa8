"""The parse-date the tests run, and what its system lacks.

PARSE_DATE names the program; PARSE_DATE_RUNNER, when set, the command that starts it (wine
for a Windows build), split as a shell would. The same tests then run the Windows program."""
import os
import shlex
import shutil
import signal
import unittest

PROGRAM = os.environ.get("PARSE_DATE", "parse-date")
RUNNER = shlex.split(os.environ.get("PARSE_DATE_RUNNER", ""))
# The command line a test starts the tool with: [*TOOL, ARGUMENT...].
TOOL = [*RUNNER, PROGRAM]
WINDOWS = PROGRAM.lower().endswith(".exe")
# What ends a --follow run as a service manager would: Windows delivers no SIGTERM, and its
# Ctrl-C is what wine makes of SIGINT.
STOP = signal.SIGINT if WINDOWS else signal.SIGTERM


def posix_only(why):
    """Skips a test on Windows, saying what Windows lacks that the test needs."""
    return unittest.skipIf(WINDOWS, "Windows has no " + why)


def put_on_path(folder):
    """Makes `parse-date` in `folder` start the tool, for tests that run shell commands."""
    name = os.path.join(folder, "parse-date")
    if not RUNNER:
        os.symlink(os.path.abspath(shutil.which(PROGRAM) or PROGRAM), name)
        return
    with open(name, "w") as f:
        f.write("#!/bin/sh\nexec %s \"$@\"\n" % " ".join(shlex.quote(a) for a in TOOL))
    os.chmod(name, 0o755)
