#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Plans installing a package on a local target folder and prints the plan: the verdict, each
change with its reason and, for a refusal, why and what would fix it.

    RTPLAN_LIBRARY=build/librtplan.so python3 python/examples/plan_install.py \
        [--catalog examples/catalog] [--target examples/target] [PACKAGE...]
"""

import argparse
import sys
from pathlib import Path

import rtplan

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--catalog", default=str(EXAMPLES / "catalog"))
    parser.add_argument("--target", default=str(EXAMPLES / "target"))
    parser.add_argument("packages", nargs="*", default=["Data Logger"])
    args = parser.parse_args()

    rtplan.Catalogue(args.catalog)
    with rtplan.Target.open(args.target) as target:
        print("Target: %s %s %s, %d components" % (target.processor, target.os,
                                                    target.os_version, len(target.components)))
        plan = target.plan(install=args.packages)
        print("Plan to install %s: %s (%s)" % (", ".join(args.packages), plan.verdict,
                                                plan.code_name))
        for entry in plan.diff:
            print("  " + str(entry))
        for reason in plan.reasons():
            print("  why: " + reason)
        for fix in plan.fixes:
            print("  fix: " + fix.text)
    return 0 if plan.ok else 1


if __name__ == "__main__":
    sys.exit(main())
