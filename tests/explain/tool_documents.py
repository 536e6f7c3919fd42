#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Runs the rtplan tool with --json over the shipped examples and validates every document
it prints, and every example of doc/explain.md, against doc/rtplan-ext.schema.json.

Usage: tool_documents.py TOOL EXAMPLES_DIR SCHEMA EXPLAIN_MD
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import validate_documents  # noqa: E402

# Each row: the command's words after the common options, and the member that must hold a
# document of the extension interface.
COMMANDS = [
    (["check", "install", "Data Logger"], "plan"),
    (["--processor", "", "check", "install", "Data Logger"], "plan"),
    (["--os-version", "11.0", "check", "install", "Data Logger"], "plan"),
    (["--processor", "XYZ", "check", "install", "Data Logger"], "plan"),
    (["check", "install", "Diagnostics"], "plan"),
    (["check", "install", "Web Dashboard"], "plan"),
    (["check", "uninstall", "Core Runtime"], "plan"),
    (["check", "uninstall", "Diagnostics"], "plan"),
    (["check", "change", "--remove", "Diagnostics", "--add", "Data Logger"], "plan"),
    (["stack", "verify", "Motion Cell"], "plan"),
    (["stack", "verify", "Logging Station", "--addon", "Remote Console"], "plan"),
    (["stack", "verify", "Logging Station", "--addon", "Web Dashboard"], "plan"),
    (["why", "Core Runtime"], "why"),
    (["why", "Diagnostics"], "why"),
    (["why-not", "Web Dashboard"], "whyNot"),
    (["why-not", "Data Logger"], "whyNot"),
    (["what-breaks", "Core Runtime"], "whatBreaks"),
    (["what-breaks", "Diagnostics"], "whatBreaks"),
    (["show", "Data Logger"], "iniSettings"),
    (["show", "Diagnostics"], "iniSettings"),
]


def run(tool, args):
    done = subprocess.run([tool] + args + ["--json"], capture_output=True, text=True, check=False)
    try:
        return json.loads(done.stdout)
    except json.JSONDecodeError:
        raise SystemExit("not JSON from %s: %s %s" % (args, done.stdout[:200], done.stderr))


def main(argv):
    tool, examples, schema_path, explain = argv[1:5]
    with open(schema_path, encoding="utf-8") as handle:
        schema = json.load(handle)
    count = 0
    work = tempfile.mkdtemp(prefix="rtplan-explain-")
    try:
        target = os.path.join(work, "target")
        shutil.copytree(os.path.join(examples, "target"), target)
        common = ["--catalog", os.path.join(examples, "catalog"), "--target-root", target,
                  "--out", os.path.join(work, "out")]
        # Change commands print the plan before the script; the last of them works on a
        # target that holds the Data Logger, whose removal takes Hidden components along.
        sequence = COMMANDS + [
            (["install", "Data Logger", "--apply"], "plan"),
            (["check", "uninstall", "Data Logger"], "plan"),
            (["uninstall", "Data Logger"], "plan"),
            (["stack", "apply", "Logging Station"], "plan"),
            (["check", "install", "Diagnostics"], "plan"),
        ]
        for args, member in sequence:
            document = run(tool, common + args)
            if member not in document:
                raise SystemExit("%s: no %r in the output" % (args, member))
            validate_documents.validate(schema, document, " ".join(args))
            count += 1
    except ValueError as error:
        print("invalid: %s" % error, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    result = validate_documents.main(["validate_documents.py", schema_path, "--markdown", explain])
    if result != 0:
        return result
    print("%d tool documents valid" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
