#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The main job of rtplan on the examples: list what fits the example target, install an
# application with its Hidden dependencies into a fresh target folder, run the action
# script into that folder and show the resulting status.
# Usage: examples/demo.sh [BUILD_DIR] [WORK_DIR]   (defaults: build, a new temporary folder)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/rtplan-demo.XXXXXX")}
rtplan="$build/rtplan"
if [ ! -x "$rtplan" ]; then
    echo "demo: $rtplan not found; build first (the tool needs libcli11-dev, nlohmann-json3-dev and libssl-dev)" >&2
    exit 2
fi
catalog="$here/catalog"
target="$work/target"
out="$work/out"

echo "== What fits the example target (examples/target: ARM7, Nimbus 11.4, device group RACK9)"
"$rtplan" --catalog "$catalog" --target-root "$here/target" packages

echo
echo "== A fresh target folder: PPC4, Nimbus 11.4"
"$rtplan" init-target "$target" --processor PPC4 --os Nimbus --os-version 11.4

echo
echo "== Install the Data Logger; the planner brings its Hidden dependencies along"
"$rtplan" --catalog "$catalog" --target-root "$target" --out "$out" install "Data Logger" | tee "$work/install.txt"
script=$(sed -n 's/^Action script: //p' "$work/install.txt")

echo
echo "== Run the action script into the target folder"
"$rtplan" run-script "$script" --target-root "$target"

echo
echo "== The target as loaded back from its folder"
"$rtplan" --catalog "$catalog" --target-root "$target" status

echo
echo "The target folder is $target"
