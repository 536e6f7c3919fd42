#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Validates JSON documents against doc/rtplan-ext.schema.json.

Usage: validate_documents.py SCHEMA [--markdown FILE.md]... [FILE.json | -]...
Each JSON file holds one document: a library document ("document" member), the tool's
--json output ("command" member) or a part named by its members (a need, a fix). The
examples of a Markdown page are its ```json blocks. Exits 1 on the first invalid one.
"""
import json
import re
import sys

import jsonschema


def definition(document):
    if "document" in document:
        return document["document"]
    if "command" in document:
        return "toolOutput"
    if "candidates" in document and "dependency" in document:
        return "need"
    if "steps" in document:
        return "fix"
    raise ValueError("cannot tell which document this is: %s" % sorted(document)[:6])


def validate(schema, document, where):
    name = definition(document)
    if name not in schema["$defs"]:
        raise ValueError("%s: unknown document kind %r" % (where, name))
    part = dict(schema)
    part.pop("anyOf", None)
    part["$ref"] = "#/$defs/" + name
    validator = jsonschema.Draft202012Validator(part)
    errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
    if errors:
        first = errors[0]
        location = "/".join(str(p) for p in first.path)
        raise ValueError("%s (%s): %s at /%s" % (where, name, first.message, location))
    return name


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as handle:
        schema = json.load(handle)
    jsonschema.Draft202012Validator.check_schema(schema)
    documents = []
    args = argv[2:]
    i = 0
    while i < len(args):
        if args[i] == "--markdown":
            with open(args[i + 1], encoding="utf-8") as handle:
                text = handle.read()
            for number, block in enumerate(re.findall(r"```json\n(.*?)```", text, re.S)):
                documents.append(("%s example %d" % (args[i + 1], number + 1), json.loads(block)))
            i += 2
            continue
        if args[i] == "-":
            documents.append(("stdin", json.load(sys.stdin)))
        else:
            with open(args[i], encoding="utf-8") as handle:
                documents.append((args[i], json.load(handle)))
        i += 1
    try:
        for where, document in documents:
            validate(schema, document, where)
    except ValueError as error:
        print("invalid: %s" % error, file=sys.stderr)
        return 1
    print("%d documents valid" % len(documents))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
