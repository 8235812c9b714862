#!/usr/bin/env python3
"""Checks HUONG-DAN.txt: UTF-8 with BOM and CRLF line ends (Notepad), and every
typing example in it typed through `quillmar-cli type`.

An example is any line holding "→": the keys are the last column before the
arrow (columns are separated by two or more spaces), the result the first
column after it. A note in parentheses after the result, or a section whose
heading names VNI, chooses the options:

    usage: check_guide.py QUILLMAR_CLI HUONG-DAN.txt
"""
import re
import subprocess
import sys

ARROW = "→"
COLUMNS = re.compile(r" {2,}")
HEADING = re.compile(r"^\d+\. (.+)$")

# Note after a result → option sets it holds under (each one CLI run).
NOTES = {
    None: [[]],
    "(kiểu mới)": [[]],
    "(kiểu cũ)": [["--old-tone"]],
    "(cả hai kiểu)": [[], ["--old-tone"]],
    "(khi tắt khôi phục)": [["--no-restore"]],
}


def examples(text):
    """Yields (line number, options, keys, expected)."""
    vni = False
    for number, line in enumerate(text.splitlines(), 1):
        heading = HEADING.match(line)
        if heading:
            vni = "VNI" in heading.group(1)
        if ARROW not in line:
            continue
        left, _, right = line.partition(ARROW)
        keys = COLUMNS.split(left.strip())[-1]
        columns = COLUMNS.split(right.strip())
        expected, note = columns[0], (columns[1] if len(columns) > 1 else None)
        if not keys or not expected or len(columns) > 2 or note not in NOTES:
            raise SystemExit(f"line {number}: not an example this check understands: {line!r}")
        for options in NOTES[note]:
            yield number, (["--vni"] if vni else []) + options, keys, expected


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    cli, guide = sys.argv[1], sys.argv[2]
    data = open(guide, "rb").read()
    problems = []
    if not data.startswith(b"\xef\xbb\xbf"):
        problems.append("no UTF-8 byte-order mark")
    if data.replace(b"\r\n", b"").count(b"\n") or data.replace(b"\r\n", b"").count(b"\r"):
        problems.append("a line end other than CRLF")
    text = data.decode("utf-8-sig")

    runs = {}
    for number, options, keys, expected in examples(text):
        runs.setdefault(tuple(options), []).append((number, keys, expected))
    checked = 0
    for options, cases in runs.items():
        stdin = "".join(keys + "\n" for _, keys, _ in cases)
        out = subprocess.run([cli, "type", *options], input=stdin.encode("utf-8"),
                             stdout=subprocess.PIPE, check=True).stdout.decode("utf-8")
        got = out.split("\n")
        for i, (number, keys, expected) in enumerate(cases):
            result = got[i] if i < len(got) else "<no output>"
            checked += 1
            if result != expected:
                flags = " ".join(options) or "Telex"
                problems.append(f"line {number} [{flags}]: {keys!r} gives {result!r}, "
                                f"the guide says {expected!r}")
    if checked == 0:
        problems.append("no typing example found")
    for p in problems:
        print(f"{guide}: {p}")
    print(f"{guide}: {checked} typing examples checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
