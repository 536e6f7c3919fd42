#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Checks that the library's includes run downward through its layers.

Every folder under src/ is a layer, bottom to top as listed in LAYERS. A file in
src/<layer>/ may include (#include "X/...") headers of its own layer and of the
layers below it only. Prints every backward include and a count of the includes
between folders; exits 1 when there is a backward include or a folder that is no
known layer, else 0.

Usage: check_layers.py [--order LAYER,LAYER,...] [SRC_DIR]   (default: src)
The build passes its own list of layers (RTPLAN_LAYERS) with --order, so that the order is
written once; LAYERS below is the same list for running the script by hand.
"""
import collections
import os
import re
import sys

LAYERS = ["platform", "model", "formats", "catalogue", "target", "resolve", "change",
          "stacks", "interface"]
INCLUDE = re.compile(r'\s*#\s*include\s+"([A-Za-z0-9_]+)/')


def main(argv):
    args = argv[1:]
    layers = LAYERS
    if len(args) >= 2 and args[0] == "--order":
        layers = [name for name in args[1].replace(";", ",").split(",") if name]
        args = args[2:]
    root = args[0] if args else "src"
    between = collections.Counter()
    backward = []
    unknown = set()
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            path = os.path.join(folder, name)
            layer = os.path.relpath(path, root).split(os.sep)[0]
            if layer == name:
                continue  # a file directly in src/
            if layer not in layers:
                unknown.add(layer)
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match or match.group(1) == layer:
                        continue
                    included = match.group(1)
                    if included not in layers:
                        continue  # not a layer of the library (e.g. a system header path)
                    between[(layer, included)] += 1
                    if layers.index(included) > layers.index(layer):
                        backward.append(f"{path}:{number}: {layer} includes {included}: "
                                        f"{line.strip()}")
    for (layer, included), count in sorted(between.items(),
                                           key=lambda k: (layers.index(k[0][0]),
                                                          layers.index(k[0][1]))):
        print(f"{layer} -> {included}: {count}")
    for folder in sorted(unknown):
        print(f"error: {root}/{folder} is not a layer (known: {', '.join(layers)})")
    for line in backward:
        print(f"error: {line}")
    print(f"backward includes: {len(backward)}")
    return 1 if backward or unknown else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
