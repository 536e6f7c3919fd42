#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Runs the black-box cases and holds their outcome against the list of expected failures.

usage: check_conformance.py RUNNER LIBRARY EXPECTED_FAILURES_FILE

The run fails when a case fails that the list does not name, when a listed case passes (the
list must stay true) and when a listed case does not exist. Each line of the list is
"GROUP NAME: reason"; blank lines and lines starting with "#" are ignored.
"""
import re
import subprocess
import sys


def read_expected(path):
    expected = {}
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            case, sep, reason = line.partition(":")
            if not sep or not reason.strip() or len(case.split()) != 2:
                sys.exit("%s:%d: expected 'GROUP NAME: reason'" % (path, number))
            expected[tuple(case.split())] = reason.strip()
    return expected


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    runner, library, listing = sys.argv[1:]
    expected = read_expected(listing)
    run = subprocess.run([sys.executable, runner, "--lib", library, "-v"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(run.stdout, end="")
    outcome = {}
    for line in run.stdout.splitlines():
        match = re.match(r"^(ok|FAIL) +(\S+) (\S+)$", line)
        if match:
            outcome[(match.group(2), match.group(3))] = match.group(1) == "ok"
    if not outcome:
        print("conformance: no case ran")
        return 1
    problems = []
    for case, passed in sorted(outcome.items()):
        if not passed and case not in expected:
            problems.append("unexpected failure: %s %s" % case)
        if passed and case in expected:
            problems.append("listed as expected to fail but passes: %s %s" % case)
    for case in sorted(expected):
        if case not in outcome:
            problems.append("listed case does not exist: %s %s" % case)
    failed = sum(1 for passed in outcome.values() if not passed)
    print("conformance: %d cases, %d failed, %d expected to fail"
          % (len(outcome), failed, len(expected)))
    for problem in problems:
        print("conformance: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
