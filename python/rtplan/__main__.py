# SPDX-License-Identifier: Apache-2.0
"""Command line of the package: ``python -m rtplan fleet check --catalog DIR --targets DIR...
install "Data Logger" [--workers N] [--json|--csv]``. Exit status 0 when every target
accepts the request, 1 when any refuses (or cannot be read), 2 for a usage error."""

from __future__ import annotations

import argparse
import os
import sys
from typing import List, Optional

from . import fleet


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="python -m rtplan",
                                     description="Plan rtplan requests from Python.")
    commands = parser.add_subparsers(dest="command", required=True)
    fleet_parser = commands.add_parser("fleet", help="plan one request for many targets")
    fleet_commands = fleet_parser.add_subparsers(dest="fleet_command", required=True)
    check = fleet_commands.add_parser(
        "check", help="plan the request for every target and print one row per target",
        epilog='requests: install P...; uninstall C...; change --remove C... --add P...; '
               'stack NAME [--addon P]...')
    check.add_argument("--catalog", action="append", default=[], metavar="DIR",
                       help="catalogue folder (repeatable)")
    check.add_argument("--cdf", action="append", default=[], metavar="FILE",
                       help="CDF file (repeatable)")
    check.add_argument("--targets", nargs="+", required=True, metavar="DIR",
                       help="target folders, configuration files, or folders of target folders")
    check.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                       help="worker processes (default: one per CPU)")
    for option in ("processor", "os", "os-version", "device-group"):
        check.add_argument("--" + option, default="",
                           help="for targets given as configuration files")
    output = check.add_mutually_exclusive_group()
    output.add_argument("--json", action="store_true", help="one JSON document")
    output.add_argument("--csv", action="store_true", help="CSV with a header line")
    check.add_argument("request", nargs=argparse.REMAINDER,
                       help="install P... | uninstall C... | change --remove C... --add P... | "
                            "stack NAME [--addon P]...")
    return parser


ACTIONS = ("install", "uninstall", "change", "stack")
# Options of the check command that take one value (which may itself be an action word).
_VALUED = {"--catalog", "--cdf", "--workers", "--processor", "--os", "--os-version",
           "--device-group"}


def _split_request(argv: List[str]) -> List[str]:
    """argv with the request (from its action word on) moved behind "--", so that
    --targets DIR... stops at the action word; the check command's own options given after
    the request are moved in front of it."""
    for index, token in enumerate(argv):
        if token in ACTIONS and index >= 2 and argv[index - 1] not in _VALUED:
            front, request = argv[:index], []
            rest = iter(argv[index:])
            for item in rest:
                if item in _VALUED:
                    front += [item, next(rest, "")]
                elif item in ("--json", "--csv"):
                    front.append(item)
                else:
                    request.append(item)
            return front + ["--"] + request
    return argv


def _request_parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="python -m rtplan fleet check ... REQUEST")
    parser.add_argument("action", choices=ACTIONS)
    parser.add_argument("names", nargs="*", help="packages, components or the stack")
    parser.add_argument("--remove", action="append", default=[], metavar="C")
    parser.add_argument("--add", action="append", default=[], metavar="P")
    parser.add_argument("--addon", action="append", default=[], metavar="P")
    return parser


def _request(tokens: List[str]) -> fleet.Request:
    parser = _request_parser()
    if tokens[:1] == ["--"]:
        tokens = tokens[1:]
    args = parser.parse_args(tokens)
    if args.action == "install" and args.names:
        return fleet.Request(install=args.names)
    if args.action == "uninstall" and args.names:
        return fleet.Request(remove=args.names)
    if args.action == "change" and (args.remove or args.add) and not args.names:
        return fleet.Request(install=args.add, remove=args.remove)
    if args.action == "stack" and len(args.names) == 1:
        return fleet.Request(stack=args.names[0], addons=args.addon)
    parser.error("incomplete request for %s" % args.action)
    raise AssertionError


def main(argv: Optional[List[str]] = None) -> int:
    parser = _parser()
    args = parser.parse_args(_split_request(list(sys.argv[1:] if argv is None else argv)))
    request = _request(args.request)
    if not args.catalog and not args.cdf:
        parser.error("give --catalog DIR or --cdf FILE")
    sources = [("folder", os.path.abspath(d)) for d in args.catalog] + [
        ("file", os.path.abspath(f)) for f in args.cdf]
    targets = fleet.expand_targets(args.targets)
    if not targets:
        parser.error("no target found under " + " ".join(args.targets))
    description = {"processor": args.processor, "os": args.os, "os_version": args.os_version,
                   "device_group": args.device_group}
    rows = fleet.check(targets, request, sources, workers=max(1, args.workers),
                       description=description)
    if args.json:
        sys.stdout.write(fleet.format_json(rows, request))
    elif args.csv:
        sys.stdout.write(fleet.format_csv(rows))
    else:
        sys.stdout.write(fleet.format_table(rows))
    return 0 if all(row.ok for row in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
