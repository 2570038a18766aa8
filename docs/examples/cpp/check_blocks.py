"""The C++ blocks of a page are lines of the examples beside this script, which the tests build
and run: every ```cpp block of PAGE, and each block of the other pages that names the C++ header
of korvane-timestamps, is found, line for line (the indentation aside), in one of the examples.

usage: check_blocks.py EXAMPLES_DIR PAGE [OTHER_PAGE...]
"""
import os
import re
import sys

examples_dir, page, others = sys.argv[1], sys.argv[2], sys.argv[3:]


def blocks(path):
    text = open(path, encoding="utf-8").read()
    return re.findall(r"^```cpp\n(.*?)^```", text, re.S | re.M)


# Line for line, whatever the indentation: the page shows the body of a
# function at the margin.
def lines(text):
    return [line.strip() for line in text.splitlines()]


examples = {}
for name in sorted(os.listdir(examples_dir)):
    if name.endswith(".cpp"):
        examples[name] = lines(open(os.path.join(examples_dir, name), encoding="utf-8").read())


def found(block):
    wanted = lines(block)
    for name, have in examples.items():
        for start in range(len(have) - len(wanted) + 1):
            if have[start:start + len(wanted)] == wanted:
                return name
    return None


checked = [(page, b) for b in blocks(page)]
for other in others:
    checked += [(other, b) for b in blocks(other)
                if "korvane/timestamps.hpp" in b or "CTimestampFormat" in b]
failures = 0
for path, block in checked:
    if found(block) is None:
        failures += 1
        print("FAIL: a block of %s is in no example:\n%s" % (os.path.basename(path), block))
if len(checked) < 2:
    failures += 1
    print("FAIL: only %d blocks to check" % len(checked))
print("%d passed, %d failed" % (len(checked) - min(failures, len(checked)), failures))
sys.exit(1 if failures else 0)
